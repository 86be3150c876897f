/*
 * Checks the columns of the bordereau sheet that show, per task, sums by supply kind, labour kind
 * or currency. The measure code stands in row 1 of a column and its list of numbers in row 2;
 * preparation turns them into KindColumn entries, and KindSums adds up Minute lines for them.
 * Sheet 1 maps each task position to its bordereau row on sheet 2, a mapping the link formulas and
 * the full run both depend on. The last test concerns the database side of links, where tasks of
 * one group must share a source.
 */
#include "CalcFixture.h"

#include "estimate/calc/KindColumns.h"
#include "estimate/calc/PositionLinks.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

using namespace calc;
using namespace calc::test;
using startup::Text;
using testsupport::Ui;

namespace {

// A task sheet of `tasks` rows (positions 1..tasks on rows 4..) whose
// bordereau rows are 10, 20, 30 ...
void MakeEstimateBook(sheet::Workbook& book, int tasks)
{
    // Sheet 2 is the bordereau and has to exist before a test writes codes or formulas to it.
    book.insertSheet(2);
    for (int position = 1; position <= tasks; ++position)
        book.sheet(1).setNumber(position + kFirstTaskRow, kTaskSheetBordereauRowColumn, position * 10);
}

// Totals are set directly, so no costing is needed first. They fit together: 2 x 10 at rate 1.1 is
// 22, sold at 22 x 1.5 = 33; labour is 40 x 2 = 80; the forced price gives 2 x 15 = 30.
minute::MinuteLine KindLine(int supplyKind, int labourKind, int currency)
{
    minute::MinuteLine line;
    line.SupplyKind = supplyKind;
    line.TimeKind = labourKind;
    line.LocalDouble = currency;
    line.Quantity = 2;
    line.PricePerUnit = 10;
    line.TotalSupply = 22;
    line.KSPForSupply = 1.5;
    line.TotalAmountForTime = 40;
    line.KSPForTime = 2;
    line.TotalTime = 1;
    line.FreeDouble2 = 15;
    return line;
}

} // namespace

// Codes match regardless of case and surrounding blanks; an unknown or empty text gives no
// measure, which the caller must test before dereferencing.
TEST(KindColumns, CodesAreTheStoredWordsWhateverTheLanguage)
{
    EXPECT_EQ(KindMeasureOfCode(QStringLiteral(" fo-pr ")), KindMeasure::SupplyCost);
    EXPECT_EQ(KindMeasureOfCode(QStringLiteral("MN-PV")), KindMeasure::CurrencySelling);
    EXPECT_EQ(KindMeasureOfCode(QStringLiteral("MO-HR")), KindMeasure::LabourHours);
    EXPECT_FALSE(KindMeasureOfCode(QStringLiteral("Fourniture")));
    EXPECT_FALSE(KindMeasureOfCode(QString()));
}

