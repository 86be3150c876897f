/*
 * Runs the recalculation of a small estimate from end to end and compares the stored lines, minute
 * headers and task records. A test builds an estimate and a context, calls RequestRun with a mode
 * and perhaps one task key, then RecalculateTasks; without a key the run walks over the tasks.
 * Outcomes also come back in shared globals: DialogValue6 is -1 after a success and 0 after a
 * failure, and DialogValue5 carries the cost. A header's Unit holds the recalculation mark until
 * its minute has been costed. Boxes must be expected before the run that shows them.
 */
#include "CalcFixture.h"

#include "startup/Globals.h"

#include <gtest/gtest.h>

using namespace calc;
using namespace calc::test;
using startup::G;
using startup::Text;
using testsupport::Ui;

namespace {

void RunAll(CalcContext& context, const QString& mode = kModeRecalc)
{
    RequestRun(mode);
    RecalculateTasks(context, false);
}

// A display that presses the stop button when a given progress text shows.
struct StoppingDisplay : RunDisplay {
    CalcContext* context = nullptr;
    QString stopAt;
    QStringList stages;
    void ShowStage(const QString& text) override { stages << text; }
    void ShowProgress(const QString& text) override
    {
        // The whole text must match: 0001/0002 is position 1 in a minute of two, so the first such
        // minute of the walk triggers it. Nothing is interrupted here; the run has to notice
        // GlobalCancel itself.
        if (text == stopAt)
            context->GlobalCancel = true;
    }
};

} // namespace

