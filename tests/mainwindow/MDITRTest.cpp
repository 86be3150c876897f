/*
 * Drives the main frame from load to exit by calling its event handlers directly and checking the
 * globals, files, tools and commands that result. A test first prepares global state, settings
 * files and expected message boxes, then triggers a load, a timer tick or a close request. File
 * commands land in a shared log instead of opening anything, so the order of entries shows the
 * order of the steps. The end of the program appears as a thrown ui::ProcessEnded, which lets a
 * test go on after it. Since the globals and locks belong to the process, a test that loads twice
 * must release them in between.
 */
#include "MainWindowTestSupport.h"

#include "attachments/ConfigurationTools.h"
#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/bordereau/AnomalySearch.h"
#include "estimatefile/EstimateFileTools.h"
#include "nomenclature/Globals.h"
#include "platform/ini/IniFile.h"
#include "nomenclature/NomenclatureSortKeys.h"
#include "platform/shell/FileLock.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "startup/Presentation.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSet>
#include <QTimer>
#include <QToolBar>

using namespace mainwindow;
using namespace mainwindowtest;
using testsupport::WriteFile;

namespace {

// The frame with its File commands recorded; only the exit step runs.
class TestFrame : public MDITR {
public:
    // The entry holds the index, the file and "config" when the direct-call flag is up. With the
    // flag down a trailing space remains, and with no file as well there are two, as in
    // "Frame.File21  ". Expected strings in the tests depend on this exact spacing.
    void MnuFileItem_Click(qint16 index) override
    {
        Log()
            << QString("Frame.File%1 %2 %3").arg(index).arg(FileToOpen).arg(ForConfigurationDirectCall ? "config" : "");
        if (index == 21)
            MDITR::MnuFileItem_Click(index);
    }
};

} // namespace

class MainFrame : public MainWindowTest {
protected:
    void WriteHandOver(const QByteArray& line)
    {
        WriteFile(startup::G().UserSettingsFolder + HandOverFileName, line + "\r\n");
    }
    // Constructed after the MainWindowTest part of the fixture and destroyed before it. The
    // TearDown of the fixture still runs while the frame exists.
    TestFrame frame;
};

TEST_F(MainFrame, LoadPreparesTheFrameAndStartsTheHandOverTimer)
{
    // A leftover hand-over must be deleted by the load, not opened: the file is gone afterwards
    // and the log stays empty.
    WriteHandOver("left from an earlier start");
    // The second line of this file comes back as the caption of ID_Macro1.
    WriteFile(startup::G().UserSettingsFolder + "TRXLMacrMain2.INI", "1\r\nMon tableau\r\n");
    frame.Form_Load();

    EXPECT_EQ(frame.windowTitle(), "Zeraderu");
    EXPECT_FALSE(QFileInfo::exists(startup::G().UserSettingsFolder + HandOverFileName));
    EXPECT_TRUE(frame.Timer2->isActive());
    EXPECT_TRUE(frame.Timer1->isActive());
    EXPECT_TRUE(database::IsBufferDatabaseUsable(database::G().BufferDatabase));
    const toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    EXPECT_EQ(model.tool("ID_Zoom")->itemCount(), 21);
    EXPECT_EQ(model.tool("ID_Zoom")->item(0), "50 %");
    EXPECT_EQ(model.tool("ID_DisplayWhat")->itemCount(), 12);
    EXPECT_EQ(model.tool("ID_ColorInNoms")->listIndex(), 0);
    EXPECT_EQ(model.tool("ID_Macro1")->caption(), "Mon tableau");
    EXPECT_EQ(startup::GetWhereAmIString(), "X");
    EXPECT_TRUE(Log().isEmpty());

    // The buffer database stays locked from the load until Form_Unload, so the same check is made
    // on both sides of the unload.
    EXPECT_TRUE(shell::FileLock::IsLockedByOther(database::BufferDatabasePath()));
    frame.Form_Unload();
    EXPECT_FALSE(shell::FileLock::IsLockedByOther(database::BufferDatabasePath()));
}

