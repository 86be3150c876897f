#include "mainwindow/EditTaskCommands.h"

#include "mainwindow/DispatchContext.h"
#include "startup/LanguageTable.h"

namespace mainwindow {

namespace {

constexpr int PasteCellUndoText = 1623;
constexpr int BordereauLineUndoText = 1813;

} // namespace

void CopyCellCommand(const Command& c)
{
    if (c.window && c.in("M"))
        c.window->CopyOneCell();
}

void PasteCellCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    c.window->CommitAndBeginTrans(0, startup::Text(PasteCellUndoText));
    c.window->PasteOneCell();
}

void ClearBordereauCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.window->ClearAllData();
}

void ReachParentCommand(const Command& c)
{
    if (c.window && c.in("ABM"))
        c.window->ReachParent();
}

void BordereauLineToMinuteCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    c.window->CommitAndBeginTrans(0, startup::Text(BordereauLineUndoText));
    c.window->TransferLineFromBordToMin();
}

} // namespace mainwindow
