/*
 * Checks the hand-off of an estimate to an outside report generator, which is replaced by a small
 * shell script. The two sides talk through files in one exchange folder: the program writes its
 * data there, and the script leaves marker files that the next tick reads. The script waits for a
 * go file before it ends, so the test decides when each run is over. The timer is never real, and
 * each tick is called by hand after the script has ended or while it still waits. Clean-up must
 * let a waiting script go, otherwise it would outlive its test.
 */
#include "PrintWindowFixture.h"

#include "platform/printing/Printing.h"
#include "platform/sheet/Sheet.h"
#include "printing/ReportGenerator.h"
#include "startup/RegistryServices.h"
#include "startup/TextFiles.h"
#include "startup/UserSettingsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

using namespace printingtest;

namespace {

using startup::Text;

// A generator that logs its argument, waits for the test's "goN" file, then leaves on its first
// run the markers the file "ask" names and tells its end on its second.
const QByteArray StubGenerator = R"(#!/bin/sh
cd "$1" || exit 1
echo "$1" >> runs.log
n=$(wc -l < runs.log)
while [ ! -e "go$n" ]; do sleep 0.02; done
if [ "$n" = 1 ]; then for m in $(cat ask 2>/dev/null); do : > "$m"; done; else : > Finished.TMP; fi
)";

// Installs the script as the generator and owns the window used by most tests. The static helpers
// follow the script through its log and its go files.
class ReportGenerator : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // One printer name is enough to pass the printer check; an empty list would stop every
        // hand-off at once.
        printing::G().PrinterNames = [] { return QStringList{QStringLiteral("Atelier")}; };
        const QString stub = testsupport::Home() + "bin/generator.sh";
        testsupport::WriteFile(stub, StubGenerator);
        // A freshly written file is not executable by itself, and the script could not be started
        // without this.
        QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        startup::WriteRegistryString(startup::HKEY_CURRENT_USER, reports::ReportGeneratorKey,
                                     reports::ReportGeneratorValue, stub);
        Arrange(window);
    }
    void TearDown() override
    {
        // The generator is stopped first, while the globals that tell whether it runs are still in
        // place.
        StopGenerator();
        printing::ResetGlobals();
        PrintingTest::TearDown();
    }
    // A generator still waiting is let go, and its files are removed.
    static void StopGenerator()
    {
        // Either run may be the one waiting, so both go files are written; the script finds its
        // own by its run number.
        for (int n = 1; n <= 2; ++n)
            testsupport::WriteFile(file(QStringLiteral("go%1").arg(n)), {});
        WaitFor([] { return !reports::ReportGeneratorRuns(); });
        // Old files would mislead the next test: a remaining log shifts the run numbers, a
        // remaining go file ends a run too early, and a remaining marker would be read as a fresh
        // request.
        for (const char* name : {"runs.log", "go1", "go2", "ask", "ForReports.INI", "PVCalc.TMP", "ModeChg.TMP",
                                 "COption.TMP", "Finished.TMP"})
            QFile::remove(file(QLatin1String(name)));
        startup::G().OperationRunning = false;
    }
    // Prepares an estimate that passes every check: three tasks, with a cost of 100 in column 6
    // and a selling price of 150 in column 9 of row 3. The margin of 50 % is far from the 1 % that
    // raises a question.
    static void Arrange(FakePrintWindow& w)
    {
        w.QuotationID = 0;
        w.taskCount = 3;
        w.estimate.sheet(1).setNumber(3, 6, 100);
        w.estimate.sheet(1).setNumber(3, 9, 150);
    }
    static QString file(const QString& name) { return reports::ReportExchangeFile(name); }
    static bool exists(const char* name) { return QFileInfo::exists(file(QLatin1String(name))); }
    static void WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        // Events are processed while waiting so that the end of the outside process can be
        // noticed. The 10 second limit turns a script that hangs into a failed check instead of an
        // endless test.
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(done());
    }
    static int Runs()
    {
        const auto lines = startup::ReadTextLines(file(QStringLiteral("runs.log")));
        // The script adds one line to the log per start, so the line count is the number of runs;
        // no log yet means none.
        return lines ? int(lines->size()) : 0;
    }
    // Lets run `n` of the generator end and waits for it.
    static void Release(int n)
    {
        // Run `n` must have logged itself first. Without this step the last wait could succeed
        // before the script had even started.
        WaitFor([n] { return Runs() == n; });
        testsupport::WriteFile(file(QStringLiteral("go%1").arg(n)), {});
        WaitFor([] { return !reports::ReportGeneratorRuns(); });
    }
    // The state expected once the window is free again, whether the generator finished or never
    // started: no operation running, the panel hidden with its usual text back, and no task id.
    void ExpectReleased()
    {
        EXPECT_FALSE(startup::G().OperationRunning);
        EXPECT_FALSE(window.panel.isVisible());
        EXPECT_EQ(window.panel.text(), Text(6525));
        EXPECT_EQ(reports::G().OutsideProgramTaskId, 0);
    }
    FakePrintWindow window;
};

