/*
 * Cuts, copies and pastes on sheet 2, with stricter rules for the bill's own columns than for the
 * free area and the columns past Z. A paste in those free places takes the clipboard in the form
 * chosen in a dialog. A paste in the bill first goes through a buffer workbook that reduces it to
 * one plain column, and is then checked against locked cells before anything is written. Each
 * change lifts the sheet's protection and puts the former state back, on success and on failure.
 * Changes to descriptions and units also fit the rows and report the active row through the
 * context.
 */
#include "estimate/sheet/BordereauClipboard.h"

#include "estimate/sheet/BlankRows.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SystemClipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/PasteSpecial.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/ViewState.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace sheetcommands {

namespace {

using startup::Text;

constexpr int ClipBillSheet = 2;
constexpr int ClipDescriptionColumn = 2;
constexpr int ClipUnitColumn = 3;
constexpr int ClipLastFixedColumn = 26; // Z
constexpr int ClipFirstBillRow = 3;
const QString TwoLines = QStringLiteral("\r\n\r\n");

// The selection's first area, rows and columns in ascending order.
sheet::Range SelectedArea(const sheet::Sheet& bill)
{
    // front() needs the selection to hold at least one area. The column and row tests below rely
    // on the ascending order that normalized() gives.
    return bill.selection().areas.front().normalized();
}

// An area that starts at Z or before does not count, even when it reaches beyond: Z to AB is not
// past Z, AA to AB is.
bool IsPastZ(const sheet::Range& area)
{
    return area.col1 > ClipLastFixedColumn && area.col2 > ClipLastFixedColumn;
}

bool IsOnlyColumn(const sheet::Range& area, int col)
{
    return area.col1 == col && area.col2 == col;
}

// The cell's address as the sheet writes a one-cell selection ("B12").
QString CellAddress(int row, int col)
{
    return startup::ColumnNumberToLetters(col) + QString::number(row);
}

// The first locked description cell of rows `first` to `last`, none when all are open.
std::optional<int> FirstLockedDescription(const sheet::Sheet& bill, int first, int last)
{
    for (int row = first; row <= last; ++row)
        if (bill.format(row, ClipDescriptionColumn).locked)
            return row;
    return std::nullopt;
}

// The bordereau's own look of a description cell: thin side borders, wrapped, unlocked.
void GiveDescriptionLook(sheet::CellFormat& format)
{
    format.alignment.wrap = true;
    format.borders.left.style = sheet::LineStyle::Thin;
    format.borders.right.style = sheet::LineStyle::Thin;
    format.borders.top.style = sheet::LineStyle::None;
    format.borders.bottom.style = sheet::LineStyle::None;
    format.locked = false;
}

// Rows `first` to `last` fitted to their contents (unless set by hand), their blank rows sized.
void FitBillRows(BordereauClipboardContext& context, int first, int last)
{
    // Fitting comes first because it covers the separator rows inside the range too; done
    // afterwards, it would undo the heights HideBlankRows gives them. The separators are sized
    // even when the other heights are set by hand.
    if (!context.rowHeightsByHand)
        context.book.sheet(ClipBillSheet).autoFitRows(first, last);
    HideBlankRows(context.book, context.lineSpacing, first, last);
}

// What a free-area paste brings in, by the dialog's answer; none when cancelled.
std::optional<sheet::PasteKind> FreeAreaPasteKind(const QString& answer)
{
    static constexpr std::array<std::pair<int, sheet::PasteKind>, 4> kinds{{
        {0, sheet::PasteKind::All},
        {1, sheet::PasteKind::Formats},
        {2, sheet::PasteKind::Formulas},
        {3, sheet::PasteKind::Values},
    }};
    // The number of each pair is a position in PasteAnswers, so the order of that table and of
    // this one must stay in step.
    for (const auto& [index, kind] : kinds)
        if (answer == QLatin1String(PasteAnswers[std::size_t(index)]))
            return kind;
    return std::nullopt;
}

void ShowPasteFailure(const std::exception& error)
{
    ui::MsgBox(Text(3377) + TwoLines + QString::fromUtf8(error.what()), ui::vbExclamation);
}

// Returns true only when the paste was made. A cancelled dialog leaves the sheet untouched and
// shows no message.
bool PasteInFreeArea(BordereauClipboardContext& context, const sheet::Range& selected)
{
    startup::Globals& g = startup::G();
    // The dialog answers through these globals; clearing them first keeps an earlier answer from
    // being taken for this one.
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    PasteSpecial dialog;
    context.runModal(dialog);
    const QString answer = std::exchange(g.DialogParam1, QString());
    const std::optional<sheet::PasteKind> kind = FreeAreaPasteKind(answer);
    if (!kind)
        return false;
    sheet::Sheet& bill = context.book.sheet(ClipBillSheet);
    // Read outside the try block so that the handler can restore it as well.
    const bool wasProtected = bill.isProtected();
    try {
        bill.setProtected(false);
        sheet::TakeSystemClipboard(context.book);
        const sheet::ClipData& clip = sheet::ClipboardData();
        // Thrown so that an empty clipboard takes the same way out as a failed paste: protection
        // restored, message shown, false returned.
        if (clip.isEmpty())
            throw sheet::Error(sheet::ErrBadArgument, QString());
        // The block the clipboard covers, which may be larger than the selection. Five rows pasted
        // at row 10 cover rows 10 to 14, cut off at the sheet's limits.
        const sheet::Range pasted{selected.row1, selected.col1,
                                  std::min(sheet::MaxRows, selected.row1 + clip.source.rowCount() - 1),
                                  std::min(sheet::MaxCols, selected.col1 + clip.source.colCount() - 1)};
        sheet::EditPaste(bill, selected.row1, selected.col1, *kind);
        // References pasted from this workbook come qualified with its name.
        bill.replaceInFormulas(QStringLiteral("[F1Book1(0)]"), QString(), pasted);
        // Unlocks the selection together with the pasted cells, so that they can still be edited
        // once protection is back on.
        bill.modifyFormat(pasted.united(selected), [](sheet::CellFormat& f) { f.locked = false; });
    } catch (const std::exception& error) {
        bill.setProtected(wasProtected);
        ShowPasteFailure(error);
        return false;
    }
    bill.setProtected(wasProtected);
    return true;
}

// The clipboard made plain in the buffer workbook: its first column as values, bordered,
// unlocked and without fill; with the buffer's row count and its first text.
struct CleanedClip {
    sheet::ClipData data;
    int rows = 0;
    QString firstText;
};

// Throws when the clipboard is empty or a step fails; the caller turns either into one message.
// The destination sheet is not changed here.
CleanedClip CleanClipboardInBuffer(const sheet::Workbook& destination)
{
    CleanedClip cleaned;
    sheet::TakeSystemClipboard(destination);
    const sheet::ClipData& clip = sheet::ClipboardData();
    if (clip.isEmpty())
        throw sheet::Error(sheet::ErrBadArgument, QString());
    startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
        buffer.setCurrentSheet(1);
        sheet::Sheet& scratch = buffer.sheet(1);
        sheet::PasteRange(scratch, clip, 1, 1, sheet::PasteKind::All);
        // The first paste brings the formats along with the contents, and this second one lays
        // plain values over the formulas.
        sheet::PasteRange(scratch, clip, 1, 1, sheet::PasteKind::Values);
        // At least 1, so the column range below is valid even when the pasted cells are blank.
        cleaned.rows = std::max(1, scratch.lastRow());
        const sheet::Range column{1, 1, cleaned.rows, 1};
        scratch.modifyFormat(column, [](sheet::CellFormat& f) {
            GiveDescriptionLook(f);
            f.fill = sheet::Fill{};
        });
        cleaned.firstText = scratch.text(1, 1);
        // Copied inside the callback, while the buffer workbook is at hand. Only column 1 is
        // taken, so further clipboard columns are dropped.
        cleaned.data = sheet::CopyRange(scratch, column);
    });
    return cleaned;
}

