/*
 * Runs the follow-up export against a small shell script in place of the real program. A click on
 * the tool writes two exchange files to the temporary folder, starts the script and disables the
 * windows; ConfigTimer then ticks until the script has ended and the windows are given back. The
 * script and the tests talk through files: started.log says it runs, and release lets it end.
 * Every export that starts must therefore be released and ticked to its end before the next one.
 */
#include "EstimateFilesFixture.h"

#include "exchange/followup/WorkFollowUp.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "platform/shell/Processes.h"
#include "printing/PrintingGlobals.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

using namespace mainwindowtest;

namespace {

using startup::Text;

// The follow-up program's double: it notes its start in its working folder, then runs until
// the test lets it go.
const QByteArray FollowUpDouble = R"(#!/bin/sh
: > started.log
while [ ! -e release ]; do sleep 0.02; done
)";

class FollowUpExport : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        // The base class makes the program folder before the script is written. Without the
        // execute permission the script could not be started.
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        reports::ResetPrintingGlobals();
        testsupport::WriteFile(followup::FollowUpProgram(), FollowUpDouble);
        QFile::setPermissions(followup::FollowUpProgram(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        // Written even when a test stopped early at a failed assertion, since the script would
        // otherwise loop on. Its end is awaited before the base class closes the estimates.
        testsupport::WriteFile(temp("release"), {});
        EXPECT_TRUE(WaitFor([] { return !shell::IsProgramRunning(followup::FollowUpProgram()); }));
        reports::ResetPrintingGlobals();
        EstimateFilesTest::TearDown();
    }
    estimatewindow::Poste& open(const char* view)
    {
        estimatewindow::Poste& window = OpenWindowIn(Archive(), view);
        startup::G().MenusReady = true;
        return window;
    }
    bool click()
    {
        toolbar::Tool* tool = frame->SSToolBarsMDITR->tool("ID_ExportsSuivi");
        EXPECT_TRUE(tool && tool->enabled());
        return frame->SSToolBarsMDITR->clickTool("ID_ExportsSuivi");
    }
    static QString temp(const char* name) { return startup::G().TempFolder + name; }
    static QString marker() { return startup::KnownUserSettingsFolder() + followup::FollowUpFinishedMarker; }
    static bool started() { return QFileInfo::exists(temp("started.log")); }
    static bool WaitFor(const std::function<bool()>& done)
    {
        // Events are handled between the checks, so timers keep firing while the test waits. The
        // wait gives up after 10 seconds, and the condition is asked once more for the answer.
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // ConfigTimer's ticks without their wait, until the window has stopped following.
    static void TickUntilFreed(estimatewindow::Poste& window)
    {
        QTimer& timer = window.MinuteTools().ConfigTimer;
        EXPECT_TRUE(WaitFor([&] {
            // The interval is shortened on each pass, not just once, because a tick that finds the
            // program running sets it back to 1000 ms.
            if (timer.isActive() && timer.interval() > 1)
                timer.start(1);
            return !timer.isActive() && !startup::G().OperationRunning;
        }));
    }
    static void ExpectFreed(estimatewindow::Poste& window)
    {
        EXPECT_FALSE(startup::G().OperationRunning);
        EXPECT_FALSE(startup::G().WindowsDisabled);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_FALSE(window.SSPanel5()->isVisibleTo(&window));
        // The cover panel is hidden again and also carries its usual caption, not the last waiting
        // notice.
        EXPECT_EQ(qobject_cast<QLabel*>(window.SSPanel5())->text(), Text(6525));
        EXPECT_EQ(reports::G().OutsideProgramTaskId, 0);
    }
};

// The tool writes both exchange files, starts the program and keeps the estimate disabled
// while it runs; the tick after its end gives the windows back.
TEST_F(FollowUpExport, HandsTheEstimateToTheFollowUpProgramUntilItEnds)
{
    estimatewindow::Poste& window = open("B");
    window.Options.EnvirWord |= 0x800; // no margin question
    ASSERT_TRUE(window.RedispatchPV);
    EXPECT_TRUE(click());

    const auto lines = startup::ReadTextLines(temp("TRXport1.tmp"));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), followup::FollowUpLineCount);
    EXPECT_EQ(lines->at(0), startup::G().Estimates.EstimateFileNames[std::size_t(window.QuotationID)]);
    EXPECT_EQ(lines->at(18), startup::GetEstimateFileName(window.QuotationID));
    // Checked on the raw bytes, because the list of lines no longer shows how the file ends.
    EXPECT_TRUE(testsupport::ReadFile(temp("TRXport1.tmp")).endsWith("\r\n"));
    sheet::Workbook exported;
    sheet::ReadVts(exported, temp("TRXport2.tmp"));
    EXPECT_EQ(exported.sheet(1).text(3, 2), window.EstimateBook().sheet(1).text(3, 2));
    EXPECT_FALSE(window.RedispatchPV) << "the selling prices were redistributed first";

    // The script starts on its own time, so its log file is awaited before the waiting state is
    // examined.
    ASSERT_TRUE(WaitFor(started));
    EXPECT_EQ(window.MinuteTools().MyXTRNCaller, followup::FollowUpCaller);
    EXPECT_TRUE(window.MinuteTools().ConfigTimer.isActive());
    EXPECT_GT(reports::G().OutsideProgramTaskId, 0);
    EXPECT_TRUE(startup::G().WindowsDisabled);
    EXPECT_TRUE(window.SSPanel5()->isVisibleTo(&window));
    EXPECT_EQ(qobject_cast<QLabel*>(window.SSPanel5())->text(), Text(1492) + "\n\n" + Text(6525));

    // A tick while it runs: its notice covers the window, which stays waiting.
    QTimer& timer = window.MinuteTools().ConfigTimer;
    // The interval is set to 1 ms so that its return to 1000 ms proves that a tick has run and
    // found the program still busy.
    timer.start(1);
    EXPECT_TRUE(WaitFor([&] { return timer.interval() == 1000; }));
    EXPECT_EQ(qobject_cast<QLabel*>(window.SSPanel5())->text(), Text(3723) + "\n\n" + Text(1560));
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        window.grab().save("/tmp/FollowUpWait.png");
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(startup::G().OperationRunning);

    testsupport::WriteFile(temp("release"), {});
    // Once the process is really gone, the next tick can find it ended and free the window.
    ASSERT_TRUE(WaitFor([] { return !shell::IsProgramRunning(followup::FollowUpProgram()); }));
    TickUntilFreed(window);
    ExpectFreed(window);
    EXPECT_EQ(window.MinuteTools().MyXTRNCaller, followup::FollowUpCaller);
}

