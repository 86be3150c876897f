// Tool states of the main window's toolbar control for the active view, the
// hidden tools, the enabled flag of the whole control and the window list.
#include "toolbars/ToolbarConfiguration.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarView.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/IconList.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarLayouts.h"
#include "toolbars/ToolOperations.h"
#include "toolbars/UserInterfaceSettings.h"
#include "toolbars/ViewTables.h"

#include <QMdiSubWindow>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <iterator>
#include <optional>
#include <span>
#include <utility>

namespace toolbars {

namespace {

toolbar::ToolBarModel* Registered = nullptr;
toolbar::ToolBarView* RegisteredView = nullptr;
std::function<bool(const QString&)> CommandAvailable;
// The tools DisableToolsWithoutCommand turned off since the last view table.
QSet<QString> ToolsOffForLackOfCommand;
// A later refresh is asked, and none ran since.
bool RefreshWanted = false;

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

// The value a flag takes by its rule; none when the rule leaves it.
std::optional<bool> FlagByRule(Follow rule, bool condition)
{
    switch (rule) {
    case Follow::Untouched: return std::nullopt;
    case Follow::IfTrue:
    case Follow::IfTrueUnlessUserHid: return condition;
    case Follow::IfFalse:
    case Follow::IfFalseUnlessUserHid: return !condition;
    case Follow::Set: return true;
    case Follow::Cleared: return false;
    }
    return std::nullopt;
}

void ApplyRows(toolbar::ToolBarModel& model, std::span<const ConditionalRow> rows, const ToolContext& context)
{
    for (const ConditionalRow& row : rows) {
        const bool condition = row.condition(context);
        const bool keepUserHidden =
            row.visible == Follow::IfTrueUnlessUserHid || row.visible == Follow::IfFalseUnlessUserHid;
        for (const QString& id : QString::fromUtf8(row.tools).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            toolbar::Tool* tool = model.tool(id);
            if (!tool)
                continue;
            if (const auto visible = FlagByRule(row.visible, condition);
                visible && !(*visible && keepUserHidden && UserHidTool(*tool)))
                tool->setVisible(*visible);
            if (const auto enabled = FlagByRule(row.enabled, condition))
                tool->setEnabled(*enabled);
            if (const auto down = FlagByRule(row.pressed, condition))
                tool->setState(*down ? 1 : 0);
            if (row.captionWhenTrue != 0 && condition)
                tool->setCaption(startup::Text(row.captionWhenTrue));
        }
    }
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

// The two host names of the program's own web site.
bool IsOwnWebSite(const QString& address)
{
    const QString host = address.trimmed().toLower();
    return host == QLatin1String("www.zeraderu.com") || host == QLatin1String("zeraderu.com");
}

// What the conditions read, once per refresh; view N corrects the
// nomenclature settings first and the window takes them back.
ToolContext ReadToolContext(QChar view)
{
    ToolContext context;
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    if (!window)
        return context;
    context.estimate = ActiveEstimateToolState();
    context.readOnly = window->MyFileIsReadOnly;
    context.manualManagementRecord = startup::IsAutoRecordToManagement() && startup::GetRecordToManagementMode() == 0;
    context.ownWebSite = IsOwnWebSite(startup::G().Server1Address);
    if (const sheet::SheetView* book = window->F1Book1(0)) {
        context.mainSheetGrid = book->sheet().showGrid();
        context.mainSheetFrozen = book->sheet().frozenCols() != 0 || book->sheet().frozenRows() != 0;
    }
    context.environSheet = CurrentEnvironSheet(window);
    if (view == QLatin1Char('N')) {
        const NomenclatureSettings corrected = CorrectedNomenclatureSettings(context.estimate);
        if (auto* owner = window->Find<ToolStateWindow>())
            owner->SetNomenclatureSettings(corrected);
        context.estimate.Nomenclature = corrected;
    }
    return context;
}

// The shared procedures each view runs, besides the format tools.
void RunSharedProcedures(QChar view)
{
    const auto in = [view](const char* letters) { return QString::fromUtf8(letters).contains(view); };
    if (in("ABME"))
        UpdateNextProgressStatementTool();
    if (in("ABMN"))
        UpdateDiscountContextLabel();
    if (in("ABMNE"))
        ShowMacroTools();
    if (in("ABME"))
        UpdateSumAndModeTools();
}

// A tool a click runs a command through: not a menu, a label, a recent-file or a window-list tool.
// A recent-file tool is known by its id from the start, before its first entry gives it its category.
bool IsCommandTool(const toolbar::Tool& tool)
{
    const toolbar::ToolKind kind = tool.kind();
    return kind != toolbar::ToolKind::Menu && kind != toolbar::ToolKind::Label &&
           kind != toolbar::ToolKind::Separator && !IsRecentFileTool(tool.id()) &&
           tool.group() != QLatin1String(WindowListGroup);
}

// Ends every view table: the user's hidden tools win over the table.
void FinishTable()
{
    HideNoVisibleMenuItems();
    startup::G().MenusReady = true;
}

// The estimate window shows the image of its view, on its MDI frame when it has one.
void SetEstimateWindowIcon(const char* key)
{
    QWidget* window = dynamic_cast<QWidget*>(startup::ActiveEstimateWindow());
    if (!window || !key)
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        window = frame;
    window->setWindowIcon(IconList(QString::fromLatin1(key)));
}

// Gives back the tools turned off only for want of a command, so that a flag a
// view table leaves untouched is what the tables made it, not stuck off by the
// view before; the table ends by turning off again those still without one.
void RestoreToolsOffForLackOfCommand(toolbar::ToolBarModel& model)
{
    for (const QString& id : std::exchange(ToolsOffForLackOfCommand, {}))
        EnableTool(model, id, true);
}

// One view table: the format tools start enabled (view E sets them last, by
// the sheet lock), then the fixed lists, the conditional rows, the shared
// procedures, the toolbars and the captions. The highlighter toolbar follows
// its tool in the task, bordereau and minute views; the Word toolbar follows
// its tool in every estimate view.
void SetToolStatesForView(toolbar::ToolBarModel& model, QChar view, const ViewTable& table)
{
    model.setRedraw(false);
    const bool estimateView = view != QLatin1Char('X');
    const bool environmentView = view == QLatin1Char('E');
    const ToolContext context = ReadToolContext(view);
    RestoreToolsOffForLackOfCommand(model);
    if (estimateView && !environmentView)
        UpdateFormatToolsForSheetLock(false);
    Apply(model, table.lists);
    ApplyRows(model, table.rows, context);
    RunSharedProcedures(view);
    const bool markersFollowTool = QStringLiteral("ABM").contains(view);
    ShowToolBar(model, MarkersBar, markersFollowTool && IsToolDown(model, QStringLiteral("ID_MarquageauStabilo")));
    ShowToolBar(model, WordBar, estimateView && IsToolDown(model, QStringLiteral("ID_SpecMsWord")));
    ShowToolBar(model, GeneralBar, true);
    ShowToolBar(model, TaskBar, estimateView);
    SetClipboardCaptions(model, view == QLatin1Char('M'));
    if (view == QLatin1Char('N'))
        SetNomenclatureCombos(model, context.estimate.Nomenclature);
    if (environmentView)
        UpdateFormatToolsForSheetLock(true);
    DisableToolsWithoutCommand(model);
    SetEstimateWindowIcon(table.windowIcon);
    FinishTable();
}

void SetToolStatesForCurrentView(toolbar::ToolBarModel& model, bool keepRedrawOff)
{
    model.setRedraw(false);
    // Letters are compared exactly: any other value runs no table.
    const QString letter = startup::GetWhereAmIString();
    if (letter.size() == 1) {
        if (const ViewTable* table = ViewTableOf(letter.at(0)))
            SetToolStatesForView(model, letter.at(0), *table);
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

void DisableToolsWithoutCommand(toolbar::ToolBarModel& model)
{
    if (!CommandAvailable)
        return;
    for (toolbar::Tool* tool : model.tools())
        if (tool->enabled() && IsCommandTool(*tool) && !CommandAvailable(tool->id())) {
            tool->setEnabled(false);
            ToolsOffForLackOfCommand.insert(tool->id());
        }
}

void ShowTool(toolbar::ToolBarModel& model, const QString& id, bool show)
{
    if (toolbar::Tool* tool = model.tool(id))
        tool->setVisible(show);
}

void EnableTool(toolbar::ToolBarModel& model, const QString& id, bool enabled)
{
    if (toolbar::Tool* tool = model.tool(id))
        tool->setEnabled(enabled);
}

bool IsToolDown(const toolbar::ToolBarModel& model, const QString& id)
{
    const toolbar::Tool* tool = model.tool(id);
    return tool && tool->state() == 1;
}

bool UserHidTool(const toolbar::Tool& tool)
{
    return tool.tagVariant().toInt() == 1;
}

void ShowUnlessUserHid(toolbar::ToolBarModel& model, const QString& id, bool show)
{
    toolbar::Tool* tool = model.tool(id);
    if (tool && (!show || !UserHidTool(*tool)))
        tool->setVisible(show);
}

EstimateToolState ActiveEstimateToolState()
{
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const auto* owner = window ? window->Find<ToolStateWindow>() : nullptr;
    return owner ? owner->ToolState() : EstimateToolState{};
}

int CurrentEnvironSheet(const startup::EstimateWindowBase* window)
{
    const sheet::SheetView* book = window ? window->F1Book1(1) : nullptr;
    return book ? book->workbook().currentSheet() : 0;
}

void SetMainToolBarModel(toolbar::ToolBarModel* model)
{
    Registered = model;
    ToolsOffForLackOfCommand.clear();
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

bool ToolEnabledByView(const QString& id)
{
    const toolbar::Tool* tool = Registered ? Registered->tool(id) : nullptr;
    return !tool || tool->enabled() || ToolsOffForLackOfCommand.contains(id);
}

void SetMainToolBarView(toolbar::ToolBarView* view)
{
    RegisteredView = view;
}

QRect MainToolRect(const QString& bandName, const QString& toolId)
{
    return RegisteredView ? RegisteredView->toolRect(bandName, toolId) : QRect();
}

void UpdateMenusForCurrentView(qint16 flag)
{
    RefreshWanted = false;
    startup::G().MenusReady = false;
    if (Registered)
        SetToolStatesForCurrentView(*Registered, flag != 0);
    startup::G().MenusReady = true;
}

void UpdateMenusForCurrentViewLater()
{
    if (std::exchange(RefreshWanted, true))
        return;
    QTimer::singleShot(0, [] {
        if (RefreshWanted)
            UpdateMenusForCurrentView(0);
    });
}

void SetUpHighlighterTool()
{
    if (!Registered)
        return;
    if (toolbar::Tool* tool = Registered->tool(QStringLiteral("ID_MarquageauStabilo")))
        tool->setState(0);
    ShowToolBar(*Registered, MarkersBar, false);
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
    ShowTool(model, QStringLiteral("ID_Macro"), false);
    ShowTool(model, QStringLiteral("ID_Conversionenbased'articles"), true);
    for (const char* id : {"ID_MenuBase", "ID_ImportAnXLFile", "ID_ConfigEstimate"})
        ShowTool(model, QString::fromUtf8(id), false);
    ShowTool(model, QStringLiteral("ID_OPTManagement"), !startup::G().ManagementDisabled);
    // The exchange tools of the two CAD programs show when their settings file is there.
    const QString windows = startup::G().WindowsFolder;
    const auto present = [&windows](const char* name) {
        return !windows.isEmpty() && !startup::GetFirstMatchingFile(windows + QLatin1String(name)).isEmpty();
    };
    ShowTool(model, QStringLiteral("ID_FTZTools"), present("TRSchemelect.ini"));
    ShowTool(model, QStringLiteral("ID_IGETools"), present("TRSeeExpert.INI"));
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
        const QString caption = QStringLiteral("    ") + name;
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
        if (toolbar::Tool* tool = Registered->tool(WindowListToolId(listed))) {
            const bool active = listed == slot;
            tool->setState(active ? 1 : 0);
            tool->setPicture(active ? IconList(QString::fromLatin1(CheckImage)) : QIcon());
        }
    g.MenusReady = ready;
}

} // namespace toolbars
