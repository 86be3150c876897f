/*
 * Prices small estimates and compares the stored fields, sheet cells, window flags and message
 * boxes with figures worked out by hand. A test describes a task tree, may alter its records
 * through a callback before they are opened, then sets options, runs the calculation and reads the
 * results back from the database. Some tables build a fresh estimate for each row, while other
 * tests use the fixture object itself as the estimate. The order matters: make() opens the records
 * and fills the sheet on which the calculation then works, so nothing can be priced before it.
 */
#include "PricingFixture.h"

#include "estimate/bordereau/Columns.h"
#include "startup/ViewState.h"

#include <cmath>

namespace bordereau::test {
namespace {

using tasks::test::TaskSpec;

// A key holds two digits per level, padded with zeros to sixteen, so a parent's key is its child's
// with the last used pair cleared: 0101020000000000 is the second child of 0101000000000000.
const QString Root = QStringLiteral("0100000000000000");
const QString T1 = QStringLiteral("0101000000000000");
const QString T11 = QStringLiteral("0101010000000000");
const QString T12 = QStringLiteral("0101020000000000");
const QString T2 = QStringLiteral("0102000000000000");
const QString T3 = QStringLiteral("0103000000000000");

// Root; task 1 with leaves 1.1 and 1.2; leaf 2.
std::vector<TaskSpec> ThreeLevels(double cost11, double cost12, double cost2)
{
    // Each row gives the key, the position in the tree and the displayed number; leaves add a
    // quantity and a unit cost. The positions must follow the tree order, because the sheet checks
    // below find a task on the row of its position plus 3.
    return {{Root, 0, QStringLiteral("ALL")},
            {T1, 1, QStringLiteral("1")},
            {T11, 2, QStringLiteral("1.1"), 1, cost11},
            {T12, 3, QStringLiteral("1.2"), 1, cost12},
            {T2, 4, QStringLiteral("2"), 1, cost2}};
}

// One value the chain leaves, and where to read it.
struct Expected {
    const char* what;
    // Called after the run, because the table is built before the estimate it reads exists. The
    // estimate comes in as an argument for the same reason.
    std::function<double(PricingEstimate&)> value;
    double expected;
};

// One row of the table test. The records callback changes the database before the recordsets open,
// the options callback sets the window's values after that, and run replaces the usual calculate()
// when it is given. An empty callback means that the step is skipped.
struct PriceCase {
    const char* name;
    std::vector<TaskSpec> tasks;
    std::function<void(PricingEstimate&)> options;
    std::function<void(const dao::Database&)> records;
    std::function<void(PricingEstimate&)> run;
    std::vector<Expected> expected;
};

using PriceChain = PricingFixture;

// Captures a copy of the key, but only the pointer to the field name, so the name must outlive the
// returned function. The string literals passed here do.
auto Field(const QString& key, const char* name)
{
    return [key, name](PricingEstimate& e) { return e.number(key, name); };
}

// In this mode the coefficient is a margin on the selling price, not a markup on the cost: with
// 20, a cost of 100 sells at 100 / (1 - 0.20) = 125, where a markup would give 120.
void MainCoefficient(PricingEstimate& e, double coeffMajor)
{
    e.options.PVMode = 0;
    e.state.CoeffMajor = coeffMajor;
}

// The cases of the edge-case lists, to the cent.
TEST_F(PriceChain, PricesTheFixtureCasesToTheCent)
{
    // Quantity 2 and unit cost 100, so unit figures and totals differ and a mix-up between them
    // shows: the cost is 200 in all, and the selling price 125 a unit and 250 in all.
    const std::vector<TaskSpec> oneLeaf = {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 2, 100}};
    const PriceCase cases[] = {
        {"main coefficient 20 on cost 100, quantity 2",
         oneLeaf,
         [](PricingEstimate& f) { MainCoefficient(f, 20); },
         {},
         {},
         {{"unit selling", Field(T1, "WPRSellingPricePerUnit"), 125},
          {"total selling", Field(T1, "WPRSellingTotalPrice"), 250},
          {"effective total", Field(T1, "WPRForcedSellingTotalPrice"), 250},
          {"root selling", Field(Root, "WPRSellingTotalPrice"), 250},
          {"root cost", Field(Root, "WPRTotalPrice"), 200}}},
        {"forced coefficient 50",
         oneLeaf,
         [](PricingEstimate& f) { MainCoefficient(f, 20); },
         [](const dao::Database& db) {
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedMode"), -1);
             // The task's own margin replaces the main one in the effective prices alone: 100 / (1
             // - 0.50) = 200 a unit, 400 for two. The computed prices stay at 125 and 250, and the
             // root carries both sums side by side.
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedCoeff"), 50);
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedPricePerUnit"), QVariant());
         },
         {},
         {{"effective unit", Field(T1, "WPRForcedSellingPricePerUnit"), 200},
          {"effective total", Field(T1, "WPRForcedSellingTotalPrice"), 400},
          {"unit selling", Field(T1, "WPRSellingPricePerUnit"), 125},
          {"total selling", Field(T1, "WPRSellingTotalPrice"), 250},
          {"parent's forced sum", Field(Root, "WPRForcedSellingPricePerUnit"), 400},
          {"parent's selling sum", Field(Root, "WPRSellingPricePerUnit"), 250},
          {"parent is forced", Field(Root, "WPRForcedMode"), -1}}},
        {"one of two leaves of 100 forced to 70, compensated",
         {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 1, 80}, {T2, 2, QStringLiteral("2"), 1, 80}},
         [](PricingEstimate& f) {
             MainCoefficient(f, 20);
             // Both leaves compute to 80 / 0.8 = 100. Forcing one to 70 loses 30, which the free
             // leaf takes over by selling at 130, so the estimate still totals 200.
             f.PricingOptions().ForcedPriceHasToBeCompensated = true;
         },
         [](const dao::Database& db) {
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedMode"), -1);
             // The margin that turns a cost of 80 into a price of 70 is negative, about -14.29: 80
             // / (1 + 0.1429) = 70. The forced price is thus reached through a coefficient, and
             // the typed unit price is left null.
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedCoeff"), (1 - 80.0 / 70) * 100);
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedPricePerUnit"), QVariant());
         },
         {},
         {{"forced leaf", Field(T2, "WPRForcedSellingTotalPrice"), 70},
          {"other leaf", Field(T1, "WPRSellingTotalPrice"), 130},
          {"other leaf effective", Field(T1, "WPRForcedSellingTotalPrice"), 130},
          {"estimate total", Field(Root, "WPRForcedSellingTotalPrice"), 200}}},
        {"a cost typed on a task without minute, compensated: a cost like the others, nothing to compensate",
         {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 1, 800}, {T2, 2, QStringLiteral("2"), 4, 0}},
         [](PricingEstimate& f) {
             MainCoefficient(f, 20);
             f.PricingOptions().ForcedPriceHasToBeCompensated = true;
         },
         [](const dao::Database& db) {
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedMode"), -1);
             // A null coefficient makes the typed amount a cost, which still receives the margin.
             // The case further down stores 0 instead, and there the typed amount is the selling
             // price itself.
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedCoeff"), QVariant());
             // 35.5 / 0.8 = 44.375, sold at 44.38 a unit, so four units make 177.52. The computed
             // total of the estimate is expected at 1000 + 4 x 44.375 = 1177.5, without that
             // rounding. The cost grows by 4 x 35.5 = 142 to 942, while the minutes' cost stays at
             // 800.
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedPricePerUnit"), 35.5);
         },
         {},
         {{"forced leaf's cost", Field(T2, "WPRForcedTotalPrice"), 142},
          {"forced leaf's selling at the margin, 4 x 44.38", Field(T2, "WPRForcedSellingTotalPrice"), 177.52},
          {"its computed selling price too", Field(T2, "WPRSellingTotalPrice"), 177.52},
          {"other leaf keeps its margin", Field(T1, "WPRForcedSellingTotalPrice"), 1000},
          {"estimate total", Field(Root, "WPRForcedSellingTotalPrice"), 1177.52},
          {"estimate's computed selling total",
           [](PricingEstimate& f) { return f.options.MainUnforcedSellingDevisPrice; }, 1177.5},
          {"estimate's effective cost", Field(Root, "WPRForcedTotalPrice"), 942},
          {"estimate's cost with it", [](PricingEstimate& f) { return f.options.MainPRDevisPrice; }, 942},
          {"estimate's minutes' cost", [](PricingEstimate& f) { return f.options.MainUnforcedPRDevisPrice; }, 800}}},
        {"a selling price typed on a task: no cost of its parent",
         oneLeaf,
         [](PricingEstimate& f) { MainCoefficient(f, 20); },
         [](const dao::Database& db) {
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedMode"), -1);
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedCoeff"), 0);
             // Being a selling price, 300 gives 2 x 300 = 600 and says nothing about cost, so the
             // parent's effective cost remains 2 x 100 = 200.
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedPricePerUnit"), 300);
         },
         {},
         {{"effective total", Field(T1, "WPRForcedSellingTotalPrice"), 600},
          {"parent's effective cost", Field(Root, "WPRForcedTotalPrice"), 200},
          {"estimate's cost", [](PricingEstimate& f) { return f.options.MainPRDevisPrice; }, 200}}},
        {"three leaves of 14.2857 at the cent: the estimate sells its exact 42.86, one leaf carries the cent",
         {{Root, 0, QStringLiteral("ALL")},
          {T1, 1, QStringLiteral("1"), 1, 10},
          {T2, 2, QStringLiteral("2"), 1, 10},
          {T3, 3, QStringLiteral("3"), 1, 10}},
         [](PricingEstimate& f) {
             // 10 / 0.7 = 14.2857, and three of them make 42.857, hence 42.86. Leaves rounded one
             // by one would add up to 3 x 14.29 = 42.87, so one of them has to give up a cent and
             // sells at 14.28.
             MainCoefficient(f, 30);
             f.options.ArrondiWord = 1;
         },
         {},
         {},
         {{"estimate total", Field(Root, "WPRForcedSellingTotalPrice"), 42.86},
          {"estimate's computed total", Field(Root, "WPRSellingTotalPrice"), 42.86},
          {"leaf 1 carries it", Field(T1, "WPRForcedSellingPricePerUnit"), 14.28},
          {"leaf 2", Field(T2, "WPRForcedSellingTotalPrice"), 14.29},
          {"leaf 3", Field(T3, "WPRForcedSellingTotalPrice"), 14.29}}},
        {"a leaf of 3 x 14.2857: no unit at the cent carries the cent, the total stays 3 x 14.29",
         {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 3, 10}},
         [](PricingEstimate& f) {
             // Lowering the unit price by one cent would move the total by three, from 42.87 to
             // 42.84, further from the exact 42.86 than before. The difference of a cent therefore
             // stays.
             MainCoefficient(f, 30);
             f.options.ArrondiWord = 1;
         },
         {},
         {},
         {{"unit", Field(T1, "WPRForcedSellingPricePerUnit"), 14.29},
          {"estimate total", Field(Root, "WPRForcedSellingTotalPrice"), 42.87}}},
        {"per kind, costs typed on a task by unit and on one by total: their minutes sell at the kinds' "
         "coefficient, the rest of the typed costs at cost",
         {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 2, 100}, {T2, 2, QStringLiteral("2"), 4, 200}},
         [](PricingEstimate& f) {
             f.options.PVMode = 2;
             // Per kind the coefficient multiplies the cost, unlike the main coefficient: 1.5
             // turns 100 into 150.
             f.supplyCoeffs().fill(1.5);
             f.timeCoeffs().fill(1.5);
         },
         [](const dao::Database& db) {
             // Both leaves get typed costs: the price coming from the minute is cleared, the
             // forced mode is set and the null coefficient marks the amount as a cost. The root is
             // left out because its values are summed from the leaves.
             db.Execute(QStringLiteral("UPDATE WordProc SET WPRPVFromMinute = 0, WPRForcedMode = -1, "
                                       "WPRForcedCoeff = NULL WHERE WPRIndex <> ?"),
                        {Root});
             PricingEstimate::Set(db, T1, QStringLiteral("WPRSupplyK01"), 100);
             // Of the typed 120, the minute accounts for 100, which sells at 150; the remaining 20
             // is passed on at cost. That gives 170 a unit and 340 for two, against a typed cost
             // of 240.
             PricingEstimate::Set(db, T1, QStringLiteral("WPRForcedPricePerUnit"), 120);
             PricingEstimate::Set(db, T2, QStringLiteral("WPRSupplyK01"), 200);
             PricingEstimate::Set(db, T2, QStringLiteral("WPRByTotal"), -1);
             // With WPRByTotal set, the typed cost and the kind amount both stand for the whole
             // quantity: 1.5 x 200 + 60 = 360, and the unit price is derived from it as 360 / 4 =
             // 90.
             PricingEstimate::Set(db, T2, QStringLiteral("WPRForcedTotalPrice"), 260);
         },
         {},
         {{"unit, 1.5 x 100 + 20", Field(T1, "WPRForcedSellingPricePerUnit"), 170},
          {"its total", Field(T1, "WPRForcedSellingTotalPrice"), 340},
          {"its computed total too", Field(T1, "WPRSellingTotalPrice"), 340},
          {"its margin on the typed cost", Field(T1, "WPRCoeff"), 100 * (340 - 240) / 340.0},
          {"by total, 1.5 x 200 + 60", Field(T2, "WPRForcedSellingTotalPrice"), 360},
          {"its unit", Field(T2, "WPRForcedSellingPricePerUnit"), 90},
          {"estimate total", Field(Root, "WPRForcedSellingTotalPrice"), 700}}},
        {"bordereau coefficients 1.5 and 1.5 rounded to tens",
         {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 1, 500}},
         [](PricingEstimate& f) {
             // This bit puts the bordereau coefficients in use. Without it the same record fields
             // hold link data, as a later test shows.
             f.PricingOptions().EnvirWord = 0x800;
             f.PricingOptions().SharedRoundedMinute = 3;
         },
         [](const dao::Database& db) {
             PricingEstimate::Set(db, T1, QStringLiteral("WPRPVFromMinute"), 1006);
             // The rounding to tens follows each coefficient: 1006 x 1.5 = 1509 becomes 1510, and
             // 1510 x 1.5 = 2265 becomes 2270. Rounding once at the end would turn 2263.5 into
             // 2260, so the expected value also fixes the order of the steps.
             PricingEstimate::Set(db, T1, QStringLiteral("WPRBordValue01"), 1.5);
             PricingEstimate::Set(db, T1, QStringLiteral("WPRBordValue02"), 1.5);
         },
         {},
         {{"unit selling", Field(T1, "WPRSellingPricePerUnit"), 1006},
          {"after coefficients", Field(T1, "WPRPVAfterCoeffs"), 2270},
          {"parent after coefficients", Field(Root, "WPRPVAfterCoeffs"), 2270}}},
        {"fixed line 200 fixed at 150 among free lines worth 1000",
         {{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 1, 960}},
         [](PricingEstimate& f) {
             MainCoefficient(f, 20);
             f.PricingOptions().MinutePriceHasToBeCompensated = true;
         },
         [](const dao::Database& db) {
             db.Execute(QStringLiteral("UPDATE WordProc SET WPRInternalQuantity = 1"));
             // The lines inserted next must be the whole minute, since the compensation is shared
             // out over the lines it finds.
             db.Execute(QStringLiteral("DELETE FROM Minute"));
             const char* insert = "INSERT INTO Minute (TaskIndex, LineNumber, Quantity, TotalSupply, FreeDouble2, "
                                  "LineSellingPrice) VALUES (?, ?, 1, ?, ?, ?)";
             db.Execute(QLatin1String(insert), {T1, 1, 800, QVariant(), QVariant()});
             // This line costs 160 and would sell at 160 x 1.25 = 200, but its price is fixed at
             // 150. The other line is free and sells at 800 x 1.25 = 1000.
             db.Execute(QLatin1String(insert), {T1, 2, 160, 1, 150});
         },
         [](PricingEstimate& f) {
             f.supplyCoeffs().fill(1.25);
             f.timeCoeffs().fill(1.25);
             // The 50 lost on the fixed line goes to the free 1000, a factor of 1.05. The kind
             // coefficients become 1.25 x 1.05 = 1.3125, and the main coefficient the margin that
             // matches: 100 x (1 - 1 / 1.3125) = 23.80952. The expectation multiplies it by 1000
             // so that the common tolerance of 0.005 checks it closely.
             CompensateFixedMinutePrices(f);
         },
         {{"factor on a supply coefficient", [](PricingEstimate& f) { return f.supplyCoeffs()[7]; }, 1.3125},
          {"main coefficient x 1000", [](PricingEstimate& f) { return f.state.CoeffMajor * 1000; }, 23809.52}}},
    };
    // Each case prices its own estimate, which occupies a slot beside the fixture's. No option or
    // coefficient can be set before make() and the constructor have run, so the callbacks receive
    // this object and not the fixture.
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PricingEstimate run;
        run.make(c.tasks, c.records);
        // Calling an empty std::function throws, so the optional callbacks are tested first. The
        // records callback needs no test here because make() does it.
        if (c.options)
            c.options(run);
        if (c.run)
            c.run(run);
        else
            run.calculate();
        // Half a cent of tolerance tells neighbouring cents apart while letting binary fractions
        // pass.
        for (const Expected& e : c.expected)
            EXPECT_NEAR(e.value(run), e.expected, 0.005) << e.what;
    }
}

