/*
 * Turns a task's minute lines into the nine printed values of each row. Lines are grouped into row
 * spans, each span is summed with terms taken from the layout, and the row sums become first-pass
 * values rounded against a running total. The scale factor comes from the sum of those values and
 * is applied before a row's value is split over the columns. Nothing is kept between calls, so the
 * caller hands each result to the next step.
 */
#include "printing/BreakdownValues.h"

#include "platform/dao/Error.h"
#include "startup/GeneralUtilities.h"

namespace reports {

namespace {

constexpr int SubscriptOutOfRange = 9;
constexpr qsizetype GroupMarkerPosition = 2; // character 3 of FreeField

QChar GroupMarker(const BreakdownLine& line)
{
    return line.FreeField.size() > GroupMarkerPosition ? line.FreeField[GroupMarkerPosition] : QLatin1Char(' ');
}

std::size_t KindIndex(int kind)
{
    if (kind < 0 || kind >= BreakdownKindCount)
        dao::Fail(SubscriptOutOfRange);
    return std::size_t(kind);
}

} // namespace

// The add-ons are percentages of a cost of 100, the mark-up a percentage of cost plus add-ons;
// each is then expressed as a part of the final price. With add-ons of 10 and 10 and a mark-up of
// 25, base is 120 and gross 150: the shares are 0.067, 0.067 and 0.2, and two thirds remain for
// the kind lists.
BreakdownShares BreakdownSharesOf(const BreakdownLayout& layout)
{
    const double base = 100 + layout.AddOnPercent1 + layout.AddOnPercent2;
    const double gross = base * (1 + layout.MarkupPercent / 100);
    if (gross == 0)
        return {};
    return {layout.AddOnPercent1 / gross, layout.AddOnPercent2 / gross, (gross - base) / gross};
}

bool BreakdownLine::StartsGroup() const
{
    const QChar marker = GroupMarker(*this);
    return marker == QLatin1Char('G') || marker == QLatin1Char('F');
}

// F opens a row and never continues one; G continues a row opened by G or F, and opens its own
// after an unmarked line. Markers F, G, G, blank, G, F give the spans 0-2, 3-3, 4-4 and 5-5.
std::vector<BreakdownRowSpan> FormBreakdownRows(const std::vector<BreakdownLine>& lines)
{
    std::vector<BreakdownRowSpan> rows;
    for (std::size_t first = 0; first < lines.size();) {
        std::size_t last = first;
        if (lines[first].StartsGroup())
            while (last + 1 < lines.size() && GroupMarker(lines[last + 1]) == QLatin1Char('G'))
                ++last;
        rows.push_back({first, last});
        first = last + 1;
    }
    return rows;
}

BreakdownTerms BreakdownTermsOf(const BreakdownLayout& layout, const KindCoefficients& supplyCoeffs,
                                const KindCoefficients& timeCoeffs)
{
    BreakdownTerms terms;
    terms.SupplyKindList = layout.SupplyKindList();
    terms.LabourKindList = layout.LabourKindList();
    terms.SupplyKindCoeffs = supplyCoeffs;
    terms.TimeKindCoeffs = timeCoeffs;
    terms.SplitPercent = layout.SplitPercent;
    terms.Shares = BreakdownSharesOf(layout);
    terms.UseLineSellingPrices = layout.UseLineSellingPrices;
    terms.FitToTaskPrice = layout.FitToTaskPrice;
    return terms;
}

BreakdownRowSums SumBreakdownRow(const std::vector<BreakdownLine>& lines, const BreakdownRowSpan& row,
                                 const BreakdownTerms& terms)
{
    BreakdownRowSums sums;
    for (std::size_t i = row.First; i <= row.Last; ++i) {
        const BreakdownLine& line = lines[i];
        // Both kinds are checked before the unpriced test, so a bad kind number fails even on a
        // line that adds nothing.
        const std::size_t supplyKind = KindIndex(line.SupplyKind);
        const std::size_t timeKind = KindIndex(line.TimeKind);
        if (line.Unpriced()) {
            sums.UnpricedLines.push_back(line.LineNumber);
            continue;
        }
        const double supply = line.TotalSupply * terms.SupplyKindCoeffs[supplyKind];
        const double labour = line.TotalAmountForTime * terms.TimeKindCoeffs[timeKind];
        sums.Supply += supply;
        sums.Labour += labour;
        sums.LinePrice += line.LineSellingPrice;
        sums.Lists[std::size_t(terms.SupplyKindList[supplyKind])] += supply;
        sums.Lists[std::size_t(terms.LabourKindList[timeKind])] += labour;
    }
    return sums;
}

std::vector<double> FirstPassValues(const std::vector<BreakdownRowSums>& rows, bool useLineSellingPrices)
{
    std::vector<double> values;
    values.reserve(rows.size());
    double running = 0;
    double shown = 0;
    for (const BreakdownRowSums& row : rows) {
        if (useLineSellingPrices) {
            values.push_back(row.LinePrice);
            continue;
        }
        running += row.Supply + row.Labour;
        // Rounding the running sum carries each row's remainder into the next: three rows of
        // 10.004 give 10.00, 10.01 and 10.00, which add up to 30.01, the rounded whole. The second
        // rounding removes the binary noise of the subtraction.
        const double upToHere = startup::RoundToDecimals(running, 2);
        values.push_back(startup::RoundToDecimals(upToHere - shown, 2));
        shown = upToHere;
    }
    return values;
}

double BreakdownScaleFactor(const BreakdownTerms& terms, double firstPassSum, double forcedSellingPricePerUnit)
{
    if (!terms.FitToTaskPrice || terms.UseLineSellingPrices || firstPassSum == 0)
        return 1;
    return startup::RoundToDecimals(forcedSellingPricePerUnit, 2) / firstPassSum;
}

BreakdownValues BreakdownRowValues(const BreakdownRowSums& sums, double firstPass, const BreakdownTerms& terms,
                                   double scale, double perUnit)
{
    double r = firstPass * scale;
    std::array<double, 4> lists = sums.Lists;
    if (perUnit != 0) {
        r /= perUnit;
        for (double& amount : lists)
            amount /= perUnit;
    }
    BreakdownValues values{};
    values[AddOn1Column] = r * terms.Shares.AddOn1;
    values[AddOn2Column] = r * terms.Shares.AddOn2;
    values[MarkupColumn] = r * terms.Shares.Markup;
    values[RowValueColumn] = r;
    const double total = lists[0] + lists[1] + lists[2] + lists[3];
    if (total == 0)
        return values;
    const double rest = r - values[AddOn1Column] - values[AddOn2Column] - values[MarkupColumn];
    // The list amounts only set proportions of what the shares leave. With r at 150, shares taking
    // 50 and lists of 40 and 40, f is 1.25 and each list shows 50; a split of 20 percent prints
    // the first as 40 and 10.
    const double f = rest / total;
    values[FirstListZeroColumn] = lists[0] * f * (1 - terms.SplitPercent / 100);
    values[SecondListZeroColumn] = lists[0] * f * terms.SplitPercent / 100;
    values[ListOneColumn] = lists[1] * f;
    values[ListTwoColumn] = lists[2] * f;
    values[ListThreeColumn] = lists[3] * f;
    return values;
}

} // namespace reports
