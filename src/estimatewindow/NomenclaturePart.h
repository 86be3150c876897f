// The estimate window's nomenclature view (view N): the bill of materials
// built in the minute sheet, its cache files between visits, the rebuild a
// tool change asks for and the cursor kept across builds.
#pragma once

#include "estimate/nomenclature/NomenclatureBuild.h"
#include "exchange/excel/MacroWindow.h"
#include "toolbars/EstimateToolState.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;

namespace sheet {
class Sheet;
}

namespace estimatewindow {

struct EstimateSession;

class NomenclaturePart : public QObject, public toolbars::NomenclatureRegrouping {
    Q_OBJECT

public:
    // `panel` is the window's caption panel, which shows the build's progress.
    NomenclaturePart(EstimateSession& session, QLabel* panel);

    // The view switch: entering builds or reloads the view; leaving after a
    // rebuild writes the cache files.
    void EnterNomenclatureView();
    void LeaveNomenclatureView();

    // Builds the view anew or reloads it from the cache files; `cursorFromBuffer`: the
    // cursor goes back to the row RefreshTheNoms kept, else to the remembered article.
    void BuildNomenclature(bool skipToolsAndCursor, bool cursorFromBuffer);
    // A rebuild with the current choices.
    void GroupTheRowsInNom();
    // A rebuild from every minute, the cursor kept on the same values.
    void RefreshTheNoms() override;
    // A tool's choice changed: a running build stops and the view is rebuilt 250 ms later;
    // `afterwards` (when given) runs once a build of the view has ended.
    void StopAndRegroup(std::function<void()> afterwards) override;
    void StopAndRegroupNomenclature() override { StopAndRegroup({}); }

    // The first column from 4 on that is shown and wider than 90; 4 when none is.
    int GetFirstVisibleNomColumn() const;
    QTimer* Timer11() { return &timer11_; }
    // The cache files of the window: "T" the sheet, "Z" its column headings.
    QString CacheFile(QChar kind) const;

private:
    struct Position {
        QStringList texts; // of fields 2, 19, 20, 18 and 21, empty when not shown
        int column = 0;
    };
    sheet::Sheet& Sheet() const;
    nomview::BuildChoices Choices() const;
    nomview::RowContext Context() const;
    bool BranchRefused();
    Position RememberNomPosition() const;
    void RestorePosition(const Position& position);
    void RestoreFromBuffer();
    // The view's columns laid out in the minute sheet from the current column definitions.
    void LayOutColumns();
    void FullBuild();
    void ReloadFromCache();
    void WriteCacheFiles();
    void LockTools();
    void EnableNomenclatureTools();
    void EndBuild(bool skipToolsAndCursor, bool cursorFromBuffer, const Position& position);
    bool Progress(int written, int read);

    EstimateSession& session_;
    QLabel* panel_;
    QTimer timer11_;
    Position leftAt_;    // the row the view was left on
    QStringList buffer_; // the row RefreshTheNoms kept, columns 4 to the last
    int bufferColumn_ = 0;
    int lineCount_ = 0;
    QElapsedTimer pumped_; // since events last ran
    std::function<void()> afterBuild_; // dropped when the view is left or the build refused
};

} // namespace estimatewindow
