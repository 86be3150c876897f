// One minute cell copied and pasted into another: the value kept is the one the
// minute stores (the code of a kind or list column rather than its label).
#pragma once

#include <QString>

namespace minute {

// The length of the code a cell of field `field` (slot of the estimate `slot`) shows:
// 2 for the supply and labour kinds and the currency, 3 for a list column, 0 for a plain value.
int CopiedCodeLength(int slot, int field);

// The value copied from a cell showing `text`: with a code length, the code of
// "05 - EUR" (or of "EUR [05]" with `nameFirst`), "0" when the text holds none.
QString CopiedCellValue(const QString& text, int codeLength, bool nameFirst);

} // namespace minute
