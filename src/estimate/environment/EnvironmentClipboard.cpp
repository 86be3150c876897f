/*
 * Runs the clear, cut, copy, paste, insert and delete commands on the environment workbook's
 * current sheet, plus the clear of a bill-of-quantities sheet. They work on the first area of the
 * selection, put in order. Clear, cut and paste test the locks of the cells before changing them,
 * while insert and delete lift the protection for the time of the change. Clear, cut, paste and
 * insert leave their range unlocked, so that it can be typed in under protection. On the labour
 * and supply pages, clear and paste also rebuild the row formulas in Dispatch mode.
 */
#include "estimate/environment/EnvironmentClipboard.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/ListWriters.h"
#include "estimate/environment/PageFormats.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/References.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SystemClipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/PasteSpecial.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace environment {

namespace {

using startup::Text;

// Zero stands for "no such column"; callers test `coefficient` against 0 to tell a price-mode page
// from the others.
struct CoefficientColumns {
    int factor = 0;
    int coefficient = 0;
};

// The factor and coefficient columns of a price-mode page, none elsewhere.
CoefficientColumns CoefficientColumnsOf(int sheetNumber)
{
    if (sheetNumber == LabourSheet)
        return {9, 10};
    if (sheetNumber == SupplySheet)
        return {7, 8};
    return {};
}

// Fills a formula pattern: on row 7, "(L#*$L$111)+C#" becomes "(L7*$L$111)+C7". The row goes in
// before the sheet reference, so a "#" in the sheet's name is left alone.
QString RowText(const char* pattern, int row, const QString& summary)
{
    return QString::fromLatin1(pattern)
        .replace(QLatin1String("#"), QString::number(row))
        .replace(QLatin1String("S!"), summary);
}

// The automatic coefficient of a kind row in price mode 1, back after a Delete.
void RestoreAutomaticCoefficient(sheet::Workbook& book, int sheetNumber, int row)
{
    sheet::Sheet& s = book.sheet(sheetNumber);
    const CoefficientColumns cols = CoefficientColumnsOf(sheetNumber);
    const bool labour = sheetNumber == LabourSheet;
    const QString summary = SheetReference(GetEnvironSheet2Name(book));
    s.setProtected(true);
    // A factor of 100 goes with the automatic formula, and the fills below show that the
    // coefficient is again the calculated cell of the two.
    s.setNumber(row, cols.factor, 100);
    FillRange(s, sheet::Range::cell(row, cols.factor), NoFillColour);
    FillRange(s, sheet::Range::cell(row, cols.coefficient), LightGreen);
    s.modifyFormat(sheet::Range::cell(row, cols.coefficient), [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 200;
        f.font.bold = f.font.italic = false;
        f.font.color = 0;
    });
    // The coefficient is the row's total with its share divided by the amount in column C. An
    // amount of 0 would divide by zero, so the summary sheet's C10 is used instead.
    s.setFormula(row, cols.coefficient,
                 RowText(labour ? "IF(C#<>0,K#/C#,S!C10)" : "IF(C#<>0,I#/C#,S!C10)", row, summary));
    if (labour) {
        s.setNumber(row, 15, 0);
        // On the labour page, column 9 is I, 10 is J, 11 is K and 12 is L. With C = 200, L = 50
        // and L111 = 2, K is 50 * 2 + 200 = 300, and the coefficient in J is 300 / 200 = 1.5.
        s.setFormula(row, 11, RowText("(L#*$L$111)+C#", row, summary));
        s.setFormula(row, 12, RowText("I#*C#*(S!$C$10-1.0000001)", row, summary));
    } else {
        s.setNumber(row, 13, 0);
        s.setFormula(row, 9, RowText("(J#*$J$111)+C#", row, summary));
        s.setFormula(row, 10, RowText("G#*C#*(S!$C$10-1.0000001)", row, summary));
    }
    RewriteEnvironRowFormulas(book, Dispatch, labour, row);
}

// Cells written by an edit command are left unlocked.
void UnlockedAfter(sheet::Sheet& s, const sheet::Range& range)
{
    LockRange(s, range, false);
}

// ClearAllData in view E; throws what the workbook refuses.
void ClearAllUnderProtection(EnvironmentWindow& window)
{
    sheet::Workbook& book = window.EnvironWorkbook();
    sheet::Sheet& s = book.current();
    s.setProtected(true);
    if (s.selection().areas.empty())
        return;
    // Only the first area of a multiple selection is cleared.
    const sheet::Range range = s.selection().areas.front().normalized();
    // The summary sheet is left out of this branch, so a whole-sheet selection there goes through
    // the cell-by-cell clear below, which spares its locked cells.
    if (range.row1 == 1 && range.col1 == 1 && range.row2 >= sheet::MaxRows && range.col2 >= sheet::MaxCols &&
        book.currentSheet() != SummarySheet) {
        // The whole sheet is emptied with the protection off, so locked cells go too, and the
        // frozen panes with them.
        s.setProtected(false);
        s.setFrozen(0, 0);
        s.clear(range, sheet::ClearKind::All);
        UnlockedAfter(s, range);
        s.setProtected(true);
        window.Base().SetNeedToSave();
        return;
    }
    ClearSelectionUnderProtection(s, range);
    window.Base().SetNeedToSave();
}

// The columns of a kind page that cut and paste may reach (sheet 3 also its rate column for a paste).
bool InClipboardColumns(int sheetNumber, int col, bool paste)
{
    // Pages without coefficient columns have no column restriction. Column 9 of the labour page
    // passes for cut and paste, its rate column for a paste only.
    const CoefficientColumns cols = CoefficientColumnsOf(sheetNumber);
    if (cols.coefficient == 0)
        return true;
    return col == cols.factor || col == cols.coefficient ||
           (paste && sheetNumber == LabourSheet && col == RateValueCol);
}

// The lock mode of the paste dialog: only formulas and values on the pages whose
// coefficients the price mode computes.
QString PasteLockMode(int sheetNumber, int priceMode)
{
    // The labour page is restricted in each price mode, the supply page in all but OneCoefficient.
    const bool locked = sheetNumber == LabourSheet || (sheetNumber == SupplySheet && priceMode != OneCoefficient);
    return locked ? QStringLiteral("LOCKENVIRON") : QString();
}

// What a paste brings in, by the dialog's answer; none when it was cancelled.
std::optional<sheet::PasteKind> PasteKindOf(const QString& answer)
{
    // These names must match the dialog's answers letter for letter. An answer not listed counts
    // as a cancel, so EC_Paste handles the system clipboard's answer before it asks here.
    static constexpr std::array<std::pair<const char*, sheet::PasteKind>, 4> kinds{{
        {"PasteAll", sheet::PasteKind::All},
        {"PasteFormulas", sheet::PasteKind::Formulas},
        {"PasteValues", sheet::PasteKind::Values},
        {"PasteFormat", sheet::PasteKind::Formats},
    }};
    for (const auto& [name, kind] : kinds)
        if (answer == QLatin1String(name))
            return kind;
    return std::nullopt;
}

// Protected locked cells refuse the change, as they refuse typing.
void RequireEditable(const sheet::Sheet& s, const sheet::Range& range)
{
    // The whole range is tested before the caller changes anything, so one locked cell stops the
    // command with the sheet untouched.
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c)
            if (!s.canEdit(r, c))
                throw sheet::Error(sheet::ErrProtected, Text(1370));
}

