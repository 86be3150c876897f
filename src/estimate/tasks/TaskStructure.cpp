/*
 * Creates, removes, copies, pastes and relabels branches of an estimate's task tree as SQL on the
 * WordProc and Minute tables. A task's place is held twice: by a 16-character key of two-digit hex
 * pairs, one pair per level, which gives its parentage, and by a screen position, which gives its
 * order. Refusals are settled before anything is written, and a command's writes then run between
 * a Transaction and its Commit. A cut checks, copies into the buffer and then deletes; a paste
 * reads the buffer back by its FF keys.
 */
#include "estimate/tasks/TaskStructure.h"

#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskLabels.h"
#include "startup/GeneralUtilities.h"

#include <algorithm>
#include <vector>

namespace tasks {

using minute::Transaction;
using minute::WriteSteps;

namespace {

// What the commands need to know of one task. With found false the other members keep their
// defaults, so callers test found before they rely on position 0 meaning the root.
struct StructureTaskFacts {
    bool found = false;
    int position = 0;
    // 0 is a regular task. CreateTask gives 2 to the first sub-task under an option and 3 to the
    // tasks below an option that has several; a pasted 3 at the top of a branch becomes 1.
    int option = 0;
    QString label;
    // Kept as a QVariant so that CreateTask can tell a missing unit from a text and fall back on
    // the default unit.
    QVariant unit;
};

StructureTaskFacts ReadStructureTask(const dao::Database& db, const QString& key)
{
    StructureTaskFacts facts;
    dao::Recordset r = db.OpenRecordset(QStringLiteral("SELECT WPRPosOnScreen, WPRIsAnOption, WPRLabel, WPRUnit "
                                                       "FROM WordProc WHERE WPRIndex = ?"),
                                        {key}, dao::dbOpenSnapshot);
    if (!r.EOF_()) {
        facts.found = true;
        facts.position = r(0).Value().toInt();
        // A null option reads as 0 here, in line with CheckBranchRemoval, whose query also counts
        // null as regular.
        facts.option = r(1).Value().toInt();
        facts.label = r(2).Value().toString();
        facts.unit = r(3).Value();
    }
    r.Close();
    return facts;
}

struct BranchTask {
    QString key;
    int position = 0;
};

// The tree tasks whose keys begin with `prefix`, in key or screen order.
std::vector<BranchTask> TasksUnderPrefix(const dao::Database& db, const QString& prefix, bool screenOrder)
{
    std::vector<BranchTask> found;
    // The position limit leaves out buffer copies, which sit at 20000 and above. Key order and
    // screen order can differ: a new first sub-task gets the highest key among its siblings but
    // the position right under its parent.
    dao::Recordset r = db.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRPosOnScreen FROM WordProc WHERE substr(WPRIndex, 1, ?) = ? "
                       "AND WPRPosOnScreen < ? ORDER BY ") +
            (screenOrder ? QStringLiteral("WPRPosOnScreen") : QStringLiteral("WPRIndex")),
        {int(prefix.size()), prefix, BufferPositionOffset}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        found.push_back({r(0).Value().toString(), r(1).Value().toInt()});
    r.Close();
    return found;
}

// The pairs in use, without the zero filling: a key of depth 3 such as 0102030000000000 gives
// 010203, which the task and all its descendants begin with.
QString BranchPrefix(const QString& key)
{
    return key.left(2 * ReturnIndent(key));
}

// Counts options as well as regular tasks, but not deeper descendants, which share the prefix and
// are sorted out by their depth.
int DirectSubTaskCount(const dao::Database& db, const QString& key)
{
    const int depth = ReturnIndent(key);
    const std::vector<BranchTask> branch = TasksUnderPrefix(db, BranchPrefix(key), false);
    return int(std::count_if(branch.begin(), branch.end(),
                             [&](const BranchTask& t) { return ReturnIndent(t.key) == depth + 1; }));
}

// Opens a gap of `by` positions at `from`: with from 5 and by 3, position 5 becomes 8 and 5 to 7
// are free. The upper limit keeps buffer copies where they are. It has to run before the new
// records take their positions, or they would be shifted too.
void ShiftPositions(const dao::Database& db, int from, int by, WriteSteps& writes)
{
    writes.Run(db,
               QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = WPRPosOnScreen + ? "
                              "WHERE WPRPosOnScreen >= ? AND WPRPosOnScreen < ?"),
               {by, from, BufferPositionOffset});
}

