#include "estimate/tasks/ReorganisedTree.h"

#include "estimate/tasks/TaskKeys.h"

#include <QHash>
#include <QSet>
#include <QVariant>

#include <algorithm>

namespace tasks {

namespace {

constexpr int MaxLevels = 8;        // the root's level is 1
constexpr int MaxSiblingPair = 254; // "FE": every number once the tree is applied

struct StoredTask {
    QString key;
    QString linkedMaster; // WPRBordText01 of a task marked "LINKED"
    QString thirdLines;
};

QHash<int, StoredTask> ReadTreeTasks(const dao::Database& estimate)
{
    QHash<int, StoredTask> tasks;
    dao::Recordset r = estimate.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRBordText01, WPRBordText02, WPRThirdLines FROM WordProc "
                       "WHERE WPRPosOnScreen < ? ORDER BY WPRPosOnScreen"),
        {BufferPositionOffset}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext()) {
        const bool linked = r(3).Value().toString().compare(QLatin1String("LINKED"), Qt::CaseInsensitive) == 0;
        tasks.insert(r(1).Value().toInt(),
                     {r(0).Value().toString(), linked ? r(2).Value().toString() : QString(), r(4).Value().toString()});
    }
    r.Close();
    return tasks;
}

// Each stored task once as a node, the root first and every parent before its children.
bool IsTheEstimateTree(const QHash<int, StoredTask>& tasks, const std::vector<ReorganisedNode>& nodes)
{
    if (nodes.empty() || nodes[0].added || nodes[0].parent != -1 || nodes[0].position != 0)
        return false;
    QHash<int, bool> seen;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ReorganisedNode& node = nodes[i];
        if (!node.added) {
            if (!tasks.contains(node.position) || seen.contains(node.position))
                return false;
            seen.insert(node.position, true);
        }
        if (i == 0)
            continue;
        // Tree order: the parent is the node just before or one of its ancestors.
        int above = int(i) - 1;
        while (above >= 0 && above != node.parent)
            above = nodes[size_t(above)].parent;
        if (node.parent < 0 || above != node.parent)
            return false;
    }
    return seen.size() == tasks.size();
}

} // namespace

ReorganisePlan PlanReorganisedTree(const dao::Database& estimate, const std::vector<ReorganisedNode>& nodes,
                                   const QString& newTaskUnit)
{
    ReorganisePlan plan;
    plan.newTaskUnit = newTaskUnit;
    const QHash<int, StoredTask> stored = ReadTreeTasks(estimate);
    if (!IsTheEstimateTree(stored, nodes)) {
        plan.refusal = ReorganiseRefusal::NotTheTree;
        return plan;
    }
    const int count = int(nodes.size());
    std::vector<bool> goes(size_t(count), false);
    std::vector<int> level(size_t(count), 1);
    std::vector<int> children(size_t(count), 0);
    std::vector<int> planned(size_t(count), -1); // index in plan.kept
    QHash<QString, QString> newKeyOf;
    for (int i = 0; i < count; ++i) {
        const ReorganisedNode& node = nodes[size_t(i)];
        const StoredTask task = node.added ? StoredTask() : stored[node.position];
        goes[size_t(i)] = node.parent >= 0 && (node.marked || goes[size_t(node.parent)]);
        if (goes[size_t(i)]) {
            if (!node.added)
                plan.deleted.push_back(task.key);
            continue;
        }
        ReorganisePlan::Task kept{.node = i,
                                  .oldKey = task.key,
                                  .oldPosition = node.position,
                                  .newKey = RootKey,
                                  .newPosition = int(plan.kept.size()),
                                  .masterKey = task.linkedMaster,
                                  .label = node.label};
        if (!node.added && !node.label.isEmpty())
            kept.header = MinuteHeader(node.label, task.thirdLines);
        if (node.parent >= 0) {
            const int parent = node.parent;
            level[size_t(i)] = level[size_t(parent)] + 1;
            const int number = ++children[size_t(parent)];
            if (level[size_t(i)] > MaxLevels) {
                plan.refusal = ReorganiseRefusal::TooDeep;
                return plan;
            }
            if (number > MaxSiblingPair) {
                plan.refusal = ReorganiseRefusal::LevelFull;
                return plan;
            }
            ReorganisePlan::Task& parentTask = plan.kept[size_t(planned[size_t(parent)])];
            parentTask.hasSubTasks = true;
            kept.newKey = KeyAtLevel(parentTask.newKey, level[size_t(i)], number);
            if (node.option)
                kept.option = parent > 0 && nodes[size_t(parent)].option ? 3 : 1;
        }
        planned[size_t(i)] = int(plan.kept.size());
        if (!node.added)
            newKeyOf.insert(task.key, kept.newKey);
        plan.kept.push_back(kept);
    }
    if (plan.kept.size() <= 1) {
        plan.refusal = ReorganiseRefusal::EveryTaskMarked;
        return plan;
    }
    for (ReorganisePlan::Task& task : plan.kept) {
        if (!task.masterKey.isEmpty())
            task.masterKey = newKeyOf.value(task.masterKey); // a deleted master leaves the link as it was
        if (task.hasSubTasks)
            task.header.reset();
    }
    return plan;
}

