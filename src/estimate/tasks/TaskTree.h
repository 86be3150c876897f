// The task tree of an estimate: one node per WordProc record in screen order,
// nested by key depth, with the images of the tree view; and its Qt form.
#pragma once

#include "platform/dao/Dao.h"

#include <QHash>
#include <QString>
#include <QtCore/qnamespace.h>

#include <stdexcept>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tasks {

struct TaskNode {
    int position = 0;
    QString key;  // WPRIndex
    QString text; // the label, or the annotated form
    int depth = 0;
    int parent = -1; // index of the parent node, -1 for a top-level node
    int childCount = 0;
    int lastChild = -1;
    int option = 0; // WPRIsAnOption
    int image = 0;
    int selectedImage = 0;
    int expandedImage = 0;
};

// A node could not be attached (number 32001: no node at the parent's depth).
class TreeFillError : public std::runtime_error {
public:
    TreeFillError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number)
    {
    }
    int number() const { return number_; }

private:
    int number_;
};

class TaskTree {
public:
    std::vector<TaskNode> nodes; // in the order added: node n is position n after a full fill

    int count() const { return int(nodes.size()); }
    // Node index of a position, -1 when the tree has none.
    int indexOf(int position) const { return byPosition_.value(position, -1); }
    const TaskNode* node(int position) const;
    bool hasChildren(int position) const;
    // The positions of the nodes with children, in node order.
    std::vector<int> parentPositions() const;
    // The position of the last descendant of a position (itself when it has none).
    int lastDescendant(int position) const;
    void clear();
    // Adds a node under the last node added at depth - 1 (TreeFillError 32001 when none).
    void add(int position, const QString& key, const QString& text, int option);

private:
    QHash<int, int> byPosition_;
    int levels_[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1}; // last node index added per depth
};

// The annotated node text of the reorganise view: label " [" third lines "] ".
QString AnnotatedText(const QVariant& label, const QVariant& thirdLines);

// Fills the tree from `tasks`, walking it from its first record in its
// current order (ScreenIndex): at most 20,000 nodes, stopping at the first
// position of 20,000 or more. Throws TreeFillError or dao::Error.
TaskTree FillTaskTree(dao::Recordset& tasks, bool annotated = false);

// Roles of a tree item's node key (position + "A") and image numbers.
inline constexpr int NodeKeyRole = Qt::UserRole;
inline constexpr int ImageRole = Qt::UserRole + 1;
inline constexpr int SelectedImageRole = Qt::UserRole + 2;
inline constexpr int ExpandedImageRole = Qt::UserRole + 3;
inline constexpr int ShownImageRole = Qt::UserRole + 4; // the number drawn

// Shows a tree in a tree view: node key and image numbers in the roles above
// of column 0; `expandAll` expands every node. Answers the item of each node,
// in the order of the tree's nodes.
std::vector<QTreeWidgetItem*> ShowTaskTree(QTreeWidget& view, const TaskTree& tree, bool expandAll);
// Draws the node's image for its state: the expanded image while it is
// expanded, the selected image while it is the current item, else the normal
// one (a state without an image of its own shows the normal one).
void ShowNodeImage(QTreeWidgetItem* item);
// The same for every node of the view.
void ShowNodeImages(QTreeWidget& view);
// Adds to a tree view filled by ShowTaskTree the item of the one node of
// `tree` it lacks, at `position` (the nodes after it moved down by one):
// the other items stay as they are, expanded or not, under keys that follow
// their new positions. Throws std::logic_error when `items` is not `tree`
// less that node.
void InsertTreeItem(QTreeWidget& view, std::vector<QTreeWidgetItem*>& items, const TaskTree& tree, int position);
// The item of a position in a tree view filled by ShowTaskTree, or null.
QTreeWidgetItem* FindTreeItem(const QTreeWidget& view, int position);

} // namespace tasks

namespace tasks {

// The next (previous) task without sub-tasks after (before) `key`, through
// `clone` (left on "ScreenIndex"); empty when none, at a gap in the positions,
// or before the root.
QString NextOrPreviousLeaf(dao::Recordset& clone, const TaskTree& tree, const QString& key, bool next);

} // namespace tasks
