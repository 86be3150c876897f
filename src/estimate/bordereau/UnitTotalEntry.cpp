/*
 * Moves a leaf task between unit and total price entry, and sends each price tool to that switch,
 * to the option switch or to the handling of forced prices. A switch changes the task record first
 * and then has the sheet row written again from it, with the new entry cell made active at the
 * end. The helpers read whichever record TaskRecords stands on, so SeekTaskOfRow has to succeed
 * before they are called. Forced values are removed through StoreTypedTaskValue, the same path as
 * typed ones.
 */
#include "estimate/bordereau/UnitTotalEntry.h"

#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/OptionalTasks.h"
#include "estimate/bordereau/PriceChain.h"
#include "estimate/bordereau/TypedPrices.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/minute/MinuteViewService.h"
#include "startup/WindowServices.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

namespace bordereau {

namespace {

using namespace columns;
using startup::Text;

constexpr int UnitTotalKeyLength = 16;

// Both conditions must hold: the "LINKED" marker with a key of another length than 16 is not a
// link. The test reads the current record, so the caller seeks the task first.
bool IsLinkedTask(const dao::Recordset& r)
{
    return r(QStringLiteral("WPRBordText02")).Value().toString() == QLatin1String("LINKED") &&
           r(QStringLiteral("WPRBordText01")).Value().toString().size() == UnitTotalKeyLength;
}

// Plain, locked and black: what the old entry cell and the selling cells are before the row is written again.
void ClearPriceCells(sheet::Workbook& book, int taskRow, std::initializer_list<int> columns)
{
    // Indexed by sheet number minus 1: the task sheet's own row, then the bordereau row that
    // column L of the task sheet gives.
    const int rows[] = {taskRow, int(book.sheet(TaskSheetNumber).number(taskRow, ColL))};
    for (int number : {TaskSheetNumber, BordereauSheetNumber}) {
        const int row = rows[number - 1];
        // A number below FirstTaskSheetRow, such as 0 in column L, is no task line; that sheet is
        // skipped and the other one is still cleared.
        if (row < FirstTaskSheetRow)
            continue;
        for (int col : columns)
            book.sheet(number).modifyFormat(sheet::Range::cell(row, col), [](sheet::CellFormat& f) {
                f.fill.pattern = 0;
                f.font.bold = false;
                f.font.color = 0;
                f.locked = true;
            });
    }
}

// The record in the other mode: a forced cost price moves to the other field.
void SwitchRecordMode(dao::Recordset& r, bool toTotal)
{
    // The amount moves unchanged, without any multiplication by the quantity: 12.5 forced per unit
    // becomes 12.5 forced as the total, and the per-unit field becomes null.
    const QString from = toTotal ? QStringLiteral("WPRForcedPricePerUnit") : QStringLiteral("WPRForcedTotalPrice");
    const QString to = toTotal ? QStringLiteral("WPRForcedTotalPrice") : QStringLiteral("WPRForcedPricePerUnit");
    r.Edit();
    r(QStringLiteral("WPRByTotal")).setValue(toTotal);
    const QVariant forced = r(from).Value();
    // With no forced price to move, both price fields stay as they are and WPRByTotal alone
    // changes.
    if (forced.isValid() && !forced.isNull()) {
        r(to).setValue(forced);
        r(from).setValue(QVariant());
    }
    r.Update();
}

// Switches the task of a task-sheet row, unless it is a parent, a linked task asked to
// total, or already in that mode.
void SwitchTaskRow(PricingWindow& w, int taskRow, bool toTotal)
{
    sheet::Workbook& book = w.PricingBook();
    // HasSubTasks takes a position counted from 0, so the first task row is position 0.
    if (w.HasSubTasks(taskRow - FirstTaskSheetRow)) {
        ui::MsgBox(Text(6547), ui::vbExclamation);
        return;
    }
    if (!SeekTaskOfRow(w, taskRow))
        return;
    dao::Recordset& r = w.TaskRecords();
    // A linked task is refused total entry but may still go back to unit entry. The link test is
    // skipped when BordFieldsHoldCoefficients is true.
    if (!BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord) && toTotal && IsLinkedTask(r)) {
        ui::MsgBox(Text(7154), ui::vbExclamation, Text(7155));
        return;
    }
    const QVariant byTotal = r(QStringLiteral("WPRByTotal")).Value();
    // A null mode, or one that already matches, leaves the record and the cells untouched; the
    // selling prices are still marked wrong.
    if (byTotal.isNull() || byTotal.toBool() == toTotal) {
        startup::SetGlobalPVIsWrong(w.Base(), true);
        return;
    }
    SwitchRecordMode(r, toTotal);
    ClearPriceCells(book, taskRow, {toTotal ? ColE : ColF, ColH, ColI});
    int bordereauRow = 0;
    bool& running = w.RunningRecallFlag();
    // The earlier value is kept and put back, so a caller that had already set the flag finds it
    // still set.
    const bool wasRunning = running;
    running = true;
    X_PullBasicDataInSheet1(
        book, r, [&w](int position) { return w.HasSubTasks(position); }, taskRow, true, bordereauRow, true,
        w.RowSettings());
    running = wasRunning;
    book.recalc();
    sheet::Sheet& current = book.current();
    // The active cell keeps its row and moves to the column where the price is now entered: F for
    // total, E for unit.
    current.setActiveCell(current.activeCell().row, toTotal ? ColF : ColE);
    startup::SetGlobalPVIsWrong(w.Base(), true);
}

// Removes the forced values of the task on the active row: its entry price, then its coefficient.
void RemoveForcedValues(PricingWindow& w)
{
    sheet::Workbook& book = w.PricingBook();
    sheet::Sheet& current = book.current();
    const int taskRow = ActiveTaskRow(book);
    if (taskRow < FirstTaskSheetRow || w.HasSubTasks(taskRow - FirstTaskSheetRow) || !SeekTaskOfRow(w, taskRow))
        return;
    const int col = current.activeCell().col;
    const int row = current.activeCell().row;
    const bool byTotal = w.TaskRecords()(QStringLiteral("WPRByTotal")).Value().toBool();
    // StoreTypedTaskValue works on the active cell, so each column is made active before its empty
    // text is stored. It hands back the cell's new content in `text`, which is then entered in the
    // cell. The entry price is F or E according to WPRByTotal; G follows.
    for (int cleared : {byTotal ? ColF : ColE, ColG}) {
        current.setActiveCell(row, cleared);
        QString text;
        int cancel = 0;
        StoreTypedTaskValue(w.Base(), text, cancel, row);
        current.setEntry(row, cleared, text);
    }
    // The loop has moved the active cell, so the user's column is restored.
    current.setActiveCell(row, col);
}

// A linked child (not its master) keeps the prices of its link.
bool IsLinkedChildOfActiveRow(PricingWindow& w)
{
    if (BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord))
        return false;
    const int taskRow = ActiveTaskRow(w.PricingBook());
    if (taskRow < FirstTaskSheetRow || !SeekTaskOfRow(w, taskRow))
        return false;
    const dao::Recordset& r = w.TaskRecords();
    // The master is the linked task whose own WPRIndex equals the key in WPRBordText01; any other
    // task with that key is a child.
    return IsLinkedTask(r) &&
           r(QStringLiteral("WPRBordText01")).Value().toString() != r(QStringLiteral("WPRIndex")).Value().toString();
}

} // namespace