std::vector<ReorganisedNode> StoredTreeNodes(const dao::Database& estimate)
{
    std::vector<ReorganisedNode> nodes;
    std::vector<int> ancestors; // node index per depth - 1 along the current branch
    dao::Recordset r =
        estimate.OpenRecordset(QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRIsAnOption FROM WordProc "
                                              "WHERE WPRPosOnScreen < ? ORDER BY WPRPosOnScreen"),
                               {BufferPositionOffset}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext()) {
        const int depth = std::max(1, ReturnIndent(r(0).Value().toString()));
        ancestors.resize(size_t(std::min<int>(depth - 1, int(ancestors.size()))));
        const int parent = ancestors.empty() ? -1 : ancestors.back();
        nodes.push_back({r(1).Value().toInt(), nodes.empty() ? -1 : std::max(parent, 0), r(2).Value().toInt() != 0});
        ancestors.push_back(int(nodes.size()) - 1);
    }
    r.Close();
    return nodes;
}

namespace {

bool Moves(const ReorganisePlan::Task& task)
{
    return !task.oldKey.isEmpty() && (task.newKey != task.oldKey || task.newPosition != task.oldPosition);
}

QString Working(const ReorganisePlan::Task& task)
{
    return QStringLiteral("~%1").arg(task.newPosition);
}

// What a task holds while the plan is written, that no other task may take: its key for
// its minute lines, its key and its position for its row (its unique index's pair).
using Slot = QString (*)(const QString& key, int position);

QString KeySlot(const QString& key, int)
{
    return key;
}

QString RowSlot(const QString& key, int position)
{
    return key + QLatin1Char('/') + QString::number(position);
}

// One step of a task towards its new slot: from its old slot or from its working key
// ("~" and its new position: never a task key) to its new slot, or from its old slot to
// its working key.
struct KeyStep {
    std::size_t task = 0; // index in plan.kept
    enum Kind { Direct, ToWorking, FromWorking } kind = Direct;
};

// The moved tasks' steps, in an order where no task takes a slot another task still
// holds. A task whose new slot is free takes it at once, and the task waiting for the
// slot it leaves follows; in a cycle of slots, the first task in screen order goes
// through its working key. When two tasks hold the same old slot, every moved task
// goes through its working key.
std::vector<KeyStep> KeySteps(const ReorganisePlan& plan, Slot slot)
{
    std::vector<std::size_t> moved;
    std::vector<QString> from(plan.kept.size()), to(plan.kept.size());
    QHash<QString, std::size_t> holder;  // old slot -> its task, while it holds it
    QHash<QString, std::size_t> waiting; // new slot -> its task
    bool distinct = true;
    for (std::size_t i = 0; i < plan.kept.size(); ++i) {
        const ReorganisePlan::Task& task = plan.kept[i];
        if (task.oldKey.isEmpty())
            continue;
        from[i] = slot(task.oldKey, task.oldPosition);
        to[i] = slot(task.newKey, task.newPosition);
        distinct = distinct && !holder.contains(from[i]);
        holder.insert(from[i], i);
        if (Moves(task)) {
            moved.push_back(i);
            if (to[i] != from[i])
                waiting.insert(to[i], i);
        }
    }
    std::vector<KeyStep> steps;
    if (!distinct) {
        for (const std::size_t i : moved)
            steps.push_back({i, KeyStep::ToWorking});
        for (const std::size_t i : moved)
            steps.push_back({i, KeyStep::FromWorking});
        return steps;
    }
    std::vector<char> done(plan.kept.size(), 0), working(plan.kept.size(), 0);
    const auto free = [&](std::size_t i) {
        const auto held = holder.constFind(to[i]);
        return held == holder.constEnd() || *held == i;
    };
    // Takes the new slot of task `i`, then of the task waiting for the slot it left, and so on.
    const auto settle = [&](std::size_t i) {
        while (!done[i] && free(i)) {
            done[i] = 1;
            steps.push_back({i, working[i] ? KeyStep::FromWorking : KeyStep::Direct});
            if (working[i] || from[i] == to[i])
                return;
            holder.remove(from[i]);
            const auto next = waiting.constFind(from[i]);
            if (next == waiting.constEnd())
                return;
            i = *next;
        }
    };
    for (const std::size_t i : moved)
        settle(i);
    for (const std::size_t i : moved) {
        if (done[i])
            continue;
        working[i] = 1;
        steps.push_back({i, KeyStep::ToWorking});
        holder.remove(from[i]);
        // The cycle's tasks follow one another back to this one.
        if (const auto next = waiting.constFind(from[i]); next != waiting.constEnd())
            settle(*next);
    }
    return steps;
}

// One write of the plan: a task row found by its key and position taking a key and a
// position (and, once settled, its option, label and link; null: kept), or the minute
// lines of a key taking another (or keeping theirs) and line 0 a header (null: kept). The
// writes of one wave go in one statement for the rows and one for the lines, in any order:
// each takes a slot its holder left in an earlier wave, or a working key.
struct PlannedWrite {
    int wave = 0;
    bool lines = false;
    QString fromKey;
    QVariant fromPosition;
    QString toKey;
    QVariant toPosition, option, label, link, header;
};

QVariant OrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The wave of each step: a step waits for the wave after the one where the holder of its
// new slot left it; a working key is never held.
std::vector<int> StepWaves(const ReorganisePlan& plan, const std::vector<KeyStep>& steps, Slot slot)
{
    std::vector<int> waves;
    QHash<QString, int> leftIn; // old slot -> the wave its task left it in
    for (const KeyStep& step : steps) {
        const ReorganisePlan::Task& task = plan.kept[step.task];
        const QString from = slot(task.oldKey, task.oldPosition);
        if (step.kind == KeyStep::ToWorking) {
            waves.push_back(0);
            leftIn.insert(from, 0);
            continue;
        }
        const bool fromWorking = step.kind == KeyStep::FromWorking;
        const QString to = slot(task.newKey, task.newPosition);
        waves.push_back(std::max(to != from ? leftIn.value(to, -1) + 1 : 0, fromWorking ? 1 : 0));
        if (to != from && !fromWorking)
            leftIn.insert(from, waves.back());
    }
    return waves;
}

// The rows' writes, their steps taken by key and position. A moved task's row takes its
// key, position, option, label and link in one write; a task in place is written only
// where its option, label or link changes.
void PlanRowWrites(const ReorganisePlan& plan, std::vector<PlannedWrite>& planned)
{
    const auto row = [&](int wave, const QString& from, const QString& to, const ReorganisePlan::Task& task,
                         bool settled) {
        planned.push_back({wave,
                           false,
                           from,
                           task.oldPosition,
                           to,
                           settled ? task.newPosition : task.oldPosition,
                           settled ? QVariant(task.option) : QVariant(),
                           settled ? OrNull(task.label) : QVariant(),
                           settled ? OrNull(task.masterKey) : QVariant(),
                           {}});
    };
    const std::vector<KeyStep> steps = KeySteps(plan, RowSlot);
    const std::vector<int> waves = StepWaves(plan, steps, RowSlot);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ReorganisePlan::Task& task = plan.kept[steps[i].task];
        if (steps[i].kind == KeyStep::ToWorking)
            row(waves[i], task.oldKey, Working(task), task, false);
        else
            row(waves[i], steps[i].kind == KeyStep::FromWorking ? Working(task) : task.oldKey, task.newKey, task, true);
    }
    for (const ReorganisePlan::Task& task : plan.kept)
        if (!task.oldKey.isEmpty() && !Moves(task))
            row(0, task.oldKey, task.oldKey, task, true);
}

