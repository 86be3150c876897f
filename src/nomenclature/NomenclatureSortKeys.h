// The nomenclature's sort keys: the captions of the 68 key numbers and the
// toolbar lists "ID_KeyOne" and "ID_KeyTwo" that offer them.
#pragma once

#include <QtGlobal>

namespace toolbar {
class ToolBarModel;
}

namespace nomenclature {

// The minute fields of key one 0..6 (key two 1..7): Supplier, Familly,
// Reference, Description, UserDefinedField, SupplyKind, TimeKind; the user
// fields 36..95 follow as keys 7..66 (key two 8..67).
inline constexpr int FixedSortKeyFields[] = {18, 20, 19, 2, 21, 7, 13};
inline constexpr int FirstUserSortField = 36;
inline constexpr int LastUserSortField = 95;

// Fills SortKeyNames1 and SortKeyNames2 (entry 0 of the second: text 1162, no
// second key) and both lists from the column captions of the estimate of
// `slot`; user fields only for a slot of 0 or more, listed only when their
// column is shown. Selects the entries of `theKeyOne` and `theKeyTwo`, each
// set to 0 when its caption is not listed. Without an estimate in `slot` (-1
// at start-up) the seven fixed fields are listed with their own captions.
void FillNomenclatureSortKeys(toolbar::ToolBarModel& model, int slot, qint16& theKeyOne, qint16& theKeyTwo);

} // namespace nomenclature
