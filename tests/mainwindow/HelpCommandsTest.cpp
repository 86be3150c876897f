#include "MainWindowTestSupport.h"

#include "database/Globals.h"
#include "mainwindow/About.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/URLCalls.h"
#include "mainwindow/WhatsNew.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/zip/Zip.h"
#include "startup/MainSettings.h"
#include "startup/Presentation.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace mainwindow;
using namespace mainwindowtest;
using startup::Text;
using testsupport::Home;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// The main window's help: the desktop's opener is a script that records each
// target it is given; the program folder is the test's own.
class Help : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startup::G().ProgramFolder = Home() + "program/";
        QDir().mkpath(startup::G().ProgramFolder);
        const QString opener = Home() + "opener.sh";
        WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell::SetDesktopOpener(opener);
        database::G().RunModal = [this](QDialog& dialog) {
            dialogs << dialog.metaObject()->className();
            if (runDialog)
                runDialog(dialog);
            dialog.reject();
        };
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        shell::SetDesktopOpener({});
        MainWindowTest::TearDown();
    }

    // The targets the opener received, once it has received `count` of them.
    QStringList Opened(int count)
    {
        QStringList lines;
        const auto read = [&] {
            lines = QString::fromUtf8(testsupport::ReadFile(Home() + "opened.log")).split('\n', Qt::SkipEmptyParts);
            return lines.size() >= count;
        };
        EXPECT_TRUE(QTest::qWaitFor(read, 10000)) << lines.join(", ").toStdString();
        return lines;
    }
    // No target was opened, after the time an opener would have taken.
    bool NothingOpened()
    {
        QTest::qWait(300);
        return !QFileInfo::exists(Home() + "opened.log");
    }
    QString Program(const char* name) const { return startup::G().ProgramFolder + name; }
    // An archive of the program folder holding `page` with `content`.
    void WriteArchive(const char* archive, const char* page, const QByteArray& content)
    {
        const QString source = Home() + "source/" + page;
        WriteFile(source, content);
        ASSERT_EQ(zip::AddFile(Program(archive), source), 0);
    }

    QStringList dialogs;
    std::function<void(QDialog&)> runDialog;
};

} // namespace

TEST(EncodeLetterPairs, TwoLettersPerCharacterFromTheWindowsLatinCode)
{
    struct Case {
        QString text;
        QString coded;
    };
    const Case cases[] = {
        {"", ""},
        {QString(QChar(0)), "Aa"},       // code 0 gives the two base letters
        {"A", "Eb"},                     // 0x41
        {"z", "Hk"},                     // 0x7A
        {QString::fromUtf8("é"), "Oj"},  // 0xE9
        {QString::fromUtf8("€"), "Ia"},  // 0x80 in the code page, not its Unicode value
        {QString(QChar(0xFF)), "Pp"},    // the highest code
        {QString::fromUtf8("中"), "Dp"}, // not in the code page: "?"
        {QString::fromUtf8("😀"), "Dp"},  // one character outside the basic plane: one "?"
        {"FAB=SCH&CODE=A9", "EgEbEcDnFdEdEiCgEdEpEeEfDnEbDj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EncodeLetterPairs(c.text), c.coded);
    }
}

// The catalogue's base address is the first line of Catalogue.ini, given a "?" unless it
// ends with one; without an address the call only beeps.
TEST_F(Help, SupplierCatalogueAddressFromCatalogueIni)
{
    struct Case {
        const char* file; // nullptr: no Catalogue.ini
        const char* opened;
    };
    const QString coded = EncodeLetterPairs("FAB=SCH&CODE=A9&DATE=20240101");
    const Case cases[] = {
        {nullptr, nullptr},
        {"   \r\nhttps://second.example/\r\n", nullptr},
        {"", nullptr},
        {"  https://cat.example/q?  \r\n", "https://cat.example/q?TR="},
        {"https://cat.example/q\r\n", "https://cat.example/q?TR="},
        {"https://cat.example/q?a=1&", "https://cat.example/q?a=1&?TR="},
    };
    int beeps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        QFile::remove(Home() + "opened.log");
        QFile::remove(Program("Catalogue.ini"));
        if (c.file)
            WriteFile(Program("Catalogue.ini"), c.file);
        OpenSupplierCatalogue("SCH", "A9", "20240101");
        if (!c.opened) {
            EXPECT_EQ(Ui().beeps(), ++beeps);
            EXPECT_TRUE(NothingOpened());
            continue;
        }
        EXPECT_EQ(Ui().beeps(), beeps);
        EXPECT_EQ(Opened(1), QStringList{c.opened + coded});
        EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Default);
    }
}

