#include "mainwindow/FormatCommands.h"

#include "mainwindow/DispatchContext.h"
#include "toolbars/ToolbarConfiguration.h"

namespace mainwindow {

void NumberFormatCommand(const Command& c, qint16 code)
{
    if (c.window)
        c.window->ToolFormatCell(code);
}

void RowHeightCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.window->RowHeight();
}

void RowHeightModeCommand(const Command& c, bool manual)
{
    if (!c.window || !c.in("B"))
        return;
    c.window->AutoRowSettings(manual);
    toolbars::UpdateMenusForCurrentView(0);
}

void LineSpacingCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.window->SetInterligne();
}

void SheetSizeCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.window->TheSheetGrid();
}

void FrozenPanesCommand(const Command& c)
{
    if (c.window && c.in("BM"))
        c.window->FreesPanesToggle();
}

void FrozenAreasCommand(const Command& c)
{
    if (c.window)
        c.window->ShowFreezeArea();
}

void LevelFontCommand(const Command& c, qint16 level, bool forAlignment)
{
    if (c.window)
        c.window->SetTheFontsMenu(level, forAlignment);
}

void DepthStylesCommand(const Command& c)
{
    if (c.window && c.in("B"))
        c.window->ShowDepthStyles();
}

void SpecialFormulasCommand(const Command& c, bool fromTheMainMenu)
{
    if (c.window && c.in("B"))
        c.window->InsertSpecialFormulas(fromTheMainMenu);
}

void SummaryColumnCommand(const Command& c, bool fromMainMenu)
{
    if (!c.window || !c.in("B"))
        return;
    if (fromMainMenu)
        c.window->AssignSpecCols();
    else
        c.window->InsertSpecialCols();
}

void MergeColumnCommand(const Command& c, startup::MergeColumn kind, bool fromMainMenu)
{
    if (c.window && c.in("B"))
        c.window->InsertSpecialColumn(kind, fromMainMenu);
}

} // namespace mainwindow
