// Values typed into the fixed columns of a minute line: texts, numbers and
// codes, the line's source, and the group level column.
#pragma once

#include <QString>

namespace minute {

class MinuteStoreWindow;

// Stores a value typed into the fixed column of `field` on the edited line
// (`ruleField` names the column whose checks apply: the field itself, or the
// price or time column a substitution column stands for) and recalculates the
// line. `text` becomes what the cell keeps. False when the value was refused
// or the field is none of these columns.
bool StoreTypedFixedValue(MinuteStoreWindow& window, int field, int ruleField, QString& text);

// A group level 0..9 typed into the group level column `field`: stored, the
// brackets redrawn shortly after and the minute left to recalculate.
void StoreTypedGroupLevel(MinuteStoreWindow& window, int field, QString& text);

} // namespace minute
