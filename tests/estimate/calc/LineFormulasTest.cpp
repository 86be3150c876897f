/*
 * Checks that column formulas and workbooks attached to lines give the figures a recalculation
 * should store. FormulaLayout builds the setup, RunAllTasks sends a small estimate through a whole
 * run, and the results are read back from the Minute table. Some tests drive EvaluationRow
 * directly: a line is first placed in row 2 of a buffer workbook and then its formulas are
 * evaluated, in that order, because they read the placed cells. The workbook tests write a file,
 * attach it to a marked line and run, and then follow how the mark changes.
 */
#include "CalcFixture.h"

#include "attachments/LineAttachments.h"
#include "estimate/calc/LineFormulas.h"
#include "estimate/calc/LineWorkbook.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

using namespace calc;
using namespace calc::test;
using startup::G;
using startup::Text;
using testsupport::Ui;

namespace {

// The minute sheet columns of the test layout, by field slot.
const std::vector<std::pair<int, int>> kColumns{
    {4, 5},   // Quantity: E
    {5, 6},   // PricePerUnit: F
    {11, 7},  // TimePerUnit: G
    {17, 8},  // TotalCost: H
    {31, 9},  // FreeDouble2: I
    {36, 10}, // user column 1: J
    {37, 11}, // user column 2: K
    {28, 12}, // LineSellingPrice: L
    {7, 13},  // SupplyKind: M
    {6, 14},  // LocalDouble: N
};

// Builds the setup for the given slot and formula pairs over the columns of kColumns. Slots and
// sheet columns are mapped both ways, slot 4 to column 5 and back, so a test that adds a column
// must fill both tables as well as the position.
FormulaSetup FormulaLayout(const std::vector<std::pair<int, QString>>& formulas)
{
    FormulaSetup setup;
    // Minus one stands for a slot without a column and for a column without a slot; the loop over
    // kColumns overwrites the entries in use.
    setup.FieldColumns.assign(256, -1);
    setup.ColumnKinds.assign(256, -1);
    int position = 0;
    for (const auto& [slot, column] : kColumns) {
        setup.Definitions[std::size_t(slot)].PositionOfField = qint16(++position);
        setup.Definitions[std::size_t(slot)].ShownFieldName = QStringLiteral("Col%1").arg(slot);
        setup.FieldColumns[std::size_t(slot)] = qint16(column);
        setup.ColumnKinds[std::size_t(column)] = qint16(slot);
    }
    setup.AddedColumns = true;
    for (const auto& [slot, formula] : formulas) {
        setup.Definitions[std::size_t(slot)].ColumnFormula = formula;
        setup.HandlesFormulas = true;
        setup.BeforeExtended = setup.BeforeExtended || slot < startup::FirstUserColumnSlot;
    }
    setup.HoursRateBaseValues[1] = 40;
    setup.Variables = {{QStringLiteral("VAR_TVA"), QStringLiteral("0.2")}};
    return setup;
}

// The mode goes in through RequestRun before the run, because RecalculateTasks takes just the
// context and a flag. No task key is given, so the run walks over all tasks.
void RunAllTasks(CalcContext& context)
{
    RequestRun(kModeRecalc);
    RecalculateTasks(context, false);
}

// The rate number is padded to two digits, so rate 1 ends the name in 01.
QString RateName(int n)
{
    return QStringLiteral("VALUE") + Text(4713) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Runs the recalculation once per formula on user column 1, whose cell is J2, and reads the result
// from the stored line. A leading @ or # and spaces around the text do not change the result, and
// a formula that fails stores kFormulaError instead of stopping the run.
TEST(FormulaColumns, RecalculationStoresEachUserFormulaResultInItsField)
{
    // Task 1.1 line 1: quantity 3, price 10 less 10 %, 0.5 h of kind 1 (cost 87).
    const struct {
        QString formula;
        double expected;
    } cases[] = {
        {QStringLiteral("E2*2"), 6},
        {QStringLiteral("@E2*2"), 6},
        {QStringLiteral("# E2*2 "), 6},
        {QStringLiteral("H2/E2"), 29},            // the cost computed by this run
        {RateName(1) + QStringLiteral("*2"), 80}, // a labour rate's name
        {QStringLiteral("E2*(1+VAR_TVA)"), 3.6},  // an estimate variable
        {QStringLiteral("E2/0"), kFormulaError},
        {QStringLiteral("SUM("), kFormulaError},      // a formula that does not read
        {QStringLiteral("\"n#\"&E2"), kFormulaError}, // a text showing "#"
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.toStdString());
        dao::Database db = MakeCalcEstimate(QStringLiteral("formulas%1").arg(++n));
        CalcContext context = MakeCalcContext(db);
        context.Formulas = FormulaLayout({{36, c.formula}});
        RunAllTasks(context);
        EXPECT_NEAR(Line(db, kTask11, 1, "FreeUSERNumField01"), c.expected, 1e-12);
        // The user column does not feed the costing: 3 x 10 less 10 % is 27, and 1.5 h at 40 is
        // 60, so 87 holds even when the formula fails.
        EXPECT_NEAR(Line(db, kTask11, 1, "TotalCost"), 87, 1e-9);
        EXPECT_EQ(Line(db, kTask11, 0, "FreeUSERNumField01"), 0); // header lines are left alone
    }
}

// Column J is computed before K, so K2+1 reads what K held before the run. First run: J = 5+1 = 6,
// then K takes the quantity 3. Second run: J = 3+1 = 4. From then on both columns agree with their
// formulas, and a third run must leave the database as it is.
TEST(FormulaColumns, AFormulaReadsTheStoredValueOfALaterFormulaColumnAndASecondRunWritesNothing)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("order"));
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField02 = 5"));
    CalcContext context = MakeCalcContext(db);
    // Without this the later runs would pass over minutes that look up to date after the first,
    // and J would stay at 6.
    context.Costing.CalcReallyEverything = true;
    context.Formulas = FormulaLayout({{36, QStringLiteral("K2+1")}, {37, QStringLiteral("E2")}});
    RunAllTasks(context);
    EXPECT_EQ(Line(db, kTask11, 1, "FreeUSERNumField01"), 6);
    EXPECT_EQ(Line(db, kTask11, 1, "FreeUSERNumField02"), 3);
    RunAllTasks(context);
    EXPECT_EQ(Line(db, kTask11, 1, "FreeUSERNumField01"), 4);
    const QStringList before = Dump(db);
    RunAllTasks(context);
    EXPECT_EQ(Dump(db), before);
}

