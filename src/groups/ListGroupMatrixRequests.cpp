// What other windows ask of a group window (a group to find and insert, a
// filter), another base in the same window, the check of the groups, the
// filter help, the long press that marks a row and drags it, and the insert
// tools following the estimate windows.
#include "articles/HelpOnFilter.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "groups/GroupFamilies.h"
#include "groups/GroupListModel.h"
#include "groups/GroupRunPanel.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Collation.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "transfer/GroupCheck.h"
#include "transfer/GroupInsertion.h"
#include "transfer/GroupWindowBase.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace groups {

using startup::Text;

namespace {

// The prefix is 7 characters long, and MatchTheGroup cuts the request at fixed positions (7 for
// the letter, 9 for the pattern), so a change of this text has to change those numbers too.
const QLatin1String FilterRequest("FILTER:");
// A press held this long marks its row and starts a drag.
constexpr int LongPressMs = 400;
// A move this far from the press point (twips) is no long press.
constexpr int LongPressSlackTwips = 50;

// Blanks around the text and its case do not count: " keepopen " matches "KEEPOPEN".
bool Is(const QString& text, const char* word)
{
    return text.trimmed().compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A check tells of a group's unreadable stored workbook once, here.
void TestStoredWorkbook(const dao::Database& base, const GroupRecord& group)
{
    QString error;
    if (StoredGroupCalcReads(base, group.index, error))
        return;
    const QString pair = QStringLiteral("\r\n\r\n");
    ui::MsgBox(Text(4193) + QLatin1Char(' ') + group.name + QStringLiteral(" (") + group.reference +
                   QStringLiteral(") ") + Text(2587) + pair + Text(7887) + pair + error,
               ui::vbCritical);
}

} // namespace

// Requests of the opener.

void ListGroupMatrix::ServeOpeningRequests()
{
    startup::Globals& g = startup::G();
    // MatchTheGroup raises this flag once it really takes a request on; it is lowered first so
    // that the test on the pending filter below speaks of this opening only.
    GroupMatchedByRequest = false;
    const bool find = Is(g.DialogParam8, "FINDIN4AND5") || Is(g.DialogParam8, "FINDIN4AND5ANDIMPORT");
    if (find && (!g.DialogParam3.isEmpty() || !g.DialogParam4.isEmpty())) {
        bool import = Is(g.DialogParam8, "FINDIN4AND5ANDIMPORT");
        const bool keepOpen = Is(g.DialogParam12, "KEEPOPEN");
        // The request word is used up before the match, which can show messages, return early or
        // close the window.
        g.DialogParam8.clear();
        MatchTheGroup(g.DialogParam3, g.DialogParam4, import, keepOpen);
        if (closing_)
            return;
    } else {
        // Without a find request, a retrieve word left here would be taken by the next call of
        // MatchTheGroup as its own.
        g.DialogParam10.clear();
    }
    g.DialogParam8.clear();
    // The pending filter is served only if the find above did not get through; a find turned away
    // by edit mode leaves the flag down.
    if (PendingFindRequest.left(FilterRequest.size()).compare(FilterRequest, Qt::CaseInsensitive) == 0 &&
        !GroupMatchedByRequest) {
        // MatchTheGroup reads a filter from DialogParam9, not from its arguments. Its filter
        // branch returns before the name and reference are used, so both can be empty.
        g.DialogParam9 = PendingFindRequest;
        g.DialogParam10.clear();
        bool import = false;
        MatchTheGroup(QString(), QString(), import, true);
    }
    PendingFindRequest.clear();
}

// Serves one request: a filter if DialogParam9 holds one, otherwise a search, then the show of the
// row, the retrieved workbook and the insertion. The import flag works both ways: after a search
// it comes back false if no group matched exactly, or if the group has a workbook to complete
// first.
void ListGroupMatrix::MatchTheGroup(const QString& theDescroToFind, const QString& theReferenceToFind,
                                    bool& importTheGroupIfMatch, bool keepMeOpen)
{
    startup::Globals& g = startup::G();
    const bool retrieve = Is(g.DialogParam10, transfer::RetrieveTheGroupRequest);
    // The word is read and cleared before the early returns, so a call that is turned away does
    // not leave it for a later one.
    g.DialogParam10.clear();
    if (SharedModeEdit == EditMode || closing_)
        return;
    if (!ReconnectAfterIdle(true))
        return; // the window closes
    GroupMatchedByRequest = true;
    if (g.DialogParam9.left(FilterRequest.size()).compare(FilterRequest, Qt::CaseInsensitive) == 0) {
        // "FILTER:L:" filters the names, any other letter the references.
        const bool byName = g.DialogParam9.mid(7, 1).compare(QLatin1String("L"), Qt::CaseInsensitive) == 0;
        // In "FILTER:L:wall" the letter is at 7, its separator at 8 and "wall" starts at 9. The
        // pattern is cut to 255 characters.
        const QString pattern = g.DialogParam9.mid(9).trimmed().left(255);
        g.DialogParam9.clear();
        // The tree always needs a reload, a list only if its order is not the one asked for. In
        // name order, a name filter gives true != true, so nothing is reloaded; a reference filter
        // gives true != false. ListOrder is set to the order before the wanted one, because the
        // reload steps on from it.
        if (ListOrder == TreeOrder || (ListOrder == NameOrder) != byName) {
            // The reload goes from the tree to the names, from the names to the references.
            ListOrder = byName ? TreeOrder : NameOrder;
            ReloadGroupListAndTree();
        }
        ApplyGroupFilterPattern(pattern);
        GiveFocusToSSSheet();
        ReinitTimer10();
        return;
    }
    // The filter is lifted before the search, so that the row found is not one it hides.
    if (!ThePattern.isEmpty())
        ApplyGroupFilterPattern(Text(6346)); // every row again
    bool exact = false;
    int row = -1;
    if (ListOrder == TreeOrder) {
        row = MatchTreeNode(theDescroToFind, theReferenceToFind, exact);
    } else {
        const GroupList::RequestMatch match = list_.matchRequest(theDescroToFind, theReferenceToFind);
        row = match.row;
        exact = match.exact;
    }
    // The retrieved workbook is its group's only: a missed or near group drops it.
    const auto dropRetrieved = [&] {
        if (retrieve)
            QFile::remove(transfer::RetrievedGroupWorkbookFile());
    };
    // A near match counts differently by order. In a list it goes on below and is shown, without
    // import or retrieved workbook; in the tree it is reported as not found, though its group is
    // still shown.
    if (row < 0 || (ListOrder == TreeOrder && !exact)) {
        if (row < 0 && ListOrder == ReferenceOrder)
            PlaceBeforeReference(theReferenceToFind);
        LeaveRetrievedWorkbook(false);
        if (row >= 0)
            ShowCurrentGroup(); // the group node the tree search stopped on
        ui::MsgBox(Text(3487), ui::vbCritical);
        importTheGroupIfMatch = false;
        dropRetrieved();
        ReinitTimer10();
        return;
    }
    importTheGroupIfMatch = importTheGroupIfMatch && exact;
    SetCurrentRow(row);
    // Called with false, this ends the retrieved state even if the same group is selected again,
    // so the show that follows starts from the group's normal state.
    LeaveRetrievedWorkbook(false);
    ShowCurrentGroup();
    if (retrieve && exact)
        ShowRetrievedWorkbook();
    else
        dropRetrieved();
    if (importTheGroupIfMatch) {
        if (list_.row(row).group.index > 0 && HoldsGroupCalc(base_, list_.row(row).group.index)) {
            // The user completes the workbook first, then inserts with the tools.
            importTheGroupIfMatch = false;
            if (SharedModeEdit == SinglePickMode) {
                SharedModeEdit = BrowseMode;
                ArrangeGroupWindowMode();
            }
            F1BookComposition->setFocus();
            return;
        }
        transfer::GroupInsertTarget* target = InsertionTarget();
        if (target == nullptr) {
            ui::Beep();
            return;
        }
        transfer::GroupInsertRequest request;
        request.basePath = ZeFullBaseName;
        request.directory = MyPathNum;
        request.replaceLine = true;
        request.currentGroup = list_.row(row).group.index;
        // The panel is the progress receiver of the insertion, so it is begun before the call and
        // ended right after it, before the outcome is looked at.
        RunPanel->BeginInsertion();
        request.progress = RunPanel;
        const transfer::GroupInsertOutcome outcome = transfer::InsertGroupsIntoMinute(request, *target);
        RunPanel->End();
        // A failed or refused insertion keeps the window open even if the opener did not ask for
        // that.
        if (!keepMeOpen && !outcome.failed && !outcome.refused) {
            CloseMe();
            return;
        }
    }
    ReinitTimer10();
}

// Copies the tree into a flat list, searches that, and turns the node found into a row of the
// list. It returns -1 both when nothing is found and when the search stops on a family; the node
// is selected in the second case.
int ListGroupMatrix::MatchTreeNode(const QString& name, const QString& reference, bool& exact)
{
    exact = false;
    std::vector<articles::FamilyNode> nodes;
    std::vector<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        // Both vectors are filled in the same step, so the index of the match serves for the node
        // data and for the tree item.
        items.push_back(*it);
        nodes.push_back(
            {(*it)->data(0, Qt::UserRole).toString(), (*it)->text(0), -1, (*it)->data(0, Qt::UserRole + 1).toBool()});
    }
    const TreeRequestMatch match = MatchTreeRequest(nodes, name, reference);
    if (match.node < 0)
        return -1;
    QTreeWidgetItem* node = items[std::size_t(match.node)];
    TreeView1->setCurrentItem(node);
    if (!nodes[std::size_t(match.node)].leaf) {
        // A family the search stopped on opens on its groups.
        node->setExpanded(true);
        return -1;
    }
    exact = match.found;
    // The tree items hold no row number; the row is looked up by the name and reference split from
    // the node's text.
    const NodeKeys keys = SplitNodeText(node->text(0));
    return list_.find(keys.name, keys.reference);
}

