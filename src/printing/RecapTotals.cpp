/*
 * Sums the lines of one minute into a RecapTotals. ReadRecapMinute seeks the first line asked for,
 * walks forward while key and range still match, and hands each line that fits the marker letter
 * to the supply, labour and user-column adders, which share one totals object. RecapTotals::add
 * then merges such a result into a larger one under a weight. Conversion and rounding happen line
 * by line before summing, so rounding the finished sums instead would give other figures.
 */
#include "printing/RecapTotals.h"

#include "discounts/NoPriceMarker.h"
#include "estimate/minute/LineCosting.h"
#include "platform/dao/Dao.h"
#include "printing/MarkerColours.h"
#include "startup/GeneralUtilities.h"

#include <cmath>

namespace reports {

namespace {

constexpr int FirstUserField = 36;
// The value a formula column stores for a line it cannot calculate.
constexpr double FormulaErrorValue = -0.000123456789;
constexpr double SameNumber = 1e-9;

double NumberOf(dao::Recordset& lines, const QString& field)
{
    return lines(field).Value().toDouble();
}

int KindOf(dao::Recordset& lines, const QString& field)
{
    return minute::KindInRange(lines(field).Value().toInt());
}

bool CountsAsMarked(QChar letter, const QString& freeField)
{
    return letter == QLatin1Char(' ') || MarkerLetter(freeField) == letter;
}

void AddSupply(dao::Recordset& lines, const RecapRates& rates, RecapTotals& totals)
{
    const double quantity = NumberOf(lines, QStringLiteral("Quantity"));
    const double price = NumberOf(lines, QStringLiteral("PricePerUnit"));
    // The early return leaves out the line's quantity as well as its amount. Its labour and user
    // columns still count, since ReadRecapMinute calls those adders separately.
    if (discounts::IsNoPriceMarker(price)) {
        ++totals.UnpricedLines;
        return;
    }
    const double coefficient = NumberOf(lines, QStringLiteral("CoeffOnPrice"));
    // A coefficient of 0 counts as 1: 3 units at 10 give 30, not 0.
    double amount = quantity * price * (coefficient == 0 ? 1 : coefficient);
    // A currency below 1 leaves the amount unconverted.
    if (const int currency = lines(QStringLiteral("LocalDouble")).Value().toInt(); currency >= 1)
        amount *= rates.CurrencyRates[std::size_t(minute::KindInRange(currency))];
    // Rounding comes before the discount, so the net amount can keep more decimals: 10.01 less 5 %
    // adds 9.5095.
    amount = startup::RoundToDecimals(amount, 2);
    const double net = amount - amount * NumberOf(lines, QStringLiteral("PriceOff")) / 100;
    double forced = NumberOf(lines, QStringLiteral("FreeDouble2"));
    // A stored -1 weighs the same as 0, so it cannot pull the weighted sum down.
    if (forced == -1)
        forced = 0;
    const auto kind = std::size_t(KindOf(lines, QStringLiteral("SupplyKind")));
    totals.SupplyAmount[kind] += net;
    totals.SupplyQuantity[kind] += quantity;
    totals.SupplyWeighted[kind] += quantity * forced;
}

void AddLabour(dao::Recordset& lines, const RecapRates& rates, RecapTotals& totals)
{
    const auto kind = std::size_t(KindOf(lines, QStringLiteral("TimeKind")));
    const double coefficient = NumberOf(lines, QStringLiteral("CoeffOnTime"));
    const double units = NumberOf(lines, QStringLiteral("Quantity")) * NumberOf(lines, QStringLiteral("TimePerUnit"));
    // The cost below starts from this rounded time, not from the raw product, so time and cost
    // agree line by line.
    const double time =
        startup::RoundToDecimals(units * rates.HoursRateUnitsPerHour[kind] * (coefficient == 0 ? 1 : coefficient), 4);
    totals.LabourTime[kind] += time;
    totals.LabourCost[kind] += startup::RoundToDecimals(time * rates.HoursRateBaseValues[kind], 4);
}

void AddUserColumns(dao::Recordset& lines, const RecapRates& rates, RecapTotals& totals)
{
    for (std::size_t column = 0; column < std::size_t(RecapUserColumns); ++column) {
        if (!rates.UserColumnShown[column])
            continue;
        // Fields are read by ordinal, so the field order of the table matters: column 0 is field
        // 36 and column 59 is field 95.
        const double value = lines(FirstUserField + int(column)).Value().toDouble();
        // An error value only raises the flag; the column's other lines go on being summed.
        if (std::abs(value - FormulaErrorValue) < SameNumber)
            totals.UserError[column] = true;
        else
            totals.UserSum[column] += value;
    }
}

} // namespace

void RecapTotals::add(const RecapTotals& task, double weight)
{
    for (std::size_t kind = 0; kind < SupplyAmount.size(); ++kind) {
        SupplyAmount[kind] += task.SupplyAmount[kind] * weight;
        SupplyQuantity[kind] += task.SupplyQuantity[kind] * weight;
        SupplyWeighted[kind] += task.SupplyWeighted[kind] * weight;
        LabourTime[kind] += task.LabourTime[kind] * weight;
        LabourCost[kind] += task.LabourCost[kind] * weight;
    }
    for (std::size_t column = 0; column < UserSum.size(); ++column) {
        UserSum[column] += task.UserSum[column] * weight;
        // Once raised, the flag stays, whatever the weight, even 0.
        UserError[column] = UserError[column] || task.UserError[column];
    }
    UnpricedLines += task.UnpricedLines;
}

RecapTotals ReadRecapMinute(dao::Recordset& lines, const QString& key, const RecapLineFilter& filter,
                            const RecapRates& rates)
{
    RecapTotals totals;
    const int failure = dao::ErrorNumberOf([&] {
        lines.Seek(QStringLiteral("="), {key, filter.FirstLine});
        if (lines.NoMatch())
            return;
        for (; !lines.EOF_(); lines.MoveNext()) {
            // The index runs by task and then line, so the first foreign key ends the minute, and
            // the first line past the range ends it too.
            if (lines(QStringLiteral("TaskIndex")).Value().toString() != key)
                break;
            if (filter.LastLine > 0 && lines(QStringLiteral("LineNumber")).Value().toInt() > filter.LastLine)
                break;
            if (!CountsAsMarked(filter.Letter, lines(QStringLiteral("FreeField")).Value().toString()))
                continue;
            AddSupply(lines, rates, totals);
            AddLabour(lines, rates, totals);
            AddUserColumns(lines, rates, totals);
        }
    });
    // An error halfway drops the partial sums, so the caller gets empty totals rather than a part
    // of the minute.
    return failure == 0 ? totals : RecapTotals{};
}

} // namespace reports
