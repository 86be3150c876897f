// The toolbar's format tools that mirror the current cell, and the focus of the sheets.

#include "estimate/environment/SelectionState.h"
#include "estimate/window/Poste.h"
#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

namespace estimatewindow {

using startup::G;

// The cell the tools mirror: the estimate book's in view B, the environment book's in view E.
// Other views give no value, which callers must test. The format is a copy, so changing it leaves
// the sheet alone.
std::optional<sheet::CellFormat> Poste::FormatToolsCell() const
{
    const sheet::Sheet* shown = nullptr;
    if (TheWhereAmIString == QLatin1String("B"))
        shown = &EstimateBook().current();
    else if (TheWhereAmIString == QLatin1String("E"))
        shown = &books_[1]->current();
    if (!shown)
        return std::nullopt;
    return shown->format(shown->activeCell().row, shown->activeCell().col);
}

// Only the environment view waits for the build; the tools of the other views can still be updated
// meanwhile.
bool Poste::FormatToolsWait() const
{
    return TheWhereAmIString == QLatin1String("E") && FormatTools.EnvironmentBeingBuilt;
}

void Poste::UpdateCBOFontAndSize()
{
    if (FormatTools.EnvironmentBeingBuilt)
        return;
    const std::optional<sheet::CellFormat> cell = FormatToolsCell();
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!cell || !tools)
        return;
    startup::Globals& g = G();
    // The earlier value is put back at the end, so a call made while the menus are not ready does
    // not make them ready.
    const bool ready = g.MenusReady;
    g.MenusReady = false; // the boxes' change events run no font command
    if (toolbar::Tool* font = tools->tool(QStringLiteral("ID_Font")))
        font->setText(cell->font.name);
    // 210 twips show as "10.5" and 240 as "12"; dividing by 20.0 keeps the half sizes.
    if (toolbar::Tool* size = tools->tool(QStringLiteral("ID_Size")))
        size->setText(QString::number(cell->font.size / 20.0));
    g.MenusReady = ready;
}

// A full pass ends with MenusReady true whatever it was before, unlike UpdateCBOFontAndSize, which
// restores it. A pass cut short by FormatToolsWait leaves it false until a later pass completes.
void Poste::UpdateFace()
{
    startup::Globals& g = G();
    g.MenusReady = false;
    if (FormatToolsWait())
        return;
    // Other views read no cell: the three buttons show released.
    sheet::Font font;
    if (const std::optional<sheet::CellFormat> cell = FormatToolsCell())
        font = cell->font;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel()) {
        const std::pair<const char*, bool> buttons[] = {
            {"ID_Bold", font.bold}, {"ID_Italic", font.italic}, {"ID_Underline", font.underline}};
        for (const auto& [id, pressed] : buttons)
            if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
                tool->setState(pressed ? 1 : 0);
    }
    g.MenusReady = true;
}

void Poste::RefreshFormatTools()
{
    UpdateCBOFontAndSize();
    UpdateFace();
    UpdateAlignmentButtons();
}

// Sheet 1 of the estimate book leaves the tools as they are.
void Poste::ShowNames()
{
    if (EstimateBook().currentSheet() == 1)
        return;
    RefreshFormatTools();
}

// For selection changes: nothing happens while they are locked, nor before the sheet's first
// focus, when F1Book1_GotFocus does the first refresh itself.
void Poste::EUpdateFormatTools()
{
    if (SelChangeLocker || !FormatTools.EnvironFocusedOnce)
        return;
    RefreshFormatTools();
}

void Poste::SetEnvironPrintTools()
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!tools)
        return;
    const bool print = environment::PrintToolsEnabled(EnvironWorkbook(), Options);
    for (const char* id : {"ID_Zoned'impression", "ID_Miseenpage"})
        if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
            tool->setEnabled(print);
}

// Index 0 is the estimate sheet, which only records that it had the focus; index 1 is the
// environment sheet, which brings its cell combo, print tools and format tools up to date.
void Poste::F1Book1_GotFocus(int index)
{
    if (index == 0) {
        FormatTools.SheetHadFocusLast = true;
        return;
    }
    // Only the environment view's own sheet: a hidden one may get the focus while views switch.
    if (index != 1 || !Environment.DataSheetIsLoaded || TheWhereAmIString != QLatin1String("E"))
        return;
    const bool choices = environment::IsChoiceSheet(EnvironWorkbook().currentSheet());
    // On a choice sheet the combo lies over the cell, so it is hidden while the cell is being
    // edited and placed again otherwise.
    if (choices && views_[1]->isEditing())
        combo1_->hide();
    else if (choices)
        PlaceEnvironCellCombo();
    SetEnvironPrintTools();
    if (!FormatTools.EnvironFocusedOnce) {
        // Once per window: the coefficient formulas follow the price mode in force.
        FormatTools.EnvironFocusedOnce = true;
        SetCoeffFormulasForMode();
    }
    RefreshFormatTools();
}

// The marker cursor belongs to the estimate sheet alone, so it is reset only when that sheet loses
// the focus with a highlighter active.
void Poste::F1Book1_LostFocus(int index)
{
    if (index == 0 && G().HighlighterActive > 0)
        startup::ResetMarkerCursor();
}

} // namespace estimatewindow
