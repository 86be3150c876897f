#include "CalcFixture.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/EnvironPriceCheck.h"
#include "estimate/calc/MessageForced.h"
#include "estimate/calc/PassDecision.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/calc/Recalcul.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

using namespace calc;
using namespace calc::test;
using startup::G;
using startup::Text;
using testsupport::Ui;

namespace {

// An estimate window over the fixture estimate that records the services
// the drivers call.
struct DriverWindow : QWidget, startup::EstimateWindowBase, CalcWindow {
    // View "A" is the default; tests that depend on the view replace it.
    explicit DriverWindow(const dao::Database& db) : estimate(db) { TheWhereAmIString = QStringLiteral("A"); }

    dao::Database estimate;
    RecalcFlags flags;
    QStringList calls;
    bool fileOpen = true;
    double sheetCost = 0;       // row 3, column 27 of the task sheet
    double environmentCost = 0; // read into ImageOfEnvirPR by each check
    bool pressStop = false;     // presses the Recalcul stop button during the run
    // One entry per run, holding the flag as it stood when the run started. The drivers clear the
    // flag before returning, so it could not be checked afterwards.
    std::vector<bool> reallyEverythingDuringRuns;

    startup::EstimateWindowBase& Base() override { return *this; }
    RecalcFlags& Flags() override { return flags; }
    bool EstimateFileOpen() const override { return fileOpen; }
    // Builds a new context for each run on the same database, so a cancelled context is not
    // carried into the next run.
    CalcContext RunContext() override
    {
        reallyEverythingDuringRuns.push_back(flags.CalcReallyEverything);
        return MakeCalcContext(estimate);
    }
    // Logged with its direction, so the expected lists also show that bulk mode is switched off as
    // often as it is switched on.
    void SetSheetBulkMode(bool on) override { calls << (on ? "bulk on" : "bulk off"); }
    void ShowProgress(int, int) override {}
    void ShowStatus(const QString&) override {}
    double TaskSheetCost() const override { return sheetCost; }
    bool FirstTaskIsForced() const override { return false; }
    bool HasShownSummaryListColumn() const override { return false; }
    int RecalculStartDelay() const override { return 0; }
    // Runs the real dialog, optionally pressing its stop button, in place of a modal window that
    // would wait for a user.
    void RunModal(QDialog& dialog) override
    {
        calls << "Recalcul";
        RunRecalcul(dialog, pressStop);
    }
    void CheckIfRatesChanged(bool checkAnyway) override { calls << (checkAnyway ? "rates anyway" : "rates"); }
    void LoadEnvironmentWhenNeeded() override {}
    void GetAllDataForEnvironnement(bool, bool toDisplayPVOnly) override
    {
        calls << (toDisplayPVOnly ? "environment PV" : "environment");
    }
    void RecalculateEnvironmentSheet() override {}
    void ShowEnvironmentSheet() override {}
    // Restores the same preset cost at each check, so a gap chosen by a test cannot close between
    // passes.
    void ReadEnvironmentPrices() override { flags.ImageOfEnvirPR = environmentCost; }
    void CalcAllAndUpdate(bool&, bool) override { calls << "task prices"; }
    void RecallInternalQuantities(bool, bool) override { calls << "internal quantities"; }
    void WriteCoeffInTree() override { calls << "coefficient"; }
    void WriteMultipleCoeffInTree() override { calls << "kind coefficients"; }
    void SetActivatedTimePV() override {}
    void MinuteRecalcTask(bool, bool) override { calls << "minute"; }
    void CopyColumnDefinitions(const QString& mode) override { calls << mode; }
    void RecordToManagementIfAutomatic() override {}

    // Matches whole entries: counting "rates" does not include "rates anyway".
    int Count(const char* call) const { return int(calls.count(QString::fromLatin1(call))); }
};

} // namespace