// Formulas see each field they name as stored, also those the costing never reads, and
// the result of an earlier formula of the same line.
TEST(FormulaColumns, FormulasSeeEveryFieldTheyNameAndEarlierResultsOfTheLine)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, QString>> formulas;
        std::vector<std::pair<const char*, double>> expected; // of task 1.1 line 1
    } cases[] = {
        {"a text field",
         {{36, QStringLiteral("LEN(O2)")}, {37, QStringLiteral("J2*10")}},
         {{"FreeUSERNumField01", 3}, {"FreeUSERNumField02", 30}}},
        {"a date and a user field",
         {{36, QStringLiteral("P2+Q2")}, {37, QStringLiteral("J2-Q2")}},
         {{"FreeUSERNumField01", 45007.5}, {"FreeUSERNumField02", 45000.5}}},
        // the discount of the supply kind's group, before the costing: 3 x 20 less 10 %
        {"a kind group's cell", {{5, QStringLiteral("T2*2")}}, {{"PricePerUnit", 20}, {"TotalSupply", 54}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dao::Database db = MakeCalcEstimate(QStringLiteral("named%1").arg(++n));
        // The values are easy to tell apart: LEN of Mur is 3, and 45000.5 + 7 gives 45007.5, from
        // which J2-Q2 gets back 45000.5.
        db.Execute(QStringLiteral("UPDATE Minute SET Description = 'Mur', ArticleDate = 45000.5, "
                                  "FreeUSERNumField03 = 7 WHERE TaskIndex = ? AND LineNumber = 1"),
                   {kTask11});
        CalcContext context = MakeCalcContext(db);
        FormulaSetup setup = FormulaLayout(c.formulas);
        int position = 20;
        for (const auto& [slot, column] : {std::pair{2, 15}, {22, 16}, {38, 17}}) {
            setup.Definitions[std::size_t(slot)].PositionOfField = qint16(++position);
            setup.FieldColumns[std::size_t(slot)] = qint16(column);
            setup.ColumnKinds[std::size_t(column)] = qint16(slot);
        }
        // The group of supply kind 1 (price, currency, discount, coefficient) from column R.
        setup.RowInColsShown = true;
        // With the group starting in R, its third cell, the discount, is T. T2*2 therefore turns
        // the discount of 10 into a price of 20 before the line is costed.
        setup.ColumnKinds[18] = 1001;
        context.Formulas = setup;
        RunAllTasks(context);
        for (const auto& [field, value] : c.expected)
            EXPECT_NEAR(Line(db, kTask11, 1, field), value, 1e-9) << field;
    }
}

// Formulas on standard columns run before the costing, so their results are the price and the
// forced price it works with, not just figures shown beside it.
TEST(FormulaColumns, StandardColumnFormulasDriveTheCostingAndTheForcedPrice)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("standard"));
    CalcContext context = MakeCalcContext(db);
    // Price 12 on every line; a forced price of -3 means forced to zero.
    context.Formulas = FormulaLayout({{5, QStringLiteral("12")}, {31, QStringLiteral("IF(E2=2,-3,0)")}});
    RunAllTasks(context);
    // Task 1.1 line 1: 3 x 12 less 10 %; line 2 (quantity 2) forced to zero.
    EXPECT_EQ(Line(db, kTask11, 1, "PricePerUnit"), 12);
    EXPECT_NEAR(Line(db, kTask11, 1, "TotalSupply"), 32.4, 1e-9);
    // The formula's -3 is stored as -1, the mark of a price forced to zero.
    EXPECT_EQ(Line(db, kTask11, 2, "FreeDouble2"), -1);
    EXPECT_EQ(Line(db, kTask11, 2, "LineSellingPrice"), 0);
    EXPECT_EQ(Line(db, kTask11, 1, "FreeDouble2"), 0);
}