TEST_F(PriceChain, RepricesAThreeLevelTreeAndShowsItsRows)
{
    // The quantities change in the database before the recordsets open, so the calculation and the
    // sheet both start from 3 and 2 in place of the 1 given by the helper.
    make(ThreeLevels(100, 50, 40), [](const dao::Database& db) {
        Set(db, T11, QStringLiteral("WPRQuantity"), 3);
        Set(db, T2, QStringLiteral("WPRQuantity"), 2);
    });
    MainCoefficient(*this, 20);
    // The sheet shows #N/A in place of prices while this flag is set, so it has to be cleared
    // before the cells are read as numbers.
    startup::SetGlobalPVIsWrong(*this, false);
    calculate();
    // 1.1: 3 x 100 / 0.8; 1.2: 50 / 0.8; 2: 2 x 40 / 0.8.
    EXPECT_NEAR(number(T11, "WPRSellingTotalPrice"), 375, 0.005);
    EXPECT_NEAR(number(T1, "WPRSellingTotalPrice"), 437.5, 0.005);
    // Parents add up the totals of their children, not their unit prices: 3 x 100 + 50 = 350 of
    // cost.
    EXPECT_NEAR(number(T1, "WPRTotalPrice"), 350, 0.005);
    EXPECT_NEAR(number(Root, "WPRSellingTotalPrice"), 537.5, 0.005);
    // The calculation tells leaves from branches through this field: zero on a task that has
    // children, non-zero on one priced by its own minute.
    EXPECT_EQ(number(T1, "WPRIsAMinute"), 0);
    EXPECT_NE(number(T11, "WPRIsAMinute"), 0);
    EXPECT_DOUBLE_EQ(options.MainUnforcedSellingDevisPrice, 537.5);
    // The task sheet: unit and total selling prices of every row, the grand total on the root.
    book.recalc();
    const sheet::Sheet& sheet = book.sheet(1);
    using namespace columns;
    // The row is the position plus 3: task 1.1 at position 2 is on row 5, task 1 on row 4 and the
    // root on row 3.
    EXPECT_NEAR(sheet.number(2 + 3, ColH), 125, 0.005);
    EXPECT_NEAR(sheet.number(2 + 3, ColI), 375, 0.005);
    EXPECT_NEAR(sheet.number(1 + 3, ColI), 437.5, 0.005);
    EXPECT_NEAR(sheet.number(0 + 3, ColI), 537.5, 0.005);
    // Selling prices marked wrong show #N/A until the next global recalculation.
    book.sheet(1).setNumber(1, ColM, -1); // M1: what SetGlobalPVIsWrong writes into the window's task sheet
    // The cells depend on M1 through formulas, so the new value shows only after the workbook is
    // recalculated.
    book.recalc();
    EXPECT_EQ(sheet.text(2 + 3, ColH), QStringLiteral("#N/A"));
}