void InsertFirstMinuteLines(const dao::Database& db, const QString& key, const QString& label, WriteSteps& writes)
{
    QString description = label;
    description.replace(QLatin1Char('"'), QLatin1Char('\''));
    for (int line = 0; line <= 1; ++line)
        writes.Run(db, EmptyMinuteLineInsert(), {key, line, line == 0 ? description : QString()});
}

// The forced prices of a new task start as its prices.
void ForcedPricesFromPrices(const dao::Database& db, const QString& key, WriteSteps& writes)
{
    writes.Run(db,
               QStringLiteral("UPDATE WordProc SET WPRForcedPricePerUnit = WPRPricePerUnit, "
                              "WPRForcedTotalPrice = WPRtotalPrice, "
                              "WPRForcedSellingPricePerUnit = WPRSellingPricePerUnit, "
                              "WPRForcedSellingTotalPrice = WPRSellingTotalPrice WHERE WPRIndex = ?"),
               {key});
}

// Two uppercase hex digits, so 10 gives 0A and 254 gives FE. The fixed width and single case make
// text order agree with number order, on which the MAX in HighestPairAtLevel depends.
QString PairText(int pair)
{
    return QStringLiteral("%1").arg(pair, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString EmptyMinuteLineInsert()
{
    return QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, "
                          "Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                          "IndexForWholeMinute) VALUES (?, ?, ?, '', '', '', '', '', '', '', '', 0)");
}

QString MinuteHeader(const QString& label, const QString& thirdLines)
{
    const QString trimmed = label.trimmed();
    // The length allowed to the third lines shrinks as the label grows: a label of 20 characters
    // leaves them 26. The separator is not counted in the 46.
    QString header = thirdLines.isEmpty() ? trimmed
                                          : trimmed + QStringLiteral(" - ") +
                                                startup::ShortenTextAtWord(thirdLines, 46 - int(trimmed.size()));
    startup::ReplaceQuotesWithApostrophesInVariant(header);
    header.truncate(250);
    return header;
}

QString LineZeroMark()
{
    // The coalesce makes a null description give an empty mark; without it substr would return
    // null.
    return QStringLiteral("substr(coalesce(Description, ''), 1, 20)");
}

QString KeyAtLevel(const QString& parentPrefix, int level, int pair)
{
    // Keeps the parent's pairs, adds the new one and fills up with zeros: prefix 0102, level 3 and
    // pair 10 give 01020A0000000000.
    return (parentPrefix.left(2 * (level - 1)) + PairText(pair)).leftJustified(16, QLatin1Char('0'), true);
}

// Takes the greatest key below the parent and reads its pair at `level`. That key may belong to a
// deeper descendant, which does no harm: 0102030500000000 read at level 3 still gives 3.
int HighestPairAtLevel(const dao::Database& estimate, const QString& key, int level)
{
    const QString prefix = key.left(2 * (level - 1));
    // The range starts at the parent's own key, whose pair at this level is 00, and stops short of
    // pair FF. At level 1 that also shuts out the buffer keys, which begin with FF.
    dao::Recordset r = estimate.OpenRecordset(
        QStringLiteral("SELECT MAX(WPRIndex) FROM WordProc WHERE WPRIndex >= ? AND WPRIndex < ?"),
        {prefix.leftJustified(16, QLatin1Char('0')),
         (prefix + QStringLiteral("FF")).leftJustified(16, QLatin1Char('0'))},
        dao::dbOpenSnapshot);
    const QString highest = r.EOF_() ? QString() : r(0).Value().toString();
    r.Close();
    // When no key lies in the range the text is empty, the conversion fails and the result is 0,
    // so the first pair handed out is 1.
    bool ok = false;
    const int pair = highest.mid(2 * (level - 1), 2).toInt(&ok, 16);
    return ok ? pair : 0;
}

int PositionAfterBranch(const dao::Database& estimate, const QString& key)
{
    int last = 0;
    // The greatest position is searched for rather than taken from the last row, because the rows
    // come in key order and the last key need not be the lowest on screen.
    for (const BranchTask& task : TasksUnderPrefix(estimate, BranchPrefix(key), false))
        last = std::max(last, task.position);
    return last + 1;
}

// Opens no transaction of its own; DeleteBranch calls it inside its own, so that the gap left by
// the branch closes together with the deletion.
void RenumberPositions(const dao::Database& estimate, WriteSteps& writes)
{
    const std::vector<BranchTask> all = TasksUnderPrefix(estimate, QString(), true);
    // Only tasks whose position differs are written, so the tasks above a removed branch cost no
    // update.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].position != int(i))
            writes.Run(estimate, QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = ? WHERE WPRIndex = ?"),
                       {int(i), all[i].key});
}

// Expects a free key and a free position, and leaves the transaction to the caller. The price
// columns are not in the insert, so the forced prices are copied from whatever the new row holds
// by default.
void InsertNewTask(const dao::Database& estimate, const NewTaskRecord& task, WriteSteps& writes)
{
    writes.Run(estimate,
               QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRIsAnOption, "
                              "WPRQuantity, WPRUnit, WPRForcedCoeff) VALUES (?, ?, ?, ?, ?, ?, NULL)"),
               {task.key, task.position, task.label, task.option, task.quantity, task.unit});
    ForcedPricesFromPrices(estimate, task.key, writes);
    if (task.firstMinuteLines)
        InsertFirstMinuteLines(estimate, task.key, task.label, writes);
}

