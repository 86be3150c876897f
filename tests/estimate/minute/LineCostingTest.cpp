/*
 * Checks how a minute line is priced, from its raw fields to the stored result, and how quantities
 * and unit prices are derived. PrepareSupplyInputs and PrepareLabourInputs turn a MinuteLine into
 * LineInputs, CostLine computes a LineCost from them with the tables and options, and StoreCost
 * writes that back to the line. CostChanged and StoreWouldChange compare a line with a cost
 * without writing it. LevelStructure keeps state between lines, so it has to be fed in line order.
 */
#include "estimate/minute/LineCosting.h"

#include <gtest/gtest.h>

#include <functional>

using namespace minute;

namespace {

// One labour kind 1 of 1 unit per hour at 40, one currency 2 at 1.1, kind
// coefficients 1.2 (supply) and 1.5 (labour) everywhere.
CostingTables FixtureTables()
{
    CostingTables tables;
    tables.SupplyKindCoeffs.fill(1.2);
    tables.TimeKindCoeffs.fill(1.5);
    tables.CurrencyRates.fill(1);
    tables.CurrencyRates[2] = 1.1;
    tables.HoursRateUnitsPerHour[1] = 1;
    tables.HoursRateBaseValues[1] = 40;
    // The blanks are there to be trimmed: PrepareLabourInputs has to hand on a plain h.
    tables.HoursRateUnitNames[1] = QStringLiteral(" h ");
    return tables;
}

// Currency and the line's own coefficients keep their defaults. The labour kind is 1 because only
// that kind is given an hourly value in FixtureTables.
LineInputs Inputs(double q, double p, double d, double t)
{
    LineInputs in;
    in.Quantity = q;
    in.Price = p;
    in.Discount = d;
    in.TimePerUnit = t;
    in.LabourKind = 1;
    return in;
}

} // namespace

