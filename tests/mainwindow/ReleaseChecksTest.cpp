// The web checks of the main window against a local HTTP server: a newer release shows
// the notice and an equal one does not, the documentation marker, the notice's update
// and information paths, and the price-list check of a supplier configuration.
#include "LocalHttpServer.h"
#include "MainWindowTestSupport.h"

#include "attachments/SupplierUpdate.h"
#include "mainwindow/Globals.h"
#include "mainwindow/HTMLLibrary.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/NoticeWindows.h"
#include "mainwindow/ReleaseChecks.h"
#include "platform/shell/Processes.h"
#include "platform/web/WebBrowser.h"
#include "startup/Globals.h"
#include "startup/UserSettingsFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace mainwindow;
using namespace mainwindowtest;
using startup::Text;
using testsupport::Home;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

const QString kReleasePage = "/upgrade/upgradefr.htm";

// Drives the main window's web checks against a local HTTP server. The timer handlers are called
// by hand instead of waiting for their intervals, and pages handed to the desktop land in a log
// file that the tests read back.
class ReleaseCheck : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startup::Globals& g = startup::G();
        g.ProgramFolder = Home() + "program/";
        QDir().mkpath(g.ProgramFolder);
        // Points the update site at the local server. It is written before the frame is created,
        // so the address is in place whenever the checks read it.
        WriteFile(g.ProgramFolder + "WebAddresses.ini", ("[Maker]\r\nUpdateSite=" + server.site() + "\r\n").toUtf8());
        const QString opener = Home() + "opener.sh";
        // Stands in for the desktop's opener: each call appends its first argument as one line to
        // opened.log. The script finds the folder through ZERADERU_HOME, which must be the folder
        // Home() returns, or Opened() would read another file.
        WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell::SetDesktopOpener(opener);
        frame = std::make_unique<MDITR>();
        checks = frame->WebChecks;
    }
    void TearDown() override
    {
        // The frame goes first, while the server and the settings it was built on still exist;
        // `checks` must not be used after this. The opener is then cleared so that it does not
        // carry over to other tests.
        frame.reset();
        shell::SetDesktopOpener({});
        MainWindowTest::TearDown();
    }
    // Serves a release page for a six-digit version: "610045" gives the link trsp20610045.zip. The
    // documentation link is added when one is given.
    void ServeRelease(const QString& version, const QString& documentation = {})
    {
        // The first link is a decoy with a very high number, 999999. A check that took the first
        // or the highest release link would announce it even when the last link equals the running
        // version.
        QByteArray page = "<html><body><a href='/files/trsp20999999.zip'>ancienne</a><a href='/files/trsp20" +
                          version.toLatin1() + ".zip'>version</a>";
        if (!documentation.isEmpty())
            page += "<a href='" + documentation.toLatin1() + "'>documentation</a>";
        server.setPage(kReleasePage, page + "</body></html>");
    }
    void WaitForPage()
    {
        // Processes events until the browser exists and has finished loading; after 5 seconds a
        // failure is recorded but the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return checks->WebBrowser1 && !checks->WebBrowser1->busy(); }, 5000));
    }
    // The start tick, the page loaded, then the reading tick.
    void RunReleaseCheck()
    {
        checks->TimerStart_Timer();
        WaitForPage();
        checks->ReleaseTimer_Timer();
    }
    // Returns the addresses opened so far, in order, once there are at least `count`. The opener
    // runs as a separate process, so the log is polled for up to 10 seconds; on a timeout the
    // lines found are still returned.
    QStringList Opened(int count)
    {
        QStringList lines;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                lines = QString::fromUtf8(testsupport::ReadFile(Home() + "opened.log")).split('\n', Qt::SkipEmptyParts);
                return lines.size() >= count;
            },
            10000));
        return lines;
    }
    // Builds the version text relative to the running program, so the tests need no change at each
    // release. Minor is padded to two digits and revision to three: 6.10.44 with a step of 1 gives
    // "610045". The step must not take the revision past 999, which would add a digit.
    static QString Running(int revisionStep)
    {
        ReleaseNumber r = RunningReleaseNumber();
        return QStringLiteral("%1%2%3")
            .arg(r.major)
            .arg(r.minor, 2, 10, QLatin1Char('0'))
            .arg(r.revision + revisionStep, 3, 10, QLatin1Char('0'));
    }

    testsupport::LocalHttpServer server;
    std::unique_ptr<MDITR> frame;
    ReleaseChecks* checks = nullptr;
};