TEST_F(PriceChain, AFailingTaskIsMarkedWrongWithItsParentsAndReportedOnce)
{
    // A run of two depth-8 tasks: the first is not normalised by the walk, so its null quantity fails.
    const QString k7 = QStringLiteral("0101010101010100");
    const QString k8a = QStringLiteral("0101010101010101");
    const QString k8b = QStringLiteral("0101010101010102");
    make({{Root, 0, QStringLiteral("ALL")},
          {QStringLiteral("0101000000000000"), 1, QStringLiteral("a")},
          {QStringLiteral("0101010000000000"), 2, QStringLiteral("b")},
          {QStringLiteral("0101010100000000"), 3, QStringLiteral("c")},
          {QStringLiteral("0101010101000000"), 4, QStringLiteral("d")},
          {QStringLiteral("0101010101010000"), 5, QStringLiteral("e")},
          {k7, 6, QStringLiteral("f")},
          {k8a, 7, QStringLiteral("g"), 1, 10},
          {k8b, 8, QStringLiteral("h"), 1, 10},
          {T2, 9, QStringLiteral("2"), 1, 10}},
         [&](const dao::Database& db) {
             // Both quantities are null, yet they end differently: the first task keeps its null
             // and is marked as faulty, while the second is brought to 1 and priced without a
             // mark.
             Set(db, k8a, QStringLiteral("WPRQuantity"), QVariant());
             Set(db, k8b, QStringLiteral("WPRQuantity"), QVariant());
         });
    startup::SetGlobalPVIsWrong(*this, false);
    // One fault box is expected although the mark reaches several tasks, because the parents
    // inherit it from the failing leaf and do not fail by themselves.
    testsupport::Ui().expectBox(startup::Text(6580));
    testsupport::Ui().expectBox(startup::Text(4216)); // the other null quantity became 1
    calculate();
    EXPECT_NE(number(k8a, "WPRDataIsWrong"), 0);
    EXPECT_EQ(number(k8b, "WPRDataIsWrong"), 0);
    EXPECT_DOUBLE_EQ(number(k8b, "WPRQuantity"), 1);
    // The mark climbs through the parents up to the root but does not spread sideways: neither the
    // sibling nor the separate task 2 receives it.
    EXPECT_NE(number(k7, "WPRDataIsWrong"), 0);
    EXPECT_NE(number(Root, "WPRDataIsWrong"), 0);
    EXPECT_EQ(number(T2, "WPRDataIsWrong"), 0);
    EXPECT_TRUE(GlobalPVIsWrong);
    EXPECT_EQ(book.sheet(1).text(7 + 3, 18 + 8), QStringLiteral("#N/A"));
    // Without messages the marks are still set.
    startup::SetGlobalPVIsWrong(*this, false);
    // The flag was cleared just before, so this run has to find the fault again and set it. No box
    // is announced to the test support this time, since the argument suppresses the messages.
    calculate(true);
    EXPECT_TRUE(GlobalPVIsWrong);
}

