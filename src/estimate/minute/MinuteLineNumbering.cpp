#include "estimate/minute/MinuteLineNumbering.h"

#include "estimate/minute/MinuteSheetState.h"

#include <algorithm>

namespace minute {

namespace {

// Above every shown line number: the lines of a shift wait there between its two steps.
constexpr int ShiftParkingOffset = 20000;
constexpr int LastPossibleLine = LineNumberBound - 1;

} // namespace

int LastLineOf(const dao::Database& estimate, const QString& taskIndex)
{
    dao::Recordset last = estimate.OpenRecordset(
        QStringLiteral("SELECT MAX(LineNumber) FROM Minute WHERE TaskIndex = ? AND LineNumber < ?"),
        {taskIndex, LineNumberBound}, dao::dbOpenSnapshot);
    return last.EOF_() ? 0 : last(0).Value().toInt();
}

void AddEmptyMinuteLine(const dao::Database& estimate, const QString& taskIndex, int line)
{
    estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, "
                                    "Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                    "IndexForWholeMinute) VALUES (?, ?, '', '', '', '', '', '', '', '', '', 0)"),
                     {taskIndex, line});
}

bool IsTaskMinuteFilled(const dao::Database& estimate, const QString& taskIndex)
{
    dao::Recordset line = estimate.OpenRecordset(
        QStringLiteral("SELECT Description, Reference, Quantity, PricePerUnit, TimePerUnit FROM Minute "
                       "WHERE TaskIndex = ? AND LineNumber = 1"),
        {taskIndex}, dao::dbOpenSnapshot);
    if (line.EOF_())
        return false;
    return !line(0).Value().toString().isEmpty() || !line(1).Value().toString().isEmpty() ||
           line(2).Value().toDouble() != 0 || line(3).Value().toDouble() != 0 || line(4).Value().toDouble() != 0;
}

void ShiftMinuteLines(const dao::Database& estimate, const QString& taskIndex, int from, int offset)
{
    if (offset == 0)
        return;
    estimate.Execute(QStringLiteral("UPDATE Minute SET LineNumber = LineNumber + ? WHERE TaskIndex = ? AND "
                                    "LineNumber >= ? AND LineNumber < ?"),
                     {ShiftParkingOffset, taskIndex, from, LineNumberBound});
    estimate.Execute(
        QStringLiteral("UPDATE Minute SET LineNumber = LineNumber - ? WHERE TaskIndex = ? AND LineNumber >= ?"),
        {ShiftParkingOffset - offset, taskIndex, ShiftParkingOffset});
}

int InsertLinesJustRecall(const dao::Database& estimate, const QString& taskIndex, int line, int count)
{
    const int room = std::clamp(LastPossibleLine - LastLineOf(estimate, taskIndex), 0, std::max(count, 0));
    ShiftMinuteLines(estimate, taskIndex, line, room);
    return room;
}

int InsertLinesFromHere(const dao::Database& estimate, const QString& taskIndex, int line, int count)
{
    const int inserted = InsertLinesJustRecall(estimate, taskIndex, line, count);
    for (int i = line; i < line + inserted; ++i)
        AddEmptyMinuteLine(estimate, taskIndex, i);
    return inserted;
}

} // namespace minute