TEST(RecalculateTasks, GlobalRunWritesEveryLineAndTaskToTheCentAndASecondRunChangesNothing)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("three-levels"));
    CalcContext context = MakeCalcContext(db);
    context.Costing.CalcReallyEverything = true;
    RunAll(context);

    const struct {
        QString key;
        int line;
        double S, H, M, C, V, Vu;
    } lines[] = {
        {kTask11, 1, 27, 1.5, 60, 87, 122.4, 40.8},
        {kTask11, 2, 220, 0, 0, 220, 242, 121}, // subcontract in currency 2
        {kTask12, 1, 0, 8, 440, 440, 616, 154},
        {kTask12, 2, 19.34295, 0, 0, 19.34295, 23.21, 15.47},
        {kTask211, 1, 35, 0, 0, 35, 42, 4.2},
        {kTask211, 3, 20, 0, 0, 20, 31.12, 12}, // forced 15.555 -> 15.56 x 2
    };
    for (const auto& l : lines) {
        SCOPED_TRACE((l.key + QStringLiteral(" line %1").arg(l.line)).toStdString());
        EXPECT_NEAR(Line(db, l.key, l.line, "TotalSupply"), l.S, 1e-9);
        EXPECT_NEAR(Line(db, l.key, l.line, "TotalTime"), l.H, 1e-9);
        EXPECT_NEAR(Line(db, l.key, l.line, "TotalAmountForTime"), l.M, 1e-9);
        EXPECT_NEAR(Line(db, l.key, l.line, "TotalCost"), l.C, 1e-9);
        EXPECT_DOUBLE_EQ(Line(db, l.key, l.line, "LineSellingPrice"), l.V);
        // For the forced line this stays at the computed 12, not the forced 15.56: 2 x 12 would
        // give 24, while the line sells for 31.12.
        EXPECT_DOUBLE_EQ(Line(db, l.key, l.line, "FreeDouble1"), l.Vu);
    }
    EXPECT_FLOAT_EQ(float(Line(db, kTask11, 2, "KSPForSupply")), 1.1f);
    EXPECT_EQ(LineValue(db, kTask11, 1, QStringLiteral("TimeUnit")).toString(), QStringLiteral("h"));

    const struct {
        QString key;
        double S, H, M, C, V;
        int forced;
        // Filled for 2.1.1 alone: its forced line has the minute's whole selling price, 42 + 31.12
        // = 73.12, carried to the task record with -1 beside it.
        double pvFromMinute, totalPV;
    } minutes[] = {
        {kTask11, 247, 1.5, 60, 307, 364.4, 0, 0, 0},
        {kTask12, 19.34295, 8, 440, 459.34295, 639.21, 0, 0, 0},
        {kTask211, 55, 0, 0, 55, 73.12, -1, 73.12, -1},
    };
    for (const auto& m : minutes) {
        SCOPED_TRACE(m.key.toStdString());
        EXPECT_EQ(LineValue(db, m.key, 0, QStringLiteral("Unit")).toString(), QString());
        EXPECT_NEAR(Line(db, m.key, 0, "TotalSupply"), m.S, 1e-9);
        EXPECT_NEAR(Line(db, m.key, 0, "TotalTime"), m.H, 1e-9);
        EXPECT_NEAR(Line(db, m.key, 0, "TotalAmountForTime"), m.M, 1e-9);
        EXPECT_NEAR(Line(db, m.key, 0, "TotalCost"), m.C, 1e-9);
        EXPECT_DOUBLE_EQ(Line(db, m.key, 0, "LineSellingPrice"), m.V);
        EXPECT_EQ(Line(db, m.key, 0, "SupplyKind"), m.forced);
        EXPECT_NEAR(Task(db, m.key, "WPRPRDataFromMinute"), m.C, 1e-9);
        EXPECT_FALSE(TaskValue(db, m.key, QStringLiteral("WPRDataIsWrong")).toBool());
        EXPECT_DOUBLE_EQ(Task(db, m.key, "WPRPVFromMinute"), m.pvFromMinute);
        EXPECT_DOUBLE_EQ(Task(db, m.key, "WPRTotalPVFromMinute"), m.totalPV);
    }
    // Chapters have no minute; the empty line 2 of 2.1.1 was passed over.
    EXPECT_FALSE(LineValue(db, QStringLiteral("0100000000000000"), 0, QStringLiteral("Unit")).isValid());
    EXPECT_EQ(Line(db, kTask211, 2, "KSPForSupply"), 0); // no price, no time: no coefficient
    // The last minute's results; the minute with a forced line marks the run.
    EXPECT_EQ(G().DialogValue6, -1);
    EXPECT_DOUBLE_EQ(G().DialogValue5, 55);
    EXPECT_TRUE(context.SharedFlagForcedMinute);
    EXPECT_TRUE(context.LinesWereCosted);
    EXPECT_TRUE(G().DialogParam4.isEmpty());

    // Recalculating every minute again gives the very same records, and
    // writes no task record, as none of their figures changed.
    const QStringList before = Dump(db);
    // The dump was taken before these marks, so its equality later also shows that the run cleared
    // them.
    db.Execute(QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0"));
    db.Execute(QStringLiteral("CREATE TEMP TABLE TaskWrites (WPRIndex)"));
    // The trigger notes an update of a task record even when it writes the same values, which
    // comparing two dumps could not reveal.
    db.Execute(QStringLiteral("CREATE TEMP TRIGGER CountTaskWrites AFTER UPDATE ON WordProc "
                              "BEGIN INSERT INTO TaskWrites VALUES (new.WPRIndex); END"));
    context.Costing.CalcReallyEverything = false;
    RunAll(context);
    EXPECT_EQ(Dump(db), before);
    EXPECT_TRUE(db.OpenRecordset(QStringLiteral("SELECT * FROM TaskWrites"), QVariantList{}).EOF_());
}

