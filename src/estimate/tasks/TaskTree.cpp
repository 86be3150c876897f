/*
 * Turns the flat task records into a nested tree and shows it in a QTreeWidget. FillTaskTree walks
 * the records in screen order and TaskTree::add hangs each one under the latest node one level up,
 * so a parent stands before its children in `nodes`. ShowTaskTree makes one item per node and
 * returns them in the same order, a pairing that InsertTreeItem needs and keeps. Node keys made
 * from positions link items to nodes, and ShowNodeImage picks pictures from numbers held in item
 * roles. NextOrPreviousLeaf uses the tree with a record cursor to find neighbouring tasks.
 */
#include "estimate/tasks/TaskTree.h"

#include "estimate/tasks/TaskKeys.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <array>
#include <utility>

namespace tasks {

// The pointer leads into the `nodes` vector, so a later add or clear may invalidate it. An unknown
// position gives null.
const TaskNode* TaskTree::node(int position) const
{
    const int i = indexOf(position);
    return i < 0 ? nullptr : &nodes[size_t(i)];
}

bool TaskTree::hasChildren(int position) const
{
    const TaskNode* n = node(position);
    return n && n->childCount > 0;
}

std::vector<int> TaskTree::parentPositions() const
{
    std::vector<int> positions;
    for (const TaskNode& n : nodes)
        if (n.childCount > 0)
            positions.push_back(n.position);
    return positions;
}

// Follows the lastChild links down. With depths 1, 2, 3, 2 at positions 0 to 3, position 0 gives 3
// and position 1 gives 2. A position not in the tree comes back unchanged.
int TaskTree::lastDescendant(int position) const
{
    int i = indexOf(position);
    if (i < 0)
        return position;
    while (nodes[size_t(i)].lastChild >= 0)
        i = nodes[size_t(i)].lastChild;
    return nodes[size_t(i)].position;
}

void TaskTree::clear()
{
    nodes.clear();
    byPosition_.clear();
    // Old entries would point into the emptied vector, and a later add could take one for a
    // parent.
    for (int& level : levels_)
        level = -1;
}

// Nodes must arrive in screen order, as levels_ remembers just the latest node of each depth. The
// depth indexes levels_, so it must lie between 0 and 8; depth 0 finds no parent and throws.
void TaskTree::add(int position, const QString& key, const QString& text, int option)
{
    const int depth = ReturnIndent(key);
    TaskNode n;
    n.position = position;
    n.key = key;
    n.text = text;
    n.depth = depth;
    n.option = option;
    const int index = count();
    if (depth == 1) {
        n.image = 1;
        n.expandedImage = 2;
    } else {
        const int parent = depth >= 2 ? levels_[depth - 1] : -1;
        // Thrown before anything is stored, so a refused task leaves the tree as it was.
        if (parent < 0)
            throw TreeFillError(32001, QStringLiteral("No node at the parent's depth for the task %1").arg(key));
        n.parent = parent;
        n.image = 3;
        n.selectedImage = (option == 1 || option == 3) ? 7 : 13;
        if (n.selectedImage == 7)
            n.image = 7;
        // This reference holds only until the push_back below, which may move the vector's
        // contents.
        TaskNode& p = nodes[size_t(parent)];
        // The first child turns its parent from leaf to branch: a task with images 3 and 13
        // changes to 1, and 2 when selected or expanded; an option with 7 changes to 11 and 12.
        if (p.childCount == 0 && p.image != 11) {
            const bool optionParent = p.image == 7;
            p.image = optionParent ? 11 : 1;
            p.selectedImage = optionParent ? 12 : 2;
            p.expandedImage = optionParent ? 12 : 2;
        }
        ++p.childCount;
        p.lastChild = index;
    }
    nodes.push_back(n);
    // If two records share a position, both become nodes but the lookup finds the later one.
    byPosition_.insert(position, index);
    levels_[depth] = index;
}

QString AnnotatedText(const QVariant& label, const QVariant& thirdLines)
{
    QString extra = thirdLines.toString();
    // Each CR and each LF becomes a space of its own, so a CR LF inside the text leaves two
    // spaces; trimming removes those at the ends. Empty third lines still give the brackets.
    extra.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return label.toString() + QStringLiteral(" [") + extra.trimmed() + QStringLiteral("] ");
}

TaskTree FillTaskTree(dao::Recordset& tasks, bool annotated)
{
    TaskTree tree;
    if (tasks.RecordCount() == 0)
        return tree;
    // The fields are found once; each reads the current record.
    const dao::Field positionField = tasks("WPRPosOnScreen");
    const dao::Field keyField = tasks("WPRIndex");
    const dao::Field labelField = tasks("WPRLabel");
    const dao::Field optionField = tasks("WPRIsAnOption");
    tasks.MoveFirst();
    // Both limits end the fill quietly: the caller gets the nodes built so far and no error.
    while (!tasks.EOF_() && tree.count() < MaxTreeNodes) {
        const int position = positionField.Value().toInt();
        if (position >= MaxTreeNodes)
            break;
        const QVariant label = labelField.Value();
        const QString text = annotated ? AnnotatedText(label, tasks("WPRThirdLines").Value()) : label.toString();
        tree.add(position, keyField.Value().toString(), text, optionField.Value().toInt());
        tasks.MoveNext();
    }
    return tree;
}

namespace {

// Pictures of the tree's image list, drawn by code: 1/2 a closed and an open
// branch, 3/13 a task, 7 an option, 11/12 an option branch, 15/16 a branch marked for deletion.
QIcon TreeImage(int number)
{
    // Each picture is drawn once and then shared. The cache has no lock and QPixmap belongs to the
    // GUI thread, so calls must come from there.
    static QHash<int, QIcon> cache;
    if (number <= 0)
        return {};
    auto found = cache.find(number);
    if (found != cache.end())
        return *found;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour(Qt::darkYellow);
    switch (number) {
    case 3: colour = QColor(40, 90, 170); break;
    case 13: colour = QColor(70, 140, 230); break;
    case 7: colour = QColor(200, 110, 20); break;
    case 11:
    case 12: colour = QColor(220, 140, 40); break;
    case 15:
    case 16: colour = QColor(190, 30, 30); break;
    default: break;
    }
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    const bool branch = number == 1 || number == 2 || number == 11 || number == 12 || number == 15 || number == 16;
    if (branch) {
        painter.drawRect(1, 4, 13, 10);
        painter.drawRect(1, 2, 6, 3);
        // The lighter front marks the open form: 2, 12 and 16 get it, 1, 11 and 15 do not.
        if (number % 2 == 0 || number == 12)
            painter.fillRect(3, 7, 12, 6, colour.lighter(130));
    } else {
        painter.drawRoundedRect(3, 2, 10, 12, 2, 2);
    }
    painter.end();
    return *cache.insert(number, QIcon(pixmap));
}

// A task tree item keeps its node key and image numbers beside the item's own
// roles: QTreeWidgetItem copies every role of a column to add or change one.
class TaskTreeItem : public QTreeWidgetItem {
public:
    // The item of a node, outside any view: neither expanded nor current, it
    // shows the node's own image.
    explicit TaskTreeItem(const TaskNode& n)
        : roles_{QVariant(NodeKey(n.position)), QVariant(n.image), QVariant(n.selectedImage), QVariant(n.expandedImage),
                 QVariant(n.image)}
    {
        setText(0, n.text);
        setIcon(0, TreeImage(n.image));
    }