// The division by zero leaves kFormulaError in the price, which counts as a negative price. The
// formula applies to the lines of all the minutes, yet one box is expected for the run, and the
// value is stored all the same.
TEST(FormulaColumns, ANegativePriceFromAFormulaIsSaidOncePerRunAndKept)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("negative"));
    CalcContext context = MakeCalcContext(db);
    context.Formulas = FormulaLayout({{5, QStringLiteral("1/0")}});
    Ui().expectBox(Text(7788) + QStringLiteral(" [Col5]"));
    RunAllTasks(context);
    EXPECT_NEAR(Line(db, kTask12, 2, "PricePerUnit"), kFormulaError, 1e-15);
}

// Places one line in a buffer row without a database and reads the cell texts. The list value is
// brought into range, 612 to 499 and -3 to 0, and the corrected number goes back into the line.
// Its item is fetched four rows further down, 12 giving row 16 and 499 giving row 503, and 0 shows
// no item.
TEST(FormulaColumns, TheEvaluationRowShowsKindsListsAndTheZeroMarkerAsTheMinuteSheetDoes)
{
    FormulaSetup setup = FormulaLayout({});
    setup.SupplyKindNames[7] = QStringLiteral("Cables");
    setup.CurrencyCodes[3] = QStringLiteral("EUR");
    setup.DecimalSeparator = QStringLiteral(",");
    auto& list = setup.Definitions[37];
    list.ListBox = true;
    list.SummarySheet = 20;
    // Echoes the sheet and row it is asked for, so the shown text proves which list row was looked
    // up.
    setup.ListItem = [](int sheet, int row) { return QStringLiteral("item %1/%2").arg(sheet).arg(row); };
    const struct {
        bool nameFirst;
        double listValue;
        double forced;
        // The rounding setting picks the decimals of the zero marker: 0 shows 0,00, 1 shows 0,0
        // and 2 shows 0.
        qint16 rounding;
        QString kind, currency, listText, forcedText;
        double storedList;
    } cases[] = {
        {false, 612, -1, 0, "07 - Cables", "03 - EUR", "499 - item 20/503", ". 0,00", 499},
        {true, 12, -1, 1, "Cables [07]", "EUR [03]", "item 20/16 [012]", ". 0,0", 12},
        {false, -3, -1, 2, "07 - Cables", "03 - EUR", "", ". 0", 0},
        {false, 0, 4.5, 0, "07 - Cables", "03 - EUR", "", "4,5", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listText.toStdString());
        setup.KindNameFirst = c.nameFirst;
        setup.SharedRoundedMinute = c.rounding;
        sheet::Workbook buffer;
        buffer.setDecimalSeparator(QLatin1Char(','));
        EvaluationRow row(setup, buffer);
        LineValues values;
        values[7] = 7;
        values[6] = 3;
        values[37] = c.listValue;
        values[31] = c.forced;
        values[0] = QStringLiteral("0101000000000000");
        std::vector<int> changed;
        row.WriteMinuteLineToBufferRow(values, EvaluationRow::Placing::Recalculation, changed);
        const sheet::Sheet& s = buffer.sheet(1);
        EXPECT_EQ(s.text(2, 13), c.kind);
        EXPECT_EQ(s.text(2, 14), c.currency);
        EXPECT_EQ(s.text(2, 11), c.listText);
        EXPECT_EQ(s.text(2, 9), c.forcedText);
        EXPECT_EQ(values[37].toDouble(), c.storedList);
        EXPECT_EQ(changed.empty(), c.storedList == c.listValue);
        // The task key and the empty user field 1 are never placed.
        for (int col = 1; col <= 3; ++col)
            EXPECT_TRUE(s.text(2, col).isEmpty());
        EXPECT_EQ(s.text(2, 10), QStringLiteral("0"));
    }
}