// A changed price alone does not make the run visit a minute. The first part shows the skip, 27
// staying where 3 x 20 less 10 % would be 54; the table then shows the reasons that override it.
TEST(RecalculateTasks, CostRunSkipsUpToDateMinutesAndTakesUpMarkedOnes)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("skips"));
    CalcContext context = MakeCalcContext(db);
    RunAll(context);
    ASSERT_NEAR(Task(db, kTask11, "WPRPRDataFromMinute"), 307, 1e-9);

    // A price changed behind the run's back: the minute looks up to date.
    db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = 20 WHERE TaskIndex = ? AND LineNumber = 1"), {kTask11});
    RunAll(context);
    EXPECT_DOUBLE_EQ(Line(db, kTask11, 1, "TotalSupply"), 27);

    // Each reason for work makes the run take the minute up again.
    const struct {
        const char* name;
        std::function<void()> mark;
        QString mode = kModeRecalc;
    } reasons[] = {
        {"RECALC! mark",
         [&] { db.Execute(QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0")); }},
        {"record marked wrong", [&] { db.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = -1")); }},
        {"cost differs", [&] { db.Execute(QStringLiteral("UPDATE WordProc SET WPRPRDataFromMinute = 1")); }},
        {"everything", [&] { context.Costing.CalcReallyEverything = true; }},
        {"price mode", [&] { context.PVMode = 1; }},
        {"display of selling prices", [] {}, kModeDisplayPV},
    };
    double price = 20;
    for (const auto& r : reasons) {
        SCOPED_TRACE(r.name);
        db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = ? WHERE TaskIndex = ? AND LineNumber = 1"),
                   {price, kTask11});
        r.mark();
        RunAll(context, r.mode);
        EXPECT_DOUBLE_EQ(Line(db, kTask11, 1, "TotalSupply"), 3 * price * 0.9);
        // Drops the flags a reason has set, so they cannot cause the next visit. The lambdas hold
        // the context by reference and go on working on this same object.
        context = MakeCalcContext(db);
        price += 10;
    }
}

// The per-kind fields of a task record are written in price mode 1 and left alone in mode 0. The
// WPRHours fields hold amounts, not hours: 1.5 h of kind 1 appear as 60.
TEST(RecalculateTasks, PerKindFieldsAndTaskRecordFollowThePriceMode)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("per-kind"));
    CalcContext context = MakeCalcContext(db);
    context.PVMode = 1;
    RunAll(context);
    EXPECT_FLOAT_EQ(float(Task(db, kTask11, "WPRSupplyK01")), 27.f);
    EXPECT_FLOAT_EQ(float(Task(db, kTask11, "WPRSupplyK03")), 220.f);
    EXPECT_FLOAT_EQ(float(Task(db, kTask11, "WPRHoursK01")), 60.f);
    EXPECT_FLOAT_EQ(float(Task(db, kTask12, "WPRHoursK02")), 440.f);

    // PVMode 0: none of the per-kind fields is written.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRSupplyK01 = 5"));
    context.PVMode = 0;
    // Has the minute costed again; otherwise K01 could keep its 5 just because the minute was
    // skipped.
    context.Costing.CalcReallyEverything = true;
    RunAll(context);
    EXPECT_EQ(Task(db, kTask11, "WPRSupplyK01"), 5);
}

TEST(RecalculateTasks, PriceGroupsRoundTheirSellingPriceAsAWhole)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("groups"));
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0"), {kTask211});
    AddLine(db, {kTask211, 1, 3, 0, 0, 0, 0, 0, 0, -1});
    AddLine(db, {kTask211, 2, 1, 10.10 / 1.2, 0, 0, 1, 0, 0, 0});
    AddLine(db, {kTask211, 3, 1, 20.20 / 1.2, 0, 0, 1, 0, 0, 0});
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '  F' WHERE TaskIndex = ? AND LineNumber = 1"),
               {kTask211});
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '  G' WHERE TaskIndex = ? AND LineNumber > 1"),
               {kTask211});
    CalcContext context = MakeCalcContext(db);
    context.EnvirWord = kEnvirPriceGroups;
    context.SharedRoundedMinute = 2; // units
    RunAll(context);
    // 10.10 + 20.20 over a quantity of 3: unit 10, total 30.
    EXPECT_DOUBLE_EQ(Line(db, kTask211, 0, "LineSellingPrice"), 30);
    EXPECT_DOUBLE_EQ(Task(db, kTask211, "WPRPVFromMinute"), 30);
    EXPECT_EQ(Task(db, kTask211, "WPRTotalPVFromMinute"), -1);
    EXPECT_EQ(LineValue(db, kTask211, 2, QStringLiteral("FreeField")).toString(), QStringLiteral("  G"));
}