// The selection as one ordered range; none when the selection holds no cell range.
std::optional<sheet::Range> SelectedRange(const sheet::Sheet& s)
{
    if (s.selection().areas.empty())
        return std::nullopt;
    return s.selection().areas.front().normalized();
}

// The structure change a selection asks for; none for a square one.
struct StructureShape {
    // A whole-sheet selection sets all three flags. A caller that treats it differently from whole
    // columns must therefore test this one first.
    bool wholeSheet = false;
    bool wholeColumns = false;
    bool wholeRows = false;
    std::optional<sheet::Shift> shift; // cells moved down/up (Rows) or right/left (Columns)
};

// Cells move along the longer side of the selection: 4 rows by 1 column gives Rows, 1 by 3 gives
// Columns. A 2 by 2 block has no longer side, so no shift is set and the callers refuse it.
StructureShape ShapeOf(const sheet::Range& range)
{
    const bool allRows = range.row1 == 1 && range.row2 >= sheet::MaxRows;
    const bool allCols = range.col1 == 1 && range.col2 >= sheet::MaxCols;
    StructureShape shape{allRows && allCols, allRows, allCols, std::nullopt};
    if (!allRows && !allCols) {
        if (range.rowCount() > range.colCount())
            shape.shift = sheet::Shift::Rows;
        else if (range.colCount() > range.rowCount())
            shape.shift = sheet::Shift::Columns;
    }
    return shape;
}

