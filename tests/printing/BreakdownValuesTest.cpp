/*
 * Checks the arithmetic that turns an estimate's lines into the columns of a breakdown row. Lines
 * are first grouped into rows, each row is summed under the terms of a layout, a first pass rounds
 * the row values to cents, and the last step spreads each value over lists, add-ons and markup.
 * The helpers build lines and terms with coefficients of 1, so that the expected amounts can be
 * worked out by hand.
 */
#include "printing/BreakdownLayout.h"
#include "printing/BreakdownValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace reports;

// The group marker is the third character of the free field, hence the two spaces before F or G in
// the calls; the field is padded to ten characters.
BreakdownLine Line(double supply, double labour, int supplyKind = 1, int timeKind = 1, const char* freeField = "")
{
    BreakdownLine line;
    line.TotalSupply = supply;
    line.TotalAmountForTime = labour;
    line.TotalCost = supply + labour;
    line.SupplyKind = supplyKind;
    line.TimeKind = timeKind;
    line.FreeField = QString::fromLatin1(freeField).leftJustified(10, QLatin1Char(' '));
    return line;
}

BreakdownTerms DefaultTerms()
{
    KindCoefficients ones;
    ones.fill(1);
    return BreakdownTermsOf(DefaultBreakdownLayout(), ones, ones);
}

// Treats all the lines as one row. The span includes its last index, so the list must not be
// empty, or size() - 1 would wrap round. With perUnit 0 the amounts stay undivided.
BreakdownValues ValuesOf(const std::vector<BreakdownLine>& lines, const BreakdownTerms& terms, double scale = 1,
                         double perUnit = 0)
{
    const BreakdownRowSums sums = SumBreakdownRow(lines, {0, lines.size() - 1}, terms);
    return BreakdownRowValues(sums, FirstPassValues({sums}, terms.UseLineSellingPrices).front(), terms, scale, perUnit);
}

void ExpectCents(const BreakdownValues& values, const std::array<double, BreakdownColumnCount>& cents)
{
    for (std::size_t c = 0; c < BreakdownColumnCount; ++c)
        EXPECT_NEAR(values[c], cents[c], 0.005) << "column " << c;
}

// Supply 100 in list 3 and labour 50 in list 0 with the default 45/10/5/7.
TEST(BreakdownValues, TheWorkedCaseSplitsTheRowValueIntoListsAddOnsAndMarkup)
{
    const BreakdownTerms terms = DefaultTerms();
    EXPECT_NEAR(terms.Shares.AddOn1, 0.0813, 0.0001);
    EXPECT_NEAR(terms.Shares.AddOn2, 0.0406, 0.0001);
    EXPECT_NEAR(terms.Shares.Markup, 0.0654, 0.0001);
    // The price is built as 1.15 * 1.07 = 1.2305 times the cost, so the add-ons take 0.10 / 1.2305
    // and 0.05 / 1.2305 of the 150, and the markup 0.07 / 1.07. The remaining 121.90 is shared 100
    // to 50: 81.27 for supplies and 40.63 for labour, of which 45% is 18.29 and the rest 22.35.
    ExpectCents(ValuesOf({Line(100, 50)}, terms), {22.35, 18.29, 0, 0, 81.27, 12.19, 6.10, 9.81, 150});
    // Per unit of a task priced by its total of 3.
    ExpectCents(ValuesOf({Line(100, 50)}, terms, 1, 3), {7.45, 6.10, 0, 0, 27.09, 4.06, 2.03, 3.27, 50});
}

TEST(BreakdownValues, GroupsRunFromTheirMarkerOverTheFollowingGLines)
{
    const std::vector<BreakdownLine> lines{Line(1, 0, 1, 1, "  F"), Line(2, 0, 1, 1, "  G"), Line(3, 0, 1, 1, "  G"),
                                           Line(4, 0),           Line(5, 0, 1, 1, "  G"), Line(6, 0, 1, 1, "  G")};
    const std::vector<BreakdownRowSpan> rows = FormBreakdownRows(lines);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].First, 0u);
    EXPECT_EQ(rows[0].Last, 2u);
    EXPECT_EQ(rows[1].First, 3u);
    EXPECT_EQ(rows[1].Last, 3u);
    EXPECT_EQ(rows[2].First, 4u) << "a G line starts a group of its own";
    EXPECT_EQ(rows[2].Last, 5u);
    EXPECT_EQ(SumBreakdownRow(lines, rows[0], DefaultTerms()).Supply, 6);
}

