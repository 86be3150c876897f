// One block of the recap sheet: its labels and lines, its totals for a branch of tasks,
// and the rows they fill. Every row of a block is written at RecapBlockOffset + row, its
// formulas and formats included, so that the blocks after the first total themselves.
#include "printing/Recaps.h"

#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/tasks/TaskKeys.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "printing/KindCodes.h"
#include "printing/PrintWindow.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace reports {

using startup::Text;

namespace {

// Rows of a block, from its offset.
enum BlockRow : int {
    TitleRow = 1,
    LabelRow = 2,
    SuppliesTitleRow = 3,
    SuppliesHeadingRow = 4,
    FirstSupplyRow = 5,
    // Rows 5 to 104 hold 100 kinds, kind k at row 5 + k: kind 12 stands at row 17. A KindCount
    // above 100 would run over the total row.
    LastSupplyRow = 104,
    SuppliesTotalRow = 105,
    UnpricedNoteRow = 106,
    LabourTitleRow = 107,
    LabourHeadingRow = 108,
    FirstLabourRow = 109,
    // Again 100 rows, so labour kind 12 stands at row 121 of the block.
    LastLabourRow = 208,
    LabourTotalRow = 209,
    TotalRow = 211,
    UserTitleRow = 213,
    UserHeadingRow = 214,
    FirstUserRow = 215,
    LastUserRow = 314,
    UserTotalRow = 315,
    // The same row as the user total; a block at offset r ends at r + 315, and BuildRecapBlock
    // sets the sheet's row count from it.
    LastBlockRow = 315,
};
// Fixed rows of the first block: the selection's selling price and its note.
constexpr int SellingPriceRow = 317;
constexpr int NoteTitleRow = 319;
constexpr int NoteRow = 320;
// A block has 100 user rows, but only the first 60 columns can appear; WriteUserColumnRows hides
// the other 40.
constexpr int ShownUserColumns = 60;
constexpr int LastColumn = 5;
// More than the 315 rows of a block, so that the rows just below it are made visible as well.
constexpr int RowsShownPerBlock = 500;

// Numbers of program texts, to be passed to Text(). They are not rows, although both enums convert
// to int and the compiler would let them be mixed up.
enum BlockText : int {
    RecapTitle = 5670,
    SuppliesTitle = 2953,
    KindHeading = 2082,
    AmountHeading = 4786,
    QuantityHeading = 8262,
    WeightedHeading = 4788,
    SuppliesTotal = 6331,
    LabourTitle = 5303,
    HoursHeading = 6265,
    UnitHeading = 6611,
    TimeHeading = 6269,
    LabourTotal = 6334,
    Total = 1963,
    UserTitle = 1464,
    SumHeading = 6637,
    ColumnHeading = 5089,
    UserTotal = 6330,
    SellingPrice = 5463,
    NoValue = 2456,
    Recap = 5668,
    Branch = 1488,
    Task = 5350,
    WholeEstimate = 2177,
    WithHat = 8164,
    WithoutHat = 8163,
    ByQuantity = 506,
    PerUnit = 505,
    LinesFrom = 652,
    LinesTo = 786,
    Working = 5444,
    Reading = 5353,
    NoteTitle = 3564,
    UnpricedNote = 9861,
};

// The hidden headings beside the recap, for the wide export.
struct SideText {
    int row;
    int col;
    int text;
    // True when the main currency's code goes in front of the text.
    bool money;
};
// The rows are literal numbers that match BlockRow at offset 0: 107 and 108 are the labour title
// and heading, 211 the total, 213 and 214 the user title and heading. Moving rows in BlockRow
// means changing them here too.
constexpr SideText SideTexts[] = {
    {3, 7, 7866, false},   {4, 12, 7867, true},   {4, 13, 7868, true},    {107, 7, 7869, false},  {108, 7, 7870, false},
    {108, 8, 7871, false}, {108, 9, 7872, false}, {108, 10, 7873, false}, {108, 11, 7874, false}, {108, 12, 7867, true},
    {108, 13, 7868, true}, {211, 8, 7875, true},  {213, 7, 7876, false},  {214, 7, 7877, false},  {214, 8, 7878, false},
};

const QString AmountFormat = QStringLiteral("#,##0.00");
// Two decimals at least and four at most: 2 shows as 2.00 and 1.2345 in full.
const QString QuantityFormat = QStringLiteral("#,##0.00##");

// Pads with a zero: 7 gives "07", while 12 stays "12".
QString TwoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// One thin line, above the range when `above` is true and below it otherwise; total rows use the
// first, heading rows the second.
sheet::BorderSpec Line(bool above)
{
    sheet::BorderSpec spec;
    (above ? spec.top : spec.bottom) = int(sheet::LineStyle::Thin);
    return spec;
}

void SetBold(sheet::Sheet& sheet, int row, int col)
{
    sheet.modifyFormat(sheet::Range::cell(row, col), [](sheet::CellFormat& f) { f.font.bold = true; });
}

// A percentage followed by a label: the label's text is shown as it stands.
QString ShareFormat(const QString& kindCode)
{
    // The quotes make the code literal text in the number format: with the code "XX", 0.75 shows
    // as "75.00% XX".
    return QStringLiteral("0.00% \"") + kindCode + QLatin1Char('"');
}

} // namespace

