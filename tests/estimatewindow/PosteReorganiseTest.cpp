/*
 * Drives the task tree of the reorganise view with synthetic mouse events and the delete tool,
 * then checks what reaches the estimate file. A test builds a small file, opens it in a window and
 * changes the tree; the changes stay pending until view A is entered with MenuStrip, where a
 * question box decides whether they are applied. The results are read back through a separate
 * database connection and compared with whole expected lists, and with the sheets and tree of the
 * window. Boxes are announced before the action that raises them, and the modal placement dialog
 * is answered by a replaced RunModal hook.
 */
#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/EstimateSave.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::Text;

// Root; A (1) with A.1 (2) and A.2 (3); B (4); C (5).
const std::vector<tasks::test::TaskSpec> ReorganiseTasks = {
    {tasks::RootKey, 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1")},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("A.2")},
    {QStringLiteral("0102000000000000"), 4, QStringLiteral("B")},
    {QStringLiteral("0103000000000000"), 5, QStringLiteral("C")},
};

// Subclasses the shared window fixture with file readers and mouse helpers. A test has to set
// path_, through openWithMinutes or directly, before it calls one of the two on-disk readers.
class PosteReorganiseTest : public test::PosteFixture {
protected:
    Poste& openWithMinutes()
    {
        path_ = tasks::test::MakeEstimate(QStringLiteral("Reorganise"), ReorganiseTasks);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path_);
        // Clears the minutes first, so that the lists read back hold just the lines inserted below
        // and can be compared whole.
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        for (const tasks::test::TaskSpec& task : ReorganiseTasks)
            if (task.position > 0 && task.label != QLatin1String("A"))
                for (int line = 0; line <= 1; ++line)
                    db.Execute(tasks::EmptyMinuteLineInsert(),
                               {task.key, line, line == 0 ? task.label : QStringLiteral("line of ") + task.label});
        db.Close();
        Poste& w = open(path_);
        w.MenuStrip(QStringLiteral("T"));
        return w;
    }
    // The delete tool as the dispatcher runs it in the reorganise view.
    static void deleteTool(Poste& w) { w.Find<tasks::ReorganiseCommands>()->DeleteTree(); }
    // Finds a node by task position. A drag does not renumber positions: until the change is
    // applied, 5 still means C wherever C was dropped; afterwards positions follow the new screen
    // order.
    static QTreeWidgetItem* node(Poste& w, int position) { return tasks::FindTreeItem(*w.Catalog(), position); }
    static void send(Poste& w, QEvent::Type type, QTreeWidgetItem* at, Qt::MouseButtons buttons)
    {
        // visualItemRect answers in viewport coordinates, so the event goes to the viewport and
        // not to the tree widget. The node must be visible, with its parents expanded, for its
        // centre to be a usable point.
        const QPointF point = w.Catalog()->visualItemRect(at).center();
        QMouseEvent event(type, point, w.Catalog()->viewport()->mapToGlobal(point), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w.Catalog()->viewport(), &event);
    }
    // The user's drag of one node onto another, the placement dialog answered with `placement`.
    static void drag(Poste& w, int from, int to, tasks::PastePlacement placement, const char* shot = nullptr)
    {
        // The hook must be in place before the release that opens the dialog. It captures the
        // placement by value because it stays installed after this function returns, and its cast
        // expects each dialog run through it to be a PasteTree.
        database::G().RunModal = [placement](QDialog& dialog) {
            static_cast<tasks::PasteTree&>(dialog).Button_Click(int(placement));
        };
        send(w, QEvent::MouseButtonPress, node(w, from), Qt::LeftButton);
        send(w, QEvent::MouseMove, node(w, to), Qt::LeftButton);
        if (shot)
            test::Shot(w, shot);
        // The release carries no held button, as Qt reports the state after the event. A
        // screenshot is taken before it, while the drag is still under way.
        send(w, QEvent::MouseButtonRelease, node(w, to), Qt::NoButton);
    }
    // label -> key, in screen order, read from the file on disk.
    std::vector<std::pair<QString, QString>> recordsOnDisk() const
    {
        std::vector<std::pair<QString, QString>> found;
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path_);
        dao::Recordset r = db.OpenRecordset(
            QStringLiteral("SELECT WPRLabel, WPRIndex FROM WordProc ORDER BY WPRPosOnScreen"), {}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.emplace_back(r(0).Value().toString(), r(1).Value().toString());
        r.Close();
        dao::Recordset m =
            db.OpenRecordset(QStringLiteral("SELECT Description, TaskIndex FROM Minute WHERE LineNumber = 1 "
                                            "ORDER BY TaskIndex"),
                             {}, dao::dbOpenSnapshot);
        for (; !m.EOF_(); m.MoveNext())
            found.emplace_back(m(0).Value().toString(), m(1).Value().toString());
        m.Close();
        db.Close();
        return found;
    }
    // "key description family" of every minute line 0, by key, read from the file on disk.
    QStringList headerLinesOnDisk() const
    {
        QStringList found;
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path_);
        dao::Recordset r = db.OpenRecordset(QStringLiteral("SELECT TaskIndex, Description, Familly FROM Minute "
                                                           "WHERE LineNumber = 0 ORDER BY TaskIndex"),
                                            {}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString() + QLatin1Char(' ') + r(1).Value().toString() + QLatin1Char(' ') +
                         r(2).Value().toString();
        r.Close();
        db.Close();
        return found;
    }
    // The task keys of the bordereau's task rows, top to bottom.
    static QStringList bordereauKeys(Poste& w)
    {
        QStringList keys;
        const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
        // Task rows start at row 3 and hold a 16-character key in column 10; rows with anything
        // else there are skipped. The root key has that length too, so the grand total row is
        // listed.
        for (int row = 3; row <= bordereau.lastRow(); ++row)
            if (bordereau.text(row, 10).size() == 16)
                keys << bordereau.text(row, 10);
        return keys;
    }
    // File that the window was opened on, and which the on-disk readers open again for themselves.
    QString path_;
};

