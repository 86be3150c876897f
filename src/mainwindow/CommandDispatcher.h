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

// Runs the change of combo box `id`. Dropped while MenusReady is off.
void DispatchComboChange(MDITR& frame, const QString& id);
// The opening of combo box `id`'s list: a pending task-link choice is abandoned.
void DispatchComboDropDown(MDITR& frame, const QString& id);

// True when a click on tool `id` reaches a command: the dispatcher has one
// (or a combo change) and, for a command an estimate window carries out, the
// active window offers it.
bool CommandAvailable(const QString& id);

// How the dispatcher routes a tool.
enum class CommandRoute {
    None,        // no row: a click reaches nothing
    Command,     // a command, or a combo change, runs
    NotBuiltYet, // its owner is not built yet: the tool stays disabled, a click says so
    MenuOnly,    // the tool only stands in the menus and does nothing
};
CommandRoute RouteOf(const QString& id);

// The text of the performance summary for the active estimate.
QString PerformanceSummaryText();

} // namespace mainwindow
