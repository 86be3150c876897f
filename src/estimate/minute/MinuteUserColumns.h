// The user columns of the minute (fields 36 to 95): found by their caption,
// and the values typed into them (numbers, dates and list entries).
#pragma once

#include <QString>

namespace minute {

class MinuteStoreWindow;

// Captions (language texts) of the user columns the minute recognises.
enum UserColumnCaption : int {
    QuantityPerUnitCaption = 7460,
    BaseQuantityCaption = 7461,
    SameQuantityCaption = 7838,
    PeriodQuantityCaption = 8234,
    GroupLevelCaption = 8178,
};

// The field (36..95) of the shown user column of estimate `slot` whose caption,
// trimmed and upper-cased, equals language text `caption` (the first one, or the
// last with `last`); -1 when none.
int ShownUserColumnField(int slot, int caption, bool last = false);

// True for a date number format of a user column.
bool IsDateColumnFormat(const QString& numberFormat);

// A value typed into user column `field` of the edited line: checked for the
// column's kind (number, date or list entry) and stored; `text` becomes what the
// cell keeps. A quantity per unit carries over to the group quantities.
void StoreTypedUserValue(MinuteStoreWindow& window, int field, QString& text);

} // namespace minute
