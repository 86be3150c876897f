/*
 * Checks how one task record of a scratch estimate becomes row 4 of the first sheet, and how
 * forced prices are normalised in the database. The fixture keeps a recordset on one task: a test
 * stores field values in that record, has the row written, then reads back cell values, formulas
 * and formats. The writer works in both directions, since it may also correct the record it reads.
 * Later tests leave the single row to cover the normalising statement over several tasks, the kept
 * field accessors, recalculation of dependent cells and the decoding of the decimals setting.
 */
#include "estimate/bordereau/TaskSheetRow.h"

#include "database/EstimateDatabase.h"
#include "platform/sheet/Workbook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace bordereau {
namespace {

// A one-task estimate whose task record the test shapes, and a two-sheet workbook.
class TaskSheetRowTest : public testing::Test {
protected:
    // The index has to be chosen before Seek, which searches the current index. Seek leaves
    // records_ on task 0101, and set() and the row writer both act on whatever record is current,
    // so a test that moves the recordset must put it back on a record first.
    void SetUp() override
    {
        const QString path = testsupport::Home() + QStringLiteral("Row.DEV");
        database::CreateEstimateDatabase(path, true, false, false);
        db_ = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        records_ = db_.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        records_.setIndex(QStringLiteral("ScreenIndex"));
        records_.Seek(u"=", {1, QStringLiteral("0101000000000000")});
        book_.sheet(1);
        book_.insertSheet(2, QStringLiteral("Edition"));
    }
    // Saves the field at once, so the next write() reads it from the record. A default QVariant
    // stores Null, which several tests distinguish from 0.
    void set(const char* field, const QVariant& value)
    {
        records_.Edit();
        records_(QLatin1String(field)).setValue(value);
        records_.Update();
    }
    // Writes the current record to row 4 as a leaf, because the lambda answers false for any
    // position. The full calculation afterwards is what lets tests read the results of the
    // formulas just written.
    void write(bool fill = true)
    {
        int b = 3;
        X_PullBasicDataInSheet1(
            book_, records_, [](int) { return false; }, 4, fill, b, false, settings_);
        book_.recalcAll();
    }
    sheet::Sheet& tasks() { return book_.sheet(1); }