TEST(RecalculateTasks, GapInLineNumbersAsksInAWalkAndMarksTheMinute)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("gap"));
    // Lines 1 and 3: position 2 holds line 3.
    db.Execute(QStringLiteral("UPDATE Minute SET LineNumber = 3 WHERE TaskIndex = ? AND LineNumber = 2"), {kTask11});

    // No: the walk stops on that task, which stays to recalculate.
    CalcContext context = MakeCalcContext(db);
    context.FromCalculPR = true;
    Ui().expectBox(QStringLiteral("0002"), ui::vbNo);
    RunAll(context);
    // A stop must leave the task marked in both its header and its record, or the next run could
    // take it for up to date.
    EXPECT_EQ(LineValue(db, kTask11, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_TRUE(TaskValue(db, kTask11, QStringLiteral("WPRDataIsWrong")).toBool());
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), kRecalcMark); // not reached
    EXPECT_EQ(G().DialogValue6, 0);
    EXPECT_TRUE(context.GlobalCancel);

    // Yes: every minute is costed, and the run still reports failure.
    context = MakeCalcContext(db);
    Ui().expectBox(QStringLiteral("0002"), ui::vbYes);
    RunAll(context);
    // Task 1.2 has lost its mark, which shows that the walk went on past the gap.
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), QString());
    EXPECT_EQ(G().DialogValue6, 0);

    // One task: a message, the header marked.
    context = MakeCalcContext(db);
    Ui().expectBox(QStringLiteral("0002"));
    RequestRun(kModeRecalc, kTask11);
    RecalculateTasks(context, true);
    EXPECT_EQ(LineValue(db, kTask11, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(G().DialogValue6, 0);
    EXPECT_EQ(G().DialogValue5, 0);
}

// A walk over all tasks closes the open minute first; a single task's run does not.
TEST(RecalculateTasks, AWalkOverAllTasksClosesTheOpenMinuteFirst)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("close-open-minute"));
    CalcContext context = MakeCalcContext(db);
    int closes = 0;
    bool closedBeforeCosting = false;
    // Records the state of the header at the moment of the call: a mark still there means that
    // task 1.1 had not been costed yet.
    context.CloseOpenMinute = [&] {
        ++closes;
        closedBeforeCosting = LineValue(db, kTask11, 0, QStringLiteral("Unit")).toString() == kRecalcMark;
    };
    db.Execute(QStringLiteral("UPDATE Minute SET Unit = ? WHERE LineNumber = 0"), {kRecalcMark});
    RunAll(context);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(closedBeforeCosting);
    EXPECT_NE(LineValue(db, kTask11, 0, QStringLiteral("Unit")).toString(), kRecalcMark);

    RequestRun(kModeRecalc, kTask11);
    RecalculateTasks(context, true);
    EXPECT_EQ(closes, 1);
}

TEST(RecalculateTasks, MinuteWithoutLineOneGivesTheLineErrorAndIsMarked)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("no-line-one"));
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber = 1"), {kTask12});
    CalcContext context = MakeCalcContext(db);
    Ui().expectBox(QStringLiteral("0001"));
    RequestRun(kModeRecalc, kTask12);
    RecalculateTasks(context, true);
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(G().DialogValue6, 0);
}

// These cases are refused before any work begins: the result is 0 and the dump shows that no
// record was touched.
TEST(RecalculateTasks, EveryEarlyExitReportsFailure)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("early"));
    const QStringList before = Dump(db);
    const struct {
        const char* name;
        std::function<void(CalcContext&)> setUp;
        QString key;
    } exits[] = {
        {"key of the wrong length", [](CalcContext&) {}, QStringLiteral("0101")},
        {"interrupted global recalculation",
         [](CalcContext& c) {
             c.FromCalculGlobal = true;
             G().DialogValue6 = 0;
         },
         kTask11},
        {"level, factor and a quantity formula",
         [](CalcContext& c) {
             // Columns 40 and 41 take the roles of level and factor. They derive the quantity, so
             // they cannot go together with a formula that computes it too.
             c.Columns = {40, 41};
             c.QuantityHasFormula = true;
             Ui().expectBox(Text(8186));
         },
         kTask11},
    };
    for (const auto& e : exits) {
        SCOPED_TRACE(e.name);
        CalcContext context = MakeCalcContext(db);
        RequestRun(kModeRecalc, e.key);
        G().DialogValue5 = 123; // a stale result
        // Comes after RequestRun, so that the DialogValue6 set by the second case is what the run
        // finds.
        e.setUp(context);
        RecalculateTasks(context, false);
        EXPECT_EQ(G().DialogValue6, 0);
        EXPECT_EQ(Dump(db), before);
    }
}