TEST_F(PriceChain, PerKindPricingTellsOfAnEmptyKindCoefficient)
{
    // With the minute costs at zero, the prices can come only from the kind amounts set here.
    make(ThreeLevels(0, 0, 0), [](const dao::Database& db) {
        Set(db, T11, QStringLiteral("WPRHoursK03"), 10);
        Set(db, T11, QStringLiteral("WPRQuantity"), 4);
        Set(db, T2, QStringLiteral("WPRSupplyK06"), 20);
    });
    options.PVMode = 1;
    // The index is the number in the field name, so entry 3 prices WPRHoursK03: 10 x 1.5 = 15 a
    // unit and 60 for a quantity of 4. Nothing is set for supply kind 6, so task 2 sells at zero.
    timeCoeffs()[3] = 1.5;
    testsupport::Ui().expectBox(startup::Text(9871));
    calculate();
    EXPECT_NEAR(number(T11, "WPRSellingPricePerUnit"), 15, 0.005);
    EXPECT_NEAR(number(T11, "WPRSellingTotalPrice"), 60, 0.005);
    EXPECT_DOUBLE_EQ(number(T2, "WPRSellingTotalPrice"), 0);
    ASSERT_FALSE(testsupport::Ui().shownBoxes().isEmpty());
    // The box has to name the kind whose coefficient is empty, or the user could not tell which
    // one to fill in.
    EXPECT_TRUE(testsupport::Ui().shownBoxes().back().prompt.contains(QStringLiteral("06")));
}

