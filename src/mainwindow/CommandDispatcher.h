// The single entry of the menu and toolbar commands: housekeeping, the command
// of the clicked tool in the active estimate's view, then the epilogue of the
// recent-file and window-list tools.
#pragma once

#include <QString>

namespace mainwindow {

class MDITR;

// What the dispatcher reads of the clicked tool.
struct ClickedTool {
    QString id;       // compared exactly
    QString category; // "Appel" on the recent-file tools
    QString group;    // "WindowList" on the window-list tools
};

// Runs a click. Dropped at once while MenusReady is off.
void DispatchToolClick(MDITR& frame, const ClickedTool& tool);

// The text of the performance summary for the active estimate.
QString PerformanceSummaryText();

} // namespace mainwindow
