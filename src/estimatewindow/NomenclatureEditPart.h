// The nomenclature's edits and services in the estimate window: values carried
// back to the minute lines of an article, typed values on grouped rows, the
// search, the catalogue page, the supplier order and the small services other
// commands call around view N.
#pragma once

#include "estimate/minute/NomenclatureClipboard.h"
#include "estimate/nomenclature/CarryBack.h"
#include "estimate/nomenclature/CatalogueEntry.h"
#include "estimate/nomenclature/NomenclatureCommands.h"
#include "estimate/nomenclature/NomenclatureEditing.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "sheetdialogs/FindDlg.h"

#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

namespace dao {
class Recordset;
}

namespace minute {
class MinuteViewService;
}

namespace estimatewindow {

struct EstimateSession;

class NomenclatureEditPart : public nomview::NomenclatureCommands,
                             public nomview::NomenclatureEditing,
                             private nomview::CarryBackWindow {
public:
    NomenclatureEditPart(EstimateSession& session, QWidget* frame);

    // The current row's line carried to its block (fromChangeArt: to that row only); with
    // reportWord, reportXL its Word document, its workbook too. Each of the two flags comes
    // back false when the line holds no attachment.
    void ReportAllValues(bool fromChangeArt, bool& reportWord, bool& reportXL) override;
    // The toolbar's carry-back: refused in a user column kept by each line.
    void ReportValuesCommand() override;
    // Edits of grouped rows: the typed value goes into the article's last line, then to the
    // whole article. True when the nomenclature took the edit (grouped view N).
    bool NomenclatureStartEdit(int& cancel) override;
    bool NomenclatureEndEdit(const QString& text, int& cancel) override;
    // A value the minute stored from a line row: the row shows its line again, in totals
    // mode with the quantity through the tasks, and the line's task waits for a recalculation.
    void ShowEditedLine() override;

    // Copy: a whole row's minute line into the buffer database, one cell's text; paste: that
    // text into one cell as typed, or down a text column writing each row's line.
    void CopyInNomenclature() override;
    void PasteInNOM() override;
    // The minute line of the one whole row selected into the glossary entry the user picks.
    void WriteRowToGlossary() override;

    void FindInNomenclature() override;
    // F3: the next cell matching the last search of the find dialog.
    void FindNextInNomenclature();
    std::optional<nomview::CatalogueQuery> OpenWebCatalogueForLine() override;
    void ExportToNomOrder() override;

    // MinuteRecordset on the line `offset` rows below the current row; its description and reference.
    bool SetTheNomRecordset(QString& theDescro, QString& theRefer, int offset) override;
    // Whether the selection is more than one cell; unless `replace`, it is cut back with a beep.
    bool CheckSelectInNom(bool replace);
    // View N: the tree on the task of the current row.
    void OpenTaskOfNomenclatureLine() override;

    // The settings of the find dialog in view N.
    const sheetcommands::SheetSearch& Search() const { return search_; }

private:
    sheet::Sheet& NomenclatureSheet() override;
    dao::Recordset& MinuteLines() override;
    int ColumnOfField(int field) const override;
    const startup::ColumnDefinition& ColumnDefinitionOf(int field) const override;
    void ShowLineInRow(int row, const dao::Recordset& line) override;
    void MarkTaskForRecalculation(const QString& key) override;
    double CurrencyRate(int currency) const override;
    double HoursRateUnitsPerHour(int kind) const override;
    double HoursRateBaseValue(int kind) const override;

    // Writes `value` into `field` of the minute line; false when the line is gone or the write failed (told).
    bool WriteLineField(const nomview::RowLine& line, int field, const QVariant& value);
    minute::NomenclatureClipboardContext ClipboardContext();

    // The minute view, whose sheet shows the nomenclature.
    minute::MinuteViewService& MinuteView() const;
    bool GroupedNomenclature() const;
    void ShowOrderDialog();
    bool InNomenclature() const;
    // The user column of the active column whose caption starts with "[", else empty.
    QString KeptUserColumnCaption() const;

    EstimateSession& session_;
    QWidget* frame_;
    sheetcommands::SheetSearch search_;
    int editField_ = -1; // the minute field of the grouped edit under way
};

} // namespace estimatewindow
