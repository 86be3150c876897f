// The rounding page's rules: which displayed decimals a rounding allows and the
// samples of a quantity and a price under the chosen options.
#pragma once

#include <QString>
#include <QStringList>

namespace options {

// Rounding done in the bordereau (QteBord, Rounded) or in the minutes (QteMin, RoundedMinute).
enum class RoundingMode { Bordereau, Minute };

inline constexpr int QuantityOptionCount = 7;
inline constexpr int BordereauPriceOptionCount = 11; // Rounded(0..10), 0 never kept
inline constexpr int MinutePriceOptionCount = 5;
inline constexpr int AutoRoundingItem = 10; // Rounded(10): the rounding of the AutoRounding list

// Decimals kept by quantity option `option` (0..6) of `mode`.
int QuantityDecimals(RoundingMode mode, int option);
// The option of the other mode that keeps as many decimals.
int MatchingQuantityOption(RoundingMode from, int option);
// Entries of ShowDecQty: the option's decimals up to 6.
QStringList QuantityDecimalChoices(RoundingMode mode, int quantityOption);
// Entries of ShowDecPrice ("0", "1", "2" from the fewest allowed); price option
// Rounded(1..10) in bordereau mode, RoundedMinute(0..4) in minute mode.
QStringList PriceDecimalChoices(RoundingMode mode, int quantityOption, int priceOption);

// 1234567.89 rounded as the price option rounds it.
double PriceSample(RoundingMode mode, int priceOption);
// The quantity sample of an option (12.345678 for the 6-decimal option).
double QuantitySample(RoundingMode mode, int quantityOption);

// Formats of the samples by the text of ShowDecPrice / ShowDecQty.
QString PriceFormat(const QString& decimals);
QString QuantityFormat(const QString& decimals);
// `value` through `format` with the system's separators.
QString SampleText(double value, const QString& format);

} // namespace options