// FO measures select by supply kind, MO by labour kind and MN by currency. For MN the supply
// counts under the line's own currency 2 and the labour under currency 4 of its kind, so {2, 4}
// gives 22 + 40 = 62 at cost and 33 + 80 at selling price.
TEST(KindColumns, EachMeasureSumsItsValueByKindOrCurrency)
{
    minute::CostingTables tables;
    tables.CurrencyRates.fill(1);
    tables.CurrencyRates[2] = 1.1;
    std::array<int, startup::KindCount> rateCurrencies{};
    rateCurrencies[3] = 4; // labour kind 3 is paid in currency 4
    const struct {
        const char* code;
        std::vector<int> numbers;
        double expected;
    } cases[] = {
        {"FO-PR", {1}, 22}, {"FO-PR", {1, 2}, 22}, {"FO-PR", {2}, 0},     {"FO-PV", {1}, 33},
        {"FO-PP", {1}, 22}, {"FO-PF", {1}, 30},    {"MO-PF", {3}, 30},    {"FO-QT", {1}, 2},
        {"MO-QT", {3}, 2},  {"MO-PR", {3}, 40},    {"MO-PV", {3}, 80},    {"MO-HR", {3}, 1},
        {"MN-PR", {2}, 22}, {"MN-PR", {4}, 40},    {"MN-PR", {2, 4}, 62}, {"MN-PV", {2, 4}, 33 + 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<KindColumn> columns{{30, *KindMeasureOfCode(QLatin1String(c.code)), c.numbers}};
        KindSums sums(columns);
        // Sums start from zero only after Clear, so it comes before the first line is added.
        sums.Clear();
        sums.AddLine(KindLine(1, 3, 2), tables, rateCurrencies);
        EXPECT_DOUBLE_EQ(sums.Value(columns[0]), c.expected);
    }

    // Forced prices: only products above 0, and -1 (sold at zero) is no price.
    const std::vector<KindColumn> forced{{30, KindMeasure::SupplyForced, {1}}};
    KindSums sums(forced);
    sums.Clear();
    minute::MinuteLine line = KindLine(1, 3, 0);
    line.Quantity = 5;
    line.FreeDouble2 = -1;
    sums.AddLine(line, tables, rateCurrencies);
    // -5 x -1 is 5, which is above 0, so testing the product alone would let this line in; the
    // value -1 has to be excluded by itself.
    line.Quantity = -5;
    sums.AddLine(line, tables, rateCurrencies);
    EXPECT_EQ(sums.Value(forced[0]), 0);
    // -5 x -3 = 15 counts. The sums were not cleared in between, so the exact 15 also confirms
    // that the two lines before added nothing.
    line.FreeDouble2 = -3;
    sums.AddLine(line, tables, rateCurrencies);
    EXPECT_EQ(sums.Value(forced[0]), 15);
}

// The row 2 script is read in pairs of digits after ID:, so 0103 means kinds 1 and 3. In 01AB the
// readable 01 is kept and AB reported; the script xx of the next column brings no second box.
// Column 30 has no known code and is left out, hence three columns.
TEST(KindColumns, PreparationFormatsTheColumnAndReportsABadScriptOnce)
{
    sheet::Workbook book;
    MakeEstimateBook(book, 3);
    sheet::Sheet& bordereau = book.sheet(2);
    for (int column : {27, 28, 29})
        bordereau.setText(1, column, QStringLiteral("FO-PR"));
    bordereau.setText(2, 27, QStringLiteral("ID:0103"));
    bordereau.setText(2, 28, QStringLiteral("ID:01AB"));
    bordereau.setText(2, 29, QStringLiteral("ID:xx"));
    bordereau.setText(1, 30, QStringLiteral("Autre"));
    // An old value below the last task's bordereau row 30: clearing and formatting must reach past
    // the rows in use.
    bordereau.setNumber(40, 27, 12);
    Ui().expectBox(QStringLiteral(" AB."));
    const std::vector<KindColumn> columns = PrepareKindColumns(book, 3, false);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].Numbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(columns[1].Numbers, std::vector<int>{1});
    EXPECT_EQ(Ui().shownBoxes().size(), 1); // once per run
    EXPECT_TRUE(bordereau.text(40, 27).isEmpty());
    const sheet::CellFormat& format = bordereau.format(40, 27);
    EXPECT_EQ(format.numberFormat, QStringLiteral("0.00"));
    EXPECT_EQ(format.font.size, 160);
    EXPECT_EQ(format.fill.foreground, 0x00E0E0E0u);
    EXPECT_FALSE(format.locked);
    EXPECT_EQ(format.borders.left.style, sheet::LineStyle::Thin);
}

TEST(KindColumns, LinkedTasksShowTheirGroupsFirstValue)
{
    sheet::Workbook book;
    MakeEstimateBook(book, 4);
    sheet::Sheet& tasks = book.sheet(1);
    // Positions 1, 2 and 3 share link 7 (bordereau rows 10, 20, 30); 4 is alone with link 9.
    for (int position : {1, 2, 3})
        tasks.setNumber(position + kFirstTaskRow, kTaskSheetLinkNumberColumn, 7);
    tasks.setNumber(4 + kFirstTaskRow, kTaskSheetLinkNumberColumn, 9);
    // Each linked row refers to the group member before it, so AB30 leads to AB20 and then to
    // AB10, which keeps its own value. Column 28 is AB. A group of one gets no formula.
    WriteLinkFormulasInKindColumn(book, 28, 4, false);
    EXPECT_EQ(book.sheet(2).formula(20, 28), QStringLiteral("AB10"));
    EXPECT_EQ(book.sheet(2).formula(30, 28), QStringLiteral("AB20"));
    EXPECT_TRUE(book.sheet(2).formula(10, 28).isEmpty());
    EXPECT_TRUE(book.sheet(2).formula(40, 28).isEmpty());

    sheet::Workbook off;
    MakeEstimateBook(off, 2);
    for (int position : {1, 2})
        off.sheet(1).setNumber(position + kFirstTaskRow, kTaskSheetLinkNumberColumn, 7);
    // With the last argument true, a linked pair that would otherwise get a formula stays without
    // one.
    WriteLinkFormulasInKindColumn(off, 28, 2, true);
    EXPECT_TRUE(off.sheet(2).formula(20, 28).isEmpty());
}