// Per kind, a task sells the kind amounts of its minute's lines to the cent, not the amounts its
// record keeps in single precision (98765.4375 for 98765.4349); a record whose amounts are not its
// lines' sums keeps its own.
TEST_F(PriceChain, PerKindPricingTakesTheMinuteLinesAmountsInFull)
{
    make({{Root, 0, QStringLiteral("ALL")},
          {T1, 1, QStringLiteral("1"), 1, 98775.6849},
          {T2, 2, QStringLiteral("2"), 1, 20}},
         [](const dao::Database& db) {
             // Only the lines inserted below may count, because the test compares their sums with
             // the amounts kept in the task record.
             db.Execute(QStringLiteral("DELETE FROM Minute"));
             const auto insert =
                 QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Quantity, SupplyKind, "
                                "TotalSupply, TimeKind, TotalAmountForTime) VALUES (?, ?, 1, ?, ?, ?, ?)");
             db.Execute(insert, {T1, 1, 1, 98765.4349, 0, 0});
             db.Execute(insert, {T1, 2, 0, 0, 2, 10.25});
             db.Execute(insert, {T2, 1, 1, 20, 0, 0});
             db.Execute(QStringLiteral("UPDATE WordProc SET WPRPVFromMinute = 0"));
             Set(db, T1, QStringLiteral("WPRSupplyK01"), 98765.4349);
             Set(db, T1, QStringLiteral("WPRHoursK02"), 10.25);
             // The line of task 2 says 20 and its record says 10. The two disagree, so the record
             // wins and the task sells at 10.
             Set(db, T2, QStringLiteral("WPRSupplyK01"), 10);
         });
    options.PVMode = 2;
    options.ArrondiWord = 1;
    supplyCoeffs().fill(1);
    timeCoeffs().fill(2);
    calculate();
    // 98765.4349 + 2 x 10.25 = 98785.9349.
    EXPECT_NEAR(number(T1, "WPRForcedSellingPricePerUnit"), 98785.93, 1e-6);
    EXPECT_NEAR(number(T2, "WPRForcedSellingTotalPrice"), 10, 1e-6);
    EXPECT_NEAR(number(Root, "WPRForcedSellingTotalPrice"), 98795.93, 1e-6);
    // The comparison is made in single precision: the full amount is used for pricing, and the
    // field still holds its shortened value afterwards.
    EXPECT_EQ(field(T1, "WPRSupplyK01").toFloat(), 98765.4349f);
}

