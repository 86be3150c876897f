/*
 * Routes the sheet formatting commands to the active window's command parts. Each function tests
 * for a window, mostly also for a view letter, and silently does nothing when the test fails. A
 * window that lacks the part asked for gets the default one from CommandsOf, which does nothing.
 */
#include "mainwindow/FormatCommands.h"

#include "mainwindow/DispatchContext.h"
#include "toolbars/ToolbarConfiguration.h"

namespace mainwindow {

void NumberFormatCommand(const Command& c, qint16 code)
{
    // No view letter is tested, so the call goes to whatever window is active.
    if (c.window)
        c.as<sheetcommands::SheetCommands>().ToolFormatCell(code);
}

void ColumnWidthCommand(const Command& c)
{
    // Views A and B share one owner and view E has another; any other view falls through both
    // tests.
    if (c.window && c.in("AB"))
        c.as<sheetcommands::SheetCommands>().ColumnWidth();
    else if (c.window && c.in("E"))
        c.as<environment::EnvironmentCommands>().EColumnWidth();
}

void RowHeightCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.as<sheetcommands::SheetCommands>().RowHeight();
}

void RowHeightModeCommand(const Command& c, bool manual)
{
    if (!c.window || !c.in("B"))
        return;
    c.as<sheetcommands::SheetCommands>().AutoRowSettings(manual);
    // The menus are refreshed after the mode is set, so that they are not updated from the
    // previous one.
    toolbars::UpdateMenusForCurrentView(0);
}

void LineSpacingCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.as<sheetcommands::SheetCommands>().SetInterligne();
}

void SheetSizeCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.as<sheetcommands::SheetCommands>().TheSheetGrid();
}

void FrozenPanesCommand(const Command& c)
{
    if (c.window && c.in("BM"))
        c.as<sheetcommands::SheetCommands>().FreesPanesToggle();
}

void FrozenAreasCommand(const Command& c)
{
    if (c.window)
        c.as<sheetcommands::SheetCommands>().ShowFreezeArea();
}

void LevelFontCommand(const Command& c, qint16 level, bool forAlignment)
{
    if (c.window)
        c.as<sheetcommands::SheetCommands>().SetTheFontsMenu(level, forAlignment);
}

void DepthStylesCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.as<sheetcommands::SheetCommands>().ShowDepthStyles();
}

void SpecialFormulasCommand(const Command& c, bool fromTheMainMenu)
{
    // This one belongs to BordereauPriceCommands, not to SheetCommands like its neighbours.
    if (c.window && c.in("B"))
        c.as<sheetcommands::BordereauPriceCommands>().InsertSpecialFormulas(fromTheMainMenu);
}

void SummaryColumnCommand(const Command& c, bool fromMainMenu)
{
    if (!c.window || !c.in("B"))
        return;
    // The two origins call different methods, as the main menu works on the current column and the
    // pop-up on the picked one.
    if (fromMainMenu)
        c.as<sheetcommands::SheetCommands>().AssignSpecCols();
    else
        c.as<sheetcommands::SheetCommands>().InsertSpecialCols();
}

void MergeColumnCommand(const Command& c, startup::MergeColumn kind, bool fromMainMenu)
{
    if (c.window && c.in("B"))
        c.as<sheetcommands::SheetCommands>().InsertSpecialColumn(kind, fromMainMenu);
}

} // namespace mainwindow