// Writes the fixed part of a block: labels, headings, bold titles and lines. It must run before
// BuildRecapBlock for the same offset, because it shows rows that the build hides again and, in
// the first block, writes a plain title that the build replaces.
void Recaps::PrepareRecapSheet(sheet::Sheet& sheet, int offset) const
{
    const QString money = window_.RecapSettings().MasterMoney + startup::Space;
    // Takes rows counted within the block and adds the offset. Calls made on the sheet directly
    // must add it themselves.
    const auto put = [&](int row, int col, const QString& text) { sheet.setText(offset + row, col, text); };
    if (offset == 0) {
        sheet.setColWidth(1, 1, 4000);
        sheet.setColWidth(2, LastColumn, 1600);
        put(TitleRow, 1, Text(RecapTitle));
    }
    put(SuppliesTitleRow, 1, Text(SuppliesTitle));
    for (const int row : {SuppliesHeadingRow, LabourHeadingRow, UserHeadingRow})
        put(row, 1, Text(KindHeading));
    put(SuppliesHeadingRow, 2, money + Text(AmountHeading));
    put(SuppliesHeadingRow, 3, Text(QuantityHeading));
    put(SuppliesTotalRow, 1, Text(SuppliesTotal));
    put(LabourTitleRow, 1, Text(LabourTitle));
    put(LabourHeadingRow, 2, money + Text(AmountHeading));
    put(LabourHeadingRow, 3, Text(HoursHeading));
    put(LabourHeadingRow, 4, Text(UnitHeading));
    put(LabourHeadingRow, 5, Text(TimeHeading));
    put(LabourTotalRow, 1, Text(LabourTotal));
    put(TotalRow, 1, money + Text(Total));
    put(UserTitleRow, 1, Text(UserTitle));
    put(UserHeadingRow, 2, Text(SumHeading));
    put(UserHeadingRow, 3, Text(ColumnHeading));
    put(UserTotalRow, 1, Text(UserTotal));
    // SellingPriceRow is a fixed row of the sheet, so the label is written once, with the first
    // block.
    if (offset == 0)
        sheet.setText(SellingPriceRow, 1, money + Text(SellingPrice));
    for (const int row :
         {SuppliesTitleRow, LabourTitleRow, UserTitleRow, SuppliesTotalRow, LabourTotalRow, TotalRow, UserTotalRow})
        SetBold(sheet, offset + row, 1);
    for (const int row : {SuppliesTotalRow, LabourTotalRow, UserTotalRow})
        sheet.setBorders(sheet::Range{offset + row, 1, offset + row, LastColumn}, Line(true));
    for (const int row : {SuppliesHeadingRow, LabourHeadingRow, UserHeadingRow})
        sheet.setBorders(sheet::Range{offset + row, 1, offset + row, LastColumn}, Line(false));
    // An earlier recap may have hidden the rows of kinds it did not use; all are shown again
    // before the new totals decide.
    sheet.setRowHidden(offset + 1, offset + RowsShownPerBlock, false);
}

