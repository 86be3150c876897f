#include "MainWindowTestSupport.h"

#include "attachments/ConfigurationTools.h"
#include "attachments/ConfiguratorLaunch.h"
#include "database/Globals.h"
#include "estimate/minute/LineAttachmentCommands.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/ini/IniFile.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ViewState.h"
#include "toolbars/EstimateToolState.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace mainwindow;
using namespace mainwindowtest;

namespace {

// The frame with its commands recorded instead of run.
class RecordingFrame : public MDITR {
public:
    void MnuFileItem_Click(qint16 index) override
    {
        Log() << QString("Frame.File%1%2").arg(index).arg(ForConfigurationDirectCall ? " config" : "");
    }
    void QuitAnyway() override { Log() << "Frame.Quit"; }
    void ArrangeEstimateWindows(qint16 kind) override { Log() << QString("Frame.Arrange%1").arg(kind); }
};

// An estimate that keeps the nomenclature settings its boxes choose.
class NomenclatureEstimate : public TestEstimate, public toolbars::ToolStateWindow {
public:
    using TestEstimate::TestEstimate;
    toolbars::EstimateToolState ToolState() const override
    {
        toolbars::EstimateToolState state;
        state.Nomenclature = settings;
        return state;
    }
    bool IsThatSheetLocked() override { return false; }
    void SetNomenclatureSettings(const toolbars::NomenclatureSettings& chosen) override { settings = chosen; }
    void ReturnToManagement() override {}

    toolbars::NomenclatureSettings settings;
};

// An estimate whose minute line may hold an open Word document.
class WordEstimate : public TestEstimate, public minute::LineAttachmentCommands {
public:
    using TestEstimate::TestEstimate;
    void RecordAndCloseMinuteWord() override { Log() << "Est.RecordWord"; }
};

// An estimate whose minute may paint its priced lines in a marker's colour, and that may
// be a progress statement kept out of quotation management.
class MarkedEstimate : public TestEstimate, public toolbars::ToolStateWindow {
public:
    using TestEstimate::TestEstimate;
    toolbars::EstimateToolState ToolState() const override
    {
        toolbars::EstimateToolState state;
        state.Minute.SurlinedPVLines = surlined;
        return state;
    }
    bool IsThatSheetLocked() override { return false; }
    void SetNomenclatureSettings(const toolbars::NomenclatureSettings&) override {}
    void GiveFocusTOActiveControl() override { Log() << "Est.Focus"; }
    void ReturnToManagement() override { Log() << "Est.ReturnToManagement"; }

    qint16 surlined = 0;
};

// A command tool of the design: not a menu, a label or a separator.
bool IsDesignCommandTool(const toolbar::Tool& tool)
{
    const toolbar::ToolKind kind = tool.kind();
    return kind != toolbar::ToolKind::Menu && kind != toolbar::ToolKind::Label &&
           kind != toolbar::ToolKind::Separator && !tool.id().startsWith("ID_RecentFile");
}

} // namespace

class Dispatcher : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startup::G().MenusReady = true;
        database::G().RunModal = [](QDialog& dialog) {
            Log() << dialog.metaObject()->className();
            dialog.reject();
        };
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        MainWindowTest::TearDown();
    }
    // Clicks `id` in view `view` ("X": no estimate open) and returns the calls made.
    QStringList Click(const QString& id, const QString& view, const ClickedTool& extra = {})
    {
        auto& inUse = startup::G().Estimates.EstimateSlotInUse;
        if (view != "X" && !startup::ActiveEstimateWindow())
            OpenEstimate("Est", view)->closes = false;
        if (auto* window = startup::ActiveEstimateWindow())
            window->TheWhereAmIString = view;
        const std::vector<bool> open = inUse;
        if (view == "X")
            std::fill(inUse.begin(), inUse.end(), false);
        Log().clear();
        DispatchToolClick(frame, {id, extra.category, extra.group});
        inUse = open;
        return Log();
    }
    RecordingFrame frame;
};