// The new key always takes the pair after the highest one in use, while the position depends on
// the kind: right under the selected task for a sub-task, after the whole branch for a sibling.
NewTaskResult CreateTask(const TaskStore& estimate, const QString& selectedKey, bool subTask, const NewTaskTexts& texts,
                         WriteSteps& writes)
{
    const dao::Database& db = estimate.database;
    NewTaskResult result;
    const StructureTaskFacts selected =
        selectedKey.size() == 16 ? ReadStructureTask(db, selectedKey) : StructureTaskFacts();
    const int depth = ReturnIndent(selectedKey);
    if (!selected.found)
        result.refusal = StructureRefusal::NotATaskKey;
    else if (!subTask && (depth <= 1 || selected.position == 0))
        result.refusal = StructureRefusal::Root;
    else if (subTask && depth >= 8)
        result.refusal = StructureRefusal::TooDeep;
    const int level = subTask ? depth + 1 : depth;
    // The search runs only when nothing has been refused yet; otherwise the 0 keeps LevelFull from
    // replacing the earlier reason.
    const int highest = result.refusal == StructureRefusal::None ? HighestPairAtLevel(db, selectedKey, level) : 0;
    // 253 in use still allows 254, written FE. FF is never given out, as HighestPairAtLevel stops
    // before it.
    if (highest > 253)
        result.refusal = StructureRefusal::LevelFull;
    if (result.refusal != StructureRefusal::None)
        return result;

    // Must be read before the insert, since the new task would count as a sub-task itself and the
    // minute would then stay with the parent.
    const bool hadSubTasks = DirectSubTaskCount(db, selectedKey) > 0;
    result.key = KeyAtLevel(selectedKey, level, highest + 1);
    result.position = subTask ? selected.position + 1 : PositionAfterBranch(db, selectedKey);
    result.label = Intelligence_key(selected.label, subTask, texts.subTaskSuffix);
    const QVariant unit = selected.unit.isValid() ? selected.unit : QVariant(texts.defaultUnit);
    const double quantity = selected.option != 0 ? 0 : 1;

    Transaction transaction(estimate.workspace);
    ShiftPositions(db, result.position, 1, writes);
    if (subTask) {
        // A sub-task starts as a copy of its parent's record, so columns not named here or in the
        // update below are inherited. The copy shares its parent's position until that update sets
        // its own.
        minute::CopyRows(db, db, QStringLiteral("WordProc"), QStringLiteral("WPRIndex = ?"), {selectedKey},
                         {{QStringLiteral("WPRIndex"), result.key}}, writes,
                         {QStringLiteral("WPRDataMemo"), QStringLiteral("WPRFullPath"), QStringLiteral("TheTaskOwner"),
                          QStringLiteral("WPRThirdLines")});
        writes.Run(db,
                   QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = ?, WPRLabel = ?, WPRIsAnOption = ?, "
                                  "WPRQuantity = ?, WPRUnit = ?, WPRForcedMode = 0, WPRByTotal = 0 WHERE WPRIndex = ?"),
                   {result.position, result.label, selected.option != 0 ? 2 : 0, quantity, unit, result.key});
        ForcedPricesFromPrices(db, result.key, writes);
        if (!hadSubTasks) {
            // The first sub-task takes over the minute of its parent.
            QString description = result.label;
            description.replace(QLatin1Char('"'), QLatin1Char('\''));
            // The header is rewritten while the lines still stand under the parent's key; after
            // the next statement this condition would find no row.
            writes.Run(db, QStringLiteral("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = 0"),
                       {description, selectedKey});
            writes.Run(db, QStringLiteral("UPDATE Minute SET TaskIndex = ? WHERE TaskIndex = ?"),
                       {result.key, selectedKey});
        } else {
            InsertFirstMinuteLines(db, result.key, result.label, writes);
        }
    } else {
        InsertNewTask(db, {result.key, result.position, result.label, selected.option, quantity, unit}, writes);
    }
    // The count includes the task just added. An option's only sub-task keeps 2; from the second
    // on, everything below the option is set to 3. For a new sibling the statement cannot reach
    // the new task, whose key lies outside the selected prefix.
    if (selected.option != 0 && DirectSubTaskCount(db, selectedKey) != 1)
        writes.Run(db,
                   QStringLiteral("UPDATE WordProc SET WPRIsAnOption = 3 WHERE substr(WPRIndex, 1, ?) = ? "
                                  "AND WPRIndex <> ? AND WPRPosOnScreen < ?"),
                   {2 * depth, BranchPrefix(selectedKey), selectedKey, BufferPositionOffset});
    transaction.Commit();
    return result;
}

