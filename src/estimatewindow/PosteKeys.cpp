// The estimate window's keys: key-down routing per sheet and view, key-up and the wheel.
#include "estimatewindow/Poste.h"

#include "estimate/bordereau/TypedValues.h"
#include "estimate/environment/ListWriters.h"
#include "estimate/environment/PageEdits.h"
#include "estimate/environment/Rates.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/environment/TypedEntries.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QWheelEvent>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

constexpr int WheelRows = 3;
// A minute row counts as carrying a task key only when the text in its key column is exactly this
// long; an empty cell does not qualify.
constexpr int KeyTaskKeyLength = 16;
// Columns of the estimate sheet that F2 may edit: the task sheet's texts and
// quantities, the bordereau's texts, quantity and the user's columns.
constexpr int F2LastTextColumn = 4;
constexpr int F2FirstSharedColumn = 41;
constexpr int F2LastSimulationColumn = 46;
constexpr int F2FirstUserColumn = 27;

// One range test is enough because the Visual Basic key codes run without a gap from Page Up (33)
// to Down (40), with Page Down, End, Home, Left, Up and Right between them.
bool IsNavigationKey(int keyCode)
{
    return keyCode >= ui::vbKeyPageUp && keyCode <= ui::vbKeyDown;
}

// Columns up to 4 pass on both sheets. Column 30 is refused on the task sheet, being outside 41 to
// 46, but accepted on the bordereau, where everything from 27 on passes.
bool F2AllowedInColumn(int sheetNumber, int col)
{
    if (col <= F2LastTextColumn)
        return true;
    if (sheetNumber == EstimateTaskSheet)
        return col >= F2FirstSharedColumn && col <= F2LastSimulationColumn;
    return col >= F2FirstUserColumn;
}

// The single cell of the active cell, when the selection is more than it.
void KeepActiveCellOnly(sheet::Sheet& sheet)
{
    // The count is tested first, so front() is never reached on an empty area list, and a
    // selection that is already this one cell is not set again.
    const sheet::CellRef at = sheet.activeCell();
    if (sheet.selection().areas.size() != 1 || sheet.selection().areas.front() != sheet::Range::cell(at.row, at.col))
        sheet.setSelection(sheet::Range::cell(at.row, at.col));
}

} // namespace

// Expects views_ and minuteTools_ to be filled already. Call it once only: a second call would
// connect the lambdas again and run each handler twice per key. Key code and shift travel by
// reference, so a handler can change the key or set it to 0 to mark it as used up.
void Poste::ConnectSheetKeys()
{
    for (int i = 0; i < int(views_.size()); ++i) {
        sheet::SheetView* view = views_[std::size_t(i)];
        connect(view, &sheet::SheetView::KeyDown, this,
                [this, i](int& keyCode, int& shift) { F1Book1_KeyDown(i, keyCode, shift); });
        connect(view, &sheet::SheetView::KeyPress, this,
                [this, i](int& keyAscii) { minuteTools_->F1Book1_KeyPress(i, keyAscii); });
        connect(view, &sheet::SheetView::KeyUp, this,
                [this, i](int& keyCode, int& shift) { F1Book1_KeyUp(i, keyCode, shift); });
        connect(view, &sheet::SheetView::DblClick, this,
                [this, i](int row, int col) { F1Book1_DblClick(i, row, col); });
        // The filter sits on the viewport because SheetWheelEvent recognises a sheet by comparing
        // the watched object with the viewports.
        view->viewport()->installEventFilter(this);
    }
    minuteTools_->SetUpPickerLists();
    minuteTools_->SetUpMinuteTools();
}

