// The arithmetic of one minute line: its preparation (level quantities, field
// defaults and bounds), its costs and selling price, and the rounding rules of
// unit and minute selling prices. Plain values in and out; no window and no
// database, so that the recalculation run and the minute's current line share
// one rule.
#pragma once

#include "startup/WindowSlots.h"

#include <QString>

#include <array>

namespace minute {

using KindTable = std::array<double, startup::KindCount>;

// The per-estimate tables a costing reads, indexed by kind or currency 0..99.
struct CostingTables {
    KindTable CurrencyRates{};         // by currency; currency 0 applies no rate
    KindTable HoursRateUnitsPerHour{}; // by labour kind
    KindTable HoursRateBaseValues{};   // by labour kind, in the estimate's currency
    KindTable SupplyKindCoeffs{};      // by supply kind
    KindTable TimeKindCoeffs{};        // by labour kind
    std::array<QString, startup::KindCount> HoursRateUnitNames;
};

// The estimate options the preparation and the costing read.
struct CostingOptions {
    bool PrecisionAsDisplayed = false; // inputs and intermediate results rounded as displayed
    bool PriceGroups = false;          // bit 0x2000 of EnvirWord
    bool CalcReallyEverything = false;
    bool ThereAreRowInColsShown = false; // kinds shown as columns: no defaults applied
    int PriceDigits = 2;                 // GetNbDecRoundedPriceInMinutes
    int QuantityDigits = 2;              // GetNbDecRoundedQtyInMinutes
    int TheDefaultCurrency = 0;
    int TheDefaultMaterialKind = 0;
    int TheDefaultWorkForceKind = 0;
};

// The fields of a Minute record the calculation reads and writes, as stored.
struct MinuteLine {
    double Quantity = 0;
    double PricePerUnit = 0;
    int LocalDouble = 0; // currency number
    int SupplyKind = 0;
    double PriceOff = 0; // discount in percent
    double CoeffOnPrice = 1;
    double TimePerUnit = 0;
    int TimeKind = 0;
    double CoeffOnTime = 1;
    QString TimeUnit;
    bool TimeUnitIsNull = false;
    QString FreeField; // ten status characters
    bool FreeDouble2IsNull = false;
    double FreeDouble2 = 0; // forced unit selling price: 0 none, -1 forced to zero
    double TotalSupply = 0;
    double TotalTime = 0;
    double TotalAmountForTime = 0;
    double TotalCost = 0;
    double KSPForSupply = 1;
    double KSPForTime = 1;
    double LineSellingPrice = 0;
    double FreeDouble1 = 0; // computed unit selling price
};

// Which fields of a MinuteLine a step changed and must be written back.
enum LineField : unsigned {
    FieldQuantity = 1u << 0,
    FieldSupplyKind = 1u << 1,
    FieldLocalDouble = 1u << 2,
    FieldTimeKind = 1u << 3,
    FieldFreeField = 1u << 4,
    FieldFreeDouble2 = 1u << 5,
    FieldPriceOff = 1u << 6,
    FieldCosts = 1u << 7, // the costing's results, unit columns included
    FieldTimeUnit = 1u << 8,
};

// The nine level quantities of a minute's level structure (level and factor
// columns). One per minute; a new minute starts a new one.
class LevelStructure {
public:
    // The quantity of a line of `level` with its own `quantity` and `factor`:
    // derived from the level above for any line of the structure but its base
    // line, else the line's own quantity. Sets `derived` when it was derived.
    double Next(double level, double quantity, double factor, bool& derived);
    // A forced-price correction negated the line just handed out.
    void NegateLast();

private:
    std::array<double, 10> quantities_{};
    int baseLevel_ = 0;
    int previousLevel_ = 0;
    int lastLevel_ = 0;
    bool reset_ = true;
};

// Group letter at position 3 of FreeField, blank when the text is shorter.
QChar GroupLetter(const QString& freeField);
// FreeField with its group letter replaced.
QString WithGroupLetter(const QString& freeField, QChar letter);
// Workbook kind at position 9 marks a calculation workbook ("V" or "Y").
bool HasCalculationWorkbook(const QString& freeField);

// The prepared values a costing reads (from the line, after its corrections).
struct LineInputs {
    double Quantity = 0;
    double Price = 0;
    double Discount = 0;
    int Currency = 0;
    int SupplyKind = 0;
    double SupplyCoeff = 1;
    double TimePerUnit = 0;
    int LabourKind = 0;
    QString UnitName;
    double LabourCoeff = 1;
};

// A kind or currency number outside 0..99 becomes 0.
int KindInRange(int number);

// Supply fields of a costed line: price, supply kind, discount, currency with
// the defaults, supply coefficient and time per unit. Out-of-range kinds and
// defaults are corrected in `line`; returns the fields corrected.
unsigned PrepareSupplyInputs(MinuteLine& line, const CostingOptions& options, LineInputs& inputs);
// Labour fields: labour kind with its default, unit name, labour coefficient.
unsigned PrepareLabourInputs(MinuteLine& line, const CostingOptions& options, const CostingTables& tables,
                             LineInputs& inputs);
// A line's supply or labour coefficient as every costing and unit value
// reads it: rounded to 4 decimals when precise, 0 counting as 1.
double LineCoefficient(double stored, bool precisionAsDisplayed);
// A discount the run asks about (below 0 or above 99.99).
bool DiscountOutOfRange(double discount);

// The results of one costed line.
struct LineCost {
    double S = 0, Su = 0; // supply total and unit supply cost
    double H = 0, Hu = 0; // hours and hours per unit
    double M = 0, Mu = 0; // labour total and unit labour cost
    double C = 0;         // line cost
    double KS = 0, KT = 0;
    double V = 0, Vu = 0; // selling total and unit selling price
    bool Forced = false;  // a forced price (f not 0 before -1 became 0)
    bool ForcedToZero = false;
};

// Costs one prepared line: supply, hours, labour, cost, forced price, selling
// price. `forcedPrice` is the stored FreeDouble2.
LineCost CostLine(const LineInputs& in, double forcedPrice, const CostingTables& tables, const CostingOptions& options);

// True when the stored results of `line` differ from `cost`.
bool CostChanged(const MinuteLine& line, const LineCost& cost);
// True when StoreCost would change a field of `line` (the coefficients
// compared as the single-precision fields hold them).
bool StoreWouldChange(const MinuteLine& line, const LineCost& cost, const LineInputs& in);
// Writes the results into `line` (the coefficients and selling price are 0
// for a line without price, time and selling price).
void StoreCost(MinuteLine& line, const LineCost& cost, const LineInputs& in);

// Rounding options of unit selling prices of tasks.
struct UnitPriceRounding {
    int ArrondiWord = 0;
    int AutoRounding = 0;
    bool PriceGroups = false; // bit 0x2000 of EnvirWord: always two decimals
};

// Decimal places of minute selling prices for SharedRoundedMinute.
int GetNbDecRoundedPriceInMinutes(int sharedRoundedMinute);
// Decimal places of a unit selling price of `price` by the options.
int UnitPricePlaces(const UnitPriceRounding& rounding, double price);
// A task's unit selling price rounded by the options; nudged rounds halves
// away from zero (RoundToDecimals), else halves go to even.
double RoundPricePerUnit(const UnitPriceRounding& rounding, double price, bool nudged);
// A task's cost per unit as its row shows it: at the cent where the options round unit prices
// (ArrondiWord 1 to 10), so that its quantity times the unit shown is its total.
double ShownUnitCost(int arrondiWord, double unit);

} // namespace minute
