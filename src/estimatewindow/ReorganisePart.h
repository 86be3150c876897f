// The reorganise view's tree: tasks dragged after or under another task,
// tasks added and tasks marked for deletion, all kept in the tree's nodes and
// their looks, then applied to the task records when the view is left. Moves
// and deletions are never mixed in one visit of the view.
#pragma once

#include "estimate/tasks/TaskCommands.h"
#include "estimatefile/EstimateSave.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QLabel;

namespace estimatewindow {

struct EstimateSession;
class TaskTreeService;

class ReorganisePart : public QObject, public tasks::ReorganiseCommands, public estimatefile::EstimateRepair {
public:
    ReorganisePart(EstimateSession& session, TaskTreeService& tasks, QTreeWidget* catalog, QLabel* panel5);

    // Entering the view forgets the marks of the last visit.
    void EnterView();
    // Applies the tree to the records (after the user's consent) when a node was moved
    // or marked; answers the position of the selected task afterwards. The records and
    // sheets are rebuilt when applied; otherwise the caller rebuilds the normal tree.
    int RetourNormal(bool& applied);
    // The forced apply of the repair and of the transposition: every task keyed again
    // from its place in the stored tree (sibling numbers without gaps), without a
    // question; false when refused.
    bool RekeyFromStoredTree();
    // The repair's reindex: the keys rebuilt from the stored tree, then the tree and the workbook.
    void ReindexAfterRepair() override;
    // The new-task tool of the view: a node after the selected node, a task once applied.
    void NewTaskTreeView() override;
    // The delete tool of the view: marks or unmarks the selected node or its branch.
    void DeleteTree() override;

    bool TreeWasReorganised = false;     // a node was moved in this visit
    bool TasksMarkedForDeletion = false; // a node shows a deletion mark
    bool DraggingTreeNode = false;       // a node is being dragged

    // The drag: the node under `at` (viewport coordinates) highlighted, then the drop on it.
    void Catalog_DragOver(const QPoint& at);
    void Catalog_DragDrop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InView() const;
    void MoveAfter(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void MoveUnder(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    // The node and its branch toggled; climbs to a marked parent branch.
    void ToggleMark(QTreeWidgetItem* node);
    void SetHighlight(QTreeWidgetItem* node);
    void EndDrag();
    bool AnyNodeMarked() const;
    bool AnyNodeAdded() const;
    QString NewReorganiseNodeKey() const;

    EstimateSession& session_;
    TaskTreeService& tasks_;
    QTreeWidget* catalog_;
    QLabel* panel5_;
    QTreeWidgetItem* draggedNode_ = nullptr;
    QTreeWidgetItem* highlighted_ = nullptr;
    QString draggedNodeKey_;
    QPoint pressedAt_;
};

} // namespace estimatewindow