// With no estimate open yet, the recent files of the last run are offered
// and open their file; empty entries stay hidden.
TEST_F(MainFrame, RecentFilesAreOfferedFromTheStart)
{
    const QString archive = testsupport::Home() + "jobs/Salle de bains.dvz";
    WriteFile(archive, "archive");
    const QString trv = startup::G().UserSettingsFolder + "TRV.INI";
    // Written before Form_Load, because the recent-file tools are filled during the load. Only
    // entry 1 gets a path, which is why ID_RecentFile2 is expected to be hidden.
    ini::WritePrivateProfileString("Virazevu", "RecentFile1", archive, trv);
    frame.Form_Load();
    startup::G().MenusReady = true;

    const toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    EXPECT_TRUE(model.tool("ID_RecentFile1")->enabled());
    EXPECT_TRUE(model.tool("ID_RecentFile1")->visible());
    EXPECT_FALSE(model.tool("ID_RecentFile2")->visible());
    ASSERT_TRUE(frame.SSToolBarsMDITR->clickTool("ID_RecentFile1"));
    // A recent file goes through the same File command 11 as a file handed over or given on the
    // command line.
    EXPECT_EQ(Log(), QStringList({"Frame.File11 " + archive + " "}));
    frame.Form_Unload();
}

TEST_F(MainFrame, LoadSetsTheSearchFlagsTheSortKeysAndTheBasePrefixes)
{
    // The starting values 1 and 2 differ from the 3903 and 91 expected later, so a load that left
    // the flags alone would fail.
    transfer::G().NomenclatureReplaceFields = 1;
    bordereau::AnomalySearch().BordereauAnomalySearchFlags = 2;
    WriteFile(startup::G().UserSettingsFolder + "DatePrefix.ini", "RXT 109 - CABLES.TRB\r\n");
    // Has to come before Form_Load: the sort key captions are read from this table, and the check
    // below refuses empty ones.
    startup::BuildMinuteFieldTable(); // as the program's start does
    frame.Form_Load();

    EXPECT_EQ(transfer::G().NomenclatureReplaceFields, 3903);
    EXPECT_EQ(bordereau::AnomalySearch().BordereauAnomalySearchFlags, 91);
    const toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    // No estimate yet: the seven fixed fields with their own captions, "no second key" first in key two.
    QStringList fixed;
    // The order of these field numbers is the order of the entries in the list, so field 18 is key
    // 0 and field 13 is key 6.
    for (int field : {18, 20, 19, 2, 21, 7, 13})
        fixed << startup::G().MinuteFieldDictionary[size_t(field)].FieldCaption;
    EXPECT_FALSE(fixed.contains(QString()));
    EXPECT_EQ(model.tool("ID_KeyOne")->items(), fixed);
    // The extra first entry shifts the second list by one: a field at index 0 in key one stands at
    // index 1 in key two.
    EXPECT_EQ(model.tool("ID_KeyTwo")->items(), QStringList{startup::Text(1162)} + fixed);
    EXPECT_EQ(nomenclature::G().SortKeyNames2[0], startup::Text(1162));
    EXPECT_EQ(nomenclature::G().SortKeyNames1[0], fixed[0]);
    EXPECT_TRUE(nomenclature::G().SortKeyNames1[7].isEmpty()) << "no user field without an estimate";
    const transfer::BasePrefixRows& prefixes = transfer::G().BasePrefixTable;
    ASSERT_EQ(prefixes.size(), 2u);
    EXPECT_EQ(prefixes[0].prefix, "RXT");
    // The base name starts after five characters: "RXT", a space and the "1" are taken off "RXT
    // 109 - CABLES.TRB", which leaves "09 - CABLES.TRB".
    EXPECT_EQ(prefixes[0].base, "09 - CABLES.TRB");
    frame.Form_Unload();
}

