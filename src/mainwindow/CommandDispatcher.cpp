#include "mainwindow/CommandDispatcher.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/SupplierConfigurations.h"
#include "attachments/WebDatabaseUpdate.h"
#include "database/ArticleBaseConverter.h"
#include "database/BufferDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "estimate/nomenclature/NomenclatureCommands.h"
#include "estimatefile/AdvancedCache.h"
#include "estimatefile/CacheContents.h"
#include "estimatefile/DefaultFile.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/RecentFiles.h"
#include "exchange/cad/CadExportCommand.h"
#include "exchange/excel/ArraysExport.h"
#include "exchange/excel/Macro.h"
#include "exchange/excel/MacroWindow.h"
#include "exchange/excel/RunExcelMacro.h"
#include "exchange/excel/SheetExport.h"
#include "exchange/scribe/EvolState.h"
#include "exchange/scribe/ScribeExport.h"
#include "exchange/scribe/ScribeOrder.h"
#include "exchange/word/DocumentGeneration.h"
#include "exchange/word/MailMerge.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentWindow.h"
#include "mainwindow/ArchiveCommands.h"
#include "mainwindow/DiscountCommands.h"
#include "mainwindow/DispatchContext.h"
#include "mainwindow/EditTaskCommands.h"
#include "mainwindow/FollowUpCommand.h"
#include "mainwindow/FormatCommands.h"
#include "mainwindow/HelpCommands.h"
#include "mainwindow/InternetCommands.h"
#include "mainwindow/LinkCommands.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/NewEstimate.h"
#include "mainwindow/OrderingCommand.h"
#include "mainwindow/PrintCommands.h"
#include "mainwindow/ProgressCommands.h"
#include "mainwindow/RepairCommands.h"
#include "mainwindow/SharingCommands.h"
#include "mainwindow/URLCalls.h"
#include "options/OptionForm.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/Presentation.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "toolbars/Customize.h"
#include "toolbars/EstimateToolState.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/BasePrefixes.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <array>
#include <cmath>
#include <iterator>
#include <optional>

namespace mainwindow {

using startup::Text;

namespace {

using Handler = void (*)(const Command&);

// The wording of the answer of a command whose owner is not built yet.
constexpr int CommandNotAvailableText = 9926;
// The Calculator tool: none installed; one that could not be started (its path follows).
constexpr int NoCalculatorText = 8740;
constexpr int CalculatorFailedText = 8741;
// The Undo tool's wording after a parts-list import: the import tool's caption.
constexpr int ImportSchemelectUndoText = 104;
constexpr int RefreshLinesUndoText = 4660;
// The Undo tool's wording after a rows import: the import tool's caption.
constexpr int InsertXLArticlesUndoText = 303;
// The Undo tool's wording after a look-up by base prefix: the tool's caption.
constexpr int ReplaceByReferenceUndoText = 5777;
// The Undo tool's wording after a clear of the bordereau.
constexpr int BordereauClearUndoText = 2315;

// A command and, for one an estimate window carries out, what the window must offer.
struct CommandEntry {
    CommandEntry() = default;
    template <class Run>
    CommandEntry(Run handler, std::optional<startup::WindowCommand> need = std::nullopt) : run(handler), needs(need)
    {
    }
    Handler run = nullptr; // null: the tool only stands in the menus
    std::optional<startup::WindowCommand> needs;
    const char* builtIn = nullptr; // the views where it is built; elsewhere the tool stays disabled

    bool builtInView(const QString& view) const { return !builtIn || ViewIsOneOf(view, builtIn); }
    // false: what the command needs is not set up, the tool stays disabled
    bool (*setUp)() = nullptr;
};

// The row of a tool that only stands in the menus.
CommandEntry MenuOnly()
{
    return {};
}

// The row of a command built in the views `letters` only.
CommandEntry BuiltIn(const char* letters, CommandEntry entry)
{
    entry.builtIn = letters;
    return entry;
}

// The row of a command whose tool is enabled only while `setUp` answers true.
CommandEntry WhenSetUp(bool (*setUp)(), CommandEntry entry)
{
    entry.setUp = setUp;
    return entry;
}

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

// An item of the minute's File menu, in view M, after the undo point is closed.
void MinuteFileItem(const Command& c, qint16 index)
{
    if (!c.in("M") || !c.window)
        return;
    c.closeUndoPoint();
    c.as<minute::MinuteCommands>().MMnuFileItem_Click(index);
}

// The minute saves through its own File menu, the environment after writing its workbook back.
void SaveCommand(const Command& c)
{
    if (c.in("ATB"))
        c.fileItem(4);
    else if (c.in("M"))
        MinuteFileItem(c, 4);
    else if (c.in("E") && c.window)
        c.as<environment::EnvironmentCommands>().ErecordMnu_Click();
}

void SaveAsCommand(const Command& c)
{
    if (c.in("AB"))
        c.fileItem(5);
    else if (c.in("M"))
        MinuteFileItem(c, 5);
    else if (c.in("E") && c.window)
        c.as<environment::EnvironmentCommands>().ESaveAS();
}

// A highlighter tool: colour (0 the eraser), marker icon and the text of its undo point in the minute.
template <int Colour, int Icon, int UndoText> void HighlighterCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("M"))
        c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(UndoText));
    c.as<sheetcommands::SheetCommands>().SetStabilo(qint16(Colour), qint16(Icon));
}

// "ID_MarquageauStabilo": the highlighter mode follows the tool, except in a minute whose
// priced lines are painted in a marker's colour, where the tool is released again.
void HighlighterModeCommand(const Command& c)
{
    const auto* owner = c.find<toolbars::ToolStateWindow>();
    if (!c.in("M") || !owner || owner->ToolState().Minute.SurlinedPVLines < 1) {
        toolbars::UpdateMenusForCurrentView(0);
        return;
    }
    ui::MsgBox(Text(3883) + QStringLiteral("\n\n") + Text(1729), ui::vbInformation, Text(4596));
    startup::Globals& g = startup::G();
    const bool ready = g.MenusReady;
    g.MenusReady = false;
    if (toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_MarquageauStabilo")))
        tool->setState(0);
    g.MenusReady = ready;
    c.window->GiveFocusTOActiveControl();
}

// The bold, italic and underline tools, by the tool's state after the click: in view M
// the style of the selected minute lines after an undo point, elsewhere the cells'.
enum FontTool { BoldTool, ItalicTool, UnderlineTool };
template <FontTool Style> void FontToolCommand(const Command& c)
{
    static constexpr std::array<const char*, 3> Ids{"ID_Bold", "ID_Italic", "ID_Underline"};
    static constexpr std::array<int, 3> UndoTexts{3050, 3640, 6118};
    static constexpr std::array<const char*, 3> Codes{"BOLD", "ITALIC", "UNDERLINE"};
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QLatin1String(Ids[Style]));
    if (!c.window || !tool)
        return;
    const bool pressed = tool->state() != 0;
    if (!c.in("M")) {
        c.as<sheetcommands::SheetCommands>().TheToolFormat(QLatin1String(pressed ? "" : "NO") +
                                                           QLatin1String(Codes[Style]));
        return;
    }
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(UndoTexts[Style]));
    const qint16 on = pressed ? 1 : 0;
    c.as<minute::MinuteFormatCommands>().MinuteSetFont(Style == ItalicTool ? on : -1, Style == BoldTool ? on : -1,
                                                       Style == UnderlineTool ? on : -1);
}

// The alignment tools: 0 left, 1 right, 2 centred, 3 centred across the selection.
template <int Index> void AlignCommand(const Command& c)
{
    if (c.window)
        c.as<sheetcommands::SheetCommands>().ToolAlign(qint16(Index));
}

// "ID_Afficherlagrille": the grid of the view's sheet shown while the tool is pressed.
void GridLinesCommand(const Command& c)
{
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_Afficherlagrille"));
    if (!c.window || !tool)
        return;
    const qint16 show = tool->state() != 0 ? -1 : 0;
    if (c.in("AB"))
        c.as<sheetcommands::SheetCommands>().SheetShowGridLines(show);
    else if (c.in("MN"))
        c.as<minute::MinuteFormatCommands>().MinShowGridLines(show);
    else
        return;
    if (auto* nomenclature = c.find<toolbars::NomenclatureRegrouping>(); nomenclature && c.in("N"))
        nomenclature->StopAndRegroupNomenclature();
    toolbars::UpdateMenusForCurrentView(0);
}

// "ID_Modeligne", "ID_TakeEnvirIntoAccount": the nomenclature's line mode (which shows the lines
// ungrouped) and its hat minute follow the pressed tool; the view is built again.
template <bool LineMode> void NomenclatureSwitchCommand(const Command& c)
{
    auto* owner = c.find<toolbars::ToolStateWindow>();
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(LineMode ? QStringLiteral("ID_Modeligne")
                                                                       : QStringLiteral("ID_TakeEnvirIntoAccount"));
    if (!owner || !tool || !c.in("N"))
        return;
    toolbars::NomenclatureSettings settings = owner->ToolState().Nomenclature;
    (LineMode ? settings.NomRowMode : settings.NomTakeEnvirIntoAccount) = tool->state() != 0;
    if (LineMode && settings.NomRowMode)
        settings.NomGroupTheRows = 0;
    owner->SetNomenclatureSettings(settings);
    if (auto* nomenclature = c.find<toolbars::NomenclatureRegrouping>())
        nomenclature->StopAndRegroupNomenclature();
    toolbars::UpdateMenusForCurrentView(0);
}

// "ID_RefreshNOM": the nomenclature built again from every minute.
void RefreshNomenclatureCommand(const Command& c)
{
    if (auto* nomenclature = c.find<toolbars::NomenclatureRegrouping>(); nomenclature && c.in("N"))
        nomenclature->RefreshTheNoms();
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
        c.as<environment::EnvironmentCommands>().GoDirectlyToEnviron(qint16(Page));
}