// Sheet 2's fixed head (rows 1 to 11, columns 1 to 8) takes no structure change.
bool CutsSummaryHead(int sheetNumber, const sheet::Range& range)
{
    // With an ordered range the top left corner is enough: a range that starts at row 12 or lower,
    // or at column 9 or beyond, cannot reach back into the head.
    return sheetNumber == SummarySheet && range.row1 < 12 && range.col1 < 9;
}

// Runs a structure change with the protection off and on again; the run-time error is shown.
void UnderStructureChange(sheet::Sheet& s, const std::function<void()>& change)
{
    // An error is caught here so that the protection below comes back on in either case, even on a
    // sheet that was unprotected before.
    try {
        s.setProtected(false);
        change();
    } catch (const std::exception& error) {
        ui::MsgBox(QString::fromUtf8(error.what()), ui::vbOKOnly);
    }
    s.setProtected(true);
}

} // namespace

void EC_Clear(EnvironmentWindow& window)
{
    startup::EstimateWindowBase& base = window.Base();
    base.SetNeedToSave();
    sheet::Workbook& book = window.EnvironWorkbook();
    sheet::Sheet& s = book.current();
    const bool wasProtected = s.isProtected();
    if (s.selection().areas.empty()) {
        s.setProtected(false);
        // The loop runs over a copy of the ids, because deleting an object can change the list of
        // selected ones.
        for (int id : std::vector<int>(s.selectedObjects()))
            s.deleteObject(id);
        s.setProtected(wasProtected);
        return;
    }
    const sheet::Range range = s.selection().areas.front().normalized();
    const CoefficientColumns cols = CoefficientColumnsOf(book.currentSheet());
    // Applies to a single coefficient cell in a kind row. A larger selection that includes such a
    // cell is cleared like any other range.
    if (window.EnvironOptions().PVMode == Dispatch && cols.coefficient != 0 && range.row1 == range.row2 &&
        range.col1 == range.col2 && range.col1 == cols.coefficient && range.row1 >= FirstKindRow &&
        range.row1 <= LastKindRow) {
        RestoreAutomaticCoefficient(book, book.currentSheet(), range.row1);
        base.GiveFocusTOActiveControl();
        return;
    }
    // Under protection a locked cell keeps its content: the clear is refused as a whole.
    for (int r = range.row1; r <= std::min(range.row2, s.lastRow()); ++r)
        for (int c = range.col1; c <= std::min(range.col2, s.lastCol()); ++c)
            if (!s.canEdit(r, c)) {
                // The scan stops at the sheet's last row and column, so a whole-column selection
                // does not walk through empty cells. The first locked cell ends the command before
                // anything is cleared.
                ui::MsgBox(Text(3129), ui::vbExclamation);
                base.EGiveFocusToGrid();
                return;
            }
    s.clear(range, sheet::ClearKind::Contents);
    UnlockedAfter(s, range);
    base.EGiveFocusToGrid();
}

// Works cell by cell and passes over locked cells, where EC_Clear gives up at the first one.
// Formats go as well, and cells beyond the sheet's last row or column are not visited.
void ClearSelectionUnderProtection(sheet::Sheet& s, const sheet::Range& range)
{
    s.setProtected(true);
    for (int r = range.row1; r <= std::min(range.row2, s.lastRow()); ++r)
        for (int c = range.col1; c <= std::min(range.col2, s.lastCol()); ++c)
            if (s.canEdit(r, c))
                s.clear(sheet::Range::cell(r, c), sheet::ClearKind::All);
    UnlockedAfter(s, range);
}

bool ClearAllBordereau(sheet::Sheet& bill, bool inFreeArea)
{
    try {
        // The active cell alone decides whether the selection may be cleared.
        if (bill.activeCell().col <= LastBordereauColumn && !inFreeArea) {
            ui::MsgBox(Text(3130), ui::vbExclamation, QString());
            return false;
        }
        // Without a cell range nothing is cleared, and no message is shown.
        if (bill.selection().areas.empty())
            return false;
        ClearSelectionUnderProtection(bill, bill.selection().areas.front().normalized());
        return true;
    } catch (const std::exception&) {
        ui::MsgBox(Text(3128), ui::vbExclamation, QString());
        return false;
    }
}