// Fills columns 7 to 13, to the right of the recap's five columns. No offset is added, so only the
// first block gets these headings.
void Recaps::WriteHiddenArea(sheet::Sheet& sheet) const
{
    const QString money = window_.RecapSettings().MasterMoney + startup::Space;
    for (const SideText& side : SideTexts)
        sheet.setText(side.row, side.col, (side.money ? money : QString()) + Text(side.text));
    sheet::BorderSpec box;
    box.outline = int(sheet::LineStyle::Thin);
    sheet.setBorders(sheet::Range{6, 7, LastSupplyRow, 11}, box);
    sheet.setBorders(sheet::Range{FirstUserRow, 9, LastUserRow, 13}, box);
    for (const int row :
         {SuppliesHeadingRow, SuppliesTotalRow, LabourHeadingRow, LabourTotalRow, UserHeadingRow, UserTotalRow})
        sheet.setBorders(sheet::Range{row, 7, row, 13}, box);
}

// The page texts of a recap: the estimate's path above, the program and the time below.
void Recaps::SetRecapPageTexts(sheet::Sheet& sheet) const
{
    QString path = startup::GetEstimateFileName(window_.PrintBase().QuotationID);
    // A single "&" starts a code in a page header; doubled, it prints as itself, so "R&D" is
    // stored as "R&&D".
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    sheet.pageSetup().header = path;
    sheet.pageSetup().footer = QStringLiteral("Zeraderu Z6") + QString(30, QLatin1Char(' ')) +
                               QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy - hh:mm"));
}

