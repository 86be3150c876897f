#include "estimate/sheet/BordereauRows.h"

#include "estimate/sheet/BlankRows.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <algorithm>
#include <cmath>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int RowsTaskSheet = 1, RowsBordereauSheet = 2;
constexpr int RowsFirstBillRow = 3;
constexpr int RowsFirstInsertRow = 4;
constexpr int RowsLastFixedColumn = 26; // Z
constexpr int RowsLastDescriptionColumn = 9;
constexpr int RowsKeyColumn = 10;          // J: the task key, "NODE" on a heading
constexpr int RowsTaskRowColumn = 12;      // L: the task-sheet row of a task line
constexpr int RowsBordereauRowColumn = 13; // M of the task sheet; M1 of the bordereau: the grand total
constexpr int RowsTaskKeyLength = 16;
constexpr int RowsBillLastRow = 65536; // the bill's rows, whatever the sheet allows
constexpr int RowsBlankRowsLast = 65535;
constexpr int RowsAround = 5; // rows either side whose blank-row heights are set again
constexpr int RowsAfterTotals = 3;
inline const QString RowsHeading = QStringLiteral("NODE");

constexpr int SeveralAreasText = 3955, SeveralAreasHintText = 2329;
constexpr int InsertNotHereText = 3141, InsertTooManyRowsText = 3733, InsertOnTaskLineText = 3732;
constexpr int InsertInHeadingText = 3731, FreeAreaRowsText = 2342, InsertSheetFullText = 3347;
constexpr int KillNotHereText = 4382, KillRowText = 3894, KillTaskRowText = 4929, KillTaskRowHintText = 2341;
constexpr int KillBlankRowText = 2612, KillBillEndText = 3859;
constexpr int RowsSubTotalCaptionText = 6129;

enum class RowsCommand { Insert, Kill };

// The texts of the common start of each command.
struct RowsTexts {
    int notBordereau;      // the current sheet is not the bordereau
    int wholeFixedColumns; // whole columns within A to Z
    int freeColumnsPart;   // columns past Z, not whole
};

RowsTexts TextsOf(RowsCommand command)
{
    return command == RowsCommand::Insert ? RowsTexts{3136, 3730, 6865} : RowsTexts{3157, 3858, 6864};
}
constexpr int WholeFixedColumnsHintText = 2326, FreeColumnsPartHintText = 6632;

QString TwoParagraphs(int first, int second)
{
    return Text(first) + QStringLiteral("\r\r") + Text(second);
}

void RowsInformation(const QString& text)
{
    ui::MsgBox(text, ui::vbInformation);
}

bool AllRows(const sheet::Range& r)
{
    return r.row1 == 1 && r.row2 >= RowsBillLastRow;
}

bool AllColumns(const sheet::Range& r)
{
    return r.col1 == 1 && r.col2 == sheet::MaxCols;
}

enum class RowsTarget { None, Merged, Rows, Columns };

// Several areas of whole rows or columns become one range, from the start of the first to
// the end of the second, for the user to run the command again on.
bool MergedSeveralAreas(sheet::Sheet& bill)
{
    const std::vector<sheet::Range>& areas = bill.selection().areas;
    if (areas.size() < 2)
        return false;
    const sheet::Range first = areas[0].normalized(), second = areas[1].normalized();
    if (!AllColumns(first) && !AllRows(first))
        return false;
    ui::MsgBox(TwoParagraphs(SeveralAreasText, SeveralAreasHintText), ui::vbExclamation);
    sheet::Range merged = sheet::Range{first.row1, first.col1, second.row2, second.col2}.normalized();
    if (AllColumns(first))
        merged.col1 = 1, merged.col2 = sheet::MaxCols;
    else
        merged.row1 = 1, merged.row2 = sheet::MaxRows;
    bill.setSelection(merged);
    return true;
}