// Why the bill refuses the cleaned clipboard at `selected`; empty when it takes it.
QString BillPasteRefusal(const sheet::Sheet& bill, const sheet::Range& selected, int rows)
{
    // The last row the paste would reach, not the last one selected: three rows at row 10 are
    // checked up to row 12.
    const int last = selected.row1 + rows - 1;
    if (selected.col1 == ClipDescriptionColumn) {
        if (const std::optional<int> locked = FirstLockedDescription(bill, selected.row1, last))
            return Text(1804) + QLatin1Char(' ') + CellAddress(*locked, ClipDescriptionColumn) + QLatin1Char(' ') +
                   Text(2591) + TwoLines + Text(3620);
        return {};
    }
    // A unit is a single value, so both the clipboard and the selection must be one row high.
    if (rows != 1 || selected.row1 != selected.row2)
        return Text(1900);
    // The lock of the row's description cell also decides whether its unit may change.
    if (bill.format(selected.row1, ClipDescriptionColumn).locked)
        return Text(1805) + QString::number(selected.row1) + QLatin1Char(' ') + Text(2591);
    return {};
}

// Checks the target column, then the rows, then the cleaned clipboard, and writes only after all
// three pass. Descriptions are pasted into the sheet, while a unit is handed to the context as
// text without a paste here.
bool PasteInBill(BordereauClipboardContext& context, const sheet::Range& selected)
{
    sheet::Sheet& bill = context.book.sheet(ClipBillSheet);
    if (!IsOnlyColumn(selected, ClipDescriptionColumn) && !IsOnlyColumn(selected, ClipUnitColumn)) {
        ui::MsgBox(Text(1899) + QStringLiteral("\r\r") + Text(4357), ui::vbExclamation);
        return false;
    }
    if (selected.row1 < ClipFirstBillRow || selected.row1 > bill.lastRow()) {
        ui::MsgBox(Text(3375), ui::vbCritical);
        return false;
    }
    CleanedClip cleaned;
    try {
        cleaned = CleanClipboardInBuffer(context.book);
    } catch (const std::exception&) {
        ui::MsgBox(Text(3382), ui::vbExclamation);
        return false;
    }
    if (const QString refusal = BillPasteRefusal(bill, selected, cleaned.rows); !refusal.isEmpty()) {
        ui::MsgBox(refusal, ui::vbExclamation);
        bill.setSelection(selected);
        return false;
    }
    const bool description = selected.col1 == ClipDescriptionColumn;
    if (description) {
        const bool wasProtected = bill.isProtected();
        try {
            bill.setProtected(false);
            sheet::PasteRange(bill, cleaned.data, selected.row1, ClipDescriptionColumn);
        } catch (const std::exception& error) {
            bill.setProtected(wasProtected);
            ShowPasteFailure(error);
            return false;
        }
        bill.setProtected(wasProtected);
    }
    FitBillRows(context, selected.row1, selected.row2);
    // Selected before the callbacks, because the row they receive is that of the active cell.
    bill.setSelection(selected);
    if (description)
        context.recordRowFormat(bill.activeCell().row);
    else
        context.storeUnit(cleaned.firstText, bill.activeCell().row);
    // Selects the user's area again, whatever the callback left selected. The second fit then
    // covers the pasted rows: for one selected cell at row 10 and three clipboard rows, the first
    // fit handled row 10 and this one handles rows 10 to 12.
    bill.setSelection(selected);
    FitBillRows(context, selected.row1, std::max(selected.row1 + cleaned.rows - 1, selected.row1));
    return true;
}

} // namespace