TEST_F(MainFrame, SortKeysOfAnEstimateOfferItsShownUserFields)
{
    startup::BuildMinuteFieldTable(); // as the program's start does
    frame.Form_Load();
    const int slot = 0;
    auto& defs = startup::G().Estimates.ViewColumnDefs[slot];
    for (int field : {18, 20, 19, 2, 21, 7, 13})
        defs[size_t(field)].ShownFieldName = QString("F%1").arg(field);
    for (int field = 36; field <= 95; ++field) {
        defs[size_t(field)].ShownFieldName = QString("U%1").arg(field);
        // Position 0 marks a user field as not shown. All of 36 to 95 start hidden, then 36 and 40
        // get a position and become the two offered ones.
        defs[size_t(field)].PositionOfField = 0;
    }
    defs[36].PositionOfField = 3;
    defs[40].PositionOfField = 4;
    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;

    // Key numbers count hidden user fields too. In key one, field 36 is number 7, so 11 means
    // field 40. In key two everything sits one higher, so 10 means field 38.
    qint16 keyOne = 11; // field 40
    qint16 keyTwo = 10; // field 38, not shown
    nomenclature::FillNomenclatureSortKeys(model, slot, keyOne, keyTwo);
    EXPECT_EQ(model.tool("ID_KeyOne")->items(),
              (QStringList{"F18", "F20", "F19", "F2", "F21", "F7", "F13", "U36", "U40"}));
    // Ten is the seven fixed fields, the two shown user fields and the "no second key" entry.
    EXPECT_EQ(model.tool("ID_KeyTwo")->itemCount(), 10);
    EXPECT_EQ(model.tool("ID_KeyTwo")->item(0), startup::Text(1162));
    EXPECT_EQ(model.tool("ID_KeyOne")->text(), "U40");
    // The key keeps its number 11 although "U40" is only the ninth entry of the list; key number
    // and list index are different things once fields are hidden.
    EXPECT_EQ(keyOne, 11);
    EXPECT_EQ(keyTwo, 0) << "a key no longer shown falls back to the first";
    EXPECT_EQ(model.tool("ID_KeyTwo")->listIndex(), 0);
    EXPECT_EQ(nomenclature::G().SortKeyNames1[9], "U38") << "hidden user fields keep their caption";
    EXPECT_EQ(nomenclature::G().SortKeyNames2[12], "U40");
    // User fields 36 to 95 fill indexes 7 to 66 of the first name table, so 67 is the first one
    // past them.
    EXPECT_TRUE(nomenclature::G().SortKeyNames1[67].isEmpty());

    // At start-up (-1) no user field is offered: a user key falls back to the first.
    nomenclature::FillNomenclatureSortKeys(model, -1, keyOne, keyTwo);
    EXPECT_EQ(model.tool("ID_KeyOne")->itemCount(), 7);
    EXPECT_EQ(keyOne, 0);
    frame.Form_Unload();
}