// The minute lines' writes, their steps taken by key. The lines of a key go with the
// first task leaving it; line 0 takes its task's header with the lines' last key, in a
// last wave for a task whose lines keep their key.
void PlanLineWrites(const ReorganisePlan& plan, std::vector<PlannedWrite>& planned)
{
    QSet<QString> linesGone; // keys whose minute lines were moved
    std::vector<char> headed(plan.kept.size(), 0);
    int last = 0;
    const auto moveLines = [&](int wave, const QString& from, const QString& to, const QVariant& header = {}) {
        if (from == to || linesGone.contains(from))
            return false;
        linesGone.insert(from);
        planned.push_back({wave, true, from, {}, to, {}, {}, {}, {}, header});
        last = std::max(last, wave + 1);
        return true;
    };
    const std::vector<KeyStep> steps = KeySteps(plan, KeySlot);
    const std::vector<int> waves = StepWaves(plan, steps, KeySlot);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ReorganisePlan::Task& task = plan.kept[steps[i].task];
        if (task.newKey == task.oldKey)
            continue;
        if (steps[i].kind == KeyStep::ToWorking)
            moveLines(waves[i], task.oldKey, Working(task));
        else
            headed[steps[i].task] =
                moveLines(waves[i], steps[i].kind == KeyStep::FromWorking ? Working(task) : task.oldKey, task.newKey,
                          task.header ? QVariant(*task.header) : QVariant());
    }
    for (std::size_t i = 0; i < plan.kept.size(); ++i)
        if (plan.kept[i].header && !headed[i])
            planned.push_back(
                {last, true, plan.kept[i].newKey, {}, plan.kept[i].newKey, {}, {}, {}, {}, *plan.kept[i].header});
}