    dao::Database db_;
    dao::Recordset records_;
    sheet::Workbook book_;
    RowWriterSettings settings_;
};

TEST_F(TaskSheetRowTest, UnitModeLeafWritesCostTotalAndDepthColumns)
{
    set("WPRPRDataFromMinute", 12.5);
    set("WPRTotalPrice", 25.0);
    // The quantity in column D is supplied by the test and feeds the formula in F: 12.5 * 2 = 25,
    // the same figure as the stored total that goes to column T.
    tasks().setNumber(4, 4, 2);
    write();
    EXPECT_DOUBLE_EQ(tasks().number(4, 5), 12.5);
    EXPECT_EQ(tasks().formula(4, 6), QStringLiteral("E4*D4"));
    EXPECT_DOUBLE_EQ(tasks().number(4, 6), 25.0);
    // depth 2: S..Z column T holds the stored total, AB..AI column AC the formula "F4"
    EXPECT_DOUBLE_EQ(tasks().number(4, 20), 25.0);
    EXPECT_DOUBLE_EQ(tasks().number(4, 19), 0);
    EXPECT_EQ(tasks().formula(4, 29), QStringLiteral("F4"));
    EXPECT_FALSE(tasks().format(4, 5).locked);
    EXPECT_EQ(tasks().format(4, 5).fill.foreground, settings_.UnForcedCellsColor);
}

TEST_F(TaskSheetRowTest, WrongDataShowsNotAvailable)
{
    set("WPRDataIsWrong", -1);
    tasks().setNumber(4, 4, 1);
    write();
    EXPECT_TRUE(tasks().value(4, 5).isError());
    EXPECT_TRUE(tasks().value(4, 6).isError());
    EXPECT_TRUE(tasks().value(4, 20).isError());
}

// In this mode the stored amount is the total, so the formulas are reversed: F receives 40 and E
// becomes F4/D4 = 40 / 4 = 10. Column N carries the mode as -1.
TEST_F(TaskSheetRowTest, TotalModeGivesTheTotalAndDividesForTheUnitPrice)
{
    set("WPRByTotal", -1);
    set("WPRPRDataFromMinute", 40.0);
    tasks().setNumber(4, 4, 4);
    write();
    EXPECT_DOUBLE_EQ(tasks().number(4, 6), 40.0);
    EXPECT_EQ(tasks().formula(4, 5), QStringLiteral("F4/D4"));
    EXPECT_DOUBLE_EQ(tasks().number(4, 5), 10.0);
    EXPECT_EQ(tasks().number(4, 14), -1);
}

// Forced mode with no forced coefficient, unit price or total means nothing, so the writer clears
// it in the record as well as in column O. Writing a row can therefore change the database.
TEST_F(TaskSheetRowTest, ForcedModeWithoutAnythingForcedIsReset)
{
    set("WPRForcedMode", -1);
    write();
    EXPECT_EQ(records_("WPRForcedMode").Value().toInt(), 0);
    EXPECT_EQ(tasks().number(4, 15), 0);
}

// Here a forced unit price exists, so the mode survives the write and column O shows -1, unlike
// the reset case above.
TEST_F(TaskSheetRowTest, ForcedUnitPriceIsShownInTheForcedStyle)
{
    set("WPRForcedMode", -1);
    set("WPRForcedPricePerUnit", 7.0);
    write();
    EXPECT_DOUBLE_EQ(tasks().number(4, 5), 7.0);
    EXPECT_TRUE(tasks().format(4, 5).font.bold);
    EXPECT_EQ(tasks().format(4, 5).font.color, 0x0000FFu);
    EXPECT_EQ(tasks().number(4, 15), -1);
}

// The owner's name is cut at the bracket, so "DUPONT[\x" gives "DUPONT".
TEST_F(TaskSheetRowTest, LinksOwnerOptionAndAlternateQuantities)
{
    set("WPRBordText02", QStringLiteral("LINKED"));
    set("WPRBordText01", QStringLiteral("0102000000000000"));
    set("WPRBordValue01", 3.0);
    set("TheTaskOwner", QStringLiteral("DUPONT[\\x"));
    set("TheAlternateQty2", 5.0);
    write();
    EXPECT_EQ(tasks().number(4, 47), 3);
    EXPECT_TRUE(tasks().format(4, 5).locked); // a linked child follows its master
    EXPECT_EQ(tasks().text(4, 41), QStringLiteral("DUPONT"));
    EXPECT_EQ(tasks().number(4, 43), 5);

    // With this bit set, the WPRBordValue fields serve as coefficients, as later tests show, so
    // the link column falls to 0 although the link fields are still stored. The alternate quantity
    // goes to 0 too, and an option stored as 1 is shown as -1.
    settings_.EnvirWord = 0x800;
    set("WPRIsAnOption", 1);
    write();
    EXPECT_EQ(tasks().number(4, 47), 0);
    EXPECT_EQ(tasks().number(4, 43), 0);
    EXPECT_EQ(tasks().number(4, 16), -1);
}

// Unit selling prices come from dividing the price after coefficients by the quantity: 10 / 4 =
// 2.5.
TEST_F(TaskSheetRowTest, BordereauCoefficientsGiveSellingPricesFromPriceAfterCoefficients)
{
    settings_.EnvirWord = 0x800;
    set("WPRQuantity", 4.0);
    set("WPRPVAfterCoeffs", 10.0);
    write();
    EXPECT_DOUBLE_EQ(tasks().number(4, 37), 2.5);
    EXPECT_DOUBLE_EQ(tasks().number(4, 39), 2.5);
    EXPECT_DOUBLE_EQ(tasks().number(4, 38), 10.0);
    // A half cent that binary fractions put just below .5 still rounds up.
    set("WPRQuantity", 2.0);
    set("WPRPVAfterCoeffs", 10.05);
    // 10.05 / 2 = 5.025 rounds to 5.03. Column 40 is then 5.03 * 2 = 10.06, not the stored 10.05,
    // because it follows the rounded unit price.
    write();
    EXPECT_DOUBLE_EQ(tasks().number(4, 37), 5.03);
    EXPECT_DOUBLE_EQ(tasks().number(4, 40), 10.06);
    set("WPRQuantity", 0.0);
    // A zero quantity must not reach the division; the four price cells get 0 instead of an error.
    write();
    for (int col = 37; col <= 40; ++col)
        EXPECT_EQ(tasks().number(4, col), 0) << col;
}

TEST_F(TaskSheetRowTest, CoefficientIsTheProductOfTheFiveBordereauValuesWhenAllAreKnown)
{
    settings_.EnvirWord = 0x800;
    set("WPRQuantity", 1.0);
    set("WPRCoeff", 1.5);
    // The product is 1.1 * 2 * 1 * 1 * 1 = 2.2, clearly apart from the stored coefficient 1.5, so
    // the check shows which source was used.
    const double values[] = {1.1, 2, 1, 1, 1};
    for (int v = 1; v <= 5; ++v)
        set(QStringLiteral("WPRBordValue%1").arg(v, 2, 10, QLatin1Char('0')).toLatin1().constData(), values[v - 1]);
    write();
    EXPECT_NEAR(tasks().number(4, 7), 2.2, 1e-12);
    // A missing value leaves G with the coefficient shown without bordereau coefficients.
    set("WPRBordValue03", QVariant());
    write();
    EXPECT_FLOAT_EQ(float(tasks().number(4, 7)), 1.5f);
}

TEST_F(TaskSheetRowTest, NullSellingPricesLeaveTheirCellsAsTheyWere)
{
    // The 9 is a marker that separates a skipped cell from one written with 0: Null leaves 9 in
    // columns 38 and 39, while the stored 0.0 overwrites column 40.
    for (int col = 37; col <= 40; ++col)
        tasks().setNumber(4, col, 9);
    set("WPRSellingPricePerUnit", 3.0);
    set("WPRSellingTotalPrice", QVariant());
    set("WPRForcedSellingPricePerUnit", QVariant());
    set("WPRForcedSellingTotalPrice", 0.0);
    write();
    EXPECT_DOUBLE_EQ(tasks().number(4, 37), 3.0);
    EXPECT_DOUBLE_EQ(tasks().number(4, 38), 9.0);
    EXPECT_DOUBLE_EQ(tasks().number(4, 39), 9.0);
    EXPECT_DOUBLE_EQ(tasks().number(4, 40), 0.0);
}

// The whole-rebuild normalisation before the row writer leaves every forced
// state as the row writer alone does; a task with sub-tasks keeps its own.
TEST_F(TaskSheetRowTest, ForcedStatesNormalisedBeforehandEndAsTheRowWriterLeavesThem)
{
    const QVariant null;
    struct Case {
        QVariant mode, byTotal, coeff, unit, total;
        qint64 changed; // by the statement
    };
    // With the mode off (0 or Null), a value left in a forced field counts as a change, even 0.0.
    // With the mode on, a change is counted when the three forced fields are Null. In {1, 0, 0.0,
    // null, null} the coefficient is 0.0 rather than Null, so it stands as forced and nothing
    // changes.
    const Case cases[] = {
        {0, 0, 0.0, 0.0, 0.0, 1},       {null, 0, null, 0.0, null, 1}, {0, 0, null, null, null, 0},
        {null, 0, null, null, null, 0}, {-1, 0, null, null, null, 1},  {-1, 0, 1.2, null, null, 0},
        {-1, 0, null, 7.0, null, 0},    {-1, 0, null, null, 9.0, 0},   {-1, -1, null, null, 9.0, 0},
        {-1, -1, null, 7.0, null, 0},   {1, 0, 0.0, null, null, 0},    {null, -1, 2.0, 3.0, 4.0, 1},
    };
    const char* const fields[] = {"WPRForcedMode", "WPRByTotal", "WPRForcedCoeff", "WPRForcedPricePerUnit",
                                  "WPRForcedTotalPrice"};
    // Stores a case in one edit. The values must stay in the order of fields[], which stored()
    // also follows, so that the lists can be compared.
    const auto shape = [&](const Case& c) {
        const QVariant values[] = {c.mode, c.byTotal, c.coeff, c.unit, c.total};
        records_.Edit();
        for (int f = 0; f < 5; ++f)
            records_(QLatin1String(fields[f])).setValue(values[f]);
        records_.Update();
    };
    const auto stored = [&] {
        QVariantList values;
        for (const char* field : fields)
            values << records_(QLatin1String(field)).Value();
        return values;
    };
    const int position = records_("WPRPosOnScreen").Value().toInt();
    for (const Case& c : cases) {
        // The index comes from the address of the element, so the loop variable has to remain a
        // reference; a copy would give a meaningless number.
        const int at = int(&c - cases);
        shape(c);
        write();
        // The row writer's own result is the reference. The record is then shaped again to undo
        // it, normalised first as a parent (no change), then as a leaf, and written once more to
        // reach the same state.
        const QVariantList byRowWriter = stored();
        shape(c);
        const QVariantList shaped = stored();
        EXPECT_EQ(NormaliseForcedStates(db_, {position}), 0) << "case " << at;
        EXPECT_EQ(stored(), shaped) << "a parent keeps its state, case " << at;
        EXPECT_EQ(NormaliseForcedStates(db_, {}), c.changed) << "case " << at;
        write();
        EXPECT_EQ(stored(), byRowWriter) << "case " << at;
    }
}

// The normalisation stops at the first end key, whatever its case; a key past "FF"
// does not end the tasks.
TEST_F(TaskSheetRowTest, ForcedStatesAreNormalisedUpToTheFirstEndKey)
{
    // Positions, not keys, decide the order. "FG" sorts after "FF" yet is an ordinary task, and
    // "fF" at position 11 is the first end key, so the tasks at 12 and 13 stay untouched.
    const std::array<std::pair<int, const char*>, 5> tasks = {{{9, "FE00000000000000"},
                                                               {10, "FG00000000000000"},
                                                               {11, "fF00000000000000"},
                                                               {12, "0301000000000000"},
                                                               {13, "FF00000000000000"}}};
    for (const auto& [position, key] : tasks)
        db_.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRForcedMode, WPRForcedCoeff) "
                                   "VALUES (?, ?, 0, 0.0)"),
                    {QString::fromLatin1(key), position});
    NormaliseForcedStates(db_, {});
    dao::RowReader rows = db_.ReadRows(QStringLiteral(
        "SELECT WPRForcedCoeff IS NULL FROM WordProc WHERE WPRPosOnScreen >= 9 ORDER BY WPRPosOnScreen"));
    std::vector<bool> normalised;
    while (rows.Next())
        normalised.push_back(rows.Integer(0) != 0);
    EXPECT_EQ(normalised, (std::vector<bool>{true, true, false, false, false}));
}