// "ID_Iteration": the environment's iteration limits, in view E.
void IterationCommand(const Command& c)
{
    if (c.in("E"))
        c.as<environment::EnvironmentCommands>().DefineIterations();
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

// "ID_Gestiondesdevis...": the Tools menu of the estimate (A T B) or of the environment
// (E); in the minute after its pending changes are committed.
void QuotationManagementCommand(const Command& c)
{
    if (c.in("M"))
        c.closeUndoPoint();
    if (c.in("ATBME"))
        c.toolsItem(1);
}

// "ID_Variablesd'environnement": the environment's Tools menu in view E.
void EstimateVariablesCommand(const Command& c)
{
    if (!c.window || c.in("X"))
        return;
    if (c.in("E"))
        c.as<environment::EnvironmentCommands>().EMnuToolsItem_Click(startup::EnvironToolsVariablesItem);
    else
        c.as<environment::EnvironmentCommands>().ShowEstimateVariablesDialog();
}

void EnvironImportCSVCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.as<environment::EnvironmentCommands>().ImportCSVIntoEnviron();
}

void EnvironLoadCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.as<environment::EnvironmentCommands>().LoadEnvironFromEstimate();
}

// "ID_Chargerparametres": parameters from another estimate, in views A, B, E and M.
void LoadParametersCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("M")) {
        c.closeUndoPoint();
        startup::G().DialogValue10 = 0;
        c.as<minute::MinuteCommands>().MMnuVentilItem_Click(8);
    } else if (c.in("ABE")) {
        c.as<minute::MinuteCommands>().MnuVentilItem_Click(8);
    }
}

// "ID_Effacer": the Delete key on the task sheet (A) or the minute (M), the bordereau's clear
// after an undo point (B), the environment's clear (E).
void DeleteCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("AM")) {
        c.window->PressDeleteKey();
    } else if (c.in("B")) {
        c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(BordereauClearUndoText));
        c.as<sheetcommands::BordereauPriceCommands>().DeleteMnu_Click();
    } else if (c.in("E")) {
        c.as<environment::EnvironmentCommands>().EDeleteMnu_Click();
    }
}

void EnvironClearAllCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.as<environment::EnvironmentCommands>().ClearAllData();
}

// A command of the environment view, through its window.
template <void (environment::EnvironmentCommands::*Run)()> void EnvironCommand(const Command& c)
{
    if (c.window && c.in("E"))
        (c.as<environment::EnvironmentCommands>().*Run)();
}

// A command of the bordereau in view B, its environment twin in view E: the format dialogs,
// "ID_Inserer" and "ID_Detruire" (whole rows or columns of the bordereau, the environment's cells).
template <void (sheetcommands::SheetCommands::*Bill)(), void (environment::EnvironmentCommands::*Environ)()>
void BordereauOrEnvironCommand(const Command& c)
{
    if (c.window && c.in("B"))
        (c.as<sheetcommands::SheetCommands>().*Bill)();
    else
        EnvironCommand<Environ>(c);
}

// "ID_Chart", "ID_InsertCheckBox", "ID_InsertListBox": a chart or a control drawn on the
// environment's sheet.
template <startup::SheetObjectParm Parm> void EnvironObjectCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.as<environment::EnvironmentCommands>().InsertANewChart(Parm);
}

// "ID_Allera": the estimate workbook's Go To in view B, the environment's in view E.
void GotoCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("B"))
        c.as<bordereau::WorkbookCommands>().GotoMnu_Click();
    else if (c.in("E"))
        c.as<environment::EnvironmentCommands>().EGotoMnu_Click();
}

// "ID_Definirunnom": the estimate workbook's names in views A and B, the environment's in view E.
void DefineNameCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("AB"))
        c.as<bordereau::WorkbookCommands>().NameMnu_Click();
    else if (c.in("E"))
        c.as<environment::EnvironmentCommands>().ENameMnu_Click();
}

// "ID_RemoveFlagProgress": after two confirmations the estimate goes back into quotation management.
void RemoveProgressFlagCommand(const Command& c)
{
    auto* owner = c.find<toolbars::ToolStateWindow>();
    if (c.in("X") || !owner)
        return;
    for (const int question : {8248, 8250})
        if (ui::MsgBox(Text(question) + QStringLiteral("\n\n") + Text(8249),
                       ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) != ui::vbYes)
            return;
    owner->ReturnToManagement();
    c.window->SetNeedToSave();
    toolbars::UpdateMenusForCurrentView(0);
}

void RecordToManagementCommand(const Command& c)
{
    if (c.window && !c.in("X"))
        c.window->MenuRecordToManagement();
}

// "ID_RemoveDeclaration": the Tools menu of the estimate or of the environment; in the
// minute after its pending changes are committed.
void RemoveDeclarationCommand(const Command& c)
{
    if (!c.in("ABME") || !c.window)
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    c.toolsItem(2);
    toolbars::UpdateMenusForCurrentView(0);
    c.window->SetNeedToSave();
}

void DevelopAllBranchesCommand(const Command& c)
{
    if (c.in("AB") && c.window)
        c.as<tasks::TaskCommands>().MnuEditItemDevelop_Click();
}

// The minute's undo point; in views A, B and E, the last request run.
void UndoCommand(const Command& c)
{
    if (c.in("MABE") && c.window)
        c.as<startup::MinuteUndo>().RollBackTheTrans();
}

// "ID_PresMinutes": the column definer of the minute or the nomenclature.
void PresentationCommand(const Command& c)
{
    if (!c.in("MN") || !c.window)
        return;
    startup::G().DialogParam1 = c.in("N") ? QStringLiteral("NOMS") : QString();
    c.closeUndoPoint();
    c.as<minute::MinuteCommands>().ShowMinutePresentationDialog();
}

// An item of the minute's Edit menu, which only the minute view shows.
void SelectAllMinuteCommand(const Command& c)
{
    if (c.window && c.in("M"))
        c.as<minute::MinuteCommands>().SelectAllMinute();
}

// In any view: the group level of the lines selected in the minute sheet.
template <bool Increment> void GroupLevelCommand(const Command& c)
{
    if (c.window)
        c.as<minute::MinuteCommands>().ChangeMinuteGroupLevel(Increment);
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

// The Data menu's items: 1 the price update from the article bases, 101 the fast
// update, 2 the extraction of lines into a new article base.
template <qint16 Item> void PriceUpdateCommand(const Command& c)
{
    if (c.in("ABE"))
        c.dataItem(Item);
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

// The calculation commands: the task and bordereau views' Calc menu, the
// minute's own after its undo point is closed, the environment's own.
template <bordereau::CalcCommand Index> void CalcCommand(const Command& c)
{
    const auto item = qint16(Index); // the minute and environment menus number these items alike
    if (c.window && c.in("AB")) {
        c.as<bordereau::PricingCommands>().MnuCalcItem_Click(item);
    } else if (c.window && c.in("M")) {
        c.closeUndoPoint();
        c.as<minute::MinuteCommands>().MMnuCalcItem_Click(item);
    } else if (c.window && c.in("E")) {
        c.as<environment::EnvironmentCommands>().EMnuCalcItem_Click(item);
    }
}

// View M: the current line's values carried over the estimate, after an undo point.
void CarryOverCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(5830));
    c.as<minute::MinuteCommands>().MMnuCalcItem_Click(13);
}

// View M: every minute shown again, after the undo point is closed.
void ShowAllMinutesCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    c.closeUndoPoint();
    c.as<minute::MinuteCommands>().MmnuScreenItem_Click(11);
}

// The automatic modifications: the Calc menu of the view; in view M after an undo point.
void AutomaticModificationsCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("AB")) {
        c.as<bordereau::PricingCommands>().MnuCalcItem_Click(11);
    } else if (c.in("E")) {
        c.as<environment::EnvironmentCommands>().EMnuCalcItem_Click(11);
    } else if (c.in("M")) {
        c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(4737));
        c.as<minute::MinuteCommands>().MMnuCalcItem_Click(11);
    }
}

// View M: the next minute line breaking the rules chosen, after the undo point is closed.
void AnomalySearchCommand(const Command& c)
{
    if (c.window && c.in("AB")) {
        c.as<bordereau::AnomalyCommands>().TroublesBordereau();
        return;
    }
    if (!c.window || !c.in("M"))
        return;
    c.closeUndoPoint();
    c.as<minute::MinuteCommands>().MMnuCalcItem_Click(12);
}

// View M: the group details folded away while the tool is down, shown again when it is up.
void GroupedDisplayCommand(const Command& c)
{
    if (!c.window || !c.in("M"))
        return;
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_Masquerledetaildesgroupes"));
    c.as<minute::MinuteToolCommands>().ShowTheRowsGrouped(tool && tool->state() != 0);
}

// "ID_PremiereLigne": the minute shows the bordereau's first line in full while the tool is pressed.
void FullBordereauLineCommand(const Command& c)
{
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_PremiereLigne"));
    if (c.window && tool)
        c.as<minute::MinuteToolCommands>().ShowFullBordereauLine(tool->state() != 0);
}

// "ID_HideNonQtyRows": the minute's lines without quantity hidden while the tool is pressed.
void HideLinesCommand(const Command& c)
{
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_HideNonQtyRows"));
    if (c.window && tool)
        c.as<minute::MinuteToolCommands>().HideLinesWithoutQuantity(tool->state() != 0);
}

// "ID_HiddenRows", the label shown while lines are hidden: a click acts as one on the tool
// (its change of state reaches HideLinesCommand).
void ShowHiddenLinesCommand(const Command& c)
{
    if (toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(QStringLiteral("ID_HideNonQtyRows")))
        tool->setState(1 - tool->state());
}

