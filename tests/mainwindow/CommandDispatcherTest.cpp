#include "MainWindowTestSupport.h"

#include "database/Globals.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/ini/IniFile.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ViewState.h"

#include <QDialog>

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
        {"ID_ImportCSV", "E", {"Est.ImportCSV"}},
        {"ID_ImportCSV", "A", {}},
        {"ID_Effacer", "E", {"Est.EDelete"}},
        {"ID_EffacerToutENV", "E", {"Est.ClearAll"}},
        {"ID_EffacerToutENV", "B", {}},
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
        {"ID_Somme", "M", {}},
        {"ID_SommePR", "A", {"Est.Calc4"}},
        {"ID_SommePV", "B", {"Est.Calc5"}},
        {"ID_SommePRPV", "A", {"Est.Calc5"}},
        {"ID_SommePRPV", "E", {}},
        // Data
        {"ID_AccessData", "X", {"database::GetDataF"}},
        {"ID_AccessData", "A", {"database::GetDataF"}},
        {"ID_SetPrefix", "T", {"database::Prefix"}},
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
        {"ID_Collerunposteouunebranche", "T", {}},
        {"ID_RenumAllTasks", "M", {}},
        // commands not built yet reach nothing
        {"ID_Aproposde", "A", {}},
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