// Fills the block at RecapBlockOffset from the tasks first to last of branch_, where `first` is
// the chosen task and must be a valid index. Formulas and formats come first, then the title, then
// SumBlock reads the minutes and the three row writers place the totals and hide unused rows.
void Recaps::BuildRecapBlock(sheet::Sheet& sheet, std::size_t first, std::size_t last)
{
    Timer1->stop();
    const int r = RecapBlockOffset;
    const RecapTask& chosen = branch_[first];
    // The hat minute is treated as a single task, whatever the tree says.
    const bool hasSubTasks = !fromHat_ && window_.PrintTaskHasSubTasks(chosen.Position);
    const RecapEstimateSettings recap = window_.RecapSettings();
    // The selling price belongs to view M with its price columns shown, and to the first block
    // only, since its rows are fixed.
    const bool withPrice = viewLetter_ == QLatin1String("M") && recap.PVColsAreShown && r == 0;
    // Hides the rows from just under the block to the note row, then ends the sheet at the block.
    // The price case below lengthens the sheet again and shows rows 317 to 320.
    sheet.setRowHidden(r + LastBlockRow + 1, r + NoteRow, true);
    sheet.setRowCount(r + LastBlockRow);
    if (withPrice) {
        sheet.setRowHidden(SellingPriceRow, NoteRow, false);
        sheet.setRowHidden(LastBlockRow + 1, LastBlockRow + 1, true);
        sheet.setRowCount(NoteRow);
        // The price is not computed here: DialogValue7 must already hold it.
        sheet.setNumber(SellingPriceRow, 2, startup::G().DialogValue7);
        sheet.setNumberFormat(sheet::Range::cell(SellingPriceRow, 2), AmountFormat);
        WriteRecapSellingPriceNote(sheet);
    }
    // Page texts and the two frozen rows, title and label, concern the whole sheet and are set
    // with the first block.
    if (r == 0) {
        SetRecapPageTexts(sheet);
        sheet.setFrozen(2, 0);
    }
    // Turns a block row into a sheet row for the formulas. At offset 400 the supplies total reads
    // SUM(B405:B504) and stands in row 505.
    const auto row = [r](int blockRow) { return QString::number(r + blockRow); };
    sheet.setFormula(r + SuppliesTotalRow, 2,
                     QStringLiteral("SUM(B%1:B%2)").arg(row(FirstSupplyRow), row(LastSupplyRow)));
    sheet.setFormula(r + SuppliesTotalRow, 3,
                     QStringLiteral("SUM(C%1:C%2)").arg(row(FirstSupplyRow), row(LastSupplyRow)));
    sheet.setFormula(r + LabourTotalRow, 2,
                     QStringLiteral("SUM(B%1:B%2)").arg(row(FirstLabourRow), row(LastLabourRow)));
    sheet.setFormula(r + LabourTotalRow, 5,
                     QStringLiteral("SUM(E%1:E%2)").arg(row(FirstLabourRow), row(LastLabourRow)));
    sheet.setFormula(r + UserTotalRow, 2, QStringLiteral("SUM(B%1:B%2)").arg(row(FirstUserRow), row(LastUserRow)));
    // Supplies plus labour; the user column total is not part of it.
    sheet.setFormula(r + TotalRow, 2, QStringLiteral("B%1+B%2").arg(row(SuppliesTotalRow), row(LabourTotalRow)));
    // Shares of supplies and labour in the total, with 0 for a zero total to avoid dividing by it.
    // Supplies of 300 and labour of 100 give 75% and 25%.
    sheet.setFormula(r + TotalRow, 3, QStringLiteral("IF(B%1<>0,B%2/B%1,0)").arg(row(TotalRow), row(SuppliesTotalRow)));
    sheet.setFormula(r + TotalRow, 4, QStringLiteral("IF(B%1<>0,B%2/B%1,0)").arg(row(TotalRow), row(LabourTotalRow)));
    sheet.setNumberFormat(sheet::Range::cell(r + TotalRow, 3), ShareFormat(SupplyKindCode));
    sheet.setNumberFormat(sheet::Range::cell(r + TotalRow, 4), ShareFormat(LabourKindCode));
    for (const int total : {SuppliesTotalRow, LabourTotalRow, TotalRow, UserTotalRow})
        sheet.setNumberFormat(sheet::Range{r + total, 2, r + total, 2}, AmountFormat);
    sheet.setNumberFormat(sheet::Range::cell(r + SuppliesTotalRow, 3), QuantityFormat);
    sheet.setNumberFormat(sheet::Range::cell(r + LabourTotalRow, 5), QuantityFormat);

    WriteBlockTitle(sheet, chosen, hasSubTasks);
    SSPanel1->setText(Text(Working));
    // Reads the minute records and can take time, hence the working text put in the panel just
    // before.
    const RecapTotals totals = SumBlock(first, last, ChosenLines());
    WriteSupplyRows(sheet, totals);
    WriteLabourRows(sheet, totals);
    WriteUserColumnRows(sheet, totals);
    // The note stands right under the supplies total and gives the number of lines without a
    // price.
    if (totals.UnpricedLines > 0) {
        sheet.setText(r + UnpricedNoteRow, 1, Text(UnpricedNote).arg(totals.UnpricedLines));
        sheet.modifyFormat(sheet::Range::cell(r + UnpricedNoteRow, 1),
                           [](sheet::CellFormat& f) { f.font.color = 0x0000C0; });
    }
    // The row has no offset: the active cell returns to the first block even after a later one was
    // built.
    sheet.setActiveCell(SuppliesHeadingRow, 1);
}