namespace {

// Lines of every kind of value: Null fields after numbers, kinds in and out of range, a zero mark.
std::vector<LineValues> VariedLines()
{
    // Stands for an empty field. A line holding it after a line with numbers shows whether a row
    // used again still carries values of the line before.
    const QVariant null;
    const struct {
        QVariant quantity, price, supplyKind, forced, user1, user2;
    } fields[] = {
        {3, 10, 7, -1, 5, 2},  {null, 4, 0, null, null, 8},        {2, null, 3, 4.5, 1, null},
        {0, 2.5, 7, 0, 9, -1}, {null, null, null, -1, null, null},
    };
    std::vector<LineValues> lines;
    for (const auto& f : fields) {
        LineValues& v = lines.emplace_back();
        v[minute::SlotQuantity] = f.quantity;
        v[minute::SlotPricePerUnit] = f.price;
        v[minute::SlotSupplyKind] = f.supplyKind;
        v[minute::SlotLocalDouble] = 3;
        v[minute::SlotFreeDouble2] = f.forced;
        v[36] = f.user1;
        v[37] = f.user2;
    }
    return lines;
}

} // namespace

// Formulas kept in the evaluation row from line to line give each line what setting them
// into a fresh row gives; those reading a later formula's column, names, or cells found as
// they run are set again at each line.
TEST(FormulaColumns, KeptFormulasGiveEachLineWhatSettingThemAgainGives)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, QString>> formulas;
        // Whether the last formula's cell holds the same formula object over all the lines. With
        // K2+1 in J and E2 in K the answer is false for K too, though E2 alone reads an earlier
        // column: one formula that must be set again brings the others with it.
        bool kept;
        EvaluationRow::Placing placing = EvaluationRow::Placing::Recalculation;
    } cases[] = {
        {"earlier columns", {{36, "E2*2+F2"}, {37, "J2/MAX(E2,1)"}}, true},
        {"emptied columns", {{36, "IF(ISBLANK(E2),\"n#\",E2+F2)"}, {37, "COUNT(E2:I2)"}}, true},
        {"kinds and marks", {{36, "M2&N2&I2"}, {37, "LEN(J2)"}}, true},
        {"whole estimate", {{36, "E2*2"}, {37, "J2+E2"}}, true, EvaluationRow::Placing::WholeEstimate},
        {"standard columns", {{5, "E2*3"}, {31, "IF(E2=2,-3,0)"}, {36, "F2+I2"}}, true},
        {"a later column", {{36, "K2+1"}, {37, "E2"}}, false},
        {"its own column", {{36, "SUM(E2:K2)"}}, false},
        {"a name", {{36, RateName(1) + "*E2"}}, false},
        {"found as it runs", {{36, "INDIRECT(\"E2\")*2"}}, false},
        {"a bad formula", {{36, "SUM("}, {37, "E2"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FormulaSetup setup = FormulaLayout(c.formulas);
        // Evaluation starts at this slot. A setup with standard column formulas has to start at
        // the quantity, or those on slots 5 and 31 would not be computed.
        const int lowest = setup.BeforeExtended ? minute::SlotQuantity : startup::FirstUserColumnSlot;
        sheet::Workbook kept;
        EvaluationRow row(setup, kept);
        const sheet::FormulaCell* first = nullptr;
        int line = 0;
        for (const LineValues& values : VariedLines()) {
            SCOPED_TRACE(++line);
            LineValues expected = values, got = values;
            std::vector<int> expectedChanged, expectedFailed, changed, failed;
            sheet::Workbook fresh;
            EvaluationRow once(setup, fresh);
            once.WriteMinuteLineToBufferRow(expected, c.placing, expectedChanged);
            once.EvaluateFormulas(expected, lowest, expectedChanged, &expectedFailed);
            row.WriteMinuteLineToBufferRow(got, c.placing, changed);
            row.EvaluateFormulas(got, lowest, changed, &failed);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(changed, expectedChanged);
            EXPECT_EQ(failed, expectedFailed);
            // the last formula's cell: the same formula from the first line on when kept
            const sheet::Cell* cell = kept.sheet(1).cellAt(2, setup.ColumnOf(c.formulas.back().first));
            ASSERT_TRUE(cell && cell->formula);
            if (line == 1)
                first = cell->formula.get();
            else
                EXPECT_EQ(cell->formula.get() == first, c.kept);
        }
    }
}

// A row whose formulas were kept for one lowest field sets them again for another, their
// columns holding the stored values first.
TEST(FormulaColumns, KeptFormulasGiveWayToThoseOfAnotherLowestField)
{
    const FormulaSetup setup = FormulaLayout({{5, "E2*3+J2"}, {36, "F2+E2"}});
    sheet::Workbook kept;
    EvaluationRow row(setup, kept);
    int line = 0;
    for (const LineValues& values : VariedLines()) {
        SCOPED_TRACE(++line);
        const int lowest = line % 3 ? startup::FirstUserColumnSlot : minute::SlotQuantity;
        LineValues expected = values, got = values;
        std::vector<int> expectedChanged, changed;
        sheet::Workbook fresh;
        EvaluationRow once(setup, fresh);
        once.WriteMinuteLineToBufferRow(expected, EvaluationRow::Placing::Recalculation, expectedChanged);
        once.EvaluateFormulas(expected, lowest, expectedChanged, nullptr);
        row.WriteMinuteLineToBufferRow(got, EvaluationRow::Placing::Recalculation, changed);
        row.EvaluateFormulas(got, lowest, changed, nullptr);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(changed, expectedChanged);
    }
}

TEST(FormulaColumns, ThePassOverAllLinesSkipsHeadersAndRewritesOnlyWhatDiffers)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("whole"));
    FormulaSetup setup = FormulaLayout({{36, QStringLiteral("E2*2")}});
    CalcMinuteFormulaColumns(db, setup);
    EXPECT_EQ(Line(db, kTask12, 2, "FreeUSERNumField01"), 3);
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = 9 WHERE LineNumber = 0"));
    CalcMinuteFormulaColumns(db, setup);
    EXPECT_EQ(Line(db, kTask12, 0, "FreeUSERNumField01"), 9);
    // A column that is not shown is neither placed nor computed.
    setup.Definitions[36].PositionOfField = 0;
    db.Execute(QStringLiteral("UPDATE Minute SET FreeUSERNumField01 = 7 WHERE LineNumber = 1"));
    CalcMinuteFormulaColumns(db, setup);
    EXPECT_EQ(Line(db, kTask11, 1, "FreeUSERNumField01"), 7);
}

