/*
 * Rebuilds the run marks in EncodingFreeNumField: it clears them, reads the lines ordered by task
 * and number, groups neighbours in a single pass and writes back the marks that are not 0.
 * CompanionRun carries the state of that pass, namely the kinds already met and the last line
 * kept. Empty companions are only noted during the pass and deleted after the marks are written,
 * because a deletion renumbers the lines behind it.
 */
#include "estimate/minute/MinuteCompanionMarks.h"

#include "estimate/minute/MinuteLineEdit.h"
#include "estimate/minute/MinuteSheetState.h"

#include <algorithm>
#include <set>
#include <vector>

namespace minute {

namespace {

constexpr int HeadLineMark = 1;
constexpr int CompanionLineMark = 2;

// What a line of the walk holds, in the column order of the query below.
enum MarkColumn : int {
    MarkTask,
    MarkLine,
    MarkDescription,
    MarkUnit,
    MarkSupplier,
    MarkReference,
    MarkFamilly,
    MarkQuantity,
    MarkPricePerUnit,
    MarkLocalDouble,
    MarkPriceOff,
    MarkCoeffOnPrice,
    MarkSupplyKind,
    MarkTimePerUnit,
    MarkCoeffOnTime,
    MarkTimeKind
};

struct MarkedLine {
    QString task;
    int line = 0;
    QStringList identification; // Description, Unit, Supplier, Reference, Familly
    double quantity = 0;
    int supplyKind = 0;
    int labourKind = 0;
    bool empty = false;
    int mark = 0;
};

bool IsPlainCoefficient(double value)
{
    return value == 0 || value == 1;
}

// Quantities must be equal exactly, texts only apart from case. Both lists are filled by
// ReadLinesToMark with the same five fields, so one index serves both.
bool SameArticle(const MarkedLine& a, const MarkedLine& b)
{
    if (a.quantity != b.quantity)
        return false;
    for (qsizetype i = 0; i < a.identification.size(); ++i)
        if (a.identification[i].compare(b.identification[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

std::vector<MarkedLine> ReadLinesToMark(const dao::Database& estimate, const QString& onlyTask)
{
    // Lines numbered outside 1 to 9999 are not read and so keep the 0 that the clearing gave them.
    QString sql = QStringLiteral("SELECT TaskIndex, LineNumber, Description, Unit, Supplier, Reference, Familly, "
                                 "Quantity, PricePerUnit, LocalDouble, PriceOff, CoeffOnPrice, SupplyKind, "
                                 "TimePerUnit, CoeffOnTime, TimeKind FROM Minute WHERE LineNumber BETWEEN 1 AND 9999");
    QVariantList parameters;
    if (!onlyTask.isEmpty()) {
        sql += QStringLiteral(" AND TaskIndex = ?");
        parameters << onlyTask;
    }
    // The grouping compares a line only with the one kept before it, so it depends on this order.
    sql += QStringLiteral(" ORDER BY TaskIndex, LineNumber");
    std::vector<MarkedLine> lines;
    dao::Recordset r = estimate.OpenRecordset(sql, parameters, dao::dbOpenSnapshot);
    const auto number = [&](int column) { return r(column).Value().toDouble(); };
    for (; !r.EOF_(); r.MoveNext()) {
        MarkedLine l;
        l.task = r(MarkTask).Value().toString();
        l.line = r(MarkLine).Value().toInt();
        // Relies on the five identification texts being adjacent in the enum and in the query.
        for (int column = MarkDescription; column <= MarkFamilly; ++column)
            l.identification << r(column).Value().toString();
        l.quantity = number(MarkQuantity);
        l.supplyKind = int(number(MarkSupplyKind));
        l.labourKind = int(number(MarkTimeKind));
        const bool supplyEmpty = number(MarkPricePerUnit) == 0 && number(MarkLocalDouble) == 0 &&
                                 number(MarkPriceOff) == 0 && IsPlainCoefficient(number(MarkCoeffOnPrice));
        const bool labourEmpty = number(MarkTimePerUnit) == 0 && IsPlainCoefficient(number(MarkCoeffOnTime));
        // The kinds are left out of this test: a line with a kind but no values is still empty.
        l.empty = supplyEmpty && labourEmpty;
        lines.push_back(std::move(l));
    }
    return lines;
}

// The kinds met in the run being grouped.
struct CompanionRun {
    std::set<int> supplyKinds;
    std::set<int> labourKinds;
    int last = -1; // index of the run's last line kept, -1 when none

    // Makes the line the possible head of a new run; it gets its mark only once another line
    // joins.
    void restart(const MarkedLine& line, int index)
    {
        supplyKinds.clear();
        labourKinds.clear();
        add(line);
        last = index;
    }
    // Kind 0 means no kind on that side and is not recorded, or two lines without labour would
    // seem to share one.
    void add(const MarkedLine& line)
    {
        if (line.supplyKind != 0)
            supplyKinds.insert(line.supplyKind);
        if (line.labourKind != 0)
            labourKinds.insert(line.labourKind);
    }
    bool holdsAKindOf(const MarkedLine& line) const
    {
        return (line.supplyKind != 0 && supplyKinds.count(line.supplyKind)) ||
               (line.labourKind != 0 && labourKinds.count(line.labourKind));
    }
};

// Group 0 holds the supply kinds, group 1 the labour kinds.
bool HasKindColumn(const ColumnMap& map, int group, int kind)
{
    const auto& shown = map.KindsShownInColumns[std::size_t(group)];
    return std::find(shown.begin(), shown.end(), qint16(kind)) != shown.end();
}

// Every non-zero kind of the line has a kind column, and it has one at least.
bool MayJoinARun(const ColumnMap& map, const MarkedLine& line)
{
    if (line.supplyKind == 0 && line.labourKind == 0)
        return false;
    return (line.supplyKind == 0 || HasKindColumn(map, 0, line.supplyKind)) &&
           (line.labourKind == 0 || HasKindColumn(map, 1, line.labourKind));
}

} // namespace

int MarkCompanionLines(const dao::Database& estimate, const ColumnMap& map, const QString& onlyTask)
{
    if (onlyTask.isEmpty())
        estimate.Execute(QStringLiteral("UPDATE Minute SET EncodingFreeNumField = 0"));
    else
        estimate.Execute(QStringLiteral("UPDATE Minute SET EncodingFreeNumField = 0 WHERE TaskIndex = ?"), {onlyTask});
    std::vector<MarkedLine> lines = ReadLinesToMark(estimate, onlyTask);
    std::vector<int> deleted;
    CompanionRun run;
    for (int i = 0; i < int(lines.size()); ++i) {
        MarkedLine& line = lines[std::size_t(i)];
        // Without this the last line of one minute could become the head of the first line of the
        // next.
        if (run.last >= 0 && lines[std::size_t(run.last)].task != line.task)
            run = CompanionRun();
        const bool candidate = MayJoinARun(map, line) && !run.holdsAKindOf(line);
        // A line that cannot join starts the next run itself. Take three lines of one article with
        // supply kinds 1, 2 and 1, both kinds having columns: they get marks 1, 2 and 0, since the
        // third repeats a kind of the run.
        if (!candidate || run.last < 0 || !SameArticle(lines[std::size_t(run.last)], line)) {
            run.restart(line, i);
            continue;
        }
        run.add(line);
        // The deleted line does not become the last one kept, so the next line is compared with
        // the one before it. Its kinds stay in the run, though. When all minutes are marked, an
        // empty companion is kept and marked like the others.
        if (line.empty && line.line > 1 && !onlyTask.isEmpty()) {
            deleted.push_back(line.line);
            continue;
        }
        line.mark = CompanionLineMark;
        // Only an unmarked predecessor becomes the head; in a run of three the second line already
        // has mark 2 and keeps it, giving 1, 2, 2.
        if (int& before = lines[std::size_t(run.last)].mark; before == 0)
            before = HeadLineMark;
        run.last = i;
    }
    // Must run before the deletions, while the line numbers are still those that were read.
    for (const MarkedLine& line : lines)
        if (line.mark != 0)
            estimate.Execute(
                QStringLiteral("UPDATE Minute SET EncodingFreeNumField = ? WHERE TaskIndex = ? AND LineNumber = ?"),
                {line.mark, line.task, line.line});
    // From the last up, so that the numbers still to delete stay where they were read.
    for (auto l = deleted.rbegin(); l != deleted.rend(); ++l)
        DeleteMinuteLines(estimate, onlyTask, *l, 1);
    return int(deleted.size());
}

} // namespace minute