// Fields kept for a recordset read whichever record is current, a saved edit
// included; a field the recordset lacks fails when it is read.
TEST_F(TaskSheetRowTest, KeptFieldsReadTheCurrentRecord)
{
    const TaskFields fields(records_);
    int seen = 0;
    for (records_.MoveFirst(); !records_.EOF_(); records_.MoveNext(), ++seen) {
        EXPECT_EQ(fields(TaskFields::Index), records_("WPRIndex").Value());
        EXPECT_EQ(fields(TaskFields::PosOnScreen), records_("WPRPosOnScreen").Value());
    }
    // One record would not prove that the accessor follows the recordset, hence at least two.
    EXPECT_GE(seen, 2);
    // The loop ended past the last record, where there is nothing to edit.
    records_.MoveFirst();
    set("WPRLabel", QStringLiteral("changed"));
    EXPECT_EQ(fields(TaskFields::Label).toString(), QStringLiteral("changed"));

    dao::Recordset keys = db_.OpenRecordset(QStringLiteral("SELECT WPRIndex FROM WordProc"));
    // Building the accessor on a recordset without most of the fields must succeed; the error,
    // DAO's "item not found" number, is due when the absent field is read.
    const TaskFields partial(keys);
    EXPECT_EQ(partial(TaskFields::Index), keys("WPRIndex").Value());
    try {
        partial(TaskFields::Label);
        ADD_FAILURE() << "a missing field was read";
    } catch (const dao::Error& error) {
        EXPECT_EQ(error.Number(), 3265);
    }
}

