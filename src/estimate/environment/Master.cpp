#include "estimate/environment/Master.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QWidget>

namespace environment {

namespace {

using startup::Text;

// The rebuild's window for the master: no estimate, no kinds, no database.
class MasterWindow final : public EnvironmentWindow {
public:
    explicit MasterWindow(sheet::Workbook& book) : book_(book) { base_.QuotationID = 0; }
    startup::EstimateWindowBase& Base() override { return base_; }
    estimatefile::EstimateOptions& EnvironOptions() override { return options_; }
    dao::Database EstimateDatabase() override { return {}; }
    dao::Workspace& EstimateWorkspace() override { return workspace_; }
    sheet::Workbook& EnvironWorkbook() override { return book_; }
    bool& RecordEnvironSheetFlag() override { return record_; }
    bool& UnloadIsOverFlag() override { return unloaded_; }
    startup::EstimateSlotArrays& SlotArrays() override { return arrays_; }

private:
    struct MasterBase final : startup::EstimateWindowBase {};
    sheet::Workbook& book_;
    MasterBase base_;
    estimatefile::EstimateOptions options_;
    dao::Workspace workspace_;
    startup::EstimateSlotArrays arrays_;
    bool record_ = false;
    bool unloaded_ = false;
};

QString MasterSheetName(int n)
{
    switch (n) {
    case FreeSheet: return Text(1460);
    case SummarySheet: return Text(1316);
    case UserFieldSheet: return Text(4505);
    case UserColumnSheet: return Text(1465);
    default: return {};
    }
}

// Totals, footers, the dispatch factor and the mode stores of the kind pages.
void KindPageCells(sheet::Workbook& book)
{
    const QString s2 = SheetReference(book.sheet(SummarySheet).name());
    const QString s3 = SheetReference(book.sheet(LabourSheet).name());
    const QString s4 = SheetReference(book.sheet(SupplySheet).name());
    sheet::Sheet& labour = book.sheet(LabourSheet);
    sheet::Sheet& supply = book.sheet(SupplySheet);
    for (int col : {3, 4, 5, 11, 12}) // costs, hours, selling amount and weights of the labour page
        labour.setFormula(TotalsRow, col,
                          QStringLiteral("SUM(%1%2:%1%3)")
                              .arg(startup::ColumnNumberToLetters(col))
                              .arg(FirstKindRow)
                              .arg(LastKindRow));
    for (int col : {3, 4, 5, 9, 10, 17})
        supply.setFormula(TotalsRow, col,
                          QStringLiteral("SUM(%1%2:%1%3)")
                              .arg(startup::ColumnNumberToLetters(col))
                              .arg(FirstKindRow)
                              .arg(LastKindRow));
    labour.setFormula(106, 3, QStringLiteral("D104"));
    labour.setFormula(108, 3, QStringLiteral("C104"));
    supply.setFormula(106, 3, QStringLiteral("C104"));
    // The share of the margin left to dispatch per unit of weight, on both pages.
    labour.setFormula(111, 12, QStringLiteral("IF((L104+%1J104)<>0,L109/(L104+%1J104),0)").arg(s4));
    supply.setFormula(111, 10, s3 + QStringLiteral("L111"));
    labour.setText(115, 14, QStringLiteral("NOCOEFF"));
    labour.setFormula(115, 12, DefaultSellingPriceFormula); // the store of sheet 2 C7
    for (int r = FirstKindRow; r <= LastKindRow; ++r) {
        labour.setNumber(r, 13, 1);
        supply.setNumber(r, 11, 1);
        labour.setFormula(r, 12, QStringLiteral("I%1*C%1*(%2$C$10-1.0000001)").arg(r).arg(s2));
        supply.setFormula(r, 10, QStringLiteral("G%1*C%1*(%2$C$10-1.0000001)").arg(r).arg(s2));
    }
}

} // namespace

void BuildMasterWorkbook(sheet::Workbook& book)
{
    book.clear();
    book.insertSheets(2, SheetCount - book.sheetCount());
    for (int n = 1; n <= SheetCount; ++n) {
        QString name = MasterSheetName(n);
        if (n >= FirstFreeSheet)
            name = n <= 28 ? Text(2806 + n - FirstFreeSheet) : Text(2816 + n - 29);
        if (!name.isEmpty())
            book.renameSheet(n, name);
    }
    AssignLockedNames(book);
    book.setShowTabs(false);
    sheet::Sheet& summary = book.sheet(SummarySheet);
    summary.setFormula(7, 3, DefaultSellingPriceFormula);
    summary.setFormula(10, 3, DefaultCoefficientFormula);
    summary.setFormula(10, 8, DefaultMarginFormula);
    summary.setNumberFormat(sheet::Range::cell(7, 3), QStringLiteral("#,##0.00"));
    summary.setNumberFormat(sheet::Range::cell(10, 3), QStringLiteral("0.0000"));
    summary.setNumberFormat(sheet::Range::cell(10, 8), QStringLiteral("0.00"));
    summary.setColWidthChars256(1, 1, 9000);
    summary.setColWidthChars256(3, 3, 4000);
    summary.setColWidthChars256(5, 5, 6000);
    summary.setColWidthChars256(8, 8, 4000);
    MasterWindow window(book);
    AssignSheetNamesIn(book, window.EnvironOptions(), nullptr);
    KindPageCells(book);
    ApplyPriceModeFormulas(book, OneCoefficient);
    RebuildEnvironSheets(window, {});
    book.setCurrentSheet(SummarySheet);
}

} // namespace environment
