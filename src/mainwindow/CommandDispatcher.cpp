#include "mainwindow/CommandDispatcher.h"

#include "database/BufferDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "database/Prefix.h"
#include "estimatefile/AdvancedCache.h"
#include "estimatefile/CacheContents.h"
#include "estimatefile/DefaultFile.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/RecentFiles.h"
#include "mainwindow/ArchiveCommands.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/NewEstimate.h"
#include "options/OptionForm.h"
#include "platform/sheet/SheetView.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/Presentation.h"
#include "startup/ViewState.h"
#include "toolbars/Customize.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <optional>

namespace mainwindow {

using startup::Text;

namespace {

// One command as it runs: the frame, the active estimate window (null when
// none is open) and the view letter read for the click.
struct Command {
    MDITR& frame;
    startup::EstimateWindowBase* window;
    QString view;

    bool in(const char* letters) const
    {
        return view.size() == 1 && view.at(0).unicode() < 128 &&
               std::strchr(letters, char(view.at(0).unicode())) != nullptr;
    }
    // Commits the pending minute transaction; Undo is no longer offered.
    void closeUndoPoint() const
    {
        if (window)
            window->CommitAndBeginTrans(-1, QString());
    }
    void fileItem(qint16 index) const
    {
        if (window)
            window->MnuFileItem_Click(index);
    }
    void toolsItem(qint16 index) const
    {
        if (window)
            window->MnuToolsItem_Click(index);
    }
    void dataItem(qint16 index) const
    {
        if (window)
            window->MnuDataItem_Click(index);
    }
};

using Handler = void (*)(const Command&);

// A command and, for one an estimate window carries out, what the window must offer.
struct CommandEntry {
    CommandEntry() = default;
    template <class Run>
    CommandEntry(Run handler, std::optional<startup::WindowCommand> need = std::nullopt) : run(handler), needs(need)
    {
    }
    Handler run = nullptr;
    std::optional<startup::WindowCommand> needs;
};

void FrameFileCommand(const Command& c, qint16 index)
{
    if (!c.in("XATBEMN"))
        return;
    if (c.in("MN"))
        c.closeUndoPoint();
    c.frame.ForConfigurationDirectCall = false;
    c.frame.MnuFileItem_Click(index);
}

void CloseEstimateCommand(const Command& c)
{
    if (!c.in("ABEMN"))
        return;
    if (c.in("MN"))
        c.closeUndoPoint();
    c.fileItem(3);
}

void SaveCommand(const Command& c)
{
    if (c.in("ATB"))
        c.fileItem(4);
}

void SaveAsCommand(const Command& c)
{
    if (c.in("AB"))
        c.fileItem(5);
}

template <char Letter> void ViewCommand(const Command& c)
{
    if (c.window)
        c.window->MenuStrip(QString(QLatin1Char(Letter)));
}

// "ID_SPKinds", "ID_WFKinds", "ID_Currencies": view E on that page.
template <int Page> void EnvironPageCommand(const Command& c)
{
    if (c.window)
        c.window->GoDirectlyToEnviron(qint16(Page));
}

// "ID_Iteration": the environment's iteration limits, in view E.
void IterationCommand(const Command& c)
{
    if (c.in("E"))
        c.window->DefineIterations();
}

template <int Kind> void ArrangeCommand(const Command& c)
{
    c.frame.ArrangeEstimateWindows(qint16(Kind));
}

void FullScreenCommand(const Command& c)
{
    auto* widget = dynamic_cast<QWidget*>(c.window);
    if (!widget)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
        sub->showMaximized();
    else
        widget->showMaximized();
}

// The options dialog on a page: through the estimate window in its views;
// with no estimate, directly for the pages of application options.
template <int Page> void OptionsCommand(const Command& c)
{
    startup::G().DialogValue10 = Page;
    if (c.in("M"))
        c.closeUndoPoint();
    if (c.in("ABNEM") && c.window)
        c.window->OptionMenu();
    constexpr bool applicationPage = Page == options::SecurityPage || Page == options::UpdatePage ||
                                     Page == options::FoldersPage || Page == options::ContractPage;
    if (applicationPage && c.in("X"))
        options::ShowOptionForm(nullptr, &c.frame);
}

void QuotationManagementCommand(const Command& c)
{
    if (c.in("ATB"))
        c.toolsItem(1);
}

void EstimateVariablesCommand(const Command& c)
{
    if (c.window && !c.in("X"))
        c.window->ShowEstimateVariablesDialog();
}

void EnvironImportCSVCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.window->ImportCSVIntoEnviron();
}

void EnvironDeleteCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.window->EDeleteMnu_Click();
}

void EnvironClearAllCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.window->ClearAllData();
}

void RecordToManagementCommand(const Command& c)
{
    if (c.window && !c.in("X"))
        c.window->MenuRecordToManagement();
}

void RemoveDeclarationCommand(const Command& c)
{
    if (!c.in("AB") || !c.window)
        return;
    c.toolsItem(2);
    toolbars::UpdateMenusForCurrentView(0);
    c.window->SetNeedToSave();
}

void DevelopAllBranchesCommand(const Command& c)
{
    if (c.in("AB") && c.window)
        c.window->MnuEditItemDevelop_Click();
}

void UndoCommand(const Command& c)
{
    if (c.in("M") && c.window)
        c.window->RollBackTheTrans();
}

void ContractBordereauCommand(const Command& c)
{
    if (c.in("AB"))
        c.toolsItem(3);
}

void ContractDatabaseCommand(const Command& c)
{
    if (c.in("AB"))
        c.toolsItem(4);
}

// Shows a dialog modally over the main window.
template <class Dialog> void ShowDialog(MDITR& frame)
{
    Dialog dialog(&frame);
    database::RunModal(dialog);
}

void PerformancesCommand(const Command& c)
{
    if (c.in("X"))
        ShowDialog<estimatefile::AdvancedCache>(c.frame);
    else if (c.window)
        ui::MsgBox(PerformanceSummaryText(), ui::vbInformation, Text(3570));
}