TEST_F(MainFrame, LoadAddsTheToolsOfTheSupplierConfigurations)
{
    const QString windows = testsupport::Home() + "Windows/";
    startup::G().WindowsFolder = windows;
    // An empty file is enough, since the configuration needs its program to exist.
    // TRV-NOPROGRAM.INI names a missing one and gets no tool.
    WriteFile(windows + "configurator", "");
    const auto config = [&](const QString& name, const QString& program, const QString& handler,
                            const QString& shortcut) {
        WriteFile(windows + name,
                  ("[INSTALL]\r\nprogram=" + program + "\r\n[MENUS]\r\nmenuhandler=" + handler +
                   "\r\nmenushortcut=" + shortcut + "\r\n[UPGRADE]\r\nallowlocalupgrade=YES\r\ndatabasename=base" +
                   shortcut + "\r\n[EXCHANGE]\r\nshortname=x" + shortcut + "\r\n")
                      .toUtf8());
    };
    config("TRV-ACME.INI", windows + "configurator", "Acme", "Configurer");
    // Handler names are matched without regard to case or outer spaces, so " ACME " joins the
    // "Acme" branch, which keeps the caption of the first configuration.
    config("TRV-ACME2.INI", windows + "configurator", " ACME ", "Autre"); // the same sub-menu
    config("TRV-NOPROGRAM.INI", windows + "missing", "Other", "Lost");
    frame.Form_Load();

    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    // Takes the id, caption and tooltip of each configuration tool. Sorting makes the result
    // independent of the order in the model, so it can be compared again after the second run.
    const auto configTools = [&] {
        QStringList ids;
        for (const toolbar::Tool* tool : model.tools())
            if (tool->id().startsWith("ID_ConfigBranch") || tool->id().startsWith("ID_ConfigMenu") ||
                tool->id().startsWith("ID_ConfigUpgrade"))
                ids << tool->id() + " " + tool->caption() + " " + tool->toolTip();
        ids.sort();
        return ids;
    };
    const QStringList tools = configTools();
    // Both files allow a local upgrade, yet the shared branch gets one upgrade tool, tied to the
    // first file. The menu tools are numbered per configuration.
    EXPECT_EQ(tools, (QStringList{"ID_ConfigBranch00 Acme ", "ID_ConfigMenu00 Configurer TRV-ACME.INI",
                                  "ID_ConfigMenu01 Autre TRV-ACME2.INI",
                                  "ID_ConfigUpgrade00 " + startup::Text(4655) + " TRV-ACME.INI"}));
    EXPECT_EQ(model.tool("ID_ConfigBranch00")->menuBand()->toolIds(),
              (QStringList{"ID_ConfigUpgrade00", "ID_ConfigMenu00", "ID_ConfigMenu01"}));
    for (const char* menu : {"ID_OutilsMDI", "ID_Outils"})
        EXPECT_GE(model.tool(menu)->menuBand()->indexOf("ID_ConfigBranch00"), 0) << menu;
    const auto& configs = database::G().SupplierConfigs;
    EXPECT_EQ(configs[0].menuText, "Configurer");
    EXPECT_EQ(configs[0].fileName, "TRV-ACME.INI");
    // Exchange and database names are stored in capitals: "xConfigurer" in the file becomes
    // "XCONFIGURER".
    EXPECT_EQ(configs[0].exchangeName, "XCONFIGURER");
    EXPECT_EQ(configs[0].databaseName, "BASECONFIGURER");
    EXPECT_EQ(configs[1].fileName, "TRV-ACME2.INI");
    EXPECT_TRUE(configs[2].fileName.isEmpty()) << "no program, no tools";

    attachments::AddConfigurationTools(model);
    EXPECT_EQ(configTools(), tools) << "a second run leaves the same tools";
    frame.Form_Unload();
}

// Long file work of the estimate files writes its progress in the frame's
// status line, with the status timer stopped meanwhile.
TEST_F(MainFrame, EstimateFileWorkShowsItsStatusText)
{
    // Form_Load is not called here, so the timer is started by hand to give StatusText something
    // to stop. The end of the inner block destroys the object, and that restarts the timer.
    frame.Timer1->start();
    {
        estimatefile::StatusText busy("Compression");
        EXPECT_EQ(frame.StatusText(), "Compression");
        EXPECT_FALSE(frame.Timer1->isActive());
    }
    EXPECT_TRUE(frame.Timer1->isActive());
}

