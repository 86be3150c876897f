/*
 * Keeps one Globals object behind a pointer, so ResetGlobals swaps in fresh defaults and ends
 * references taken earlier.
 */
#include "mainwindow/Globals.h"

#include "mainwindow/MDITR.h"

#include <memory>

namespace mainwindow {

namespace {
std::unique_ptr<Globals> g_globals = std::make_unique<Globals>();
}

Globals& G()
{
    return *g_globals;
}

void ResetGlobals()
{
    g_globals = std::make_unique<Globals>();
}

MDITR* MainWindow()
{
    return MDITR::Instance();
}

} // namespace mainwindow
