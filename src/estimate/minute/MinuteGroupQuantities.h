// Quantities typed into the minute and their propagation: to the companion
// lines of a head line, to the members of a group (by their kept ratios or their
// quantities per unit) and down the nested levels of the group-level column.
#pragma once

#include <QString>

namespace minute {

class MinuteStoreWindow;

// Ratio kept in EncodingFreeTextField of a group member: its quantity over the
// heading line's, plus this offset (an empty field means no ratio).
inline constexpr double GroupRatioOffset = 0.987654;
// The ratio text of a member of quantity `member` under a heading of quantity `heading`.
QString GroupRatioText(double member, double heading);

// A quantity typed into `field` (Quantity or its substitution field) of the
// edited line: checked, stored, the line recalculated and the quantity carried
// to the companion lines, group members or nested levels. `text` becomes what
// the cell keeps.
void StoreTypedQuantity(MinuteStoreWindow& window, int field, QString& text);

// After a quantity per unit `perUnit` was stored on the edited line: the line's
// quantity follows its heading line or its parent level, and the levels below.
void FollowTypedQuantityPerUnit(MinuteStoreWindow& window, double perUnit, QString& text);

} // namespace minute