TEST_F(Dispatcher, RoutesEachCommandToItsHandlerInItsViews)
{
    struct Case {
        const char* id;
        const char* view;
        QStringList calls;
    };
    const Case cases[] = {
        // File
        {"ID_NouveauDevis", "X", {"Frame.File1"}},
        {"ID_NouveauDevis", "A", {"Frame.File1"}},
        {"ID_NouveauDevis", "M", {"Est.Commit-1", "Frame.File1"}},
        {"ID_NouveauDevis", "H", {}},
        {"ID_Open", "N", {"Est.Commit-1", "Frame.File2"}},
        {"ID_Open", "T", {"Frame.File2"}},
        {"ID_Quitter", "X", {"Frame.Quit"}},
        {"ID_Quitter", "H", {"Frame.Quit"}},
        {"ID_Fermerdevis", "B", {"Est.File3"}},
        {"ID_Fermerdevis", "M", {"Est.Commit-1", "Est.File3"}},
        {"ID_Fermerdevis", "T", {}},
        {"ID_Save", "T", {"Est.File4"}},
        {"ID_Save", "X", {}},
        {"ID_SAVE_AS", "A", {"Est.File5"}},
        {"ID_SAVE_AS", "T", {}},
        {"ID_Fusionner", "A", {}},
        // Edit
        {"ID_Developpertouteslesbranches", "B", {"Est.Develop"}},
        {"ID_Developpertouteslesbranches", "T", {}},
        {"ID_PresMinutes", "M", {"Est.Commit-1", "Est.Presentation"}},
        {"ID_PresMinutes", "N", {"Est.Commit-1", "Est.PresentationNOMS"}},
        {"ID_PresMinutes", "B", {}},
        {"ID_PremiereLigne", "M", {"Est.FullBordereauLine0"}},
        {"ID_PremiereLigne", "B", {"Est.FullBordereauLine0"}},
        {"ID_PremiereLigne", "X", {}},
        {"ID_HideNonQtyRows", "M", {"Est.HideLines0"}},
        {"ID_HiddenRows", "B", {"Est.HideLines1"}},
        {"ID_HideNonQtyRows", "X", {}},
        {"ID_Hat", "E", {"Est.Hat"}},
        {"ID_Hat", "M", {"Est.Hat"}},
        {"ID_Hat", "T", {}},
        {"ID_Hat", "N", {}},
        // Views and windows
        {"ID_Gestionnairedeposte", "M", {"Est.ViewA"}},
        {"ID_Bordereau", "A", {"Est.ViewB"}},
        {"ID_Minutes", "H", {"Est.ViewM"}},
        {"ID_Reorganiser", "A", {"Est.ViewT"}},
        {"ID_Nomenclatures", "A", {"Est.ViewN"}},
        {"ID_Feuilled'environnement", "A", {"Est.ViewE"}},
        {"ID_SPKinds", "A", {"Est.EnvironPage0"}},
        {"ID_WFKinds", "B", {"Est.EnvironPage1"}},
        {"ID_Currencies", "E", {"Est.EnvironPage2"}},
        {"ID_Iteration", "E", {"Est.Iterations"}},
        {"ID_Iteration", "A", {}},
        {"ID_Variablesd'environnement", "M", {"Est.Variables"}},
        {"ID_Variablesd'environnement", "X", {}},
        {"ID_Variablesd'environnement", "E", {"Est.ETools5"}},
        {"ID_ImportCSV", "E", {"Est.ImportCSV"}},
        {"ID_ImportCSV", "A", {}},
        {"ID_Chargerfeuillecomplete", "E", {"Est.LoadEnviron"}},
        {"ID_Chargerfeuillecomplete", "T", {}},
        {"ID_Chargerparametres", "M", {"Est.Commit-1", "Est.MinuteVentil8"}},
        {"ID_Chargerparametres", "A", {"Est.Ventil8"}},
        {"ID_Chargerparametres", "B", {"Est.Ventil8"}},
        {"ID_Chargerparametres", "E", {"Est.Ventil8"}},
        {"ID_Chargerparametres", "T", {}},
        {"ID_Chargerparametres", "N", {}},
        {"ID_Effacer", "E", {"Est.EDelete"}},
        {"ID_EffacerToutENV", "E", {"Est.ClearAll"}},
        {"ID_EffacerToutENV", "B", {}},
        {"ID_Cut", "E", {"Est.ECut"}},
        {"ID_Copy", "E", {"Est.ECopy"}},
        {"ID_ButtonCopy", "E", {"Est.ECopy"}},
        {"ID_Paste", "E", {"Est.EPaste"}},
        {"ID_ButtonPaste", "E", {"Est.EPaste"}},
        {"ID_Inserer", "E", {"Est.EInsert"}},
        {"ID_InsererCLC", "E", {"Est.EInsert"}},
        {"ID_Detruire", "E", {"Est.EKill"}},
        {"ID_KillCLC", "E", {"Est.EKill"}},
        {"ID_Inserer", "B", {}},
        {"ID_ImportEnviron", "E", {"Est.ImportExcel"}},
        {"ID_ImportEnviron", "M", {}},
        {"ID_SAVE_AS", "E", {"Est.ESaveAS"}},
        {"ID_WriteVar", "E", {"Est.WriteVar"}},
        {"ID_WriteVar", "B", {"Est.WriteVarBordereau"}},
        {"ID_WriteVar", "A", {}},
        {"ID_Collerunnom...", "E", {"Est.PasteName"}},
        {"ID_Police", "E", {"Est.EFont"}},
        {"ID_Police", "B", {}},
        {"ID_Hauteurenviron", "E", {"Est.ERowHeight"}},
        {"ID_Largeurdecolonne", "E", {"Est.EColumnWidth"}},
        {"ID_ColWidthGP", "E", {"Est.EColumnWidth"}},
        {"ID_ColWidthGP", "M", {}},
        {"ID_Formatnombre", "E", {"Est.ENumberFormat"}},
        {"ID_Alignement", "E", {"Est.EAlign"}},
        {"ID_Alignement", "B", {}},
        {"ID_Bordure", "E", {"Est.EBorder"}},
        {"ID_Remplissage", "E", {"Est.EFill"}},
        {"ID_Couleurdecaracteres", "E", {"Est.EFontColor"}},
        {"ID_Couleurdecaracteres", "A", {}},
        {"ID_Chart", "E", {"Est.InsertObject0"}},
        {"ID_Chart", "B", {}},
        {"ID_InsertCheckBox", "E", {"Est.InsertObject1"}},
        {"ID_InsertListBox", "E", {"Est.InsertObject2"}},
        {"ID_InsertListBox", "B", {}},
        {"ID_Rechercher", "E", {"Est.EFind"}},
        {"ID_Rechercher", "M", {"Est.Commit-1", "Est.MinuteEdit19"}},
        {"ID_Rechercher", "A", {"Est.Find"}},
        {"ID_Rechercher", "B", {"Est.Find"}},
        {"ID_Rechercher", "T", {}},
        {"ID_FindReplace", "E", {"Est.EFindReplace"}},
        {"ID_FindReplace", "M", {}},
        {"ID_Allera", "E", {"Est.EGoto"}},
        {"ID_Allera", "B", {"Est.Goto"}},
        {"ID_Allera", "A", {}},
        {"ID_Definirunnom", "E", {"Est.EName"}},
        {"ID_Definirunnom", "A", {"Est.Name"}},
        {"ID_Definirunnom", "B", {"Est.Name"}},
        {"ID_Definirunnom", "M", {}},
        {"ID_Protectiondescellules...", "E", {"Est.EProtect"}},
        {"ID_Bordereau", "X", {}},
        {"ID_Cascade", "X", {"Frame.Arrange1"}},
        {"ID_Horizontal", "A", {"Frame.Arrange2"}},
        {"ID_Vertical", "A", {"Frame.Arrange3"}},
        {"ID_Reorganiserlesicones", "A", {"Frame.Arrange4"}},
        // Options
        {"ID_OPTCalcs", "A", {"Est.Options0"}},
        {"ID_OPTColors", "E", {"Est.Options1"}},
        {"ID_OPTMethod", "M", {"Est.Commit-1", "Est.Options11"}},
        {"ID_OPTTree", "T", {}},
        {"ID_OPTColors", "X", {}},
        {"ID_OPTDirectory", "B", {"Est.Options7"}},
        {"ID_OPTDirectory", "X", {"options::OptionForm"}},
        {"ID_OPTSafety", "X", {"options::OptionForm"}},
        {"ID_OPTUpgrade", "X", {"options::OptionForm"}},
        {"ID_CallOffContracts", "X", {"options::OptionForm"}},
        {"ID_CallOffContracts", "T", {}},
        // Tools
        {"ID_Gestiondesdevis...", "T", {"Est.Tools1"}},
        {"ID_RecordManage", "T", {"Est.Record"}},
        {"ID_RecordManage", "X", {}},
        {"ID_RemoveDeclaration", "B", {"Est.Tools2", "Est.NeedToSave"}},
        {"ID_Marchesaubordereau", "A", {"Est.Tools3"}},
        {"ID_Construireunebasemarche", "B", {"Est.Tools4"}},
        {"ID_Construireunebasemarche", "M", {}},
        {"ID_NewQuotationParms", "X", {"estimatefile::DefaultFile"}},
        {"ID_NewQuotationParms", "M", {"Est.Commit-1", "estimatefile::DefaultFile"}},
        {"ID_NewQuotationParms", "T", {}},
        {"ID_Recover", "N", {"estimatefile::CacheContents"}},
        {"ID_Performances", "X", {"estimatefile::AdvancedCache"}},
        {"ID_Reindexerledevis", "B", {"Est.Data20"}},
        {"ID_Reindexerledevis", "M", {"Est.Commit-1", "Est.Data20"}},
        {"ID_Reindexerledevis", "T", {}},
        {"ID_RepairCurrentEstimate", "A", {"Est.File4 by command reindex", "Est.RepairEnviron"}},
        {"ID_RepairCurrentEstimate", "X", {}},
        {"ID_Optimiserledeviscourant", "T", {"Est.File4 by command"}},
        // Calculation
        {"ID_Somme", "A", {"Est.Calc3"}},
        {"ID_Somme", "B", {"Est.Calc3"}},
        {"ID_SommePR", "A", {"Est.Calc4"}},
        {"ID_SommePV", "B", {"Est.Calc5"}},
        {"ID_SommePRPV", "A", {"Est.Calc5"}},
        // Options: the released "ID_Variante" undoes the option
        {"ID_Variante", "B", {"Est.PriceMode5"}},
        {"ID_Variante", "M", {}},
        {"ID_Supprimertouteslesoptions", "A", {"Est.KillOptions"}},
        {"ID_Supprimertouteslesoptions", "E", {}},
        // Coefficients: the bordereau dialog in the minute after an undo point; the freeze in view E
        {"ID_Coefficientsbordereau", "B", {"Est.BordereauCoeffs"}},
        {"ID_Coefficientsbordereau", "M", {"Est.Commit-1", "Est.BordereauCoeffs"}},
        {"ID_Coefficientsbordereau", "T", {}},
        {"ID_FreezeCalculatedCoefficients", "E", {"Est.FreezeCoeffs"}},
        {"ID_FreezeCalculatedCoefficients", "A", {}},
        // Data: the price updates in views A, B and E
        {"ID_Actualisertoutledevis", "A", {"Est.Data1"}},
        {"ID_FastUpdate", "E", {"Est.Data101"}},
        {"ID_FastUpdate", "M", {}},
        {"ID_AccessData", "X", {"database::GetDataF"}},
        {"ID_AccessData", "A", {"database::GetDataF"}},
        {"ID_AccessData", "M", {"Est.ArticleBase"}},
        {"ID_SetPrefix", "T", {"database::Prefix"}},
        {"ID_BasesZizazuvo", "X", {}}, // the price-book tool is missing here: silently not started
        // Customise
        {"ID_Personnaliser", "X", {"toolbars::Customize"}},
        {"ID_Personnaliser", "M", {"toolbars::Customize"}},
        // Task structure: views A and B, the bill sheet checked after all but the copy and the renumbering
        {"ID_Nouveauposte", "A", {"Est.NewTask", "Est.CheckSilently"}},
        {"ID_Nouveausous-poste", "B", {"Est.NewUnderTask", "Est.CheckSilently"}},
        {"ID_Detruireposte", "A", {"Est.Kill", "Est.CheckSilently"}},
        {"ID_Couperunposteouunebranche", "B", {"Est.Cut", "Est.CheckSilently"}},
        {"ID_Copierunposteouunebranche", "A", {"Est.Copy"}},
        {"ID_Collerunposteouunebranche", "B", {"Est.Paste", "Est.CheckSilently"}},
        {"ID_RenumAllTasks", "A", {"Est.Renumber"}},
        {"ID_Nouveauposte", "M", {}},
        {"ID_Nouveauposte", "T", {"Est.NewTaskTreeView"}},
        {"ID_Collerunposteouunebranche", "T", {}},
        {"ID_RenumAllTasks", "M", {}},
        // unknown IDs and the case of IDs matter
        {"ID_save", "A", {}},
        {"ID_Nothing", "A", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " in " + c.view);
        EXPECT_EQ(Click(c.id, c.view), c.calls);
        if (QString(c.view) == "X")
            continue;
        // the same click with no estimate open never reaches an estimate window
        for (const QString& call : Click(c.id, "X"))
            EXPECT_FALSE(call.startsWith("Est.")) << qPrintable(call);
    }
    // A pressed "ID_Variante" makes the task an option.
    frame.SSToolBarsMDITR->tool("ID_Variante")->setState(1);
    EXPECT_EQ(Click("ID_Variante", "A"), QStringList{"Est.PriceMode4"});
}