TEST(ReleaseNumbers, ANewerReleaseIsToldByItsFirstHigherPartComparedAsNumbers)
{
    const ReleaseNumber running{6, 10, 44};
    // The expected text tells which part decided: 5454 for major, 4562 for minor, 4670 for
    // revision. "609999" gives 0 because minor 9 is below 10, whatever the revision. "7xx000"
    // still gives 5454, since 7 against 6 decides before the unreadable minor matters.
    struct Case {
        const char* text;
        int reason;
    } cases[] = {
        {"610045", 4670}, {"610044", 0},    {"609999", 0}, {"611000", 4562}, {"700000", 5454},
        {"600123", 0},    {"7xx000", 5454}, {"6100a5", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewerReleaseReason(ParseReleaseNumber(c.text), running), c.reason) << c.text;
    EXPECT_EQ(AvailableRevisionText(4670, {6, 10, 45}), Text(4670) + " (6.10.045)");
    EXPECT_EQ(ReleaseVersionText({"a/trsp20610045.zip", "b/trsp20610046.zip", "c/other"}), "610046")
        << "the last release link counts";
    // A documentation link is no release link. The empty result then counts as no newer release,
    // as the "" case above shows.
    EXPECT_EQ(ReleaseVersionText({"http://h/doc1045"}), "");
}

TEST_F(ReleaseCheck, ANewerReleaseShowsTheNoticeAndAnEqualOneDoesNot)
{
    ServeRelease(Running(0));
    RunReleaseCheck();
    EXPECT_EQ(checks->Notice(), nullptr);
    // Reading the page also stops the reading timer, even when there is nothing to announce.
    EXPECT_FALSE(checks->ReleaseTimer->isActive());

    // A newer revision of "000" minor parts included.
    ServeRelease(Running(1));
    RunReleaseCheck();
    ASSERT_NE(checks->Notice(), nullptr);
    NewOne& notice = *checks->Notice();
    EXPECT_TRUE(notice.isVisible());
    // The version between the parentheses depends on the running program, so the text is checked
    // at both ends only.
    EXPECT_TRUE(notice.Label1->text().startsWith(Text(6589) + " " + Text(4670) + " ("));
    EXPECT_TRUE(notice.Label1->text().endsWith(") " + Text(1954)));
    EXPECT_EQ(notice.Label2->text(), Text(1561));
    // The second check must fetch the page again; reading the first copy would miss the new
    // release.
    EXPECT_GE(server.requests(kReleasePage), 2);
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        notice.grab().save(QStringLiteral("/tmp/NewOne.png"));

    // The notice's close picture closes it.
    QTest::mouseClick(notice.ClosePicture, Qt::LeftButton);
    // The wait lets pending events run, so the closing may finish after the click returns.
    // `notice` must not be used from here on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return checks->Notice() == nullptr; }, 2000));
}

TEST_F(ReleaseCheck, NoCheckWhenSwitchedOffAndTheDocumentationMarkerFollowsTheInstalledVersion)
{
    startup::G().LockingDisplay = 2;
    ServeRelease(Running(1));
    RunReleaseCheck();
    // Switched off means that the page is not even requested, not merely that the notice is
    // withheld.
    EXPECT_EQ(server.requests(kReleasePage), 0);
    EXPECT_EQ(checks->Notice(), nullptr);

    startup::G().LockingDisplay = 0;
    const QString marker = startup::G().ProgramFolder + "updatedocEE.inf";
    const QString installed = startup::G().ProgramFolder + "docversionEE.inf";
    // The link used below carries number 1045. An equal installed number leaves no marker; a
    // missing file, a lower number or unreadable text each produce one.
    struct Case {
        const char* installed; // nullptr: no file
        bool marked;
    } cases[] = {{nullptr, true}, {"1045\r\n", false}, {"1044\r\n", true}, {"pas un nombre\r\n", true}};
    for (const Case& c : cases) {
        // Both files are removed for each case; otherwise the marker left by one case would pass
        // for the result of the next.
        QFile::remove(marker);
        QFile::remove(installed);
        if (c.installed)
            WriteFile(installed, c.installed);
        CheckDocumentationVersion("http://h/files/doc1045.pdf");
        EXPECT_EQ(QFileInfo::exists(marker), c.marked) << (c.installed ? c.installed : "none");
    }
    // Read from the page.
    QFile::remove(marker);
    WriteFile(installed, "1000\r\n");
    // The number stands in a folder name and the link is in capitals, so the search must ignore
    // case and look beyond the file name. 1001 against the installed 1000 writes the marker.
    ServeRelease(Running(0), "/DOC1001/index.htm");
    RunReleaseCheck();
    EXPECT_EQ(testsupport::ReadFile(marker), "update\r\n");
}

TEST_F(ReleaseCheck, TheNoticeOpensTheUpdatePageOnlyOnceEveryEstimateIsClosed)
{
    ServeRelease(Running(1));
    RunReleaseCheck();
    ASSERT_NE(checks->Notice(), nullptr);

    // An estimate is open and the user keeps it: nothing opens, the program goes on.
    OpenEstimate("Chantier");
    Ui().expectBox(Text(3907), ui::vbNo);
    checks->Notice()->FollowReleaseNotice();
    EXPECT_TRUE(Ui().pending().isEmpty());
    // The opener is another process, so a page opened by mistake would reach the log late; the
    // pause gives it time to show.
    QTest::qWait(300);
    EXPECT_FALSE(QFileInfo::exists(Home() + "opened.log"));
    for (auto& window : startup::G().Estimates.EstimateWindows)
        delete window.data();
    // The slots are freed by hand, keeping their number, so that the steps below find no estimate
    // open.
    startup::G().Estimates.EstimateSlotInUse.assign(startup::G().Estimates.EstimateSlotInUse.size(), false);

    // The information path while updates are not allowed here: the page opens, the program goes on.
    startup::G().LockingAllow = true;
    RunReleaseCheck();
    ASSERT_NE(checks->Notice(), nullptr);
    EXPECT_EQ(checks->Notice()->Label2->text(), Text(1562));
    checks->Notice()->FollowReleaseNotice();
    EXPECT_EQ(Opened(1), QStringList{server.url("/upgrade/infofr.htm")});

    // No estimate open: the update page opens and the program ends.
    startup::G().LockingAllow = false;
    RunReleaseCheck();
    ASSERT_NE(checks->Notice(), nullptr);
    EXPECT_THROW(checks->Notice()->FollowReleaseNotice(), ui::ProcessEnded);
    // The log accumulates: its first line is the information page opened above, so the update page
    // is the second.
    EXPECT_EQ(Opened(2).last(), server.url("/upgrade/upgradefr.htm"));
}

TEST_F(ReleaseCheck, ANewerPriceListOffersTheUpdateOfItsBase)
{
    startup::Globals& g = startup::G();
    g.DatabaseDirectories[9] = Home() + "fournisseurs/";
    QDir().mkpath(g.DatabaseDirectories[9]);
    const QString config = Home() + "TRV-ACME.ini";
    WriteFile(config, "[UPGRADE]\r\ndatabasename=Acme\r\nallowremoteupgrade=YES\r\n");
    const QString page = "/acme/prix.htm";
    // The link under test sits between an unrelated link and an older price list. That last list,
    // of 2020, must not decide: here, unlike on the release page, the last matching link does not
    // win.
    const auto serve = [&](const QByteArray& link) {
        server.setPage(page, "<html><body><a href='/acme/notes.htm'>notes</a><a href='" + link +
                                 "'>liste</a><a href='/acme/trpricelist01012020.zip'>autre</a></body></html>");
    };
    // Runs one whole check and returns its notice, or null. An earlier notice is deleted first,
    // since findChild would otherwise return it as the new result. The same timer handler is
    // called twice: the first tick loads the page, the second reads it.
    const auto check = [&] {
        if (QWidget* shown = frame->findChild<NewConfig*>())
            delete shown;
        checks->QuitBrowser(); // the page is loaded anew
        checks->ArmPriceListCheck(server.url(page), config);
        EXPECT_EQ(checks->ZuzuvazizTimer->interval(), 50000);
        checks->ZuzuvazizTimer_Timer(); // loads the page
        WaitForPage();
        checks->ZuzuvazizTimer_Timer(); // reads it
        return frame->findChild<NewConfig*>();
    };
    // No base: announced whatever the date.
    serve("/acme/trpricelist03152025.zip");
    NewConfig* notice = check();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Label1->text(), Text(9215) + " Acme");
    EXPECT_EQ(checks->GlobalConfigShown, "Acme");
    EXPECT_EQ(checks->IniFileShown, config);
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        notice->grab().save(QStringLiteral("/tmp/NewConfig.png"));

    // The base's last price update, 15 March 2025 (day 45731), against the page's date.
    WriteFile(g.DatabaseDirectories[9] + "Acme.TRB", "base");
    // The day number is on the fourth line; the three before it are filler.
    WriteFile(g.DatabaseDirectories[9] + "Acme.LUD", "a\r\nb\r\nc\r\n45731\r\n");
    // Dates are written month, day, year. 03042025 read as 4 March is day 45720, before 45731, so
    // nothing is announced; read as 3 April it would be day 45750 and wrongly announced.
    struct Case {
        const char* link;
        bool announced;
    } cases[] = {
        {"/acme/trpricelist03152025.zip", true},  // the same day: announced again
        {"/acme/trpricelist03142025.zip", false}, // older
        {"/acme/trpricelist04012025.zip", true},  // newer, read month first whatever the locale
        {"/acme/trpricelist03042025.zip", false}, // 4 March, not 3 April
        {"/acme/trpricelist03xx2025.zip", false}, // unreadable
        {"/pricelist/2026.zip", false},           // no date mark: characters 11 to 18, no date
    };
    for (const Case& c : cases) {
        serve(c.link);
        EXPECT_EQ(check() != nullptr, c.announced) << c.link;
    }
}