TEST_F(PosteReorganiseTest, DraggedTaskIsAppliedOnLeavingWithItsMinuteAndBordereauRow)
{
    Poste& w = openWithMinutes();
    // C after A.1, inside A.
    drag(w, 5, 2, tasks::PastePlacement::AfterTask, "ReorganiseDrag");
    ASSERT_TRUE(w.Reorganise().TreeWasReorganised);
    EXPECT_EQ(node(w, 5)->parent(), node(w, 1));
    // The answer has to be queued before MenuStrip, because the question comes up during that
    // call.
    testsupport::Ui().expectBox(Text(6834), ui::vbYes);
    w.MenuStrip(QStringLiteral("A"));
    // Each level of a key adds two digits. C, formerly 0103, lands as the second child of A and
    // gets 010102, so A.2 moves on to 010103 while B keeps 0102. The labels are numbered again in
    // step, but "line of C" still shows which task now sits at 010102.
    const std::vector<std::pair<QString, QString>> expected = {
        {QString(), tasks::RootKey},
        {QStringLiteral("A"), QStringLiteral("0101000000000000")},
        {QStringLiteral("A.1"), QStringLiteral("0101010000000000")},
        {QStringLiteral("A.2"), QStringLiteral("0101020000000000")},
        {QStringLiteral("A.3"), QStringLiteral("0101030000000000")},
        {QStringLiteral("B"), QStringLiteral("0102000000000000")},
        {QStringLiteral("line of A.1"), QStringLiteral("0101010000000000")},
        {QStringLiteral("line of C"), QStringLiteral("0101020000000000")},
        {QStringLiteral("line of A.2"), QStringLiteral("0101030000000000")},
        {QStringLiteral("line of B"), QStringLiteral("0102000000000000")},
    };
    EXPECT_EQ(recordsOnDisk(), expected);
    // The records at path_ have already changed here, yet the window still counts as having
    // something to save.
    EXPECT_TRUE(w.NeedToSave);
    // The sheets and the tree follow: C's row and node at position 3.
    EXPECT_EQ(w.EstimateBook().sheet(1).text(3 + 3, 10), QStringLiteral("0101020000000000"));
    // A's rows, its sub-total under them, then B and the grand total.
    EXPECT_EQ(bordereauKeys(w), (QStringList{QStringLiteral("0101010000000000"), QStringLiteral("0101020000000000"),
                                             QStringLiteral("0101030000000000"), QStringLiteral("0101000000000000"),
                                             QStringLiteral("0102000000000000"), tasks::RootKey}));
    // C was node 5 before the change was applied and is now node 3, under its new label A.2. The
    // assertion stops the test before a missing node is dereferenced.
    ASSERT_TRUE(node(w, 3));
    EXPECT_TRUE(node(w, 3)->text(0).startsWith(QLatin1String("A.2")));
}