void C_Copy(const sheet::Workbook& book)
{
    if (book.currentSheet() != ClipBillSheet)
        return;
    try {
        const sheet::Sheet& bill = book.sheet(ClipBillSheet);
        sheet::EditCopy(bill, SelectedArea(bill));
    } catch (const std::exception&) {
    }
}

// Returns true only when the cells were cleared. A cut is allowed in the free area, in the
// description column alone or past Z, and the limits on rows do not apply past Z.
bool C_Cut(BordereauClipboardContext& context)
{
    if (context.book.currentSheet() != ClipBillSheet)
        return false;
    sheet::Sheet& bill = context.book.sheet(ClipBillSheet);
    const sheet::Range selected = SelectedArea(bill);
    const bool description = IsOnlyColumn(selected, ClipDescriptionColumn);
    if (InFreeArea(context.book, context.bands) != InsideFreeArea && !description && !IsPastZ(selected)) {
        ui::MsgBox(Text(6204), ui::vbExclamation);
        return false;
    }
    if ((selected.row1 < ClipFirstBillRow || selected.row1 > bill.lastRow()) && !IsPastZ(selected)) {
        ui::MsgBox(Text(3407), ui::vbExclamation);
        return false;
    }
    if (description) {
        // Set only while the locks are checked and the message is shown; leaving this block
        // restores the former value.
        const QScopedValueRollback<bool> recall(context.runningRecall, true);
        if (const std::optional<int> locked = FirstLockedDescription(bill, selected.row1, selected.row2)) {
            ui::MsgBox(Text(3406) + QLatin1Char(' ') + CellAddress(*locked, ClipDescriptionColumn) + QLatin1Char(' ') +
                           Text(2591),
                       ui::vbCritical);
            bill.setSelection(selected);
            return false;
        }
    }
    // The cut cells leave at once: a later paste copies them wherever it goes.
    const bool wasProtected = bill.isProtected();
    try {
        // The copy must come before the clearing, or the clipboard would receive empty cells.
        sheet::EditCopy(bill, selected);
        bill.setProtected(false);
        bill.clear(selected, sheet::ClearKind::All);
        // Clearing everything removes the formats too, so description cells get their look back,
        // and all the cut cells are left unlocked.
        bill.modifyFormat(selected, [description](sheet::CellFormat& f) {
            if (description)
                GiveDescriptionLook(f);
            f.locked = false;
        });
    } catch (const std::exception&) {
        bill.setProtected(wasProtected);
        ui::MsgBox(Text(6921), ui::vbExclamation);
        return false;
    }
    bill.setProtected(wasProtected);
    if (description) {
        FitBillRows(context, selected.row1, selected.row2);
        context.recordRowFormat(bill.activeCell().row);
    }
    return true;
}

bool C_Paste(BordereauClipboardContext& context)
{
    if (context.book.currentSheet() != ClipBillSheet)
        return false;
    // Holds for the whole paste, including the dialog and the callbacks, and is restored on every
    // way out.
    const QScopedValueRollback<bool> recall(context.runningRecall, true);
    const sheet::Range selected = SelectedArea(context.book.sheet(ClipBillSheet));
    const FreeAreaAnswer place = InFreeArea(context.book, context.bands);
    // Tested before the overlap below, so an area past Z goes to the free paste whatever
    // InFreeArea answered.
    if (place == InsideFreeArea || IsPastZ(selected))
        return PasteInFreeArea(context, selected);
    if (place == AcrossFreeArea) {
        startup::ShowOutsideFreeAreaWarning();
        return false;
    }
    return PasteInBill(context, selected);
}

} // namespace sheetcommands