// Task 1.2 points to 1.1 as its source, and a walk must leave it as it stands. It comes right
// after 1.1, so a run still holding the figures of 1.1 would write 307 over the 12.5.
TEST(RecalculateTasks, LinkedTaskKeepsItsMinuteAndNeverTakesThePreviousTasksFigures)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("linked"));
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordText01 = ?, "
                              "WPRPRDataFromMinute = 12.5 WHERE WPRIndex = ?"),
               {kTask11, kTask12});
    CalcContext context = MakeCalcContext(db);
    context.Costing.CalcReallyEverything = true;
    RunAll(context);
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(Line(db, kTask12, 1, "TotalTime"), 0);
    EXPECT_EQ(Task(db, kTask12, "WPRPRDataFromMinute"), 12.5);
    EXPECT_NEAR(Task(db, kTask211, "WPRPRDataFromMinute"), 55, 1e-9);

    // With links off it is costed like any task.
    context = MakeCalcContext(db);
    context.EnvirWord = kEnvirLinksOff;
    RunAll(context);
    EXPECT_NEAR(Task(db, kTask12, "WPRPRDataFromMinute"), 459.34295, 1e-9);

    // Asked for alone, it reports that nothing was recalculated.
    context = MakeCalcContext(db);
    RequestRun(kModeRecalc, kTask12);
    G().DialogValue5 = 999;
    RecalculateTasks(context, true);
    EXPECT_EQ(G().DialogValue6, 0);
    EXPECT_EQ(G().DialogValue5, 0);
}

TEST(RecalculateTasks, WalkGoesPastTemporaryKeysAndSkipsChaptersAndCreatesMissingMinutes)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("walk"));
    // A temporary copy placed in the middle of the screen order.
    AddTask(db, QStringLiteral("FF01000000000000"), 3, QStringLiteral("Copie"));
    // Placed behind the temporary key at position 3, so its cost of 55 proves that the walk went
    // on after that key.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = 7 WHERE WPRIndex = ?"), {kTask211});
    // A last task whose key sorts after every minute line, and a quote in its text.
    const QString last = QStringLiteral("0301000000000000");
    AddTask(db, last, 8, QStringLiteral("Peinture"));
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRThirdLines = 'mur \"nord\"' WHERE WPRIndex = ?"), {last});
    // A second record of 1.2's key, after the first in key order: the walk marks each record it visits.
    AddTask(db, kTask12, 9, QStringLiteral("Double"));
    // Both records of the key get the wrong mark and a zero cost, so a run that updated just the
    // first one found would leave the second at 0.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = ?, WPRPRDataFromMinute = 0 WHERE WPRIndex = ?"),
               {true, kTask12});
    CalcContext context = MakeCalcContext(db);
    context.IsChapter = [](int position) { return position == 1 || position == 4 || position == 5; };
    RunAll(context);
    EXPECT_NEAR(Task(db, kTask211, "WPRPRDataFromMinute"), 55, 1e-9);
    dao::Recordset twins = db.OpenRecordset(
        QStringLiteral("SELECT WPRDataIsWrong, WPRPRDataFromMinute FROM WordProc WHERE WPRIndex = ?"), {kTask12});
    for (int records = 0; records < 2; ++records, twins.MoveNext()) {
        ASSERT_FALSE(twins.EOF_());
        EXPECT_FALSE(twins(0).Value().toBool());
        EXPECT_NEAR(twins(1).Value().toDouble(), 459.34295, 1e-9);
    }
    EXPECT_EQ(LineValue(db, QStringLiteral("FF01000000000000"), 0, QStringLiteral("Unit")).isValid(), false);
    EXPECT_EQ(LineValue(db, last, 0, QStringLiteral("Description")).toString(),
              QStringLiteral("Peinture - mur 'nord'"));
    EXPECT_TRUE(LineValue(db, last, 1, QStringLiteral("LineNumber")).isValid());
    EXPECT_EQ(LineValue(db, last, 0, QStringLiteral("Unit")).toString(), QString());
}