// A moved task takes the label of its new place as it is dropped, its sub-tasks and the
// tasks after it at both places with it; the drop asks where the moved tasks go.
TEST_F(PosteReorganiseTest, AMovedTaskIsNumberedFromItsNewPlaceAtOnce)
{
    Poste& w = openWithMinutes();
    // Patterns for the labels of the renumbered tasks: top-level ones run A, B, C, and a sub-task
    // adds .1, .2 to its parent's label.
    w.Options.TextForNewTask = QStringLiteral("A");
    w.Options.TextForNewSTask = QStringLiteral(".1");
    QString title, question;
    bool enterPlacesUnder = false;
    // Replaces the hook of drag() with one that notes the title, the question and the default
    // button before answering. It writes to locals of this test, so they must outlive the drop.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& placement = static_cast<tasks::PasteTree&>(dialog);
        title = placement.windowTitle();
        question = placement.Label1->text();
        enterPlacesUnder = placement.Button[1]->isDefault();
        placement.Button_Click(int(tasks::PastePlacement::AfterTask));
    };
    // A, with A.1 and A.2, after B.
    send(w, QEvent::MouseButtonPress, node(w, 1), Qt::LeftButton);
    send(w, QEvent::MouseMove, node(w, 4), Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, node(w, 4), Qt::NoButton);
    EXPECT_EQ(title, Text(2041));
    EXPECT_EQ(question, Text(6817));
    EXPECT_FALSE(question.contains(QStringLiteral("presse-papiers")));
    EXPECT_TRUE(enterPlacesUnder);
    // Keeps only the label, the part of the node text before " [".
    const auto shown = [&w](int position) { return node(w, position)->text(0).section(QStringLiteral(" ["), 0, 0); };
    // Positions are still those from before the drop, so the nodes are listed in their new screen
    // order: old B (4) now reads A, old A (1) reads B, and its sub-tasks (2 and 3) read B.1 and
    // B.2.
    EXPECT_EQ((QStringList{shown(4), shown(1), shown(2), shown(3), shown(5)}),
              (QStringList{"A", "B", "B.1", "B.2", "C"}));

    testsupport::Ui().expectBox(Text(6834), ui::vbYes);
    w.MenuStrip(QStringLiteral("A"));
    const std::vector<std::pair<QString, QString>> expected = {
        {QString(), tasks::RootKey},
        {QStringLiteral("A"), QStringLiteral("0101000000000000")},
        {QStringLiteral("B"), QStringLiteral("0102000000000000")},
        {QStringLiteral("B.1"), QStringLiteral("0102010000000000")},
        {QStringLiteral("B.2"), QStringLiteral("0102020000000000")},
        {QStringLiteral("C"), QStringLiteral("0103000000000000")},
        {QStringLiteral("line of B"), QStringLiteral("0101000000000000")},
        {QStringLiteral("line of A.1"), QStringLiteral("0102010000000000")},
        {QStringLiteral("line of A.2"), QStringLiteral("0102020000000000")},
        {QStringLiteral("line of C"), QStringLiteral("0103000000000000")},
    };
    EXPECT_EQ(recordsOnDisk(), expected);
    // A relabelled leaf's line 0 is headed by its new label and keeps the former one as its family.
    EXPECT_EQ(headerLinesOnDisk(), (QStringList{"0101000000000000 A B", "0102010000000000 B.1 A.1",
                                                "0102020000000000 B.2 A.2", "0103000000000000 C C"}));
    // Once applied, positions count from the new order: A is 1, B is 2 and B.1 is 3. The same task
    // was node 2 before leaving the view.
    EXPECT_EQ(shown(3), QStringLiteral("B.1"));
}

