// The record work of the structure commands of an estimate's task tree: new
// task and sub-task, delete, copy and cut into the buffer database, paste
// from it, and the labels of a renumbering. Each command runs in one
// transaction of the workspace it writes (the cut: the buffer's first, then
// the estimate's), so that a failure at any step leaves the files as they
// were. The sheets and the tree are the window's to bring in step afterwards.
#pragma once

#include "estimate/minute/MinuteBuffer.h"
#include "platform/dao/Dao.h"

#include <QString>
#include <QVariant>

namespace tasks {

// Why a command changed nothing (each has its message in the window).
enum class StructureRefusal {
    None,
    NotATaskKey,      // the selected key is not 16 characters long
    Root,             // the root cannot be deleted, cut or given a sibling
    TooDeep,          // a sub-task or pasted branch would go below depth 8
    LevelFull,        // the highest pair at the new level is "FE"
    Option,           // the task is an option or lies inside one
    OnlyFirstLevel,   // the estimate's only regular first-level task
    EmptyBuffer,      // the buffer holds no task record
    OptionAsSubTasks, // a buffered option pasted as sub-tasks
    OptionTarget,     // pasting at an option task
};

// An estimate or the buffer: the file and the workspace whose transactions cover it.
struct TaskStore {
    dao::Workspace workspace;
    dao::Database database;
};

// The statement that adds a minute line with its texts empty: parameters key,
// line number and description.
QString EmptyMinuteLineInsert();

// The header a leaf task's minute line 0 describes it by: its trimmed label, then " - " and
// its third lines shortened at a word to 46 characters less the label's, double quotes as
// apostrophes, at most 250 characters.
QString MinuteHeader(const QString& label, const QString& thirdLines);

// The mark of a minute's line 0, an SQL expression on its row: the family holds the first 20
// characters of its description. A header written takes the former description's mark.
QString LineZeroMark();

// Positions from here on are buffer copies (position + 20000).
constexpr int BufferPositionOffset = 20000;

// The key of the pair after `highestPair` at `level` under the prefix of
// `parentPrefix` (its first 2 * (level - 1) characters), "0"-filled.
QString KeyAtLevel(const QString& parentPrefix, int level, int pair);

// The highest pair in use at `level` under the first 2 * (level - 1)
// characters of `key` (0 when only the parent itself is there).
int HighestPairAtLevel(const dao::Database& estimate, const QString& key, int level);

// The position after the last task of the branch of `key`.
int PositionAfterBranch(const dao::Database& estimate, const QString& key);

struct NewTaskResult {
    StructureRefusal refusal = StructureRefusal::None;
    QString key;
    int position = 0;
    QString label;
};

struct NewTaskTexts {
    QString subTaskSuffix; // TextForNewSTask
    QString defaultUnit;   // the unit of a task whose selected task has none
};

// A new task's record: forced prices taken from its prices and, when
// `firstMinuteLines`, its minute's header line (the label) and first line.
struct NewTaskRecord {
    QString key;
    int position = 0;
    QString label;
    int option = 0;
    double quantity = 1;
    QVariant unit;
    bool firstMinuteLines = true;
};
void InsertNewTask(const dao::Database& estimate, const NewTaskRecord& task,
                   minute::WriteSteps& writes = minute::DirectWrites());

// Creates a task at the level of the task `selectedKey` (after its branch) or
// a first sub-task under it: its key, position, record and first minute lines;
// a first sub-task of a task without sub-tasks takes over its minute.
NewTaskResult CreateTask(const TaskStore& estimate, const QString& selectedKey, bool subTask, const NewTaskTexts& texts,
                         minute::WriteSteps& writes = minute::DirectWrites());

// Whether the branch of `key` may be deleted or cut, and whether the task is
// its parent's only regular sub-task (its minute then passes to the parent).
struct RemovalCheck {
    StructureRefusal refusal = StructureRefusal::None;
    bool onlySubTask = false;
    QString parentKey;
};
RemovalCheck CheckBranchRemoval(const dao::Database& estimate, const QString& key);

// Deletes the branch of `key` (records and minutes), the minute of an only
// sub-task passing to its parent, and renumbers the positions 0, 1, 2 ...
StructureRefusal DeleteBranch(const TaskStore& estimate, const QString& key,
                              minute::WriteSteps& writes = minute::DirectWrites());

// Copies the branch of `key` into the buffer (records under buffer keys at
// position + 20000, minute lines under the same keys), replacing the buffered
// task records; the glossary and other lines of the buffer stay. The minute of
// `withoutMinuteOf` is not copied. The estimate is only read.
void CopyBranchToBuffer(const dao::Database& estimate, const TaskStore& buffer, const QString& key,
                        const QString& withoutMinuteOf = {}, minute::WriteSteps& writes = minute::DirectWrites());

// The cut: the copy, committed, then the deletion.
StructureRefusal CutBranchToBuffer(const TaskStore& estimate, const TaskStore& buffer, const QString& key,
                                   minute::WriteSteps& writes = minute::DirectWrites());

struct PasteResult {
    StructureRefusal refusal = StructureRefusal::None;
    int firstPosition = 0;
    int count = 0;
    QString topKey;
    bool linksBroken = false;
};

// Pastes the buffered branch after the branch of `targetKey` at its level, or
// as its first sub-tasks (whose own minute the pasted tasks replace): new keys
// under the target's parent (the pair after the highest in use), positions
// made free, links to the source broken, minutes brought in. The buffer is
// left as it was.
PasteResult PasteBranch(const TaskStore& estimate, const dao::Database& buffer, const QString& targetKey,
                        bool asSubTasks, minute::WriteSteps& writes = minute::DirectWrites());

// Rewrites every label but the root's from `firstLabel` and `subTaskSuffix`
// in screen order; false (nothing written) when the estimate has no task
// under its root.
bool RenumberTaskLabels(const TaskStore& estimate, const QString& firstLabel, const QString& subTaskSuffix,
                        minute::WriteSteps& writes = minute::DirectWrites());

// Positions 0, 1, 2 ... in screen order for the tree tasks.
void RenumberPositions(const dao::Database& estimate, minute::WriteSteps& writes);

} // namespace tasks