void ClearAllEnviron(EnvironmentWindow& window)
{
    try {
        ClearAllUnderProtection(window);
    } catch (const std::exception&) {
        ui::MsgBox(Text(3128), ui::vbExclamation);
    }
}

void EC_Cut(EnvironmentWindow& window)
{
    startup::EstimateWindowBase& base = window.Base();
    sheet::Workbook& book = window.EnvironWorkbook();
    sheet::Sheet& s = book.current();
    // Only the active cell's column is tested here; the locks of the full range are tested by
    // RequireEditable below.
    if (!InClipboardColumns(book.currentSheet(), s.activeCell().col, false)) {
        ui::MsgBox(Text(3408), ui::vbExclamation, Text(3373));
        base.GiveFocusTOActiveControl();
        return;
    }
    base.SetNeedToSave();
    const std::optional<sheet::Range> range = SelectedRange(s);
    try {
        // Thrown inside the try so that a missing selection ends in the same message as a locked
        // cell.
        if (!range)
            throw sheet::Error(sheet::ErrBadReference, QString());
        RequireEditable(s, *range);
        sheet::EditCut(s, *range);
    } catch (const std::exception&) {
        ui::MsgBox(Text(6921), ui::vbExclamation);
        return;
    }
    // Reached only after a successful cut, so `range` holds a value here.
    UnlockedAfter(s, *range);
}

void EC_Copy(EnvironmentWindow& window)
{
    window.Base().SetNeedToSave();
    const sheet::Sheet& s = window.EnvironWorkbook().current();
    const std::optional<sheet::Range> range = SelectedRange(s);
    if (!range) {
        ui::Beep();
        return;
    }
    sheet::EditCopy(s, *range);
}

void EC_Paste(EnvironmentWindow& window, const std::function<void(QDialog&)>& runModal)
{
    startup::EstimateWindowBase& base = window.Base();
    startup::Globals& g = startup::G();
    sheet::Workbook& book = window.EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& s = book.current();
    if (!InClipboardColumns(number, s.activeCell().col, true)) {
        ui::MsgBox(Text(3378), ui::vbExclamation, Text(3373));
        base.GiveFocusTOActiveControl();
        return;
    }
    base.SetNeedToSave();
    const int priceMode = window.EnvironOptions().PVMode;
    // DialogParam1 works both ways: it takes the lock mode into the dialog and brings the answer
    // back. Free sheets get an empty mode, so no restriction.
    g.DialogParam1 = number >= FirstFreeSheet ? QString() : PasteLockMode(number, priceMode);
    if (number >= SupplierSheet && number <= LastReservedSheet)
        return;
    const std::optional<sheet::Range> selected = SelectedRange(s);
    if (!selected) {
        base.GiveFocusTOActiveControl();
        return;
    }
    g.DialogParam2 = QStringLiteral("ALLOW");
    sheetcommands::PasteSpecial dialog;
    runModal(dialog);
    // The answer is taken out and both parameters are emptied, so that no later dialog finds them
    // filled.
    const QString answer = std::exchange(g.DialogParam1, QString());
    g.DialogParam2.clear();
    // The protection has to be on before RequireEditable runs, since that check relies on the
    // sheet refusing its locked cells.
    s.setProtected(true);
    const bool fromSystem = answer == QLatin1String(sheetcommands::PasteAnswers[4]);
    const std::optional<sheet::PasteKind> kind = fromSystem ? sheet::PasteKind::All : PasteKindOf(answer);
    if (!kind) {
        base.GiveFocusTOActiveControl();
        return;
    }
    sheet::Range pasted;
    try {
        // The system clipboard has to be taken in first, because the next step reads the program's
        // own clipboard data.
        if (fromSystem)
            sheet::TakeSystemClipboard(book);
        const sheet::ClipData& clip = sheet::ClipboardData();
        if (clip.isEmpty())
            throw sheet::Error(sheet::ErrBadArgument, QString());
        // The size comes from the copied block, not from the selection: a block of 3 rows by 1
        // column pasted at row 5, column 9 covers rows 5 to 7 of that column.
        pasted = {selected->row1, selected->col1, selected->row1 + clip.source.rowCount() - 1,
                  selected->col1 + clip.source.colCount() - 1};
        RequireEditable(s, pasted);
        sheet::EditPaste(s, pasted.row1, pasted.col1, *kind);
    } catch (const std::exception& error) {
        // The message is shown for the program's own clipboard; a failed paste from the system
        // clipboard ends without one.
        if (!fromSystem)
            ui::MsgBox(Text(3377) + QStringLiteral("\r\n\r\n") + QString::fromUtf8(error.what()), ui::vbExclamation);
        return;
    }
    // Formulas copied from another estimate's environment name their workbook.
    s.replaceInFormulas(QStringLiteral("[F1Book1(1)]"), QString(), pasted);
    UnlockedAfter(s, pasted);
    // A paste can overwrite formulas that the price mode depends on, so they are written again
    // after it.
    if (priceMode == Dispatch && CoefficientColumnsOf(number).coefficient != 0)
        RewriteEnvironRowFormulas(book, Dispatch, number == LabourSheet, 0);
    // Applies when the paste covers the rate column alone. The rows are limited to the kind rows,
    // so cells pasted above or below them do not reach the tables.
    if (number == LabourSheet && pasted.col1 == RateValueCol && pasted.col2 == RateValueCol)
        WriteHoursRateRowsToTable(window, std::max(pasted.row1, FirstKindRow), std::min(pasted.row2, LastKindRow));
    s.setProtected(true);
}