TEST(PassDecision, RepeatsFollowTheStateTable)
{
    // A next state of 0 ends the work. Plain runs go 1, 2, 3, price groups lead to 4 and 5, and
    // coefficient mode with groups to 6 and 7. A gap under 5 % earns the repeat from state 2 (4.9
    // goes on to 3), while 5 warns at once. An interrupted run neither repeats nor warns in states
    // 1 to 3, yet with groups state 1 still goes on to 4.
    const struct {
        int state;
        bool coefficientMode, groups, found;
        double gap;
        bool completed;
        int next;
        PassWarning warning;
    } cases[] = {
        {1, false, false, false, 0, true, 0, PassWarning::None},
        {1, false, false, true, 2, true, 2, PassWarning::None},
        {1, false, false, true, 2, false, 0, PassWarning::None},
        {1, false, true, true, 2, false, 4, PassWarning::None}, // whatever the run
        {1, true, true, true, 2, true, 6, PassWarning::None},
        {2, false, false, true, 4.9, true, 3, PassWarning::None},
        {2, false, false, true, 5, true, 0, PassWarning::A}, // at once, no third pass
        {2, false, false, true, 1, false, 0, PassWarning::None},
        {3, false, false, true, 1, true, 0, PassWarning::A},
        {3, false, false, false, 0, true, 0, PassWarning::None},
        {4, false, true, true, 1, false, 5, PassWarning::None},
        {4, false, true, true, 7, true, 0, PassWarning::B},
        {6, true, false, true, 1, true, 7, PassWarning::None},
        {6, true, false, true, 9, true, 0, PassWarning::C},
        {7, true, false, true, 1, true, 0, PassWarning::C},
        {7, true, false, true, 1, false, 0, PassWarning::None},
    };
    for (const auto& c : cases) {
        const PassDecision d = DecidePass(c.state, c.coefficientMode, c.groups, c.found, c.gap, c.completed);
        EXPECT_EQ(d.next, c.next) << c.state << " " << c.gap;
        EXPECT_EQ(d.warning, c.warning) << c.state << " " << c.gap;
    }
}

TEST(CheckEnvironPrices, ComparesSellingCostAndSheetWithTheirTolerances)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("check"));
    const struct {
        const char* name;
        qint16 pvMode;
        bool autoCoeffs, groups;
        double selling, envSelling, cost, envCost, sheet;
        bool found;
        double gap;
        bool sheetMessage;
    } cases[] = {
        {"agree", 0, false, false, 100, 100, 80, 80, 80, false, 0, false},
        {"price mode 2 without automatic coefficients", 2, false, false, 100, 50, 80, 40, 0, false, 0, false},
        {"selling differs", 0, false, false, 100, 102, 80, 80, 80, true, 2, false},
        {"no environment selling price", 0, false, false, 100, 0, 80, 80, 80, false, 0, false},
        {"0.5 % passes with price groups", 0, false, true, 100, 100.5, 80, 80.4, 80, false, 0, false},
        {"0.5 % fails without", 0, false, false, 100, 100.5, 80, 80, 80, true, 0.5, false},
        {"both differ: the cost gap", 0, false, false, 100, 110, 80, 84, 80, true, 5, false},
        {"the sheet always checks", 0, false, true, 100, 100, 80, 80, 80.4, true, 0.5, true},
        {"no main cost", 1, true, false, 100, 100, 0, 0, 12, true, 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriverWindow window(db);
        window.flags.PVMode = c.pvMode;
        window.flags.CoeffsAreAutoSet = c.autoCoeffs;
        window.flags.EnvirWord = c.groups ? kEnvirPriceGroups : 0;
        window.flags.MainUnforcedSellingDevisPrice = c.selling;
        window.flags.ImageOfEnvirCell = c.envSelling;
        // Both cost figures are equal here, so these cases do not depend on which one each
        // comparison uses; the window after the loop separates them.
        window.flags.MainUnforcedPRDevisPrice = window.flags.MainPRDevisPrice = c.cost;
        window.environmentCost = c.envCost;
        window.sheetCost = c.sheet;
        if (c.sheetMessage)
            Ui().expectBox(Text(1111));
        // The -1 is a marker: a sheet mismatch turns it to 0, and the other outcomes must leave it
        // alone.
        G().DialogValue6 = -1;
        double gap = -1;
        EXPECT_EQ(CheckEnvironPrices(window, gap), c.found);
        EXPECT_NEAR(gap, c.gap, 1e-9);
        EXPECT_EQ(window.GlobalPVIsWrong, c.found);
        EXPECT_EQ(G().DialogValue6, c.sheetMessage ? 0 : -1);
    }
    // A cost typed on a task: the environment's cost is the estimate's with it, the sheet's
    // stored cost the minutes' alone.
    DriverWindow typed(db);
    typed.flags.MainUnforcedSellingDevisPrice = typed.flags.ImageOfEnvirCell = 100;
    // The sheet is compared with the unforced cost (80 and 80) and the environment with the full
    // cost (85 and 85), so nothing differs. Lowering the environment to 80 then leaves a gap
    // against 85.
    typed.flags.MainUnforcedPRDevisPrice = typed.sheetCost = 80;
    typed.flags.MainPRDevisPrice = typed.environmentCost = 85;
    double gap = -1;
    EXPECT_FALSE(CheckEnvironPrices(typed, gap));
    typed.environmentCost = 80;
    EXPECT_TRUE(CheckEnvironPrices(typed, gap));
}