TEST_F(PosteReorganiseTest, MarkedBranchIsDeletedOnLeavingAndMovesWaitForTheNextVisit)
{
    Poste& w = openWithMinutes();
    // The delete tool works on the current node, so the choice comes first.
    w.Catalog()->setCurrentItem(node(w, 1));
    deleteTool(w); // A and its branch marked
    EXPECT_EQ(node(w, 2)->data(0, tasks::ImageRole).toInt(), 14);
    EXPECT_TRUE(w.Reorganise().TasksMarkedForDeletion);
    // No move while tasks are marked.
    testsupport::Ui().expectBox(QStringLiteral("deux passes"));
    drag(w, 5, 4, tasks::PastePlacement::AfterTask);
    EXPECT_FALSE(w.Reorganise().TreeWasReorganised);
    test::Shot(w, "ReorganiseMarked");
    testsupport::Ui().expectBox(Text(6834), ui::vbYes);
    w.MenuStrip(QStringLiteral("A"));
    // With A's branch gone, B moves from 0102 to 0101 and C from 0103 to 0102, and their minutes
    // take the new keys. The labels stay B and C: a deletion closes gaps in the keys but does not
    // relabel. The minutes of A.1 and A.2 are gone.
    const std::vector<std::pair<QString, QString>> expected = {
        {QString(), tasks::RootKey},
        {QStringLiteral("B"), QStringLiteral("0101000000000000")},
        {QStringLiteral("C"), QStringLiteral("0102000000000000")},
        {QStringLiteral("line of B"), QStringLiteral("0101000000000000")},
        {QStringLiteral("line of C"), QStringLiteral("0102000000000000")},
    };
    EXPECT_EQ(recordsOnDisk(), expected);
    EXPECT_EQ(bordereauKeys(w),
              (QStringList{QStringLiteral("0101000000000000"), QStringLiteral("0102000000000000"), tasks::RootKey}));
}

TEST_F(PosteReorganiseTest, DeclinedRefusedOrUntouchedTreesLeaveTheRecords)
{
    Poste& w = openWithMinutes();
    // Baseline for both refusals below, the declined question and the tree with every task marked.
    const auto before = recordsOnDisk();
    // Nothing moved: no question.
    w.MenuStrip(QStringLiteral("A"));
    w.MenuStrip(QStringLiteral("T"));
    // A node dropped into its own branch, or on itself, asks nothing and moves nothing.
    drag(w, 1, 2, tasks::PastePlacement::UnderTask);
    drag(w, 1, 1, tasks::PastePlacement::UnderTask);
    EXPECT_FALSE(w.Reorganise().TreeWasReorganised);
    EXPECT_EQ(node(w, 2)->parent(), node(w, 1));
    // A drop under a leaf asks first; Cancel still counts as a change, declined on leaving.
    testsupport::Ui().expectBox(Text(6818), ui::vbCancel);
    drag(w, 5, 4, tasks::PastePlacement::UnderTask);
    EXPECT_TRUE(w.Reorganise().TreeWasReorganised);
    EXPECT_EQ(node(w, 5)->parent(), node(w, 0));
    // A real move this time, B into A, so that answering No has something to discard.
    drag(w, 4, 2, tasks::PastePlacement::AfterTask);
    testsupport::Ui().expectBox(Text(6834), ui::vbNo);
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(recordsOnDisk(), before);
    EXPECT_FALSE(w.NeedToSave);
    // Every task marked: the warning, nothing applied.
    w.MenuStrip(QStringLiteral("T"));
    // Marking A takes A.1 and A.2 with it, so these three clicks cover all five tasks. The
    // positions are the original ones again, as the declined move was dropped from the tree.
    for (const int position : {1, 4, 5}) {
        w.Catalog()->setCurrentItem(node(w, position));
        deleteTool(w);
    }
    testsupport::Ui().expectBox(Text(8219));
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(recordsOnDisk(), before);
    // A, B and C are all back directly under the root; had the declined move of B into A stayed,
    // there would be two children.
    EXPECT_EQ(w.Catalog()->topLevelItem(0)->childCount(), 3);
}