// Selects the last visible row whose reference sorts before the missing one. With A10, A20 and
// A30, a search for A25 passes A30 and stops on A20. It relies on the list being in reference
// order, and leaves the selection alone if no reference is smaller.
void ListGroupMatrix::PlaceBeforeReference(const QString& reference)
{
    const QString wanted = reference.trimmed();
    if (wanted.isEmpty())
        return;
    const QString noReference = Text(5041).trimmed();
    for (int row = list_.count() - 1; row >= 0; --row) {
        const QString key = list_.row(row).group.reference.trimmed();
        // Rows that carry the "no reference" text are passed over, since that text would otherwise
        // be compared like a real reference.
        if (!list_.row(row).hidden && !key.isEmpty() && key != noReference && dao::CompareText(key, wanted) < 0) {
            SetCurrentRow(row);
            return;
        }
    }
}

// Another base in this window.

void ListGroupMatrix::OpenAnotherBase()
{
    if (SharedModeEdit == EditMode)
        return;
    startup::Globals& g = startup::G();
    database::G().DataFileKindFilter = QStringLiteral("GRP");
    g.DialogParam8.clear();
    g.DialogParam13 = QStringLiteral("LOCK");
    {
        database::GetDataF chooser(this);
        database::RunModal(chooser);
    }
    g.DialogParam13.clear();
    g.DialogParam8.clear();
    const QString file = g.DialogReply.trimmed();
    const QString folder = g.DialogParam1;
    if (file.isEmpty() || folder.isEmpty())
        return;
    // The two are joined as they are, so the folder has to end with its separator.
    const QString path = folder + file;
    if (!database::CheckGroupDatabase(path))
        return;
    // Canonical paths resolve links and relative parts, so the base already open is recognised
    // under another spelling of its path.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(ZeFullBaseName).canonicalFilePath()) {
        ui::Beep();
        ui::MsgBox(Text(3749) + QLatin1Char(' ') + file + QLatin1Char(' ') + Text(2581), ui::vbExclamation, Text(1218));
        return;
    }
    if (const std::vector<ListGroupMatrix*> others = WindowsOnBase(path); !others.empty()) {
        others.front()->raise();
        ui::Beep();
        if (ui::MsgBox(Text(3749) + QLatin1Char(' ') + file + QLatin1Char(' ') + Text(2582) + QStringLiteral("\r\r") +
                           Text(6071),
                       ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(1218)) != ui::vbYes)
            return;
    }
    // Everything that can turn the change down comes before this point, so a refusal leaves the
    // current base open. The shown group and the settings are saved while the base is open and
    // ZeFullBaseName still names it.
    RecordTheCurrentGroupShown(true);
    SaveGroupWindowSettings();
    CloseBase();
    DeleteGroupCalcCaches(ZeFullBaseName);
    // DialogParam2 is not cleared with the others, because the directory number is still read from
    // it below.
    for (QString* param :
         {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7, &g.DialogParam9})
        param->clear();
    ZeFullBaseName = path.trimmed();
    // An empty or unreadable number converts to 0 and becomes 1; 14 becomes 10.
    MyPathNum = std::clamp(g.DialogParam2.toInt(), 1, 10);
    // The list is emptied before the model is reset, since a reset makes the views read their rows
    // again.
    list_.setGroups({}, NameOrder);
    model_->reset();
    TreeView1->clear();
    Composition->ShowGroup(0);
    OpeningDone = false;
    Disconnected = false;
    DeleteGroupCalcCaches(ZeFullBaseName);
    LoadGroupWindowSettings();
    EnableDisable(false);
    Label3->setText(Text(1493));
    // The handler is called directly, once the name, directory, flags and settings of the new base
    // are in place.
    Timer4_Timer();
}

