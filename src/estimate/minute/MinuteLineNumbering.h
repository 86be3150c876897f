// Numbering of minute lines: the last line of a task's minute, the gaps
// opened before a line and closed after deleted lines.
// (TaskIndex, LineNumber) is unique at every moment: a shift first moves the
// lines it renumbers above 20000, then brings them back to their new numbers.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

namespace minute {

// The greatest line number of the minute of `taskIndex` (below 10000); 0 when it has only its header line or none.
int LastLineOf(const dao::Database& estimate, const QString& taskIndex);

// Adds the empty line `line` to the minute of `taskIndex`: empty texts,
// IndexForWholeMinute 0, every other field at its default.
void AddEmptyMinuteLine(const dao::Database& estimate, const QString& taskIndex, int line);

// Adds lines `firstLine`, `firstLine` + 1 ... of the minute of `taskIndex`, one per entry of
// `values`: each an empty line as AddEmptyMinuteLine makes it, whose `fields` take the entry's
// values in order (an empty entry leaves the line empty). The line numbers must be free.
void AddFilledMinuteLines(const dao::Database& estimate, const QString& taskIndex, int firstLine,
                          const QStringList& fields, const std::vector<QVariantList>& values);

// True when line 1 of the minute of `taskIndex` exists and carries a description or a
// reference, or a quantity, unit price or time per unit other than 0.
bool IsTaskMinuteFilled(const dao::Database& estimate, const QString& taskIndex);

// Moves the lines numbered `from` and above (below 10000) by `offset`, which
// may be negative; the caller makes sure no two lines meet.
void ShiftMinuteLines(const dao::Database& estimate, const QString& taskIndex, int from, int offset);

// Opens a gap of up to `count` numbers before line `line`, the last line never
// passing 9999, without creating lines; returns the gap's size.
int InsertLinesJustRecall(const dao::Database& estimate, const QString& taskIndex, int line, int count);

// Inserts up to `count` empty lines before line `line` (the last line never
// passing 9999); returns the number inserted. The first new line is `line`.
int InsertLinesFromHere(const dao::Database& estimate, const QString& taskIndex, int line, int count);

} // namespace minute