bool Poste::SheetWheelEvent(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    for (const sheet::SheetView* view : views_)
        if (watched == view->viewport()) {
            const int amount = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // A purely sideways wheel move has a vertical amount of 0. It moves nothing, yet is
            // still reported as handled.
            if (amount != 0)
                MWheel1_Wheel(amount);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- key down

void Poste::F1Book1_KeyDown(int index, int& keyCode, int& shift)
{
    // What the previous key left about an edit is cleared before routing, so that the sheet
    // handlers below can set EditStartedByF2 afresh for this key.
    pricing_->TypedEntry().ForcedSellingCleared = false;
    Keys.EditStartedByF2 = false;
    Keys.EditInProgress = false;
    Keys.EditStartRow = 0;
    Keys.EditStartColumn = 0;
    if (index == EnvironSheetIndex)
        CannotCallRGenWithoutChecking = true;
    sheet::SheetView* view = views_[std::size_t(index)];
    if (!view->EnableProtection())
        view->setEnableProtection(true);
    switch (index) {
    case EstimateSheetIndex: EstimateSheetKeyDown(keyCode, shift); break;
    case EnvironSheetIndex:
        // Delete on an environment cell locked by sharing is used up here: the key becomes 0 and a
        // started edit is dropped, so the cell keeps its content.
        if (keyCode == ui::vbKeyDelete && shift == 0 &&
            environment::IsEnvironCellSharedLocked(EnvironWorkbook(), Options, false)) {
            keyCode = 0;
            Quietly([&] { view->abandonEdit(); });
            GiveFocusTOActiveControl();
        }
        break;
    case MinuteSheetIndex: MinuteSheetKeyDown(keyCode, shift); break;
    default: break;
    }
}

// The tests run from the most specific key to the most general, and each branch that deals with a
// key sets it to 0 before returning. A key that keeps its code, such as an allowed F2 or a typed
// character, is left for the view to carry out. F2 must be judged before the selection is narrowed
// further down.
void Poste::EstimateSheetKeyDown(int& keyCode, int shift)
{
    if (G().HighlighterActive > 0)
        startup::ResetMarkerCursor();
    sheet::Workbook& book = EstimateBook();
    if (keyCode == ui::vbKeyF4) {
        keyCode = 0;
        MenuStrip(QStringLiteral("M"));
        return;
    }
    if (keyCode == ui::vbKeyF2) {
        if (!F2AllowedInColumn(book.currentSheet(), views_[0]->Col())) {
            keyCode = 0;
            return;
        }
        Keys.EditStartedByF2 = true;
    }
    // Stays set until F1Book1_KeyUp clears it. F4 and a refused F2 have returned by now and do not
    // raise it.
    Keys.EstimateKeyDown = true;
    // F9: the next task anomaly; the Ctrl and Alt keys do nothing on this sheet.
    if (keyCode == ui::vbKeyF9 && shift == 0) {
        keyCode = 0;
        Quietly([&] { views_[0]->abandonEdit(); });
        anomalies_->FindNextTaskAnomaly();
        return;
    }
    // Shift counts 1, Ctrl 2 and Alt 4, so any value above the Shift mask includes Ctrl or Alt.
    // Ctrl+Down arrives as 2 and is dropped here, before the navigation test; Shift+Down arrives
    // as 1 and goes on to it.
    if (keyCode == ui::vbKeyF9 || shift > ui::vbShiftMask) {
        keyCode = 0;
        return;
    }
    if (IsNavigationKey(keyCode)) {
        // The move is made by the window itself; the key is then set to 0 so that the view does
        // not move a second time.
        NavigateEstimateSheet(keyCode, shift);
        keyCode = 0;
        return;
    }
    // Without Shift a block selection shrinks to its active cell, so the Delete handling below
    // starts from one cell and not from the whole block.
    if (shift == 0)
        KeepActiveCellOnly(book.current());
    // Delete on the task sheet clears once per key press, through the command.
    if (keyCode == ui::vbKeyDelete && shift == 0 && book.currentSheet() == EstimateTaskSheet) {
        keyCode = 0;
        pricing_->DeleteMnu_Click();
        return;
    }
    // Delete on the task sheet has already returned, so this serves the other sheets. The assigned
    // variables and the statistics are marked as out of date.
    if (keyCode == ui::vbKeyDelete && shift == 0) {
        sheetLayout_->RefuseClearingTaskCells(keyCode, shift);
        if (book.currentSheet() != EstimateTaskSheet)
            GlobalVarsWereAssigned = false;
        NeedAStatisticRefresh = true;
    }
}

// Serves views M and N, which share this sheet. Tab is translated first so that later tests see
// only arrows; then come the commands common to both views or specific to one, then Delete. After
// the view N exit, the remaining code concerns view M alone.
void Poste::MinuteSheetKeyDown(int& keyCode, int& shift)
{
    // A key that arrives while an earlier one is still being handled, for instance while a message
    // box opened by it is showing, is swallowed. The rollback below resets the flag on every
    // return path.
    if (Keys.MinuteKeyBusy) {
        keyCode = 0;
        return;
    }
    const QScopedValueRollback<bool> busy(Keys.MinuteKeyBusy, true);
    const bool viewM = TheWhereAmIString != QLatin1String("N");
    const bool tab = keyCode == ui::vbKeyTab;
    // Tab becomes Right and Shift+Tab becomes Left. Shift is cleared because it has served to
    // choose the direction and would otherwise turn the move into a shifted one. The tab flag is
    // kept, since Tab ends an edit even where arrows do not.
    if (tab) {
        keyCode = (shift & ui::vbShiftMask) ? ui::vbKeyLeft : ui::vbKeyRight;
        shift = 0;
    }
    if (keyCode == ui::vbKeyF4 && shift == 0) {
        keyCode = 0;
        views_[2]->abandonEdit();
        MenuStrip(EstimateBook().currentSheet() == EstimateBordereauSheet ? QStringLiteral("B") : QStringLiteral("A"));
        return;
    }
    // F3 in view N: the next match of the nomenclature's search.
    if (!viewM && keyCode == ui::vbKeyF3 && shift == 0) {
        keyCode = 0;
        nomEdit_->FindNextInNomenclature();
        return;
    }
    // F3, F9, Ctrl+Down and Delete on whole lines: the minute's Edit commands.
    const bool wholeLines = Workbooks[2]->sheet(1).selection().areas.front().isWholeRows();
    // F3 in view N has returned above, so F3 here belongs to view M. Delete with only cells
    // selected fails the last test and goes on to MinuteDelete.
    if (((keyCode == ui::vbKeyF3 || keyCode == ui::vbKeyF9) && shift == 0) ||
        (viewM && keyCode == ui::vbKeyDown && (shift & ui::vbCtrlMask)) ||
        (keyCode == ui::vbKeyDelete && shift == 0 && wholeLines)) {
        minuteTools_->MinuteLineKeys(keyCode, shift);
        keyCode = 0;
        return;
    }
    if (keyCode == ui::vbKeyDelete) {
        MinuteDelete(keyCode, shift);
        return;
    }
    // In view N the remaining keys keep their code and are left to the view; only the F2 mark is
    // needed.
    if (!viewM) {
        if (keyCode == ui::vbKeyF2)
            Keys.EditStartedByF2 = true;
        return;
    }
    const sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    // Pressing Shift notes the active row and its task key before any shifted move takes place. On
    // a row without a task key the earlier selection is reset instead, so no stale row remains as
    // its start.
    if (keyCode == ui::vbKeyShift) {
        const int row = sheet.activeCell().row;
        if (sheet.text(row, minute::TaskKeyColumn).size() == KeyTaskKeyLength) {
            Keys.MouseDownHeaderRow = row;
            Keys.MouseDownHeaderKey = sheet.text(row, minute::TaskKeyColumn);
        } else {
            minute_->ResetMinuteSelection();
        }
        return;
    }
    // Plain and shifted moves enter here; combinations with Ctrl or Alt fall through with their
    // code unchanged.
    if (IsNavigationKey(keyCode) && shift <= ui::vbShiftMask) {
        if (views_[2]->isEditing()) {
            // The move ends the typing as Enter does; an edit begun with F2 keeps the arrows for its text.
            const bool paging = keyCode == ui::vbKeyPageUp || keyCode == ui::vbKeyPageDown;
            // Returning with the key code intact leaves the arrow to the editor. Tab, Page Up and
            // Page Down skip this exit and always try to finish the edit.
            if (!tab && !paging && !views_[2]->arrowsExitEdit())
                return;
            // When the edit cannot be finished the key is dropped, so the active cell does not
            // move away from the unfinished entry.
            if (!views_[2]->finishEdit()) {
                keyCode = 0;
                return;
            }
        }
        minute_->NavigateMinuteSheet(keyCode, shift);
        keyCode = 0;
        return;
    }
    // Any other unshifted key ends a selection of lines, whether it was begun from a noted header
    // row or consists of whole rows.
    if (shift == 0 && (Keys.MouseDownHeaderRow > 0 || sheet.selection().areas.front().isWholeRows()))
        minute_->ResetMinuteSelection();
}

// Clears one cell of view M by sending an empty text through the same start-edit and store steps
// as typing. The checks run from cheap to costly: selection and view, header line and recordset,
// column rights, then cell protection.
void Poste::MinuteDelete(int& keyCode, int shift)
{
    sheet::Sheet& sheet = Workbooks[2]->sheet(1);
    const int row = sheet.activeCell().row;
    const int col = sheet.activeCell().col;
    // Whole lines are deleted by the minute's Edit command; Shift+Delete clears nothing.
    const bool wholeLines = sheet.selection().areas.front().isWholeRows();
    // A header line has a full task key and line number 0; a line with the same key and number 3
    // is an ordinary line and may be cleared.
    const bool headerLine = sheet.text(row, minute::TaskKeyColumn).size() == KeyTaskKeyLength &&
                            sheet.number(row, minute::LineNumberSheetColumn) == 0;
    // Set to 0 before the first test, so that every early return leaves the key used up and the
    // view clears nothing by itself.
    keyCode = 0;
    if ((shift & ui::vbShiftMask) || wholeLines || TheWhereAmIString == QLatin1String("N"))
        return;
    // On a header line the first test decides and the recordset is not asked for.
    if (headerLine || !minute_->SetTheMinuteRecordset(false)) {
        GiveFocusTOActiveControl();
        return;
    }
    if (!Minute.Map.ThereAreRowInColsShown) {
        // A column beyond the map gives -1, which skips the rights test and leaves the decision to
        // canEdit below. A mapped field is refused when its AllowEntry is 2 or its dictionary
        // entry has UserLockable 0, except FreeDouble2Slot.
        const int field = col < minute::MapColumnCount ? Minute.Map.ColumnContentCodes[std::size_t(col)] : -1;
        const auto& defs = G().Estimates.ViewColumnDefs[std::size_t(QuotationID)];
        if (field >= 0 && field < startup::MinuteFieldCount && field != startup::FreeDouble2Slot &&
            (defs[std::size_t(field)].AllowEntry == 2 ||
             startup::G().MinuteFieldDictionary[std::size_t(field)].UserLockable == 0)) {
            ui::MsgBox(Text(7250), ui::vbExclamation);
            GiveFocusTOActiveControl();
            return;
        }
    }
    if (!sheet.canEdit(row, col)) {
        ui::Beep();
        ui::MsgBox(Text(1408), ui::vbExclamation, Text(1370));
        GiveFocusTOActiveControl();
        return;
    }
    QString text;
    int cancel = 0;
    // The start-edit handler can veto the clearing by setting cancel to a non-zero value; nothing
    // has been stored at this point.
    minute_->F1Book2_StartEdit(text, cancel);
    if (cancel != 0)
        return;
    minute_->StoreTypedMinuteValue(text);
    // The row was sized for the former text, so its height is worked out again once the text is
    // gone.
    if (IsMinuteTextColumn(col))
        sheet.autoFitRows(row, row);
}

// ---------------------------------------------------------------- double click

void Poste::F1Book1_DblClick(int index, int row, int col)
{
    sheet::SheetView* view = views_[std::size_t(index)];
    // Runs the key handler with an F2 of its own, so the same locks and marks apply as on the
    // keyboard. A key that comes back as 0 was refused, and then no editor opens.
    const auto editLikeF2 = [&] {
        int key = ui::vbKeyF2;
        int shift = 0;
        F1Book1_KeyDown(index, key, shift);
        if (key != 0)
            Quietly([&] { view->beginEdit(false, true, false); });
    };
    switch (index) {
    case EnvironSheetIndex: {
        // The balancing coefficients are the key-press handler's.
        const int page = EnvironWorkbook().currentSheet();
        // The view's current column and the clicked column are both tested; the editor opens only
        // if neither is a balancing column.
        const int current = view->Col();
        const auto balancing = [&](int c) {
            return (page == environment::LabourSheet && (c == 9 || c == 10)) ||
                   (page == environment::SupplySheet && (c == 7 || c == 8));
        };
        if (!balancing(current) && !balancing(col))
            editLikeF2();
        else
            view->cancelDoubleClickEdit();
        break;
    }
    case MinuteSheetIndex:
        if (row > 0) {
            // The mark holds only while beginEdit runs and then returns to its former value. Rows
            // of 0 or less are not data rows and open nothing.
            const QScopedValueRollback<bool> doubleClick(Keys.EditStartedByDoubleClick, true);
            Quietly([&] { view->beginEdit(false, true, false); });
        }
        break;
    case EstimateSheetIndex: {
        sheet::Workbook& book = EstimateBook();
        const int current = view->Col();
        const int taskRow = view->Row();
        // With the bordereau coefficients in use the coefficient cell opens their dialog.
        QString unused;
        // StartTypedTaskEdit stands last because it does work and must run only for column 7, with
        // the option bit set, on a task row. When it returns false the double click ends without
        // an editor.
        if (current == 7 && (Options.EnvirWord & 0x800) && taskRow >= tasks::TaskSheetFirstRow &&
            !bordereau::StartTypedTaskEdit(*this, taskRow, current, {}, unused)) {
            view->cancelDoubleClickEdit();
            return;
        }
        const bool priceColumn = current >= 5 && current <= 9;
        // A row above the first task gives a negative position. Both bounds are tested before
        // HasSubTasks, so it never receives a position outside items_.
        const int position = taskRow - tasks::TaskSheetFirstRow;
        if (priceColumn && book.currentSheet() == EstimateTaskSheet &&
            (position < 0 || position >= int(items_.size()) || pricing_->HasSubTasks(position))) {
            ui::Beep();
            view->cancelDoubleClickEdit();
            return;
        }
        // In columns 5 and 6 the fill colour tells whether the cell is one of the forced or
        // unforced price cells; these open the command that F4 runs on this sheet.
        const sheet::Color fill = book.current().format(taskRow, current).fill.foreground;
        if ((current == 5 || current == 6) &&
            (fill == sheet::Color(Options.UnForcedCellsColor) || fill == sheet::Color(Options.ForcedCellsColor))) {
            view->cancelDoubleClickEdit();
            MenuStrip(QStringLiteral("M"));
            return;
        }
        // F2AllowedInColumn refuses columns 5 to 9 on either sheet, so a price column gets no
        // editor and the double click's own edit is cancelled. In column 3 the key stays F2 and
        // the editor opens.
        int key = ui::vbKeyF2;
        int shift = 0;
        F1Book1_KeyDown(index, key, shift);
        if (priceColumn)
            view->cancelDoubleClickEdit();
        else if (key != 0)
            Quietly([&] { view->beginEdit(false, true, false); });
        break;
    }
    default: break;
    }
}

// The Delete tool: the key pressed on the task sheet (view A) or on the minute (view M).
void Poste::PressDeleteKey()
{
    // Goes through the key-down handler so that the tool obeys the same refusals as the keyboard.
    // The handler needs variables it can change, hence the two locals.
    int keyCode = ui::vbKeyDelete;
    int shift = 0;
    F1Book1_KeyDown(TheWhereAmIString == QLatin1String("M") ? MinuteSheetIndex : EstimateSheetIndex, keyCode, shift);
}

// ---------------------------------------------------------------- key up

void Poste::F1Book1_KeyUp(int index, int& keyCode, int& shift)
{
    Keys.EstimateKeyDown = false;
    switch (index) {
    case EstimateSheetIndex:
        // A selection change put off while the key was held is carried out once, on release. The
        // flag is cleared first, so a nested key-up does not run it again. During a recall it
        // stays pending.
        if (Keys.SelectionChangePending && !RunningRecall) {
            Keys.SelectionChangePending = false;
            tasks_->F1Book1_SelChange();
        }
        if (keyCode == ui::vbKeyDelete && views_[0]->Col() == TaskQuantityColumn) {
            NeedAStatisticRefresh = true;
            PriceState.InternalQTIsOk = false;
        }
        views_[0]->setEnableProtection(true);
        break;
    case EnvironSheetIndex:
        if (keyCode == ui::vbKeyDelete)
            EnvironSheetKeyUp(keyCode);
        break;
    case MinuteSheetIndex:
        // The key-down for this sheet has not finished, so the timer, the selection and the totals
        // are left alone.
        if (Keys.MinuteKeyBusy) {
            keyCode = 0;
            return;
        }
        // The window's own moves select without the sheet's selection change.
        SetTextEntryForSelection(MinuteSheetIndex);
        // Holding an arrow key opens the task of the line once, after the last key.
        if (TheWhereAmIString == QLatin1String("M") && shift == 0 &&
            (keyCode == ui::vbKeyDown || keyCode == ui::vbKeyUp)) {
            minute_->MTimer2()->start();
        } else {
            // Other keys, and arrows outside view M, follow the selection at once. The timer is
            // stopped first so that an earlier arrow does not make it fire afterwards.
            minute_->MTimer2()->stop();
            minute_->FollowMinuteSelection();
        }
        minute_->ShowMinuteTotals();
        break;
    default: break;
    }
}

// A cleared environment cell takes its default back, stored as if typed.
void Poste::EnvironSheetKeyUp(int keyCode)
{
    Q_UNUSED(keyCode);
    // Both marks are set before the cell is examined, so Delete on a cell without a default still
    // counts as a change.
    GlobalVarsWereAssigned = false;
    SetNeedToSave();
    sheet::Workbook& book = EnvironWorkbook();
    const int number = book.currentSheet();
    sheet::Sheet& page = book.current();
    const sheet::CellRef at = page.activeCell();
    const int row = at.row;
    const int col = at.col;
    const QString master = Options.MasterMoney.trimmed().toUpper();
    const bool kindRow = row >= environment::FirstNumberedRow && row <= environment::LastKindRow;
    const bool balancing = Options.PVMode == 1 && ((number == environment::SupplySheet && col == 7) ||
                                                   (number == environment::LabourSheet && col == 9));
    // In this mode the coefficient goes back to 100 on the page, and the checking and storing at
    // the end are bypassed.
    if (balancing) {
        page.setNumber(row, col, 100);
        return;
    }
    if (number == environment::CurrencySheet && kindRow &&
        (col == environment::CurrencyCodeCol || col == environment::CurrencyRateCol ||
         col == environment::CurrencyInverseCol)) {
        // A cleared code cell no longer shows its code, so the former one comes from the global
        // table, where row 4 is entry 0. For the rate columns the code still stands on the page.
        const QString former =
            col == environment::CurrencyCodeCol
                ? QString(G().Estimates.CurrencyCodes[std::size_t(QuotationID)][std::size_t(row - 4)]).trimmed()
                : page.text(row, environment::CurrencyCodeCol).trimmed();
        // The master currency cannot be cleared: its rate and inverse return to 1 and its code is
        // written back. The comparison ignores case and outer spaces.
        if (!master.isEmpty() && former.toUpper() == master) {
            page.setNumber(row, environment::CurrencyRateCol, 1);
            page.setNumber(row, environment::CurrencyInverseCol, 1);
            page.setText(row, environment::CurrencyCodeCol, master);
            ui::MsgBox(Text(col == environment::CurrencyCodeCol ? 3495 : 3466), ui::vbExclamation, Text(4735));
            GiveFocusTOActiveControl();
            return;
        }
        // Clearing the code empties the whole entry; clearing a rate or its inverse keeps the code
        // and sets both figures to 0.
        QString code = col == environment::CurrencyCodeCol ? QString() : former;
        if (col == environment::CurrencyCodeCol)
            page.setText(row, environment::CurrencyCodeCol, QString());
        page.setNumber(row, environment::CurrencyRateCol, 0);
        page.setNumber(row, environment::CurrencyInverseCol, 0);
        environment::WriteCurrencyToTable(*environment_, row - 4, code, 0);
        return;
    }
    QString typed;
    if ((number == environment::SupplySheet && col == 6 && kindRow) ||
        (number == environment::SupplierSheet && col == 6 && row >= 4 && row <= 254) ||
        (number == environment::LabourSheet && col == environment::RateValueCol))
        typed = QStringLiteral("0");
    else if ((number == environment::SupplySheet || number == environment::LabourSheet) &&
             col == environment::RateNameCol && kindRow)
        typed = QString();
    else if (number == environment::LabourSheet && col == environment::RateCurrencyCol)
        typed = master;
    else if (number == environment::LabourSheet && col == environment::UnitsPerHourCol) {
        // A unit for which no hours are found gives 0, and the cell then stays empty.
        const double hours = environment::HoursPerUnit(page.text(row, environment::UnitNameCol));
        if (hours == 0)
            return;
        // QString::number writes a point, so 7.5 becomes "7,5" where the decimal separator is a
        // comma, as a user would type it.
        typed = QString::number(hours, 'g', 15).replace(QLatin1Char('.'), G().DecimalSeparator);
    } else {
        return;
    }
    // The order matters: a refused value must not reach the page, and the storing step receives
    // only row and column, so the entry has to be on the page before it.
    if (!environment::CheckTypedEnvironEntry(*environment_, number, row, col, typed))
        return;
    page.setEntry(row, col, typed);
    environment::StoreEnvironEntry(*environment_, number, row, col);
}

// ---------------------------------------------------------------- wheel

void Poste::MWheel1_Wheel(int amount)
{
    // Events are processed during a scroll, so a wheel move that arrives then is ignored rather
    // than nested.
    if (G().WindowsDisabled || Keys.WheelBusy)
        return;
    const QScopedValueRollback<bool> busy(Keys.WheelBusy, true);
    // Only the sign of the amount counts: 120 and 240 both move three rows up, a negative amount
    // three rows down.
    const int key = amount < 0 ? ui::vbKeyDown : ui::vbKeyUp;
    const auto sendKeys = [&](int index) {
        views_[std::size_t(index)]->abandonEdit();
        // The handler sets the code to 0 once it has used the key, so each round starts with fresh
        // variables.
        for (int i = 0; i < WheelRows; ++i) {
            int code = key;
            int shift = 0;
            F1Book1_KeyDown(index, code, shift);
        }
        // One key-up follows the three presses, so the work done on release runs once per wheel
        // move.
        int code = key;
        int shift = 0;
        F1Book1_KeyUp(index, code, shift);
        views_[std::size_t(index)]->ShowActiveCell();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const QString view = TheWhereAmIString;
    if (view == QLatin1String("A") || view == QLatin1String("B"))
        sendKeys(EstimateSheetIndex);
    else if (view == QLatin1String("M"))
        sendKeys(MinuteSheetIndex);
    else if (view == QLatin1String("N") || view == QLatin1String("E")) {
        sheet::SheetView* shown = views_[view == QLatin1String("N") ? 2 : 1];
        shown->abandonEdit();
        sheet::Sheet& sheet = shown->sheet();
        const int first = std::max(1, sheet.frozenRows() + 1);
        const int last = std::max(first, sheet.rowCount());
        int row = shown->Row();
        // Views N and E move without the key handlers. From row 10, with 11 and 12 hidden, the
        // steps downwards reach 13, 14 and 15. Where no visible row is left the loop stops and row
        // keeps the last one reached.
        for (int i = 0; i < WheelRows; ++i) {
            int next = row + (key == ui::vbKeyDown ? 1 : -1);
            while (next >= first && next <= last && sheet.rowHidden(next))
                next += key == ui::vbKeyDown ? 1 : -1;
            if (next < first || next > last)
                break;
            row = next;
        }
        shown->setRow(row);
        shown->ShowActiveCell();
    }
}

} // namespace estimatewindow
