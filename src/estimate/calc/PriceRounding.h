// The rounding of selling prices: unit selling prices of tasks and the
// selling prices of minute lines.
#pragma once

namespace calc {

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

} // namespace calc