// Whole rows or whole columns past Z of the selection, in `range`; None after a refusal.
RowsTarget TargetOf(sheet::Sheet& bill, RowsCommand command, sheet::Range& range)
{
    if (MergedSeveralAreas(bill))
        return RowsTarget::Merged;
    range = bill.selection().areas.front().normalized();
    if (AllColumns(range))
        return RowsTarget::Rows;
    if (range.col1 > RowsLastFixedColumn) {
        if (AllRows(range))
            return RowsTarget::Columns;
        RowsInformation(TwoParagraphs(TextsOf(command).freeColumnsPart, FreeColumnsPartHintText));
        return RowsTarget::None;
    }
    if (AllRows(range)) {
        RowsInformation(TwoParagraphs(TextsOf(command).wholeFixedColumns, WholeFixedColumnsHintText));
        return RowsTarget::None;
    }
    range = sheet::Range::rows(range.row1, range.row2);
    bill.setSelection(range);
    return RowsTarget::Rows;
}

// The grand total, its total rows, the free rows and the rows after them: never inserted
// into nor deleted; refused with the free area's message inside it.
bool RefusedAtBillEnd(const sheet::Workbook& book, const BordereauRowsContext& context, int row, int otherText)
{
    const int grandTotal = int(book.sheet(RowsBordereauSheet).number(1, RowsBordereauRowColumn));
    if (grandTotal < RowsFirstBillRow || row < grandTotal ||
        row > grandTotal + RowsAfterTotals + context.bands.FreeBottomLines)
        return false;
    const bool inside = InFreeArea(book, context.bands) == InsideFreeArea;
    RowsInformation(Text(inside ? FreeAreaRowsText : otherText));
    return true;
}

void SetBlankRowsAround(sheet::Workbook& book, BordereauRowsContext& context, const sheet::Range& rows)
{
    HideBlankRows(book, context.spacing, std::max(rows.row1 - RowsAround, RowsFirstBillRow),
                  std::min(rows.row2 + RowsAround, RowsBlankRowsLast));
}

// The active row recorded into its task after the change, from cell (row, B).
void RecordFrom(sheet::Sheet& bill, const BordereauRowsContext& context, int row)
{
    bill.setSelection(sheet::Range::cell(row, 2));
    if (context.recordRowFormat)
        context.recordRowFormat(row);
}

enum class RowsMove { None, Up, OverHiddenRow };

// On a task line or a heading the rows go above its blank row; above a hidden blank row
// half as many (the hidden rows of a heading come in pairs).
RowsMove MoveAboveBlankRow(sheet::Sheet& bill, sheet::Range& rows)
{
    const QString key = bill.text(rows.row1, RowsKeyColumn);
    if ((key.size() != RowsTaskKeyLength && key != RowsHeading) || bill.activeCell().row <= RowsFirstBillRow)
        return RowsMove::None;
    const bool hidden = bill.rowHidden(rows.row1 - 1);
    int n = rows.row2 - rows.row1;
    if (hidden && n >= 2)
        n = int(std::nearbyint(n / 2.0));
    rows = sheet::Range::rows(rows.row1 - 1, rows.row1 - 1 + n);
    bill.setSelection(rows);
    return hidden ? RowsMove::OverHiddenRow : RowsMove::Up;
}

bool InsertRefused(const sheet::Workbook& book, const BordereauRowsContext& context, const sheet::Range& rows)
{
    const sheet::Sheet& bill = book.sheet(RowsBordereauSheet);
    const int count = rows.row2 - rows.row1 + 1;
    const auto refuse = [](int text) {
        RowsInformation(Text(text));
        return true;
    };
    if (count + bill.lastRow() >= RowsBillLastRow)
        return refuse(InsertTooManyRowsText);
    if (!bill.text(rows.row1, RowsKeyColumn).trimmed().isEmpty())
        return refuse(InsertOnTaskLineText);
    const int above = rows.row1 - 1;
    if (const int taskRow = int(bill.number(above, RowsTaskRowColumn)); taskRow >= RowsFirstBillRow) {
        const int line = int(book.sheet(RowsTaskSheet).number(taskRow, RowsBordereauRowColumn));
        if (line >= 1 && bill.text(line, RowsKeyColumn) == RowsHeading &&
            bill.text(above, RowsKeyColumn) != RowsHeading)
            return refuse(InsertInHeadingText);
    }
    return RefusedAtBillEnd(book, context, rows.row1, InsertInHeadingText);
}

