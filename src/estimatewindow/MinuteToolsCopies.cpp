// Values copied into minute lines: one minute cell pasted into another through
// the minute's edit handlers, so that the value is checked like a typed one, and
// the task's bordereau wording written into the current line.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteCellCopy.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

namespace estimatewindow {

using namespace detail;
using startup::Text;

namespace {

// True for a selection of one cell; else message 6595.
bool OneMinuteCellSelected(const sheet::Sheet& sheet)
{
    // Several areas can be selected at once, so the count is tested along with the first area's
    // corners. Rows 3 to 3 in columns 2 to 2 pass; rows 3 to 4 do not.
    const sheet::Selection& selection = sheet.selection();
    const sheet::Range& area = selection.areas.front();
    if (selection.areas.size() == 1 && area.row1 == area.row2 && area.col1 == area.col2)
        return true;
    ui::MsgBox(Text(6595), ui::vbExclamation, QString());
    return false;
}

constexpr int BordereauDescriptionColumn = 2; // of the task sheet
constexpr int BordereauUnitColumn = 3;
// The wording is cut to these lengths before it is written to the line's fields.
constexpr int CopiedDescriptionLength = 250;
constexpr int CopiedUnitLength = 10;
constexpr int CopiesFirstTaskRow = 3; // the row of the task at position 0

} // namespace

// Puts the active cell's value in the clipboard that PasteOneCell reads. The column's content code
// decides how much of the text is a code, and the options decide whether the name stands before
// it.
void MinuteToolsPart::CopyOneCell()
{
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!OneMinuteCellSelected(sheet))
        return;
    const sheet::CellRef cell = sheet.activeCell();
    // The sheet may have columns beyond the map's array; these count as having no content code,
    // which also keeps the index in range.
    const int field = cell.col < minute::MapColumnCount ? session_.Minute.Map.ColumnContentCodes[std::size_t(cell.col)]
                                                        : minute::NoContent;
    minute::G().MinuteCellClipboard = minute::CopiedCellValue(
        sheet.text(cell.row, cell.col), minute::CopiedCodeLength(window_.QuotationID, field),
        minute::NameComesFirst(session_.Options.ThirdEnvirWord, session_.Minute.Map.ThereAreRowInColsShown));
    window_.GiveFocusTOActiveControl();
}

// Plays the start and end of a cell edit with the copied text instead of writing the cell, and
// stops early on line zero, an empty clipboard, a wider selection or a locked cell.
void MinuteToolsPart::PasteOneCell()
{
    if (selection_.OnLineZero())
        return;
    QString& clipboard = minute::G().MinuteCellClipboard;
    if (clipboard.trimmed().isEmpty()) {
        ui::MsgBox(Text(4288) + CR + Text(1818), ui::vbExclamation);
        return;
    }
    const sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    if (!OneMinuteCellSelected(sheet))
        return;
    if (!sheet.canEdit(sheet.activeCell().row, sheet.activeCell().col)) {
        ui::Beep();
        return;
    }
    // The name clipboard is a reference to the shared value, which may change while the edit
    // handlers and pending events run. The copy is put back afterwards, so the same value can be
    // pasted again.
    const QString kept = clipboard;
    QString text = clipboard;
    int cancel = 0;
    // The handler can refuse the edit through cancel, and the text is then not handed to the end
    // of the edit.
    MinuteView().F1Book2_StartEdit(text, cancel);
    if (!cancel) {
        Pump();
        MinuteView().F1Book2_EndEdit(text, cancel);
    }
    clipboard = kept;
    window_.GiveFocusTOActiveControl();
}

// Finds the task of the active row, reads its description and unit from the task sheet and writes
// them to the current minute line with quantity 1.
void MinuteToolsPart::TransferLineFromBordToMin()
{
    const auto giveUp = [this](bool beep) {
        if (beep)
            ui::Beep();
        MinuteView().AssignSelLines();
        window_.GiveFocusTOActiveControl();
    };
    if (!MinuteView().SetTheMinuteRecordset(false))
        return giveUp(false);
    const sheet::Sheet& lines = session_.Workbooks[2]->sheet(1);
    const int row = lines.activeCell().row;
    const QString key = lines.text(row, minute::TaskKeyColumn);
    if (key.size() != minute::TaskKeyLength)
        return giveUp(true);
    // Stays at -1 when the task is not found, which the test below turns into a beep, since 0 is a
    // valid position.
    int position = -1;
    Quietly([&] {
        dao::Recordset task = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRPosOnScreen FROM WordProc WHERE WPRIndex = ?"), {key}, dao::dbOpenSnapshot);
        if (!task.EOF_())
            position = task(0).Value().toInt();
    });
    if (position < 0)
        return giveUp(true);
    MinuteView().AssignSelLines();
    const sheet::Sheet& tasks = Frame().EstimateBook().sheet(EstimateTaskSheet);
    // A task at position 4 is read from row 7, as position 0 is row 3.
    const int taskRow = position + CopiesFirstTaskRow;
    const QString description = tasks.text(taskRow, BordereauDescriptionColumn).left(CopiedDescriptionLength);
    const QString unit = tasks.text(taskRow, BordereauUnitColumn).left(CopiedUnitLength);
    if (selection_.OnLineZero()) {
        ui::Beep();
        return;
    }
    // Writes to whichever record the minute's recordset stands on, so the recordset must be moved
    // before each call.
    const auto write = [&] {
        dao::Recordset& line = session_.Minute.MinuteRecordset;
        line.Edit();
        line(u"Description").setValue(description);
        line(u"Unit").setValue(unit);
        line(u"Quantity").setValue(1);
        line.Update();
    };
    write();
    // The companion lines of a head line shown in columns take the same wording.
    const int status = session_.Minute.Map.TheIndexForGroupedStatus;
    if (session_.Minute.Map.ThereAreRowInColsShown && status > 0 && lines.text(row, status) == QLatin1String("C")) {
        // With C in row 10 and H in rows 11 and 12, the loop writes rows 11 and 12 and stops at
        // row 13, the first without H.
        for (int r = row + 1; r <= lines.lastRow() && lines.text(r, status) == QLatin1String("H"); ++r) {
            if (!MinuteView().SeekMinuteLineOfRow(r))
                break;
            write();
        }
        // The loop left the recordset on a companion line, so it goes back to the head line before
        // the recalculation.
        MinuteView().SeekMinuteLineOfRow(row);
    }
    // The quantity was overwritten, so the task's totals must be worked out again.
    window_.Find<calc::CalcWindow>()->MinuteRecalcTask(false, false);
    window_.GiveFocusTOActiveControl();
    session_.Timer1.start();
}

} // namespace estimatewindow