// Composes the title from the scope (hat, task or branch, whole estimate) and, where there are no
// sub-tasks, the basis of the amounts and the range of lines. A chosen task also gets its text
// from the tasks sheet in the row below.
void Recaps::WriteBlockTitle(sheet::Sheet& sheet, const RecapTask& chosen, bool hasSubTasks) const
{
    const int r = RecapBlockOffset;
    QString title = Text(Recap);
    if (fromHat_) {
        title += RecapColourTitle;
    } else if (chosen.Position > 0) {
        // When the catalogue is not a tree widget the cast gives null, and the task's own label
        // serves instead of its path.
        const auto* tree = qobject_cast<const QTreeWidget*>(window_.PrintBase().Catalog());
        QString path =
            tree ? startup::GetTaskPathWithoutCodes(*tree, chosen.Position, QStringLiteral("\\")) : chosen.Label;
        // With an empty root text the path starts with a separator: "\Roof\Tiles" becomes
        // "Roof\Tiles".
        while (path.startsWith(QLatin1Char('\\'))) // a root without text
            path.remove(0, 1);
        title += startup::Space + Text(hasSubTasks ? Branch : Task) + QStringLiteral(" : ") + path + RecapColourTitle;
        const sheet::Sheet& taskSheet = window_.PrintEstimateBook().sheet(1);
        sheet.setText(r + LabelRow, 1, taskSheet.text(chosen.Position + tasks::TaskSheetFirstRow, 2));
        // Wrapping is set before the fit, so that the row's height takes in all lines of a long
        // text.
        sheet.modifyFormat(sheet::Range{r + LabelRow, 1, r + LabelRow, LastColumn},
                           [](sheet::CellFormat& f) { f.alignment.wrap = true; });
        sheet.autoFitRows(r + LabelRow, r + LabelRow);
    } else {
        title += startup::Space + Text(WholeEstimate);
        // Position 0 is the whole estimate. Outside view M, and with the option bit set, the title
        // also tells whether the hat is counted.
        if (viewLetter_ != QLatin1String("M") && (window_.PrintSettings().FourthEnvirWord & RecapHatBit) != 0)
            title += QStringLiteral("  ") + Text(HatPressed() ? WithHat : WithoutHat);
        title += RecapColourTitle;
    }
    if (!hasSubTasks) {
        // ByTotal decides between the task's whole quantity, written out in the title, and one
        // unit.
        title += chosen.ByTotal ? startup::Space + Text(ByQuantity) + startup::Space +
                                      minute::InUserNotation(chosen.WPRQuantity) + QLatin1Char(')')
                                : startup::Space + Text(PerUnit);
        const RecapLineFilter lines = ChosenLines();
        // A LastLine of 0 means that no range of lines was chosen, and the title then says nothing
        // about lines.
        if (lines.LastLine > 0)
            title += startup::Space + Text(LinesFrom) + startup::Space + QString::number(lines.FirstLine) +
                     startup::Space + Text(LinesTo) + startup::Space + QString::number(lines.LastLine) +
                     QLatin1Char(']');
    }
    sheet.setText(r + TitleRow, 1, title);
    SetBold(sheet, r + TitleRow, 1);
}

// The totals of the tasks first..last of the branch: a task without sub-tasks alone, or
// the tasks without sub-tasks below a position, each weighted by its quantity over the
// position's (1 for a position of quantity 0); the hat minute last when it is asked for.
RecapTotals Recaps::SumBlock(std::size_t first, std::size_t last, const RecapLineFilter& filter) const
{
    dao::Recordset& lines = window_.PrintMinuteRecords();
    // A linked task has its minute under the key of its source, so that key is read instead of its
    // own.
    const auto minuteOf = [](const RecapTask& task) {
        return task.LinkedSource.isEmpty() ? task.Key : task.LinkedSource;
    };
    RecapTotals totals;
    const RecapTask& chosen = branch_[first];
    if (fromHat_ || !window_.PrintTaskHasSubTasks(chosen.Position)) {
        // A task without sub-tasks, like the hat minute, is counted once at weight 1, and `last`
        // is not used.
        totals.add(ReadRecapMinute(lines, minuteOf(chosen), filter, rates_), 1);
        return totals;
    }
    const double divisor = chosen.Quantity == 0 ? 1 : chosen.Quantity;
    double weight = 0;
    for (std::size_t index = first; index <= last; ++index) {
        const RecapTask& task = branch_[index];
        SSPanel1->setText(task.Label + startup::Space + Text(Reading));
        // A task with sub-tasks adds nothing itself: its amounts come from the tasks below it,
        // which the loop meets in turn.
        if (window_.PrintTaskHasSubTasks(task.Position))
            continue;
        // For a chosen position of quantity 4, a task of quantity 10 counts 2.5 times.
        weight = task.Quantity / divisor;
        totals.add(ReadRecapMinute(lines, minuteOf(task), filter, rates_), weight);
    }
    const bool hat = (window_.PrintSettings().FourthEnvirWord & RecapHatBit) != 0 && HatPressed() && OneBlockChosen();
    if (hat)
        totals.add(ReadRecapMinute(lines, minute::OwnMinuteKey, filter, rates_), weight);
    return totals;
}