// Writes nothing, so the cut can call it ahead of the copy and DeleteBranch can call it again. The
// parent key is filled in only once the root and option refusals are passed.
RemovalCheck CheckBranchRemoval(const dao::Database& estimate, const QString& key)
{
    RemovalCheck check;
    const StructureTaskFacts task = key.size() == 16 ? ReadStructureTask(estimate, key) : StructureTaskFacts();
    const int depth = ReturnIndent(key);
    if (!task.found) {
        check.refusal = StructureRefusal::NotATaskKey;
        return check;
    }
    if (depth <= 1 || task.position <= 0) {
        check.refusal = StructureRefusal::Root;
        return check;
    }
    // Value 2, the single sub-task of an option, passes this test and can be removed.
    if (task.option == 1 || task.option == 3) {
        check.refusal = StructureRefusal::Option;
        return check;
    }
    // The parent and its direct sub-tasks that are not options.
    const QString parentPrefix = key.left(2 * (depth - 1));
    int regular = 0;
    dao::Recordset r = estimate.OpenRecordset(
        QStringLiteral("SELECT WPRIndex FROM WordProc WHERE substr(WPRIndex, 1, ?) = ? AND WPRPosOnScreen < ? "
                       "AND (WPRIsAnOption IS NULL OR WPRIsAnOption = 0)"),
        {int(parentPrefix.size()), parentPrefix, BufferPositionOffset}, dao::dbOpenSnapshot);
    // The query returns the parent's whole branch, and the depth test keeps the parent and its
    // direct sub-tasks. Two regular sub-tasks give 3 with the parent, which already settles the
    // answer, so counting stops there.
    for (; !r.EOF_() && regular < 3; r.MoveNext())
        if (ReturnIndent(r(0).Value().toString()) <= depth)
            ++regular;
    r.Close();
    check.parentKey = parentPrefix.leftJustified(16, QLatin1Char('0'));
    // Position 1 is the first task under the root. With at most the root and this task counted,
    // removing it would leave no regular first-level task.
    if (task.position == 1 && regular <= 2)
        check.refusal = StructureRefusal::OnlyFirstLevel;
    check.onlySubTask = regular <= 2;
    return check;
}

StructureRefusal DeleteBranch(const TaskStore& estimate, const QString& key, WriteSteps& writes)
{
    const dao::Database& db = estimate.database;
    const RemovalCheck check = CheckBranchRemoval(db, key);
    if (check.refusal != StructureRefusal::None)
        return check.refusal;
    const std::vector<BranchTask> branch = TasksUnderPrefix(db, BranchPrefix(key), false);
    Transaction transaction(estimate.workspace);
    // The minute goes to the parent before the loop below deletes the minutes of the branch by
    // key; in the other order there would be nothing left to pass on.
    if (check.onlySubTask) {
        writes.Run(db, QStringLiteral("UPDATE Minute SET TaskIndex = ? WHERE TaskIndex = ?"), {check.parentKey, key});
        writes.Run(db, QStringLiteral("UPDATE WordProc SET WPRIsAMinute = -1 WHERE WPRIndex = ?"), {check.parentKey});
    }
    for (const BranchTask& task : branch)
        minute::DeleteMinuteRecords(db, task.key, writes);
    // Matches the same tasks as the list read above, so records and minutes go for the same
    // branch. The position limit spares buffer copies.
    writes.Run(db, QStringLiteral("DELETE FROM WordProc WHERE substr(WPRIndex, 1, ?) = ? AND WPRPosOnScreen < ?"),
               {int(BranchPrefix(key).size()), BranchPrefix(key), BufferPositionOffset});
    RenumberPositions(db, writes);
    transaction.Commit();
    return StructureRefusal::None;
}

