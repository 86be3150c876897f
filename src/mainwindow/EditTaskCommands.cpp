/*
 * Guards the cell, line and task edits by an open window and a view letter, then passes them to
 * the window's command parts; otherwise nothing happens.
 */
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
        c.as<minute::MinuteToolCommands>().CopyOneCell();
}

void PasteCellCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    // The undo point comes before the paste: the earlier transaction is committed first, so the
    // new one, named by text 1623, covers the paste.
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, startup::Text(PasteCellUndoText));
    c.as<minute::MinuteToolCommands>().PasteOneCell();
}

void ClearBordereauCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.as<environment::EnvironmentCommands>().ClearAllData();
}

void ReachParentCommand(const Command& c)
{
    if (c.window && c.in("ABM"))
        c.as<bordereau::PricingCommands>().ReachParent();
}

void BordereauLineToMinuteCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    // Same order as in PasteCellCommand: opened after the transfer, the undo point would not cover
    // it.
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, startup::Text(BordereauLineUndoText));
    c.as<minute::MinuteToolCommands>().TransferLineFromBordToMin();
}

} // namespace mainwindow