// A price tool of the task and bordereau views: its state after the click gives the item.
template <qint16 Pressed, qint16 Released> void PriceToolCommand(const Command& c, const QString& id)
{
    const toolbar::Tool* tool = c.frame.SSToolBarsMDITR->tool(id);
    if (c.window && tool && c.in("AB"))
        c.as<bordereau::PricingCommands>().ModeSelected(tool->state() != 0 ? Pressed : Released);
}

// The whole-estimate commands on forced prices, in the task and bordereau views.
template <qint16 Index> void RemoveForcedPricesCommand(const Command& c)
{
    if (c.window && c.in("AB"))
        c.as<bordereau::PricingCommands>().MnuSubEditItem_Click(Index);
}

// The bookmark tools, in view M.
template <void (tasks::BookmarkCommands::*Run)()> void BookmarkCommand(const Command& c)
{
    if (c.window && c.in("M"))
        (c.as<tasks::BookmarkCommands>().*Run)();
}

void HatMinuteCommand(const Command& c)
{
    if (c.window && c.in("ABEM"))
        c.as<minute::MinuteCommands>().OpenHat();
}

void KillOptionsCommand(const Command& c)
{
    if (c.window && c.in("AB"))
        c.as<bordereau::PricingCommands>().MnuEditItemKillOptions_Click();
}
template <bool Incidences> void FreezePricesCommand(const Command& c)
{
    if (c.window && c.in("AB"))
        c.as<bordereau::PricingCommands>().FreezePrices(Incidences);
}

// The bordereau coefficients dialog; in the minute view after an undo point.
void BordereauCoefficientsCommand(const Command& c)
{
    if (!c.window || !c.in("ABEM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    c.as<bordereau::PricingCommands>().Command2_Click();
}

void FreezeCoefficientsCommand(const Command& c)
{
    if (c.window && c.in("E"))
        c.as<environment::CoefficientFreezeCommands>().FreezeCalculatedCoefficients();
}

// A cell bound to an estimate variable: the environment's in view E, the bordereau's in view B.
void WriteVariableCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("E"))
        c.as<environment::EnvironmentCommands>().WriteVariableInEnv();
    else if (c.in("B"))
        c.as<bordereau::PricingCommands>().WriteVariableInBordereau();
}

// The repair: the save with a reindex, then the environment's formats from the master.
void RepairCommand(const Command& c)
{
    SaveByCommandCommand<true>(c);
    if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow(); window && !c.in("X"))
        CommandsOf<environment::EnvironmentCommands>(window).RepairEnvironFromMaster();
}

// In the minute view, the base of the current line; elsewhere the chooser.
void AccessDataCommand(const Command& c)
{
    if (c.in("M")) {
        if (c.window)
            c.as<minute::MinuteToolCommands>().CallTheArticleBase();
        return;
    }
    database::G().DataFileKindFilter = QStringLiteral("ANY");
    transfer::OpenDatabaseWindow(QString(), false, &c.frame);
}

using StructureEdit = void (tasks::TaskCommands::*)();

// A structure change of the task tree in views A and B: refused while the
// estimate locks its structure; afterwards the estimate workbook is checked
// against the records and rebuilt when it no longer follows them.
void RunStructureEdit(const Command& c, StructureEdit edit, bool checked)
{
    if (!c.in("AB") || !c.window)
        return;
    if (checked && c.as<tasks::TaskCommands>().StructureIsLocked()) {
        ui::MsgBox(Text(1437) + QStringLiteral("\r\r") + Text(6954), ui::vbExclamation, Text(6164));
        return;
    }
    (c.as<tasks::TaskCommands>().*edit)();
    if (auto& records = c.window->FindOrDefault<startup::TaskRecordsService>();
        checked && records.CheckBordereauMatchesTree(true))
        records.ReindexCurrentFile(-1, 0, 0);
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

// In the reorganise view the new-task tool adds a node to the tree, applied on leaving the view.
void NewTaskCommand(const Command& c)
{
    if (c.in("T") && c.window)
        c.as<tasks::ReorganiseCommands>().NewTaskTreeView();
    else
        RunStructureEdit(c, &tasks::TaskCommands::NewTask, true);
}

// In the reorganise view the delete tool only marks the task for deletion.
void DeleteTaskCommand(const Command& c)
{
    if (c.in("T") && c.window)
        c.as<tasks::ReorganiseCommands>().DeleteTree();
    else
        RunStructureEdit(c, &tasks::TaskCommands::MnuEditItemKillTask_Click, true);
}

// "ID_SpecMsWord" and "ID_TextSpreadFunctions" always carry one state: the clicked tool's
// state goes to its twin (with MenusReady off, so that no command runs for that change);
// then, with an estimate open, the tools that depend on them follow.
template <bool FromSpec> void WordTwinCommand(const Command& c)
{
    const QString spec = QStringLiteral("ID_SpecMsWord");
    const QString functions = QStringLiteral("ID_TextSpreadFunctions");
    toolbar::ToolBarModel& model = *c.frame.SSToolBarsMDITR;
    const toolbar::Tool* clicked = model.tool(FromSpec ? spec : functions);
    toolbar::Tool* twin = model.tool(FromSpec ? functions : spec);
    if (!clicked || !twin)
        return;
    startup::Globals& g = startup::G();
    const bool ready = g.MenusReady;
    g.MenusReady = false;
    twin->setState(clicked->state());
    g.MenusReady = ready;
    if (c.window)
        toolbars::UpdateMenusForCurrentView(0);
}

// The price-book database tool of the program folder; a failure to start it is silent.
void PriceBookToolCommand(const Command&)
{
    if (shell::StartProgram(startup::G().ProgramFolder + QStringLiteral("RA6Dozi.exe")))
        QCoreApplication::processEvents();
}

// The task sheet's first nine columns back to their widths of a new estimate (in 1/256 of a
// character); the estimate then needs a save.
void DefaultTaskWidthsCommand(const Command& c)
{
    constexpr int taskSheet = 1;
    constexpr int widths[] = {2560, 12800, 2560, 2560, 3840, 3840, 2560, 3840, 3840};
    sheet::SheetView* view = c.window && c.in("A") ? c.window->F1Book1(0) : nullptr;
    if (!view)
        return;
    sheet::Sheet& tasks = view->workbook().sheet(taskSheet);
    for (int col = 1; col <= int(std::size(widths)); ++col)
        tasks.setColWidthChars256(col, col, widths[col - 1]);
    c.window->SetNeedToSave();
}

// An item of the minute's Edit menu, in view M, after an undo point labelled with text `Label`.
template <qint16 Item, int Label> void MinuteEditCommand(const Command& c)
{
    if (!c.in("M") || !c.window)
        return;
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(Label));
    c.as<minute::MinuteCommands>().MMnuEditItem_Click(Item);
}

// "ID_InsererAvant" and "ID_Detruireligne_Minutes": whole rows or columns of the bordereau
// (B), the minute's Edit item `Item` after an undo point (M).
template <void (sheetcommands::SheetCommands::*Bordereau)(), qint16 Item, int Label>
void LinesOfSheetCommand(const Command& c)
{
    if (c.window && c.in("B"))
        (c.as<sheetcommands::SheetCommands>().*Bordereau)();
    else
        MinuteEditCommand<Item, Label>(c);
}

// Cut, copy and paste: one value of the task sheet in view A (none for a cut), the cells of
// the bordereau in view B, the minute's Edit item in view M, the environment's command in view E,
// cells and lines of the nomenclature in view N (none for a cut).
template <qint16 Item, int Label, void (sheetcommands::SheetCommands::*Tasks)(),
          void (sheetcommands::SheetCommands::*Bordereau)(), void (environment::EnvironmentCommands::*Environ)(),
          void (nomview::NomenclatureCommands::*Nomenclature)() = nullptr>
void ClipboardCommand(const Command& c)
{
    if (c.in("A") && c.window) {
        if constexpr (Tasks != nullptr)
            (c.as<sheetcommands::SheetCommands>().*Tasks)();
    } else if (c.in("N") && c.window) {
        if constexpr (Nomenclature != nullptr)
            (c.as<nomview::NomenclatureCommands>().*Nomenclature)();
    } else if (c.in("B") && c.window) {
        (c.as<sheetcommands::SheetCommands>().*Bordereau)();
    } else if (c.in("E") && c.window) {
        (c.as<environment::EnvironmentCommands>().*Environ)();
    } else {
        MinuteEditCommand<Item, Label>(c);
    }
}

// "ID_Collerunnom...": a defined name pasted into the bordereau in view B, the environment's in view E.
void PasteNameCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("B"))
        c.as<sheetcommands::SheetCommands>().BpasteNameMnu_Click();
    else if (c.in("E"))
        c.as<environment::EnvironmentCommands>().EpasteNameMnu_Click();
}

// A CAD parts list into the minute, after an undo point of its own.
void RefreshLinesCommand(const Command& c)
{
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(RefreshLinesUndoText));
    c.as<minute::MinuteToolCommands>().RefreshSelectedLines();
}

// Lines written out to the bases: the pending undo point closed first, Undo disabled.
template <qint16 Item> void MinuteDataCommand(const Command& c)
{
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(-1, QString());
    c.as<minute::MinuteToolCommands>().MMnuDataItem_Click(Item);
}

void ImportSchemelectCommand(const Command& c)
{
    if (!c.in("M") || !c.window)
        return;
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(ImportSchemelectUndoText));
    c.as<minute::MinuteToolCommands>().ImportSchemelectPartsList();
}

// A CAD parts list of the selected minute rows or task branch.
template <void (cad::CadCommands::*Export)()> void CadExportCommand(const Command& c)
{
    if (c.window && c.in("MNAB"))
        (c.as<cad::CadCommands>().*Export)();
}

