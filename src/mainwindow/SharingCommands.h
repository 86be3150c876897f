// The toolbar command of the estimate sharing between users.
#pragma once

namespace mainwindow {

struct Command;

// View A: the sharing dialog.
void SharingCommand(const Command& c);

} // namespace mainwindow