// The stop comes at the first line of task 1.1, whose minute has two. The task in progress is
// marked in header and record, and the walk ends before 1.2; the mark found there is the one the
// estimate started with.
TEST(RecalculateTasks, StopDuringAWalkMarksTheTaskInProgressAndStopsTheWalk)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("stop"));
    CalcContext context = MakeCalcContext(db);
    context.Costing.CalcReallyEverything = true;
    StoppingDisplay display;
    display.context = &context;
    display.stopAt = QStringLiteral("0001/0002");
    context.Display = &display;
    RunAll(context);
    EXPECT_EQ(LineValue(db, kTask11, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(LineValue(db, kTask12, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(Line(db, kTask12, 1, "TotalTime"), 0); // never reached
    for (double value : {G().DialogValue2, G().DialogValue3, G().DialogValue4, G().DialogValue5, G().DialogValue6})
        EXPECT_EQ(value, 0);
    EXPECT_TRUE(context.GlobalCancel);
    EXPECT_TRUE(TaskValue(db, kTask11, QStringLiteral("WPRDataIsWrong")).toBool());
    ASSERT_FALSE(display.stages.isEmpty());
    EXPECT_EQ(display.stages.last(), Text(5652) + QStringLiteral(" Devis/") + kTask11);

    // In the display of selling prices only the walk stops.
    context = MakeCalcContext(db);
    display.context = &context;
    context.Display = &display;
    RunAll(context, kModeDisplayPV);
    EXPECT_FALSE(context.GlobalCancel);
}

TEST(RecalculateTasks, LinePreparationCorrectsTheStoredLine)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("preparation"));
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0"), {kTask211});
    AddLine(db, {kTask211, 1, 4, 10, 0, 0, 1, 0, 0, -12.5});
    AddLine(db, {kTask211, 2, 2, 10, 120, 0, 150, 0, 0, -3});
    AddLine(db, {kTask211, 3, 1, 10, 0, 0, 1, 0, 0, 0});
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '  G' WHERE TaskIndex = ? AND LineNumber = 3"),
               {kTask211});
    CalcContext context = MakeCalcContext(db);
    Ui().expectBox(Text(8465), ui::vbYes).expectBox(Text(7694), ui::vbNo);
    RequestRun(kModeRecalc, kTask211);
    RecalculateTasks(context, true);
    EXPECT_EQ(Line(db, kTask211, 1, "FreeDouble2"), 12.5);
    EXPECT_EQ(Line(db, kTask211, 1, "Quantity"), -4);
    EXPECT_EQ(Line(db, kTask211, 1, "LineSellingPrice"), -50);
    EXPECT_EQ(Line(db, kTask211, 2, "FreeDouble2"), 3);
    EXPECT_EQ(Line(db, kTask211, 2, "Quantity"), -2);  // negated without a second question
    EXPECT_EQ(Line(db, kTask211, 2, "SupplyKind"), 0); // out of range
    EXPECT_EQ(Line(db, kTask211, 2, "PriceOff"), 120); // answered No: kept and applied
    // -2 x 10 is -20, and less 120 % leaves a factor of -0.2, hence plus 4.
    EXPECT_DOUBLE_EQ(Line(db, kTask211, 2, "TotalSupply"), 4);
    EXPECT_EQ(LineValue(db, kTask211, 3, QStringLiteral("FreeField")).toString(), QStringLiteral("   "));
    EXPECT_EQ(G().DialogValue6, -1);
}