TEST_F(MainFrame, LoadOpensTheCommandLineFileOrMakesTheConfiguratorsEstimate)
{
    // Each quote in the path is replaced by a space, which gives "/home/u/ Devis .dvz"; the last
    // space in the log entry comes from its format.
    startup::G().CommandLineFile = "/home/u/\"Devis\".dvz";
    frame.Form_Load();
    EXPECT_EQ(Log(), QStringList{"Frame.File11 /home/u/ Devis .dvz "});
    EXPECT_EQ(testsupport::Ui().secondsWaited(), 0); // opened without a fixed wait

    Log().clear();
    // The second Form_Load runs without a Form_Unload in between, so the instance lock and the
    // buffer database are given up by hand first.
    mainwindow::ReleaseInstanceLock();
    mainwindow::CloseBufferDatabase();
    // The {vaz} mark asks for a new estimate (File 1) instead of opening a file, and the rest,
    // trimmed, becomes the selection. FileToOpen is not cleared, so the log still shows the
    // earlier path.
    startup::G().CommandLineFile = "{vaz}  SEL-42 ";
    frame.Form_Load();
    EXPECT_EQ(Log(), QStringList{"Frame.File1 /home/u/ Devis .dvz config"});
    EXPECT_EQ(startup::G().ConfiguratorSelection, "SEL-42");
    // The flag is up only around the command: the log shows "config", yet it is down again here.
    EXPECT_FALSE(frame.ForConfigurationDirectCall);
}

TEST_F(MainFrame, HandOverOpensTheFileOfASecondCopy)
{
    frame.Timer2_Timer(); // nothing handed over
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(frame.Timer2->isActive());

    // Outer spaces and the quotes are dropped, while the space inside "Mes Devis" has to survive.
    WriteHandOver("  \"/home/u/Mes Devis/Ecole.dvz\"  ");
    frame.Timer2_Timer();
    EXPECT_EQ(Log(), QStringList{"Frame.File11 /home/u/Mes Devis/Ecole.dvz "});
    // The file is removed once taken, otherwise the next tick would open the same estimate again.
    EXPECT_FALSE(QFileInfo::exists(startup::G().UserSettingsFolder + HandOverFileName));
    EXPECT_TRUE(frame.Timer2->isActive());

    Log().clear();
    // The mark works in capitals as well as in small letters.
    WriteHandOver("{VAZ}selection");
    frame.Timer2_Timer();
    EXPECT_EQ(Log(), QStringList{"Frame.File1 /home/u/Mes Devis/Ecole.dvz config"});
    EXPECT_EQ(startup::G().ConfiguratorSelection, "selection");
}

TEST_F(MainFrame, HandOverIsRefusedWhenBusyOrFull)
{
    // Each refusal shows its own box, queued before the tick that raises it: text 3354 while the
    // windows are disabled, the path itself while ID_Open is disabled, and text 3190 when too many
    // estimates are open.
    startup::G().WindowsDisabled = true;
    WriteHandOver("/home/u/a.dvz");
    testsupport::Ui().expectBox(startup::Text(3354), ui::vbOK);
    frame.Timer2_Timer();
    startup::G().WindowsDisabled = false;

    frame.SSToolBarsMDITR->tool("ID_Open")->setEnabled(false);
    WriteHandOver("/home/u/a.dvz");
    testsupport::Ui().expectBox("/home/u/a.dvz", ui::vbOK);
    frame.Timer2_Timer();
    frame.SSToolBarsMDITR->tool("ID_Open")->setEnabled(true);

    // 25 open: the 26th is accepted; 26 open: refused
    for (int i = 0; i < 25; ++i)
        OpenEstimate(QString("E%1").arg(i));
    WriteHandOver("/home/u/a.dvz");
    frame.Timer2_Timer();
    // One entry in all: the two refusals above logged nothing, and this hand-over is the first to
    // be accepted. The count must still be 1 after the refusal at 26.
    EXPECT_EQ(Log().size(), 1);
    OpenEstimate("E25");
    WriteHandOver("/home/u/b.dvz");
    testsupport::Ui().expectBox(startup::Text(3190), ui::vbOK);
    frame.Timer2_Timer();
    EXPECT_EQ(Log().size(), 1);
    // A refused hand-over is deleted too, so the user is not asked about it again at the next
    // tick.
    EXPECT_FALSE(QFileInfo::exists(startup::G().UserSettingsFolder + HandOverFileName));
}