// The control's own customise request opens the program's customise dialog instead.
TEST_F(Dispatcher, CustomiseRequestShowsTheCustomiseDialog)
{
    Log().clear();
    EXPECT_TRUE(frame.SSToolBarsMDITR->requestCustomize());
    EXPECT_EQ(Log(), QStringList{"toolbars::Customize"});
}

TEST_F(Dispatcher, StructureCommandsRespectTheLockAndRebuildAMismatchedBordereau)
{
    TestEstimate* window = OpenEstimate("Est", "A");
    window->closes = false;
    window->structureLocked = true;
    for (const char* id : {"ID_Nouveauposte", "ID_Nouveausous-poste", "ID_Detruireposte",
                           "ID_Couperunposteouunebranche", "ID_Collerunposteouunebranche"}) {
        SCOPED_TRACE(id);
        testsupport::Ui().expectBox(startup::Text(6954));
        EXPECT_EQ(Click(id, "A"), QStringList());
    }
    EXPECT_EQ(Click("ID_Copierunposteouunebranche", "A"), QStringList{"Est.Copy"});
    window->structureLocked = false;
    window->bordereauMismatch = true;
    EXPECT_EQ(Click("ID_Collerunposteouunebranche", "B"),
              (QStringList{"Est.Paste", "Est.CheckSilently", "Est.Reindex-1,0,0"}));
}