TEST(KindColumns, WalkFillsEveryTaskRowAndCostsEveryTask)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("kind-columns"));
    // Up to date but for 1.1: without kind columns only 1.1 would be costed.
    db.Execute(QStringLiteral("UPDATE Minute SET Unit = '' WHERE LineNumber = 0 AND TaskIndex <> ?"), {kTask11});
    // With WPRByTotal set, the column must show the task's sum divided by its quantity: 10 x 3.5 +
    // 2 x 10 = 55, over 4.
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRByTotal = -1, WPRQuantity = 4 WHERE WPRIndex = ?"), {kTask211});
    sheet::Workbook book;
    MakeEstimateBook(book, 6);
    book.sheet(2).setText(1, 27, QStringLiteral("FO-PR"));
    book.sheet(2).setText(2, 27, QStringLiteral("ID:0103"));
    CalcContext context = MakeCalcContext(db);
    context.EstimateBook = &book;
    // Has to match the six tasks of the estimate and the six rows prepared in the workbook, as the
    // walk goes by position.
    context.TaskNodeCount = 6;
    RequestRun(kModeRecalc);
    RecalculateTasks(context, false);
    const sheet::Sheet& bordereau = book.sheet(2);
    // 3 x 10 less 10 % is 27, and 2 x 100 at rate 1.1 is 220. For 1.2, 1.5 x 12.34 less 5 % at
    // rate 1.1 gives 19.34295. Both kinds are in the ID list.
    EXPECT_DOUBLE_EQ(bordereau.number(20, 27), 247);       // 1.1: 27 of kind 1, 220 of kind 3
    EXPECT_NEAR(bordereau.number(30, 27), 19.34295, 1e-9); // 1.2 costed too
    EXPECT_DOUBLE_EQ(bordereau.number(60, 27), 55.0 / 4);  // priced by its total of 4
    EXPECT_TRUE(bordereau.text(10, 27).isEmpty());         // a chapter
    EXPECT_TRUE(book.autoRecalc());

    // A task whose kind cell holds a link formula keeps it.
    book.sheet(2).setFormula(30, 27, QStringLiteral("AA20"));
    db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordText01 = ? WHERE WPRIndex = ?"),
               {kTask11, kTask12});
    book.sheet(1).setNumber(2 + kFirstTaskRow, kTaskSheetLinkNumberColumn, 3);
    book.sheet(1).setNumber(3 + kFirstTaskRow, kTaskSheetLinkNumberColumn, 3);
    // A new context for each run, since a run leaves state such as GlobalCancel in it; the
    // workbook and the task count must then be set again.
    context = MakeCalcContext(db);
    context.EstimateBook = &book;
    context.TaskNodeCount = 6;
    RequestRun(kModeRecalc);
    RecalculateTasks(context, false);
    EXPECT_EQ(book.sheet(2).formula(30, 27), QStringLiteral("AA20"));

    // A task without bordereau row stops the walk, with one message.
    book.sheet(1).setNumber(6 + kFirstTaskRow, kTaskSheetBordereauRowColumn, 0);
    context = MakeCalcContext(db);
    context.EstimateBook = &book;
    context.TaskNodeCount = 6;
    // Registered before the run, because the message appears inside it. The missing bordereau row
    // of position 6 must also leave GlobalCancel set, so a caller can tell that the run was broken
    // off.
    Ui().expectBox(Text(2540));
    RequestRun(kModeRecalc);
    RecalculateTasks(context, false);
    EXPECT_TRUE(context.GlobalCancel);
}

// The first task is decided by screen position, not by the order of the records: group 5 has
// positions 3, 6 and 5, so 1.2 at position 3 supplies the source. The task at position 4 carries
// link 10000 and lies between them without splitting the group.
TEST(PositionLinks, EveryTaskOfALinkGroupTakesTheFirstTasksSource)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("links"));
    const QString source1 = QStringLiteral("0101000000000000");
    const QString source2 = QStringLiteral("0102000000000000");
    const struct {
        QString key;
        double link;
        QString source;
        QString expected;
    } records[] = {
        {kTask12, 5, source1, source1},  // first in screen order
        {kTask211, 5, source2, source1}, // rewritten
        {QStringLiteral("0201000000000000"), 5, QStringLiteral("0103000000000000"), source1},
        {QStringLiteral("0200000000000000"), 10000, source2, source2}, // reported, left alone
    };
    for (const auto& r : records)
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordValue01 = ?, "
                                  "WPRBordText01 = ? WHERE WPRIndex = ?"),
                   {r.link, r.source, r.key});
    Ui().expectBox(QStringLiteral("Error with links!"));
    RepairPositionLinks(db);
    // Compares all four records, including the one that must keep its source, so a repair that
    // rewrites too much fails as well.
    for (const auto& r : records)
        EXPECT_EQ(TaskValue(db, r.key, QStringLiteral("WPRBordText01")).toString(), r.expected) << r.key.toStdString();
}