TEST_F(PriceChain, QuantitiesAreRoundedHalfToEvenInTheirCurrencyForm)
{
    struct Case {
        double typed;
        qint16 setting;
        double stored;
    };
    // 2.345 lies halfway between 2.34 and 2.35 and goes to the even 4; 2.355 goes to the even 6.
    // Neither is exact as a double, so a true half exists only once the value is in decimal form.
    // The setting 3 leaves all seven decimals alone.
    const Case cases[] = {{2.345, 0, 2.34}, {2.355, 0, 2.36}, {1.2345678, 3, 1.2345678}, {7, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PricingEstimate run;
        run.make({{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), c.typed, 10}});
        run.options.RoundedQtyInBordereau = c.setting;
        // A box is due only when the stored quantity differs from the typed one. The second value
        // and the first both change, while 1.2345678 and 7 must pass without a message.
        if (c.stored != c.typed)
            testsupport::Ui().expectBox(startup::Text(4216));
        run.calculate();
        EXPECT_DOUBLE_EQ(run.number(T1, "WPRQuantity"), c.stored);
        EXPECT_DOUBLE_EQ(run.book.sheet(1).number(1 + 3, 4), c.stored);
    }
}

TEST_F(PriceChain, InternalQuantitiesAndLinks)
{
    const QString L1 = QStringLiteral("0101010000000000");
    const QString L2 = QStringLiteral("0102000000000000");
    const QString L3 = QStringLiteral("0103000000000000");
    make({{Root, 0, QStringLiteral("ALL")},
          {T1, 1, QStringLiteral("1"), 3},
          {L1, 2, QStringLiteral("1.1"), 4},
          {L2, 3, QStringLiteral("2"), 5},
          {L3, 4, QStringLiteral("3"), 1}},
         [&](const dao::Database& db) {
             // Link 7 named after 2; 1.1 comes first on screen and becomes the master.
             for (const QString& key : {L1, L2, L3}) {
                 // These three fields make up a link: the key of the master, the marker and the
                 // link number. Every member starts with task 2 as its master, which the call has
                 // to correct.
                 Set(db, key, QStringLiteral("WPRBordText01"), L2);
                 Set(db, key, QStringLiteral("WPRBordText02"), QStringLiteral("LINKED"));
                 Set(db, key, QStringLiteral("WPRBordValue01"), 7);
             }
         });
    testsupport::Ui().expectBox(startup::Text(7648));
    bool fromCalc = false, optionQuantities = false;
    RecallInternalQuantities(*this, fromCalc, optionQuantities);
    // An internal quantity multiplies the quantities down the branch: 3 x 4 = 12 for task 1.1. The
    // master collects the whole link, 12 + 5 + 1 = 18, and the other members drop to zero so that
    // nothing is counted twice.
    EXPECT_DOUBLE_EQ(number(L1, "WPRInternalQuantity"), 12 + 5 + 1);
    EXPECT_DOUBLE_EQ(number(L2, "WPRInternalQuantity"), 0);
    EXPECT_DOUBLE_EQ(number(L3, "WPRInternalQuantity"), 0);
    EXPECT_EQ(field(L1, "WPRBordText01").toString(), L1);
    EXPECT_EQ(field(L2, "WPRBordText01").toString(), L1); // one master per link
    EXPECT_DOUBLE_EQ(number(Root, "WPRInternalQuantity"), 1);
    EXPECT_TRUE(state.InternalQTIsOk);
    // Nothing changed: the second call does nothing.
    records.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRInternalQuantity = 99 WHERE WPRIndex = ?"), {L1});
    RecallInternalQuantities(*this, fromCalc, optionQuantities);
    EXPECT_DOUBLE_EQ(number(L1, "WPRInternalQuantity"), 99);
}

TEST_F(PriceChain, CoefficientFieldsAndLinkFieldsNeverOverwriteEachOther)
{
    make({{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 2, 10}}, [](const dao::Database& db) {
        // Links and bordereau coefficients share the WPRBordText and WPRBordValue fields, and bit
        // 0x800 of EnvirWord decides which of the two owns them. Writing one kind while the other
        // is in use would destroy data.
        Set(db, T1, QStringLiteral("WPRBordText02"), QStringLiteral("LINKED"));
        Set(db, T1, QStringLiteral("WPRBordText01"), T1);
        Set(db, T1, QStringLiteral("WPRBordValue01"), 3);
    });
    // WriteCoeffForBordereau is given no task key, so the records have to stand on the intended
    // task beforehand.
    records.SetNormalAsClone(T1);
    // Links in use: a coefficient is refused and the link data stay.
    EXPECT_FALSE(WriteCoeffForBordereau(*this, 2, 1.2, QStringLiteral("x")));
    EXPECT_EQ(field(T1, "WPRBordText02").toString(), QStringLiteral("LINKED"));
    // Coefficients in use: stored (text cut to 40 after trimming), and the
    // internal quantities leave their fields alone.
    options.EnvirWord = 0x800;
    // The order of the two steps shows in the result: cutting to 40 before trimming the two spaces
    // would leave 38 letters.
    EXPECT_TRUE(WriteCoeffForBordereau(*this, 2, 1.2, QStringLiteral("  ") + QString(45, QLatin1Char('c'))));
    EXPECT_EQ(field(T1, "WPRBordText02").toString(), QString(40, QLatin1Char('c')));
    double value = 0;
    QString text;
    GetCoeffForBordereau(*this, 2, value, text);
    EXPECT_DOUBLE_EQ(value, 1.2);
    calculate();
    EXPECT_DOUBLE_EQ(number(T1, "WPRBordValue02"), 1.2);
    // With coefficients in use the link fields are not read as a link, so the internal quantity is
    // simply the task's own 2.
    EXPECT_DOUBLE_EQ(number(T1, "WPRInternalQuantity"), 2);
}

