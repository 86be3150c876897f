// The minute's look-up of its selected lines by base prefix.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/LineUpdateSettings.h"
#include "estimatewindow/PosteSupport.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QApplication>

#include <algorithm>

namespace estimatewindow {

namespace {

constexpr int ConfigurationLineText = 2919;
constexpr int ConfigurationLineTitle = 1694;

} // namespace

// Builds a lookup request from the selected sheet rows, runs it, and when lines changed marks the
// estimate unsaved and recalculates the task. The parts list import calls this too, with both
// flags false, once its new lines are selected.
void MinuteToolsPart::ReplaceSelectedLinesFromBases(bool importRun, bool importRunToUpdate)
{
    startup::Globals& g = startup::G();
    const auto leave = [&] {
        g.DialogValue11 = 0;
        window_.GiveFocusTOActiveControl();
    };
    if (selection_.OnLineZero())
        return leave();
    if (selection_.OnAconfig() != 0) {
        ui::MsgBox(startup::Text(ConfigurationLineText), ui::vbExclamation, startup::Text(ConfigurationLineTitle));
        return leave();
    }
    sheet::Sheet& sheet = session_.Workbooks[2]->sheet(1);
    const sheet::Range selected = sheet.selection().areas.front();
    const auto lineOf = [&](int row) { return int(sheet.number(row, minute::LineNumberSheetColumn)); };
    const int first = std::max(1, std::min(lineOf(selected.row1), lineOf(selected.row2)));
    const int last = std::max(lineOf(selected.row1), lineOf(selected.row2));
    transfer::PrefixLookupRequest request = PrefixLookupRequestOf(session_, MinuteView().ShownSubstitutes(),
                                                                  session_.Minute.TaskCurrentlyOpen, first, last);
    // Only a selection one column wide can point at a field. A wider one leaves SelectedField as
    // PrefixLookupRequestOf set it.
    if (selected.col1 == selected.col2) {
        for (const int slot : transfer::PrefixLookupFields)
            if (session_.Minute.Map.GetTheColFromField(slot) == selected.col1)
                request.SelectedField = slot;
    }
    request.ImportRun = importRun;
    request.ImportRunToUpdate = importRunToUpdate;
    request.SelectLine = [this, &sheet](int line) {
        if (detail::SelectRowOfLine(sheet, session_.Minute.TaskCurrentlyOpen, line))
            MinuteView().SetTheMinuteRecordset(false);
    };
    // The empty line after the last one is shown before the group takes that line's place.
    request.AddLineAfterLast = [this, add = request.AddLineAfterLast](int line) {
        // `add` holds the handler that the request had before this assignment replaced it. The
        // position is taken before that handler adds the line, so that the rebinding can go back
        // to it.
        calc::MinutePosition position = MinuteView().KeptMinutePosition();
        add(line);
        MinuteView().SetLastLineInMinute();
        calc::RebindMinuteRestoringPosition(sheetHost_, position, session_.Minute.TaskCurrentlyOpen);
    };
    // Both early exits come before this stop, so they have no timer to start again.
    session_.Timer1.stop();
    const transfer::PrefixLookupResult result = transfer::ReplaceSelectedLinesFromBases(request);
    if (result.NoField)
        QApplication::beep();
    if (result.Changed) {
        window_.SetNeedToSave();
        window_.Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
        MinuteView().MinuteRecalcTask();
    }
    session_.Timer1.start();
    // The marker suppresses the focus change for this one call, and is then cleared so that the
    // next call does not inherit it.
    if (g.DialogParam10 != QLatin1String("DONOTGIVEFOCUS"))
        window_.GiveFocusTOActiveControl();
    g.DialogParam10.clear();
    g.DialogValue11 = 0;
}

} // namespace estimatewindow