// What decides whether the export asks, starts or stops, one case at a time on one estimate.
TEST_F(FollowUpExport, AsksStartsOrStopsAsTheEstimateAndItsFilesCall)
{
    struct Case {
        const char* what;
        // These become the totals of the estimate: 100 against 100.5 is the nearly nil margin that
        // asks, 100 against 150 does not, and 0 against 0 never does.
        double cost, selling;
        bool noQuestionBit;
        std::function<void()> arrange;
        QString box; // the one message expected, empty for none
        int answer;
        bool starts;
    };
    const auto leftover = [] { testsupport::WriteFile(marker(), "fin"); };
    // The order matters, since the cases share one estimate and its files. The read-only marker is
    // still there during the last case, which nevertheless expects only the message about the
    // missing program. That case comes last because the removed program is not put back.
    const Case cases[] = {
        {"nil totals never ask", 0, 0, false, {}, {}, 0, true},
        {"the option turns the question off", 100, 100.5, true, {}, {}, 0, true},
        {"a nearly nil margin refused", 100, 100.5, false, {}, Text(7419), ui::vbNo, false},
        {"a nearly nil margin accepted", 100, 100.5, false, {}, Text(7419), ui::vbYes, true},
        {"a leftover end marker is removed", 100, 150, false, leftover, {}, 0, true},
        {"a read-only end marker stops it",
         100,
         150,
         false,
         [&] {
             leftover();
             QFile::setPermissions(marker(), QFile::ReadOwner);
         },
         Text(3690),
         0,
         false},
        {"a missing program stops it",
         100,
         150,
         false,
         [] { QFile::remove(followup::FollowUpProgram()); },
         Text(4155) + " " + startup::G().ProgramFolder + " !",
         0,
         false},
    };
    estimatewindow::Poste& window = open("A");
    sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the case before would mislead this one: an old started.log would look like a
        // start, and an old release would end the script at once.
        for (const char* name : {"TRXport1.tmp", "started.log", "release"})
            QFile::remove(temp(name));
        tasks.setNumber(3, 6, c.cost);
        tasks.setNumber(3, 9, c.selling);
        // The options outlive each case, so the bit is set or cleared every time. The cast brings
        // the int result back to 16 bits.
        window.Options.EnvirWord = qint16(c.noQuestionBit ? window.Options.EnvirWord | 0x800
                                                          : window.Options.EnvirWord & ~0x800);
        if (c.arrange)
            c.arrange();
        if (!c.box.isEmpty())
            testsupport::Ui().expectBox(c.box, c.answer);
        // Shown boxes add up over the cases, so only the difference counts: one more when a
        // message is expected, otherwise none.
        const int shown = int(testsupport::Ui().shownBoxes().size());
        // The click answers true even when the export stops, so the outcome is read from the files
        // and the timer.
        EXPECT_TRUE(click());
        EXPECT_EQ(testsupport::Ui().shownBoxes().size(), shown + (c.box.isEmpty() ? 0 : 1));
        if (c.starts) {
            EXPECT_TRUE(WaitFor(started));
            EXPECT_FALSE(QFileInfo::exists(marker()));
            testsupport::WriteFile(temp("release"), {});
            TickUntilFreed(window);
        } else {
            EXPECT_FALSE(window.MinuteTools().ConfigTimer.isActive());
            EXPECT_FALSE(started());
        }
        // Only a refused margin question leaves no exchange file. With the read-only marker or the
        // missing program the file is already written when the export stops.
        EXPECT_EQ(QFileInfo::exists(temp("TRXport1.tmp")), c.answer != ui::vbNo);
        ExpectFreed(window);
    }
    EXPECT_TRUE(QFileInfo::exists(marker())) << "the read-only marker stays";
}

// The tool runs in the minute too; in the task view it is off.
TEST_F(FollowUpExport, TheToolRunsInTheMinuteAndNotInTheTaskView)
{
    estimatewindow::Poste& window = open("M");
    window.Options.EnvirWord |= 0x800;
    EXPECT_TRUE(click());
    EXPECT_TRUE(WaitFor(started));
    testsupport::WriteFile(temp("release"), {});
    TickUntilFreed(window);
    ExpectFreed(window);

    // The window has been freed by now, so the tool is off because of the view and not because of
    // a running export.
    window.MenuStrip("T");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(frame->SSToolBarsMDITR->tool("ID_ExportsSuivi")->enabled());
}

} // namespace