TEST(FlattenReportText, TurnsEveryLineBreakIntoOneBlank)
{
    // CR LF becomes two blanks, since each character is replaced by itself.
    EXPECT_EQ(reports::FlattenReportText(QStringLiteral("Euro\r\nsud\rnord\n")), QStringLiteral("Euro  sud nord "));
}

// The whole hand-off: the files, the generator started, restarted in rounded mode on fresh
// files after its recalculation request, and the window freed when it has finished.
TEST_F(ReportGenerator, HandsTheEstimateOverAndFollowsTheGeneratorToItsEnd)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    // The exchange file is read by line position, so a line break inside a value would shift all
    // that follows. The test expects it back as two blanks.
    window.options.SingleCur = QStringLiteral("euro\r\nfort");
    window.options.NbDecPrice = 3;
    startup::G().Estimates.CurrencyRates[0][1] = 1.5;
    startup::G().Estimates.HoursRateUnitsPerHour[0][1] = -2.25;

    reports::BuildReportAndPrint(window, false);
    const auto lines = startup::ReadTextLines(file(QStringLiteral("ForReports.INI")));
    ASSERT_TRUE(lines);
    // The run stops here if the count is wrong, because the fixed positions read below would then
    // mean nothing.
    ASSERT_EQ(lines->size(), reports::ForReportsLineCount);
    EXPECT_EQ(lines->at(0), QString());
    EXPECT_EQ(lines->at(8), QStringLiteral("euro  fort"));
    // A number is written with a blank after it and a blank in front, and a minus sign takes the
    // place of the front blank, as in "-2,25 " below. The decimal sign follows the separator set
    // above.
    EXPECT_EQ(lines->at(21), QStringLiteral(" 0 "));
    EXPECT_EQ(lines->at(933 + 9 - 1 + 2), QStringLiteral(" 1,5 ")); // rate of currency 1
    EXPECT_EQ(lines->at(933 + 9 - 1 + 3), QStringLiteral("-2,25 "));
    EXPECT_TRUE(exists("SpredRep.VTS") && exists("SpredShe.VTS"));
    const sheet::Sheet& tasks = window.estimate.sheet(1);
    // Row 3 holds position 0, the parent task, and gets 0. Rows 4 and 5 hold tasks without
    // children and get -1.
    EXPECT_EQ(tasks.number(3, reports::LeafTaskMarkColumn), 0);
    EXPECT_EQ(tasks.number(4, reports::LeafTaskMarkColumn), -1);
    EXPECT_EQ(tasks.number(5, reports::LeafTaskMarkColumn), -1);

    WaitFor([] { return Runs() == 1; });
    // The script logs its first argument, which must be the settings folder in the platform's own
    // path form.
    EXPECT_EQ(startup::ReadTextLines(file(QStringLiteral("runs.log")))->at(0),
              QDir::toNativeSeparators(startup::KnownUserSettingsFolder()));
    EXPECT_TRUE(reports::ReportGeneratorRuns());
    EXPECT_GT(reports::G().OutsideProgramTaskId, 0);
    EXPECT_TRUE(window.timerArmed);
    EXPECT_TRUE(startup::G().OperationRunning);
    EXPECT_EQ(window.panel.text(), Text(1497) + "\n\n" + Text(6525));

    // The first tick finds the generator running: its notice covers the window.
    reports::ReportGeneratorTick(window);
    EXPECT_EQ(window.panel.text(), Text(4192) + "\n\n" + Text(1560));
    EXPECT_TRUE(window.timerArmed);

    // Written while the first run still waits: the script reads this list only after its go file
    // appears, so the order of these two lines matters.
    testsupport::WriteFile(file(QStringLiteral("ask")), "PVCalc.TMP ModeChg.TMP");
    Release(1);
    // The file is deleted so that finding it again after the tick proves that it was written anew
    // for the second run.
    QFile::remove(file(QStringLiteral("ForReports.INI")));
    reports::ReportGeneratorTick(window);
    // The mode marker sets this bit and brings the price decimals from 3 down to 0. In the next
    // test, where that marker is absent, the bit stays clear.
    EXPECT_TRUE(window.options.EnvirWord & 0x2000);
    EXPECT_EQ(window.options.NbDecPrice, 0);
    EXPECT_TRUE(window.needToSave);
    // The tick removes the markers it has acted on, so a later tick cannot take them for a new
    // request.
    EXPECT_FALSE(exists("PVCalc.TMP") || exists("ModeChg.TMP"));
    EXPECT_TRUE(exists("ForReports.INI"));
    WaitFor([] { return Runs() == 2; });
    EXPECT_TRUE(window.timerArmed);

    Release(2);
    reports::ReportGeneratorTick(window);
    EXPECT_FALSE(exists("Finished.TMP"));
    ExpectReleased();
    // The rounded mode outlasts the hand-off; the end of the generator does not restore the
    // earlier options.
    EXPECT_TRUE(window.options.EnvirWord & 0x2000);
    EXPECT_EQ(window.options.NbDecPrice, 0);
}

