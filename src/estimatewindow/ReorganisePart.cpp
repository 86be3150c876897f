/*
 * Lets the user rearrange the estimate's tasks in a tree widget, then writes the result to the
 * stored tasks. Mouse events on the tree's viewport drive a drag that ends in a move after or
 * under another node, while commands add nodes or mark branches for deletion. Until applied, these
 * changes live in the nodes' own data: key, label and images. Moves and marks shut each other out
 * through two flags cleared on entering the view. RetourNormal flattens the tree, has a plan made,
 * asks the user and applies it; the repair path plans from the stored tasks and asks nothing.
 */
#include "estimatewindow/ReorganisePart.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/ReorganisedTree.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskLabels.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/TaskTreeService.h"
#include "platform/ui/Ui.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <vector>

namespace estimatewindow {

using namespace detail;
using startup::Text;

namespace {

// Node images of the view: leaf and parent looks of plain, option and marked tasks.
constexpr int PlainLeafImage = 3;
constexpr int PlainLeafSelectedImage = 13;
// Each parent image is followed by its open look, and SetBranchNodePictures relies on it by adding
// one: 1 gives 2, 11 gives 12 and 15 gives 16.
constexpr int PlainParentImage = 1;
constexpr int OptionLeafImage = 7;
constexpr int OptionParentImage = 11;
constexpr int MarkedLeafImage = 14;
constexpr int MarkedParentImage = 15;
constexpr int ExpandedParentImage = 2;

enum class BranchKind { Plain, Option, Marked };

// Nodes added in the view are keyed by a number and this suffix; they have no task yet.
const QLatin1Char AddedNodeSuffix('_');
constexpr int NewTaskUnitText = 2411;
// The status of a forced apply: the repair's, or the one after another command.
constexpr int RepairRekeyText = 5793;
constexpr int ForcedRekeyText = 5692;

bool IsAdded(const QTreeWidgetItem* node)
{
    return node->data(0, tasks::NodeKeyRole).toString().endsWith(AddedNodeSuffix);
}

// A node shows its task's label, then its third lines in brackets.
QString NodeLabel(const QTreeWidgetItem* node)
{
    // The first " [" ends the label. When there is none, indexOf gives -1 and left(-1) returns the
    // whole text.
    const QString text = node->text(0);
    return text.left(text.indexOf(QLatin1String(" [")));
}

// The label a moved node or one of its neighbours takes, written to its task when the
// tree is applied.
constexpr int NewLabelRole = Qt::UserRole + 16;

// The node shows `label`; its sub-tasks numbered from its old label follow it.
void Relabel(QTreeWidgetItem* node, const QString& label)
{
    // Going from 1.2 to 1.3 turns a child 1.2.4 into 1.3.4, and so on down the branch. A child
    // whose label does not start with 1.2 keeps it, and the descent stops there. An equal label
    // returns at once, so NewLabelRole is set only on nodes whose label really changed.
    const QString old = NodeLabel(node);
    if (label == old)
        return;
    // Only the label part is replaced; the bracketed lines after it stay.
    node->setText(0, label + node->text(0).mid(old.size()));
    node->setData(0, NewLabelRole, label);
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        const QString childLabel = NodeLabel(child);
        // Every text starts with an empty one, so without the first test a node that had no label
        // would put its new label in front of all its children's.
        if (!old.isEmpty() && childLabel.startsWith(old))
            Relabel(child, (label + childLabel.mid(old.size())).left(tasks::MaxLabelLength));
    }
}

// The children of `parent` from `first` on are numbered after the one before them, the
// first child from its parent (the first level from the estimate's first label).
void RenumberFrom(QTreeWidgetItem* parent, int first, const estimatefile::EstimateOptions& options)
{
    // Must run upwards, since each label is worked out from the previous child's, which may just
    // have changed. A start at or past the last child does nothing, and a negative one counts as
    // 0.
    for (int i = std::max(first, 0); i < parent->childCount(); ++i) {
        QString label;
        if (i > 0)
            label = tasks::Intelligence_key(NodeLabel(parent->child(i - 1)), false, options.TextForNewSTask);
        else if (parent->parent())
            label = tasks::Intelligence_key(NodeLabel(parent), true, options.TextForNewSTask);
        else
            label = options.TextForNewTask.left(tasks::MaxLabelLength);
        Relabel(parent->child(i), label);
    }
}

const QString ReorganiseTitle = QStringLiteral("Réorganisation");
const QString MoveWhileMarked = QStringLiteral("Vous ne pouvez réaliser des destructions de poste et des modifications "
                                               "d'architecture en une seule fois. Procéder en deux passes.");
const QString MarkAfterMove = QStringLiteral("Vous ne pouvez réaliser des modifications d'architecture et des "
                                             "destructions de poste en une seule fois. Procéder en deux passes.");

int Image(const QTreeWidgetItem* node)
{
    return node->data(0, tasks::ImageRole).toInt();
}

bool IsMarked(const QTreeWidgetItem* node)
{
    return Image(node) == MarkedLeafImage || Image(node) == MarkedParentImage;
}

bool ShowsOption(const QTreeWidgetItem* node)
{
    // The selected image is tested, not the normal one, so a parent is recognised by 11 + 1 and a
    // leaf by 7.
    const int selected = node->data(0, tasks::SelectedImageRole).toInt();
    return selected == OptionLeafImage || selected == OptionParentImage + 1;
}

void SetLook(QTreeWidgetItem* node, int normal, int selected, int expanded)
{
    node->setData(0, tasks::ImageRole, normal);
    node->setData(0, tasks::SelectedImageRole, selected);
    node->setData(0, tasks::ExpandedImageRole, expanded);
    tasks::ShowNodeImage(node);
}

void SetExpandedImage(QTreeWidgetItem* node, int expanded)
{
    node->setData(0, tasks::ExpandedImageRole, expanded);
    tasks::ShowNodeImage(node);
}

// A node and every descendant take the leaf or parent look of a kind.
void SetBranchNodePictures(QTreeWidgetItem* node, BranchKind kind)
{
    // Both tables are indexed by the value of BranchKind and must keep its order: Plain, Option,
    // Marked.
    static constexpr int Leaf[] = {PlainLeafImage, OptionLeafImage, MarkedLeafImage};
    static constexpr int Parent[] = {PlainParentImage, OptionParentImage, MarkedParentImage};
    const int k = int(kind);
    // The look follows the present number of children, so a branch must have its final shape
    // before this is called.
    if (node->childCount() == 0)
        SetLook(node, Leaf[k], Leaf[k], Leaf[k]);
    else
        SetLook(node, Parent[k], Parent[k] + 1, Parent[k] + 1);
    for (int i = 0; i < node->childCount(); ++i)
        SetBranchNodePictures(node->child(i), kind);
}

void ExpandBranch(QTreeWidgetItem* node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandBranch(node->child(i));
}

bool IsInBranchOf(const QTreeWidgetItem* node, const QTreeWidgetItem* top)
{
    // The walk starts at the node itself, so a node counts as part of its own branch.
    for (; node; node = node->parent())
        if (node == top)
            return true;
    return false;
}

// A node that lost a child: a plain leaf when none is left.
void AfterChildLeft(QTreeWidgetItem* parent)
{
    if (parent->childCount() == 0)
        SetLook(parent, PlainLeafImage, PlainLeafSelectedImage, PlainLeafImage);
    else
        SetExpandedImage(parent, ExpandedParentImage);
}

// Moves a node with its branch after `after` under `newParent` (last when null); the
// moved node and the tasks after it at both places are numbered again.
void MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, QTreeWidgetItem* after,
              const estimatefile::EstimateOptions& options)
{
    // The node must have a parent, which is used without a test; Catalog_DragDrop turns top nodes
    // away before any move.
    QTreeWidgetItem* former = node->parent();
    const int formerIndex = former->indexOfChild(node);
    former->removeChild(node);
    // The index of `after` is read once the node is out, as both may share a parent. Moving A
    // after C in A, B, C leaves B, C; C is then at 1 and A goes in at 2.
    newParent->insertChild(after ? newParent->indexOfChild(after) + 1 : newParent->childCount(), node);
    // The former index now belongs to the task that followed the moved one, so the numbering
    // closes the gap from there. If the node was the last child there is nothing to do.
    RenumberFrom(former, formerIndex, options);
    RenumberFrom(newParent, newParent->indexOfChild(node), options);
    ExpandBranch(newParent);
    // Done after the insertion: an only child dropped under its own parent must not turn that
    // parent into a leaf.
    AfterChildLeft(former);
}