// A row rewritten in place: the cells that read it (a chain of totals on both sheets) end as a
// full calculation makes them, and the workbook keeps its calculation mode.
TEST_F(TaskSheetRowTest, CellsReadingTheRowFollowItsRewrite)
{
    tasks().setNumber(4, 4, 2);
    write();
    // A1 reads the row, B1 reads A1, and the second sheet reads both, so a stale link anywhere in
    // the chain shows in the totals.
    tasks().setFormula(1, 1, QStringLiteral("F4+T4+G4"));
    tasks().setFormula(1, 2, QStringLiteral("A1*2+AC4"));
    book_.sheet(2).setFormula(1, 1, QStringLiteral("SUM(Sheet1!E4:AI4)+Sheet1!B1"));
    // Calls the writer directly, because the full calculation in write() would hide a dependent
    // cell that was not refreshed.
    const auto rewrite = [&](double cost) {
        set("WPRPRDataFromMinute", cost);
        set("WPRTotalPrice", cost * 2);
        int b = 3;
        X_PullBasicDataInSheet1(
            book_, records_, [](int) { return false; }, 4, false, b, false, settings_);
    };
    const auto totals = [&] {
        return std::array{tasks().number(1, 1), tasks().number(1, 2), book_.sheet(2).number(1, 1)};
    };
    for (const double cost : {12.5, 7.25, 0.0}) {
        rewrite(cost);
        EXPECT_TRUE(book_.autoRecalc());
        const auto incremental = totals();
        book_.recalcAll();
        EXPECT_EQ(incremental, totals()) << cost;
        // F4 and T4 each hold twice the cost, so A1 is cost * 4 plus G4; for 12.5 that is 25 + 25
        // + G4.
        EXPECT_DOUBLE_EQ(incremental[0], cost * 4 + tasks().number(4, 7)) << cost;
    }
    // A workbook calculated by hand is left so: the row's readers wait for its calculation.
    book_.setAutoRecalc(false);
    rewrite(3);
    EXPECT_FALSE(book_.autoRecalc());
    // The last calculated cost was 0, so A1 still equals G4 alone until recalc() brings it to 12 +
    // G4.
    EXPECT_DOUBLE_EQ(tasks().number(1, 1), tasks().number(4, 7));
    book_.recalc();
    EXPECT_DOUBLE_EQ(tasks().number(1, 1), 3 * 4 + tasks().number(4, 7));
}

TEST(TaskSheetRowSettingsTest, QuantityDecimals)
{
    // The array index is the setting: 0 gives two decimals, 2 gives none, and 3 and 7 both give
    // six.
    const int expected[] = {2, 1, 0, 6, 3, 4, 5, 6};
    for (qint16 setting = 0; setting < 8; ++setting)
        EXPECT_EQ(GetNbDecRoundedQtyInBordereau(setting), expected[setting]) << setting;
    EXPECT_TRUE(GetAutoAdjustQuantities(3));
    EXPECT_FALSE(GetAutoAdjustQuantities(0));
}

} // namespace
} // namespace bordereau