TEST_F(Dispatcher, DropsClicksWhileMenusAreNotReady)
{
    frame.SetStatusText("Sauvegarde...");
    startup::G().MenusReady = false;
    EXPECT_TRUE(Click("ID_Quitter", "A").isEmpty());
    EXPECT_EQ(frame.StatusText(), "Sauvegarde...");

    startup::G().MenusReady = true;
    EXPECT_EQ(Click("ID_Nothing", "X"), QStringList());
    EXPECT_EQ(frame.StatusText(), " ");
}

TEST_F(Dispatcher, ClickCancelsAPendingTaskLink)
{
    TestEstimate* window = OpenEstimate("Est", "A");
    window->CurrentlyLinking = true;
    window->LastLinkValue = 12;
    Click("ID_Cascade", "A");
    EXPECT_FALSE(window->CurrentlyLinking);
    EXPECT_EQ(window->LastLinkValue, 0);
}

TEST_F(Dispatcher, RecentFileToolsOpenTheirFile)
{
    const QString trv = startup::G().UserSettingsFolder + "TRV.INI";
    const QString file = testsupport::Home() + "Devis.dvz";
    testsupport::WriteFile(file, "archive");
    ini::WritePrivateProfileString("Virazevu", "RecentFile1", file, trv);
    ini::WritePrivateProfileString("Virazevu", "RecentFile2", "C:/", trv);
    const ClickedTool recent{{}, "Appel", {}};
    struct Case {
        const char* id;
        const char* view;
        QStringList calls;
    };
    const Case cases[] = {
        {"ID_RecentFile1", "X", {"Frame.File11"}},
        {"ID_RecentFile1", "N", {"Frame.File11"}},
        {"ID_RecentFile1", "M", {"Est.Commit-1", "Frame.File11"}},
        {"ID_RecentFile1", "H", {}},
        {"ID_RecentFile2", "A", {}}, // 3 characters open nothing
        {"ID_RecentFile3", "A", {}}, // empty entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " in " + c.view);
        EXPECT_EQ(Click(c.id, c.view, recent), c.calls);
    }
    EXPECT_EQ(frame.FileToOpen, "");
    Click("ID_RecentFile1", "A", recent);
    EXPECT_EQ(frame.FileToOpen, file);
}

TEST_F(Dispatcher, WindowListToolsBringTheirEstimateForward)
{
    OpenEstimate("Zero", "A");
    OpenEstimate("One", "A");
    OpenEstimate("Two", "A");
    startup::G().CurrentQuotationID = 1;
    const ClickedTool windowList{{}, {}, "WindowList"};
    EXPECT_EQ(Click("ID_00", "A", windowList), QStringList{"One.Resize"});
    startup::ReleaseEstimateSlot(2);
    startup::G().CurrentQuotationID = 1;
    EXPECT_TRUE(Click("ID_02", "A", windowList).isEmpty()); // closed: nothing
    auto* one = static_cast<TestEstimate*>(startup::ActiveEstimateWindow());
    EXPECT_FALSE(one->NoResize);
}