TEST(LineCosting, CostsAndSellingPricesFollowTheLineArithmetic)
{
    const CostingTables tables = FixtureTables();
    // Worked example: 3 * 10 less 10 % is 27; 3 * 0.5 is 1.5 hours, which at 40 makes 60, so the
    // cost is 87. Selling gives 27 * 1.2 + 60 * 1.5 = 122.4, or 40.8 a unit. With 0 digits the
    // unit price is rounded first, 40.8 to 41, and the total follows as 3 * 41 = 123.
    const struct {
        const char* name;
        LineInputs in;
        // 0 means that no price is forced, and -1 forces the total to zero. A forced 15.555 is
        // rounded to 15.56 before it is multiplied by 2, which gives 31.12 and not 31.11; the
        // computed unit price of 12 is still reported beside it.
        double forced;
        int digits;
        bool pad;
        double S, H, M, C, V, Vu;
    } cases[] = {
        {"worked example", Inputs(3, 10, 10, 0.5), 0, 2, false, 27, 1.5, 60, 87, 122.4, 40.8},
        {"rounded to units", Inputs(3, 10, 10, 0.5), 0, 0, false, 27, 1.5, 60, 87, 123, 41},
        {"empty quantity keeps a unit price", Inputs(0, 10, 0, 0), 0, 2, false, 0, 0, 0, 0, 0, 12},
        {"forced price in cents", Inputs(2, 10, 0, 0), 15.555, 2, false, 20, 0, 0, 20, 31.12, 12},
        {"forced to zero", Inputs(2, 10, 0, 0.5), -1, 2, false, 20, 1, 40, 60, 0, 42},
        {"price as displayed: discount after the cent rounding", Inputs(3, 2.35, 10, 0), 0, 2, true, 6.345, 0, 0, 6.35,
         7.62, 2.54},
        {"negative quantity", Inputs(-2, 10, 0, 0), 0, 2, false, -20, 0, 0, -20, -24, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CostingOptions options;
        options.PriceDigits = c.digits;
        // With this option 2.35 less 10 % is 2.115, times 1.2 is 2.538, rounded to 2.54, and three
        // units make 7.62. The supply amount keeps its third decimal, 6.345, while the cost is
        // rounded to 6.35.
        options.PrecisionAsDisplayed = c.pad;
        const LineCost cost = CostLine(c.in, c.forced, tables, options);
        EXPECT_DOUBLE_EQ(cost.S, c.S);
        EXPECT_DOUBLE_EQ(cost.H, c.H);
        EXPECT_DOUBLE_EQ(cost.M, c.M);
        EXPECT_DOUBLE_EQ(cost.C, c.C);
        EXPECT_DOUBLE_EQ(cost.V, c.V);
        EXPECT_DOUBLE_EQ(cost.Vu, c.Vu);
    }
}

TEST(LineCosting, CurrencyRateAppliesToSupplyOnlyAndForcedMarksAreReported)
{
    const CostingTables tables = FixtureTables();
    LineInputs in = Inputs(2, 10, 0, 0.5);
    in.Currency = 2;
    // The supply is 2 * 10 * 1.1 = 22. The labour, 2 * 0.5 hours at 40, stays at 40 because the
    // rate does not touch it.
    const LineCost cost = CostLine(in, 0, tables, CostingOptions{});
    EXPECT_DOUBLE_EQ(cost.S, 22);
    EXPECT_DOUBLE_EQ(cost.Su, 11);
    EXPECT_DOUBLE_EQ(cost.M, 40);
    EXPECT_FALSE(cost.Forced);

    const LineCost zero = CostLine(in, -1, tables, CostingOptions{});
    EXPECT_TRUE(zero.Forced);
    // A forced zero has its own mark because a total of 0 can also come from an empty quantity.
    EXPECT_TRUE(zero.ForcedToZero);
    EXPECT_DOUBLE_EQ(zero.V, 0);
}

TEST(LineCosting, StoreCostWritesZeroCoefficientsForALineWithoutPriceOrTime)
{
    const CostingTables tables = FixtureTables();
    MinuteLine line; // nothing priced
    const LineInputs in = Inputs(1, 0, 0, 0);
    const LineCost cost = CostLine(in, 0, tables, CostingOptions{});
    EXPECT_FALSE(CostChanged(line, cost));
    StoreCost(line, cost, in);
    // Both coefficients are stored as 0 although the tables hold 1.2 and 1.5, because the line has
    // neither a price nor a time to apply them to.
    EXPECT_EQ(line.KSPForSupply, 0);
    EXPECT_EQ(line.KSPForTime, 0);

    line.PricePerUnit = 10;
    LineInputs priced = Inputs(1, 10, 0, 0);
    priced.UnitName = QStringLiteral("h");
    const LineCost pricedCost = CostLine(priced, 0, tables, CostingOptions{});
    EXPECT_TRUE(CostChanged(line, pricedCost));
    StoreCost(line, pricedCost, priced);
    EXPECT_DOUBLE_EQ(line.KSPForSupply, 1.2);
    EXPECT_DOUBLE_EQ(line.LineSellingPrice, 12);
    EXPECT_EQ(line.TimeUnit, QStringLiteral("h"));
    EXPECT_FALSE(CostChanged(line, pricedCost));
    EXPECT_FALSE(StoreWouldChange(line, pricedCost, priced));
    // The two comparisons differ on these fields: StoreCost writes the coefficients, the total
    // cost and the time unit, but CostChanged does not look at them. A caller that skipped the
    // write on CostChanged alone would leave such stale values in the line.
    for (auto change : std::initializer_list<std::function<void(MinuteLine&)>>{
             [](MinuteLine& l) { l.KSPForSupply = 1.3; }, [](MinuteLine& l) { l.TotalCost = 1; },
             [](MinuteLine& l) { l.TimeUnit = QStringLiteral("j"); }, [](MinuteLine& l) { l.KSPForTime = 0; }}) {
        MinuteLine changed = line;
        change(changed);
        EXPECT_FALSE(CostChanged(changed, pricedCost));
        EXPECT_TRUE(StoreWouldChange(changed, pricedCost, priced));
    }
}

TEST(LinePreparation, SupplyAndLabourFieldsTakeBoundsDefaultsAndRounding)
{
    const CostingTables tables = FixtureTables();
    CostingOptions options;
    options.PrecisionAsDisplayed = true;
    options.TheDefaultCurrency = 3;
    options.TheDefaultMaterialKind = 4;
    options.TheDefaultWorkForceKind = 1;

    MinuteLine line;
    line.PricePerUnit = 2.345;
    line.SupplyKind = 150;
    line.LocalDouble = -1;
    line.PriceOff = 12.34567;
    line.CoeffOnPrice = 0;
    line.TimePerUnit = 0.123456;
    line.TimeKind = 0;
    line.CoeffOnTime = 0;
    LineInputs in;
    // The result is a set of bits naming the line fields replaced by defaults: kind 150 becomes 4
    // and currency -1 becomes 3. Rounding the price or the discount, or reading a coefficient of 0
    // as 1, sets no bit.
    const unsigned supply = PrepareSupplyInputs(line, options, in);
    EXPECT_EQ(supply, unsigned(FieldSupplyKind | FieldLocalDouble));
    EXPECT_DOUBLE_EQ(in.Price, 2.35);
    EXPECT_DOUBLE_EQ(line.PricePerUnit, 2.345); // the stored price is kept
    EXPECT_DOUBLE_EQ(in.Discount, 12.346);
    EXPECT_EQ(line.LocalDouble, 3);
    EXPECT_EQ(line.SupplyKind, 4);
    EXPECT_EQ(in.SupplyCoeff, 1);
    EXPECT_DOUBLE_EQ(in.TimePerUnit, 0.1235);

    EXPECT_EQ(PrepareLabourInputs(line, options, tables, in), unsigned(FieldTimeKind));
    EXPECT_EQ(in.LabourKind, 1);
    EXPECT_EQ(in.UnitName, QStringLiteral("h"));
    EXPECT_EQ(in.LabourCoeff, 1);

    // Kinds shown as columns: no defaults.
    options.ThereAreRowInColsShown = true;
    // The zero currency and the zero labour kind stay in the line and no bit is set, whereas the
    // same zero TimeKind became 1 above.
    MinuteLine plain;
    plain.PricePerUnit = 5;
    plain.TimePerUnit = 1;
    LineInputs plainIn;
    EXPECT_EQ(PrepareSupplyInputs(plain, options, plainIn), 0u);
    EXPECT_EQ(PrepareLabourInputs(plain, options, tables, plainIn), 0u);
    EXPECT_EQ(plain.LocalDouble, 0);
    EXPECT_EQ(plain.TimeKind, 0);

    // One coefficient rule for costings and unit values: only 0 counts as 1.
    EXPECT_EQ(LineCoefficient(0, false), 1);
    EXPECT_EQ(LineCoefficient(6, false), 6);
    EXPECT_DOUBLE_EQ(LineCoefficient(0.05, false), 0.05);
    EXPECT_DOUBLE_EQ(LineCoefficient(1.23456, true), 1.2346);

    EXPECT_TRUE(DiscountOutOfRange(120));
    EXPECT_TRUE(DiscountOutOfRange(-0.5));
    EXPECT_FALSE(DiscountOutOfRange(99.99));
}

TEST(LinePreparation, LevelStructureDerivesQuantitiesFromTheLevelAbove)
{
    // In the first case each deeper line takes its factor times the quantity of the level above: 2
    // * 10 = 20, then 5 * 20 = 100, and back on level 2 it is 7 * 10 = 70. The typed 3, 4 and 5
    // are ignored. Once a structure has ended, typed quantities count again, and after a jump a
    // new level 1 line can open another one: 7 * 4 = 28.
    const struct {
        const char* name;
        std::vector<double> levels, quantities, factors, expected;
    } cases[] = {
        {"1 2 3 2", {1, 2, 3, 2}, {10, 3, 4, 5}, {0, 2, 5, 7}, {10, 20, 100, 70}},
        {"back to the base level ends it", {1, 2, 1, 2}, {10, 3, 4, 5}, {0, 2, 5, 7}, {10, 20, 4, 5}},
        {"a jump ends it", {1, 3, 1, 2}, {10, 3, 4, 5}, {0, 2, 5, 7}, {10, 3, 4, 28}},
        {"level 10 ends it", {1, 10, 2}, {10, 3, 4}, {0, 2, 5}, {10, 3, 4}},
        {"no level", {0, 0}, {7, 8}, {2, 2}, {7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One object per case, since Next remembers the lines before; sharing it would carry
        // quantities from one case into the next.
        LevelStructure levels;
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            bool derived = false;
            EXPECT_DOUBLE_EQ(levels.Next(c.levels[i], c.quantities[i], c.factors[i], derived), c.expected[i]) << i;
        }
    }
}

TEST(LinePreparation, FreeFieldLettersAreReadByPosition)
{
    // The group letter is the third character, so a lone G in first place reads as blank. Writing
    // it pads a short text and leaves the other characters alone. The workbook mark is read from
    // the ninth character, where V and Y both count.
    EXPECT_EQ(GroupLetter(QStringLiteral("  G")), QLatin1Char('G'));
    EXPECT_EQ(GroupLetter(QStringLiteral("G")), QLatin1Char(' '));
    EXPECT_EQ(WithGroupLetter(QString(), QLatin1Char('F')), QStringLiteral("  F"));
    EXPECT_EQ(WithGroupLetter(QStringLiteral("abGdefghij"), QLatin1Char(' ')), QStringLiteral("ab defghij"));
    EXPECT_TRUE(HasCalculationWorkbook(QStringLiteral("        V ")));
    EXPECT_TRUE(HasCalculationWorkbook(QStringLiteral("        Y")));
    EXPECT_FALSE(HasCalculationWorkbook(QStringLiteral("        X")));
    EXPECT_FALSE(HasCalculationWorkbook(QStringLiteral("V")));
}

TEST(Rounding, MinutePriceDigitsFollowSharedRoundedMinute)
{
    // For 0 to 4 the digits are 2 minus the setting, so 3 gives -1 and rounds to tens. Values
    // outside that range give 0 digits.
    const int cases[][2] = {{0, 2}, {1, 1}, {2, 0}, {3, -1}, {4, -2}, {5, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetNbDecRoundedPriceInMinutes(c[0]), c[1]) << c[0];
}

TEST(Rounding, UnitPricesFollowArrondiWordAutoRoundingAndTheNudge)
{
    // ArrondiWord 2, 3 and 4 round to tenths, units and tens; 9 rounds to millions, unless price
    // groups are on, which give two decimals. With 10, AutoRounding decides: at 0 the cases keep
    // six significant digits, 12345.678 becoming 12345.7, and at 4 two of them, 55.5 becoming 56.
    // The nudge settles halves: without it 2.5 goes to the even 2, with it to 3, and 1.005, which
    // a double holds slightly too low, still reaches 1.01.
    const struct {
        int arrondi, autoRounding;
        bool groups, nudged;
        double price, expected;
    } cases[] = {
        {4, 0, false, true, 1234.5, 1230},
        {9, 0, false, true, 1499999, 1000000},
        {9, 0, true, true, 1499999.129, 1499999.13},
        {10, 3, true, true, 1234.567, 1234.57},
        {0, 0, false, true, 1.005, 1.01},
        {-3, 0, false, true, 1.005, 1.01},
        {2, 0, false, true, 1.25, 1.3},
        {11, 0, false, true, 1.239, 1.24},
        {10, 0, false, true, 9999.994, 9999.99},
        {10, 0, false, true, 12345.678, 12345.7},
        {10, 0, false, true, -12345.678, -12345.7},
        {10, 4, false, true, 0.555, 0.56},
        {10, 4, false, true, 55.5, 56},
        {10, 5, false, true, 0.55, 0.6},
        {10, 6, false, true, 123456.7, 123456.7},
        {10, 11, false, true, 1234567800000, 1234568000000},
        {10, 0, false, true, 5123456789, 5123460000},
        {10, 12, false, true, 1e10 + 6, 1e10 + 10},
        {10, 17, false, true, 0.55, 0.6},
        {10, 18, false, true, 0.555, 0.56},
        {3, 0, false, false, 2.5, 2},
        {3, 0, false, true, 2.5, 3},
        {3, 0, false, false, 3.5, 4},
        {4, 0, false, false, 25, 20},
    };
    for (const auto& c : cases) {
        UnitPriceRounding rounding;
        rounding.ArrondiWord = c.arrondi;
        rounding.AutoRounding = c.autoRounding;
        rounding.PriceGroups = c.groups;
        EXPECT_DOUBLE_EQ(RoundPricePerUnit(rounding, c.price, c.nudged), c.expected)
            << c.arrondi << " " << c.autoRounding << " " << c.price;
    }
}
