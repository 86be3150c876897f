// The change and drop-down events of the main toolbar's combo boxes.
#include "mainwindow/CommandDispatcher.h"

#include "mainwindow/DispatchContext.h"
#include "mainwindow/MDITR.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/EstimateToolState.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <cmath>
#include <iterator>
#include <vector>

namespace mainwindow {

namespace {

using ComboHandler = void (*)(const Command&, const toolbar::Tool&);

// A combo's change command (null: its owner is not built yet) and the views in which
// it is built (null: all of them).
struct ComboEntry {
    ComboHandler run = nullptr;
    const char* builtIn = nullptr;
};

constexpr int ModeApplyDelayMs = 150;

// The colour letters of the colour box's entries 1 to 6; any other entry is one blank.
constexpr char NomenclatureColourLetters[] = "YGBPOR";
// The texts of the display box's entries, by DisplayWhatInNoms.
constexpr int NomenclatureDisplayTexts[] = {8155, 8156, 8157, 8158, 8159, 8160, 8146, 8148, 8149, 8150, 8151, 8152};

// The nomenclature settings of the active estimate, changed by `change` and given back;
// false when the estimate keeps none.
template <class Change> bool ChangeNomenclature(const Command& c, Change change)
{
    auto* owner = c.find<toolbars::ToolStateWindow>();
    if (!owner)
        return false;
    toolbars::NomenclatureSettings settings = owner->ToolState().Nomenclature;
    change(settings);
    owner->SetNomenclatureSettings(settings);
    return true;
}

// The nomenclature view follows its changed settings: a running build stops and the
// view is built again shortly.
void RefreshNomenclature(const Command& c)
{
    if (auto* nomenclature = c.find<toolbars::NomenclatureRegrouping>(); nomenclature && c.in("N"))
        nomenclature->StopAndRegroupNomenclature();
    c.window->GiveFocusTOActiveControl();
    QCoreApplication::processEvents();
}

void ColourChange(const Command& c, const toolbar::Tool& combo)
{
    if (!c.in("N"))
        return;
    QCoreApplication::processEvents();
    const int entry = combo.listIndex();
    const bool coloured = entry >= 1 && entry < int(std::size(NomenclatureColourLetters));
    const QString colour = coloured ? QString(QLatin1Char(NomenclatureColourLetters[entry - 1])) : QStringLiteral(" ");
    if (ChangeNomenclature(c, [&](toolbars::NomenclatureSettings& s) { s.ColorNoms = colour; }))
        RefreshNomenclature(c);
}

void GroupingChange(const Command& c, const toolbar::Tool& combo)
{
    if (!c.in("N"))
        return;
    QCoreApplication::processEvents();
    const int entry = combo.listIndex();
    const auto store = [entry](toolbars::NomenclatureSettings& s) {
        if (entry >= 0 && entry <= 2)
            s.NomGroupTheRows = qint16(entry);
    };
    if (ChangeNomenclature(c, store))
        RefreshNomenclature(c);
}

void DisplayChange(const Command& c, const toolbar::Tool& combo)
{
    if (!c.in("N"))
        return;
    QCoreApplication::processEvents();
    qint16 display = 0;
    for (qint16 value = 0; value < qint16(std::size(NomenclatureDisplayTexts)); ++value)
        if (combo.text() == startup::Text(NomenclatureDisplayTexts[value])) {
            display = value;
            break;
        }
    if (ChangeNomenclature(c, [display](toolbars::NomenclatureSettings& s) { s.DisplayWhatInNoms = display; }))
        RefreshNomenclature(c);
}

// The sort keys: the chosen entry is kept by the estimate, which then needs a save.
template <bool First> void SortKeyChange(const Command& c, const toolbar::Tool& combo)
{
    const qint16 key = qint16(combo.listIndex());
    if (key < 0)
        return;
    const auto store = [key](toolbars::NomenclatureSettings& s) { (First ? s.TheKeyOne : s.TheKeyTwo) = key; };
    if (!ChangeNomenclature(c, store))
        return;
    c.window->SetNeedToSave();
    RefreshNomenclature(c);
}

// The branch chosen for the nomenclature.
void BranchChange(const Command& c, const toolbar::Tool&)
{
    if (c.window)
        RefreshNomenclature(c);
}

// The zoom box: the number before "%" of its text, on the sheet of the bordereau or environment view.
void ZoomChange(const Command& c, const toolbar::Tool& combo)
{
    if (!c.window || !c.in("BE"))
        return;
    sheet::SheetView* view = c.window->F1Book1(c.in("B") ? 0 : 1);
    bool ok = false;
    const int percent = combo.text().trimmed().section(QLatin1Char('%'), 0, 0).trimmed().toInt(&ok);
    if (view && ok && percent > 0)
        view->setViewScale(percent);
}

// The font name or size of the selection: the environment workbook's set directly, the
// bordereau's through its task labels or its free cells.
template <bool Name> void FontChange(const Command& c, const toolbar::Tool& combo)
{
    if (!c.window || !c.in("BE"))
        return;
    const QString name = Name ? combo.text() : QString();
    const int twentieths = Name ? 0 : int(std::lround(startup::ParseLocalNumber(combo.text()) * 20));
    if (!Name && twentieths <= 0)
        return;
    if (c.in("B")) {
        c.as<sheetcommands::SheetCommands>().FontBoxChange(name, twentieths);
        return;
    }
    c.window->SetNeedToSave();
    sheet::Sheet& selected = c.window->F1Book1(1)->sheet();
    const auto change = [&](sheet::CellFormat& format) {
        if (Name)
            format.font.name = name;
        else
            format.font.size = twentieths;
    };
    const std::vector<sheet::Range> areas = selected.selection().areas;
    for (const sheet::Range& area : areas)
        selected.modifyFormat(area, change);
}

// The price-mode box: applied once the toolbar has finished its change (the main window's CboModeTimer).
void PriceModeChange(const Command& c, const toolbar::Tool&)
{
    if (!c.window)
        return;
    QCoreApplication::processEvents();
    QTimer::singleShot(ModeApplyDelayMs, &c.frame, [slot = c.window->QuotationID] {
        QCoreApplication::processEvents();
        if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
            window && window->QuotationID == slot) {
            window->GiveFocusTOActiveControl();
            CommandsOf<environment::EnvironmentCommands>(window).ECboModeCheck();
        }
    });
}

// The chosen bookmark is reached once the toolbar has finished its change (the estimate window's Timer12).
void BookmarkChange(const Command& c, const toolbar::Tool& combo)
{
    if (c.window)
        c.as<tasks::BookmarkCommands>().ReachBookmarkLater(combo.listIndex());
}

// The change commands of the combo boxes.
const QHash<QString, ComboEntry>& ComboCommands()
{
    static const QHash<QString, ComboEntry> commands{
        // The nomenclature's boxes
        {QStringLiteral("ID_ColorInNoms"), {&ColourChange}},
        {QStringLiteral("ID_GroupedStatus"), {&GroupingChange}},
        {QStringLiteral("ID_DisplayWhat"), {&DisplayChange}},
        {QStringLiteral("ID_KeyOne"), {&SortKeyChange<true>}},
        {QStringLiteral("ID_KeyTwo"), {&SortKeyChange<false>}},
        {QStringLiteral("ID_SelectTheTree"), {&BranchChange}},
        // The bookmarks of the task tree
        {QStringLiteral("ID_Bookmark"), {&BookmarkChange}},
        // The format toolbar's boxes
        {QStringLiteral("ID_Font"), {&FontChange<true>, "BE"}},
        {QStringLiteral("ID_Size"), {&FontChange<false>, "BE"}},
        {QStringLiteral("ID_Zoom"), {&ZoomChange}},
        // The task toolbar's price mode
        {QStringLiteral("ID_Mode"), {&PriceModeChange}},
    };
    return commands;
}

// A pending link choice of the active estimate is abandoned.
startup::EstimateWindowBase* WindowWithoutPendingLink()
{
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    if (window && window->CurrentlyLinking)
        startup::AbandonTaskLink(*window);
    return window;
}

} // namespace

