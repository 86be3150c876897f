/*
 * Costs one stored minute line and sums the lines of a task. The caller's recordset is positioned
 * on the line, its fields are copied into a MinuteLine, the supply and labour inputs are prepared
 * from that copy, and the cost goes back to the same record. The record is written in one place at
 * the very end, so a refused line keeps its stored values. The totals come from a separate query
 * on the Minute table and see only what has been written there.
 */
#include "estimate/minute/MinuteLineRecalc.h"

#include "startup/MinuteFieldDictionary.h"
#include "startup/Globals.h"

#include <algorithm>
#include <utility>

namespace minute {

namespace {

constexpr double LowestLineCoefficient = 0.1;
constexpr double HighestLineCoefficient = 5;

// Both bounds are allowed: 0.1 and 5 pass, 0.05 and 5.5 are refused.
bool LineCoefficientOutOfRange(double coefficient)
{
    return coefficient < LowestLineCoefficient || coefficient > HighestLineCoefficient;
}

double Number(const dao::Recordset& r, const char* field)
{
    return r(QLatin1String(field)).Value().toDouble();
}

int Kind(const dao::Recordset& r, const char* field)
{
    // The clamp comes before the cast because converting a double beyond the range of int is
    // undefined. A stored 2.7 becomes 2, and 1e12 reaches KindInRange as 100.
    return KindInRange(int(std::clamp(Number(r, field), -1.0, 100.0)));
}

MinuteLine ReadLine(const dao::Recordset& r)
{
    MinuteLine line;
    line.Quantity = Number(r, "Quantity");
    line.PricePerUnit = Number(r, "PricePerUnit");
    line.LocalDouble = Kind(r, "LocalDouble");
    line.SupplyKind = Kind(r, "SupplyKind");
    line.PriceOff = Number(r, "PriceOff");
    line.CoeffOnPrice = Number(r, "CoeffOnPrice");
    line.TimePerUnit = Number(r, "TimePerUnit");
    line.TimeKind = Kind(r, "TimeKind");
    line.CoeffOnTime = Number(r, "CoeffOnTime");
    // Null is kept apart from the text, since toString() gives an empty string for a null and for
    // an empty unit alike.
    line.TimeUnitIsNull = r(QStringLiteral("TimeUnit")).Value().isNull();
    line.TimeUnit = r(QStringLiteral("TimeUnit")).Value().toString();
    line.FreeField = r(QStringLiteral("FreeField")).Value().toString();
    line.FreeDouble2IsNull = r(QStringLiteral("FreeDouble2")).Value().isNull();
    line.FreeDouble2 = Number(r, "FreeDouble2");
    line.TotalSupply = Number(r, "TotalSupply");
    line.TotalTime = Number(r, "TotalTime");
    line.TotalAmountForTime = Number(r, "TotalAmountForTime");
    line.TotalCost = Number(r, "TotalCost");
    line.KSPForSupply = Number(r, "KSPForSupply");
    line.KSPForTime = Number(r, "KSPForTime");
    line.LineSellingPrice = Number(r, "LineSellingPrice");
    line.FreeDouble1 = Number(r, "FreeDouble1");
    return line;
}

void WriteLine(dao::Recordset& r, const MinuteLine& line, const LineCost& cost, const UnitCostFields& units)
{
    // Only these fields and the unit costs are saved. A change made to another member of `line`,
    // such as PricePerUnit or CoeffOnTime, is lost unless it is added here. TimeUnit is cut to 10
    // characters.
    const std::pair<const char*, QVariant> fields[] = {
        {"Quantity", line.Quantity},
        {"SupplyKind", line.SupplyKind},
        {"LocalDouble", line.LocalDouble},
        {"TimeKind", line.TimeKind},
        {"PriceOff", line.PriceOff},
        {"TimeUnit", line.TimeUnit.left(10)},
        {"TotalSupply", line.TotalSupply},
        {"TotalTime", line.TotalTime},
        {"TotalAmountForTime", line.TotalAmountForTime},
        {"TotalCost", line.TotalCost},
        {"KSPForSupply", line.KSPForSupply},
        {"KSPForTime", line.KSPForTime},
        {"FreeDouble1", line.FreeDouble1},
        {"LineSellingPrice", line.LineSellingPrice},
    };
    r.Edit();
    for (const auto& [name, value] : fields)
        r(QLatin1String(name)).setValue(value);
    // A column that is not shown has field 0, which the test skips; without it the cost would
    // overwrite the record's first field.
    for (const auto& [field, value] :
         {std::pair{units.Supply, cost.Su}, std::pair{units.Labour, cost.Mu}, std::pair{units.Time, cost.Hu}})
        if (field >= startup::FirstUserColumnSlot)
            r(field).setValue(value);
    r.Update();
}

} // namespace

int GetNbDecRoundedQtyInMinutes(int roundedQtyInMinute)
{
    // The setting is an index, not a number of decimals: 0 gives 3 decimals, 3 gives 0, 4 gives 4,
    // and a value outside 0..5 gives 6.
    static constexpr int Decimals[] = {3, 2, 1, 0, 4, 5};
    return roundedQtyInMinute >= 0 && roundedQtyInMinute <= 5 ? Decimals[roundedQtyInMinute] : 6;
}

CostingTables CostingTablesOf(int slot)
{
    const auto& e = startup::G().Estimates;
    // `slot` is not checked: a negative one would turn into a huge index, so the caller must pass
    // an existing slot.
    const auto s = std::size_t(slot);
    CostingTables tables;
    tables.CurrencyRates = e.CurrencyRates[s];
    tables.HoursRateUnitsPerHour = e.HoursRateUnitsPerHour[s];
    tables.HoursRateBaseValues = e.HoursRateBaseValues[s];
    tables.SupplyKindCoeffs = e.SupplyKindCoeffs[s];
    tables.TimeKindCoeffs = e.TimeKindCoeffs[s];
    tables.HoursRateUnitNames = e.HoursRateUnitNames[s];
    return tables;
}

LineRecalcResult RecalculateMinuteLine(dao::Recordset& table, const QString& key, int lineNumber,
                                       const CostingTables& tables, const CostingOptions& options,
                                       const UnitCostFields& units)
{
    // Seek makes the found line the current record, which both ReadLine and WriteLine then work
    // on; nothing in between may move `table`.
    table.Seek("=", {key, lineNumber});
    if (table.NoMatch())
        return LineRecalcResult::LineMissing;
    MinuteLine line = ReadLine(table);
    if (DiscountOutOfRange(line.PriceOff))
        return LineRecalcResult::DiscountOutOfRange;
    LineInputs inputs;
    inputs.Quantity = line.Quantity;
    PrepareSupplyInputs(line, options, inputs);
    PrepareLabourInputs(line, options, tables, inputs);
    // The prepared coefficients are tested, not the stored ones, so the test has to follow both
    // preparations.
    if (LineCoefficientOutOfRange(inputs.SupplyCoeff) || LineCoefficientOutOfRange(inputs.LabourCoeff))
        return LineRecalcResult::CoefficientOutOfRange;
    if (line.TimeUnitIsNull)
        line.TimeUnit.clear();
    const LineCost cost = CostLine(inputs, line.FreeDouble2, tables, options);
    StoreCost(line, cost, inputs);
    WriteLine(table, line, cost, units);
    return LineRecalcResult::Recalculated;
}

MinuteTotalsOfTask SumMinuteLines(const dao::Database& estimate, const QString& key, int firstLine, int lastLine)
{
    dao::Recordset sums = estimate.OpenRecordset(
        QStringLiteral("SELECT SUM(TotalSupply), SUM(TotalTime), SUM(TotalAmountForTime) FROM Minute WHERE "
                       "TaskIndex = ? AND LineNumber >= ? AND LineNumber <= ?"),
        {key, std::max(firstLine, 1), lastLine}, dao::dbOpenSnapshot);
    MinuteTotalsOfTask totals;
    if (!sums.EOF_()) {
        totals.PxTotalFo = sums(0).Value().toDouble();
        totals.NbHrsTotal = sums(1).Value().toDouble();
        totals.PxTotalMo = sums(2).Value().toDouble();
    }
    return totals;
}

} // namespace minute