// The update windows stop the armed check as they open; a failed update ends it until
// it is armed again.
TEST_F(ReleaseCheck, TheUpdateWindowsStopThePriceListCheck)
{
    const QString config = Home() + "TRV-ACME.ini";
    checks->ArmPriceListCheck(server.url("/acme/prix.htm"), config);
    ASSERT_TRUE(checks->ZuzuvazizTimer->isActive());
    startup::G().DialogReply = "TRV-ACME.INI";
    {
        // Constructing the window is enough to stop the timer; it has not been shown or run.
        attachments::UpgradeConfig chooser(frame.get());
        EXPECT_FALSE(checks->ZuzuvazizTimer->isActive());
        EXPECT_EQ(checks->ConfigurationGlobalCountCheck, 0);
        Ui().expectBox(Text(7194) + startup::G().WindowsFolder);
        chooser.Timer1_Timer();
    }
    // Armed again so that the second window has a running timer to stop.
    checks->ArmPriceListCheck(server.url("/acme/prix.htm"), config);
    startup::Globals& g = startup::G();
    g.DialogReply = "UPGFROMLOCAL";
    g.DialogParam1 = "TRV-ACME.INI";
    g.DatabaseDirectories[9].clear();
    attachments::ConfigUpgrade window(frame.get());
    EXPECT_FALSE(checks->ZuzuvazizTimer->isActive());
    // Directory 9 is not set: the run fails at once.
    Ui().expectBox(Text(3461));
    EXPECT_EQ(window.exec(), int(QDialog::Rejected));
    // The count is put one past the limit, so that the tick called next by hand leaves the timer
    // stopped instead of trying again.
    EXPECT_EQ(checks->ConfigurationGlobalCountCheck, MostWebCheckRetries + 1);
    checks->ZuzuvazizTimer_Timer();
    EXPECT_FALSE(checks->ZuzuvazizTimer->isActive());
    EXPECT_TRUE(Ui().pending().isEmpty());
}