TEST_F(Dispatcher, PerformanceSummary)
{
    OpenEstimate("Est", "A");
    struct Case {
        qint32 interval;
        QString shown;
    };
    const Case cases[] = {{0, startup::Text(756)},
                          {30, "30 " + startup::Text(5919)},
                          {90, "2 " + startup::Text(4675)},
                          {150, "2 " + startup::Text(4675)}};
    for (const Case& c : cases) {
        startup::G().BaseWindowRefreshInterval = c.interval;
        const QString text = PerformanceSummaryText();
        EXPECT_TRUE(text.contains(startup::Text(3862) + " " + c.shown)) << qPrintable(text);
        EXPECT_TRUE(text.startsWith(startup::Text(4083)));
    }
    // a working copy of a zipped estimate shows both names
    auto& e = startup::G().Estimates;
    e.EstimateOriginalFileNames[0] = testsupport::Home() + "Est.dvz";
    const QString text = PerformanceSummaryText();
    EXPECT_TRUE(text.startsWith(startup::Text(4133)));
    EXPECT_TRUE(text.contains(e.EstimateFileNames[0]));
    EXPECT_TRUE(text.contains(testsupport::Home() + "Est.dvz"));

    testsupport::Ui().expectBox(startup::Text(6015), ui::vbOK);
    Click("ID_Performances", "A");
}

TEST_F(Dispatcher, MaintenanceToolRefusedWhileAnEstimateIsOpen)
{
    testsupport::Ui().expectBox(startup::Text(2801), ui::vbOK);
    EXPECT_TRUE(Click("ID_MaintTools", "B").isEmpty());
}

// The table covers the design: every command tool has a row (the recent-file tools
// go through the epilogue), and so do the tools that only stand in the menus.
TEST_F(Dispatcher, EveryToolOfTheDesignHasARoute)
{
    for (const toolbar::Tool* tool : frame.SSToolBarsMDITR->tools())
        if (IsDesignCommandTool(*tool)) {
            EXPECT_NE(RouteOf(tool->id()), CommandRoute::None) << qPrintable(tool->id());
        }
    for (const char* id : {"ID_Calculatrice", "ID_ConvertirenVirazevu4.x(32bits)", "ID_Affichertouteslesminutes",
                           "ID_Fermerlaminute", "ID_Language"}) {
        EXPECT_NE(RouteOf(id), CommandRoute::None) << id;
    }
    EXPECT_EQ(RouteOf("ID_Save"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_Zoom"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_Fusionner"), CommandRoute::MenuOnly);
    EXPECT_EQ(RouteOf("ID_Copy"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_EditSelection"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_Miseenpage"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_ConfigMenu02"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_ConfigUpgrade02"), CommandRoute::Command);
    EXPECT_EQ(RouteOf("ID_Nothing"), CommandRoute::None);
}

