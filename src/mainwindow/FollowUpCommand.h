// The work follow-up export command of the dispatcher.
#pragma once

namespace mainwindow {

struct Command;

// "ID_ExportsSuivi": the estimate handed to the work follow-up program in views A, B and E;
// in view M once the minute's pending undo point is ended.
void FollowUpExportCommand(const Command& c);

} // namespace mainwindow