TEST_F(MainFrame, StatusLineAndProgressBarTicks)
{
    frame.SetStatusText("Calcul");
    // The text lasts three ticks; the fourth replaces it with a single space, not an empty string.
    for (int tick = 1; tick <= 3; ++tick)
        frame.Timer1_Timer();
    EXPECT_EQ(frame.StatusText(), "Calcul");
    frame.Timer1_Timer();
    EXPECT_EQ(frame.StatusText(), " ");

    struct Case {
        int start, target, ticks, expected;
    };
    // The bar moves one step per tick until it is one past the target: from 10 with target 30, 21
    // ticks give 31 and 40 ticks still give 31. Near the end it stops at 96 even for target 100,
    // and a target below the value, 0 against 50, never pulls it back.
    for (const Case& c : {Case{10, 30, 21, 31}, Case{10, 30, 40, 31}, Case{90, 100, 20, 96}, Case{50, 0, 5, 50}}) {
        frame.ProgressBar1->setValue(c.start);
        startup::G().ProgressTarget = c.target;
        for (int i = 0; i < c.ticks; ++i)
            frame.Timer1_Timer();
        EXPECT_EQ(frame.ProgressBar1->value(), c.expected) << c.start << " " << c.target;
    }
    // Zip progress sets the bar at once, without waiting for ticks.
    frame.ShowZipProgress(40);
    EXPECT_EQ(frame.ProgressBar1->value(), 40);
}

TEST_F(MainFrame, CloseBoxClosesEveryEstimateAndCancelKeepsTheProgramOpen)
{
    OpenEstimate("First");
    OpenEstimate("Second");
    OpenEstimate("Third", "M");
    // Makes First the current estimate; its commit is logged ahead of the first File3.
    startup::G().CurrentQuotationID = 0;
    testsupport::Ui().expectBox("Save First?", ui::vbNo);
    testsupport::Ui().expectBox("Save Second?", ui::vbCancel);
    testsupport::Ui().expectBox("Save Third?", ui::vbNo);

    bool cancel = false;
    frame.Form_QueryUnload(cancel, 0);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(G().CloseAllCancelled);
    // The Cancel for Second does not stop the round: Third is still asked and closed. Only slot 1
    // stays in use, and the cancel flag keeps the program open.
    EXPECT_EQ(Log(), (QStringList{"First.Commit-1", "First.File3", "Second.File3", "Third.File3"}));
    const auto& inUse = startup::G().Estimates.EstimateSlotInUse;
    EXPECT_TRUE(inUse[1]);
    EXPECT_EQ(std::count(inUse.begin(), inUse.end(), true), 1);

    // the last one closed: the program ends
    testsupport::Ui().expectBox("Save Second?", ui::vbNo);
    EXPECT_THROW(frame.Form_QueryUnload(cancel, 0), ui::ProcessEnded);
    EXPECT_EQ(frame.StatusText(), startup::Text(2791));
}

TEST_F(MainFrame, CloseRequestsThatDoNotAsk)
{
    // the close box during a long operation is ignored
    OpenEstimate("Busy");
    startup::G().WindowsDisabled = true;
    bool cancel = false;
    frame.Form_QueryUnload(cancel, 0);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(Log().isEmpty());

    // the system closing the program ends it without any question
    EXPECT_THROW(frame.Form_QueryUnload(cancel, 2), ui::ProcessEnded);
    EXPECT_TRUE(startup::G().Estimates.EstimateSlotInUse[0]);
}

TEST_F(MainFrame, QuitCommitsTheMinuteFirstAndDeletesTempEstimates)
{
    // Only the file with the temporary name pattern may go; Keep.DEV has the same extension and
    // folder and must stay.
    WriteFile(startup::G().TempFolder + "VirazevuTempFile~123456.DEV", "x");
    WriteFile(startup::G().TempFolder + "Keep.DEV", "x");
    OpenEstimate("Only", "M");
    G().ClosingForUpdate = true; // the release notice: the program stays
    testsupport::Ui().expectBox("Save Only?", ui::vbNo);
    frame.QuitAnyway();
    // The exit step is reached after the estimate is closed, and it returns here because
    // ClosingForUpdate is set. With the flag down, the same step throws below.
    EXPECT_EQ(Log(), (QStringList{"Only.Commit-1", "Only.File3", "Frame.File21  "}));
    EXPECT_FALSE(QFileInfo::exists(startup::G().TempFolder + "VirazevuTempFile~123456.DEV"));
    EXPECT_TRUE(QFileInfo::exists(startup::G().TempFolder + "Keep.DEV"));

    // no estimate open: straight to the exit step
    G().ClosingForUpdate = false;
    EXPECT_THROW(frame.QuitAnyway(), ui::ProcessEnded);
}

