// Forced unit selling prices typed into the minute (FreeDouble2: 0 not forced,
// -1 forced to zero, else the price): the check and store, the members of a
// group heading line, and the companion lines of a head row.
#pragma once

#include <QString>

namespace minute {

class MinuteStoreWindow;

// A forced price typed into `field` (FreeDouble2 or its substitution field) of
// the edited line; "0" forces to zero, an empty text removes the forcing. `text`
// becomes what the cell keeps.
void StoreTypedForcedPrice(MinuteStoreWindow& window, int field, QString& text);

} // namespace minute
