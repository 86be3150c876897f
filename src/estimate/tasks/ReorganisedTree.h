// A task tree rearranged by the user (moved branches, added tasks, tasks
// marked for deletion) turned into task records: every kept task takes the key of its
// place in the tree and the screen position of its rank, the marked branches
// go with their minute lines, and the minute lines and links follow their
// tasks' new keys. The plan is computed and checked in memory first, then
// written in one transaction, so a refused or failed tree changes nothing.
#pragma once

#include "estimate/minute/MinuteBuffer.h"
#include "estimate/tasks/TaskStructure.h"

#include <QString>

#include <optional>
#include <vector>

namespace tasks {

// One node of the rearranged tree, in tree order (each node before its
// children, children in order); the root first.
struct ReorganisedNode {
    int position = 0;    // the task's screen position when the tree was built
    int parent = -1;     // index of the parent node in the list; -1 for the root
    bool option = false; // the node shows an option look
    bool marked = false; // marked for deletion (its whole branch goes)
    bool added = false;  // added in the view: no task yet (position unused)
    QString label{};     // the label of an added node, or the new one of a moved node; empty: kept
};

enum class ReorganiseRefusal {
    None,
    EveryTaskMarked, // nothing but the root would be left
    TooDeep,         // a node more than seven steps below the root
    LevelFull,       // more than 254 sub-tasks under one task
    NotTheTree,      // the nodes are not the estimate's tasks, each once, in tree order
};

struct ReorganisePlan {
    struct Task {
        int node = 0;   // index of its node
        QString oldKey; // empty for a task added in the view
        int oldPosition = 0;
        QString newKey;
        int newPosition = 0;
        int option = 0;    // WPRIsAnOption written: 1, 3 inside an option task, 0
        QString masterKey; // a linked task's master key once re-keyed (empty: not linked)
        QString label;     // an added task's label, or a kept task's new one; empty: kept
        bool hasSubTasks = false;
        // The header a relabelled leaf's minute line 0 takes with its new key (none: left as it is).
        std::optional<QString> header{};
    };
    ReorganiseRefusal refusal = ReorganiseRefusal::None;
    std::vector<Task> kept;       // in their new screen order, the root first
    std::vector<QString> deleted; // keys of the tasks that go
    QString newTaskUnit;          // the unit of the added tasks
};

// The plan of `nodes` for the tasks of `estimate` (only read); added nodes
// become tasks of unit `newTaskUnit` with a first empty minute when they
// have no sub-tasks.
ReorganisePlan PlanReorganisedTree(const dao::Database& estimate, const std::vector<ReorganisedNode>& nodes,
                                   const QString& newTaskUnit = {});

// The stored tasks of `estimate` as the nodes of their tree, in screen order: a
// plan of them gives every task its key from its place, sibling numbers without gaps.
std::vector<ReorganisedNode> StoredTreeNodes(const dao::Database& estimate);

// Writes a plan without refusal in one transaction of the estimate's workspace; the line 0 of a
// task with a header takes it and its mark in the write that gives it its key.
void ApplyReorganisePlan(const TaskStore& estimate, const ReorganisePlan& plan,
                         minute::WriteSteps& writes = minute::DirectWrites());

} // namespace tasks