// Without page and archive the enterprise help only offers the install page: it never
// tries the missing page (which would say it cannot be opened).
TEST_F(Help, EnterpriseHelpWithoutPageOrArchiveOnlyOffersTheInstallPage)
{
    WriteFile(Program("updatedocEE.inf"), "update\r\n");
    Ui().expectBox(Text(7601), ui::vbNo);
    OpenEnterpriseHelp();
    EXPECT_TRUE(NothingOpened());

    Ui().expectBox(Text(7601), ui::vbYes);
    OpenEnterpriseHelp();
    EXPECT_EQ(Opened(1), QStringList{"https://doc.virazevu.fr/documentation/installdoc.htm"});
    EXPECT_EQ(Ui().shownBoxes().back().title, Text(7603));
    EXPECT_TRUE(Ui().shownBoxes().back().prompt.endsWith(Text(7602)));
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// The archive is unpacked into the program folder and goes; newer documentation is offered
// first, and its marker goes once the help has run. A damaged archive stays for the next try.
TEST_F(Help, EnterpriseHelpUnpacksItsArchiveOnFirstUse)
{
    WriteArchive("HelpEnterprise.zip", "HelpEnterprise.htm", "<html>aide</html>");
    WriteFile(Program("updatedocEE.inf"), "update\r\n");
    Ui().expectBox(Text(7604), ui::vbYes);
    OpenEnterpriseHelp();
    EXPECT_EQ(Opened(2),
              (QStringList{"https://doc.virazevu.fr/documentation/installdoc.htm", Program("HelpEnterprise.htm")}));
    EXPECT_EQ(testsupport::ReadFile(Program("HelpEnterprise.htm")), "<html>aide</html>");
    EXPECT_FALSE(QFileInfo::exists(Program("HelpEnterprise.zip")));
    EXPECT_FALSE(QFileInfo::exists(Program("updatedocEE.inf")));

    QFile::remove(Program("HelpEnterprise.htm"));
    WriteFile(Program("HelpEnterprise.zip"), "not an archive");
    Ui().expectBox(Text(3500) + " " + Program("HelpEnterprise.htm") + " !");
    OpenEnterpriseHelp();
    EXPECT_TRUE(QFileInfo::exists(Program("HelpEnterprise.zip")));
    EXPECT_EQ(Ui().shownBoxes().back().title, "");
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// The Help menu's tools reach their pages through the dispatcher in every view, the maker's
// addresses coming from WebAddresses.ini when it gives them; the update is refused while an
// estimate is open.
TEST_F(Help, HelpToolsOpenTheirPagesInEveryView)
{
    MDITR frame;
    startup::G().MenusReady = true;
    toolbar::ToolBarModel& model = *frame.SSToolBarsMDITR;
    WriteArchive("wn.zip", "wn.htm", "<html>nouveautés</html>");
    WriteFile(Program("HelpEnterprise.htm"), "<html>aide</html>");
    struct Case {
        const char* id;
        const char* opened;
    };
    const Case cases[] = {
        {"ID_Forum", "https://forum.virazevu.fr"},
        {"ID_Spigao", "https://www.spigao.fr"},
        {"ID_PrintableDoc", "https://doc.virazevu.fr/documentation/documentation.htm"},
        {"ID_Aide", "program/HelpEnterprise.htm"},
        {"ID_What'sNew", "program/wn.htm"},
    };
    for (const char* view : {"X", "A", "M"}) {
        SCOPED_TRACE(view);
        if (QString(view) != "X" && !startup::ActiveEstimateWindow())
            OpenEstimate("Est", view)->closes = false;
        if (startup::EstimateWindowBase* window = startup::ActiveEstimateWindow())
            window->TheWhereAmIString = view;
        toolbars::UpdateMenusForCurrentView(0);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            QFile::remove(Home() + "opened.log");
            ASSERT_TRUE(model.tool(c.id)->enabled());
            EXPECT_TRUE(model.clickTool(c.id));
            const QStringList opened = Opened(1);
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened[0] == c.opened || opened[0] == Home() + c.opened) << opened[0].toStdString();
        }
        EXPECT_TRUE(model.tool("ID_MiseAjourWEB...")->enabled());
        EXPECT_TRUE(model.tool("ID_Aproposde")->enabled());
    }
    EXPECT_EQ(testsupport::ReadFile(Program("wn.htm")), "<html>nouveautés</html>");
    EXPECT_FALSE(QFileInfo::exists(Program("wn.zip")));

    WriteFile(Program("WebAddresses.ini"), "[Maker]\r\nForum=https://forum.example.org/zeraderu\r\nSupportMail=\r\n");
    QFile::remove(Home() + "opened.log");
    EXPECT_TRUE(model.clickTool("ID_Forum"));
    EXPECT_EQ(Opened(1), QStringList{"https://forum.example.org/zeraderu"});
    EXPECT_EQ(ReadMakerAddresses().SupportMail, "support@virazevu.fr");

    // An estimate is open: the update is refused, nothing opens and the program goes on.
    Ui().expectBox(Text(2802));
    QFile::remove(Home() + "opened.log");
    EXPECT_TRUE(model.clickTool("ID_MiseAjourWEB..."));
    EXPECT_EQ(Ui().shownBoxes().back().title, Text(3906));
    EXPECT_TRUE(NothingOpened());
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// With no estimate open, the update says which version runs, opens the update page of the
// language (the beta page when the release checks follow betas) and ends the program.
TEST_F(Help, ProgramUpdateOpensTheUpdatePageAndEndsTheProgram)
{
    MDITR frame;
    startup::G().MenusReady = true;
    struct Case {
        qint32 lockingDisplay;
        const char* page;
    };
    const Case cases[] = {
        {0, "https://www.virazevu.fr/upgrade/upgradefr.htm"},
        {1, "https://www.virazevu.fr/upgrade/upgradebetafr.htm"},
        {2, "https://www.virazevu.fr/upgrade/upgradefr.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lockingDisplay);
        startup::G().LockingDisplay = c.lockingDisplay;
        QFile::remove(Home() + "opened.log");
        Ui().expectBox(Text(3966) + " 6.10.0\n\n" + Text(3919));
        EXPECT_THROW(DispatchToolClick(frame, {"ID_MiseAjourWEB...", {}, {}}), ui::ProcessEnded);
        EXPECT_EQ(Ui().shownBoxes().back().title, Text(5092));
        EXPECT_EQ(Opened(1), QStringList{c.page});
    }
}

// The About box opens modal over the main window from its tool, the Help menu and the
// estimate windows' Help menus; its links open the maker's addresses and its strip closes it.
TEST_F(Help, AboutBoxShowsTheVersionAndOpensItsLinks)
{
    MDITR frame;
    startup::G().MenusReady = true;
    startup::G().TerminalServerMode = true;
    std::vector<QWidget*> owners;
    QStringList opened;
    runDialog = [&](QDialog& dialog) {
        owners.push_back(dialog.parentWidget());
        auto& about = dynamic_cast<About&>(dialog);
        EXPECT_EQ(about.windowTitle(), Text(3572));
        EXPECT_EQ(about.Label3->text(), "6.10.0 UNDER CITRIX");
        EXPECT_EQ(about.Label4->text(), "6.10");
        EXPECT_EQ(about.Label1->text(), Text(6706));
        EXPECT_TRUE(about.Label5->isHidden());
        if (owners.size() == 1) {
            about.show();
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                about.grab().save("/tmp/About.png");
            for (QLabel* link : about.LinkLabel)
                QTest::mouseClick(link, Qt::LeftButton);
            opened = Opened(5);
            QTest::mouseClick(about.Strip, Qt::LeftButton);
            EXPECT_EQ(about.result(), QDialog::Accepted);
        }
    };
    EXPECT_TRUE(frame.SSToolBarsMDITR->clickTool("ID_Aproposde"));
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"https://www.virazevu.com", "https://www.virazevu.fr", "https://www.zeraderu.fr",
                                   "mailto:assistance@virazevu.fr", "mailto:support@virazevu.fr"}));
    frame.MnuHelpItem_Click(3);
    ASSERT_TRUE(startup::G().MainHelpMenu);
    startup::G().MainHelpMenu(3);
    EXPECT_EQ(dialogs, (QStringList{"mainwindow::About", "mainwindow::About", "mainwindow::About"}));
    EXPECT_EQ(owners, (std::vector<QWidget*>{&frame, &frame, &frame}));

    // Item 1 is the program's help; the others do nothing.
    WriteFile(Program("HelpEnterprise.htm"), "<html>aide</html>");
    QFile::remove(Home() + "opened.log");
    frame.MnuHelpItem_Click(2);
    frame.MnuHelpItem_Click(1);
    EXPECT_EQ(Opened(1), QStringList{Program("HelpEnterprise.htm")});
    EXPECT_EQ(dialogs.size(), 3);
}