void CopyBranchToBuffer(const dao::Database& estimate, const TaskStore& buffer, const QString& key,
                        const QString& withoutMinuteOf, WriteSteps& writes)
{
    const std::vector<BranchTask> branch = TasksUnderPrefix(estimate, BranchPrefix(key), false);
    Transaction transaction(buffer.workspace);
    // Only task records under FF keys are cleared, so the buffer holds one branch at a time.
    writes.Run(buffer.database, QStringLiteral("DELETE FROM WordProc WHERE substr(WPRIndex, 1, 2) = 'FF'"));
    for (const BranchTask& task : branch) {
        // A task at position 12 is stored at 20012. The common offset keeps the screen order, by
        // which PasteBranch reads the branch back with its top task first.
        minute::CopyRows(estimate, buffer.database, QStringLiteral("WordProc"), QStringLiteral("WPRIndex = ?"),
                         {task.key},
                         {{QStringLiteral("WPRIndex"), minute::BufferKeyOf(task.key)},
                          {QStringLiteral("WPRPosOnScreen"), task.position + BufferPositionOffset}},
                         writes, {QStringLiteral("WPRFullPath"), QStringLiteral("TheTaskOwner")});
        if (task.key != withoutMinuteOf)
            minute::CopyFullMinuteToBuffer(estimate, buffer.database, task.key, writes);
    }
    transaction.Commit();
}

StructureRefusal CutBranchToBuffer(const TaskStore& estimate, const TaskStore& buffer, const QString& key,
                                   WriteSteps& writes)
{
    // Checked before the copy so that a refused cut leaves the former content of the buffer in
    // place.
    const RemovalCheck check = CheckBranchRemoval(estimate.database, key);
    if (check.refusal != StructureRefusal::None)
        return check.refusal;
    // An only sub-task's minute stays with its parent, so its copy has none.
    CopyBranchToBuffer(estimate.database, buffer, key, check.onlySubTask ? key : QString(), writes);
    // The copy is committed by now. Should the deletion fail, the branch is in the buffer and also
    // still in the estimate.
    return DeleteBranch(estimate, key, writes);
}

