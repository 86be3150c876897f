/*
 * Builds and reads the column lock mask; the fixed 40-character parts keep each column at its own
 * position.
 */
#include "estimate/minute/ColumnLocks.h"

namespace minute {

namespace {

constexpr int LockStringLength = 40;

} // namespace

QString FixedColumnLockString(const QString& lock)
{
    return lock.left(LockStringLength).leftJustified(LockStringLength, QLatin1Char(' '));
}

QString ColumnLockMask(const QString& oneToForty, const QString& fortyOneToEighty, const QString& eightyOneToEnd)
{
    return FixedColumnLockString(oneToForty) + FixedColumnLockString(fortyOneToEighty) +
           FixedColumnLockString(eightyOneToEnd);
}

bool IsColumnLocked(const QString& mask, int column)
{
    // Column 41 reads index 40, the second string's first character. Columns outside the mask
    // count as unlocked.
    return column >= 1 && column <= mask.size() && mask.at(column - 1).toUpper() == QLatin1Char('X');
}

} // namespace minute