    QVariant data(int column, int role) const override
    {
        if (const QVariant* kept = nodeRole(column, role))
            return *kept;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        QVariant* kept = nodeRole(column, role);
        if (!kept) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        // Writing the value already held sends no change signal to the view.
        if (kept->isValid() && *kept == value)
            return;
        *kept = value;
        if (treeWidget())
            emitDataChanged();
    }

private:
    // Gives the slot of a kept role, or null for other columns and roles, which data and setData
    // then hand to QTreeWidgetItem.
    const QVariant* nodeRole(int column, int role) const
    {
        return column == 0 && role >= NodeKeyRole && role <= ShownImageRole ? &roles_[size_t(role - NodeKeyRole)]
                                                                            : nullptr;
    }
    QVariant* nodeRole(int column, int role)
    {
        return const_cast<QVariant*>(std::as_const(*this).nodeRole(column, role));
    }

    // One slot per role from NodeKeyRole to ShownImageRole, found by subtraction. A new role must
    // continue that run of numbers, and the constructor's list must keep the same order.
    std::array<QVariant, ShownImageRole - NodeKeyRole + 1> roles_;
};

// Refreshes an existing item whose node has changed. ShowNodeImage comes last because it reads the
// roles set here.
void Decorate(QTreeWidgetItem* item, const TaskNode& n)
{
    item->setText(0, n.text);
    item->setData(0, NodeKeyRole, NodeKey(n.position));
    item->setData(0, ImageRole, n.image);
    item->setData(0, SelectedImageRole, n.selectedImage);
    item->setData(0, ExpandedImageRole, n.expandedImage);
    ShowNodeImage(item);
}

} // namespace

void ShowNodeImage(QTreeWidgetItem* item)
{
    if (!item)
        return;
    int number = 0;
    if (item->isExpanded() && item->childCount() > 0)
        number = item->data(0, ExpandedImageRole).toInt();
    // An expanded branch that is also the current item keeps its expanded image, since this test
    // applies only while no number is found.
    if (number <= 0 && item->treeWidget() && item->treeWidget()->currentItem() == item)
        number = item->data(0, SelectedImageRole).toInt();
    if (number <= 0)
        number = item->data(0, ImageRole).toInt();
    if (item->data(0, ShownImageRole).toInt() == number && !item->icon(0).isNull())
        return;
    item->setData(0, ShownImageRole, number);
    item->setIcon(0, TreeImage(number));
}

void ShowNodeImages(QTreeWidget& view)
{
    QList<QTreeWidgetItem*> stack;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        stack.append(view.topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeLast();
        ShowNodeImage(item);
        for (int i = 0; i < item->childCount(); ++i)
            stack.append(item->child(i));
    }
}

std::vector<QTreeWidgetItem*> ShowTaskTree(QTreeWidget& view, const TaskTree& tree, bool expandAll)
{
    view.setUpdatesEnabled(false);
    // Deletes the former items, so pointers returned by an earlier call are dead from here on.
    view.clear();
    std::vector<QTreeWidgetItem*> items(tree.nodes.size(), nullptr);
    QList<QTreeWidgetItem*> top;
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const TaskNode& n = tree.nodes[i];
        auto* item = new TaskTreeItem(n);
        items[i] = item;
        // A parent's index is lower than its child's, so the parent's item exists by now.
        if (n.parent < 0)
            top.append(item);
        else
            items[size_t(n.parent)]->addChild(item);
    }
    // The tree is built outside the view and attached in one step; expanding comes afterwards
    // because an item must be in a view for that.
    view.addTopLevelItems(top);
    if (expandAll)
        view.expandAll();
    else
        for (QTreeWidgetItem* item : top)
            item->setExpanded(true);
    // Each item shows its image already: only an opened branch or the current item shows another.
    for (size_t i = 0; i < items.size(); ++i)
        if (tree.nodes[i].childCount > 0)
            ShowNodeImage(items[i]);
    ShowNodeImage(view.currentItem());
    view.setUpdatesEnabled(true);
    return items;
}

