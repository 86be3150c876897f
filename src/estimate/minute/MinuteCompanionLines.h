// Values typed into the kind columns of the rows-in-columns display. A line
// holds one supply part and one labour part: a value of another kind than the
// head line's goes into a companion line of that kind, which follows the head
// line and repeats its identification.
#pragma once

#include <QString>

namespace minute {

class MinuteStoreWindow;

// A value typed into a sub-column of the kind column `code` (KindContentBase +
// kind code) on the edited line: checked, then stored in the head line or in
// its companion of the column's kind, created right after the head line when
// none exists; clearing a price or a time removes the emptied companion.
// `text` becomes what the cell keeps (its former text on a refusal).
void StoreTypedKindValue(MinuteStoreWindow& window, int code, QString& text);

} // namespace minute