// A costed line gets every field it holds as Null written, also where the
// costing gives the value Null reads as (0, empty), and keeps its other fields.
TEST(RecalculateTasks, ACostedLineLeavesNoNullInTheFieldsItWrites)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("nulls"));
    const QStringList nulled = {QStringLiteral("TotalTime"), QStringLiteral("TotalAmountForTime"),
                                QStringLiteral("FreeField"), QStringLiteral("LocalDouble"),
                                QStringLiteral("TimeKind"),  QStringLiteral("KSPForTime")};
    // The join puts = NULL after each name but the last, and the next piece adds it there. The
    // price goes up by 1, from 3.5 to 4.5, so that the line's supply total has to rise.
    db.Execute(QStringLiteral("UPDATE Minute SET ") + nulled.join(QStringLiteral(" = NULL, ")) +
                   QStringLiteral(" = NULL, PricePerUnit = PricePerUnit + 1 WHERE TaskIndex = ? AND LineNumber = 1"),
               {kTask211});
    const double supplyBefore = Line(db, kTask211, 1, "TotalSupply");
    const QVariant description = LineValue(db, kTask211, 1, QStringLiteral("Description"));
    CalcContext context = MakeCalcContext(db);
    RequestRun(kModeRecalc, kTask211);
    RecalculateTasks(context, true);
    for (const QString& field : nulled) {
        SCOPED_TRACE(field.toStdString());
        const QVariant value = LineValue(db, kTask211, 1, field);
        EXPECT_FALSE(value.isNull());
        // KSPForTime is a coefficient and may come back other than zero, so it is just checked not
        // to be Null.
        if (field != QLatin1String("KSPForTime")) {
            EXPECT_TRUE(value.toString().isEmpty() || value.toDouble() == 0);
        }
    }
    EXPECT_GT(Line(db, kTask211, 1, "TotalSupply"), supplyBefore);
    EXPECT_EQ(LineValue(db, kTask211, 1, QStringLiteral("Description")), description);
    EXPECT_EQ(G().DialogValue6, -1);
}

TEST(RecalculateTasks, LevelColumnsDeriveQuantities)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("levels"));
    db.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0"), {kTask211});
    const double levels[][3] = {{1, 10, 0}, {2, 3, 2}, {3, 4, 5}, {2, 5, 7}};
    for (int i = 0; i < 4; ++i) {
        AddLine(db, {kTask211, i + 1, levels[i][1], 1, 0, 0, 0, 0, 0, 0});
        db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = ?, FreeUSERNumField02 = ? "
                                  "WHERE TaskIndex = ? AND LineNumber = ?"),
                   {levels[i][0], levels[i][2], kTask211, i + 1});
    }
    CalcContext context = MakeCalcContext(db);
    context.Columns = {36, 37}; // FreeUSERNumField01 and 02
    RequestRun(kModeRecalc, kTask211);
    RecalculateTasks(context, true);
    const double expected[] = {10, 20, 100, 70};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Line(db, kTask211, i + 1, "Quantity"), expected[i]) << i;
    // With a price of 1 on each line the supply total is the sum of the quantities: 10 + 20 + 100
    // + 70.
    EXPECT_DOUBLE_EQ(G().DialogValue2, 200);

    // A progress statement with its percentage column ignores the levels,
    // also with a quantity formula, and warns of its columns once.
    db.Execute(QStringLiteral("UPDATE Minute SET Quantity = 3 WHERE TaskIndex = ? AND LineNumber = 2"), {kTask211});
    context.ThisEstimateIsASituation = true;
    // Together with level columns this flag ends the run in the test of the early exits; here the
    // run succeeds, as the levels are not used.
    context.QuantityHasFormula = true;
    context.Columns.Percentage = context.Columns.SecondTerm = true;
    Ui().expectBox(Text(8235));
    RequestRun(kModeRecalc, kTask211);
    RecalculateTasks(context, true);
    EXPECT_EQ(Line(db, kTask211, 2, "Quantity"), 3);
    EXPECT_EQ(G().DialogValue6, -1);
}

