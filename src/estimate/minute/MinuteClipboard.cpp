/*
 * Stores a block of minute lines in the buffer database and inserts it elsewhere, using CopyRows
 * both ways with the line numbers shifted. Copying renumbers the lines from 1 and then builds a
 * header with their count and totals. Pasting first makes room in the target minute, then copies
 * as many lines as were granted, and finally checks whether workbooks need calculating.
 */
#include "estimate/minute/MinuteClipboard.h"

#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteLineRecalc.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimatefile/CalculationMarks.h"

#include <algorithm>
#include <utility>

namespace minute {

namespace {

constexpr int ClipboardFlagsLength = 10;

// Every value as read, the line number moved by `offset`.
RowValueRewrite LinesMovedBy(int offset)
{
    // Applies to fields not named in `replaced`, since CopyRows looks there first.
    return [offset](const QString& field, const QVariant& value) {
        return field.compare(QLatin1String("LineNumber"), Qt::CaseInsensitive) == 0 ? QVariant(value.toInt() + offset)
                                                                                    : value;
    };
}

} // namespace

int CopyLinesToBuffer(const dao::Database& estimate, const dao::Database& buffer, const QString& taskIndex, int first,
                      int last, const QString& blockKey, bool stripFlags, bool minuteInError)
{
    if (last < first)
        std::swap(first, last);
    first = std::max(first, 1);
    DeleteMinuteRecords(buffer, blockKey);
    QVariantMap replaced{{QStringLiteral("TaskIndex"), blockKey}};
    if (stripFlags)
        replaced.insert(QStringLiteral("FreeField"), QString(ClipboardFlagsLength, QLatin1Char(' ')));
    const int copied =
        int(CopyRows(estimate, buffer, QStringLiteral("Minute"),
                     QStringLiteral("TaskIndex = ? AND LineNumber >= ? AND LineNumber <= ? ORDER BY LineNumber"),
                     {taskIndex, first, std::min(last, LineNumberBound - 1)}, replaced, DirectWrites(), {},
                     LinesMovedBy(1 - first)));
    // Summed from the stored block, so the totals cover just the copied lines and not the whole
    // source minute.
    const MinuteTotalsOfTask totals = SumMinuteLines(buffer, blockKey);
    // The header is added even when no line was copied, with a count of 0; the update below needs
    // it to exist.
    AddEmptyMinuteLine(buffer, blockKey, 0);
    buffer.Execute(QStringLiteral("UPDATE Minute SET Unit = ?, PricePerUnit = ?, TotalSupply = ?, TotalTime = ?, "
                                  "TotalAmountForTime = ?, TotalCost = ? WHERE TaskIndex = ? AND LineNumber = 0"),
                   {minuteInError ? QStringLiteral("RECALC!") : QString(), copied, totals.PxTotalFo, totals.NbHrsTotal,
                    totals.PxTotalMo, totals.PRtotal(), blockKey});
    return copied;
}

int BufferBlockSize(const dao::Database& buffer, const QString& blockKey)
{
    // Numbering starts at 1, so the last line number serves as the count as long as the copied
    // lines had no gaps.
    return LastLineOf(buffer, blockKey);
}

int PasteBufferLines(const dao::Database& buffer, const dao::Database& estimate, const QString& blockKey,
                     const QString& taskIndex, int line, const QStringList& zeroed)
{
    const int size = BufferBlockSize(buffer, blockKey);
    // Must precede the copy: it frees the numbers from `line` on and tells how many lines fit,
    // which may be fewer than the block holds.
    const int fitting = InsertLinesJustRecall(estimate, taskIndex, line, size);
    if (fitting == 0)
        return 0;
    QVariantMap replaced{{QStringLiteral("TaskIndex"), taskIndex}};
    for (const QString& field : zeroed)
        replaced.insert(field, 0);
    CopyRows(buffer, estimate, QStringLiteral("Minute"),
             QStringLiteral("TaskIndex = ? AND LineNumber >= 1 AND LineNumber <= ?"), {blockKey, fitting}, replaced,
             DirectWrites(), {}, LinesMovedBy(line - 1));
    // Lines driven by a calculation workbook: the task's workbooks are calculated again.
    dao::Recordset driven = estimate.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Minute WHERE TaskIndex = ? AND LineNumber >= ? AND LineNumber < ? AND "
                       "substr(FreeField, 9, 1) IN ('V', 'Y')"),
        {taskIndex, line, line + fitting}, dao::dbOpenSnapshot);
    // The ninth character of FreeField decides. A block stored with `stripFlags` has blanks there,
    // so its lines do not cause a calculation.
    if (!driven.EOF_() && driven(0).Value().toInt() > 0)
        estimatefile::MarkWorkbooksToBeCalculated(estimate, taskIndex);
    return fitting;
}

} // namespace minute