// The check of the current group or of every group of the list.

void ListGroupMatrix::CheckTheGroups()
{
    if (EmptyDatabase || CurrentRow() < 0)
        return ui::Beep();
    // The check takes its groups from list rows, so the tree is left first, with the user's
    // consent.
    if (ListOrder == TreeOrder) {
        if (ui::MsgBox(Text(4068) + QStringLiteral("\r\r") + Text(6078), ui::vbYesNo | ui::vbQuestion, Text(1539)) !=
            ui::vbYes)
            return;
        ReloadGroupListAndTree(); // to the list by name
    }
    // Yes checks every visible group, No only the current one, and No is the default button.
    const int answer = ui::MsgBox(Text(6940) + QStringLiteral("\r\r") + Text(6781),
                                  ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(1755));
    if (answer == ui::vbCancel)
        return;
    // In edit mode the current group's rows may take their articles' texts.
    bool correct = false;
    if (answer == ui::vbNo && SharedModeEdit == EditMode) {
        const int correction =
            ui::MsgBox(Text(8102), ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2, Text(8103));
        if (correction == ui::vbCancel)
            return;
        correct = correction == ui::vbYes;
    }
    RecordTheCurrentGroupShown(true);
    transfer::GroupCheckRequest request;
    request.correctRows = correct;
    request.options.keys = Composition->ArticleKeys();
    if (SharedModeEdit == EditMode) {
        request.openBase = &Base();
        request.openWorkspace = &GroupWorkspace();
    }
    request.basePath = ZeFullBaseName;
    request.directory = MyPathNum;
    std::vector<int> rows;
    if (answer == ui::vbYes) {
        // Hidden rows are left out, so a filter in force also limits the check.
        for (int row = 0; row < list_.count(); ++row)
            if (!list_.row(row).hidden)
                rows.push_back(row);
    } else {
        rows.push_back(CurrentRow());
    }
    // The groups go in the same order as the rows, which lets the starting callback find the row
    // again from the group's index in the request.
    for (const int row : rows)
        request.groups.push_back(list_.row(row).group.index);
    request.stopRequested = [this] { return RunPanel->StopRequested(); };
    // The callback holds rows by reference; it stays valid because the vector lives until this
    // method ends, after the check has returned.
    request.starting = [this, &rows](std::size_t index) {
        const GroupRecord& group = list_.row(rows.at(index)).group;
        RunPanel->ShowCheckedGroup(group.name, group.reference);
        TestStoredWorkbook(Base(), group);
    };
    // Events run while the check goes on: the window stays open and awake.
    const bool busy = std::exchange(WindowBusy, true);
    Timer10->stop();
    EnableDisable(false);
    const std::array<QWidget*, 3> hidden{F1BookGROUP, TreeView1, F1BookComposition};
    std::array<bool, 3> shown{};
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        // isVisibleTo gives the widget's own state even while the window itself is hidden, so the
        // restore below brings back just what was shown before.
        shown[i] = hidden[i]->isVisibleTo(this);
        hidden[i]->hide();
    }
    CheckingGroups = true;
    RunPanel->BeginCheck(answer == ui::vbYes);
    transfer::CheckGroupsForErrors(request);
    RunPanel->End();
    // Still checking: the corrected group's show says nothing the check said.
    if (correct)
        Composition->ReloadComposition();
    CheckingGroups = false;
    for (std::size_t i = 0; i < hidden.size(); ++i)
        hidden[i]->setVisible(shown[i]);
    EnableDisable(true);
    WindowBusy = busy;
    ReinitTimer10();
}