void InsertTreeItem(QTreeWidget& view, std::vector<QTreeWidgetItem*>& items, const TaskTree& tree, int position)
{
    const int index = tree.indexOf(position);
    // `tree` must already hold the new node while `items` does not, so their sizes differ by one.
    // The test precedes any change to the view.
    if (index < 0 || size_t(index) > items.size() || items.size() + 1 != tree.nodes.size())
        throw std::logic_error("the tree view does not follow the task tree");
    const TaskNode& n = tree.nodes[size_t(index)];
    int siblingsBefore = 0;
    // Children follow their parent, so counting starts right behind it, or at 0 for the top level.
    // With the parent at 1, its children at 2 and 4, node 3 under 2 and the new node at 5, the
    // count is 2.
    for (int i = n.parent + 1; i < index; ++i)
        if (tree.nodes[size_t(i)].parent == n.parent)
            ++siblingsBefore;
    auto* item = new TaskTreeItem(n);
    if (n.parent < 0) {
        view.insertTopLevelItem(siblingsBefore, item);
    } else {
        QTreeWidgetItem* parent = items[size_t(n.parent)];
        parent->insertChild(siblingsBefore, item);
        // A first child gives the parent's node branch images, which its item must take over.
        Decorate(parent, tree.nodes[size_t(n.parent)]);
        parent->setExpanded(true);
    }
    items.insert(items.begin() + index, item);
    // Keys carry positions, and the nodes behind the new one moved down by one; with their old
    // keys FindTreeItem would return the wrong items.
    for (size_t i = size_t(index) + 1; i < items.size(); ++i)
        items[i]->setData(0, NodeKeyRole, NodeKey(tree.nodes[i].position));
}

QTreeWidgetItem* FindTreeItem(const QTreeWidget& view, int position)
{
    const QString key = NodeKey(position);
    QList<QTreeWidgetItem*> stack;
    // Pushed in reverse, so items are taken from the end of the list in screen order.
    for (int i = view.topLevelItemCount() - 1; i >= 0; --i)
        stack.append(view.topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem* item = stack.takeLast();
        if (item->data(0, Qt::UserRole).toString() == key)
            return item;
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.append(item->child(i));
    }
    return nullptr;
}

} // namespace tasks

namespace tasks {

// Moves one position at a time and lets the tree tell branches from leaves. With 5 a branch and 6
// a leaf, the next one from 4 is the key at 6.
QString NextOrPreviousLeaf(dao::Recordset& clone, const TaskTree& tree, const QString& key, bool next)
{
    try {
        if (clone.Index() != QLatin1String("MasterIndex"))
            clone.setIndex(QStringLiteral("MasterIndex"));
        clone.Seek(u">=", {key, 0});
        if (clone.NoMatch() || clone.EOF_() || clone.BOF())
            return {};
        int p = clone("WPRPosOnScreen").Value().toInt();
        clone.setIndex(QStringLiteral("ScreenIndex"));
        for (;;) {
            if (next) {
                ++p;
            } else {
                if (p <= 0)
                    return {};
                --p;
            }
            clone.Seek(u">=", {p, QString()});
            // Seek with >= slides on to a later record when p is missing, so comparing the
            // position is what detects a gap.
            if (clone.NoMatch() || clone.EOF_() || clone.BOF() || clone("WPRPosOnScreen").Value().toInt() != p)
                return {};
            // A position the tree does not hold counts as a leaf too, as hasChildren answers false
            // for it.
            if (!tree.hasChildren(p))
                return clone("WPRIndex").Value().toString();
        }
    } catch (const dao::Error&) {
        // A database error is answered like a missing neighbour, with an empty key.
        return {};
    }
}

} // namespace tasks
