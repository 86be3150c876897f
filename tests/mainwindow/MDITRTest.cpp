#include "MainWindowTestSupport.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimatefile/EstimateFileTools.h"
#include "platform/shell/FileLock.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "startup/Presentation.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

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
    TestFrame frame;
};

TEST_F(MainFrame, LoadPreparesTheFrameAndStartsTheHandOverTimer)
{
    WriteHandOver("left from an earlier start");
    WriteFile(startup::G().UserSettingsFolder + "TRXLMacrMain2.INI", "1\r\nMon tableau\r\n");
    frame.Form_Load();

    EXPECT_EQ(frame.windowTitle(), "Zeraderu Z6 Enterprise Edition");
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

    EXPECT_TRUE(shell::FileLock::IsLockedByOther(database::BufferDatabasePath()));
    frame.Form_Unload();
    EXPECT_FALSE(shell::FileLock::IsLockedByOther(database::BufferDatabasePath()));
}

// Long file work of the estimate files writes its progress in the frame's
// status line, with the status timer stopped meanwhile.
TEST_F(MainFrame, EstimateFileWorkShowsItsStatusText)
{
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
    startup::G().CommandLineFile = "/home/u/\"Devis\".dvz";
    frame.Form_Load();
    EXPECT_EQ(Log(), QStringList{"Frame.File11 /home/u/ Devis .dvz "});
    EXPECT_EQ(testsupport::Ui().secondsWaited(), 0); // opened without a fixed wait

    Log().clear();
    mainwindow::ReleaseInstanceLock();
    mainwindow::CloseBufferDatabase();
    startup::G().CommandLineFile = "{vaz}  SEL-42 ";
    frame.Form_Load();
    EXPECT_EQ(Log(), QStringList{"Frame.File1 /home/u/ Devis .dvz config"});
    EXPECT_EQ(startup::G().ConfiguratorSelection, "SEL-42");
    EXPECT_FALSE(frame.ForConfigurationDirectCall);
}

TEST_F(MainFrame, HandOverOpensTheFileOfASecondCopy)
{
    frame.Timer2_Timer(); // nothing handed over
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(frame.Timer2->isActive());

    WriteHandOver("  \"/home/u/Mes Devis/Ecole.dvz\"  ");
    frame.Timer2_Timer();
    EXPECT_EQ(Log(), QStringList{"Frame.File11 /home/u/Mes Devis/Ecole.dvz "});
    EXPECT_FALSE(QFileInfo::exists(startup::G().UserSettingsFolder + HandOverFileName));
    EXPECT_TRUE(frame.Timer2->isActive());

    Log().clear();
    WriteHandOver("{VAZ}selection");
    frame.Timer2_Timer();
    EXPECT_EQ(Log(), QStringList{"Frame.File1 /home/u/Mes Devis/Ecole.dvz config"});
    EXPECT_EQ(startup::G().ConfiguratorSelection, "selection");
}

TEST_F(MainFrame, HandOverIsRefusedWhenBusyOrFull)
{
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
    EXPECT_EQ(Log().size(), 1);
    OpenEstimate("E25");
    WriteHandOver("/home/u/b.dvz");
    testsupport::Ui().expectBox(startup::Text(3190), ui::vbOK);
    frame.Timer2_Timer();
    EXPECT_EQ(Log().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(startup::G().UserSettingsFolder + HandOverFileName));
}

TEST_F(MainFrame, StatusLineAndProgressBarTicks)
{
    frame.SetStatusText("Calcul");
    for (int tick = 1; tick <= 3; ++tick)
        frame.Timer1_Timer();
    EXPECT_EQ(frame.StatusText(), "Calcul");
    frame.Timer1_Timer();
    EXPECT_EQ(frame.StatusText(), " ");

    struct Case {
        int start, target, ticks, expected;
    };
    for (const Case& c : {Case{10, 30, 21, 31}, Case{10, 30, 40, 31}, Case{90, 100, 20, 96}, Case{50, 0, 5, 50}}) {
        frame.ProgressBar1->setValue(c.start);
        startup::G().ProgressTarget = c.target;
        for (int i = 0; i < c.ticks; ++i)
            frame.Timer1_Timer();
        EXPECT_EQ(frame.ProgressBar1->value(), c.expected) << c.start << " " << c.target;
    }
    frame.ShowZipProgress(40);
    EXPECT_EQ(frame.ProgressBar1->value(), 40);
}