// The variables are read when two things hold: the flag is set in FourthEnvirWord, and at least
// one name begins with WRITE_, in capitals or not. Two such names still give one reading.
TEST(RecalculateTasks, EstimateVariablesAreReadFirstWhenTheEnvironmentWritesAny)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("variables"));
    const struct {
        qint32 fourth;
        QStringList names;
        int reads;
    } cases[] = {
        {kFourthWriteVariables, {QStringLiteral("Taux"), QStringLiteral("write_marge")}, 1},
        {kFourthWriteVariables, {QStringLiteral("WRITE_A"), QStringLiteral("WRITE_B")}, 1},
        {kFourthWriteVariables, {QStringLiteral("Taux")}, 0},
        {0, {QStringLiteral("WRITE_A")}, 0},
    };
    for (const auto& c : cases) {
        int reads = 0;
        CalcContext context = MakeCalcContext(db);
        context.FourthEnvirWord = c.fourth;
        context.EnvironmentNames = c.names;
        context.AssignGlobalVariablesFromEnvir = [&] { ++reads; };
        RequestRun(kModeRecalc, kTask11);
        RecalculateTasks(context, false);
        EXPECT_EQ(reads, c.reads) << c.names.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(RecalculateTasks, HatMinuteFollowsTheWalkAlsoWhenItWasStopped)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("hat"));
    AddHeader(db, kHatMinuteKey);
    AddLine(db, {kHatMinuteKey, 1, 1, 100, 0, 0, 1, 0, 0, 0});
    CalcContext context = MakeCalcContext(db);
    context.FourthEnvirWord = kFourthHatMinute;
    RunAll(context);
    EXPECT_EQ(Line(db, kHatMinuteKey, 0, "TotalSupply"), 100);
    EXPECT_EQ(LineValue(db, kHatMinuteKey, 0, QStringLiteral("Unit")).toString(), QString());

    // Stopped in the first task: the hat minute is visited and marked too.
    db.Execute(QStringLiteral("UPDATE Minute SET Unit = 'RECALC!' WHERE LineNumber = 0"));
    context = MakeCalcContext(db);
    context.FourthEnvirWord = kFourthHatMinute;
    StoppingDisplay display;
    display.context = &context;
    display.stopAt = QStringLiteral("0001/0002");
    context.Display = &display;
    // The changed price would give a total of 200 if the minute were costed, so a total still at
    // 100 shows that it was marked without being computed.
    db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = 200 WHERE TaskIndex = ?"), {kHatMinuteKey});
    RunAll(context);
    EXPECT_EQ(LineValue(db, kHatMinuteKey, 0, QStringLiteral("Unit")).toString(), kRecalcMark);
    EXPECT_EQ(Line(db, kHatMinuteKey, 0, "TotalSupply"), 100);
}

TEST(RecalculateTasks, UnitColumnsReceiveTheUnitCostsOfChangedLines)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("unit-columns"));
    CalcContext context = MakeCalcContext(db);
    context.UnitColumnFields = {40, 41, 42}; // FreeUSERNumField05 to 07
    RequestRun(kModeRecalc, kTask11);
    RecalculateTasks(context, true);
    EXPECT_DOUBLE_EQ(Line(db, kTask11, 1, "FreeUSERNumField05"), 9); // 10 less 10 %
    EXPECT_DOUBLE_EQ(Line(db, kTask11, 1, "FreeUSERNumField06"), 0.5);
    EXPECT_DOUBLE_EQ(Line(db, kTask11, 1, "FreeUSERNumField07"), 20);
    EXPECT_DOUBLE_EQ(Line(db, kTask11, 2, "FreeUSERNumField05"), 110); // in currency 2

    // Recalculating everything fills a unit column emptied by hand.
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField07 = 0"));
    // Nothing the costing reads has changed since the first run, so it is this flag that has the
    // unit columns written again.
    context.Costing.CalcReallyEverything = true;
    RequestRun(kModeRecalc, kTask11);
    RecalculateTasks(context, true);
    EXPECT_DOUBLE_EQ(Line(db, kTask11, 1, "FreeUSERNumField07"), 20);
    EXPECT_EQ(Line(db, kTask12, 1, "FreeUSERNumField07"), 0); // another task
}

// Without task records there is nothing to walk over, so the run shows a box, reports 0 and raises
// GlobalCancel.
TEST(RecalculateTasks, AnEstimateWithoutTaskTableEndsTheRunAsFailed)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("no-tasks"));
    db.Execute(QStringLiteral("DROP TABLE WordProc"));
    CalcContext context = MakeCalcContext(db);
    Ui().expectBox(Text(2537));
    RunAll(context);
    EXPECT_EQ(G().DialogValue6, 0);
    EXPECT_TRUE(context.GlobalCancel);
}