// Gives each supply kind its fixed row and hides the rows of kinds with neither an amount nor a
// weighted amount; a quantity alone does not show a row. Since the rows never move, the total
// formulas of BuildRecapBlock hold for any mix of kinds.
void Recaps::WriteSupplyRows(sheet::Sheet& sheet, const RecapTotals& totals) const
{
    const int r = RecapBlockOffset;
    // The quotation's number is its index in the program-wide arrays of kind names.
    const auto slot = std::size_t(window_.PrintBase().QuotationID);
    const auto& names = startup::G().Estimates.SupplyKindNames[slot];
    bool weighted = false;
    for (int kind = 0; kind < startup::KindCount; ++kind) {
        const auto k = std::size_t(kind);
        const int row = r + FirstSupplyRow + kind;
        const bool priced = totals.SupplyAmount[k] != 0;
        const bool hasWeighted = totals.SupplyWeighted[k] != 0;
        if (priced || hasWeighted) {
            // The name is followed by the kind's number in two digits, for example "Cement - 07"
            // for kind 7.
            sheet.setText(row, 1, startup::ProperCase(names[k].trimmed() + QStringLiteral(" - ") + TwoDigits(kind)));
            sheet.setNumber(row, 2, totals.SupplyAmount[k]);
            sheet.setNumber(row, 3, totals.SupplyQuantity[k]);
        }
        if (hasWeighted) {
            sheet.setNumber(row, 4, totals.SupplyWeighted[k]);
            // The heading, total and format of column 4 are written once, at the first kind with a
            // weighted amount. Without such a kind this adds nothing to the column.
            if (!weighted) {
                weighted = true;
                sheet.setText(r + SuppliesHeadingRow, 4,
                              window_.RecapSettings().MasterMoney + startup::Space + Text(WeightedHeading));
                sheet.setFormula(r + SuppliesTotalRow, 4,
                                 QStringLiteral("SUM(D%1:D%2)").arg(r + FirstSupplyRow).arg(r + LastSupplyRow));
                sheet.setNumberFormat(sheet::Range::cell(r + SuppliesTotalRow, 4), AmountFormat);
            }
        }
        sheet.setRowHidden(row, row, !priced && !hasWeighted);
    }
    sheet.setNumberFormat(sheet::Range{r + FirstSupplyRow, 2, r + LastSupplyRow, 2}, AmountFormat);
    sheet.setNumberFormat(sheet::Range{r + FirstSupplyRow, 3, r + LastSupplyRow, 3}, QuantityFormat);
    sheet.setNumberFormat(sheet::Range{r + FirstSupplyRow, 4, r + LastSupplyRow, 4}, AmountFormat);
    sheet.autoFitRows(r + FirstSupplyRow, r + LastSupplyRow);
}

// Works like WriteSupplyRows, but a row shows when its kind has either time or cost, so unpaid
// time still appears.
void Recaps::WriteLabourRows(sheet::Sheet& sheet, const RecapTotals& totals) const
{
    const int r = RecapBlockOffset;
    const auto slot = std::size_t(window_.PrintBase().QuotationID);
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    for (int kind = 0; kind < startup::KindCount; ++kind) {
        const auto k = std::size_t(kind);
        const int row = r + FirstLabourRow + kind;
        const bool used = totals.LabourTime[k] != 0 || totals.LabourCost[k] != 0;
        sheet.setRowHidden(row, row, !used);
        if (!used)
            continue;
        sheet.setText(row, 4, startup::ProperCase(e.HoursRateUnitNames[slot][k].trimmed()));
        sheet.setText(row, 1, startup::ProperCase(e.HoursRateNames[slot][k] + QStringLiteral(" - ") + TwoDigits(kind)));
        sheet.setNumber(row, 5, totals.LabourTime[k]);
        // Column 5 holds the time in the kind's own unit and column 3 the same in hours: 120 at 60
        // units an hour gives 2. With 0 units an hour the hours are not written, which avoids the
        // division.
        if (const double perHour = e.HoursRateUnitsPerHour[slot][k]; perHour != 0)
            sheet.setNumber(row, 3, totals.LabourTime[k] / perHour);
        sheet.setNumber(row, 2, totals.LabourCost[k]);
    }
    sheet.setNumberFormat(sheet::Range{r + FirstLabourRow, 2, r + LastLabourRow, 2}, AmountFormat);
    sheet.setNumberFormat(sheet::Range{r + FirstLabourRow, 3, r + LastLabourRow, 3}, QuantityFormat);
    sheet.setNumberFormat(sheet::Range{r + FirstLabourRow, 5, r + LastLabourRow, 5}, QuantityFormat);
    sheet.autoFitRows(r + FirstLabourRow, r + LastLabourRow);
}