// The tree in tree order with each node's parent, option look and mark.
std::vector<tasks::ReorganisedNode> TreeNodes(const QTreeWidget& tree, const QTreeWidgetItem* current,
                                              int& currentIndex)
{
    std::vector<tasks::ReorganisedNode> nodes;
    // Nodes wait on a stack with the index of their parent in the result, -1 for a top node.
    // Siblings are pushed last to first, so that the first comes off first and a parent always
    // precedes its children in the result.
    std::vector<std::pair<QTreeWidgetItem*, int>> pending;
    for (int i = tree.topLevelItemCount() - 1; i >= 0; --i)
        pending.emplace_back(tree.topLevelItem(i), -1);
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        // Written only when the current node is met, so the caller must give the index a starting
        // value.
        if (node == current)
            currentIndex = int(nodes.size());
        const bool added = IsAdded(node);
        const bool labelled = added || node->data(0, NewLabelRole).isValid();
        // An added node has position 0, as it has no task yet. The label is filled only for added
        // or relabelled nodes; empty means that the node brings no new label.
        nodes.push_back({added ? 0 : tasks::NodePosition(node->data(0, tasks::NodeKeyRole).toString()), parent,
                         ShowsOption(node), IsMarked(node), added, labelled ? NodeLabel(node) : QString()});
        const int index = int(nodes.size()) - 1;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.emplace_back(node->child(i), index);
    }
    return nodes;
}

