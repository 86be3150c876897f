// The article window's families tree: built when the base opens, a left
// click moves the view to the code, a right click filters on it.
#include "articles/FamiliesTree.h"
#include "articles/ListArtMatrix.h"

#include "database/ArticleSideTables.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"

#include <QMouseEvent>
#include <QTreeWidget>

namespace articles {

using startup::Text;

namespace {

constexpr int TreeWidthTwips = 2800;
constexpr int UserFieldTreeCode = 3; // the codes of a discount-family tree are user-field values

// The filter field and the sort key a click on a code of `treeField` uses
// (the sort key -1: the key in force stays).
struct TreeClickKeys {
    // The field ThePattern is matched against after a right click.
    int patternField;
    int sortKey;
};
// Maps a tree's field number to its keys. Field 2, for example, filters and sorts by supplier,
// while 9 can only filter. Numbers not listed, UserFieldTreeCode among them, fall to the user
// field.
TreeClickKeys TreeClickKeysOf(int treeField)
{
    switch (treeField) {
    case 0: return {KeyReference, KeyReference};
    case 1: return {KeyFamily, KeyFamily};
    case 2: return {KeySupplier, KeySupplier};
    case 9: return {PatternOnSupplyKind, -1};
    default: return {KeyUserField, KeyUserField};
    }
}

// The code between the first (or last) "[" of a node's text and the "]" after it.
QString TreeNodeCode(const QString& text, bool first)
{
    // In "Lamps [A1] spare [B2]" the first code is A1 and the last is B2. Text without "[" gives
    // an empty code; without a closing "]" the rest is taken, up to 50 characters.
    const qsizetype open = first ? text.indexOf(QLatin1Char('[')) : text.lastIndexOf(QLatin1Char('['));
    if (open < 0)
        return QString();
    QString code = text.mid(open + 1, 50).trimmed();
    const qsizetype close = code.indexOf(QLatin1Char(']'));
    return close < 0 ? code : code.left(close);
}

} // namespace

// Creates the tree widget, empty and hidden; BuildFamiliesTree fills it later.
void ListArtMatrix::BuildFamiliesTreeView(QWidget* parent)
{
    TreeView1 = new QTreeWidget(parent);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(true);
    TreeView1->setIndentation(10);
    TreeView1->setFixedWidth(ui::TwipsToPixelsX(TreeWidthTwips));
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->hide();
    // Qt delivers an item view's mouse events to its viewport, so the filter must sit there for
    // right clicks to be caught. Left clicks come through itemClicked.
    TreeView1->viewport()->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1_NodeClick(item); });
}

// When true, the tree comes from the discount records and takes precedence over the base's own
// TreeTable.
bool ListArtMatrix::TreeFromDiscountFamilies() const
{
    return base_.codeRemiseIsExternal && base_.discountCodeBase;
}

// Fills the widget again from the base. The tree is hidden during the work to avoid repainting at
// each node, then gets its former visibility back.
void ListArtMatrix::BuildFamiliesTree()
{
    const bool visible = TreeView1->isVisible();
    TreeView1->hide();
    TreeView1->clear();
    const FamiliesTree tree = TreeFromDiscountFamilies()
                                  ? BuildTreeFromDiscounts(base_.discountRecordset, base_.codeFab)
                                  : BuildTreeFromTable(base_.treeRecordset);
    // Kept for TreeView1_NodeClick, which needs it to know what kind of code the nodes carry.
    TheTreeField = tree.treeField;
    std::vector<QTreeWidgetItem*> items;
    items.reserve(tree.nodes.size());
    for (const FamilyNode& node : tree.nodes) {
        // A parent is an index into the nodes already created, so parents must come before their
        // children: a node with parent 0 hangs under items[0], a negative one goes to the top
        // level.
        auto* item =
            node.parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(items[std::size_t(node.parent)]);
        item->setText(0, node.text);
        item->setData(0, Qt::UserRole, node.key);
        items.push_back(item);
    }
    TreeView1->setVisible(visible);
}

bool ListArtMatrix::HasFamiliesTree() const
{
    return TreeFromDiscountFamilies() || base_.thisBaseHandlesATree;
}

void ListArtMatrix::ShowFamiliesTree()
{
    if (HasFamiliesTree())
        BuildFamiliesTree();
    else
        TreeView1->clear();
}