void Recaps::WriteUserColumnRows(sheet::Sheet& sheet, const RecapTotals& totals) const
{
    const int r = RecapBlockOffset;
    // When no user column is shown in the estimate, all rows of this part are hidden, whatever the
    // sums hold.
    const bool userColumns =
        std::any_of(rates_.UserColumnShown.begin(), rates_.UserColumnShown.end(), [](bool shown) { return shown; });
    const auto slot = std::size_t(window_.PrintBase().QuotationID);
    const auto& definitions = startup::G().Estimates.ColumnDefs[slot];
    for (int index = 0; index < LastUserRow - FirstUserRow + 1; ++index) {
        const int row = r + FirstUserRow + index;
        const auto i = std::size_t(index);
        // The limit of 60 is tested before the sums are read, so the totals are not indexed beyond
        // the columns that can be shown. A column in error appears even when its sum is 0.
        const bool shown = userColumns && index < ShownUserColumns && (totals.UserSum[i] != 0 || totals.UserError[i]);
        sheet.setRowHidden(row, row, !shown);
        if (!shown)
            continue;
        // User columns follow the built-in ones in the definitions, so index 0 is found at
        // FirstUserColumnSlot; the number shown beside it starts at 01.
        sheet.setText(row, 1, definitions[std::size_t(startup::FirstUserColumnSlot) + i].ShownFieldName);
        sheet.setText(row, 3, TwoDigits(index + 1));
        // An error is shown as text in place of the sum; SUM passes over text, so the total covers
        // the other columns only.
        if (totals.UserError[i])
            sheet.setText(row, 2, Text(NoValue));
        else
            sheet.setNumber(row, 2, totals.UserSum[i]);
    }
    sheet.setNumberFormat(sheet::Range{r + FirstUserRow, 2, r + LastUserRow, 2}, AmountFormat);
}

// Explains the selling price under the first block. It writes to fixed rows 319 and 320, so
// BuildRecapBlock calls it only after lengthening the sheet to the note row.
void Recaps::WriteRecapSellingPriceNote(sheet::Sheet& sheet) const
{
    const QString cr = QStringLiteral("\n");
    const PrintEstimateSettings settings = window_.PrintSettings();
    QString note;
    // The cases are tried in order: a forced mode on the branch's first task comes before the
    // estimate's settings. After that, automatic coefficients or a PVMode of 0 or 1 give the
    // second note, and the rest the third.
    if (!branch_.empty() && branch_.front().ForcedMode)
        note = Text(6847) + cr + cr + Text(1945);
    else if (window_.RecapSettings().CoeffsAreAutoSet || settings.PVMode < 2)
        note = Text(6968) + cr + Text(3203) + cr + Text(1946) + cr + cr + Text(6542);
    else
        note = Text(6969) + cr + Text(4407);
    sheet.setText(NoteTitleRow, 1, Text(NoteTitle));
    sheet.setText(NoteRow, 1, note);
    sheet.modifyFormat(sheet::Range{NoteRow, 1, NoteRow, LastColumn},
                       [](sheet::CellFormat& f) { f.alignment.wrap = true; });
    // Fits the height only after the text and its wrapping are in place, as the note has several
    // lines.
    sheet.autoFitRows(NoteRow, NoteRow);
}

} // namespace reports