// The filter help; it may erase the base's filter history.

void ListGroupMatrix::Label5_Click()
{
    Timer10->stop();
    startup::G().DialogReply.clear();
    articles::HelpOnFilter help(this);
    database::RunModal(help);
    if (help.trashRequested()) {
        QFile::remove(FilterHistoryPath(ZeFullBaseName, MyPathNum));
        // Clearing and refilling a combo box emits its change signals; the flag stays up meanwhile
        // to mark these changes as the program's own.
        filterComboUpdating_ = true;
        Combo1->clear();
        Combo1->addItem(Text(6346));
        Combo1->setCurrentIndex(0);
        filterComboUpdating_ = false;
        FilterHistory.clear();
        ApplyGroupFilterPattern(Text(6346));
    }
    startup::G().DialogReply.clear();
    ReinitTimer10();
}

// Long press: the row is marked (quantity 1) and dragged.

void ListGroupMatrix::ArmLongPress(int row, QPoint at)
{
    longPressRow_ = row;
    longPressAt_ = at;
    // Starting a timer that is already running restarts it, so a new press gets its full delay.
    Timer7->start(LongPressMs);
}

// Drops the pending press only after a far enough move on either axis. At 15 twips to the pixel, 3
// pixels make 45 and the press goes on, while 4 make 60 and end it.
void ListGroupMatrix::CancelLongPress(QPoint at)
{
    if (!Timer7->isActive())
        return;
    const QPoint moved = at - longPressAt_;
    if (ui::PixelsToTwipsX(std::abs(moved.x())) >= LongPressSlackTwips ||
        ui::PixelsToTwipsY(std::abs(moved.y())) >= LongPressSlackTwips) {
        Timer7->stop();
        longPressRow_ = -1;
    }
}