// A user who cancels the rounding options the generator asks for still gets it started again
// on fresh files, the estimate's options unchanged.
TEST_F(ReportGenerator, CancelledRoundingOptionsStillRestartTheGenerator)
{
    testsupport::WriteFile(file(QStringLiteral("ask")), "PVCalc.TMP COption.TMP");
    reports::BuildReportAndPrint(window, false);
    Release(1);
    QFile::remove(file(QStringLiteral("ForReports.INI")));
    reports::ReportGeneratorTick(window);
    // Exactly one dialog was asked for, and its parameter was set when it opened; the next check
    // shows it emptied again.
    EXPECT_EQ(window.optionRequests, QStringList{QStringLiteral("ROUNDEDONLY")});
    EXPECT_TRUE(startup::G().DialogParam7.isEmpty());
    EXPECT_FALSE(window.options.EnvirWord & 0x2000);
    EXPECT_FALSE(exists("PVCalc.TMP") || exists("COption.TMP"));
    EXPECT_TRUE(exists("ForReports.INI"));
    WaitFor([] { return Runs() == 2; });
    // The second run is still waiting for its go file at this point, and the clean-up lets it go.
    EXPECT_TRUE(startup::G().OperationRunning);
}

// Each check that stops the hand-off says why, writes nothing and starts nothing.
TEST_F(ReportGenerator, AFailedCheckStopsBeforeAnyFileIsWritten)
{
    struct Case {
        const char* what;
        std::function<void(FakePrintWindow&)> arrange;
        int text;
    };
    // Each case spoils one thing in an otherwise valid estimate, so the message number tells which
    // check stopped the hand-off. A missing node at position 1 is met on the second task, after
    // the first one has passed.
    const Case cases[] = {
        {"no printer", [](FakePrintWindow&) { printing::G().PrinterNames = [] { return QStringList(); }; }, 1173},
        {"cost not calculated", [](FakePrintWindow& w) { w.estimate.sheet(1).setText(3, 6, "#N/A"); }, 4402},
        {"minute in calculation error",
         [](FakePrintWindow& w) {
             w.TheWhereAmIString = QStringLiteral("M");
             w.minuteInError = true;
         },
         4402},
        {"missing tree node", [](FakePrintWindow& w) { w.missingNode = 1; }, 6557},
    };
    for (const Case& c : cases) {
        // A new window for each case keeps the fault of one case out of the next.
        FakePrintWindow fresh;
        Arrange(fresh);
        c.arrange(fresh);
        testsupport::Ui().expectBox(Text(c.text));
        reports::BuildReportAndPrint(fresh, false);
        EXPECT_FALSE(exists("ForReports.INI")) << c.what;
        EXPECT_FALSE(reports::ReportGeneratorRuns()) << c.what;
        EXPECT_FALSE(fresh.timerArmed) << c.what;
        EXPECT_FALSE(startup::G().OperationRunning) << c.what;
        EXPECT_FALSE(fresh.panel.isVisible()) << c.what;
        // The first case empties the printer list, which is global. Unless it is put back here,
        // the later cases would stop at the printer check with the wrong message.
        printing::G().PrinterNames = [] { return QStringList{QStringLiteral("Atelier")}; };
    }
    EXPECT_EQ(Runs(), 0);
}