// A minute line's attachment command, in view M.
template <void (minute::LineAttachmentCommands::*Run)()> void LineAttachmentCommand(const Command& c)
{
    if (c.window && c.in("M"))
        (c.as<minute::LineAttachmentCommands>().*Run)();
}

// The leaf tasks exported to the scribe program, in view M once the undo point is closed.
void ScribeExportCommand(const Command& c)
{
    if (!c.window || !c.in("ABEM"))
        return;
    if (c.in("M"))
        c.closeUndoPoint();
    c.as<scribe::ScribeCommands>().ScribeExternal();
}

// The service order form, in any view.
void ScribeOrderCommand(const Command& c)
{
    scribe::ScribeOrder form(&c.frame);
    database::RunModal(form);
}

// The selected minute lines looked up by base prefix after an undo point of their own;
// without any prefix the user is asked to define them.
void ReplaceByReferenceCommand(const Command& c)
{
    if (!c.in("M") || !c.window)
        return;
    if (!transfer::BasePrefixesDefined())
        return transfer::AskForBasePrefixes(&c.frame);
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(ReplaceByReferenceUndoText));
    c.as<minute::MinuteToolCommands>().ReplaceSelectedLinesFromBases(false, false);
}

// Workbook rows into the minute, after an undo point of their own.
void InsertXLArticlesCommand(const Command& c)
{
    if (!c.in("M") || !c.window)
        return;
    c.as<startup::MinuteUndo>().CommitAndBeginTrans(0, Text(InsertXLArticlesUndoText));
    c.as<minute::MinuteImportCommands>().StartExcelArticlesImport();
}

// A scribe exchange file made a new estimate, which is then opened.
void ImportScribeCommand(const Command& c)
{
    if (c.in("M"))
        c.closeUndoPoint();
    const bool built = estimatefile::ImportScribeFile([&c] {
        scribe::EvolState window(&c.frame);
        database::RunModal(window);
    });
    if (!built)
        return;
    c.frame.ForConfigurationDirectCall = false;
    c.frame.MnuFileItem_Click(100);
}

// Find in the task sheet and the bordereau, in the minutes (the undo point is closed, not taken)
// or in the environment.
void FindCommand(const Command& c)
{
    if (!c.window)
        return;
    if (c.in("AB")) {
        c.as<bordereau::WorkbookCommands>().FindMnu_Click();
    } else if (c.in("E")) {
        c.as<environment::EnvironmentCommands>().EFindMnu_Click();
    } else if (c.in("M")) {
        c.closeUndoPoint();
        c.as<minute::MinuteCommands>().MMnuEditItem_Click(19);
    } else if (c.in("N")) {
        c.as<nomview::NomenclatureCommands>().FindInNomenclature();
    }
}

// "ID_Catalog": the supplier's catalogue page of the current line's article, in views M and N.
void CatalogueCommand(const Command& c)
{
    if (!c.window || !c.in("MN"))
        return;
    if (const std::optional<nomview::CatalogueQuery> query =
            c.as<nomview::NomenclatureCommands>().OpenWebCatalogueForLine())
        OpenSupplierCatalogue(query->manufacturer, query->reference, query->date);
}

// "ID_Reporterlesvaleurs": the current line's values carried to its article's lines, in view N.
void CarryValuesBackCommand(const Command& c)
{
    if (c.window && c.in("N"))
        c.as<nomview::NomenclatureCommands>().ReportValuesCommand();
}

// "ID_Exportverssystemedecommande": the supplier order of the nomenclature, in view N.
void SupplierOrderCommand(const Command& c)
{
    if (c.window && c.in("N"))
        c.as<nomview::NomenclatureCommands>().ExportToNomOrder();
}

// The macro window and the macro tools run on an estimate, outside the reorganise view.
constexpr const char* MacroViews = "ABMNEH";

template <int Slot> void MacroCommand(const Command&)
{
    excel::RunExcelMacro(Slot);
}

// The arrays of the current task, from the task sheet or the bordereau.
void ArraysExportCommand(const Command& c)
{
    if (c.window && c.in("AB"))
        c.as<excel::ArraysCommands>().ExportArraysToExcel();
}

// The view's sheet as a workbook opened in the office program; the exported sheet control
// gets its selection back. The environment goes out through its window.
void WorkSheetExportCommand(const Command& c)
{
    if (auto* environment = c.find<excel::MacroEnvironment>(); environment && c.in("E")) {
        environment->XportToExcel();
        return;
    }
    sheet::SheetView* control = c.window ? c.window->F1Book1(c.in("AB") ? 0 : 2) : nullptr;
    if (!control || !c.in("ABMN"))
        return;
    sheet::Sheet& shown = control->workbook().current();
    const sheet::Selection kept = shown.selection();
    QString path;
    excel::ExportSheetToExcel(control->workbook(), path);
    QCoreApplication::processEvents();
    shown.setSelection(kept);
}

// The desktop's calculator, started beside the program.
void CalculatorCommand(const Command&)
{
    const QString calculator = shell::DesktopCalculator();
    if (calculator.isEmpty())
        ui::MsgBox(Text(NoCalculatorText), ui::vbExclamation);
    else if (!shell::StartProgram(calculator))
        ui::MsgBox(Text(CalculatorFailedText) + QLatin1Char(' ') + calculator, ui::vbExclamation);
}

// The article-base converter, handed the current estimate's vocabularies.
void ArticleBaseConverterCommand(const Command& c)
{
    auto* file = c.find<estimatefile::EstimateFileWindow>();
    database::RunArticleBaseConverter(file ? file->WindowOptions().MasterMoney : QString());
}

bool ArticleBaseConverterSetUp()
{
    return !database::ArticleBaseConverterProgram().isEmpty();
}

// The estimate's text document in views A, B, M, N, E and T, once the word processor is usable.
word::WordDocumentWindow* TextDocumentOf(const Command& c)
{
    auto* document = c.in("ABMNET") ? c.find<word::WordDocumentWindow>() : nullptr;
    return document && word::IsWordVersionSupported(false) ? document : nullptr;
}

// Opens the estimate's text document; an estimate without one gets it made from the
// master template, with the options asked as for a new document.
void OpenWordDocumentCommand(const Command& c)
{
    if (word::WordDocumentWindow* document = TextDocumentOf(c))
        word::OpenEstimateWordDocument(*document, false);
}

void RefreshWordDocumentCommand(const Command& c)
{
    if (word::WordDocumentWindow* document = TextDocumentOf(c)) {
        if (word::HasEstimateWordDocument(*document))
            word::RefreshEstimateWordDocument(*document, c.in("M"));
        else
            word::ShowNoWordDocumentMessage();
    }
}

// The quotation letter merged from a template the user picks.
void QuotationLetterCommand(const Command& c)
{
    word::WordDocumentWindow* document = TextDocumentOf(c);
    if (!document)
        return;
    bool cancelled = false;
    word::MailMergeQuotationDocument(word::QuotationLetterEstimate(*document), QString(),
                                     QStringLiteral("TRWORDFS.xlsx"), cancelled);
    document->WordBase().GiveFocusTOActiveControl();
}

void DiscardWordDocumentCommand(const Command& c)
{
    if (word::WordDocumentWindow* document = TextDocumentOf(c))
        word::RemoveEstimateWordDocument(*document);
}