TEST(HtmlLibrary, EachEscapeIsReadOnceAndOtherCharactersCarryNothing)
{
    const QString source = Home() + "page.txt";
    const QString target = Home() + "data.bin";
    struct Case {
        QByteArray coded;
        QByteArray decoded;
    } cases[] = {
        {"aA", "A"},
        {"\r\n\r\n", ""},
        {"aa ab\r\nac", "abc"},                    // an operand that is a code letter is no code
        {"xyzaZ a", "Z"},                          // a code letter without operand at the end
        {"d@jAbA", QByteArray("\x60\x31\x21", 3)}, // the offsets of "d", "j" and "b"
    };
    for (const Case& c : cases) {
        WriteFile(source, c.coded);
        ASSERT_TRUE(DecodeEscapedFile(source, target)) << c.coded.constData();
        EXPECT_EQ(testsupport::ReadFile(target), c.decoded) << c.coded.constData();
    }
    EXPECT_FALSE(DecodeEscapedFile(Home() + "absent.txt", target));
}

TEST(HtmlLibrary, APageIsLoadedTwiceAndItsTextDecodedIntoTheTarget)
{
    testsupport::LocalHttpServer server;
    server.setPage("/data/base.htm", "<html><body>aZ ae\naf</body></html>");
    startup::G().TempFolder = Home() + "temp/";
    QDir().mkpath(startup::G().TempFolder);
    // Real waits are needed while pages load over HTTP. The setting is shared, so it is put back
    // at the end; the checks between are EXPECTs, which do not leave the test early.
    Ui().setRealWaits(true);
    web::WebBrowser browser;
    const QString target = Home() + "base.bin";
    // An empty result means success; a failure returns the message to show, as with the absent
    // page below.
    EXPECT_EQ(GetWebPageText(browser, server.url("/data/base.htm"), target, nullptr, true), "");
    EXPECT_EQ(testsupport::ReadFile(target), "Zef");
    EXPECT_EQ(server.requests("/data/base.htm"), 2);
    // The temporary copy of the page must be gone once it has been decoded.
    EXPECT_FALSE(QFileInfo::exists(startup::G().TempFolder + "base.htm"));

    EXPECT_EQ(GetWebPageText(browser, server.url("/data/absent.htm"), target, nullptr, true), Text(6690));
    Ui().setRealWaits(false);
}

} // namespace