// Rebuilds the buffered branch under a new top key, keeping the pairs below the top and numbering
// the positions without gaps in buffer order.
PasteResult PasteBranch(const TaskStore& estimate, const dao::Database& buffer, const QString& targetKey,
                        bool asSubTasks, WriteSteps& writes)
{
    const dao::Database& db = estimate.database;
    PasteResult result;
    const StructureTaskFacts target = targetKey.size() == 16 ? ReadStructureTask(db, targetKey) : StructureTaskFacts();
    struct Buffered {
        QString key;
        int option = 0;
        bool linked = false;
    };
    std::vector<Buffered> buffered;
    dao::Recordset r =
        buffer.OpenRecordset(QStringLiteral("SELECT WPRIndex, WPRIsAnOption, WPRBordText02 FROM WordProc "
                                            "WHERE substr(WPRIndex, 1, 2) = 'FF' ORDER BY WPRPosOnScreen"),
                             {}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        buffered.push_back({r(0).Value().toString(), r(1).Value().toInt(),
                            r(2).Value().toString().compare(QLatin1String("LINKED"), Qt::CaseInsensitive) == 0});
    r.Close();

    const int depth = ReturnIndent(targetKey);
    const int level = asSubTasks ? depth + 1 : depth;
    // The first record by position is taken as the top of the branch; depths and keys below are
    // measured from it.
    const int topDepth = buffered.empty() ? 0 : ReturnIndent(buffered.front().key);
    int deepest = 0;
    for (const Buffered& b : buffered)
        deepest = std::max(deepest, ReturnIndent(b.key));
    // The first reason that applies wins. The empty test has to stand before the option test,
    // which reads the first buffered record.
    if (!target.found)
        result.refusal = StructureRefusal::NotATaskKey;
    else if (!asSubTasks && (target.position == 0 || depth <= 1))
        result.refusal = StructureRefusal::Root;
    else if (buffered.empty())
        result.refusal = StructureRefusal::EmptyBuffer;
    else if (asSubTasks && (buffered.front().option == 1 || buffered.front().option == 3))
        result.refusal = StructureRefusal::OptionAsSubTasks;
    else if (target.option != 0)
        result.refusal = StructureRefusal::OptionTarget;
    else if (deepest - topDepth + depth >= 8)
        result.refusal = StructureRefusal::TooDeep;
    const int highest = result.refusal == StructureRefusal::None ? HighestPairAtLevel(db, targetKey, level) : 0;
    if (highest > 253)
        result.refusal = StructureRefusal::LevelFull;
    if (result.refusal != StructureRefusal::None)
        return result;

    result.topKey = KeyAtLevel(targetKey, level, highest + 1);
    const QString top = result.topKey.left(2 * level);
    // Worked out before the shift, from the positions as they stand; the shift then frees exactly
    // as many places as there are buffered records.
    result.firstPosition = asSubTasks ? target.position + 1 : PositionAfterBranch(db, targetKey);
    result.count = int(buffered.size());
    Transaction transaction(estimate.workspace);
    ShiftPositions(db, result.firstPosition, result.count, writes);
    // Only a task that becomes the parent of the pasted ones loses its minute; a target that
    // merely gets a sibling keeps it.
    if (asSubTasks)
        minute::DeleteMinuteRecords(db, targetKey, writes);
    for (size_t i = 0; i < buffered.size(); ++i) {
        const Buffered& b = buffered[i];
        // Below the new level the keys keep their pairs (the depth check keeps the cut part empty).
        const QString key = (top + b.key.mid(2 * topDepth)).left(16).leftJustified(16, QLatin1Char('0'));
        QVariantMap replaced{{QStringLiteral("WPRIndex"), key},
                             {QStringLiteral("WPRPosOnScreen"), result.firstPosition + int(i)},
                             {QStringLiteral("WPRDataIsWrong"), -1},
                             {QStringLiteral("WPRPRDataFromMinute"), 0}};
        if (!asSubTasks)
            replaced.insert(QStringLiteral("WPRWholeMinuteIndex"), 0);
        // The top of a pasted branch no longer lies inside an option, so it becomes the head of
        // one. This arises only at the target's level, as options are refused as sub-tasks.
        if (i == 0 && b.option == 3)
            replaced.insert(QStringLiteral("WPRIsAnOption"), 1);
        // One linked task is enough to set the flag for the whole paste. Its five text and value
        // columns, numbered 01 to 05, are emptied in the copy and not in the buffer.
        if (b.linked) {
            result.linksBroken = true;
            for (int pair = 1; pair <= 5; ++pair) {
                const QString number = QStringLiteral("%1").arg(pair, 2, 10, QLatin1Char('0'));
                replaced.insert(QStringLiteral("WPRBordText") + number, QString());
                replaced.insert(QStringLiteral("WPRBordValue") + number, 0);
            }
        }
        minute::CopyRows(buffer, db, QStringLiteral("WordProc"), QStringLiteral("WPRIndex = ?"), {b.key}, replaced,
                         writes);
        minute::MoveBufferToFullMinute(buffer, db, b.key, key, writes);
    }
    transaction.Commit();
    return result;
}

// Labels depend only on the sequence of depths in screen order, so the tasks are read by position
// and each label goes back to the task at the same index.
bool RenumberTaskLabels(const TaskStore& estimate, const QString& firstLabel, const QString& subTaskSuffix,
                        WriteSteps& writes)
{
    std::vector<BranchTask> tasks = TasksUnderPrefix(estimate.database, QString(), true);
    // The root at position 0 is taken out before the depths are collected, so that it neither gets
    // a label nor shifts the indexes.
    tasks.erase(std::remove_if(tasks.begin(), tasks.end(), [](const BranchTask& t) { return t.position <= 0; }),
                tasks.end());
    if (tasks.empty())
        return false;
    std::vector<int> depths;
    for (const BranchTask& task : tasks)
        depths.push_back(ReturnIndent(task.key));
    const std::vector<QString> labels = RenumberedLabels(depths, firstLabel, subTaskSuffix);
    Transaction transaction(estimate.workspace);
    for (size_t i = 0; i < tasks.size(); ++i)
        writes.Run(estimate.database, QStringLiteral("UPDATE WordProc SET WPRLabel = ? WHERE WPRIndex = ?"),
                   {labels[i], tasks[i].key});
    transaction.Commit();
    return true;
}

} // namespace tasks