// A tool whose owner is not built yet is never enabled; reached anyway, it says so
// instead of dropping the click. A menu-only tool is never enabled and does nothing.
TEST_F(Dispatcher, ToolsWhoseOwnerIsNotBuiltStayDisabledAndSaySo)
{
    OpenEstimate("Est", "A")->closes = false;
    for (const toolbar::Tool* tool : frame.SSToolBarsMDITR->tools()) {
        const QString id = tool->id();
        const CommandRoute route = RouteOf(id);
        if (route != CommandRoute::NotBuiltYet && route != CommandRoute::MenuOnly)
            continue;
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(CommandAvailable(id));
        if (route == CommandRoute::NotBuiltYet)
            testsupport::Ui().expectBox(startup::Text(9926));
        if (tool->kind() == toolbar::ToolKind::ComboBox)
            DispatchComboChange(frame, id);
        else
            EXPECT_EQ(Click(id, "A"), QStringList());
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    // A supplier configuration's update tool, recognised by its ID, leaves the update's replies
    // empty, even when no tool of that ID is there to name a configuration.
    startup::G().DialogReply = "INTERNET";
    startup::G().DialogParam1 = "TRV-ACME.INI";
    EXPECT_EQ(Click("ID_ConfigUpgrade03", "X"), QStringList());
    EXPECT_EQ(startup::G().DialogReply, "");
    EXPECT_EQ(startup::G().DialogParam1, "");
}

// The menu tool that a supplier configuration file adds at start-up runs the configurator
// of its file: the configuration's article base is first made present in directory 9
// (copied from the configuration's own when missing), and without it nothing runs; with
// it, the configuration's rights decide, then its program starts.
TEST_F(Dispatcher, ConfigurationMenuToolRunsItsConfigurator)
{
    const QString windows = testsupport::Home() + "Windows/";
    const QString bases = testsupport::Home() + "Bases9/";
    // A name of this run's own: the refusal looks for any running program of that name.
    const QString program = testsupport::Home() + QStringLiteral("cfg%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(windows);
    QDir().mkpath(bases);
    QFile(program).open(QIODevice::WriteOnly);
    startup::G().WindowsFolder = windows;
    startup::G().DatabaseDirectories[9] = bases;
    const QString config = windows + "TRV-ACME.INI";
    ini::WritePrivateProfileString("INSTALL", "program", program, config);
    ini::WritePrivateProfileString("MENUS", "menuhandler", "Acme", config);
    ini::WritePrivateProfileString("MENUS", "menushortcut", "Configurer", config);
    ini::WritePrivateProfileString("UPGRADE", "databasename", "acme", config);
    attachments::AddConfigurationTools(*frame.SSToolBarsMDITR);
    ASSERT_NE(frame.SSToolBarsMDITR->tool("ID_ConfigMenu00"), nullptr);
    EXPECT_TRUE(CommandAvailable("ID_ConfigMenu00"));

    struct Case {
        const char* name;
        bool basePresent;
        const char* source; // [INIDATABASE] pathandfile, under the test's home
        QString box;
        bool baseAfter;
    };
    const Case cases[] = {
        // Outside the minute the configuration must allow a call: the configurator was reached.
        {"base present", true, "", startup::Text(537), true},
        {"base copied", false, "origine.TRB", startup::Text(537), true},
        {"no base", false, "", startup::Text(3404), false},
        {"source missing", false, "absente.TRB", startup::Text(3404), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bases + "acme.TRB");
        if (c.basePresent)
            QFile(bases + "acme.TRB").open(QIODevice::WriteOnly);
        QFile(testsupport::Home() + "origine.TRB").open(QIODevice::WriteOnly);
        const QString source = *c.source ? testsupport::Home() + c.source : QString();
        ini::WritePrivateProfileString("INIDATABASE", "pathandfile", source, config);
        testsupport::Ui().expectBox(c.box);
        EXPECT_EQ(Click("ID_ConfigMenu00", "X"), QStringList());
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(QFileInfo::exists(bases + "acme.TRB"), c.baseAfter);
    }

    // Allowed outside the minute and confirmed, the configurator starts with its command line.
    const QString started = testsupport::Home() + "lance.txt";
    QFile(bases + "acme.TRB").open(QIODevice::WriteOnly);
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n: > \"$1\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    ini::WritePrivateProfileString("RIGHTS", "cancalloutsidedetail", "YES", config);
    ini::WritePrivateProfileString("EXCHANGE", "commandlineoutsidedetail", started, config);
    testsupport::Ui().expectBox(startup::Text(6876), ui::vbYes);
    EXPECT_EQ(Click("ID_ConfigMenu00", "X"), QStringList());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([] { return attachments::Exchange().OutsideProgramTaskId == 0; }, 20000));
}

// The highlighter mode shows the markers while its tool is down, except in a minute whose
// priced lines carry a marker's colour: the user is told and the tool is released.
TEST_F(Dispatcher, HighlighterModeFollowsItsToolUnlessTheMinutePaintsPrices)
{
    struct Case {
        const char* view;
        qint16 surlined;
        bool refused;
    };
    const Case cases[] = {{"A", 0, false}, {"A", 2, false}, {"M", 0, false}, {"M", 2, true}};
    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    auto* window = OpenEstimate<MarkedEstimate>("Est");
    window->closes = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::to_string(c.surlined));
        window->surlined = c.surlined;
        startup::G().MenusReady = false;
        model.tool("ID_MarquageauStabilo")->setState(1);
        model.band("Marqueurs")->setVisible(false);
        startup::G().MenusReady = true;
        if (c.refused)
            testsupport::Ui().expectBox(startup::Text(3883));
        EXPECT_EQ(Click("ID_MarquageauStabilo", c.view), c.refused ? QStringList{"Est.Focus"} : QStringList());
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(model.tool("ID_MarquageauStabilo")->state(), c.refused ? 0 : 1);
        EXPECT_EQ(model.band("Marqueurs")->visible(), !c.refused);
        EXPECT_TRUE(startup::G().MenusReady);
    }
}

// A progress statement goes back into quotation management only after two confirmations;
// then it needs a save.
TEST_F(Dispatcher, ProgressFlagRemovedAfterTwoConfirmations)
{
    struct Case {
        const char* view;
        std::vector<int> answers;
        QStringList calls;
    };
    const QStringList done{"Est.ReturnToManagement", "Est.NeedToSave"};
    const Case cases[] = {
        {"A", {ui::vbNo}, {}},
        {"M", {ui::vbYes, ui::vbNo}, {}},
        {"B", {ui::vbYes, ui::vbYes}, done},
        {"E", {ui::vbYes, ui::vbYes}, done},
        {"X", {}, {}},
    };
    OpenEstimate<MarkedEstimate>("Est")->closes = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const int questions[] = {8248, 8250};
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            testsupport::Ui().expectBox(startup::Text(questions[i]) + "\n\n" + startup::Text(8249), c.answers[i]);
        EXPECT_EQ(Click("ID_RemoveFlagProgress", c.view), c.calls);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
}

