/*
 * Turns rounding options into a number of decimal places, where negative places round to tens or
 * hundreds, and applies them to unit prices.
 */
#include "estimate/calc/PriceRounding.h"

#include "startup/GeneralUtilities.h"

#include <cmath>

namespace calc {

namespace {

constexpr int AutoRoundingChoices = 18;
constexpr int ChoicesPerGroup = 6;
constexpr double LastMagnitudeBound = 1e12;

// Places by magnitude: each group of six choices drops one place per tenfold
// (hundredfold, thousandfold) price; each choice starts one tenfold lower, the
// last of a group at one decimal.
int PlacesByMagnitude(int choice, double magnitude)
{
    if (choice < 0 || choice >= AutoRoundingChoices)
        return 2;
    const int group = choice / ChoicesPerGroup;
    const int inGroup = choice % ChoicesPerGroup;
    const double step = std::pow(10.0, group + 1);
    const bool last = inGroup == ChoicesPerGroup - 1;
    int places = last ? 1 : 2;
    // Choice 0 loses its first place at 10000, so 25000 keeps one decimal. Choice 7 starts at 1000
    // and steps by a hundred, so 250000 passes 1000 and 100000 and ends with none.
    double bound = std::pow(10.0, last ? 0 : ChoicesPerGroup - 2 - inGroup);
    while (magnitude >= bound && bound <= LastMagnitudeBound) {
        --places;
        bound *= step;
    }
    return places;
}

} // namespace

int GetNbDecRoundedPriceInMinutes(int sharedRoundedMinute)
{
    switch (sharedRoundedMinute) {
    case 0: return 2;
    case 1: return 1;
    case 3: return -1;
    case 4: return -2;
    // Code 2 and unknown codes round to whole units.
    default: return 0;
    }
}

int UnitPricePlaces(const UnitPriceRounding& rounding, double price)
{
    if (rounding.PriceGroups)
        return 2;
    const int word = rounding.ArrondiWord < 0 ? 1 : rounding.ArrondiWord;
    if (word <= 1 || word > 10)
        return 2;
    if (word == 10)
        return PlacesByMagnitude(rounding.AutoRounding, std::fabs(price));
    // Words 2 to 9 give 1 down to -6 places; word 5, for example, gives -2 and rounds to hundreds.
    return 3 - word;
}

double RoundPricePerUnit(const UnitPriceRounding& rounding, double price, bool nudged)
{
    const int places = UnitPricePlaces(rounding, price);
    if (nudged)
        return startup::RoundToDecimals(price, places);
    const double scale = std::pow(10.0, places);
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 at zero places
    // becomes 2, where the nudged branch gives 3.
    return std::nearbyint(price * scale) / scale;
}

} // namespace calc