namespace {

// A line workbook with the given captions (entries) and row-2 values.
QString MakeLineWorkbook(const QString& name, const std::vector<std::pair<int, QString>>& columns)
{
    // Captions go in row 1 and values in row 2. A value is set as a formula, so 6*2 is computed
    // and a text needs quotes of its own.
    sheet::Workbook book;
    int c = 0;
    for (const auto& [caption, value] : columns) {
        // Counted before the two tests, so an entry without caption or value still takes up a
        // column. In the case named two, the empty pairs put caption 5558 in column 4.
        ++c;
        if (caption > 0)
            book.sheet(1).setText(1, c, Text(caption));
        if (!value.isEmpty())
            book.sheet(1).setFormula(2, c, value);
    }
    const QString path = testsupport::Home() + name + QStringLiteral(".VTS");
    book.write(path);
    return path;
}

// Marks a line and stores a workbook file in it. StoreLineAttachment is handed two fields of the
// record, so it has to be called between Edit and Update, on the record found by Seek. A failed
// ASSERT leaves this helper but not the test that called it.
void AttachWorkbook(const dao::Database& db, const QString& key, int line, const QString& path, const QString& mark)
{
    G().TempFolder = testsupport::Home();
    // Nine spaces put the mark at index 9 of FreeField, where the tests read it back with mid(9,
    // 1).
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = ? WHERE TaskIndex = ? AND LineNumber = ?"),
               {QStringLiteral("         ") + mark, key, line});
    dao::Recordset r = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    r.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    r.Seek(u"=", {key, line});
    ASSERT_FALSE(r.NoMatch());
    r.Edit();
    ASSERT_EQ(attachments::StoreLineAttachment(r(u"DataTextString"), r(u"FreeField"), path, true), QString());
    r.Update();
}

} // namespace

