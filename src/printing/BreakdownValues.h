// The values of the price-breakdown listing: the rows a task's minute lines form, and
// how each row's price divides into the four kind lists, two add-ons and a mark-up.
#pragma once

#include "printing/BreakdownLayout.h"

#include <QString>

#include <array>
#include "discounts/NoPriceMarker.h"

#include <cstddef>
#include <vector>

namespace reports {

// The parts of a row's value that go to the add-ons and the mark-up.
struct BreakdownShares {
    double AddOn1 = 0;
    double AddOn2 = 0;
    double Markup = 0;
};
BreakdownShares BreakdownSharesOf(const BreakdownLayout& layout);

// A minute line as the listing reads it.
struct BreakdownLine {
    int LineNumber = 0;
    QString Description;
    QString Unit;
    double Quantity = 0;
    double PricePerUnit = 0;
    double TotalCost = 0;
    double TotalSupply = 0;
    double TotalAmountForTime = 0;
    int SupplyKind = 0;
    int TimeKind = 0;
    double LineSellingPrice = 0;
    double FreeDouble2 = 0;
    QString FreeField = QString(10, QLatin1Char(' '));

    // "G" or "F" at character 3 of FreeField.
    bool StartsGroup() const;
    bool Unpriced() const { return discounts::IsNoPriceMarker(PricePerUnit); }
};

// Lines First to Last of a task, printed as one row.
struct BreakdownRowSpan {
    std::size_t First = 0;
    std::size_t Last = 0;
};
std::vector<BreakdownRowSpan> FormBreakdownRows(const std::vector<BreakdownLine>& lines);

// The printed values, in the order of their columns.
enum BreakdownColumn : std::size_t {
    FirstListZeroColumn,
    SecondListZeroColumn,
    ListOneColumn,
    ListTwoColumn,
    ListThreeColumn,
    AddOn1Column,
    AddOn2Column,
    MarkupColumn,
    RowValueColumn,
    BreakdownColumnCount
};
using BreakdownValues = std::array<double, BreakdownColumnCount>;

using KindCoefficients = std::array<double, BreakdownKindCount>;

// What the listing needs to work out a task's rows.
struct BreakdownTerms {
    std::array<int, BreakdownKindCount> SupplyKindList{};
    std::array<int, BreakdownKindCount> LabourKindList{};
    KindCoefficients SupplyKindCoeffs{};
    KindCoefficients TimeKindCoeffs{};
    double SplitPercent = 0;
    BreakdownShares Shares;
    bool UseLineSellingPrices = false;
    bool FitToTaskPrice = false;
};
BreakdownTerms BreakdownTermsOf(const BreakdownLayout& layout, const KindCoefficients& supplyCoeffs,
                                const KindCoefficients& timeCoeffs);

// The sums of one row's priced lines.
struct BreakdownRowSums {
    double Supply = 0;
    double Labour = 0;
    double LinePrice = 0;
    std::array<double, 4> Lists{};
    std::vector<int> UnpricedLines; // line numbers left out of the sums
};
// Throws dao::Error 9 for a kind number outside 0 to 99.
BreakdownRowSums SumBreakdownRow(const std::vector<BreakdownLine>& lines, const BreakdownRowSpan& row,
                                 const BreakdownTerms& terms);

// The rows' parts of the first pass: each row's V, or its S + M rounded to cents on the
// running sum, so that the rows add up to their whole sum rounded as the task's price is.
std::vector<double> FirstPassValues(const std::vector<BreakdownRowSums>& rows, bool useLineSellingPrices);

// The task's factor from its first-pass sum (already per unit when the task is priced by
// total): its forced unit price over the sum; 1 when the sum is 0 or the price is not fitted.
double BreakdownScaleFactor(const BreakdownTerms& terms, double firstPassSum, double forcedSellingPricePerUnit);

// The nine values of a row of first-pass value `firstPass`; `perUnit` divides the sums by the
// task's quantity first (0: no division).
BreakdownValues BreakdownRowValues(const BreakdownRowSums& sums, double firstPass, const BreakdownTerms& terms,
                                   double scale, double perUnit);

} // namespace reports