TEST_F(MainFrame, CloseBoxClosesEveryEstimateAndCancelKeepsTheProgramOpen)
{
    OpenEstimate("First");
    OpenEstimate("Second");
    OpenEstimate("Third", "M");
    startup::G().CurrentQuotationID = 0;
    testsupport::Ui().expectBox("Save First?", ui::vbNo);
    testsupport::Ui().expectBox("Save Second?", ui::vbCancel);
    testsupport::Ui().expectBox("Save Third?", ui::vbNo);

    bool cancel = false;
    frame.Form_QueryUnload(cancel, 0);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(G().CloseAllCancelled);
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
    WriteFile(startup::G().TempFolder + "VirazevuTempFile~123456.DEV", "x");
    WriteFile(startup::G().TempFolder + "Keep.DEV", "x");
    OpenEstimate("Only", "M");
    G().ClosingForUpdate = true; // the release notice: the program stays
    testsupport::Ui().expectBox("Save Only?", ui::vbNo);
    frame.QuitAnyway();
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
    const QRect area = frame.MdiArea->viewport()->rect();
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
    startup::G().WhatsNewShownVersion = "0";
    ASSERT_TRUE(startup::WhatsNewIsDue());
    int offered = 0;
    startup::G().ShowWhatsNewWindow = [&] { ++offered; };
    QPointer<startup::Presentation> splash(new startup::Presentation);
    splash->show();
    ASSERT_TRUE(startup::G().SplashShown);

    frame.SSToolBarsMDITR_ToolClick("ID_Open");
    EXPECT_EQ(offered, 1);
    EXPECT_FALSE(startup::G().SplashShown);
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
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
    for (const char* name : {"Cables - 03.sts", "Gone - 03.sts", "03 - Gone.tim"})
        WriteFile(settings + name, "x");
    WriteFile(settings + "StatLaunch.inf", "4\r\n");
    frame.Form_Load();
    EXPECT_TRUE(QFileInfo::exists(settings + "Cables - 03.sts"));
    EXPECT_FALSE(QFileInfo::exists(settings + "Gone - 03.sts"));
    EXPECT_FALSE(QFileInfo::exists(settings + "03 - Gone.tim"));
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
        const QString line = shown.join(' ');
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.startsWith('|'));
        EXPECT_FALSE(line.endsWith('|'));
        EXPECT_FALSE(line.contains("| |"));
    }
    frame.grab().save(testsupport::Home() + "toolbars.png");
    if (const QByteArray keep = qgetenv("ZERADERU_TOOLBAR_SHOT"); !keep.isEmpty())
        frame.grab().save(QString::fromLocal8Bit(keep));
}

// The window's place and size after a clean quit are those of the next start.
TEST_F(MainFrame, PlaceAndSizeAreKeptFromOneRunToTheNext)
{
    frame.Form_Load();
    frame.show();
    frame.setGeometry(120, 90, 900, 640);
    const QRect placed = frame.geometry();
    bool cancel = false;
    EXPECT_THROW(frame.Form_QueryUnload(cancel, 1), ui::ProcessEnded);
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
    const QImage program = startup::ProgramIcon().pixmap(16, 16).toImage();
    ASSERT_FALSE(program.isNull());
    QMdiSubWindow* sub = frame.MdiArea->addSubWindow(new QWidget);
    EXPECT_EQ(frame.windowIcon().pixmap(16, 16).toImage(), program);
    EXPECT_EQ(sub->windowIcon().pixmap(16, 16).toImage(), program);
}

// The estimate windows reach the Help menu through the hook the frame sets for its life.
TEST_F(MainFrame, TheEstimateWindowsHelpMenusReachTheFramesHelpMenu)
{
    ASSERT_TRUE(startup::G().MainHelpMenu);
    testsupport::Ui().expectBox(startup::Text(9926));
    startup::G().MainHelpMenu(3); // the About box, not built yet
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}