// Follows the mark of a workbook line through several runs. R has the workbook evaluated and its
// results written over the line's fields before the costing; the mark then becomes 1, and later
// runs leave those fields alone until R is set again.
TEST(LineWorkbooks, ResultsReplaceTheLineValuesBeforeItsCosting)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("workbook"));
    // The captions tell what a column holds: 3512 the price, 5756 the discount as a fraction, 5558
    // the quantity. So 0.15 is stored as PriceOff 15, and VAR_QTE*2 with 2.5 gives the quantity 5.
    const QString path = MakeLineWorkbook(QStringLiteral("four"), {{3512, QStringLiteral("6*2")},
                                                                   {5756, QStringLiteral("0.15")},
                                                                   {6277, QStringLiteral("0")},
                                                                   {5558, QStringLiteral("VAR_QTE*2")}});
    AttachWorkbook(db, kTask211, 1, path, QStringLiteral("R"));
    CalcContext context = MakeCalcContext(db);
    context.Costing.CalcReallyEverything = true; // every minute visited: the marks decide
    context.Formulas.Variables = {{QStringLiteral("VAR_QTE"), QStringLiteral("2.5")}};
    RunAllTasks(context);
    EXPECT_EQ(Line(db, kTask211, 1, "PricePerUnit"), 12);
    EXPECT_EQ(Line(db, kTask211, 1, "PriceOff"), 15);
    EXPECT_EQ(Line(db, kTask211, 1, "Quantity"), 5);
    // 5 x 12 less 15 %.
    EXPECT_NEAR(Line(db, kTask211, 1, "TotalSupply"), 51, 1e-9);
    EXPECT_EQ(LineValue(db, kTask211, 1, QStringLiteral("FreeField")).toString().mid(9, 1), QStringLiteral("1"));
    EXPECT_EQ(Line(db, kTask211, 0, "FreeDouble2"), -1);
    // Marked clean: an unmarked workbook line is not evaluated again.
    db.Execute(QStringLiteral("UPDATE Minute SET PricePerUnit = 7 WHERE TaskIndex = ? AND LineNumber = 1"), {kTask211});
    RunAllTasks(context);
    EXPECT_EQ(Line(db, kTask211, 1, "PricePerUnit"), 7);
    // The same for the task recalculated alone, from its minute.
    RequestRun(kModeRecalc, kTask211);
    RecalculateTasks(context, true);
    EXPECT_EQ(Line(db, kTask211, 1, "PricePerUnit"), 7);
    // Index 9 holds R again, after a V at index 8, and the workbook's price of 12 replaces the 7.
    db.Execute(QStringLiteral("UPDATE Minute SET FreeField = '        VR' WHERE TaskIndex = ? AND LineNumber = 1"),
               {kTask211});
    RunAllTasks(context);
    EXPECT_EQ(Line(db, kTask211, 1, "PricePerUnit"), 12);
}