TEST(CalcDrivers, CalculGlobalCostsEveryTaskInTheRecalculWindowAndUpdatesTaskPrices)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("global"));
    // Clears the mark on the header lines, so the tasks look up to date, and the next statement
    // wipes their stored costs. The figures found afterwards can then come from this run alone,
    // which must ignore the missing marks.
    db.Execute(QStringLiteral("UPDATE Minute SET Unit = '' WHERE LineNumber = 0"));
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRPRDataFromMinute = 0"));
    DriverWindow window(db);
    // The sum of the three task costs, so that the sheet check agrees and no second pass is
    // started.
    window.sheetCost = 307 + 459.34295 + 55;
    window.flags.MainUnforcedPRDevisPrice = window.flags.MainPRDevisPrice = window.sheetCost;
    CalculGlobal(window);

    // Every task costed, also those whose header looked up to date.
    EXPECT_NEAR(Task(db, kTask11, "WPRPRDataFromMinute"), 307, 1e-9);
    EXPECT_NEAR(Task(db, kTask12, "WPRPRDataFromMinute"), 459.34295, 1e-9);
    EXPECT_DOUBLE_EQ(LineValue(db, kTask12, 2, QStringLiteral("LineSellingPrice")).toDouble(), 23.21);
    // A single run took place, with the flag set during it and cleared again by the time the
    // command returned.
    EXPECT_EQ(window.reallyEverythingDuringRuns, std::vector<bool>{true});
    EXPECT_FALSE(window.flags.CalcReallyEverything);
    EXPECT_FALSE(window.flags.FromCalculGlobal);
    EXPECT_EQ(window.Count("Recalcul"), 1);
    EXPECT_EQ(window.Count("internal quantities"), 1);
    EXPECT_EQ(window.Count("task prices"), 1);
    EXPECT_EQ(window.Count("coefficient"), 1);
    EXPECT_EQ(window.calls.first(), QStringLiteral("rates anyway"));
    EXPECT_FALSE(window.GlobalPVIsWrong);
    EXPECT_FALSE(G().OperationRunning);
}