std::vector<PlannedWrite> PlannedWrites(const ReorganisePlan& plan)
{
    std::vector<PlannedWrite> planned;
    PlanRowWrites(plan, planned);
    PlanLineWrites(plan, planned);
    return planned;
}

// The planned writes through a temporary table, wave by wave.
void WritePlanned(const dao::Database& db, const std::vector<PlannedWrite>& planned, minute::WriteSteps& writes)
{
    writes.Run(db, QStringLiteral("DROP TABLE IF EXISTS temp.PlannedWrite"));
    // Keys compared as the tables compare them, through their indexes.
    writes.Run(db, QStringLiteral("CREATE TEMP TABLE PlannedWrite (Wave INTEGER, Lines INTEGER, "
                                  "FromKey TEXT COLLATE JETTEXT, FromPosition INTEGER, ToKey TEXT, "
                                  "ToPosition INTEGER, Option INTEGER, Label TEXT, Link TEXT, Header TEXT)"));
    writes.Run(db, QStringLiteral("CREATE INDEX temp.PlannedWriteWave ON PlannedWrite (Wave, Lines)"));
    constexpr std::size_t rowsPerStatement = 100;
    int waves = 0;
    for (std::size_t first = 0; first < planned.size(); first += rowsPerStatement) {
        const std::size_t end = std::min(planned.size(), first + rowsPerStatement);
        QString sql = QStringLiteral("INSERT INTO temp.PlannedWrite VALUES ");
        QVariantList values;
        for (std::size_t i = first; i < end; ++i) {
            const PlannedWrite& w = planned[i];
            sql += i == first ? QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              : QStringLiteral(", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            values << w.wave << int(w.lines) << w.fromKey << w.fromPosition << w.toKey << w.toPosition << w.option
                   << w.label << w.link << w.header;
            waves = std::max(waves, w.wave + 1);
        }
        writes.Run(db, sql, values);
    }
    // A line 0 given a header takes its key and, where its description or its mark differs,
    // the header with the mark of its former description; the other lines then take their
    // keys (none of this wave's new keys is one it leaves).
    const QString stale = QStringLiteral("(Description IS NOT w.Header COLLATE BINARY OR Familly IS NOT %1 "
                                         "COLLATE BINARY)")
                              .arg(LineZeroMark());
    const QString headers =
        QStringLiteral("UPDATE Minute SET TaskIndex = w.ToKey, Familly = CASE WHEN %1 THEN %2 ELSE Familly END, "
                       "Description = CASE WHEN %1 THEN w.Header ELSE Description END FROM temp.PlannedWrite w "
                       "WHERE w.Wave = ? AND w.Lines = 1 AND w.Header IS NOT NULL AND Minute.TaskIndex = w.FromKey "
                       "AND Minute.LineNumber = 0 AND (w.FromKey IS NOT w.ToKey COLLATE BINARY OR %1)")
            .arg(stale, LineZeroMark());
    for (int wave = 0; wave < waves; ++wave) {
        // A row already as written is left.
        writes.Run(
            db,
            QStringLiteral("UPDATE WordProc SET WPRIndex = w.ToKey, WPRPosOnScreen = w.ToPosition, "
                           "WPRIsAnOption = coalesce(w.Option, WPRIsAnOption), WPRLabel = coalesce(w.Label, WPRLabel), "
                           "WPRBordText01 = coalesce(w.Link, WPRBordText01) FROM temp.PlannedWrite w "
                           "WHERE w.Wave = ? AND w.Lines = 0 AND WordProc.WPRIndex = w.FromKey "
                           "AND WordProc.WPRPosOnScreen = w.FromPosition "
                           "AND (WordProc.WPRIndex IS NOT w.ToKey COLLATE BINARY "
                           "OR WordProc.WPRPosOnScreen IS NOT w.ToPosition "
                           "OR WordProc.WPRIsAnOption IS NOT coalesce(w.Option, WordProc.WPRIsAnOption) "
                           "OR WordProc.WPRLabel IS NOT coalesce(w.Label, WordProc.WPRLabel) COLLATE BINARY "
                           "OR WordProc.WPRBordText01 IS NOT coalesce(w.Link, WordProc.WPRBordText01) COLLATE BINARY)"),
            {wave});
        writes.Run(db, headers, {wave});
        writes.Run(db,
                   QStringLiteral("UPDATE Minute SET TaskIndex = w.ToKey FROM temp.PlannedWrite w "
                                  "WHERE w.Wave = ? AND w.Lines = 1 AND Minute.TaskIndex = w.FromKey "
                                  "AND w.FromKey IS NOT w.ToKey COLLATE BINARY"),
                   {wave});
    }
    writes.Run(db, QStringLiteral("DROP TABLE temp.PlannedWrite"));
}

} // namespace

void ApplyReorganisePlan(const TaskStore& estimate, const ReorganisePlan& plan, minute::WriteSteps& writes)
{
    const dao::Database& db = estimate.database;
    minute::Transaction transaction(estimate.workspace);
    for (const QString& key : plan.deleted) {
        minute::DeleteMinuteRecords(db, key, writes);
        writes.Run(db, QStringLiteral("DELETE FROM WordProc WHERE WPRIndex = ? AND WPRPosOnScreen < ?"),
                   {key, BufferPositionOffset});
    }
    WritePlanned(db, PlannedWrites(plan), writes);
    for (const ReorganisePlan::Task& task : plan.kept)
        if (task.oldKey.isEmpty())
            InsertNewTask(db,
                          {task.newKey, task.newPosition, task.label, task.option, task.option != 0 ? 0.0 : 1.0,
                           plan.newTaskUnit, !task.hasSubTasks},
                          writes);
    transaction.Commit();
}

} // namespace tasks
