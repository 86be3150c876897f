// The toolbar and menu configuration of the main window: its default menus
// and toolbars, the captions and tooltips of every tool, the tool states of
// each view, the saved toolbar layouts and the window list. Everything works
// on the model that the main window registers with SetMainToolBarModel; with
// none registered, the calls do nothing.
#pragma once

#include "platform/toolbar/ToolBarModel.h"

#include <QRect>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace toolbar {
class ToolBarView;
}

namespace toolbars {

// Names of the menu bar and the toolbars of the design.
inline constexpr char MenuBarName[] = "Menu";
inline constexpr char GeneralBar[] = "General";
inline constexpr char TaskBar[] = "Poste";
inline constexpr char MarkersBar[] = "Marqueurs";
inline constexpr char WordBar[] = "WordControl";

// Group of the window-list tools, by which the dispatcher recognises them.
inline constexpr char WindowListGroup[] = "WindowList";

// Fills an empty model with the default design: every tool with its kind,
// the menu bar, the toolbars and the item lists of the menus; keeps it as the
// design that a layout reset brings back.
void BuildMainToolbars(toolbar::ToolBarModel& model);

// The main window's toolbar control; nullptr while none is registered.
void SetMainToolBarModel(toolbar::ToolBarModel* model);
toolbar::ToolBarModel* MainToolBarModel();
// The main window's drawing of that model, and where a tool stands within one of its
// toolbars, in pixels (empty when not shown there or with no drawing registered).
void SetMainToolBarView(toolbar::ToolBarView* view);
QRect MainToolRect(const QString& bandName, const QString& toolId);

// Caption and tooltip of every tool from the language table.
void SetToolCaptionsAndTips();
// Caption of the highlighter cursor label `index` (0..7) of the main window.
QString HighlighterLabelCaption(int index);

// Restores the layout saved in ATBSaveMDI.atb, applies the toolbar options of
// TRV.INI and the custom icons, and hides the tools the user has hidden.
void LoadPersonalizedToolBars();
// Saves the layout of the current view into the file of its letter.
void SavePersonalizedToolBars();
// The main window's handler of the control's toolbar-change event.
void HandleToolbarChange(int code, const QString& bandName);

// Whether a click on a tool reaches a command; set by the main window. Every
// view disables the command tools that reach none (menus, labels, recent-file
// and window-list tools are not commands). Unset, no tool is disabled for it.
void SetCommandAvailability(std::function<bool(const QString& id)> available);
// Whether the main toolbar's tool `id` is enabled by its view's state: a tool that is off
// only because its command is not built counts as enabled; true without a toolbar.
bool ToolEnabledByView(const QString& id);

// Recomputes every tool for the active view; `flag` non-zero keeps the
// control's redraw off afterwards.
void UpdateMenusForCurrentView(qint16 flag);
// The same once the running command is over: requests meanwhile make one refresh, and
// a refresh that runs before then (a view switch's) stands for it.
void UpdateMenusForCurrentViewLater();
// The highlighter tool up and the markers toolbar hidden.
void SetUpHighlighterTool();
// Enables (non-zero) or disables (0) the whole control; MenusReady follows.
void EnableToolbars(qint16 flag);
// Shows or hides the tools that do not depend on the view: the macro tools
// (hidden; the views show them again), the article-base conversion (its
// sub-menu hidden), the management options page, and the tools of the two
// CAD exchanges, shown when their settings file lies in the Windows folder.
void ShowRightMenus();
// Hides the tools the user has hidden and refreshes the recent-file tools.
void RefreshHiddenItemsAndRecentFiles();
// One state button per open estimate at the end of the Window menu.
void RebuildWindowListMenu();
// Presses the window-list tool of estimate slot `slot` and releases the others,
// with MenusReady off meanwhile so that no command runs.
void CheckWindowListEntry(int slot);

// Hides every tool listed in section NoVisibleMenu of TRV.INI and marks it
// with TagVariant 1.
void HideNoVisibleMenuItems();

// The procedures the view tables share; none switches the redraw on.
// Enables the forty format and edit tools, or disables them when `testLock`
// and the active estimate's current environment sheet is locked; enables the
// nine options-page tools.
void UpdateFormatToolsForSheetLock(bool testLock);
// The three sum tools and item 2 and the selection of the price-mode combo
// from the active estimate's price mode.
void UpdateSumAndModeTools();
// Shows ID_Macro1 to ID_Macro10 by the bits of MacroToolbarMask.
void ShowMacroTools();
// The label of the active estimate's discount context; hidden when it has none.
void UpdateDiscountContextLabel();
// Shows ID_BoutonSituationSuivante while a placed user column carries the progress caption.
void UpdateNextProgressStatementTool();

} // namespace toolbars