TEST(CalcDrivers, CalculGlobalRepeatsOnAPriceGapAndWarnsAfterTheThirdPass)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("repeat"));
    db.Execute(QStringLiteral("UPDATE Minute SET FreeDouble2 = 0")); // no forced price
    DriverWindow window(db);
    window.flags.MainUnforcedPRDevisPrice = window.flags.MainPRDevisPrice = 100;
    window.sheetCost = 100;
    window.environmentCost = 102; // a 2 % gap that never closes
    Ui().expectBox(Text(4208));
    CalculGlobal(window);
    // The 2 % gap stays below the limit, so state 1 leads to 2 and 2 to 3, where a remaining gap
    // gives the warning.
    EXPECT_EQ(window.Count("Recalcul"), 3);
    EXPECT_TRUE(window.GlobalPVIsWrong);

    // A gap of 5 % or more after the second pass warns at once.
    DriverWindow wide(db);
    wide.flags.MainUnforcedPRDevisPrice = wide.flags.MainPRDevisPrice = 100;
    wide.sheetCost = 100;
    wide.environmentCost = 106;
    Ui().expectBox(Text(4208));
    CalculGlobal(wide);
    // 106 against 100 is 6 %. The first pass repeats whatever the size, and the second is over the
    // limit, so there is no third.
    EXPECT_EQ(wide.Count("Recalcul"), 2);
}

TEST(CalcDrivers, StopButtonInterruptsTheRunAndTheFollowUpWork)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("stopped"));
    DriverWindow window(db);
    window.pressStop = true;
    CalculPr(window);
    EXPECT_EQ(window.Count("Recalcul"), 1);
    EXPECT_TRUE(window.flags.GlobalCancel);
    // 0 stands for a run that did not finish; a completed one leaves -1, as the long run below
    // checks.
    EXPECT_EQ(G().DialogValue6, 0);
    EXPECT_EQ(window.Count("task prices"), 0); // no task-price update after an interrupted run
    // The tasks keep their mark in the header line, so the next run still knows they have to be
    // costed.
    EXPECT_EQ(LineValue(db, kTask11, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_FALSE(window.flags.FromCalculPR);

    // Without a stop the same command costs every task and updates the prices.
    window.pressStop = false;
    // Empties the log, so the counts below belong to the second run. The cancel flag is still set
    // from the first one, and the command must get past it without help.
    window.calls.clear();
    CalculPr(window);
    EXPECT_EQ(window.Count("task prices"), 1);
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), QString());
}

TEST(CalcDrivers, RecalculWindowShowsProgressAndItsStopButton)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("window"));
    CalcContext context = MakeCalcContext(db);
    Recalcul dialog(context, 0);
    EXPECT_EQ(dialog.CommandCalc1->text(), Text(149));
    // The requested mode has to be in place before exec(), which starts the run after the zero
    // delay given to the dialog and returns once it is over.
    RequestRun(kModeRecalc);
    dialog.exec();
    EXPECT_EQ(dialog.Evolut->text(), QStringLiteral("0003/0003"));
    EXPECT_EQ(dialog.LabelCalc3->text(), Text(5652) + QStringLiteral(" Devis/") + kTask211);
    // The context outlives the dialog's run, so the link back to the dialog must be gone when the
    // run ends.
    EXPECT_EQ(context.Display, nullptr);
    // Pressed after the run, which shows the button's own effect: it raises the cancel flag, then
    // disables and relabels itself so that it cannot be pressed twice.
    dialog.CommandCalc1_Click();
    EXPECT_TRUE(context.GlobalCancel);
    EXPECT_FALSE(dialog.CommandCalc1->isEnabled());
    EXPECT_EQ(dialog.CommandCalc1->text(), Text(1028));
    dialog.show();
}

TEST(CalcDrivers, ALongRunDrawsItsProgressAFewTimes)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("long"));
    constexpr int kLast = 6002; // the progress is refreshed every 23 lines: 260 times
    db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Quantity, PricePerUnit, CoeffOnPrice, "
                              "CoeffOnTime) WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < ?) SELECT ?, i, 1, 2, 1, 1 FROM n"),
               {kLast, kTask11});
    CalcContext context = MakeCalcContext(db);
    Recalcul dialog(context, 0);
    // Counts actual paints of the label, not changes of its text.
    const testsupport::PaintCounter drawn(dialog.Evolut);
    RequestRun(kModeRecalc);
    dialog.exec();
    EXPECT_EQ(G().DialogValue6, -1);
    EXPECT_EQ(dialog.Evolut->text(), QStringLiteral("0003/0003")) << "the last task's count";
    EXPECT_NEAR(Line(db, kTask11, kLast, "TotalSupply"), 2, 1e-9);
    // The lower bound matters as much as the upper one: a label that is never painted would also
    // stay under 100.
    EXPECT_GT(drawn.count, 0);
    EXPECT_LT(drawn.count, 100) << "260 refreshes of the line count";
}

