/*
 * Deletes lines from a task's minute and copies one field down into the lines below it. Deletion
 * sums the lines, removes them, then has the numbering helpers close the gap, so line numbers stay
 * continuous. Filling walks the table in task and line order and passes over locked lines, which
 * it recognises by flag characters in FreeField. Neither updates the task's totals: the caller
 * gets the deleted sums, or a FillDownKind telling it whether to recalculate.
 */
#include "estimate/minute/MinuteLineEdit.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <algorithm>

namespace minute {

namespace {

// Position 4 here is index 3 of the text, just before the three font characters.
constexpr int FillLockFlagPosition = 4; // 1-based in FreeField
constexpr int FillAttachFlagPosition = 9;

// A text too short to hold the position reads as blank, which matches no lock.
QChar FillFlagOfLine(const QString& freeField, int position)
{
    return freeField.size() >= position ? freeField.at(position - 1) : QLatin1Char(' ');
}

bool IsFillWorkbookLine(const QString& freeField)
{
    const QChar attach = FillFlagOfLine(freeField, FillAttachFlagPosition);
    return attach == QLatin1Char('V') || attach == QLatin1Char('Y');
}

// A line of a configuration block, or one the group lock keeps, takes no filled value.
bool IsFillLockedLine(const QString& freeField, const FillDownLocks& locks)
{
    // For a workbook line the column alone decides; its lock character is not looked at.
    if (IsFillWorkbookLine(freeField))
        return locks.PriceColumn;
    const QChar lock = FillFlagOfLine(freeField, FillLockFlagPosition);
    if (QStringLiteral("STR").contains(lock))
        return true;
    // S, T and R lock a line in any case, U, V and W only while group changes are locked.
    return locks.GroupChangeIsLocked && QStringLiteral("UVW").contains(lock);
}

} // namespace

DeletedMinuteLines DeleteMinuteLines(const dao::Database& estimate, const QString& taskIndex, int first, int count)
{
    DeletedMinuteLines deleted;
    const int last = LastLineOf(estimate, taskIndex);
    // With 10 lines, first 8 and count 5 become 3 lines, 8 to 10. A first line past the end gives
    // a count of zero or less, and nothing is deleted.
    count = std::min(count, last - first + 1);
    if (first < 1 || count <= 0)
        return deleted;
    deleted.Count = count;
    // Summed before the DELETE, while the lines still exist.
    deleted.Totals = SumMinuteLines(estimate, taskIndex, first, first + count - 1);
    estimate.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber >= ? AND LineNumber < ?"),
                     {taskIndex, first, first + count});
    ShiftMinuteLines(estimate, taskIndex, first + count, -count);
    if (LastLineOf(estimate, taskIndex) == 0)
        AddEmptyMinuteLine(estimate, taskIndex, 1);
    return deleted;
}

FillDownKind FillDownKindOf(int slot)
{
    // The source base is left out: it cannot be typed, and a write-back would
    // later find the base of another line in it.
    switch (slot) {
    case SlotDescription:
    case SlotUnit:
    case SlotSupplier:
    case SlotReference:
    case SlotFamilly:
    case SlotUserDefinedField:
    case SlotFreeUSERTextField: return FillDownKind::Text;
    case SlotQuantity:
    case SlotPricePerUnit:
    case SlotLocalDouble:
    case SlotSupplyKind:
    case SlotPriceOff:
    case SlotCoeffOnPrice:
    case SlotTimePerUnit:
    case SlotTimeKind:
    case SlotCoeffOnTime:
    case SlotFreeDouble2: return FillDownKind::Recalculated;
    default:
        // Slots outside the user columns are refused, so FillMinuteColumnDown looks up a field
        // name only for an accepted slot.
        return slot >= startup::FirstUserColumnSlot && slot < startup::MinuteFieldCount ? FillDownKind::Recalculated
                                                                      : FillDownKind::Refused;
    }
}

FillDownResult FillMinuteColumnDown(const dao::Database& estimate, const QString& taskIndex, int line, int slot,
                                    int count, const FillDownLocks& locks)
{
    FillDownResult result;
    if (FillDownKindOf(slot) == FillDownKind::Refused || count <= 0)
        return result;
    const QString field = startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
    dao::Recordset lines = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    lines.Seek("=", {taskIndex, line});
    if (lines.NoMatch())
        return result;
    // The value is taken before the cursor leaves the source line.
    const QVariant value = lines(field).Value();
    lines.MoveNext();
    for (int n = 0; n < count && !lines.EOF_(); ++n, lines.MoveNext()) {
        // In index order the next task's lines follow directly, so the walk must stop at the first
        // line of another task or at a number outside the minute's range.
        if (lines("TaskIndex").Value().toString() != taskIndex ||
            lines("LineNumber").Value().toInt() >= LineNumberBound)
            break;
        const QString flags = lines("FreeField").Value().toString();
        if (IsFillLockedLine(flags, locks)) {
            result.Skipped = true;
            result.WorkbookLineSkipped = result.WorkbookLineSkipped || IsFillWorkbookLine(flags);
            continue;
        }
        lines.Edit();
        lines(field).setValue(value);
        lines.Update();
        ++result.Filled;
    }
    return result;
}

} // namespace minute