// The glossary takes its own undo point.
void MinuteGlossaryCommand(const Command& c)
{
    if (c.in("M") && c.window)
        c.as<minute::MinuteCommands>().MMnuEditItem_Click(11);
    else if (c.in("N") && c.window)
        c.as<nomview::NomenclatureCommands>().WriteRowToGlossary();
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
        {QStringLiteral("ID_Save"), BuiltIn("ATBME", {&SaveCommand, WindowCommand::Save})},
        {QStringLiteral("ID_SAVE_AS"), BuiltIn("ABME", {&SaveAsCommand, WindowCommand::SaveAs})},
        // Edit
        {QStringLiteral("ID_Developpertouteslesbranches"),
         {&DevelopAllBranchesCommand, WindowCommand::DevelopBranches}},
        {QStringLiteral("ID_Nouveauposte"), {&NewTaskCommand, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Nouveausous-poste"),
         {&CheckedStructureCommand<&tasks::TaskCommands::NewUnderTask>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Detruireposte"), {&DeleteTaskCommand, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Couperunposteouunebranche"),
         {&CheckedStructureCommand<&tasks::TaskCommands::MnuEditItemCut_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Copierunposteouunebranche"),
         {&StructureCommand<&tasks::TaskCommands::MnuEditItemCopy_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Collerunposteouunebranche"),
         {&CheckedStructureCommand<&tasks::TaskCommands::MnuEditItemPaste_Click>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_RenumAllTasks"),
         {&StructureCommand<&tasks::TaskCommands::Renumerote>, WindowCommand::TaskStructure}},
        {QStringLiteral("ID_Annuler"), {&UndoCommand, WindowCommand::MinuteUndo}},
        {QStringLiteral("ID_PresMinutes"), {&PresentationCommand, WindowCommand::MinutePresentation}},
        {QStringLiteral("ID_IncrementGroup"), {&GroupLevelCommand<true>, WindowCommand::MinuteGroupLevel}},
        {QStringLiteral("ID_DecrementGroup"), {&GroupLevelCommand<false>, WindowCommand::MinuteGroupLevel}},
        {QStringLiteral("ID_Cut"),
         BuiltIn("BME", {&ClipboardCommand<3, 1832, nullptr, &sheetcommands::SheetCommands::CutMnu_Click,
                                           &environment::EnvironmentCommands::ECutMnu_Click>,
                         WindowCommand::SheetClipboard})},
        {QStringLiteral("ID_Copy"),
         {&ClipboardCommand<
              4, 1814, &sheetcommands::SheetCommands::CopyAValueIn1, &sheetcommands::SheetCommands::CopyMnu_Click,
              &environment::EnvironmentCommands::ECopyMnu_Click, &nomview::NomenclatureCommands::CopyInNomenclature>,
          WindowCommand::SheetClipboard}},
        {QStringLiteral("ID_ButtonCopy"),
         {&ClipboardCommand<
              22, 1814, &sheetcommands::SheetCommands::CopyAValueIn1, &sheetcommands::SheetCommands::CopyMnu_Click,
              &environment::EnvironmentCommands::ECopyMnu_Click, &nomview::NomenclatureCommands::CopyInNomenclature>,
          WindowCommand::SheetClipboard}},
        {QStringLiteral("ID_Paste"),
         {&ClipboardCommand<
              5, 1626, &sheetcommands::SheetCommands::PasteAValueIn1, &sheetcommands::SheetCommands::PasteMnu_Click,
              &environment::EnvironmentCommands::EPasteMnu_Click, &nomview::NomenclatureCommands::PasteInNOM>,
          WindowCommand::SheetClipboard}},
        {QStringLiteral("ID_ButtonPaste"),
         {&ClipboardCommand<
              23, 1626, &sheetcommands::SheetCommands::PasteAValueIn1, &sheetcommands::SheetCommands::PasteMnu_Click,
              &environment::EnvironmentCommands::EPasteMnu_Click, &nomview::NomenclatureCommands::PasteInNOM>,
          WindowCommand::SheetClipboard}},
        {QStringLiteral("ID_InsererAvant"),
         {&LinesOfSheetCommand<&sheetcommands::SheetCommands::InsertMnu_Click, 7, 3613>,
          WindowCommand::BordereauLines}},
        {QStringLiteral("ID_Inserer_minutes_Button"), {&MinuteEditCommand<70, 3613>, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_Detruireligne_Minutes"),
         {&LinesOfSheetCommand<&sheetcommands::SheetCommands::KillMnu_Click, 8, 2150>, WindowCommand::BordereauLines}},
        {QStringLiteral("ID_Recopierverslebas"), {&MinuteEditCommand<9, 5696>, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_EditSelection"), {&MinuteEditCommand<29, 7791>, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_AdjustQty"), {&MinuteEditCommand<30, 7972>, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_Grouperal'impression"), {&MinuteEditCommand<13, 3061>, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_Separeral'impression"), {&MinuteEditCommand<14, 5951>, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_Rechercher"), {&FindCommand, WindowCommand::SheetFind}},
        {QStringLiteral("ID_Glossaire"), {&MinuteGlossaryCommand, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_Imprimer"), &PrintCommand},
        // Views and windows
        {QStringLiteral("ID_Gestionnairedeposte"), &ViewCommand<'A'>},
        {QStringLiteral("ID_Bordereau"), &ViewCommand<'B'>},
        {QStringLiteral("ID_Minutes"), {&ViewCommand<'M'>, WindowCommand::MinuteView}},
        // Highlighter
        {QStringLiteral("ID_GommeStabilo"), &HighlighterCommand<0, 7, 2318>},
        {QStringLiteral("ID_Bleu"), &HighlighterCommand<2, 0, 4583>},
        {QStringLiteral("ID_Jaune"), &HighlighterCommand<3, 1, 4585>},
        {QStringLiteral("ID_Mauve"), &HighlighterCommand<1, 2, 4587>},
        {QStringLiteral("ID_Orange"), &HighlighterCommand<4, 3, 4589>},
        {QStringLiteral("ID_Rose"), &HighlighterCommand<6, 4, 4591>},
        {QStringLiteral("ID_Vert"), &HighlighterCommand<5, 5, 4593>},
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
        {QStringLiteral("ID_Gestiondesdevis..."),
         BuiltIn("ATBME", {&QuotationManagementCommand, WindowCommand::ManagementWindow})},
        {QStringLiteral("ID_RecordManage"), {&RecordToManagementCommand, WindowCommand::RecordToManagement}},
        {QStringLiteral("ID_Variablesd'environnement"), {&EstimateVariablesCommand, WindowCommand::EstimateVariables}},
        {QStringLiteral("ID_ImportCSV"), {&EnvironImportCSVCommand, WindowCommand::EnvironImportCSV}},
        {QStringLiteral("ID_Effacer"), {&DeleteCommand, WindowCommand::CellClear}},
        {QStringLiteral("ID_EffacerToutENV"), {&EnvironClearAllCommand, WindowCommand::EnvironClear}},
        {QStringLiteral("ID_RemoveDeclaration"),
         BuiltIn("ABME", {&RemoveDeclarationCommand, WindowCommand::ManagementDeclaration})},
        {QStringLiteral("ID_Marchesaubordereau"), BuiltIn("AB", {&ContractBordereauCommand, WindowCommand::ToolsMenu})},
        {QStringLiteral("ID_Construireunebasemarche"), {&ContractDatabaseCommand, WindowCommand::ToolsMenu}},
        {QStringLiteral("ID_NewQuotationParms"), &NewEstimateParametersCommand},
        {QStringLiteral("ID_Recover"), [](const Command& c) { ShowDialog<estimatefile::CacheContents>(c.frame); }},
        {QStringLiteral("ID_Performances"), &PerformancesCommand},
        {QStringLiteral("ID_MaintTools"), &MaintenanceToolCommand},
        {QStringLiteral("ID_Reindexerledevis"), {&ReindexCommand, WindowCommand::Reindex}},
        {QStringLiteral("ID_RepairCurrentEstimate"), BuiltIn("XATBME", {Handler(&RepairCommand)})},
        // Calculation
        {QStringLiteral("ID_Somme"),
         BuiltIn("ABME", {&CalcCommand<bordereau::CalcCommand::Sum>, WindowCommand::Calculate})},
        {QStringLiteral("ID_SommePR"),
         BuiltIn("ABME", {&CalcCommand<bordereau::CalcCommand::CostSum>, WindowCommand::Recalculate})},
        {QStringLiteral("ID_SommePV"),
         BuiltIn("ABME", {&CalcCommand<bordereau::CalcCommand::GlobalSum>, WindowCommand::Recalculate})},
        {QStringLiteral("ID_SommePRPV"),
         BuiltIn("ABME", {&CalcCommand<bordereau::CalcCommand::GlobalSum>, WindowCommand::Recalculate})},
        {QStringLiteral("ID_Reportersurtoutledevis"), {&CarryOverCommand, WindowCommand::MinuteCarryOver}},
        {QStringLiteral("ID_Total_Unite"),
         {[](const Command& c) { PriceToolCommand<0, 1>(c, QStringLiteral("ID_Total_Unite")); },
          WindowCommand::PriceEntry}},
        {QStringLiteral("ID_Danslebordereau"), {&RemoveForcedPricesCommand<0>, WindowCommand::ForcedPrices}},
        {QStringLiteral("ID_Danslesminutes"), {&RemoveForcedPricesCommand<1>, WindowCommand::ForcedPrices}},
        {QStringLiteral("ID_FreezePrices"), {&FreezePricesCommand<false>, WindowCommand::ForcedPrices}},
        {QStringLiteral("ID_FreezeIncidences"), {&FreezePricesCommand<true>, WindowCommand::ForcedPrices}},
        {QStringLiteral("ID_Force"),
         {[](const Command& c) { PriceToolCommand<2, 3>(c, QStringLiteral("ID_Force")); }, WindowCommand::PriceEntry}},
        {QStringLiteral("ID_SPKinds"), {&EnvironPageCommand<0>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_WFKinds"), {&EnvironPageCommand<1>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_Currencies"), {&EnvironPageCommand<2>, WindowCommand::EnvironmentView}},
        {QStringLiteral("ID_Iteration"), &IterationCommand},
        {QStringLiteral("ID_Optimiserledeviscourant"), BuiltIn("XATBME", {&SaveByCommandCommand<false>})},
        {QStringLiteral("ID_KillDvOrBs"), [](const Command&) { estimatefile::DeleteChosenDataFile(); }},
        {QStringLiteral("ID_Personnaliser"),
         [](const Command&) { toolbars::RunCustomization(nullptr, &database::RunModal); }},
        // Data
        {QStringLiteral("ID_AccessData"), &AccessDataCommand},
        {QStringLiteral("ID_SetPrefix"), [](const Command& c) { transfer::ShowBasePrefixesDialog(&c.frame); }},
        // File, printing, macros and exports
        {QStringLiteral("ID_Apercuavantimpression"), &PrintPreviewCommand},
        {QStringLiteral("ID_Zoned'impression"), &PrintAreaCommand},
        {QStringLiteral("ID_Impressiondestitres"), &PrintTitlesCommand},
        {QStringLiteral("ID_Miseenpage"), &PageSetupCommand},
        {QStringLiteral("ID_Configurerl'imprimante"), &PrinterSetupCommand},
        {QStringLiteral("ID_Generateuretats"), WhenSetUp(&ReportGeneratorSetUp, {&ReportGeneratorCommand})},
        {QStringLiteral("ID_Macro"),
         BuiltIn(MacroViews, {[](const Command& c) { ShowDialog<excel::Macro>(c.frame); }})},
        {QStringLiteral("ID_Macro1"), BuiltIn(MacroViews, {&MacroCommand<0>})},
        {QStringLiteral("ID_Macro2"), BuiltIn(MacroViews, {&MacroCommand<1>})},
        {QStringLiteral("ID_Macro3"), BuiltIn(MacroViews, {&MacroCommand<2>})},
        {QStringLiteral("ID_Macro4"), BuiltIn(MacroViews, {&MacroCommand<3>})},
        {QStringLiteral("ID_Macro5"), BuiltIn(MacroViews, {&MacroCommand<4>})},
        {QStringLiteral("ID_Macro6"), BuiltIn(MacroViews, {&MacroCommand<5>})},
        {QStringLiteral("ID_Macro7"), BuiltIn(MacroViews, {&MacroCommand<6>})},
        {QStringLiteral("ID_Macro8"), BuiltIn(MacroViews, {&MacroCommand<7>})},
        {QStringLiteral("ID_Macro9"), BuiltIn(MacroViews, {&MacroCommand<8>})},
        {QStringLiteral("ID_Macro10"), BuiltIn(MacroViews, {&MacroCommand<9>})},
        {QStringLiteral("ID_Chargerfeuillecomplete"), {&EnvironLoadCommand, WindowCommand::EnvironLoad}},
        {QStringLiteral("ID_ImportEnviron"),
         {&EnvironCommand<&environment::EnvironmentCommands::ImportFromExcel>, WindowCommand::EnvironEdit}},
        {QStringLiteral("ID_ExportArrays"), BuiltIn("AB", {&ArraysExportCommand})},
        {QStringLiteral("ID_WorkSheetMsExcel"), BuiltIn("ABMNE", {&WorkSheetExportCommand})},
        {QStringLiteral("ID_ExportsSuivi"), BuiltIn("ABEM", {&FollowUpExportCommand})},
        {QStringLiteral("ID_Fusionner"), MenuOnly()},
        {QStringLiteral("ID_Sortiefichier"), MenuOnly()},
        {QStringLiteral("ID_Importerdeslignes"), MenuOnly()},
        {QStringLiteral("ID_Fermerlaminute"), MenuOnly()},
        {QStringLiteral("ID_Fermerl'environnement"), MenuOnly()},
        // Editing: clipboard, cells, rows, names and search
        {QStringLiteral("ID_CopyCell"), {&CopyCellCommand, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_PasteCell"), {&PasteCellCommand, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_EffacerTout"), {&ClearBordereauCommand, WindowCommand::BordereauClear}},
        {QStringLiteral("ID_Premierelignedubordereau"), {&BordereauLineToMinuteCommand, WindowCommand::MinuteEdit}},
        {QStringLiteral("ID_Selectionnertout"), &SelectAllMinuteCommand},
        {QStringLiteral("ID_Inserer"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::InsertMnu_Click,
                                     &environment::EnvironmentCommands::EInsertMnu_Click>,
          WindowCommand::BordereauStructure}},
        {QStringLiteral("ID_Detruire"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::KillMnu_Click,
                                     &environment::EnvironmentCommands::EKillMnu_Click>,
          WindowCommand::BordereauStructure}},
        {QStringLiteral("ID_InsererCLC"),
         {&EnvironCommand<&environment::EnvironmentCommands::EInsertMnu_Click>, WindowCommand::EnvironStructure}},
        {QStringLiteral("ID_KillCLC"),
         {&EnvironCommand<&environment::EnvironmentCommands::EKillMnu_Click>, WindowCommand::EnvironStructure}},
        {QStringLiteral("ID_InsertPageBreak"), &InsertPageBreakCommand},
        {QStringLiteral("ID_RemovePageBreak"), &RemovePageBreakCommand},
        {QStringLiteral("ID_WriteVar"), {&WriteVariableCommand, WindowCommand::WriteVariable}},
        {QStringLiteral("ID_Chart"), {&EnvironObjectCommand<startup::InsertChartParm>, WindowCommand::EnvironFormat}},
        {QStringLiteral("ID_InsertCheckBox"),
         {&EnvironObjectCommand<startup::InsertCheckBoxParm>, WindowCommand::EnvironFormat}},
        {QStringLiteral("ID_InsertListBox"),
         {&EnvironObjectCommand<startup::InsertListBoxParm>, WindowCommand::EnvironFormat}},
        {QStringLiteral("ID_FindReplace"),
         {&EnvironCommand<&environment::EnvironmentCommands::FindAndReplace>, WindowCommand::EnvironEdit}},
        {QStringLiteral("ID_Allera"), {&GotoCommand, WindowCommand::SheetGoTo}},
        {QStringLiteral("ID_Definirunnom"), {&DefineNameCommand, WindowCommand::SheetDefineName}},
        {QStringLiteral("ID_Collerunnom..."), BuiltIn("BE", {&PasteNameCommand, WindowCommand::SheetDefineName})},
        {QStringLiteral("ID_Inserercolonne"), MenuOnly()},
        {QStringLiteral("ID_Detruirecolonne"), MenuOnly()},
        {QStringLiteral("ID_Insérerenvironnement"), MenuOnly()},
        {QStringLiteral("ID_Détruireenvironnement"), MenuOnly()},
        // Tasks, minute lines and markers
        {QStringLiteral("ID_Supprimertouteslesoptions"), {&KillOptionsCommand, WindowCommand::KillOptions}},
        {QStringLiteral("ID_AddBookmark"),
         {&BookmarkCommand<&tasks::BookmarkCommands::AddBookmark>, WindowCommand::Bookmarks}},
        {QStringLiteral("ID_RemoveBookmark"),
         {&BookmarkCommand<&tasks::BookmarkCommands::RemoveZeBookmark>, WindowCommand::Bookmarks}},
        {QStringLiteral("ID_ReachParent"), {&ReachParentCommand, WindowCommand::ReachParent}},
        {QStringLiteral("ID_Hat"), {&HatMinuteCommand, WindowCommand::HatMinute}},
        {QStringLiteral("ID_Simulation"), {&SimulationsCommand, WindowCommand::Simulations}},
        {QStringLiteral("ID_Partage"), {&SharingCommand, WindowCommand::Sharing}},
        {QStringLiteral("ID_Transfer2Detail"), {&TransferToMinutesCommand, WindowCommand::TransferToMinutes}},
        {QStringLiteral("ID_ColorMarkers"), &ColorMarkersCommand},
        {QStringLiteral("ID_MarquageauStabilo"), &HighlighterModeCommand},
        {QStringLiteral("ID_PremiereLigne"), &FullBordereauLineCommand},
        {QStringLiteral("ID_Masquerledetaildesgroupes"), BuiltIn("M", {&GroupedDisplayCommand})},
        {QStringLiteral("ID_HideNonQtyRows"), &HideLinesCommand},
        {QStringLiteral("ID_HiddenRows"), &ShowHiddenLinesCommand},
        {QStringLiteral("ID_Nouveauposte_Minutes"), MenuOnly()},
        {QStringLiteral("ID_Graphiqueetendu"), MenuOnly()},
        {QStringLiteral("ID_Texteetendu"), MenuOnly()},
        {QStringLiteral("ID_Calculetendu"), MenuOnly()},
        {QStringLiteral("ID_Editerletexte"), MenuOnly()},
        {QStringLiteral("ID_Posteprecedent"), MenuOnly()},
        {QStringLiteral("ID_Postesuivant"), MenuOnly()},
        // Calculation, prices, links and progress statements
        {QStringLiteral("ID_Calculatrice"), BuiltIn("ABME", {&CalculatorCommand})},
        {QStringLiteral("ID_Statistiques"), {&StatisticsCommand, WindowCommand::MinuteStatistics}},
        {QStringLiteral("ID_Modificationsautomatiques"), BuiltIn("ABEM", {&AutomaticModificationsCommand})},
        {QStringLiteral("ID_Rechercherdesanomalies"), BuiltIn("ABM", {&AnomalySearchCommand})},
        {QStringLiteral("ID_Variante"),
         {[](const Command& c) { PriceToolCommand<4, 5>(c, QStringLiteral("ID_Variante")); },
          WindowCommand::PriceEntry}},
        {QStringLiteral("ID_CreateAutoLinks"), {&CreateAutoLinksCommand, WindowCommand::TaskLinks}},
        {QStringLiteral("ID_LinkThisTask"), {&LinkThisTaskCommand, WindowCommand::TaskLinks}},
        {QStringLiteral("ID_DisplayLinks"), {&DisplayLinksCommand, WindowCommand::TaskLinks}},
        {QStringLiteral("ID_RemoveLink"), {&RemoveLinkCommand, WindowCommand::TaskLinks}},
        {QStringLiteral("ID_RemoveAllLinks"), {&RemoveAllLinksCommand, WindowCommand::TaskLinks}},
        {QStringLiteral("ID_FixInMin"), {&FixInMinutesCommand, WindowCommand::FixForcedPrices}},
        {QStringLiteral("ID_FreezeCalculatedCoefficients"), {&FreezeCoefficientsCommand, WindowCommand::FreezeCoeffs}},
        {QStringLiteral("ID_Coefficientsbordereau"), {&BordereauCoefficientsCommand, WindowCommand::BordereauCoeffs}},
        {QStringLiteral("ID_Reach100"), {&Reach100Command, WindowCommand::ProgressPercentage}},
        {QStringLiteral("ID_FrozenArea"), {&FrozenAreasCommand, WindowCommand::FrozenAreas}},
        {QStringLiteral("ID_TrackToTrack"), {&NextStatementCommand, WindowCommand::ProgressStatements}},
        {QStringLiteral("ID_TransformTracking"), {&TransformTrackingCommand, WindowCommand::ProgressStatements}},
        {QStringLiteral("ID_BoutonSituationSuivante"),
         {&NextStatementButtonCommand, WindowCommand::ProgressStatements}},
        {QStringLiteral("ID_TransformEstimate"), {&TransformEstimateCommand, WindowCommand::ProgressStatements}},
        {QStringLiteral("ID_RemoveFlagProgress"), &RemoveProgressFlagCommand},
        // Format and sheet layout
        {QStringLiteral("ID_SetDefaultWidths"), &DefaultTaskWidthsCommand},
        {QStringLiteral("ID_Bold"), {&FontToolCommand<BoldTool>, WindowCommand::FontFormat}},
        {QStringLiteral("ID_Italic"), {&FontToolCommand<ItalicTool>, WindowCommand::FontFormat}},
        {QStringLiteral("ID_Underline"), {&FontToolCommand<UnderlineTool>, WindowCommand::FontFormat}},
        {QStringLiteral("ID_AlignLeft"), {&AlignCommand<0>, WindowCommand::Alignment}},
        {QStringLiteral("ID_AlignRight"), {&AlignCommand<1>, WindowCommand::Alignment}},
        {QStringLiteral("ID_Center"), {&AlignCommand<2>, WindowCommand::Alignment}},
        {QStringLiteral("ID_Fusionneretcentrer"), {&AlignCommand<3>, WindowCommand::Alignment}},
        {QStringLiteral("ID_Currency"),
         {[](const Command& c) { NumberFormatCommand(c, 0); }, WindowCommand::NumberFormat}},
        {QStringLiteral("ID_Percent"),
         {[](const Command& c) { NumberFormatCommand(c, 1); }, WindowCommand::NumberFormat}},
        {QStringLiteral("ID_Virgule"),
         {[](const Command& c) { NumberFormatCommand(c, 2); }, WindowCommand::NumberFormat}},
        {QStringLiteral("ID_Date"), {[](const Command& c) { NumberFormatCommand(c, 3); }, WindowCommand::NumberFormat}},
        {QStringLiteral("ID_Couleurdecaracteres"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::FontMnuColor_Click,
                                     &environment::EnvironmentCommands::EFontColorMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Appliquerdespolices"), {&DepthStylesCommand, WindowCommand::DepthStyles}},
        {QStringLiteral("ID_Policesdespostessimples"),
         {[](const Command& c) { LevelFontCommand(c, 0, false); }, WindowCommand::LevelFonts}},
        {QStringLiteral("ID_Policesdessoustotaux"),
         {[](const Command& c) { LevelFontCommand(c, 1, false); }, WindowCommand::LevelFonts}},
        {QStringLiteral("ID_Policesdutotalgeneral"),
         {[](const Command& c) { LevelFontCommand(c, 2, false); }, WindowCommand::LevelFonts}},
        {QStringLiteral("ID_Alignementdessoustotaux"),
         {[](const Command& c) { LevelFontCommand(c, 1, true); }, WindowCommand::LevelFonts}},
        {QStringLiteral("ID_Alignementdutotalgeneral"),
         {[](const Command& c) { LevelFontCommand(c, 2, true); }, WindowCommand::LevelFonts}},
        {QStringLiteral("ID_Alignement"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::AlignMnu_Click,
                                     &environment::EnvironmentCommands::EAlignMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Police"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::FontMnu_Click,
                                     &environment::EnvironmentCommands::EFontMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Bordure"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::BorderMnu_Click,
                                     &environment::EnvironmentCommands::EBorderMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Remplissage"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::FillMnu_Click,
                                     &environment::EnvironmentCommands::EFillMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Formatnombre"),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::FmnNumberMnu_Click,
                                     &environment::EnvironmentCommands::EFmnNumberMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Largeurdecolonne"), {&ColumnWidthCommand, WindowCommand::ColumnWidths}},
        {QStringLiteral("ID_ColWidthGP"), {&ColumnWidthCommand, WindowCommand::ColumnWidths}},
        {QStringLiteral("ID_Hauteur..."), {&RowHeightCommand, WindowCommand::RowHeights}},
        {QStringLiteral("ID_Hauteurenviron"),
         {&EnvironCommand<&environment::EnvironmentCommands::ERowHeight>, WindowCommand::EnvironFormat}},
        {QStringLiteral("ID_Ajustementautomatique"),
         {[](const Command& c) { RowHeightModeCommand(c, false); }, WindowCommand::RowHeights}},
        {QStringLiteral("ID_Ajustementmanuel"),
         {[](const Command& c) { RowHeightModeCommand(c, true); }, WindowCommand::RowHeights}},
        {QStringLiteral("ID_Interligne"), {&LineSpacingCommand, WindowCommand::RowHeights}},
        {QStringLiteral("ID_Protectiondescellules..."),
         {&BordereauOrEnvironCommand<&sheetcommands::SheetCommands::ProtectMnu_Click,
                                     &environment::EnvironmentCommands::EProtectMnu_Click>,
          WindowCommand::CellFormat}},
        {QStringLiteral("ID_Afficherlagrille"), {&GridLinesCommand, WindowCommand::GridLines}},
        {QStringLiteral("ID_SpreadsheetGrid"), {&SheetSizeCommand, WindowCommand::EnvironFormat}},
        {QStringLiteral("ID_Figerlesvolets"), {&FrozenPanesCommand, WindowCommand::FrozenPanes}},
        {QStringLiteral("ID_Libererlesvolets"), {&FrozenPanesCommand, WindowCommand::FrozenPanes}},
        {QStringLiteral("ID_Colonnesadonneesspecifiques"),
         {[](const Command& c) { SummaryColumnCommand(c, true); }, WindowCommand::SpecialColumns}},
        {QStringLiteral("ID_SpecCols"),
         {[](const Command& c) { SummaryColumnCommand(c, false); }, WindowCommand::SpecialColumns}},
        {QStringLiteral("ID_FormulesSpecifiques"),
         {[](const Command& c) { SpecialFormulasCommand(c, true); }, WindowCommand::SpecialFormulas}},
        {QStringLiteral("ID_SpecFormulas"),
         {[](const Command& c) { SpecialFormulasCommand(c, false); }, WindowCommand::SpecialFormulas}},
        {QStringLiteral("ID_MergingDate"),
         {[](const Command& c) { MergeColumnCommand(c, startup::MergeColumn::Date, true); },
          WindowCommand::SpecialColumns}},
        {QStringLiteral("ID_MergingFileName"),
         {[](const Command& c) { MergeColumnCommand(c, startup::MergeColumn::FileName, true); },
          WindowCommand::SpecialColumns}},
        {QStringLiteral("ID_ContextMergingDate"),
         {[](const Command& c) { MergeColumnCommand(c, startup::MergeColumn::Date, false); },
          WindowCommand::SpecialColumns}},
        {QStringLiteral("ID_ContextMergingFileName"),
         {[](const Command& c) { MergeColumnCommand(c, startup::MergeColumn::FileName, false); },
          WindowCommand::SpecialColumns}},
        {QStringLiteral("ID_Dimensionsdelafeuille..."), MenuOnly()},
        // Data, databases and nomenclature
        {QStringLiteral("ID_InsertXLGroups"), [](const Command&) { startup::ShowInsertXLGroupsInfo(); }},
        {QStringLiteral("ID_BasesZizazuvo"), &PriceBookToolCommand},
        {QStringLiteral("ID_ReplaceByReference"), BuiltIn("M", {&ReplaceByReferenceCommand})},
        {QStringLiteral("ID_FindCurrentArticle"),
         BuiltIn("MN", {[](const Command& c) {
                     if (c.window)
                         c.as<minute::MinuteToolCommands>().FindTheCurrentArticle();
                 }})},
        {QStringLiteral("ID_Catalog"), BuiltIn("MN", {&CatalogueCommand})},
        {QStringLiteral("ID_UpdateBaseWeb"), [](const Command&) { attachments::LaunchWebDatabaseUpdate(false); }},
        {QStringLiteral("ID_ContextD"), &DiscountContextCommand},
        {QStringLiteral("ID_ContextLabel"), &DiscountContextCommand},
        {QStringLiteral("ID_GestionRemises"), &DiscountManagerCommand},
        {QStringLiteral("ID_InsertXLArticles"), BuiltIn("M", {&InsertXLArticlesCommand})},
        {QStringLiteral("ID_Conversionenbased'articles"),
         WhenSetUp(&ArticleBaseConverterSetUp, {&ArticleBaseConverterCommand})},
        {QStringLiteral("ID_Actualisertoutledevis"), {&PriceUpdateCommand<1>, WindowCommand::PriceUpdate}},
        {QStringLiteral("ID_FastUpdate"), {&PriceUpdateCommand<101>, WindowCommand::PriceUpdate}},
        {QStringLiteral("ID_Genererbasespecifique"), {&PriceUpdateCommand<2>, WindowCommand::PriceUpdate}},
        {QStringLiteral("ID_Enregistrerarticle(s)senbase"),
         BuiltIn("M", {&MinuteDataCommand<minute::RecordArticlesItem>})},
        {QStringLiteral("ID_Actualiserarticle(s)enbase"),
         BuiltIn("M", {&MinuteDataCommand<minute::WriteBackArticlesItem>})},
        {QStringLiteral("ID_Mettreajourligne(s)"), BuiltIn("M", {&RefreshLinesCommand})},
        {QStringLiteral("ID_Enregistrerungroupe"), BuiltIn("M", {&MinuteDataCommand<minute::RecordGroupItem>})},
        {QStringLiteral("ID_Chargerparametres"), {&LoadParametersCommand, WindowCommand::LoadParameters}},
        {QStringLiteral("ID_Reparerundevisouunebase..."),
         [](const Command& c) { RepairCommand(c, database::RepairMode::Repair); }},
        {QStringLiteral("ID_Optimiserundevisouunebase..."),
         [](const Command& c) { RepairCommand(c, database::RepairMode::Optimise); }},
        {QStringLiteral("ID_ConvertirenVirazevu3.x(16bits)"),
         [](const Command& c) { RepairCommand(c, database::RepairMode::ConvertTo16Bits); }},
        {QStringLiteral("ID_ConvertirenVirazevu4.x(32bits)"),
         [](const Command& c) { RepairCommand(c, database::RepairMode::RebuildIn32Bits); }},
        {QStringLiteral("ID_Trismultiples"), BuiltIn("XABMNE", {&MultipleOrderingCommand})},
        {QStringLiteral("ID_TakeEnvirIntoAccount"), BuiltIn("N", {&NomenclatureSwitchCommand<false>})},
        {QStringLiteral("ID_Modeligne"), BuiltIn("N", {&NomenclatureSwitchCommand<true>})},
        {QStringLiteral("ID_Reporterlesvaleurs"),
         BuiltIn("N", {&CarryValuesBackCommand, WindowCommand::NomenclatureView})},
        {QStringLiteral("ID_RefreshNOM"), BuiltIn("N", {&RefreshNomenclatureCommand})},
        {QStringLiteral("ID_Exportverssystemedecommande"),
         BuiltIn("N", {&SupplierOrderCommand, WindowCommand::NomenclatureView})},
        // Documents, attachments and exchange
        {QStringLiteral("ID_SpecMsWord"), &WordTwinCommand<true>},
        {QStringLiteral("ID_TextSpreadFunctions"), &WordTwinCommand<false>},
        {QStringLiteral("ID_DocumentMsWord"), BuiltIn("ABMNET", {&QuotationLetterCommand})},
        {QStringLiteral("ID_OpenAndFillWord"), BuiltIn("ABMNET", {&OpenWordDocumentCommand})},
        {QStringLiteral("ID_RefreshMsWord"), BuiltIn("ABMNET", {&RefreshWordDocumentCommand})},
        {QStringLiteral("ID_KillMsWord"), BuiltIn("ABMNET", {&DiscardWordDocumentCommand})},
        {QStringLiteral("ID_CreateRowText"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::EditRowText>})},
        {QStringLiteral("ID_EditRowText"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::EditRowText>})},
        {QStringLiteral("ID_KillRowText"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::KillRowText>})},
        {QStringLiteral("ID_CreateArray"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::CreateArrayInRow>})},
        {QStringLiteral("ID_EditArray"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::EditArrayInRow>})},
        {QStringLiteral("ID_EditArrayCalc"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::EditArrayInRow>})},
        {QStringLiteral("ID_KillArray"),
         BuiltIn("M", {&LineAttachmentCommand<&minute::LineAttachmentCommands::KillArrayInRow>})},
        {QStringLiteral("ID_ImportSchemelect"), BuiltIn("M", {&ImportSchemelectCommand})},
        {QStringLiteral("ID_ExportSchemelect"),
         BuiltIn("MNAB", {&CadExportCommand<&cad::CadCommands::ExportSchemelectMaterialFile>})},
        {QStringLiteral("ID_ExportSeeExpert"),
         BuiltIn("MNAB", {&CadExportCommand<&cad::CadCommands::ExportSeeExpertPartsList>})},
        {QStringLiteral("ID_Exporterscribe"), BuiltIn("ABEM", {&ScribeExportCommand})},
        {QStringLiteral("ID_Importerscribe"), BuiltIn("XATBEM", &ImportScribeCommand)},
        {QStringLiteral("ID_Commanderuneprestation"), &ScribeOrderCommand},
        {QStringLiteral("ID_Spigao"), &TenderServiceCommand},
        // Views, tools and help
        {QStringLiteral("ID_Affichertouteslesminutes"), {&ShowAllMinutesCommand, WindowCommand::ShowAllMinutes}},
        {QStringLiteral("ID_AdressesWeb"), [](const Command& c) { ShowInternetSettings(c.frame); }},
        {QStringLiteral("ID_Aproposde"), &AboutCommand},
        {QStringLiteral("ID_Forum"), &ForumCommand},
        {QStringLiteral("ID_Aide"), &EnterpriseHelpCommand},
        {QStringLiteral("ID_PrintableDoc"), &PrintableDocumentationCommand},
        {QStringLiteral("ID_What'sNew"), &WhatsNewPagesCommand},
        {QStringLiteral("ID_MiseAjourWEB..."), &ProgramUpdateCommand},
        {QStringLiteral("ID_Afficherqu'uneminute"), MenuOnly()},
        {QStringLiteral("ID_Language"), MenuOnly()},
        // Tools of the design that reach no command
        {QStringLiteral("ID_MailMsWord"), MenuOnly()},
        {QStringLiteral("ID_ImportSeeExpert"), MenuOnly()},
        {QStringLiteral("ID_Reindexerundevis"), MenuOnly()},
        {QStringLiteral("ID_Effacerlagrille"), MenuOnly()},
        {QStringLiteral("ID_Sautdepage"), MenuOnly()},
        {QStringLiteral("ID_Presentationdesminutes"), MenuOnly()},
        {QStringLiteral("ID_Arbredespostesminutes"), MenuOnly()},
        {QStringLiteral("ID_ConfigEstimate"), MenuOnly()},
        {QStringLiteral("ID_BuildConversion"), MenuOnly()},
        {QStringLiteral("ID_ConvertFrame"), MenuOnly()},
        {QStringLiteral("ID_ImportAnXLFile"), MenuOnly()},
        {QStringLiteral("ID_English"), MenuOnly()},
        {QStringLiteral("ID_French"), MenuOnly()},
        {QStringLiteral("ID_German"), MenuOnly()},
        {QStringLiteral("ID_Spanish"), MenuOnly()},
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
            if (cover) {
                panel->raise();
                panel->repaint();
            }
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

// The tools that the supplier configurations add: recognised by their ID before any other command.
// Asked of every tool at each tool-state refresh: each ID is read once.
bool IsSupplierConfigurationTool(const QString& id)
{
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(id); found != known.constEnd())
        return *found;
    const QString upper = id.toUpper();
    return *known.insert(id, upper.contains(QLatin1String("CONFIGMENU")) ||
                                 upper.contains(QLatin1String("CONFIGUPGRADE")));
}

bool IsConfigurationMenuTool(const QString& id)
{
    return id.toUpper().contains(QLatin1String("CONFIGMENU"));
}

// A supplier configuration's menu tool runs its configurator, once its article base is there.
void ConfigurationMenuCommand(const MDITR& frame, const QString& id)
{
    const toolbar::Tool* tool = frame.SSToolBarsMDITR->tool(id);
    if (!tool)
        return;
    const QString configFile = attachments::ConfigurationFilePath(tool->toolTip().trimmed());
    bool failed = false;
    attachments::EnsureConfigurationDatabase(configFile, failed);
    if (!failed)
        attachments::RunConfigurationCommand(configFile);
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
    if (tool.group == QLatin1String(toolbars::WindowListGroup)) {
        SwitchToWindowOfTool(frame, tool.id);
        // The click toggled its entry: the list ticks the estimate on screen alone.
        toolbars::CheckWindowListEntry(startup::G().CurrentQuotationID);
    }
    if (!estimatefile::StatusNoticeShown())
        frame.SetStatusText(QStringLiteral(" "));
}

} // namespace

void DispatchToolClick(MDITR& frame, const ClickedTool& tool)
{
    startup::Globals& g = startup::G();
    if (g.WhatsNewShown) {
        if (g.CloseWhatsNewWindow)
            g.CloseWhatsNewWindow();
        ui::SetMousePointer(ui::MousePointer::Default);
        frame.unsetCursor();
    }
    if (g.SplashShown)
        frame.ManageUnloadPres();
    if (!g.MenusReady)
        return;
    estimatefile::ForgetStatusNotice(); // a notice of an earlier command is not this one's

    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    const QString view = startup::GetWhereAmIString();
    if (view != QLatin1String("X") && window && window->CurrentlyLinking)
        startup::AbandonTaskLink(*window);
    if (window && ViewIsOneOf(view, "ABTMNE"))
        CommandsOf<minute::LineAttachmentCommands>(window).RecordAndCloseMinuteWord();
    if (g.HighlighterActive > 0)
        startup::ResetMarkerCursor();
    // Outside the minute view only Undo itself keeps the last request run undoable.
    auto& undo = CommandsOf<startup::MinuteUndo>(window);
    if (window && ViewIsOneOf(view, "ABE") && tool.id != QLatin1String("ID_Annuler") && undo.UndoOffered())
        undo.CommitAndBeginTrans(-1, QString());

    if (IsConfigurationMenuTool(tool.id))
        ConfigurationMenuCommand(frame, tool.id);
    else if (IsSupplierConfigurationTool(tool.id))
        ConfigurationUpgradeCommand(frame, tool.id);
    else if (const auto entry = Commands().constFind(tool.id);
             entry != Commands().constEnd() && entry->run && entry->builtInView(view))
        entry->run(Command{frame, window, view});
    Epilogue(frame, tool);
}

void ShowCommandNotAvailable()
{
    ui::MsgBox(Text(CommandNotAvailableText), ui::vbInformation);
}

CommandRoute RouteOf(const QString& id)
{
    if (const CommandRoute combo = ComboRouteOf(id); combo != CommandRoute::None)
        return combo;
    if (IsSupplierConfigurationTool(id))
        return CommandRoute::Command;
    const auto entry = Commands().constFind(id);
    if (entry == Commands().constEnd())
        return CommandRoute::None;
    if (!entry->run)
        return CommandRoute::MenuOnly;
    return CommandRoute::Command;
}

bool CommandAvailable(const QString& id)
{
    // Asked of every tool at each view change: each table is looked up once, and the view
    // read only for a command built in some views.
    if (ComboRouteOf(id) != CommandRoute::None)
        return ComboChangeAvailable(id);
    if (IsSupplierConfigurationTool(id))
        return true;
    const auto entry = Commands().constFind(id);
    if (entry == Commands().constEnd() || !entry->run)
        return false;
    if ((entry->builtIn && !entry->builtInView(startup::GetWhereAmIString())) || (entry->setUp && !entry->setUp()))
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
