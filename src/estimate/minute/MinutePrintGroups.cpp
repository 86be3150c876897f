/*
 * Marks minute lines as print groups and rewrites the quantities of several lines together.
 * Everything works directly on the Minute table through SQL, one line at a time or by range, so an
 * open sheet or recordset is not updated here. The group mark is a single character within
 * FreeField, which is why it is read, altered and written back whole.
 */
#include "estimate/minute/MinutePrintGroups.h"

#include "estimate/minute/MinuteTypedValues.h"
#include "startup/Globals.h"

#include <algorithm>

namespace minute {

namespace {

// Sets the print-group mark of a line; a marked line also loses its EncodingFreeTextField.
void WritePrintGroupMark(const dao::Database& estimate, const QString& key, int line, QChar mark, bool marked = true)
{
    dao::Recordset row =
        estimate.OpenRecordset(QStringLiteral("SELECT FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                               {key, line}, dao::dbOpenSnapshot);
    // A number without a line is passed over, so a range may contain gaps.
    if (row.EOF_())
        return;
    QString flags = FreeFieldFlags(row(0).Value());
    row.Close();
    flags[GroupMarkFlag] = mark;
    // With `marked` false the text stays as it is and only the flag changes.
    estimate.Execute(QStringLiteral("UPDATE Minute SET FreeField = ?%1 WHERE TaskIndex = ? AND LineNumber = ?")
                         .arg(marked ? QStringLiteral(", EncodingFreeTextField = ''") : QString()),
                     {flags, key, line});
}

} // namespace

void SetPrintGrouping(const dao::Database& estimate, const QString& key, int first, int last, bool group)
{
    for (int line = first; line <= last; ++line)
        WritePrintGroupMark(estimate, key, line,
                            !group          ? QLatin1Char(' ')
                            : line == first ? GroupHeadingMark
                                            : GroupMemberMark);
    if (group)
        return;
    dao::Recordset next =
        estimate.OpenRecordset(QStringLiteral("SELECT FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                               {key, last + 1}, dao::dbOpenSnapshot);
    const bool member = !next.EOF_() && FreeFieldFlags(next(0).Value()).at(GroupMarkFlag) == GroupMemberMark;
    next.Close();
    if (member)
        WritePrintGroupMark(estimate, key, last + 1, GroupHeadingMark, false);
}

void SetPrintGroupQuantitiesPerUnit(const dao::Database& estimate, const QString& key, int first, int last,
                                    int perUnitField, double heading)
{
    const QString field = startup::G().MinuteFieldDictionary[std::size_t(perUnitField)].FieldName;
    // A column name cannot be a bound parameter, so it is put into the text in brackets; the
    // values are bound in the order of the question marks. With quantities 4, 8 and 2 and
    // `heading` 4, the lines get 0, 2 and 0.5.
    estimate.Execute(QStringLiteral("UPDATE Minute SET [%1] = CASE WHEN LineNumber = ? THEN 0 ELSE "
                                    "IFNULL(Quantity, 0) / ? END WHERE TaskIndex = ? AND LineNumber BETWEEN ? AND ?")
                         .arg(field),
                     {first, heading, key, first, last});
}

void ScaleMinuteQuantities(const dao::Database& estimate, const QString& key, const std::vector<int>& lines,
                           double factor, int perUnitField, double divisor)
{
    constexpr double highest = 9999999999999.0;
    constexpr double lowest = -999999999999.0;
    // Both conditions are needed: a negative field has no dictionary entry, and the divisor is
    // used below. When either fails, only Quantity is updated.
    const bool perUnit = perUnitField >= 0 && divisor != 0;
    const QString field = perUnit ? startup::G().MinuteFieldDictionary[std::size_t(perUnitField)].FieldName : QString();
    for (const int line : lines) {
        dao::Recordset row =
            estimate.OpenRecordset(QStringLiteral("SELECT Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                                   {key, line}, dao::dbOpenSnapshot);
        if (row.EOF_())
            continue;
        // A null quantity counts as 0. The clamped result also feeds the quantity per unit: 6 with
        // factor 2 and divisor 4 is stored as 12, and 3 per unit.
        const double quantity = std::clamp(factor * row(0).Value().toDouble(), lowest, highest);
        row.Close();
        estimate.Execute(QStringLiteral("UPDATE Minute SET Quantity = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                         {quantity, key, line});
        if (perUnit)
            estimate.Execute(
                QStringLiteral("UPDATE Minute SET [%1] = ? WHERE TaskIndex = ? AND LineNumber = ?").arg(field),
                {std::clamp(quantity / divisor, lowest, highest), key, line});
    }
}

} // namespace minute