TEST(BreakdownValues, TheScaleFactorFitsTheForcedPriceAndIsOneWithoutASum)
{
    BreakdownTerms terms = DefaultTerms();
    struct Case {
        bool fit, linePrices;
        double sum, price, want;
    };
    // In the last case the price is rounded to cents first: 99.999 becomes 100, and 100 / 80 is
    // 1.25. A sum of 0 gives 1 instead of a division by zero, and line selling prices switch the
    // fitting off.
    for (const Case& c : {Case{false, false, 100, 120, 1}, Case{true, false, 100, 120, 1.2},
                          Case{true, false, 0, 120, 1}, Case{true, true, 100, 120, 1}, Case{true, false, 80, 99.999, 1.25}}) {
        terms.FitToTaskPrice = c.fit;
        terms.UseLineSellingPrices = c.linePrices;
        EXPECT_DOUBLE_EQ(BreakdownScaleFactor(terms, c.sum, c.price), c.want) << c.fit << c.linePrices << c.sum;
    }
}

TEST(BreakdownValues, LinePricesWithoutCostsLeaveTheListColumnsEmpty)
{
    BreakdownTerms terms = DefaultTerms();
    terms.UseLineSellingPrices = true;
    BreakdownLine line = Line(0, 0);
    line.LineSellingPrice = 200;
    const BreakdownValues values = ValuesOf({line}, terms);
    // The add-ons and the markup still take their shares of 200, but without costs there is
    // nothing to divide the rest among the lists by.
    ExpectCents(values, {0, 0, 0, 0, 0, 16.25, 8.13, 13.08, 200});
}

TEST(BreakdownValues, AnUnpricedLineIsLeftOutOfTheSumsAndNamed)
{
    // The huge amount would show at once in the sums if the line were counted.
    BreakdownLine unpriced = Line(999999999.99, 0);
    unpriced.PricePerUnit = discounts::NoPriceMarker;
    unpriced.LineNumber = 2;
    const std::vector<BreakdownLine> lines{Line(100, 50, 1, 1, "  F"), unpriced};
    const BreakdownRowSums sums = SumBreakdownRow(lines, {0, 1}, DefaultTerms());
    EXPECT_EQ(sums.Supply, 100);
    EXPECT_EQ(sums.UnpricedLines, std::vector<int>{2});
    EXPECT_EQ(FirstPassValues({sums}, false), std::vector<double>{150});
}

// Rows rounded one by one would add up to a cent more or less than the task's price: each
// row is rounded on the running sum, and the rows add up to the whole sum rounded.
TEST(BreakdownValues, RowsAddUpToTheirSumRoundedToCents)
{
    const BreakdownTerms terms = DefaultTerms();
    struct Case {
        std::vector<double> rows;
        double total;
    };
    // For 1.006 the running sums 1.006, 2.012 and 3.018 round to 1.01, 2.01 and 3.02, so the rows
    // are 1.01, 1.00 and 1.01. Rounded one by one they would make 3.03.
    for (const Case& c : {Case{{1.006, 1.006, 1.006}, 3.02}, Case{{18.9611, 18.9611, 18.9611}, 56.88},
                          Case{{0.004, 0.004, 0.004}, 0.01}, Case{{10.125, 20.5}, 30.63}}) {
        std::vector<BreakdownRowSums> sums;
        for (const double value : c.rows)
            sums.push_back(SumBreakdownRow({Line(value, 0)}, {0, 0}, terms));
        const std::vector<double> values = FirstPassValues(sums, false);
        ASSERT_EQ(values.size(), c.rows.size());
        double total = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], c.rows[i], 0.01) << i;
            EXPECT_NEAR(values[i] * 100, std::round(values[i] * 100), 1e-9) << "cents";
            total += values[i];
        }
        EXPECT_NEAR(total, c.total, 1e-9) << c.rows.front();
    }
}

TEST(BreakdownValues, AKindOutsideTheTablesIsAnError)
{
    // Supply kind 100 lies just past the last kind, 99; the next line tries a labour kind below 0.
    EXPECT_THROW(SumBreakdownRow({Line(1, 1, 100)}, {0, 0}, DefaultTerms()), std::exception);
    EXPECT_THROW(SumBreakdownRow({Line(1, 1, 1, -1)}, {0, 0}, DefaultTerms()), std::exception);
}

} // namespace