// Serves both buttons. A right click filters on the node's code; a left click drops the filter,
// changes the sort key if needed and moves to the code.
void ListArtMatrix::TreeView1_NodeClick(QTreeWidgetItem* node)
{
    // Reading the flag also clears it, so a right click cannot turn the next left click into a
    // filter.
    const bool rightClick = std::exchange(TreeRightClick, false);
    if (!node)
        return;
    ReinitTimer10();
    // Asks only when a filter is about to be set or removed while articles are selected. Declining
    // leaves filter, sort and selection as they were.
    if ((rightClick || !ThePattern.isEmpty()) && selection_.count() > 0) {
        if (ui::MsgBox(Text(3953) + QStringLiteral("\r\r") + Text(6083), ui::vbYesNo | ui::vbQuestion, Text(3112)) !=
            ui::vbYes) {
            GiveFocusToSSSheet();
            return;
        }
        DeselectAllBmks();
    }
    GiveFocusToSSSheet();
    const bool discounts = TreeFromDiscountFamilies();
    const QString text = node->text(0);
    // Discount nodes show the code without its maker, so codeFab is put in front to match the user
    // field. The argument chooses between the first and the last bracketed code.
    const auto codeOf = [&](bool first) {
        const QString code = TreeNodeCode(text, first);
        return discounts ? startup::ProperCase(base_.codeFab) + code : code;
    };
    const TreeClickKeys keys = discounts ? TreeClickKeysOf(UserFieldTreeCode) : TreeClickKeysOf(TheTreeField);
    if (rightClick) {
        PatternField = keys.patternField;
        // A node coded A1 gives the pattern "A1*", which also takes in longer codes that begin
        // with it; a node without brackets gives "*" alone.
        ThePattern = (text.contains(QLatin1Char('[')) ? codeOf(true) : QString()) + QLatin1Char('*');
        F1BookART->setRow(1);
        SizeColumns();
        return;
    }
    const bool keyChanges = keys.sortKey >= 0 && keys.sortKey != ActiveIndexArticles;
    // The list is laid out again only when the key changes, a filter has to go, or the tree has no
    // sort key of its own (-1), in which case the current key stays.
    if (keyChanges || keys.sortKey < 0 || !ThePattern.isEmpty()) {
        if (keys.sortKey >= 0)
            ActiveIndexArticles = keys.sortKey;
        ThePattern.clear();
        SizeColumns();
    }
    // A node without a code has nothing to search for; the click has only reset the filter and the
    // sort.
    if (!text.contains(QLatin1Char('[')))
        return;
    const int row = list_.Search(codeOf(false));
    PaintRows();
    // A search that finds nothing returns to row 1.
    MoveCurrentRow(std::max(row, 1));
    F1BookART_SelChange();
}

// Acts on right clicks only. True keeps the event from the tree widget; false lets a left click go
// on to become itemClicked.
bool ListArtMatrix::TreeView1_MouseDown(const QMouseEvent& event)
{
    TreeRightClick = event.button() == Qt::RightButton;
    if (!TreeRightClick)
        return false;
    QTreeWidgetItem* node = TreeView1->itemAt(event.position().toPoint());
    if (node)
        TreeView1->setCurrentItem(node);
    // Called even on empty space, where node is null: the call then does no more than clear
    // TreeRightClick.
    TreeView1_NodeClick(node);
    return true;
}

// "ID_Tree" down on a base without a tree: the empty TreeTable, once asked and allowed.
bool ListArtMatrix::CreateTreeTable()
{
    if (base_.thisBaseHandlesATree)
        return true;
    if (ui::MsgBox(Text(3787) + QStringLiteral("\r\r") + Text(2106), ui::vbYesNo | ui::vbQuestion, Text(5236)) !=
        ui::vbYes)
        return false;
    // Without the right the table is not attempted. Otherwise it is appended, opened and indexed
    // in one guarded step, and an error in any of the three counts as a failure.
    const bool created = HoldsArticlesRight() && dao::ErrorNumberOf([&] {
                                                     database::AppendTable(base_.database, database::TreeTableSpec());
                                                     base_.treeRecordset = base_.database.OpenRecordset(
                                                         QStringLiteral("TreeTable"), dao::dbOpenTable);
                                                     base_.treeRecordset.setIndex(QStringLiteral("TreeIndex"));
                                                 }) == 0;
    if (!created) {
        ui::MsgBox(Text(3281), ui::vbExclamation, Text(2248));
        return false;
    }
    // Set only once the table is open and indexed, because HasFamiliesTree relies on it to allow
    // building from treeRecordset.
    base_.thisBaseHandlesATree = true;
    return true;
}

// "ID_EditTree": the families editor on this base; its save rebuilds the tree.
void ListArtMatrix::EditFamiliesTree()
{
    if (!base_.thisBaseHandlesATree) {
        ui::MsgBox(Text(3694), ui::vbExclamation, Text(844));
        return;
    }
    if (!HoldsArticlesRight()) {
        ui::MsgBox(Text(3298), ui::vbExclamation, Text(2248));
        return;
    }
    // The editor is a hook that may be unset; the tool then does nothing.
    const auto& edit = transfer::G().EditArticleFamilies;
    if (!edit)
        return;
    database::ArticleFamilies current;
    // If the read fails, current keeps its default value and the editor opens on that.
    dao::ErrorNumberOf([&] { current = database::ReadArticleFamilies(base_.database); });
    const transfer::ArticleFamiliesEdit answer = edit(current, this);
    switch (answer.outcome) {
    case transfer::ArticleFamiliesEdit::Outcome::Cancelled: return;
    case transfer::ArticleFamiliesEdit::Outcome::TreeDeleted: return DropFamiliesTree();
    case transfer::ArticleFamiliesEdit::Outcome::Saved: break;
    }
    dao::Error failure(0, QString());
    // Shows the busy cursor until the method returns, so it covers both the save and the
    // rebuilding of the tree.
    const ui::BusyCursor busy;
    if (dao::ErrorNumberOf(
            [&] {
                database::SaveArticleFamilies(startup::G().TheWorkspace, base_.database, answer.families,
                                              answer.treeField);
            },
            &failure) != 0) {
        ui::MsgBox(Text(3281) + QStringLiteral("\r\r") + failure.Description(), ui::vbExclamation, Text(2248));
        return;
    }
    BuildFamiliesTree();
}

// The editor's delete: TreeTable dropped, the tree hidden.
void ListArtMatrix::DropFamiliesTree()
{
    // Releases the recordset first, since a table that is still open cannot be dropped.
    base_.treeRecordset = dao::Recordset();
    dao::ErrorNumberOf([&] { base_.database.Execute(QStringLiteral("DROP TABLE TreeTable")); });
    base_.thisBaseHandlesATree = false;
    TreeView1->clear();
    TreeView1->hide();
    // Gives the sheet the width that the hidden tree took up.
    SetSize();
}

} // namespace articles
