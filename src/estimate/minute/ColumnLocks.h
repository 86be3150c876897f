// The minute columns locked against entry: the estimate's three 40-character
// lock strings joined into one mask whose position k belongs to column k.
#pragma once

#include <QString>

namespace minute {

// One lock string padded with blanks or cut to 40 characters.
QString FixedColumnLockString(const QString& lock);

// The three strings, each padded with blanks or cut to 40 characters, in order.
QString ColumnLockMask(const QString& oneToForty, const QString& fortyOneToEighty, const QString& eightyOneToEnd);

// True when the mask holds "X" (any case) at minute column `column` (from 1).
bool IsColumnLocked(const QString& mask, int column);

} // namespace minute