// Results are taken all together or not at all: with a price of 12 and a discount of 1.2, the good
// price is dropped as well and the line keeps 3.5. A refused workbook shows a box, keeps its R, so
// that a later run evaluates it again, and leaves the minute's header unmarked.
TEST(LineWorkbooks, BadOrPartialResultsFollowTheirRules)
{
    const struct {
        QString name;
        std::vector<std::pair<int, QString>> columns;
        double price, discount;
        // Expected at index 9 after the run: a price alone gives 2, a price and a discount leave
        // R, and a workbook without captions clears the mark.
        QString mark;
        bool warned;
    } cases[] = {
        // A discount of 120 % is out of bounds: nothing is taken.
        {"bad", {{3512, "12"}, {5756, "1.2"}}, 3.5, 0, "R", true},
        {"text", {{3512, "\"douze\""}}, 3.5, 0, "R", true},
        // A price typed as text is read as a typed number, either separator.
        {"typed comma", {{3512, "\"12,5\""}, {5756, "\"0.1\""}}, 12.5, 10, "R", false},
        {"typed point", {{3512, "\" 12.5 \""}}, 12.5, 0, "2", false},
        // Captions in columns 1 and 4 only: the mark stays.
        {"two", {{3512, "12"}, {0, ""}, {0, ""}, {5558, "10"}}, 12, 0, "R", false},
        {"one", {{3512, "12"}}, 12, 0, "2", false},
        {"none", {{0, "12"}}, 3.5, 0, " ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dao::Database db = MakeCalcEstimate(c.name);
        AttachWorkbook(db, kTask211, 1, MakeLineWorkbook(c.name, c.columns), QStringLiteral("R"));
        CalcContext context = MakeCalcContext(db);
        if (c.warned)
            Ui().expectBox(Text(7226));
        RunAllTasks(context);
        EXPECT_EQ(Line(db, kTask211, 1, "PricePerUnit"), c.price);
        EXPECT_EQ(Line(db, kTask211, 1, "PriceOff"), c.discount);
        EXPECT_EQ(LineValue(db, kTask211, 1, QStringLiteral("FreeField")).toString().mid(9, 1), c.mark);
        EXPECT_EQ(Line(db, kTask211, 0, "FreeDouble2"), c.warned ? 0 : -1);
    }
}

// A file that is no workbook can be attached like any other, but yields no result. The run goes
// on, with no box expected, and the line is costed from its own fields: 10 x 3.5 = 35.
TEST(LineWorkbooks, AnUnreadableWorkbookLeavesTheLineAndTheMinuteUnmarked)
{
    dao::Database db = MakeCalcEstimate(QStringLiteral("unreadable"));
    const QString path = testsupport::Home() + QStringLiteral("broken.VTS");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook at all");
    file.close();
    AttachWorkbook(db, kTask211, 1, path, QStringLiteral("R"));
    CalcContext context = MakeCalcContext(db);
    RunAllTasks(context);
    EXPECT_EQ(Line(db, kTask211, 1, "PricePerUnit"), 3.5);
    EXPECT_NEAR(Line(db, kTask211, 1, "TotalSupply"), 35, 1e-9);
    EXPECT_EQ(Line(db, kTask211, 0, "FreeDouble2"), 0);
}