TEST_F(MainFrame, ArrangesTheEstimateWindows)
{
    frame.resize(800, 600);
    frame.show();
    QList<QWidget*> children;
    for (int i = 0; i < 2; ++i) {
        children << new QWidget;
        frame.MdiArea->addSubWindow(children.back())->show();
    }
    // Measured after show(), once the area has its laid-out size; the expected halves are computed
    // from this rectangle.
    const QRect area = frame.MdiArea->viewport()->rect();
    // Mode 2 stacks the windows at full width, the second starting halfway down. Mode 3 puts them
    // side by side at full height.
    frame.ArrangeEstimateWindows(2);
    const auto windows = frame.MdiArea->subWindowList();
    EXPECT_EQ(windows[0]->width(), area.width());
    EXPECT_EQ(windows[1]->y(), area.height() / 2);
    frame.ArrangeEstimateWindows(3);
    EXPECT_EQ(windows[1]->x(), area.width() / 2);
    EXPECT_EQ(windows[1]->height(), area.height());
}

// A command given while the splash shows closes it at once and offers What's
// New once: the splash, gone, offers nothing more.
TEST_F(MainFrame, ACommandDuringTheSplashClosesItAndOffersWhatsNewOnce)
{
    // Makes What's New due, which the next line confirms; otherwise an offer count of 0 would say
    // nothing about the splash.
    startup::G().WhatsNewShownVersion = "0";
    ASSERT_TRUE(startup::WhatsNewIsDue());
    int offered = 0;
    startup::G().ShowWhatsNewWindow = [&] { ++offered; };
    // A QPointer becomes null when its object is deleted, so the test can see the splash go
    // without touching freed memory.
    QPointer<startup::Presentation> splash(new startup::Presentation);
    splash->show();
    ASSERT_TRUE(startup::G().SplashShown);

    frame.SSToolBarsMDITR_ToolClick("ID_Open");
    EXPECT_EQ(offered, 1);
    EXPECT_FALSE(startup::G().SplashShown);
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
    // No event loop runs here, so deferred deletions are delivered by hand. The count is checked
    // again afterwards, since the deletion must not offer What's New a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
    EXPECT_EQ(offered, 1);
    startup::G().ShowWhatsNewWindow = nullptr;
}

// Every fourth start removes the side files of bases that are gone.
TEST_F(MainFrame, EveryFourthStartRemovesTheSideFilesOfBasesThatAreGone)
{
    const QString settings = startup::G().UserSettingsFolder;
    const QString bases = testsupport::Home() + "bases3/";
    startup::G().DatabaseDirectories[3] = bases;
    WriteFile(bases + "Cables.TRB", "x");
    // The 03 in these names is the index of the base folder set above. Cables.TRB exists there, so
    // its side file stays; both name forms, number last and number first, are removed for Gone.
    for (const char* name : {"Cables - 03.sts", "Gone - 03.sts", "03 - Gone.tim"})
        WriteFile(settings + name, "x");
    WriteFile(settings + "StatLaunch.inf", "4\r\n");
    frame.Form_Load();
    EXPECT_TRUE(QFileInfo::exists(settings + "Cables - 03.sts"));
    EXPECT_FALSE(QFileInfo::exists(settings + "Gone - 03.sts"));
    EXPECT_FALSE(QFileInfo::exists(settings + "03 - Gone.tim"));
    // The count in the file was 4, which triggered the removal, and it starts over at 1.
    EXPECT_EQ(testsupport::ReadFile(settings + "StatLaunch.inf").trimmed(), "1");
}