TEST_F(Help, SeventhStatusPanelOpensItsAddress)
{
    MDITR frame;
    frame.Form_Load();
    EXPECT_EQ(frame.StatusPanel7->text(), Text(3091));
    QTest::mouseClick(frame.StatusPanel7, Qt::LeftButton);
    EXPECT_EQ(Opened(1), QStringList{Text(3091)});
    frame.Form_Unload();
}

// The start-up shows What's New through the main window's hook. Its timer closes it
// without recording anything, so it comes back; its left link records this version in
// the settings file; its red link opens the pages. Each close lets the toolbar work again.
TEST_F(Help, WhatsNewWindowRecordsTheVersionOnlyWhenDismissedForGood)
{
    MDITR frame;
    startup::Globals& g = startup::G();
    g.WhatsNewShownVersion = "6.00";
    startup::SaveMainSettings();
    ASSERT_TRUE(startup::WhatsNewIsDue());
    const auto show = [&]() -> QPointer<WhatsNew> {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed one goes
        frame.ManageUnloadPres();
        WhatsNew* window = frame.findChild<WhatsNew*>();
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(g.WhatsNewShown);
        return window;
    };
    const auto settingsLine43 = [] {
        return QString::fromUtf8(testsupport::ReadFile(startup::MainSettingsFile()))
            .split(QLatin1Char('\n'))
            .value(42)
            .trimmed();
    };

    QPointer<WhatsNew> window = show();
    EXPECT_EQ(window->windowTitle(), Text(5629));
    EXPECT_EQ(window->Label1->text(), Text(5623) + " 6.10");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->Timer1->interval(), 10000);
    EXPECT_TRUE(window->Timer1->isActive());
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        window->grab().save("/tmp/WhatsNew.png");
    frame.ManageUnloadPres(); // offered again while shown: still one window
    EXPECT_EQ(frame.findChildren<WhatsNew*>().size(), 1);
    window->Timer1->setInterval(10);
    window->Timer1->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !g.WhatsNewShown; }, 5000));
    EXPECT_EQ(g.WhatsNewShownVersion, "6.00");
    EXPECT_EQ(settingsLine43(), "6.00");
    EXPECT_TRUE(startup::WhatsNewIsDue());

    WriteFile(Program("wn.htm"), "<html>nouveautés</html>");
    window = show();
    QTest::mouseClick(window->Label3, Qt::LeftButton);
    EXPECT_FALSE(g.WhatsNewShown);
    EXPECT_EQ(Opened(1), QStringList{Program("wn.htm")});
    EXPECT_EQ(g.WhatsNewShownVersion, "6.00");

    // Any command closes it first, recording nothing.
    window = show();
    DispatchToolClick(frame, {"ID_Cascade", {}, {}});
    EXPECT_FALSE(g.WhatsNewShown);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(g.WhatsNewShownVersion, "6.00");

    window = show();
    QTest::mouseClick(window->Image1, Qt::LeftButton);
    EXPECT_FALSE(g.WhatsNewShown);
    EXPECT_EQ(g.WhatsNewShownVersion, "6.10");
    EXPECT_EQ(settingsLine43(), "6.10");
    EXPECT_FALSE(startup::WhatsNewIsDue());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}