// Leaf 1 costs 10 and sells 12.5; leaf 2 costs 80 and sells 100 but for its
// forced coefficient. A compensation is applied only while leaf 1 keeps selling
// above its cost; otherwise a box says why and every price stays as computed.
TEST_F(PriceChain, ForcedPricesAreCompensatedOnlyAboveCost)
{
    struct Case {
        const char* name;
        double forcedCoeff; // of leaf 2
        bool onBothLeaves;
        // Number of the message expected, with 0 for none; the loop announces a box only when this
        // is not zero.
        int box;             // 0: compensated, no box
        bool markedWrong;    // the selling prices wait for a recalculation
        double leaf1Selling; // effective
    };
    const Case cases[] = {
        // 80 / 0.79 = 101.27: leaf 1 gives up 1.27 and still sells above cost
        {"compensated above cost", 21, false, 0, false, 12.5 - (80 / 0.79 - 100)},
        // 80 / 0.75 = 106.67: leaf 1 would sell 5.83, below its cost
        {"below cost", 25, false, 9948, false, 12.5},
        // 80 / 0.2 = 400: leaf 1 would go below zero
        {"below zero", 80, false, 9948, false, 12.5},
        {"every leaf forced", 30, true, 6846, true, 10 / 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PricingEstimate run;
        run.make({{Root, 0, QStringLiteral("ALL")},
                  {T1, 1, QStringLiteral("1"), 1, 10},
                  {T2, 2, QStringLiteral("2"), 1, 80}},
                 [&](const dao::Database& db) {
                     for (const QString& key : c.onBothLeaves ? QStringList{T1, T2} : QStringList{T2}) {
                         PricingEstimate::Set(db, key, QStringLiteral("WPRForcedMode"), -1);
                         PricingEstimate::Set(db, key, QStringLiteral("WPRForcedCoeff"), c.forcedCoeff);
                         PricingEstimate::Set(db, key, QStringLiteral("WPRForcedPricePerUnit"), QVariant());
                     }
                 });
        MainCoefficient(run, 20);
        run.options.ForcedPriceHasToBeCompensated = true;
        if (c.box)
            testsupport::Ui().expectBox(startup::Text(c.box));
        run.calculate();
        // A box that was announced but did not appear would still be pending, so this catches a
        // missing message as well.
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(run.compensationRefused, c.markedWrong);
        EXPECT_EQ(run.GlobalPVIsWrong, c.markedWrong);
        // The expected prices are not rounded, 101.2658 for 80 / 0.79 for instance, so a whole
        // cent is allowed here.
        EXPECT_NEAR(run.number(T1, "WPRForcedSellingTotalPrice"), c.leaf1Selling, 0.01);
        // Forcing a price changes the effective one alone; the computed price stays at 80 / 0.8 =
        // 100 in all the cases.
        EXPECT_NEAR(run.number(T2, "WPRSellingTotalPrice"), 100, 0.005);
        if (!c.onBothLeaves) {
            EXPECT_NEAR(run.number(T2, "WPRForcedSellingTotalPrice"), 80 / (1 - c.forcedCoeff / 100), 0.01);
            // Leaf 1 must keep a positive margin whether the compensation was applied or refused.
            EXPECT_GT(run.number(T1, "WPRCoeff"), 0);
        }
    }
}

} // namespace
} // namespace bordereau::test

namespace bordereau::test {
namespace {

TEST_F(PricingFixture, TheCoefficientSnapshotTellsAChangeInTheEnvironment)
{
    make({{Root, 0, QStringLiteral("ALL")}});
    // Without added sheets the fixture reports no environment workbook at all, and the main value
    // written on the next line could not be found.
    environment.insertSheets(1, 4);
    environment.sheet(2).setNumber(7, 3, 10);
    timeCoeffs().fill(1.2);
    supplyCoeffs().fill(1.1);
    SetActivatedTimePV(*this);
    EXPECT_FALSE(ActivatedCoeffsChanged(*this));
    timeCoeffs()[4] = 1.25;
    EXPECT_TRUE(ActivatedCoeffsChanged(*this));
    // Putting the kind coefficient back leaves the cell as the one difference, so the next check
    // proves that the main value is compared too.
    timeCoeffs()[4] = 1.2;
    environment.sheet(2).setNumber(7, 3, 11);
    EXPECT_TRUE(ActivatedCoeffsChanged(*this));
    // Taken while the selling prices are wrong, there is no snapshot.
    GlobalPVIsWrong = true;
    SetActivatedTimePV(*this);
    // Both parts of the snapshot fall back to the same marker, so coefficients belonging to wrong
    // prices are not kept as a reference.
    EXPECT_FLOAT_EQ(state.ActivatedKindCoeffs[1][4], NoActivatedCoeff);
    EXPECT_DOUBLE_EQ(state.ActivatedMainValue, double(NoActivatedCoeff));
}

TEST_F(PricingFixture, TheOfferToRepriceTheMinutesFollowsWriteThePVs)
{
    struct Case {
        qint16 writeThePVs;
        bool global;
        double dialogValue6;
        int answer; // 0: no question
        int recalculations;
    };
    const Case cases[] = {
        {2, false, 0, 0, 0},        {1, false, 0, 0, 1}, {0, false, 0, ui::vbYes, 1},
        {0, false, 0, ui::vbNo, 0}, {0, true, 0, 0, 0},  {0, true, -1, 0, 1},
    };
    make({{Root, 0, QStringLiteral("ALL")}});
    state.ForcePVVentilation = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.writeThePVs << (c.global ? " global " : " ") << c.dialogValue6);
        options.WriteThePVs = c.writeThePVs;
        state.FromCalculGlobal = c.global;
        startup::G().DialogValue6 = c.dialogValue6;
        minuteRecalculations = 0;
        // The list of shown boxes grows through the loop, so the number before the call is
        // subtracted. The recalculation counter is reset for the same reason.
        const qsizetype boxes = testsupport::Ui().shownBoxes().size();
        if (c.answer)
            testsupport::Ui().expectBox(startup::Text(6800), c.answer);
        OfferSellingPriceRecalculation(*this);
        EXPECT_EQ(minuteRecalculations, c.recalculations);
        EXPECT_EQ(testsupport::Ui().shownBoxes().size() - boxes, c.answer ? 1 : 0);
    }
}

} // namespace
} // namespace bordereau::test