TEST_F(PosteReorganiseTest, MarkingToggles)
{
    Poste& w = openWithMinutes();
    // One click and the state expected after it. The images tell the marks apart: a parent shows
    // 1, or 15 when marked, and a leaf 3, or 14 when marked.
    struct Step {
        int position; // node whose delete tool is clicked
        int imageOf1; // then the looks of A, A.1 and C
        int imageOf2;
        int imageOf5;
        bool marked;
    };
    // A leaf inside a marked branch unmarks the whole branch; a leaf toggles alone.
    for (const Step s :
         {Step{1, 15, 14, 3, true}, Step{2, 1, 3, 3, false}, Step{5, 1, 3, 14, true}, Step{5, 1, 3, 3, false}}) {
        w.Catalog()->setCurrentItem(node(w, s.position));
        deleteTool(w);
        EXPECT_EQ(node(w, 1)->data(0, tasks::ImageRole).toInt(), s.imageOf1) << s.position;
        EXPECT_EQ(node(w, 2)->data(0, tasks::ImageRole).toInt(), s.imageOf2) << s.position;
        EXPECT_EQ(node(w, 5)->data(0, tasks::ImageRole).toInt(), s.imageOf5) << s.position;
        EXPECT_EQ(w.Reorganise().TasksMarkedForDeletion, s.marked) << s.position;
    }
    // The root cannot be marked.
    testsupport::Ui().expectBox(Text(4922));
    w.Catalog()->setCurrentItem(node(w, 0));
    deleteTool(w);
}

// The repair save keys every task again from its place: sibling numbers lose their gaps
// and the minutes follow their tasks.
TEST_F(PosteReorganiseTest, TheRepairSaveClosesTheGapsOfTheTaskKeys)
{
    // Two gaps: A.2 is the second child of A but has 03 as its number, and B is the second
    // top-level task but has 0103.
    const std::vector<tasks::test::TaskSpec> gapped = {
        {tasks::RootKey, 0, QString()},
        {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
        {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1")},
        {QStringLiteral("0101030000000000"), 3, QStringLiteral("A.2")},
        {QStringLiteral("0103000000000000"), 4, QStringLiteral("B")},
    };
    path_ = tasks::test::MakeEstimate(QStringLiteral("Gaps"), gapped);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path_);
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    for (const tasks::test::TaskSpec& task : gapped)
        if (task.position > 1)
            for (int line = 0; line <= 1; ++line)
                db.Execute(tasks::EmptyMinuteLineInsert(),
                           {task.key, line, line == 0 ? task.label : QStringLiteral("line of ") + task.label});
    db.Close();
    Poste& w = open(path_);

    // These flags are shared beyond this window, so both are cleared again right after the save;
    // otherwise later saves in the same process would also reindex.
    estimatefile::SaveFlags& saving = estimatefile::Saving();
    saving.SaveByCommand = true;
    saving.ReindexOnSave = true;
    qint16 save = 4;
    static_cast<startup::EstimateWindowBase&>(w).MnuFileItem_Click(save);
    saving.SaveByCommand = false;
    saving.ReindexOnSave = false;

    // A.2 goes from 010103 to 010102 and B from 0103 to 0102, with their minute lines. Labels and
    // screen order do not change, and the tree view was never entered: the save alone does this.
    const std::vector<std::pair<QString, QString>> expected = {
        {QString(), tasks::RootKey},
        {QStringLiteral("A"), QStringLiteral("0101000000000000")},
        {QStringLiteral("A.1"), QStringLiteral("0101010000000000")},
        {QStringLiteral("A.2"), QStringLiteral("0101020000000000")},
        {QStringLiteral("B"), QStringLiteral("0102000000000000")},
        {QStringLiteral("line of A.1"), QStringLiteral("0101010000000000")},
        {QStringLiteral("line of A.2"), QStringLiteral("0101020000000000")},
        {QStringLiteral("line of B"), QStringLiteral("0102000000000000")},
    };
    EXPECT_EQ(recordsOnDisk(), expected);
    // The bordereau lists sub-tasks above their task's total row.
    EXPECT_EQ(bordereauKeys(w),
              QStringList({QStringLiteral("0101010000000000"), QStringLiteral("0101020000000000"),
                           QStringLiteral("0101000000000000"), QStringLiteral("0102000000000000"), tasks::RootKey}));
}

} // namespace
} // namespace estimatewindow