void ToggleUnitTotal(startup::EstimateWindowBase& window, bool toTotal)
{
    PricingWindow& w = PricingOf(window);
    const ui::BusyCursor busy;
    startup::EnableEstimateWindows(false);
    const int taskRow = ActiveTaskRow(w.PricingBook());
    if (taskRow >= FirstTaskSheetRow)
        SwitchTaskRow(w, taskRow, toTotal);
    // The steps from here on also run when SwitchTaskRow refused or found nothing to change, so
    // the windows disabled above are enabled again on each of those paths.
    if (auto* minute = window.Find<minute::MinuteViewService>())
        minute->RebindMinuteKeepingPosition();
    w.Pricing().InternalQTIsOk = false;
    bool fromCalcAll = false, optionQuantities = true;
    RecallInternalQuantities(window, fromCalcAll, optionQuantities);
    w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
    startup::EnableEstimateWindows(true);
    window.GiveFocusTOActiveControl();
}

void ModeSelected(startup::EstimateWindowBase& window, qint16 item)
{
    PricingWindow& w = PricingOf(window);
    switch (PriceModeItem(item)) {
    case PriceModeItem::ToTotal: ToggleUnitTotal(window, true); return;
    case PriceModeItem::ToUnit: ToggleUnitTotal(window, false); return;
    case PriceModeItem::MakeOption: SwitchTaskOption(window, true); return;
    case PriceModeItem::UndoOption: SwitchTaskOption(window, false); return;
    case PriceModeItem::Force:
    case PriceModeItem::Unforce: break;
    default: return;
    }
    // Only Force and Unforce get this far, since the other items have returned from the switch; a
    // linked child is refused both.
    if (IsLinkedChildOfActiveRow(w)) {
        ui::MsgBox(Text(7163), ui::vbExclamation, Text(7155));
        window.GiveFocusTOActiveControl();
        return;
    }
    if (PriceModeItem(item) == PriceModeItem::Unforce) {
        RemoveForcedValues(w);
        return;
    }
    // Prices are forced by typing them: the tool only explains so.
    if (BordFieldsHoldCoefficients(w.PricingOptions().EnvirWord))
        ui::MsgBox(Text(2359), ui::vbCritical);
    else
        ui::MsgBox(Text(5380), ui::vbExclamation);
    w.Base().FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
    window.GiveFocusTOActiveControl();
}

} // namespace bordereau
