/*
 * Checks how the column definitions of an estimate move between the stored sets and the working
 * set, and what is derived from the working set: substitution fields, the quantity formula of a
 * progress statement and the count of list columns. A fake host plays the window and records what
 * the called functions write back or ask for. Definitions, rates and coefficients live in the
 * shared startup globals at estimate slot 0, so a test has to reset what it relies on before it
 * calls anything. The unit value test goes through real Minute records in a database of its own.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <gtest/gtest.h>

namespace {

using startup::ColumnDefinition;

// The window of the column sets: counts the layouts asked for.
class FakeMinuteHost : public calc::MinuteSheetHost {
public:
    // Has to agree with the index 0 used by stored() and view(); otherwise the calls would work on
    // another estimate than the one the tests fill.
    int MinuteSlot() const override { return 0; }
    sheet::Workbook& MinuteBook() override { return book; }
    minute::MinuteSheetState& MinuteState() override { return state; }
    bool& ImageInNoms() override { return imageInNoms; }
    // Nothing is drawn: one entry per request, holding its mapOnly flag, lets a test check both
    // how often and in which way a layout was asked for.
    void LayOutMinuteSheet(bool mapOnly) override { layouts.push_back(mapOnly); }
    bool InNomenclatureView() const override { return nomenclature; }
    bool IsSituation() const override { return situation; }
    bool FormulasBeforeExtended() const override { return formulasBefore; }
    calc::SubstitutionColumns StoredSubstitutionColumns(bool nom) const override { return nom ? nomColumns : columns; }
    // Writes the same member that StoredSubstitutionColumns(false) returns, so a quantity column
    // stored during a call is already visible to a later lookup in that call.
    void SetStoredQuantityColumn(qint16 column) override { columns.Quantity = column; }
    // Entry 0 is the minute's result and entry 1 the nomenclature's. A reference is handed out, so
    // the caller's writes stay readable in the test.
    minute::SubstitutionFields& FoundSubstitutionFields(bool nom) override { return found[nom ? 1 : 0]; }

    sheet::Workbook book;
    minute::MinuteSheetState state;
    bool imageInNoms = false;
    bool nomenclature = false;
    bool situation = false;
    bool formulasBefore = false;
    calc::SubstitutionColumns columns;
    calc::SubstitutionColumns nomColumns;
    std::array<minute::SubstitutionFields, 2> found{};
    std::vector<bool> layouts;
};

// Clears both definition sets of slot 0 before each test, because the globals outlive the fixture.
// Font sizes, rates and coefficients are not cleared here.
class ColumnDefinitionSetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Slot 0 must exist before the loops below index it.
        startup::G().Estimates.resize(1);
        auto& e = startup::G().Estimates;
        for (auto& d : e.ColumnDefs[0])
            d = {};
        for (auto& d : e.ViewColumnDefs[0])
            d = {};
    }
    static auto& stored() { return startup::G().Estimates.ColumnDefs[0]; }
    static auto& view() { return startup::G().Estimates.ViewColumnDefs[0]; }
    FakeMinuteHost host;
};

// The stored array holds both sets: a minute column at index n has its nomenclature counterpart at
// n + 100, so 40 pairs with 140 and 41 with 141. Index 41 has no minute caption, which makes it a
// nomenclature-only column.
TEST_F(ColumnDefinitionSetsTest, CopiesBetweenTheWorkingSetAndTheStoredSets)
{
    stored()[40].ShownFieldName = QStringLiteral("Liste");
    stored()[40].ListBox = true;
    stored()[40].ColumnFormula = QStringLiteral("A2");
    stored()[40].PositionOfField = 3;
    stored()[140].ShownFieldName = QStringLiteral("Liste N");
    stored()[140].PositionOfField = 9;
    stored()[141].ShownFieldName = QStringLiteral("Nom seul");
    startup::G().Estimates.MinuteFontSizes[0] = 9;
    calc::CopyColumnDefinitions(host, calc::MinuteToCurrent);
    EXPECT_EQ(view()[40].ShownFieldName, QStringLiteral("Liste"));
    EXPECT_TRUE(view()[40].ColumnFormula.isEmpty()); // a list column carries no formula
    EXPECT_EQ(startup::G().Estimates.ViewFontSizes[0], 9);
    EXPECT_EQ(host.layouts, std::vector<bool>{true});
    EXPECT_FALSE(host.imageInNoms);

    // Index 40 is merged from two entries: caption and list flag from 40, position 9 from 140
    // instead of the minute's 3. Index 41 comes from 141 alone.
    calc::CopyColumnDefinitions(host, calc::NomToCurrent);
    EXPECT_TRUE(host.imageInNoms);
    // Shown in the minute: the minute's caption and list settings, the rest the nomenclature's.
    EXPECT_EQ(view()[40].ShownFieldName, QStringLiteral("Liste"));
    EXPECT_TRUE(view()[40].ListBox);
    EXPECT_EQ(view()[40].PositionOfField, 9);
    EXPECT_EQ(view()[41].ShownFieldName, QStringLiteral("Nom seul"));

    // The same edited width is saved twice. Saving to the nomenclature must reach 141 and leave 41
    // at 0; only the save to the minute changes 41.
    view()[41].Width = 777;
    calc::CopyColumnDefinitions(host, calc::CurrentToNom);
    EXPECT_EQ(stored()[141].Width, 777);
    EXPECT_EQ(stored()[41].Width, 0);
    calc::CopyColumnDefinitions(host, calc::CurrentToMinute);
    EXPECT_EQ(stored()[41].Width, 777);
    // Still two: copying into the working set asks for a layout, saving from it does not.
    EXPECT_EQ(host.layouts.size(), 2u);

    // A full copy, not a reference, so that the comparison after the rejected mode word can notice
    // a change in the stored sets.
    const auto before = stored();
    testsupport::Ui().expectBox(QStringLiteral("ERROR : WRONG COL PARM!"));
    calc::CopyColumnDefinitions(host, QStringLiteral("minutetocurrent"));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(host.layouts.size(), 2u);
}

// A stored column number is the field position plus 2, so 7 leads to position 5 and slot 50. Slot
// 51 is placed at 148 on purpose: 150 - 2 would match it, so the 0 found for PricePerUnit can only
// come from the bounds check.
TEST_F(ColumnDefinitionSetsTest, SubstitutionColumnsAreFoundWithinTheirBounds)
{
    host.formulasBefore = true;
    view()[4].ColumnFormula = QStringLiteral("X2*2");
    view()[5].ColumnFormula = QStringLiteral("X2");
    view()[50].PositionOfField = 5; // sheet column 7 in the stored numbering
    host.columns.Quantity = 7;
    host.columns.PricePerUnit = 150; // out of bounds
    view()[51].PositionOfField = 148;
    calc::SetSubColumnFields(host);
    EXPECT_EQ(host.found[0].Quantity, 50);
    EXPECT_EQ(host.found[0].PricePerUnit, 0);
    // The second call must overwrite the 50 found before with 0; a result left over from an
    // earlier call would fail here.
    host.formulasBefore = false;
    calc::SetSubColumnFields(host);
    EXPECT_EQ(host.found[0].Quantity, 0);
}

// The columns are recognised by their captions, not by their slots. Position p is lettered p + 3
// in the formula (1 is D, 4 is G), while the stored column number is p + 2, so E at position 2 is
// stored as 4.
TEST_F(ColumnDefinitionSetsTest, ProgressStatementQuantityFormula)
{
    host.situation = true;
    host.formulasBefore = true;
    // Takes the caption from the language table, so the lookup matches whichever language is
    // loaded.
    const auto show = [&](int slot, int text, int position) {
        view()[std::size_t(slot)].ShownFieldName = startup::Text(text);
        view()[std::size_t(slot)].PositionOfField = qint16(position);
    };
    show(40, 7831, 1); // column D
    show(41, 8234, 2); // column E
    calc::SetSituationSubTotalFormula(host);
    EXPECT_EQ(view()[4].ColumnFormula, QStringLiteral("D2+E2"));
    EXPECT_EQ(host.columns.Quantity, 4);
    // Stored column 4 minus 2 is position 2, which is slot 41: the quantity column just stored is
    // resolved in the same call.
    EXPECT_EQ(host.found[0].Quantity, 41);

    show(42, 7838, 3); // column F, without the column of text 7461: left as it was
    // Emptied first, since the D2+E2 of the previous call would otherwise hide whether this call
    // wrote anything.
    view()[4].ColumnFormula.clear();
    calc::SetSituationSubTotalFormula(host);
    EXPECT_TRUE(view()[4].ColumnFormula.isEmpty());
    show(43, 7461, 4); // column G
    // The columns for D2+E2 are still shown, so this also proves that the percentage formula takes
    // precedence over the sum once both of its columns are there.
    calc::SetSituationSubTotalFormula(host);
    EXPECT_EQ(view()[4].ColumnFormula, QStringLiteral("G2*F2/100"));
}

// Rates and coefficients are filled with 1 and hourly values with 0, so that only the few entries
// set afterwards can alter a result.
TEST(MinuteUnitValues, FromTheLineFieldsRatesAndCoefficients)
{
    startup::G().Estimates.resize(1);
    auto& e = startup::G().Estimates;
    e.CurrencyRates[0].fill(1);
    e.CurrencyRates[0][2] = 2;
    e.HoursRateUnitsPerHour[0].fill(1);
    e.HoursRateBaseValues[0].fill(0);
    e.HoursRateBaseValues[0][1] = 40;
    e.SupplyKindCoeffs[0].fill(1);
    e.SupplyKindCoeffs[0][3] = 1.5;
    e.TimeKindCoeffs[0].fill(1);
    const QString path = testsupport::Home() + QStringLiteral("Units.DEV");
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset line = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    // Worked cases: 0.5 hour at 40 gives a workforce cost of 20. For the selling price, a forced
    // -1 means 0, a forced 12.345 is rounded to 12.35 even with precise off, and without a forced
    // price the line total is divided, 100 / 4 = 25. With quantity 0 the price is built from the
    // costs: 10 x 1.5 for supply kind 3, plus labour of kind 0, whose hourly value is 0.
    const struct {
        double price, coeff, discount, time, forced, own, quantity, selling;
        int currency, kind;
        bool precise;
        const char* name;
        double expected;
    } cases[] = {
        {10.126, 1, 0, 0, 0, 0, 0, 0, 0, 0, false, "MaterialCost", 10.126},
        {10.126, 1, 0, 0, 0, 0, 0, 0, 0, 0, true, "MaterialCost", 10.13},
        {10, 6, 0, 0, 0, 0, 0, 0, 2, 0, false, "MaterialCost", 20},    // coefficient 6 counts as 1
        {10, 0.05, 10, 0, 0, 0, 0, 0, 0, 0, false, "MaterialCost", 9}, // 0.05 too; 10 % off
        {0, 1, 0, 0.5, 0, 0, 0, 0, 0, 1, false, "WorkforceCost", 20},
        {10, 1, 0, 0, -1, 0, 4, 100, 0, 0, false, "SellingPrice", 0},
        {10, 1, 0, 0, 12.345, 0, 4, 100, 0, 0, false, "SellingPrice", 12.35},
        {10, 1, 0, 0, 0, 0, 4, 100, 0, 0, false, "SellingPrice", 25},
        {10, 1, 0, 0.5, 0, 0, 0, 0, 0, 3, false, "SellingPrice", 10 * 1.5 + 0},
    };
    for (const auto& c : cases) {
        line.AddNew();
        line("TaskIndex").setValue(QStringLiteral("0101000000000000"));
        // The index comes from the element's address, so the loop must iterate by reference. Nine
        // cases give the line numbers 10 to 18, which keeps the records of this one task distinct.
        line("LineNumber").setValue(int(&c - cases) + 10);
        line("PricePerUnit").setValue(c.price);
        line("CoeffOnPrice").setValue(c.coeff);
        line("PriceOff").setValue(c.discount);
        line("TimePerUnit").setValue(c.time);
        // One table column serves two fields: 1 sets the labour kind, 3 the supply kind, and other
        // values leave both at 0.
        line("TimeKind").setValue(c.kind == 1 ? 1 : 0);
        line("SupplyKind").setValue(c.kind == 3 ? 3 : 0);
        line("LocalDouble").setValue(c.currency);
        line("FreeDouble2").setValue(c.forced);
        line("FreeDouble1").setValue(c.own);
        line("Quantity").setValue(c.quantity);
        line("LineSellingPrice").setValue(c.selling);
        line.Update();
        // As in DAO, Update does not make the added record the current one; without this move the
        // values would be read from another line.
        line.setBookmark(line.LastModified());
        const calc::UnitValueContext context{0, c.precise, 2};
        EXPECT_NEAR(calc::GetUnitValueOfMinuteLine(line, QLatin1String(c.name), context), c.expected, 1e-9)
            << c.name << " " << c.price;
    }
    // An unknown value name shows a box and yields 0. The record set still stands on the last
    // case's line.
    testsupport::Ui().expectBox(QStringLiteral("ERROR"));
    EXPECT_EQ(calc::GetUnitValueOfMinuteLine(line, QStringLiteral("Other"), {}), 0);
}

TEST(MinuteListColumns, OnlyUserColumnsCount)
{
    startup::G().Estimates.resize(1);
    auto& view = startup::G().Estimates.ViewColumnDefs[0];
    // Flags set by other tests would be counted too, so the whole working set is cleared first.
    for (auto& d : view)
        d = {};
    view[2].ListBox = true;
    view[36].ListBox = true;
    view[95].ListBox = true;
    // Three slots are flagged but two counted: a list flag outside the range of user columns adds
    // nothing.
    EXPECT_EQ(calc::CountListBoxUserColumns(0), 2);
}

} // namespace