// A generator that cannot be started is named in the message and the window is freed.
TEST_F(ReportGenerator, AGeneratorThatCannotStartIsReported)
{
    const QString missing = testsupport::Home() + "bin/absent";
    // Replaces the script's path written by SetUp, which writes it again for the next test.
    startup::WriteRegistryString(startup::HKEY_CURRENT_USER, reports::ReportGeneratorKey,
                                 reports::ReportGeneratorValue, missing);
    testsupport::Ui().expectBox(missing + " " + Text(2600));
    reports::BuildReportAndPrint(window, false);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(1687));
    EXPECT_FALSE(window.timerArmed);
    // A failed start comes after the window was taken over, so the same release as at a normal end
    // is required.
    ExpectReleased();
}

// The margin question: asked only for a selling price within 1 % of the cost price, on an
// estimate with a task not wholly forced, without the option that turns it off.
TEST_F(ReportGenerator, AsksAboutTheMarginOnlyWhenItIsNearlyNil)
{
    dao::Database db = dao::DBEngine::CreateDatabase(testsupport::Home() + "tasks.db", dao::dbLangGeneral);
    db.Execute(QStringLiteral("CREATE TABLE WordProc (WPRIsAMinute INTEGER, WPRForcedMode INTEGER, "
                              "WPRForcedPricePerUnit DOUBLE, WPRForcedTotalPrice DOUBLE, WPRForcedCoeff DOUBLE)"));
    db.Execute(QStringLiteral("INSERT INTO WordProc VALUES (0, 0, NULL, NULL, NULL)")); // a parent task
    // A wholly forced task has all three forced values filled in; a NULL in one of them is enough
    // to make it count as not wholly forced.
    db.Execute(QStringLiteral("INSERT INTO WordProc VALUES (-1, -1, 10, 20, 1.2)"));
    struct Case {
        const char* what;
        bool unforcedTask;
        qint16 envirWord;
        double cost, selling;
        bool asked;
    };
    // The first three cases would all have a nil margin, but each is stopped by another condition.
    // The last two share every setting except the selling price: 102 against 100 is 2 % and
    // passes, 100.5 is 0.5 % and brings the question.
    const Case cases[] = {
        {"every task forced", false, 0, 100, 100, false},
        {"nil prices", true, 0, 0, 0, false},
        {"question turned off", true, 0x800, 100, 100, false},
        {"margin of 2 %", true, 0, 100, 102, false},
        {"margin under 1 %", true, 0, 100, 100.5, true},
    };
    for (const Case& c : cases) {
        if (c.unforcedTask)
            db.Execute(QStringLiteral("INSERT INTO WordProc VALUES (-1, -1, 10, NULL, 1.2)"));
        FakePrintWindow fresh;
        Arrange(fresh);
        fresh.mouseTasks = db.OpenRecordset(QStringLiteral("WordProc"));
        fresh.options.EnvirWord = c.envirWord;
        fresh.estimate.sheet(1).setNumber(3, 6, c.cost);
        fresh.estimate.sheet(1).setNumber(3, 9, c.selling);
        // The list of shown boxes grows through the whole loop, so only the difference belongs to
        // this case.
        const qsizetype boxes = testsupport::Ui().shownBoxes().size();
        // The answer is No, which ends the hand-off; this is why the checks below expect neither
        // file nor running operation in the case that asks.
        if (c.asked)
            testsupport::Ui().expectBox(Text(7418), ui::vbNo);
        reports::BuildReportAndPrint(fresh, false);
        EXPECT_EQ(testsupport::Ui().shownBoxes().size() - boxes, c.asked ? 1 : 0) << c.what;
        EXPECT_EQ(exists("ForReports.INI"), !c.asked) << c.what;
        EXPECT_EQ(startup::G().OperationRunning, !c.asked) << c.what;
        // The cases without a question have started the script, and its files would otherwise be
        // found by the next case.
        StopGenerator();
        // Removes just the task added for this case. The parent row also has a NULL total, so the
        // condition on the minute column is needed to keep it.
        db.Execute(QStringLiteral("DELETE FROM WordProc WHERE WPRForcedTotalPrice IS NULL AND WPRIsAMinute <> 0"));
    }
}

} // namespace
