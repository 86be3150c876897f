// Program-wide values of the nomenclature view.
#pragma once

#include <QString>

#include <array>

namespace nomenclature {

constexpr int SortKeyNameCount = 68; // entries 0..67

struct Globals {
    // Names of the sort keys offered by ID_KeyOne (entries 0..66) and ID_KeyTwo
    // (0..67, entry 0 the "no second key" text); filled with the sort-key combos.
    std::array<QString, SortKeyNameCount> SortKeyNames1;
    std::array<QString, SortKeyNameCount> SortKeyNames2;
};

// The one instance; tests reset it with ResetGlobals.
Globals& G();
void ResetGlobals();

} // namespace nomenclature
