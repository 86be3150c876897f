// Tool states of the main window's toolbar control for the active view, the
// hidden tools, the enabled flag of the whole control and the window list.
#include "toolbars/ToolbarConfiguration.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetView.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarLayouts.h"
#include "toolbars/UserInterfaceSettings.h"
#include "toolbars/ViewTables.h"

#include <iterator>
#include <utility>

namespace toolbars {

namespace {

toolbar::ToolBarModel* Registered = nullptr;
std::function<bool(const QString&)> CommandAvailable;

// The window-list tool of an estimate slot: "ID_" and the slot in two digits.
QString WindowListToolId(int slot)
{
    return QStringLiteral("ID_%1").arg(slot, 2, 10, QLatin1Char('0'));
}

void SetFlags(toolbar::ToolBarModel& model, const char* ids, std::optional<bool> visible, std::optional<bool> enabled)
{
    if (!ids)
        return;
    for (const QString& id : QString::fromUtf8(ids).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        toolbar::Tool* tool = model.tool(id);
        if (!tool)
            continue;
        if (visible)
            tool->setVisible(*visible);
        if (enabled)
            tool->setEnabled(*enabled);
    }
}

void Apply(toolbar::ToolBarModel& model, const ToolLists& lists)
{
    SetFlags(model, lists.shownEnabled, true, true);
    SetFlags(model, lists.shownDisabled, true, false);
    SetFlags(model, lists.shown, true, std::nullopt);
    SetFlags(model, lists.hiddenDisabled, false, false);
    SetFlags(model, lists.hiddenEnabled, false, true);
    SetFlags(model, lists.hidden, false, std::nullopt);
    SetFlags(model, lists.enabled, std::nullopt, true);
    SetFlags(model, lists.disabled, std::nullopt, false);
}

// Shows a toolbar, or hides it with its allow-hiding flag set around the change.
void ShowToolBar(toolbar::ToolBarModel& model, const char* name, bool show)
{
    toolbar::Band* band = model.band(QString::fromUtf8(name));
    if (!band)
        return;
    if (!show)
        band->setAllowHiding(true);
    band->setVisible(show);
    band->setAllowHiding(false);
}

// The captions of the clipboard tools: the minute view has its own.
void SetClipboardCaptions(toolbar::ToolBarModel& model, bool minuteView)
{
    const std::pair<const char*, int> captions[] = {{"ID_Cut", minuteView ? 1833 : 1831},
                                                    {"ID_Paste", minuteView ? 1567 : 1566},
                                                    {"ID_Copy", minuteView ? 196 : 192}};
    for (const auto& [id, text] : captions) {
        if (toolbar::Tool* tool = model.tool(QString::fromUtf8(id)))
            tool->setCaptionEverywhere(startup::Text(text));
    }
}

bool IsDown(toolbar::ToolBarModel& model, const char* id)
{
    const toolbar::Tool* tool = model.tool(QString::fromUtf8(id));
    return tool && tool->state() == 1;
}

void SetEnabled(toolbar::ToolBarModel& model, const char* id, bool enabled)
{
    if (toolbar::Tool* tool = model.tool(QString::fromUtf8(id)))
        tool->setEnabled(enabled);
}

void SetVisible(toolbar::ToolBarModel& model, const char* id, bool visible)
{
    if (toolbar::Tool* tool = model.tool(QString::fromUtf8(id)))
        tool->setVisible(visible);
}

// The settings of the estimate views that follow the estimate file: read-only
// or not, progress statement or not. No estimate is a progress statement yet:
// the estimate window does not keep that state.
void SetEstimateFileTools(toolbar::ToolBarModel& model, QChar view)
{
    const startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const bool readOnly = window && window->MyFileIsReadOnly;
    const bool progressStatement = false;
    if (view != QLatin1Char('T'))
        SetEnabled(model, "ID_Save", !readOnly);
    SetVisible(model, "ID_Situation", progressStatement);
    if (view == QLatin1Char('T'))
        return;
    SetEnabled(model, "ID_SAVE_AS", !progressStatement);
    if (view == QLatin1Char('N'))
        return;
    for (const char* id : {"ID_TransformTracking", "ID_FrozenArea"})
        SetEnabled(model, id, !progressStatement);
    for (const char* id : {"ID_TrackToTrack", "ID_TransformEstimate"})
        SetEnabled(model, id, progressStatement);
    if (view != QLatin1Char('E'))
        SetVisible(model, "ID_Reach100", progressStatement);
}

// The grid and frozen-pane tools of the task and bordereau views follow the estimate sheet.
void SetEstimateSheetTools(toolbar::ToolBarModel& model, QChar view)
{
    const startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const sheet::SheetView* book = window ? window->F1Book1(0) : nullptr;
    if (!book || (view != QLatin1Char('A') && view != QLatin1Char('B')))
        return;
    if (toolbar::Tool* grid = model.tool(QStringLiteral("ID_Afficherlagrille"))) {
        const bool shown = book->sheet().showGrid();
        if (view == QLatin1Char('B'))
            grid->setVisible(true);
        grid->setState(shown ? 1 : 0);
        if (shown)
            grid->setCaption(startup::Text(887));
    }
    if (view != QLatin1Char('B'))
        return;
    const bool frozen = book->sheet().frozenCols() != 0;
    auto showUnlessUserHid = [&](const char* id, bool show) {
        toolbar::Tool* tool = model.tool(QString::fromUtf8(id));
        if (tool && (!show || tool->tagVariant().toInt() != 1))
            tool->setVisible(show);
    };
    showUnlessUserHid("ID_Figerlesvolets", !frozen);
    showUnlessUserHid("ID_Libererlesvolets", frozen);
}

// A tool a click runs a command through: not a menu, a label, a recent-file or a window-list tool.
bool IsCommandTool(const toolbar::Tool& tool)
{
    const toolbar::ToolKind kind = tool.kind();
    return kind != toolbar::ToolKind::Menu && kind != toolbar::ToolKind::Label &&
           kind != toolbar::ToolKind::Separator && tool.category() != QLatin1String(RecentFileCategory) &&
           tool.group() != QLatin1String(WindowListGroup);
}

// A command tool whose click would reach no command is never enabled.
void DisableToolsWithoutCommand(toolbar::ToolBarModel& model)
{
    if (!CommandAvailable)
        return;
    for (toolbar::Tool* tool : model.tools())
        if (tool->enabled() && IsCommandTool(*tool) && !CommandAvailable(tool->id()))
            tool->setEnabled(false);
}

// Ends every view table: the user's hidden tools win over the table.
void FinishTable()
{
    HideNoVisibleMenuItems();
    startup::G().MenusReady = true;
}

// One view table: its fixed lists, its toolbars, the captions and the tools
// that follow the estimate file. The highlighter toolbar follows its tool in
// the task, bordereau and minute views; the Word toolbar follows its tool in
// every estimate view.
void SetToolStatesForView(toolbar::ToolBarModel& model, QChar view, const ToolLists& lists)
{
    model.setRedraw(false);
    Apply(model, lists);
    const bool estimateView = view != QLatin1Char('X');
    const bool markersFollowTool = QStringLiteral("ABM").contains(view);
    ShowToolBar(model, MarkersBar, markersFollowTool && IsDown(model, "ID_MarquageauStabilo"));
    ShowToolBar(model, WordBar, estimateView && IsDown(model, "ID_SpecMsWord"));
    ShowToolBar(model, GeneralBar, true);
    ShowToolBar(model, TaskBar, estimateView);
    SetClipboardCaptions(model, view == QLatin1Char('M'));
    if (estimateView) {
        SetEstimateFileTools(model, view);
        SetEstimateSheetTools(model, view);
    }
    DisableToolsWithoutCommand(model);
    FinishTable();
}

void SetToolStatesForCurrentView(toolbar::ToolBarModel& model, bool keepRedrawOff)
{
    model.setRedraw(false);
    // Letters are compared exactly: any other value runs no table.
    const QString letter = startup::GetWhereAmIString();
    if (letter.size() == 1) {
        if (const ToolLists* lists = ToolListsOfView(letter.at(0)))
            SetToolStatesForView(model, letter.at(0), *lists);
    }
    for (const char* name : {TaskBar, GeneralBar, MarkersBar}) {
        if (toolbar::Band* band = model.band(QString::fromUtf8(name)))
            band->setAllowHiding(false);
    }
    if (!startup::G().OperationRunning && !keepRedrawOff)
        model.setRedraw(true);
    startup::G().MenusReady = true;
}

} // namespace

void SetMainToolBarModel(toolbar::ToolBarModel* model)
{
    Registered = model;
    ResetToolbarChangeTracking();
}

void SetCommandAvailability(std::function<bool(const QString& id)> available)
{
    CommandAvailable = std::move(available);
}

toolbar::ToolBarModel* MainToolBarModel()
{
    return Registered;
}

void UpdateMenusForCurrentView(qint16 flag)
{
    startup::G().MenusReady = false;
    if (Registered)
        SetToolStatesForCurrentView(*Registered, flag != 0);
    startup::G().MenusReady = true;
}

void EnableToolbars(qint16 flag)
{
    const bool enabled = flag != 0;
    startup::G().MenusReady = enabled;
    if (!Registered)
        return;
    Registered->setRedraw(false);
    Registered->setEnabled(enabled);
    Registered->setRedraw(true);
}

void HideNoVisibleMenuItems()
{
    if (!Registered)
        return;
    const bool redraw = Registered->redraw();
    Registered->setRedraw(false);
    for (const QString& id : ReadHiddenToolsList()) {
        if (toolbar::Tool* tool = Registered->tool(id)) {
            tool->setVisible(false);
            tool->setTagVariant(1);
        }
    }
    Registered->setRedraw(redraw);
}

void ShowRightMenus()
{
    if (!Registered)
        return;
    toolbar::ToolBarModel& model = *Registered;
    for (int n = 1; n <= 10; ++n)
        if (toolbar::Tool* macro = model.tool(QStringLiteral("ID_Macro%1").arg(n)))
            macro->setVisible(false);
    SetVisible(model, "ID_Macro", false);
    SetVisible(model, "ID_Conversionenbased'articles", true);
    for (const char* id : {"ID_MenuBase", "ID_ImportAnXLFile", "ID_ConfigEstimate"})
        SetVisible(model, id, false);
    SetVisible(model, "ID_OPTManagement", !startup::G().ManagementDisabled);
    // The exchange tools of the two CAD programs show when their settings file is there.
    const QString windows = startup::G().WindowsFolder;
    const auto present = [&windows](const char* name) {
        return !windows.isEmpty() && !startup::GetFirstMatchingFile(windows + QLatin1String(name)).isEmpty();
    };
    SetVisible(model, "ID_FTZTools", present("TRSchemelect.ini"));
    SetVisible(model, "ID_IGETools", present("TRSeeExpert.INI"));
}

void RefreshHiddenItemsAndRecentFiles()
{
    if (!Registered)
        return;
    const bool redraw = Registered->redraw();
    Registered->setRedraw(false);
    const QString letter = startup::GetWhereAmIString();
    if (letter.size() == 1 && QStringLiteral("XATBMNE").contains(letter)) {
        HideNoVisibleMenuItems();
        ShowRecentFileTools();
    }
    Registered->setRedraw(redraw);
}

void RebuildWindowListMenu()
{
    if (!Registered || startup::GetWhereAmIString() == QLatin1String("X"))
        return;
    toolbar::ToolBarModel& model = *Registered;
    const bool redraw = model.redraw();
    model.setRedraw(false);
    startup::G().MenusReady = false;

    constexpr int LastListedSlot = 20;
    for (int slot = 0; slot <= LastListedSlot; ++slot)
        model.removeTool(WindowListToolId(slot));

    toolbar::Tool* windowMenu = model.tool(QStringLiteral("ID_Ecran"));
    toolbar::Band* items = windowMenu ? windowMenu->menuBand() : nullptr;
    const startup::EstimateSlotArrays& slots = startup::G().Estimates;
    for (int slot = 0; slot < slots.slotCount(); ++slot) {
        if (!slots.EstimateSlotInUse[std::size_t(slot)])
            continue;
        // A tool left by a slot above the listed ones is replaced.
        model.removeTool(WindowListToolId(slot));
        toolbar::Tool* tool = model.addTool(WindowListToolId(slot), toolbar::ToolKind::StateButton);
        if (!tool)
            continue;
        QString name = startup::GetFileNamePart(startup::GetEstimateFileName(slot));
        name.chop(4);
        const QString caption = QStringLiteral("    ") + startup::ProperCase(name);
        tool->setCaptionEverywhere(caption);
        tool->setName(caption);
        tool->setGroup(QString::fromUtf8(WindowListGroup));
        if (items) {
            items->appendTool(tool->id());
            if (items->count() == 12)
                items->insertTool(11, QString::fromUtf8(toolbar::SeparatorId));
        }
    }
    CheckWindowListEntry(startup::G().CurrentQuotationID);
    model.setRedraw(redraw);
    startup::G().MenusReady = true;
}

void CheckWindowListEntry(int slot)
{
    if (!Registered)
        return;
    startup::Globals& g = startup::G();
    const bool ready = g.MenusReady;
    g.MenusReady = false;
    for (int listed = 0; listed < g.Estimates.slotCount(); ++listed)
        if (toolbar::Tool* tool = Registered->tool(WindowListToolId(listed)))
            tool->setState(listed == slot ? 1 : 0);
    g.MenusReady = ready;
}

} // namespace toolbars