// A command runs in the views where it is built: the minute saves through its File menu,
// each view calculates through its own Calc menu. Where the view's own command is not built
// (the nomenclature's and environment's save, the nomenclature's anomaly search, ...) the tool
// is disabled and a click reaches nothing: no commit, no box.
TEST_F(Dispatcher, CommandsRunOnlyInTheViewsWhereTheyAreBuilt)
{
    struct Case {
        const char* id;
        const char* view;
        QStringList calls;
        bool available = true;
    };
    const Case cases[] = {
        {"ID_Save", "M", {"Est.Commit-1", "Est.MinuteFile4"}},
        {"ID_Save", "E", {"Est.ERecord"}},
        {"ID_SAVE_AS", "N", {}, false},
        {"ID_SAVE_AS", "T", {}, false},
        {"ID_Save", "H", {}, false},
        {"ID_Optimiserledeviscourant", "M", {"Est.Commit-1", "Est.MinuteFile4"}},
        {"ID_RepairCurrentEstimate", "N", {}, false},
        {"ID_Save", "A", {"Est.File4"}},
        {"ID_Somme", "M", {"Est.Commit-1", "Est.MinuteCalc3"}},
        {"ID_SommePRPV", "M", {"Est.Commit-1", "Est.MinuteCalc5"}},
        {"ID_Modificationsautomatiques", "M", {"Est.Commit0" + startup::Text(4737), "Est.MinuteCalc11"}},
        {"ID_Modificationsautomatiques", "A", {"Est.Calc11"}},
        {"ID_Modificationsautomatiques", "E", {"Est.ECalc11"}},
        {"ID_Modificationsautomatiques", "N", {}, false},
        {"ID_Rechercherdesanomalies", "M", {"Est.Commit-1", "Est.MinuteCalc12"}},
        {"ID_Rechercherdesanomalies", "A", {"Est.TroublesBordereau"}},
        {"ID_Rechercherdesanomalies", "B", {"Est.TroublesBordereau"}},
        {"ID_Rechercherdesanomalies", "N", {}, false},
        {"ID_Masquerledetaildesgroupes", "M", {"Est.Grouped0"}},
        {"ID_Masquerledetaildesgroupes", "N", {}, false},
        {"ID_Statistiques", "M", {"Est.Commit-1", "Est.MinuteCalc9"}},
        {"ID_Affichertouteslesminutes", "M", {"Est.Commit-1", "Est.MinuteScreen11"}},
        {"ID_SommePRPV", "N", {}, false},
        {"ID_SommePR", "E", {"Est.ECalc4"}},
        {"ID_Somme", "E", {"Est.ECalc3"}},
        {"ID_SommePV", "E", {"Est.ECalc5"}},
        {"ID_SommePV", "T", {}, false},
        {"ID_Gestiondesdevis...", "E", {"Est.Tools1"}},
        {"ID_Gestiondesdevis...", "M", {"Est.Commit-1", "Est.Tools1"}},
        {"ID_RemoveDeclaration", "M", {"Est.Commit-1", "Est.Tools2", "Est.NeedToSave"}},
        {"ID_RemoveDeclaration", "E", {"Est.Tools2", "Est.NeedToSave"}},
        {"ID_Marchesaubordereau", "M", {}, false},
        {"ID_Marchesaubordereau", "E", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " in " + c.view);
        EXPECT_EQ(Click(c.id, c.view), c.calls);
        EXPECT_EQ(CommandAvailable(c.id), c.available);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
}

// The two Word tools carry one state: a click on either sets the other.
TEST_F(Dispatcher, WordToolsShareOneState)
{
    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    for (const char* id : {"ID_SpecMsWord", "ID_TextSpreadFunctions"}) {
        model.tool(id)->setEnabled(true);
        model.tool(id)->setVisible(true);
    }
    ASSERT_TRUE(model.clickTool("ID_TextSpreadFunctions"));
    EXPECT_EQ(model.tool("ID_SpecMsWord")->state(), 1);
    EXPECT_EQ(model.tool("ID_TextSpreadFunctions")->state(), 1);
    ASSERT_TRUE(model.clickTool("ID_SpecMsWord"));
    EXPECT_EQ(model.tool("ID_SpecMsWord")->state(), 0);
    EXPECT_EQ(model.tool("ID_TextSpreadFunctions")->state(), 0);
}

TEST_F(Dispatcher, InsertingExcelGroupsOnlyInforms)
{
    testsupport::Ui().expectBox(startup::Text(3610));
    EXPECT_EQ(Click("ID_InsertXLGroups", "M"), QStringList());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The nomenclature boxes keep their choice in the estimate, in the nomenclature view only;
// the sort keys in every view, and the estimate then needs a save.
TEST_F(Dispatcher, NomenclatureBoxesKeepTheChoiceInTheEstimate)
{
    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    const auto fill = [&](const char* id, const QList<int>& texts) {
        toolbar::Tool* combo = model.tool(id);
        combo->setEnabled(true);
        combo->setVisible(true);
        for (int text : texts)
            combo->addItem(startup::Text(text));
    };
    fill("ID_ColorInNoms", {6341, 3651, 6708, 1270, 5886, 5149, 4630});
    fill("ID_GroupedStatus", {4498, 3063, 6340});
    fill("ID_DisplayWhat", {8155, 8156, 8157, 8158, 8159, 8160, 8146, 8148, 8149, 8150, 8151, 8152});
    fill("ID_KeyOne", {101, 102, 103, 104, 105, 106});
    auto* window = OpenEstimate<NomenclatureEstimate>("Est", "N");
    window->closes = false;
    toolbars::NomenclatureSettings& kept = window->settings;

    ASSERT_TRUE(model.chooseComboEntry("ID_ColorInNoms", 3));
    EXPECT_EQ(kept.ColorNoms, "B");
    ASSERT_TRUE(model.chooseComboEntry("ID_ColorInNoms", 0));
    EXPECT_EQ(kept.ColorNoms, " ");
    ASSERT_TRUE(model.chooseComboEntry("ID_GroupedStatus", 2));
    EXPECT_EQ(kept.NomGroupTheRows, 2);
    ASSERT_TRUE(model.chooseComboEntry("ID_DisplayWhat", 7));
    EXPECT_EQ(kept.DisplayWhatInNoms, 7);
    ASSERT_TRUE(model.enterComboText("ID_DisplayWhat", "tout et rien"));
    EXPECT_EQ(kept.DisplayWhatInNoms, 0); // a text of no entry shows everything

    window->TheWhereAmIString = "M";
    ASSERT_TRUE(model.chooseComboEntry("ID_ColorInNoms", 5));
    EXPECT_EQ(kept.ColorNoms, " "); // outside the nomenclature view nothing changes
    Log().clear();
    ASSERT_TRUE(model.chooseComboEntry("ID_KeyOne", 4));
    EXPECT_EQ(kept.TheKeyOne, 4);
    EXPECT_TRUE(Log().contains("Est.NeedToSave"));
    EXPECT_EQ(frame.StatusText(), " ");

    // Opening the branch list shows the chooser, unless a long operation holds the windows.
    toolbar::Tool* branches = model.tool("ID_SelectTheTree");
    branches->setEnabled(true);
    branches->setVisible(true);
    Log().clear();
    ASSERT_TRUE(model.dropDownCombo("ID_SelectTheTree"));
    EXPECT_EQ(Log(), QStringList{"Est.SelectTree"});
    startup::G().WindowsDisabled = true;
    Log().clear();
    ASSERT_TRUE(model.dropDownCombo("ID_SelectTheTree"));
    EXPECT_EQ(Log(), QStringList());
    startup::G().WindowsDisabled = false;
}

// The mode box applies its choice once the toolbar has finished; while a long operation
// holds the windows it is ignored, the status bar with it. A change cancels a link choice.
TEST_F(Dispatcher, ModeBoxWaitsForTheToolbarAndRespectsTheBusyState)
{
    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    toolbar::Tool* mode = model.tool("ID_Mode");
    mode->setEnabled(true);
    mode->setVisible(true);
    for (int text : {2433, 2429, 1613})
        mode->addItem(startup::Text(text));
    TestEstimate* window = OpenEstimate("Est", "B");
    window->closes = false;

    startup::G().WindowsDisabled = true;
    frame.SetStatusText("Calcul...");
    Log().clear();
    ASSERT_TRUE(model.chooseComboEntry("ID_Mode", 1));
    QTest::qWait(200);
    EXPECT_EQ(Log(), QStringList());
    EXPECT_EQ(frame.StatusText(), "Calcul...");

    startup::G().WindowsDisabled = false;
    window->CurrentlyLinking = true;
    ASSERT_TRUE(model.chooseComboEntry("ID_Mode", 2));
    EXPECT_FALSE(window->CurrentlyLinking);
    EXPECT_EQ(Log(), QStringList()); // not yet: the toolbar finishes its change first
    EXPECT_TRUE(QTest::qWaitFor([] { return Log().contains("Est.ModeCheck"); }, 1000));
    EXPECT_EQ(frame.StatusText(), " ");

    // Opening the box's list cancels a link choice too.
    window->CurrentlyLinking = true;
    ASSERT_TRUE(model.dropDownCombo("ID_Mode"));
    EXPECT_FALSE(window->CurrentlyLinking);
}

// Before any command the What's New window is unloaded, even while the menus are not
// ready; in the estimate views a Word document open on a minute line is recorded and closed.
TEST_F(Dispatcher, HousekeepingClosesWhatsNewAndTheMinutesWordDocument)
{
    startup::Globals& g = startup::G();
    g.WhatsNewShown = true;
    g.CloseWhatsNewWindow = [&g] {
        Log() << "WhatsNew.Unload";
        g.WhatsNewShown = false;
    };
    g.MenusReady = false;
    EXPECT_EQ(Click("ID_Cascade", "X"), QStringList{"WhatsNew.Unload"});
    g.MenusReady = true;
    EXPECT_EQ(Click("ID_Cascade", "X"), QStringList{"Frame.Arrange1"});
    g.CloseWhatsNewWindow = nullptr;

    OpenEstimate<WordEstimate>("Est", "M")->closes = false;
    struct Case {
        const char* view;
        QStringList calls;
    };
    const Case cases[] = {
        {"M", {"Est.RecordWord", "Frame.Arrange1"}},
        {"E", {"Est.RecordWord", "Frame.Arrange1"}},
        {"T", {"Est.RecordWord", "Frame.Arrange1"}},
        {"H", {"Frame.Arrange1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(Click("ID_Cascade", c.view), c.calls);
    }
}

// The Help menu: item 3 is the About box, owned by the main window; item 2 does nothing.
TEST_F(Dispatcher, HelpMenu)
{
    frame.MnuHelpItem_Click(2);
    EXPECT_TRUE(Log().isEmpty());
    frame.MnuHelpItem_Click(3);
    EXPECT_EQ(Log(), QStringList{"mainwindow::About"});
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
}

// The calculator tool looks for the desktop's calculator on PATH.
TEST_F(Dispatcher, CalculatorToolStartsTheDesktopsCalculatorOrSaysNoneIsInstalled)
{
    const QByteArray path = qgetenv("PATH");
    const QString bin = testsupport::Home() + "bin/";
    const QString started = testsupport::Home() + "started";
    QDir().mkpath(bin);
    qputenv("PATH", bin.toUtf8());
    testsupport::Ui().expectBox(startup::Text(8740));
    Click("ID_Calculatrice", "A");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // A calculator that is no program does not count; of two, the desktop's usual order chooses.
    testsupport::WriteFile(bin + "gnome-calculator", "not a program");
    for (const char* name : {"galculator", "kcalc"}) {
        testsupport::WriteFile(bin + name, ("#!/bin/sh\necho \"$0\" >> '" + started + "'\n").toUtf8());
        QFile::setPermissions(bin + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (const char* view : {"B", "E"}) {
        QFile::remove(started);
        Click("ID_Calculatrice", view);
        for (int i = 0; i < 100 && !QFileInfo::exists(started); ++i)
            QTest::qWait(50);
        QTest::qWait(50);
        EXPECT_EQ(testsupport::ReadFile(started), (bin + "kcalc\n").toUtf8()) << view;
    }
    qputenv("PATH", path);
}