namespace bordereau::test {
namespace {

TEST_F(PricingFixture, FaultsMarkThePricesWrongEvenWhenNoMoreMessageIsShown)
{
    make({{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 1, 10}},
         [](const dao::Database& db) { Set(db, T1, QStringLiteral("WPRPRDataFromMinute"), QVariant()); });
    state.FromCalculGlobal = true;
    state.NoMoreMessage = true; // a message was shown earlier in this global recalculation
    startup::SetGlobalPVIsWrong(*this, false);
    calculate();
    EXPECT_TRUE(GlobalPVIsWrong);
    EXPECT_NE(number(T1, "WPRDataIsWrong"), 0);
    EXPECT_NE(number(Root, "WPRDataIsWrong"), 0);
}

TEST_F(PricingFixture, LinkNumbersBeyondTheTableAreToldOnceAndPricedAsFaults)
{
    const QString a = QStringLiteral("0101000000000000"), b = QStringLiteral("0102000000000000");
    make({{Root, 0, QStringLiteral("ALL")}, {a, 1, QStringLiteral("a"), 1, 10}, {b, 2, QStringLiteral("b"), 1, 10}},
         [&](const dao::Database& db) {
             double number = 10001;
             for (const QString& key : {a, b}) {
                 Set(db, key, QStringLiteral("WPRBordText01"), key);
                 Set(db, key, QStringLiteral("WPRBordText02"), QStringLiteral("LINKED"));
                 // The two tasks get 10001 and 10002, each a link of its own and both too large
                 // for the table. One box is expected for the pair, followed by the one for
                 // faults.
                 Set(db, key, QStringLiteral("WPRBordValue01"), number++);
             }
         });
    state.InternalQTIsOk = true; // the bookkeeping would remove these one-member links
    testsupport::Ui().expectBox(startup::Text(7160));
    testsupport::Ui().expectBox(startup::Text(6580));
    calculate();
    EXPECT_NE(number(a, "WPRDataIsWrong"), 0);
    EXPECT_TRUE(GlobalPVIsWrong);
}

TEST_F(PricingFixture, WhileTheMinutesAreRecalculatedOnlyTheRowsAreWritten)
{
    make({{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 2, 100}});
    options.PVMode = 0;
    state.CoeffMajor = 20;
    // The tree is not priced while this is set. The task would otherwise sell at 2 x 100 / 0.8 =
    // 250, so the zeros below show that the calculation was skipped.
    state.MasterDoNotCalcTree = true;
    book.sheet(1).setNumber(1 + 3, columns::ColAO - 2, 12345); // AM of task 1: rewritten from its record
    calculate();
    EXPECT_DOUBLE_EQ(number(T1, "WPRSellingTotalPrice"), 0);
    EXPECT_DOUBLE_EQ(number(T1, "WPRCoeff"), 0);
    // The planted 12345 is gone, which proves that the row was still written from its record
    // although no price was calculated.
    EXPECT_DOUBLE_EQ(book.sheet(1).number(1 + 3, columns::ColAO - 2), 0);
}

TEST_F(PricingFixture, TheMainCoefficientOfTheEnvironmentPricesEveryKind)
{
    make({{Root, 0, QStringLiteral("ALL")}, {T1, 1, QStringLiteral("1"), 1, 100}});
    environment.insertSheets(1, 4);
    environment.sheet(2).setNumber(10, 8, 20); // H10: the major coefficient; C10 left empty
    TheWhereAmIString = QStringLiteral("A");
    // No calculate() follows: this call takes the coefficients from the environment and reprices
    // the estimate itself, giving 100 / 0.8 = 125. The kinds go to a neutral 1, since the margin
    // is carried by the main coefficient.
    WriteCoeffInTree(*this);
    EXPECT_DOUBLE_EQ(supplyCoeffs()[42], 1);
    EXPECT_DOUBLE_EQ(timeCoeffs()[0], 1);
    EXPECT_DOUBLE_EQ(state.CoeffMajor, 20);
    EXPECT_NEAR(number(T1, "WPRSellingTotalPrice"), 125, 0.005);
}

} // namespace
} // namespace bordereau::test