// After the load, no two shown entries of a Data menu share a caption, and no
// toolbar shows a separator before its first or after its last shown tool, or
// two in a row.
TEST_F(MainFrame, MenusAndToolbarsShowNoDoubleEntriesOrStraySeparators)
{
    frame.resize(1400, 700);
    frame.show();
    frame.Form_Load();
    for (const char* id : {"ID_DonneesMDI", "ID_Donnees"}) {
        QStringList captions;
        // Captions are compared without "&" and "...", so two entries that differ only in those
        // count as doubles. A set smaller than the list means a repeat.
        for (QAction* action : frame.ToolBarView->menu(id)->actions())
            if (action->isVisible() && !action->isSeparator())
                captions << action->text().remove('&').remove("...").trimmed();
        EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), captions.size())
            << id << ": " << captions.join(" | ").toStdString();
    }
    for (const char* name : {toolbars::GeneralBar, toolbars::TaskBar}) {
        QStringList shown;
        for (QAction* action : frame.ToolBarView->toolBar(name)->actions())
            if (action->isVisible())
                shown << (action->isSeparator() ? "|" : action->text());
        // Separators are written as "|", so a stray one shows up at either end of the line and two
        // in a row read "| |".
        const QString line = shown.join(' ');
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.startsWith('|'));
        EXPECT_FALSE(line.endsWith('|'));
        EXPECT_FALSE(line.contains("| |"));
    }
    frame.grab().save(testsupport::Home() + "toolbars.png");
    // With this variable set, the picture is also saved at the path it holds, outside the test's
    // own home folder.
    if (const QByteArray keep = qgetenv("ZERADERU_TOOLBAR_SHOT"); !keep.isEmpty())
        frame.grab().save(QString::fromLocal8Bit(keep));
}

// The window's place and size after a clean quit are those of the next start.
TEST_F(MainFrame, PlaceAndSizeAreKeptFromOneRunToTheNext)
{
    frame.Form_Load();
    frame.show();
    frame.setGeometry(120, 90, 900, 640);
    // Read back instead of reusing the numbers, so the comparison is with the geometry the window
    // really took.
    const QRect placed = frame.geometry();
    bool cancel = false;
    EXPECT_THROW(frame.Form_QueryUnload(cancel, 1), ui::ProcessEnded);
    // The exception only stands for the end of the process, so the unload and the release of the
    // instance lock are done by hand before a second frame loads in the same process.
    frame.Form_Unload();
    mainwindow::ReleaseInstanceLock();

    TestFrame next;
    next.Form_Load();
    next.show();
    EXPECT_EQ(next.geometry(), placed);
}

// The frame's icon is the program's: the estimate windows inside it show it
// instead of the toolkit's logo.
TEST_F(MainFrame, WindowsShowTheProgramsIcon)
{
    // QIcon has no comparison, so the icons are rendered at 16 by 16 and compared as images. The
    // null check keeps two empty images from passing as equal.
    const QImage program = startup::ProgramIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(program.isNull());
    QMdiSubWindow* sub = frame.MdiArea->addSubWindow(new QWidget);
    EXPECT_EQ(frame.windowIcon().pixmap(16, 16).toImage(), program);
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), program);
}

// The estimate windows reach the Help menu through the hook the frame sets for its life.
TEST_F(MainFrame, TheEstimateWindowsHelpMenusReachTheFramesHelpMenu)
{
    // Form_Load has not been called, so the hook must already be in place once the frame is
    // constructed.
    ASSERT_TRUE(startup::G().MainHelpMenu);
    QStringList shown;
    // Notes the class of the dialog and rejects it instead of blocking. It captures the local list
    // by reference, so the hook is cleared right after the call.
    database::G().RunModal = [&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        dialog.reject();
    };
    startup::G().MainHelpMenu(3);
    database::G().RunModal = nullptr;
    EXPECT_EQ(shown, QStringList{"mainwindow::About"});
}