void DispatchComboChange(MDITR& frame, const QString& id)
{
    startup::Globals& g = startup::G();
    if (!g.MenusReady)
        return;
    // A mode chosen while a long operation holds the windows is ignored, the status bar with it.
    if (id == QLatin1String("ID_Mode") && g.WindowsDisabled)
        return;
    startup::EstimateWindowBase* window = WindowWithoutPendingLink();
    const Command c{frame, window, startup::GetWhereAmIString()};
    const ComboEntry entry = ComboCommands().value(id);
    const toolbar::Tool* combo = frame.SSToolBarsMDITR->tool(id);
    if (entry.run && combo && (!entry.builtIn || c.in(entry.builtIn)))
        entry.run(c, *combo);
    else if (ComboCommands().contains(id) && !entry.run)
        ShowCommandNotAvailable();
    frame.SetStatusText(QStringLiteral(" "));
}

void DispatchComboDropDown(MDITR&, const QString& id)
{
    if (!startup::G().MenusReady)
        return;
    startup::EstimateWindowBase* window = WindowWithoutPendingLink();
    if (window && id == QLatin1String("ID_SelectTheTree") && !startup::G().WindowsDisabled)
        CommandsOf<tasks::TaskCommands>(window).ShowNomenclatureBranchChooser();
}

CommandRoute ComboRouteOf(const QString& id)
{
    const auto entry = ComboCommands().constFind(id);
    if (entry == ComboCommands().constEnd())
        return CommandRoute::None;
    return entry->run ? CommandRoute::Command : CommandRoute::NotBuiltYet;
}

bool ComboChangeAvailable(const QString& id)
{
    const ComboEntry entry = ComboCommands().value(id);
    return entry.run && (!entry.builtIn || ViewIsOneOf(startup::GetWhereAmIString(), entry.builtIn));
}

} // namespace mainwindow
