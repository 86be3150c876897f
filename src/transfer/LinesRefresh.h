// The minute command that refreshes the selected lines from the article bases
// they came from: the dialog SUdtLines picks the bases, the keys and the
// fields; the interactive line update does the rest.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/LineUpdate.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace transfer {

// A line's DatabaseSource as the base list shows it: without its stamp and
// extension; empty for a text that names no article base.
QString RefreshBaseItem(const QString& databaseSource);

class SUdtLines : public QDialog {
public:
    // `sources`: the DatabaseSource texts of the selected lines.
    explicit SUdtLines(const QStringList& sources, QWidget* parent = nullptr);

    std::array<QCheckBox*, 11> SSCheck1{}; // fields (bits of UpdateLinesFieldMask)
    std::array<QCheckBox*, 10> SSRecon{};  // keys 0..4, rewrites 5..9 (bits of UpdateLinesMatchMask)
    QListWidget* List1 = nullptr;          // the bases, ticked
    QPushButton* Command1 = nullptr;       // OK
    QPushButton* Command2 = nullptr;       // Cancel
    QPushButton* Command3 = nullptr;       // the user-column chooser
    QString EmOneToForty, EmFortyOneToEighty, EmEightyOneToEnd;

    void SSCheck1_Click(int index);
    void SSRecon_Click(int index);
    void Command1_Click();
    void Command3_Click();

private:
    bool loaded_ = false;
};

struct LinesRefreshRequest {
    dao::Database Estimate;
    QString TaskKey;
    int FirstLine = 0;
    int LastLine = 0;
    QStringList Sources; // of the selected lines
    LineUpdateEstimate Settings;
    bool AskKeepDescriptions = false; // the estimate's option: descriptions and units may be kept
};

enum class LinesRefreshResult { Cancelled, Unchanged, Changed };

// Shows SUdtLines, then updates the lines with its choices. The caller marks
// the estimate changed unless Cancelled, and recalculates the task when Changed.
LinesRefreshResult RefreshLinesFromBases(const LinesRefreshRequest& request);

} // namespace transfer