// The nearest keyed row at or above `row` is a sub-total's heading: the new rows are its.
bool InHeadingBlock(const sheet::Sheet& bill, int row)
{
    for (; row >= RowsFirstBillRow; --row)
        if (!bill.text(row, RowsKeyColumn).isEmpty())
            return bill.text(row, 2).startsWith(Text(RowsSubTotalCaptionText));
    return false;
}

void SetLocked(sheet::Sheet& bill, const sheet::Range& range, bool locked)
{
    bill.modifyFormat(range, [locked](sheet::CellFormat& f) { f.locked = locked; });
}

// The inserted rows without fill, their bill columns locked but for the label and the
// description (the blank row in front of a task keeps its description locked).
void FormatInsertedRows(sheet::Sheet& bill, int first, int last)
{
    bill.modifyFormat(sheet::Range::rows(first, last), [](sheet::CellFormat& f) {
        f.fill.pattern = 0;
        f.fill.foreground = sheet::Color(0xFFFFFF);
    });
    SetLocked(bill, {first, 1, last, RowsLastDescriptionColumn}, true);
    if (InHeadingBlock(bill, first))
        return;
    SetLocked(bill, {std::max(first - 1, 1), 1, last, 2}, false);
    if (!bill.text(last + 1, RowsKeyColumn).isEmpty())
        SetLocked(bill, sheet::Range::cell(last, 2), true);
}

bool InsertRows(sheet::Workbook& book, BordereauRowsContext& context, sheet::Range& rows, RowsMove& move)
{
    sheet::Sheet& bill = book.sheet(RowsBordereauSheet);
    if (rows.row1 < RowsFirstInsertRow) {
        RowsInformation(Text(InsertNotHereText));
        return false;
    }
    move = MoveAboveBlankRow(bill, rows);
    if (InsertRefused(book, context, rows))
        return false;
    SetBlankRowsAround(book, context, rows);
    const int count = rows.row2 - rows.row1 + 1;
    // A sheet given a size keeps to it; one left at the engine's size grows freely.
    if (bill.rowCount() < sheet::MaxRows) {
        if (bill.rowCount() + count > RowsBillLastRow) {
            RowsInformation(Text(InsertSheetFullText));
            return false;
        }
        bill.setRowCount(bill.rowCount() + count);
    }
    bill.insertRows(rows.row1, count);
    FormatInsertedRows(bill, rows.row1, rows.row2);
    RecordFrom(bill, context, rows.row1);
    return true;
}

bool KillRows(sheet::Workbook& book, BordereauRowsContext& context, sheet::Range& rows)
{
    sheet::Sheet& bill = book.sheet(RowsBordereauSheet);
    if (rows.row1 < RowsFirstBillRow) {
        RowsInformation(Text(KillNotHereText));
        return false;
    }
    const auto rowText = [](int row) { return Text(KillRowText) + QLatin1Char(' ') + QString::number(row); };
    for (int row = rows.row1; row <= rows.row2; ++row) {
        if (!bill.text(row, RowsKeyColumn).isEmpty()) {
            RowsInformation(rowText(row) + QLatin1Char(' ') + Text(KillTaskRowText) + QStringLiteral("\r\r") +
                            Text(KillTaskRowHintText));
            return false;
        }
        if (RefusedAtBillEnd(book, context, row, KillBillEndText))
            return false;
    }
    // The blank row in front of a task stays.
    if (!bill.text(rows.row2 + 1, RowsKeyColumn).isEmpty()) {
        if (rows.row1 == rows.row2) {
            RowsInformation(rowText(rows.row1) + QLatin1Char(' ') + Text(KillBlankRowText));
            return false;
        }
        --rows.row2;
    }
    SetBlankRowsAround(book, context, rows);
    const int count = rows.row2 - rows.row1 + 1;
    bill.deleteRows(rows.row1, count);
    if (bill.rowCount() < sheet::MaxRows)
        bill.setRowCount(bill.rowCount() - count);
    RecordFrom(bill, context, rows.row1);
    return true;
}

