/*
 * Keeps the line numbers of a task's minute continuous while lines are added, inserted and
 * removed. Numbers below LineNumberBound are the minute's lines; records of the task at or above
 * it are left out of the last-line search and of the first step of a shift. An insertion first
 * measures the room left, then shifts the lines from the insertion point up, and only then writes
 * lines into the gap. New lines go through AddFilledMinuteLines, so they share one set of starting
 * values.
 */
#include "estimate/minute/MinuteLineNumbering.h"

#include "estimate/minute/MinuteSheetState.h"

#include <algorithm>

namespace minute {

namespace {

// Above every shown line number: the lines of a shift wait there between its two steps.
constexpr int ShiftParkingOffset = 20000;
constexpr int LastPossibleLine = LineNumberBound - 1;
// Parameters of one statement that adds lines, within the engine's limit (32766).
constexpr std::size_t MaxLinesPerInsert = 30000;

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
    // One empty list of values makes one line that has only the starting values.
    AddFilledMinuteLines(estimate, taskIndex, line, {}, {{}});
}

// Writes one line per entry of `values`, numbered from `firstLine` up. `fields` must be column
// names of Minute, and the entries follow their order. A null or absent value leaves the starting
// value: empty text or 0 for the columns listed here, null for an added one. The numbers must be
// free, since nothing is shifted.
void AddFilledMinuteLines(const dao::Database& estimate, const QString& taskIndex, int firstLine,
                          const QStringList& fields, const std::vector<QVariantList>& values)
{
    // The values of an empty line; the other fields keep their defaults.
    QStringList columns{QStringLiteral("TaskIndex"), QStringLiteral("LineNumber"), QStringLiteral("Description"),
                        QStringLiteral("Unit"), QStringLiteral("TimeUnit"), QStringLiteral("Supplier"),
                        QStringLiteral("Reference"), QStringLiteral("Familly"), QStringLiteral("UserDefinedField"),
                        QStringLiteral("DatabaseSource"), QStringLiteral("FreeField"),
                        QStringLiteral("IndexForWholeMinute")};
    QVariantList empty(columns.size(), QString());
    // IndexForWholeMinute is still the last column here; this has to come before further fields
    // are appended.
    empty.back() = 0;
    std::vector<qsizetype> place;
    // `place` maps each field to its column. A field already among the columns reuses its place,
    // so no column is named twice in the statement.
    for (const QString& field : fields) {
        qsizetype at = columns.indexOf(field);
        if (at < 0) {
            at = columns.size();
            columns << field;
            empty << QVariant();
        }
        place.push_back(at);
    }
    const QString row = QLatin1Char('(') + QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?)");
    const QString insert = QStringLiteral("INSERT INTO Minute (") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES ");
    // Many lines a statement: the statement's cost is shared by its lines.
    const std::size_t chunk = std::max<std::size_t>(1, MaxLinesPerInsert / std::size_t(columns.size()));
    for (std::size_t first = 0; first < values.size(); first += chunk) {
        const std::size_t count = std::min(chunk, values.size() - first);
        QVariantList parameters;
        parameters.reserve(qsizetype(count) * columns.size());
        for (std::size_t i = first; i < first + count; ++i) {
            const qsizetype start = parameters.size();
            parameters << empty;
            // The first two columns must stay TaskIndex and LineNumber, as they are filled by
            // position.
            parameters[start] = taskIndex;
            // `i` counts over all values, not within the chunk, so numbering runs on from one
            // statement to the next.
            parameters[start + 1] = firstLine + int(i);
            for (std::size_t f = 0; f < place.size() && f < std::size_t(values[i].size()); ++f) {
                if (!values[i][qsizetype(f)].isNull())
                    parameters[start + place[f]] = values[i][qsizetype(f)];
            }
        }
        QStringList rows(qsizetype(count), row);
        estimate.Execute(insert + rows.join(QStringLiteral(", ")), parameters);
    }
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

// Opens a gap at `line` without filling it; the caller must write as many lines as the result
// says. The count is cut to the numbers still free below the bound, and a negative count gives 0,
// which shifts nothing.
int InsertLinesJustRecall(const dao::Database& estimate, const QString& taskIndex, int line, int count)
{
    const int room = std::clamp(LastPossibleLine - LastLineOf(estimate, taskIndex), 0, std::max(count, 0));
    ShiftMinuteLines(estimate, taskIndex, line, room);
    return room;
}

int InsertLinesFromHere(const dao::Database& estimate, const QString& taskIndex, int line, int count)
{
    const int inserted = InsertLinesJustRecall(estimate, taskIndex, line, count);
    // Uses the number of lines granted, not the number asked for, so it writes only into the gap
    // just opened.
    for (int i = line; i < line + inserted; ++i)
        AddEmptyMinuteLine(estimate, taskIndex, i);
    return inserted;
}

} // namespace minute