int RefusalText(tasks::ReorganiseRefusal refusal)
{
    switch (refusal) {
    case tasks::ReorganiseRefusal::EveryTaskMarked: return 8219;
    case tasks::ReorganiseRefusal::TooDeep: return 1096;
    case tasks::ReorganiseRefusal::LevelFull: return 3152;
    default: return 3482;
    }
}

} // namespace

ReorganisePart::ReorganisePart(EstimateSession& session, TaskTreeService& tasks, QTreeWidget* catalog, QLabel* panel5)
    : session_(session), tasks_(tasks), catalog_(catalog), panel5_(panel5)
{
    // Mouse events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the tree widget.
    catalog_->viewport()->installEventFilter(this);
}

bool ReorganisePart::InView() const
{
    return session_.Window->TheWhereAmIString == QLatin1String("T");
}

void ReorganisePart::EnterView()
{
    // Both flags must start off, as either one blocks the other kind of change for the rest of the
    // visit.
    TreeWasReorganised = false;
    TasksMarkedForDeletion = false;
    EndDrag();
}

bool ReorganisePart::eventFilter(QObject* watched, QEvent* event)
{
    // In other views, or while a recall is running, every event goes on to the tree untouched.
    if (watched != catalog_->viewport() || !InView() || session_.RunningRecall)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Any unfinished drag is dropped and the node under the pointer noted. The event still
        // reaches the tree, which can select the node as usual.
        if (mouse->button() == Qt::LeftButton) {
            EndDrag();
            pressedAt_ = mouse->position().toPoint();
            draggedNode_ = catalog_->itemAt(pressedAt_);
        }
        return false;
    case QEvent::MouseMove:
        if (!(mouse->buttons() & Qt::LeftButton) || !draggedNode_)
            return false;
        if (!DraggingTreeNode) {
            // Up to the platform's drag distance the press may still be a plain click. These small
            // moves are kept from the tree, but no drag starts yet.
            if ((mouse->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
                return true;
            DraggingTreeNode = true;
            draggedNodeKey_ = draggedNode_->data(0, tasks::NodeKeyRole).toString();
            catalog_->viewport()->setCursor(Qt::DragMoveCursor);
        }
        Catalog_DragOver(mouse->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        // No drag took place, so the release goes to the tree as the end of a click.
        if (!DraggingTreeNode) {
            draggedNode_ = nullptr;
            return false;
        }
        Catalog_DragDrop();
        return true;
    default: return false;
    }
}

void ReorganisePart::SetHighlight(QTreeWidgetItem* node)
{
    if (highlighted_ == node)
        return;
    // At most one node is highlighted. An empty brush gives the former one its normal background
    // back.
    if (highlighted_)
        highlighted_->setBackground(0, QBrush());
    highlighted_ = node;
    if (node)
        node->setBackground(0, catalog_->palette().highlight().color().lighter(160));
}

void ReorganisePart::Catalog_DragOver(const QPoint& at)
{
    if (InView() && DraggingTreeNode)
        SetHighlight(catalog_->itemAt(at));
}

void ReorganisePart::EndDrag()
{
    SetHighlight(nullptr);
    DraggingTreeNode = false;
    draggedNode_ = nullptr;
    catalog_->viewport()->unsetCursor();
}

void ReorganisePart::Catalog_DragDrop()
{
    // The highlighted node is the drop target. Both pointers are copied first because EndDrag
    // clears them.
    QTreeWidgetItem* target = highlighted_;
    QTreeWidgetItem* dragged = draggedNode_;
    EndDrag();
    if (!target || !dragged)
        return;
    if (!dragged->parent()) {
        ui::MsgBox(Text(4922), ui::vbExclamation);
        return;
    }
    if (target == dragged)
        return;
    // A branch cannot go into itself.
    if (IsInBranchOf(target, dragged)) {
        ui::Beep();
        return;
    }
    tasks::PasteTree dialog(catalog_->window(), tasks::PlacedTasks::Dropped);
    database::RunModal(dialog);
    tasks_.KeepPastePlacement(int(dialog.IndexForPaste()));
    // Any placement other than these two leaves the tree as it is.
    if (dialog.IndexForPaste() == tasks::PastePlacement::AfterTask)
        MoveAfter(dragged, target);
    else if (dialog.IndexForPaste() == tasks::PastePlacement::UnderTask)
        MoveUnder(dragged, target);
}

void ReorganisePart::MoveAfter(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // A top node has no parent to insert into, so nothing can be placed after it.
    QTreeWidgetItem* parent = target->parent();
    if (!parent) {
        ui::MsgBox(Text(3383), ui::vbExclamation);
        return;
    }
    // Refused before the flag or the tree changes, so the marks already set stay valid on their
    // own.
    if (TasksMarkedForDeletion) {
        ui::MsgBox(MoveWhileMarked, ui::vbInformation, ReorganiseTitle);
        return;
    }
    TreeWasReorganised = true;
    MoveNode(dragged, parent, target, session_.Options);
    // The new neighbours decide the look: under an option parent the moved task becomes an option
    // too.
    const bool inOption = Image(parent) == OptionParentImage;
    if (dragged->childCount() > 0)
        SetExpandedImage(dragged, ExpandedParentImage);
    else if (inOption)
        SetLook(dragged, OptionLeafImage, OptionLeafImage, OptionLeafImage);
    else
        SetLook(dragged, PlainLeafImage, PlainLeafSelectedImage, ExpandedParentImage);
    // The sub-tasks must follow, since TreeNodes reads the option state of each node from its own
    // image.
    if (inOption && dragged->childCount() > 0)
        SetBranchNodePictures(dragged, BranchKind::Option);
    catalog_->setCurrentItem(dragged);
    tasks::ShowNodeImages(*catalog_);
}

void ReorganisePart::MoveUnder(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (TasksMarkedForDeletion) {
        ui::MsgBox(MoveWhileMarked, ui::vbInformation, ReorganiseTitle);
        return;
    }
    TreeWasReorganised = true;
    // The drop would turn a task without sub-tasks into a parent, so the user has to agree before
    // MoveNode runs.
    if (target->childCount() == 0 && ui::MsgBox(Text(6818) + QLatin1Char(' ') + target->text(0) + QStringLiteral(" ?"),
                                                ui::vbOKCancel | ui::vbCritical, Text(2144)) != ui::vbOK)
        return;
    // With no node to follow, the branch goes in as the last child.
    MoveNode(dragged, target, nullptr, session_.Options);
    if (target->parent() && Image(target->parent()) == OptionParentImage)
        SetBranchNodePictures(target, BranchKind::Option);
    else
        SetLook(target, PlainParentImage, ExpandedParentImage, ExpandedParentImage);
    catalog_->setCurrentItem(target);
    tasks::ShowNodeImages(*catalog_);
}

void ReorganisePart::NewTaskTreeView()
{
    QTreeWidgetItem* selected = catalog_->currentItem();
    if (!selected || !InView())
        return;
    QTreeWidgetItem* parent = selected->parent();
    if (!parent) {
        ui::MsgBox(Text(3421), ui::vbExclamation, Text(1862));
        return;
    }
    auto* node = new QTreeWidgetItem;
    // The label is the one that follows the selected task's, as the new node goes in directly
    // after it.
    node->setText(0, tasks::AnnotatedText(tasks::Intelligence_key(NodeLabel(selected), false, QString()), {}));
    node->setData(0, tasks::NodeKeyRole, NewReorganiseNodeKey());
    parent->insertChild(parent->indexOfChild(selected) + 1, node);
    // Beside option tasks it is an option too, as a task moved there.
    if (Image(parent) == OptionParentImage)
        SetLook(node, OptionLeafImage, OptionLeafImage, OptionLeafImage);
    else
        SetLook(node, PlainLeafImage, PlainLeafSelectedImage, PlainLeafImage);
    catalog_->setCurrentItem(node);
    tasks::ShowNodeImages(*catalog_);
}

QString ReorganisePart::NewReorganiseNodeKey() const
{
    // One more than the greatest position in the tree: with 41 as the greatest, the key is 42_.
    // The suffix is what IsAdded looks for later.
    int greatest = 0;
    for (QTreeWidgetItemIterator it(catalog_); *it; ++it)
        greatest = std::max(greatest, tasks::NodePosition((*it)->data(0, tasks::NodeKeyRole).toString()));
    return QString::number(greatest + 1) + AddedNodeSuffix;
}

bool ReorganisePart::AnyNodeAdded() const
{
    for (QTreeWidgetItemIterator it(catalog_); *it; ++it)
        if (IsAdded(*it))
            return true;
    return false;
}

void ReorganisePart::DeleteTree()
{
    QTreeWidgetItem* node = catalog_->currentItem();
    if (!node || !InView())
        return;
    if (!node->parent()) {
        ui::MsgBox(Text(4922), ui::vbExclamation);
        return;
    }
    // The counterpart of the test in MoveAfter and MoveUnder: once a task has moved, marking has
    // to wait until the tree has been applied.
    if (TreeWasReorganised) {
        ui::MsgBox(MarkAfterMove, ui::vbInformation, ReorganiseTitle);
        return;
    }
    ToggleMark(node);
    catalog_->setCurrentItem(node);
    // Searched again over the whole tree, because the toggle may have removed the last mark, and
    // moves are then allowed again.
    TasksMarkedForDeletion = AnyNodeMarked();
    tasks::ShowNodeImages(*catalog_);
}

void ReorganisePart::ToggleMark(QTreeWidgetItem* node)
{
    // Inside a marked branch the toggle climbs until the parent is no longer marked and works from
    // there, so a task cannot be kept under a parent that is to be deleted.
    QTreeWidgetItem* parent = node->parent();
    if (parent && Image(parent) == MarkedParentImage) {
        ToggleMark(parent);
        return;
    }
    // A leaf is judged by its own mark, a parent by its first child's: if that one is marked the
    // whole branch is cleared, otherwise the whole branch is marked.
    const bool marked = IsMarked(node->childCount() == 0 ? node : node->child(0));
    SetBranchNodePictures(node, marked ? BranchKind::Plain : BranchKind::Marked);
    // An unmarked leaf shows the plain look in all three states.
    if (marked && node->childCount() == 0)
        SetLook(node, PlainLeafImage, PlainLeafImage, PlainLeafImage);
}

bool ReorganisePart::AnyNodeMarked() const
{
    for (QTreeWidgetItemIterator it(catalog_); *it; ++it)
        if (IsMarked(*it))
            return true;
    return false;
}

int ReorganisePart::RetourNormal(bool& applied)
{
    applied = false;
    EndDrag();
    // Zero stands when the tree has no current node, so the first node is then used.
    int currentIndex = 0;
    const std::vector<tasks::ReorganisedNode> nodes = TreeNodes(*catalog_, catalog_->currentItem(), currentIndex);
    const int currentPosition = nodes.empty() ? 0 : nodes[size_t(currentIndex)].position;
    // Added nodes set neither flag, so the tree is searched for them too. With nothing to apply,
    // the present position is returned and `applied` stays false.
    if (!TreeWasReorganised && !TasksMarkedForDeletion && !AnyNodeAdded())
        return currentPosition;
    panel5_->setText(Text(5691));
    panel5_->show();
    panel5_->raise();
    Pump();
    tasks::ReorganisePlan plan;
    try {
        // The plan comes before the question, so the user is asked only about a tree that can be
        // applied. A refusal, a no or an exception hides the panel and returns the old position
        // with `applied` false.
        plan = tasks::PlanReorganisedTree(session_.WPRObject, nodes, Text(NewTaskUnitText));
        if (plan.refusal != tasks::ReorganiseRefusal::None) {
            panel5_->hide();
            ui::MsgBox(Text(RefusalText(plan.refusal)), ui::vbExclamation);
            return currentPosition;
        }
        if (ui::MsgBox(Text(6834), ui::vbYesNo | ui::vbQuestion, Text(6646)) != ui::vbYes) {
            panel5_->hide();
            return currentPosition;
        }
        tasks::ApplyReorganisePlan(tasks_.EstimateStore(), plan);
    } catch (const std::exception& error) {
        panel5_->hide();
        ui::MsgBox(Text(3482) + CR + CR + DescribeFailure(error), ui::vbCritical);
        return currentPosition;
    }
    applied = true;
    session_.Window->SetNeedToSave();
    // The selected task's new place; a deleted one gives the last kept task before it.
    QHash<int, int> newPositions; // node index -> position
    for (const tasks::ReorganisePlan::Task& task : plan.kept)
        newPositions.insert(task.node, task.newPosition);
    int newPosition = 0;
    // Walks back in tree order to the nearest kept node: if nodes 4 and 3 are deleted and node 2
    // is kept, the current node 4 gives the new position of node 2. Node 0 is not looked up, so 0
    // can come back.
    for (int i = currentIndex; i > 0 && newPosition == 0; --i)
        newPosition = newPositions.value(i, 0);
    // The relabelled leaves' lines 0 were headed with their new keys: the repair leaves them.
    QSet<QString> headed;
    for (const tasks::ReorganisePlan::Task& task : plan.kept)
        if (task.header)
            headed.insert(task.newKey);
    // The set holds for the reindexing below only and is emptied straight after it, so that later
    // runs treat these leaves like the others.
    tasks_.KeepHeadedLeaves(std::move(headed));
    session_.Window->FindOrDefault<startup::TaskRecordsService>().ReindexCurrentFile(-1, 0, -1);
    tasks_.KeepHeadedLeaves({});
    // The rebuilt sheet sums the parents' costs; their selling prices wait for a recalculation.
    startup::SetGlobalPVIsWrong(*session_.Window, true);
    panel5_->hide();
    return newPosition;
}

// Plans from the stored tasks instead of the widget and asks no question. False means that a
// message has been shown; true includes the case where there was nothing to change.
bool ReorganisePart::RekeyFromStoredTree()
{
    // The save setting picks both the status text and the wording of a refusal.
    const bool repair = estimatefile::Saving().ReindexOnSave;
    panel5_->setText(Text(repair ? RepairRekeyText : ForcedRekeyText));
    panel5_->show();
    panel5_->raise();
    Pump();
    const auto refuse = [this, repair](const QString& why) {
        panel5_->hide();
        // The repair tells that its save went through without the new keys.
        ui::MsgBox(repair ? why + CR + CR + Text(8189) + CR + CR + Text(8190) : why, ui::vbCritical);
        return false;
    };
    try {
        const tasks::ReorganisePlan plan = tasks::PlanReorganisedTree(
            session_.WPRObject, tasks::StoredTreeNodes(session_.WPRObject), Text(NewTaskUnitText));
        if (plan.refusal != tasks::ReorganiseRefusal::None)
            return refuse(Text(RefusalText(plan.refusal)));
        // The plan is written only if some key or position differs; an estimate already in order
        // is not rewritten or marked as unsaved here.
        const bool unchanged = std::all_of(plan.kept.begin(), plan.kept.end(), [](const auto& task) {
            return task.newKey == task.oldKey && task.newPosition == task.oldPosition;
        });
        if (!unchanged) {
            tasks::ApplyReorganisePlan(tasks_.EstimateStore(), plan);
            session_.Window->SetNeedToSave();
        }
    } catch (const std::exception& error) {
        return refuse(Text(3482) + CR + CR + DescribeFailure(error));
    }
    panel5_->hide();
    return true;
}

void ReorganisePart::ReindexAfterRepair()
{
    // The keys are put right first, as the reindexing works on the tasks they identify. It runs
    // even when the rekeying was refused, since the result is not tested.
    RekeyFromStoredTree();
    session_.Window->FindOrDefault<startup::TaskRecordsService>().ReindexCurrentFile(-1, -1, 0);
}

} // namespace estimatewindow