// Whole columns before the first selected one; as many are dropped at the right edge first.
void InsertColumns(sheet::Sheet& bill, const sheet::Range& cols)
{
    const int count = cols.col2 - cols.col1 + 1;
    const int excess = bill.colCount() + count - sheet::MaxCols;
    if (excess > 0)
        bill.deleteCols(bill.colCount() - excess + 1, excess);
    bill.insertCols(cols.col1, count);
    bill.setColCount(std::min(bill.colCount() + count, sheet::MaxCols));
}

void KillColumns(sheet::Sheet& bill, const sheet::Range& cols)
{
    bill.deleteCols(cols.col1, cols.col2 - cols.col1 + 1);
    bill.setColCount(sheet::MaxCols);
}

// The hidden active row left after the change: the whole row above it (inserting) or
// below it (deleting) selected instead.
void OffHiddenActiveRow(sheet::Sheet& bill, RowsCommand command)
{
    const int row = bill.activeCell().row;
    if (!bill.rowHidden(row))
        return;
    const int other =
        command == RowsCommand::Insert ? std::max(row - 1, RowsFirstBillRow) : std::min(row + 1, sheet::MaxRows);
    bill.setSelection(sheet::Range::rows(other, other));
}

void RunRowsCommand(sheet::Workbook& book, BordereauRowsContext& context, RowsCommand command)
{
    if (book.currentSheet() != RowsBordereauSheet) {
        const int icon = command == RowsCommand::Insert ? ui::vbInformation : ui::vbExclamation;
        ui::MsgBox(Text(TextsOf(command).notBordereau), icon);
        return;
    }
    sheet::Sheet& bill = book.sheet(RowsBordereauSheet);
    const int topRow = bill.topRow(), leftCol = bill.leftCol();
    sheet::Selection userSelection = bill.selection();
    sheet::Range range;
    const RowsTarget target = TargetOf(bill, command, range);
    if (target == RowsTarget::Merged)
        return;
    bool done = false;
    RowsMove move = RowsMove::None;
    if (target != RowsTarget::None) {
        const bool wasProtected = bill.isProtected();
        bill.setProtected(false);
        done = true;
        if (target == RowsTarget::Columns)
            command == RowsCommand::Insert ? InsertColumns(bill, range) : KillColumns(bill, range);
        else if (command == RowsCommand::Insert)
            done = InsertRows(book, context, range, move);
        else
            done = KillRows(book, context, range);
        bill.setProtected(wasProtected);
    }
    if (done && move != RowsMove::None)
        userSelection = sheet::Selection{{range}, {range.row1, userSelection.active.col}};
    bill.setSelection(userSelection);
    bill.setTopLeft(topRow, leftCol);
    if (done && (command == RowsCommand::Kill || move == RowsMove::OverHiddenRow))
        OffHiddenActiveRow(bill, command);
}

} // namespace

void C_Insert(sheet::Workbook& book, BordereauRowsContext& context)
{
    RunRowsCommand(book, context, RowsCommand::Insert);
}

void C_Kill(sheet::Workbook& book, BordereauRowsContext& context)
{
    RunRowsCommand(book, context, RowsCommand::Kill);
}

} // namespace sheetcommands
