
/*
 * Turns the typed figures of a minute line into supply cost, hours, labour cost and selling price.
 * PrepareSupplyInputs runs first, because PrepareLabourInputs reads the time per unit it puts in
 * LineInputs; the quantity is supplied by the caller. CostLine then computes from the inputs and
 * tables without touching the line, and StoreCost writes the result back. LevelStructure carries
 * quantities from one line to the next, so its lines must be passed in order. The last functions
 * choose the decimals of unit prices.
 */
#include "startup/GeneralUtilities.h"

#include "estimate/minute/LineCosting.h"
#include <algorithm>
#include <cmath>

namespace minute {

namespace {

using startup::RoundToDecimals;

constexpr int kGroupLetterPosition = 2;    // position 3 of FreeField
constexpr int kWorkbookKindPosition = 8;   // position 9 of FreeField
constexpr double kHighestDiscount = 99.99; // percent
constexpr double kLastAutoRoundingBound = 1e12;
constexpr int kFewestAutoRoundingPlaces = -6;

double RoundedWhen(bool round, double value, int decimals)
{
    return round ? RoundToDecimals(value, decimals) : value;
}

double RoundHalfToEvenAt(double value, int places)
{
    // nearbyint rounds halves to even in the default rounding mode: 2.5 at 0 places gives 2, and
    // 250 at -2 places becomes 2.5, then 2, then 200. Dividing by a whole power of ten avoids the
    // inexact factor 0.01.
    if (places >= 0) {
        const double scale = std::pow(10.0, places);
        return std::nearbyint(value * scale) / scale;
    }
    const double scale = std::pow(10.0, -places);
    return std::nearbyint(value / scale) * scale;
}

// Places of the magnitude table of AutoRounding: choices 0 to 5 add one
// rounded digit per tenfold price, 6 to 11 per hundredfold, 12 to 17 per
// thousandfold; each choice of a group starts one tenfold lower, the last
// one at one decimal.
int AutoRoundingPlaces(int choice, double magnitude)
{
    // A choice outside the table falls back to two decimals.
    if (choice < 0 || choice > 17)
        return 2;
    const int group = choice / 6;
    const int step = choice % 6;
    const double factor = std::pow(10.0, group + 1);
    double bound = std::pow(10.0, 4 - std::min(step, 4));
    int places = step == 5 ? 1 : 2;
    // For a price of 12345, choice 0 starts at bound 10000 and passes it once, giving 1 place.
    // Choice 5 starts at bound 1 with 1 place and passes five bounds, giving -4, that is tens of
    // thousands. The upper bound also ends the loop for an infinite price.
    while (bound <= kLastAutoRoundingBound && magnitude >= bound) {
        bound *= factor;
        --places;
    }
    // Choice 0 can pass nine bounds, from 1e4 to 1e12, which would give -7 without this floor.
    return std::max(places, kFewestAutoRoundingPlaces);
}

} // namespace

// The first line with a level from 1 to 9 becomes the base and keeps its quantity; deeper lines
// take the quantity one level up times their factor. Base level 1 with 10, then level 2 with
// factor 3, level 3 with factor 2 and level 2 with factor 5 give 10, 30, 60 and 50.
double LevelStructure::Next(double level, double quantity, double factor, bool& derived)
{
    derived = false;
    const bool baseExists = baseLevel_ > 0;
    // A structure ends on a level outside 1 to 9, on a return to the base level or above it, and
    // on a jump of more than one level down. The line that ends it keeps its own quantity and does
    // not become a base in this call.
    const bool ends =
        level <= 0 || level >= 10 || (baseExists && level <= baseLevel_) || (baseExists && level > previousLevel_ + 1);
    if (ends) {
        if (!reset_) {
            quantities_.fill(0);
            reset_ = true;
        }
        baseLevel_ = previousLevel_ = lastLevel_ = 0;
        return quantity;
    }
    const int L = int(level);
    const bool isBase = reset_;
    if (isBase)
        baseLevel_ = L;
    quantities_[std::size_t(L)] = quantity;
    reset_ = false;
    previousLevel_ = lastLevel_ = L;
    if (isBase)
        return quantity;
    derived = true;
    const double derivedQuantity = quantities_[std::size_t(L - 1)] * factor;
    // Replaces the typed quantity stored above, so that the next deeper line multiplies the
    // derived one.
    quantities_[std::size_t(L)] = derivedQuantity;
    return derivedQuantity;
}

void LevelStructure::NegateLast()
{
    // Changes the remembered quantity, so lines derived from it later turn negative as well; after
    // a structure has ended there is nothing to negate.
    if (lastLevel_ > 0)
        quantities_[std::size_t(lastLevel_)] = -quantities_[std::size_t(lastLevel_)];
}

QChar GroupLetter(const QString& freeField)
{
    return freeField.size() > kGroupLetterPosition ? freeField.at(kGroupLetterPosition) : QLatin1Char(' ');
}

QString WithGroupLetter(const QString& freeField, QChar letter)
{
    // Pads short text so that position 3 exists: "A" with letter X becomes "A X". Longer text
    // keeps its other characters.
    QString text = freeField.leftJustified(kGroupLetterPosition + 1, QLatin1Char(' '));
    text[kGroupLetterPosition] = letter;
    return text;
}

bool HasCalculationWorkbook(const QString& freeField)
{
    if (freeField.size() <= kWorkbookKindPosition)
        return false;
    const QChar kind = freeField.at(kWorkbookKindPosition);
    return kind == QLatin1Char('V') || kind == QLatin1Char('Y');
}

int KindInRange(int number)
{
    // The result serves as a table index, so anything outside 0 to KindCount - 1 becomes 0,
    // meaning no kind.
    return number < 0 || number >= startup::KindCount ? 0 : number;
}

double LineCoefficient(double stored, bool precisionAsDisplayed)
{
    const double coefficient = RoundedWhen(precisionAsDisplayed, stored, 4);
    // Tested after rounding: with precision as displayed, a stored 0.00004 rounds to 0 and
    // therefore counts as 1.
    return coefficient == 0 ? 1.0 : coefficient;
}

bool DiscountOutOfRange(double discount)
{
    return discount < 0 || discount > kHighestDiscount;
}

// Corrects the line itself as well as filling `inputs`, and returns the flags of the line fields
// it changed.
unsigned PrepareSupplyInputs(MinuteLine& line, const CostingOptions& options, LineInputs& inputs)
{
    unsigned corrected = 0;
    const bool pad = options.PrecisionAsDisplayed;
    inputs.Price = RoundedWhen(pad, line.PricePerUnit, 2);
    if (KindInRange(line.SupplyKind) != line.SupplyKind) {
        line.SupplyKind = 0;
        corrected |= FieldSupplyKind;
    }
    inputs.Discount = RoundedWhen(pad, line.PriceOff, 3);
    if (KindInRange(line.LocalDouble) != line.LocalDouble) {
        line.LocalDouble = 0;
        corrected |= FieldLocalDouble;
    }
    // Defaults come after the range corrections, so a kind just reset to 0 can receive one. A line
    // without a price gets none, and an out-of-range default becomes 0 and is ignored.
    if (!options.ThereAreRowInColsShown && inputs.Price > 0) {
        const int currency = KindInRange(options.TheDefaultCurrency);
        if (line.LocalDouble == 0 && currency >= 1) {
            line.LocalDouble = currency;
            corrected |= FieldLocalDouble;
        }
        const int kind = KindInRange(options.TheDefaultMaterialKind);
        if (line.SupplyKind == 0 && kind >= 1) {
            line.SupplyKind = kind;
            corrected |= FieldSupplyKind;
        }
    }
    inputs.SupplyKind = line.SupplyKind;
    inputs.Currency = line.LocalDouble;
    inputs.SupplyCoeff = LineCoefficient(line.CoeffOnPrice, pad);
    inputs.TimePerUnit = RoundedWhen(pad, line.TimePerUnit, 4);
    return corrected;
}

unsigned PrepareLabourInputs(MinuteLine& line, const CostingOptions& options, const CostingTables& tables,
                             LineInputs& inputs)
{
    unsigned corrected = 0;
    if (KindInRange(line.TimeKind) != line.TimeKind) {
        line.TimeKind = 0;
        corrected |= FieldTimeKind;
    }
    const int defaultKind = KindInRange(options.TheDefaultWorkForceKind);
    if (!options.ThereAreRowInColsShown && line.TimeKind == 0 && inputs.TimePerUnit > 0 && defaultKind >= 1) {
        line.TimeKind = defaultKind;
        corrected |= FieldTimeKind;
    }
    inputs.LabourKind = line.TimeKind;
    inputs.UnitName =
        inputs.LabourKind == 0 ? QString() : tables.HoursRateUnitNames[std::size_t(inputs.LabourKind)].trimmed();
    inputs.LabourCoeff = LineCoefficient(line.CoeffOnTime, options.PrecisionAsDisplayed);
    return corrected;
}

LineCost CostLine(const LineInputs& in, double forcedPrice, const CostingTables& tables, const CostingOptions& options)
{
    const bool pad = options.PrecisionAsDisplayed;
    const int P = options.PriceDigits;
    const double q = in.Quantity;
    LineCost cost;

    const std::size_t currency = std::size_t(KindInRange(in.Currency));
    const double rate = currency >= 1 ? tables.CurrencyRates[currency] : 1.0;
    cost.S = RoundedWhen(pad, q * in.Price * in.SupplyCoeff * rate, 2);
    cost.Su = RoundedWhen(pad, in.Price * in.SupplyCoeff * rate, 2);
    // The discount is taken after rounding and its result is not rounded again; the total C is
    // rounded later. Quantity 3 at price 10 with 10 percent off gives S 27 and Su 9.
    cost.S -= cost.S * in.Discount / 100;
    cost.Su -= cost.Su * in.Discount / 100;

    const std::size_t k = std::size_t(KindInRange(in.LabourKind));
    const double unitsPerHour = tables.HoursRateUnitsPerHour[k];
    const double baseValue = tables.HoursRateBaseValues[k];
    cost.H = RoundedWhen(pad, q * in.TimePerUnit * unitsPerHour * in.LabourCoeff, 4);
    cost.Hu = RoundedWhen(pad, in.TimePerUnit * unitsPerHour * in.LabourCoeff, 4);
    cost.M = RoundedWhen(pad, cost.H * baseValue, 4);
    cost.Mu = RoundedWhen(pad, cost.Hu * baseValue, 4);
    cost.C = RoundedWhen(pad, cost.S + cost.M, 2);

    // -1 stands for a price forced to zero. Forced is set before f is cleared, because otherwise
    // the line would fall back to the computed price.
    double f = RoundToDecimals(forcedPrice, 2);
    cost.Forced = f != 0;
    if (f == -1) {
        f = 0;
        cost.ForcedToZero = true;
    }

    cost.KS = tables.SupplyKindCoeffs[std::size_t(KindInRange(in.SupplyKind))];
    cost.KT = tables.TimeKindCoeffs[k];
    // A zero quantity cannot be divided by, so the unit price is built from the unit costs Su and
    // Mu instead.
    if (q == 0) {
        cost.V = 0;
        cost.Vu = RoundToDecimals(cost.Su * cost.KS + cost.KT * cost.Mu, P);
    } else {
        const double v0 = RoundedWhen(pad, cost.KS * cost.S + cost.KT * cost.M, P);
        cost.Vu = RoundToDecimals(v0 / q, P);
        // The line price comes from the rounded unit price, so it can differ from v0: with v0 100,
        // quantity 3 and two digits, Vu is 33.33 and V 99.99. A forced price replaces Vu here,
        // while cost.Vu keeps the computed one.
        cost.V = RoundToDecimals((cost.Forced ? f : cost.Vu) * q, 2);
    }
    return cost;
}

bool CostChanged(const MinuteLine& line, const LineCost& cost)
{
    return cost.S != line.TotalSupply || cost.H != line.TotalTime || cost.M != line.TotalAmountForTime ||
           cost.V != line.LineSellingPrice || cost.Vu != line.FreeDouble1;
}

void StoreCost(MinuteLine& line, const LineCost& cost, const LineInputs& in)
{
    line.TotalSupply = cost.S;
    line.TotalTime = cost.H;
    line.TotalAmountForTime = cost.M;
    line.TotalCost = cost.C;
    line.TimeUnit = in.UnitName;
    line.TimeUnitIsNull = false;
    line.FreeDouble1 = cost.Vu;
    // With no price, no time and a zero result, the coefficients are stored as 0 too. A priced
    // line whose quantity is 0 keeps its coefficients.
    const bool nothingPriced = cost.V == 0 && line.PricePerUnit == 0 && line.TimePerUnit == 0;
    line.KSPForSupply = nothingPriced ? 0 : cost.KS;
    line.KSPForTime = nothingPriced ? 0 : cost.KT;
    line.LineSellingPrice = nothingPriced ? 0 : cost.V;
}

bool StoreWouldChange(const MinuteLine& line, const LineCost& cost, const LineInputs& in)
{
    // Storing into a copy makes the comparison follow StoreCost's own rules, including the zeroed
    // coefficients. A null time unit counts as a change, and the coefficients are compared in
    // single precision so that smaller differences do not.
    MinuteLine stored = line;
    StoreCost(stored, cost, in);
    return stored.TotalSupply != line.TotalSupply || stored.TotalTime != line.TotalTime ||
           stored.TotalAmountForTime != line.TotalAmountForTime || stored.TotalCost != line.TotalCost ||
           stored.TimeUnit != line.TimeUnit || line.TimeUnitIsNull || stored.FreeDouble1 != line.FreeDouble1 ||
           stored.LineSellingPrice != line.LineSellingPrice || float(stored.KSPForSupply) != float(line.KSPForSupply) ||
           float(stored.KSPForTime) != float(line.KSPForTime);
}

int GetNbDecRoundedPriceInMinutes(int sharedRoundedMinute)
{
    switch (sharedRoundedMinute) {
    case 0: return 2;
    case 1: return 1;
    case 3: return -1;
    case 4: return -2;
    default: return 0;
    }
}

int UnitPricePlaces(const UnitPriceRounding& rounding, double price)
{
    if (rounding.PriceGroups)
        return 2;
    const int word = std::max(rounding.ArrondiWord, 1);
    // The magnitude is used, so a negative price is rounded to the same places as its positive
    // counterpart.
    if (word == 10)
        return AutoRoundingPlaces(rounding.AutoRounding, std::fabs(price));
    if (word > 10)
        return 2;
    // 1 two decimals, 2 one decimal, 3 units, 4 tens ... 9 millions.
    return word == 1 ? 2 : 3 - word;
}

double ShownUnitCost(int arrondiWord, double unit)
{
    return arrondiWord >= 1 && arrondiWord <= 10 ? RoundToDecimals(unit, 2) : unit;
}

double RoundPricePerUnit(const UnitPriceRounding& rounding, double price, bool nudged)
{
    const int places = UnitPricePlaces(rounding, price);
    // The two roundings treat halves differently: without `nudged`, 2.5 at 0 places becomes 2.
    return nudged ? RoundToDecimals(price, places) : RoundHalfToEvenAt(price, places);
}

} // namespace minute