void NewEstimateParametersCommand(const Command& c)
{
    if (!c.in("ABEXM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    ShowDialog<estimatefile::DefaultFile>(c.frame);
}

void MaintenanceToolCommand(const Command& c)
{
    if (!c.in("X")) {
        ui::MsgBox(Text(2801), ui::vbExclamation, Text(2189));
        return;
    }
    if (!shell::StartProgram(startup::G().ProgramFolder + QStringLiteral("TRMAINT.EXE"))) {
        ui::Beep();
        return;
    }
    QCoreApplication::processEvents();
    ui::EndProcess(0);
}

void ReindexCommand(const Command& c)
{
    if (!c.in("ABEM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    c.dataItem(20);
}

// The save of the view as a repair (with a reindex after it) or as an
// optimisation; the buffer's minute lines go in every view.
template <bool Reindex> void SaveByCommandCommand(const Command& c)
{
    estimatefile::SaveFlags& saving = estimatefile::Saving();
    saving.ReindexOnSave = Reindex;
    saving.SaveByCommand = true;
    SaveCommand(c);
    saving.ReindexOnSave = false;
    saving.SaveByCommand = false;
    database::EmptyBufferMinuteTable();
}

// The calculation commands of the task and bordereau views.
template <qint16 Index> void CalcCommand(const Command& c)
{
    if (c.window && c.in("AB"))
        c.window->MnuCalcItem_Click(Index);
}

// The repair: the save with a reindex, then the environment's formats from the master.
void RepairCommand(const Command& c)
{
    SaveByCommandCommand<true>(c);
    if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow(); window && !c.in("X"))
        window->RepairEnvironFromMaster();
}

void AccessDataCommand(const Command& c)
{
    if (c.in("M"))
        return;
    database::G().DataFileKindFilter = QStringLiteral("ANY");
    transfer::OpenDatabaseWindow(QString(), false, &c.frame);
}

using StructureEdit = void (startup::EstimateWindowBase::*)();

// A structure change of the task tree in views A and B: refused while the
// estimate locks its structure; afterwards the estimate workbook is checked
// against the records and rebuilt when it no longer follows them.
void RunStructureEdit(const Command& c, StructureEdit edit, bool checked)
{
    if (!c.in("AB") || !c.window)
        return;
    if (checked && c.window->StructureIsLocked()) {
        ui::MsgBox(Text(1437) + QStringLiteral("\r\r") + Text(6954), ui::vbExclamation, Text(6164));
        return;
    }
    (c.window->*edit)();
    if (checked && c.window->CheckBordereauMatchesTree(true))
        c.window->ReindexCurrentFile(-1, 0, 0);
    c.window->GiveFocusTOActiveControl();
}

template <StructureEdit Edit> void CheckedStructureCommand(const Command& c)
{
    RunStructureEdit(c, Edit, true);
}

template <StructureEdit Edit> void StructureCommand(const Command& c)
{
    RunStructureEdit(c, Edit, false);
}

using startup::WindowCommand;
using Window = startup::EstimateWindowBase;

const QHash<QString, CommandEntry>& Commands()
{
    static const QHash<QString, CommandEntry> commands{
        // File
        {QStringLiteral("ID_NouveauDevis"), [](const Command& c) { FrameFileCommand(c, 1); }},
        {QStringLiteral("ID_Open"), [](const Command& c) { FrameFileCommand(c, 2); }},
        {QStringLiteral("ID_Opensampleestimate"), [](const Command& c) { OpenSampleEstimate(c.frame); }},
        {QStringLiteral("ID_Compresserundevis"), [](const Command&) { CompressEstimateFiles(); }},
        {QStringLiteral("ID_Decompresserundevis"), [](const Command&) { DecompressEstimateFiles(); }},
        {QStringLiteral("ID_Quitter"), [](const Command& c) { c.frame.QuitAnyway(); }},
        {QStringLiteral("ID_Fermerdevis"), &CloseEstimateCommand},
        {QStringLiteral("ID_Save"), &SaveCommand},
        {QStringLiteral("ID_SAVE_AS"), &SaveAsCommand},
        // Edit
        {QStringLiteral("ID_Developpertouteslesbranches"),
         {&DevelopAllBranchesCommand, WindowCommand::DevelopBranches}},
        {QStringLiteral("ID_Nouveauposte"), {&CheckedStructureCommand<&Window::NewTask>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Nouveausous-poste"),
         {&CheckedStructureCommand<&Window::NewUnderTask>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Detruireposte"),
         {&CheckedStructureCommand<&Window::MnuEditItemKillTask_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Couperunposteouunebranche"),
         {&CheckedStructureCommand<&Window::MnuEditItemCut_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Copierunposteouunebranche"),
         {&StructureCommand<&Window::MnuEditItemCopy_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Collerunposteouunebranche"),
         {&CheckedStructureCommand<&Window::MnuEditItemPaste_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_RenumAllTasks"), {&StructureCommand<&Window::Renumerote>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Annuler"), {&UndoCommand, WindowCommand::MinuteUndo}},
        // Views and windows
        {QStringLiteral("ID_Gestionnairedeposte"), &ViewCommand<'A'>},
        {QStringLiteral("ID_Bordereau"), &ViewCommand<'B'>},
        {QStringLiteral("ID_Minutes"), {&ViewCommand<'M'>, WindowCommand::MinuteView}},
        {QStringLiteral("ID_Reorganiser"), &ViewCommand<'T'>},
        {QStringLiteral("ID_Nomenclatures"), {&ViewCommand<'N'>, WindowCommand::NomenclatureView}},
        {QStringLiteral("ID_Feuilled'environnement"), {&ViewCommand<'E'>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_Cascade"), &ArrangeCommand<1>},
        {QStringLiteral("ID_Horizontal"), &ArrangeCommand<2>},
        {QStringLiteral("ID_Vertical"), &ArrangeCommand<3>},
        {QStringLiteral("ID_Reorganiserlesicones"), &ArrangeCommand<4>},
        {QStringLiteral("ID_Pleinecran"), &FullScreenCommand},
        // Options
        {QStringLiteral("ID_OPTCalcs"), {&OptionsCommand<0>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTColors"), {&OptionsCommand<1>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTSafety"), &OptionsCommand<2>},
        {QStringLiteral("ID_OPTRound"), {&OptionsCommand<3>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTTree"), {&OptionsCommand<4>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTData"), {&OptionsCommand<5>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTUpgrade"), &OptionsCommand<6>},
        {QStringLiteral("ID_OPTDirectory"), &OptionsCommand<7>},
        {QStringLiteral("ID_CallOffContracts"), &OptionsCommand<8>},
        {QStringLiteral("ID_OPTEnv"), {&OptionsCommand<9>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTManagement"), {&OptionsCommand<10>, WindowCommand::Options}},
        {QStringLiteral("ID_OPTMethod"), {&OptionsCommand<11>, WindowCommand::Options}},
        // Tools
        {QStringLiteral("ID_Gestiondesdevis..."), {&QuotationManagementCommand, WindowCommand::ToolsMenu}},
        {QStringLiteral("ID_RecordManage"), {&RecordToManagementCommand, WindowCommand::RecordToManagement}},
        {QStringLiteral("ID_Variablesd'environnement"), {&EstimateVariablesCommand, WindowCommand::EstimateVariables}},
        {QStringLiteral("ID_ImportCSV"), {&EnvironImportCSVCommand, WindowCommand::EnvironImportCSV}},
        {QStringLiteral("ID_Effacer"), {&EnvironDeleteCommand, WindowCommand::EnvironClear}},
        {QStringLiteral("ID_EffacerToutENV"), {&EnvironClearAllCommand, WindowCommand::EnvironClear}},
        {QStringLiteral("ID_RemoveDeclaration"), {&RemoveDeclarationCommand, WindowCommand::ToolsMenu}},
        {QStringLiteral("ID_Marchesaubordereau"), {&ContractBordereauCommand, WindowCommand::ToolsMenu}},
        {QStringLiteral("ID_Construireunebasemarche"), {&ContractDatabaseCommand, WindowCommand::ToolsMenu}},
        {QStringLiteral("ID_NewQuotationParms"), &NewEstimateParametersCommand},
        {QStringLiteral("ID_Recover"), [](const Command& c) { ShowDialog<estimatefile::CacheContents>(c.frame); }},
        {QStringLiteral("ID_Performances"), &PerformancesCommand},
        {QStringLiteral("ID_MaintTools"), &MaintenanceToolCommand},
        {QStringLiteral("ID_Reindexerledevis"), {&ReindexCommand, WindowCommand::Reindex}},
        {QStringLiteral("ID_RepairCurrentEstimate"), &RepairCommand},
        // Calculation
        {QStringLiteral("ID_Somme"), {&CalcCommand<3>, WindowCommand::Calculate}},
        {QStringLiteral("ID_SommePR"), {&CalcCommand<4>, WindowCommand::Recalculate}},
        {QStringLiteral("ID_SommePV"), {&CalcCommand<5>, WindowCommand::Recalculate}},
        {QStringLiteral("ID_SommePRPV"), {&CalcCommand<5>, WindowCommand::Recalculate}},
        {QStringLiteral("ID_SPKinds"), {&EnvironPageCommand<0>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_WFKinds"), {&EnvironPageCommand<1>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_Currencies"), {&EnvironPageCommand<2>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_Iteration"), &IterationCommand},
        {QStringLiteral("ID_Optimiserledeviscourant"), &SaveByCommandCommand<false>},
        {QStringLiteral("ID_KillDvOrBs"), [](const Command&) { estimatefile::DeleteChosenDataFile(); }},
        {QStringLiteral("ID_Personnaliser"),
         [](const Command&) { toolbars::RunCustomization(nullptr, &database::RunModal); }},
        // Data
        {QStringLiteral("ID_AccessData"), &AccessDataCommand},
        {QStringLiteral("ID_SetPrefix"), [](const Command& c) { ShowDialog<database::Prefix>(c.frame); }},
    };
    return commands;
}

// The zoom box: the number before "%" of its text, on the bordereau sheet.
void ZoomChange(const Command& c)
{
    const toolbar::Tool* zoom = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_Zoom"));
    sheet::SheetView* view = c.window ? c.window->F1Book1(0) : nullptr;
    if (!zoom || !view || !c.in("B"))
        return;
    bool ok = false;
    const int percent = zoom->text().section(QLatin1Char('%'), 0, 0).trimmed().toInt(&ok);
    if (ok && percent > 0)
        view->setViewScale(percent);
}

// The price-mode box: applied once the toolbar has finished its change (the main window's CboModeTimer).
void PriceModeChange(const Command& c)
{
    if (!c.window)
        return;
    QTimer::singleShot(0, &c.frame, [slot = c.window->QuotationID] {
        QCoreApplication::processEvents();
        if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
            window && window->QuotationID == slot) {
            window->GiveFocusTOActiveControl();
            window->ECboModeCheck();
        }
    });
}

// The change commands of the combo boxes.
const QHash<QString, Handler>& ComboCommands()
{
    static const QHash<QString, Handler> commands{
        {QStringLiteral("ID_Zoom"), &ZoomChange},
        {QStringLiteral("ID_Mode"), &PriceModeChange},
    };
    return commands;
}

// Events run twice, with every error of the window switch ignored.
void RunEventsTwice()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

startup::EstimateWindowBase* EstimateWindowOfSlot(int slot)
{
    const auto& e = startup::G().Estimates;
    if (slot < 0 || slot >= e.slotCount() || !e.EstimateSlotInUse[std::size_t(slot)])
        return nullptr;
    return dynamic_cast<startup::EstimateWindowBase*>(e.EstimateWindows[std::size_t(slot)].data());
}

void CoverWindows(std::initializer_list<startup::EstimateWindowBase*> windows, bool cover)
{
    for (startup::EstimateWindowBase* window : windows) {
        if (!window)
            continue;
        window->NoResize = cover;
        if (QWidget* panel = window->SSPanel5()) {
            panel->setVisible(cover);
            if (cover)
                panel->repaint();
        }
    }
}

// Brings the estimate window of a window-list tool's slot to the front.
void SwitchToWindowOfTool(MDITR& frame, const QString& id)
{
    bool ok = false;
    const int slot = id.right(2).toInt(&ok);
    startup::EstimateWindowBase* target = ok ? EstimateWindowOfSlot(slot) : nullptr;
    if (!target)
        return;
    QPointer<QWidget> targetWidget = dynamic_cast<QWidget*>(target);
    if (!targetWidget)
        return;
    startup::EstimateWindowBase* current = startup::ActiveEstimateWindow();
    QPointer<QWidget> currentWidget = dynamic_cast<QWidget*>(current);
    CoverWindows({current, target}, true);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(targetWidget->parentWidget()))
        frame.MdiArea->setActiveSubWindow(sub);
    targetWidget->setFocus();
    RunEventsTwice();
    CoverWindows({currentWidget ? current : nullptr, targetWidget ? target : nullptr}, false);
    RunEventsTwice();
    if (startup::EstimateWindowBase* now = startup::ActiveEstimateWindow())
        now->Form_Resize();
}

void Epilogue(MDITR& frame, const ClickedTool& tool)
{
    if (tool.category == QLatin1String(toolbars::RecentFileCategory)) {
        frame.FileToOpen = startup::ReadIniValue(QStringLiteral("Virazevu"), tool.id.mid(3),
                                                 startup::G().UserSettingsFolder + QStringLiteral("TRV.INI"));
        if (frame.FileToOpen.size() > 3) {
            const Command c{frame, startup::ActiveEstimateWindow(), startup::GetWhereAmIString()};
            if (c.in("M"))
                c.closeUndoPoint();
            if (c.in("XABENTM")) {
                const QString file = frame.FileToOpen;
                frame.ForConfigurationDirectCall = false;
                frame.MnuFileItem_Click(11);
                // The open said that the file is gone: the entry goes too.
                if (!QFileInfo::exists(file.trimmed()))
                    estimatefile::RemoveRecentFile(file);
            }
        }
    }
    if (tool.group == QLatin1String(toolbars::WindowListGroup))
        SwitchToWindowOfTool(frame, tool.id);
    frame.SetStatusText(QStringLiteral(" "));
}

} // namespace

void DispatchToolClick(MDITR& frame, const ClickedTool& tool)
{
    startup::Globals& g = startup::G();
    if (g.SplashShown)
        frame.ManageUnloadPres();
    if (!g.MenusReady)
        return;

    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const QString view = startup::GetWhereAmIString();
    if (view != QLatin1String("X") && window && window->CurrentlyLinking)
        startup::AbandonTaskLink(*window);
    if (g.HighlighterActive > 0)
        startup::ResetMarkerCursor();

    if (const auto entry = Commands().constFind(tool.id); entry != Commands().constEnd())
        entry->run(Command{frame, window, view});
    Epilogue(frame, tool);
}

void DispatchComboChange(MDITR& frame, const QString& id)
{
    if (!startup::G().MenusReady)
        return;
    if (const Handler handler = ComboCommands().value(id))
        handler(Command{frame, startup::ActiveEstimateWindow(), startup::GetWhereAmIString()});
    frame.SetStatusText(QStringLiteral(" "));
}

bool CommandAvailable(const QString& id)
{
    if (ComboCommands().contains(id))
        return true;
    const auto entry = Commands().constFind(id);
    if (entry == Commands().constEnd())
        return false;
    if (!entry->needs)
        return true;
    const startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    return window && window->Offers(*entry->needs);
}

QString PerformanceSummaryText()
{
    const startup::Globals& g = startup::G();
    const qint32 interval = g.BaseWindowRefreshInterval;
    QString refresh;
    if (interval == 0)
        refresh = Text(756);
    else if (interval > 59)
        refresh = QString::number(qint64(std::nearbyint(interval / 60.0))) + QLatin1Char(' ') + Text(4675);
    else
        refresh = QString::number(interval) + QLatin1Char(' ') + Text(5919);
    refresh = Text(3862) + QLatin1Char(' ') + refresh;

    const QString gap = QStringLiteral("\n\n");
    const int slot = g.CurrentQuotationID;
    const QString working =
        slot >= 0 && slot < g.Estimates.slotCount() ? g.Estimates.EstimateFileNames[std::size_t(slot)] : QString();
    const QString display = startup::GetEstimateFileName(slot);
    if (working.compare(display, Qt::CaseInsensitive) != 0)
        return Text(4133) + gap + working + gap + display + gap + refresh + gap + Text(6015);
    return Text(4083) + gap + refresh + gap + Text(6015);
}

} // namespace mainwindow
