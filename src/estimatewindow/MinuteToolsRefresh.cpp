// The minute's refresh of its selected lines from the article bases they came from.
#include "estimatewindow/MinuteToolsPart.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/LineUpdateSettings.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "transfer/LinesRefresh.h"

#include <algorithm>

namespace estimatewindow {

namespace {

constexpr int NoWholeLinesText = 5940;
constexpr int AskKeepDescriptionsBit = 0x200; // FourthEnvirWord

} // namespace

// Refreshes the whole selected lines from their article bases. The lines' sources are gathered
// beforehand into the request, and the result decides whether the estimate is marked unsaved and
// whether the task is recalculated.
void MinuteToolsPart::RefreshSelectedLines()
{
    MinuteView().AssignSelLines();
    const int first = std::min(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    const int last = std::max(session_.Minute.FirstSelLine, session_.Minute.LastSelLine);
    if (first < 1) {
        ui::MsgBox(startup::Text(NoWholeLinesText), ui::vbExclamation);
        window_.GiveFocusTOActiveControl();
        return;
    }
    // At most one warning is shown, however many areas hold companion rows, and it does not stop
    // the refresh.
    for (const sheet::Range& area : session_.Workbooks[2]->sheet(1).selection().areas)
        if (WarnOfCompanionRows(area.row1, area.row2))
            break;
    transfer::LinesRefreshRequest request;
    request.Estimate = session_.WPRObject;
    request.TaskKey = session_.Minute.TaskCurrentlyOpen;
    request.FirstLine = first;
    request.LastLine = last;
    request.Settings = LineUpdateEstimateOf(session_, MinuteView().ShownSubstitutes());
    request.AskKeepDescriptions = (session_.Options.FourthEnvirWord & AskKeepDescriptionsBit) != 0;
    // Adds one source per record, in line order, duplicates and blanks included. The error number
    // is not used, so a failed read leaves the list with what was gathered up to then.
    dao::ErrorNumberOf([&] {
        dao::Recordset lines = session_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT DatabaseSource FROM Minute WHERE TaskIndex = ? AND LineNumber BETWEEN ? AND ? "
                           "ORDER BY LineNumber"),
            {request.TaskKey, first, last}, dao::dbOpenSnapshot);
        for (; !lines.EOF_(); lines.MoveNext())
            request.Sources << lines(0).Value().toString();
    });
    const transfer::LinesRefreshResult result = transfer::RefreshLinesFromBases(request);
    if (result != transfer::LinesRefreshResult::Cancelled) {
        window_.SetNeedToSave();
        window_.Find<environment::EnvironmentWindow>()->NeedAnEnvironRefresh(true);
    }
    // A pending calculation error forces the recalculation even when the refresh was cancelled or
    // changed nothing; the unsaved mark above depends on the result alone.
    if (result == transfer::LinesRefreshResult::Changed || session_.Minute.MinuteInErrorCalc)
        window_.Find<calc::CalcWindow>()->MinuteRecalcTask(false, false);
    window_.GiveFocusTOActiveControl();
    session_.Timer1.start();
}

} // namespace estimatewindow