void EInsertCells(EnvironmentWindow& window)
{
    window.Base().SetNeedToSave();
    sheet::Workbook& book = window.EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& s = book.current();
    const std::optional<sheet::Range> range = SelectedRange(s);
    if (!IsStructureSheet(number) || !range) {
        ui::MsgBox(Text(3136), ui::vbExclamation);
        return;
    }
    if (CutsSummaryHead(number, *range)) {
        ui::MsgBox(Text(3137), ui::vbExclamation);
        return;
    }
    const StructureShape shape = ShapeOf(*range);
    // Tested before the columns and rows, whose flags are also set for a whole sheet.
    if (shape.wholeSheet) {
        ui::MsgBox(Text(9990), ui::vbOKOnly);
        s.setProtected(true);
        return;
    }
    if (!shape.wholeColumns && !shape.wholeRows && !shape.shift) {
        ui::MsgBox(Text(6150), ui::vbExclamation);
        return;
    }
    UnderStructureChange(s, [&] {
        const bool pushesRight = shape.wholeColumns || shape.shift == sheet::Shift::Columns;
        // Nothing is pushed past the last column: as many columns go at the right edge first.
        if (pushesRight)
            s.deleteCols(sheet::MaxCols - range->colCount() + 1, range->colCount());
        if (shape.wholeColumns)
            s.insertCols(range->col1, range->colCount());
        else if (shape.wholeRows)
            s.insertRows(range->row1, range->rowCount());
        else
            s.insertCells(*range, *shape.shift);
        // Done inside the change, while the protection is still off. After the insertion the range
        // covers the new cells, which the user must be able to fill.
        UnlockedAfter(s, *range);
    });
    window.Base().EGiveFocusToGrid();
}

void EKillCells(EnvironmentWindow& window)
{
    window.Base().SetNeedToSave();
    sheet::Workbook& book = window.EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& s = book.current();
    if (!IsStructureSheet(number)) {
        ui::MsgBox(Text(3155), ui::vbExclamation);
        return;
    }
    const std::optional<sheet::Range> range = SelectedRange(s);
    if (!range) {
        // With no cell range, the selected drawing objects are deleted instead. The sheet test
        // above comes first, so this too is limited to the structure sheets.
        UnderStructureChange(s, [&] {
            for (int id : std::vector<int>(s.selectedObjects()))
                s.deleteObject(id);
        });
        return;
    }
    if (CutsSummaryHead(number, *range)) {
        ui::MsgBox(Text(3156), ui::vbExclamation);
        return;
    }
    const StructureShape shape = ShapeOf(*range);
    if (!shape.wholeColumns && !shape.wholeRows && !shape.shift) {
        ui::MsgBox(Text(6150), ui::vbExclamation);
        s.setProtected(true);
        return;
    }
    // Unlike the insertion, a whole-sheet selection is accepted; it sets wholeColumns and so
    // deletes all the columns.
    UnderStructureChange(s, [&] {
        if (shape.wholeColumns)
            s.deleteCols(range->col1, range->colCount());
        else if (shape.wholeRows)
            s.deleteRows(range->row1, range->rowCount());
        else
            s.deleteCells(*range, *shape.shift);
    });
}

} // namespace environment