TEST(CalcDrivers, CalculPrAndCalculPartielChooseTheirWorkByModeAndView)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("partial"));
    // The lists fix the order as well as the choice of calls. Without an open file not even the
    // rates are checked. Price mode 2 without automatic coefficients takes the global path, which
    // nests a second bulk section and opens no Recalcul window. In view B the partial command runs
    // the whole cost command, hence the second rate check, and then updates task prices again.
    const struct {
        const char* name;
        QString view;
        qint16 pvMode;
        bool fileOpen;
        bool partial;
        QStringList expected;
    } cases[] = {
        {"no file", QStringLiteral("A"), 0, false, false, {}},
        {"cost run", QStringLiteral("A"), 0, true, false, {"rates", "bulk on", "Recalcul", "task prices", "bulk off"}},
        {"price mode 2 without automatic coefficients: a global recalculation",
         QStringLiteral("A"),
         2,
         true,
         false,
         {"rates", "bulk on", "rates anyway", "bulk on", "environment", "kind coefficients", "task prices", "bulk off",
          "bulk off"}},
        {"view N keeps its column set",
         QStringLiteral("N"),
         0,
         true,
         false,
         {"MINUTETOCURRENT", "rates", "bulk on", "Recalcul", "task prices", "NOMTOCURRENT", "bulk off"}},
        {"partial in view M", QStringLiteral("M"), 0, true, true, {"rates", "minute"}},
        {"partial in view T", QStringLiteral("T"), 0, true, true, {"rates"}},
        {"partial in view E", QStringLiteral("E"), 0, true, true, {"rates", "environment"}},
        {"partial in view B",
         QStringLiteral("B"),
         0,
         true,
         true,
         {"rates", "rates", "bulk on", "Recalcul", "task prices", "bulk off", "bulk on", "task prices", "bulk off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case gives an empty log and default flags. The database is shared,
        // so later cases start from costs already calculated; the lists do not depend on that.
        DriverWindow window(db);
        window.TheWhereAmIString = c.view;
        window.flags.PVMode = c.pvMode;
        window.fileOpen = c.fileOpen;
        if (c.partial)
            CalculPartiel(window);
        else
            CalculPr(window);
        EXPECT_EQ(window.calls, c.expected);
    }
}

TEST(CalcDrivers, ForcedPriceNoticeClosesItself)
{
    G().DialogValue2 = 1;
    MessageForced longNotice(true);
    MessageForced shortNotice(false);
    // Each height is converted from twips separately before subtracting, as the windows do, so
    // rounding to pixels falls the same way on both sides.
    EXPECT_EQ(longNotice.height() - shortNotice.height(), ui::TwipsToPixelsY(1800) - ui::TwipsToPixelsY(1335));
    // The notice has not been shown yet, so isVisible() would be false for any label;
    // isVisibleTo() tells whether it would appear with its parent.
    EXPECT_TRUE(longNotice.Label3->isVisibleTo(&longNotice));
    EXPECT_FALSE(longNotice.Label1->isVisibleTo(&longNotice));
    longNotice.show();
    EXPECT_TRUE(longNotice.Timer1->isActive());
    EXPECT_EQ(longNotice.Timer1->interval(), 1500);
    // Calls the timer's handler directly, which spares the test the 1500 ms wait.
    longNotice.Timer1_Timer();
    EXPECT_FALSE(longNotice.isVisible());
}