void ListGroupMatrix::Timer7_Timer()
{
    // A QTimer repeats unless it is made single-shot; the stop limits a press to one firing.
    Timer7->stop();
    const int row = std::exchange(longPressRow_, -1);
    if (closing_ || SharedModeEdit == EditMode)
        return;
    if (ListOrder == TreeOrder) {
        // The tree goes by its current item, not by the row kept at the press, and a family node
        // is neither marked nor dragged.
        QTreeWidgetItem* node = TreeView1->currentItem();
        if (!node || !node->data(0, Qt::UserRole + 1).toBool())
            return;
        const int found = SelectRowOfNode(node);
        if (found >= 0 && list_.row(found).quantity.isEmpty())
            TreeView1_Mark(node);
        // The drag starts only if the left button is still down; after a release the row just
        // keeps its mark.
        if (found >= 0 && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            StartDrag(startup::DragSourceKind::GroupTree);
        return;
    }
    // The list may have become shorter during the delay, so the kept row is checked again.
    if (row < 0 || row >= list_.count())
        return;
    SetCurrentRow(row);
    // Only an unmarked row is toggled; toggling a marked one would take its quantity away.
    if (list_.row(row).quantity.isEmpty())
        ToggleListRowMark(row);
    if (QGuiApplication::mouseButtons() & Qt::LeftButton)
        StartDrag(startup::DragSourceKind::GroupList);
}

// Insert tools: shown and enabled while an estimate's minute can receive groups.

void ListGroupMatrix::Timer8_Timer()
{
    if (closing_ || reduced_)
        return;
    EnableInsertGroupTools();
}

void ListGroupMatrix::EnableInsertGroupTools()
{
    const bool edit = SharedModeEdit == EditMode;
    const bool hasGroup = !EmptyDatabase && CurrentRow() >= 0;
    const QTreeWidgetItem* node = TreeView1->currentItem();
    // In the tree, no current node counts as a family, so there is nothing to insert.
    const bool familyNode = ListOrder == TreeOrder && (!node || !node->data(0, Qt::UserRole + 1).toBool());
    const bool canReceive = !edit && InsertionTarget() != nullptr;
    for (const char* id : {"ID_InsertGroup", "ID_InsertGroupAndReplace"}) {
        toolbar::Tool* tool = SSActiveToolBars1->tool(QString::fromLatin1(id));
        // Visibility follows the receiving minute alone, the enabled state also the selection: on
        // a family node the tools stay in view but greyed.
        tool->setVisible(canReceive);
        tool->setEnabled(canReceive && hasGroup && !familyNode);
    }
}

} // namespace groups
