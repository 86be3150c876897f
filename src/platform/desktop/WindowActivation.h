// Bringing another program's window to the front. On X11 the window manager
// is asked to activate it (the EWMH _NET_ACTIVE_WINDOW request); a Wayland
// session gives no program that right.
#pragma once

#include <QtGlobal>

namespace desktop {

// Asks the window manager to activate the top-level window of the process
// `processId`, or of a process it started, waiting up to `waitMilliseconds`
// for the window to appear. False when there is no X11 display, under
// Wayland, without a window manager that takes the request, or when no such
// window is found.
bool ActivateProgramWindow(qint64 processId, int waitMilliseconds = 0);

} // namespace desktop
