/*
 * Works out which decimals the rounding page may offer and how its sample quantity and price look.
 * An option is first brought into range and turned into a number of decimals or a table position;
 * from that come the list entries and the sample value. The text chosen in a list then selects a
 * format, which SampleText applies to the value. The functions keep no state.
 */
#include "options/RoundingSamples.h"

#include "platform/sheet/NumberFormat.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <algorithm>

namespace options {

namespace {

// Indexed by option, not by decimals: option 0 keeps 2 decimals in the bordereau but 3 in the
// minutes. Each row holds 0 to 6 once, which MatchingQuantityOption relies on.
constexpr int BordereauQuantityDecimals[QuantityOptionCount] = {2, 1, 0, 3, 4, 5, 6};
constexpr int MinuteQuantityDecimals[QuantityOptionCount] = {3, 2, 1, 0, 4, 5, 6};
constexpr double QuantitySamples[7] = {12.0, 12.3, 12.34, 12.345, 12.3456, 12.34567, 12.345678};
constexpr double PriceSampleValue = 1234567.89;

// Fewest displayed price decimals allowed, by quantity option (rows) and price
// option (columns: Rounded(1), (2), (3), (4), (5..9), (10)).
constexpr int BordereauFewestPriceDecimals[4][6] = {
    {2, 2, 2, 1, 0, 2},
    {2, 2, 1, 0, 0, 1},
    {2, 1, 0, 0, 0, 0},
    {2, 2, 2, 2, 2, 2},
};
// By QteMin(0..3), (4..6) and RoundedMinute(0..4).
constexpr int MinuteFewestPriceDecimals[5][5] = {
    {2, 2, 2, 2, 1}, {2, 2, 2, 1, 0}, {2, 2, 1, 0, 0}, {2, 1, 0, 0, 0}, {2, 2, 2, 2, 0},
};

// Keeps table indexes valid: -1 becomes 0, and a number past the end becomes the last option.
int ClampOption(int option, int count)
{
    return std::clamp(option, 0, count - 1);
}

} // namespace

int QuantityDecimals(RoundingMode mode, int option)
{
    const int i = ClampOption(option, QuantityOptionCount);
    return mode == RoundingMode::Bordereau ? BordereauQuantityDecimals[i] : MinuteQuantityDecimals[i];
}

// Bordereau option 0 keeps 2 decimals, so it matches minute option 1.
int MatchingQuantityOption(RoundingMode from, int option)
{
    const int decimals = QuantityDecimals(from, option);
    const RoundingMode to = from == RoundingMode::Bordereau ? RoundingMode::Minute : RoundingMode::Bordereau;
    for (int i = 0; i < QuantityOptionCount; ++i)
        if (QuantityDecimals(to, i) == decimals)
            return i;
    return QuantityOptionCount - 1;
}

// A negative option means none is chosen and starts the list at 2; option 6 leaves "6" as the
// single entry.
QStringList QuantityDecimalChoices(RoundingMode mode, int quantityOption)
{
    QStringList choices;
    for (int d = quantityOption < 0 ? 2 : QuantityDecimals(mode, quantityOption); d <= 6; ++d)
        choices << QString::number(d);
    return choices;
}

QStringList PriceDecimalChoices(RoundingMode mode, int quantityOption, int priceOption)
{
    int fewest = 2;
    if (mode == RoundingMode::Bordereau) {
        // Quantity options 3 to 6 share the last row and price options 5 to 9 share column 4.
        // Quantity option 1 with price option 7 reads row 1, column 4, which is 0, so "0", "1" and
        // "2" are offered.
        const int row = std::min(ClampOption(quantityOption, QuantityOptionCount), 3);
        const int p = std::clamp(priceOption, 1, 10);
        const int column = p <= 4 ? p - 1 : p <= 9 ? 4 : 5;
        fewest = BordereauFewestPriceDecimals[row][column];
    } else {
        const int row = std::min(ClampOption(quantityOption, QuantityOptionCount), 4);
        fewest = MinuteFewestPriceDecimals[row][ClampOption(priceOption, MinutePriceOptionCount)];
    }
    QStringList choices;
    for (int d = fewest; d <= 2; ++d)
        choices << QString::number(d);
    return choices;
}

double PriceSample(RoundingMode mode, int priceOption)
{
    // The count falls by one with each option and may go below zero: bordereau option 1 gives 2,
    // option 3 gives 0 and option 5 gives -2.
    const int count = mode == RoundingMode::Bordereau ? 3 - std::clamp(priceOption, 1, 10)
                                                      : 2 - ClampOption(priceOption, MinutePriceOptionCount);
    return startup::RoundToDecimals(PriceSampleValue, count);
}

double QuantitySample(RoundingMode mode, int quantityOption)
{
    // The samples are ordered by decimals, so the option is converted first: bordereau option 0
    // gives 12.34.
    return QuantitySamples[QuantityDecimals(mode, quantityOption)];
}

QString PriceFormat(const QString& decimals)
{
    if (decimals == QLatin1String("0"))
        return QStringLiteral("#,##0");
    if (decimals == QLatin1String("1"))
        return QStringLiteral("#,##0.0");
    return QStringLiteral("#,##0.00");
}

QString QuantityFormat(const QString& decimals)
{
    bool ok = false;
    const int d = decimals.toInt(&ok);
    // Text that is no number, as from an empty list, gets the six-decimal format, as does 6
    // itself.
    if (!ok || d < 0 || d > 5)
        return QStringLiteral("#,##0.000000");
    return d == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(d, QLatin1Char('0'));
}

QString SampleText(double value, const QString& format)
{
    // Only the first character of the separator is used, and a point replaces an empty one, for
    // which at(0) would be out of range.
    const QString separator = startup::G().DecimalSeparator;
    const auto settings =
        sheet::FormatSettings::ForDecimalSeparator(separator.isEmpty() ? QLatin1Char('.') : separator.at(0));
    return sheet::FormatValue(sheet::Value::number(value), format, settings).text;
}

} // namespace options
