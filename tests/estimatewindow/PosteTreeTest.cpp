#include "estimatewindow/Poste.h"

#include "PosteFixture.h"

#include "estimate/tasks/TaskKeys.h"
#include "platform/dao/Error.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;
using tasks::test::TaskSpec;

// Root; task 1 with sub-tasks 1.1 (an option) and 1.2; task 2 (an option of kind 2).
const std::vector<TaskSpec> Tasks = {
    {tasks::RootKey, 0, QString()},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("1")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("1.1"), 1, 0, 1},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("1.2")},
    {QStringLiteral("0102000000000000"), 4, QStringLiteral("2"), 1, 0, 2},
};

class PosteTreeTest : public test::PosteFixture {
protected:
    QTreeWidgetItem* node(int position) const { return tasks::FindTreeItem(*window_->Catalog(), position); }
    void read(int position, int mode = 0)
    {
        window_->Catalog()->setCurrentItem(node(position));
        window_->Tasks().ReadInformation(mode);
    }
    static int shownImage(const QTreeWidgetItem* item) { return item->data(0, tasks::ShownImageRole).toInt(); }
    sheet::Sheet& tasksSheet() { return window_->EstimateBook().sheet(1); }
};

TEST_F(PosteTreeTest, ReadSetsTheTaskToolsAndOptionMark)
{
    Poste& w = open(Tasks);
    w.WPRObject.Execute(
        QStringLiteral("UPDATE WordProc SET WPRByTotal = -1, WPRForcedMode = -1 WHERE WPRPosOnScreen = 3"));
    const struct {
        int position;
        int byTotal, forced, option; // tool states
        double column16;
    } cases[] = {
        {2, 0, 0, 1, -1}, // option 1
        {3, 1, 1, 0, 0},
        {4, 0, 0, 1, 0}, // option 2: the tool down, no mark
        {0, 0, 0, 1, 0}, // the root leaves the option tool as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        read(c.position);
        EXPECT_EQ(tool("ID_Total_Unite").state(), c.byTotal);
        EXPECT_EQ(tool("ID_Force").state(), c.forced);
        EXPECT_EQ(tool("ID_Variante").state(), c.option);
        EXPECT_EQ(tasksSheet().number(c.position + 3, 16), c.column16);
        EXPECT_TRUE(bar_.enabled());
        EXPECT_TRUE(G().MenusReady);
    }
    // A toolbar disabled before the read stays disabled.
    bar_.setEnabled(false);
    read(1);
    EXPECT_FALSE(bar_.enabled());
}

TEST_F(PosteTreeTest, FailedReadRestoresTheWindowState)
{
    Poste& w = open(Tasks);
    w.WPRObject.Execute(QStringLiteral("DELETE FROM WordProc WHERE WPRPosOnScreen = 4"));
    w.RunningRecall = false;
    testsupport::Ui().expectBox(Text(1229), ui::vbOK);
    read(4);
    EXPECT_FALSE(w.RunningRecall); // sheet events are heard again
    EXPECT_TRUE(G().MenusReady);
    EXPECT_TRUE(bar_.enabled());
}

TEST_F(PosteTreeTest, ReadAfterAPressBringsTheRowIntoView)
{
    Poste& w = open(Tasks);
    const struct {
        int mode;
        int activeRow;
        const char* key;
    } cases[] = {
        {0, 5, "0101010000000000"}, {-1, 6, "0101010000000000"}, // after a structure change the row under the task
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        w.Tasks().TreeMouseDownFlag = true;
        read(2, c.mode);
        EXPECT_EQ(tasksSheet().activeCell().row, c.activeRow);
        EXPECT_EQ(w.LastReadTaskKey, QLatin1String(c.key));
        EXPECT_FALSE(w.Tasks().TreeMouseDownFlag);
    }
    // A position that no longer exists: mode -1 takes the task before it, mode 0 the one after.
    w.WPRObject.Execute(QStringLiteral("DELETE FROM WordProc WHERE WPRPosOnScreen = 2"));
    read(2, -1);
    EXPECT_EQ(w.LastReadTaskKey, QStringLiteral("0101000000000000"));
    read(2, 0);
    EXPECT_EQ(w.LastReadTaskKey, QStringLiteral("0101020000000000"));
}

TEST_F(PosteTreeTest, NodeImagesFollowExpansionSelectionAndOptions)
{
    Poste& w = open(Tasks);
    QTreeWidgetItem* branch = node(1);
    read(3);
    EXPECT_EQ(shownImage(node(3)), 13); // the current task
    EXPECT_EQ(shownImage(node(2)), 7);  // an option
    EXPECT_EQ(shownImage(branch), 2);   // expanded
    branch->setExpanded(false);
    EXPECT_EQ(shownImage(branch), 1);
    w.Catalog()->setCurrentItem(branch);
    EXPECT_EQ(shownImage(branch), 1); // selected while collapsed: the closed picture
    EXPECT_EQ(shownImage(node(3)), 3);
    branch->setExpanded(true);
    EXPECT_EQ(shownImage(branch), 2);
    EXPECT_EQ(branch->data(0, tasks::SelectedImageRole).toInt(), 2);
    // The read turns a task that became an option into an option node.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = 1 WHERE WPRPosOnScreen = 3"));
    read(3);
    EXPECT_EQ(shownImage(node(3)), 7);
}

TEST_F(PosteTreeTest, CollapseExpandAndDevelopInTheTaskView)
{
    Poste& w = open(Tasks);
    w.NeedToSave = false;
    node(1)->setExpanded(false);
    EXPECT_TRUE(tasksSheet().rowHidden(5));
    EXPECT_TRUE(tasksSheet().rowHidden(6));
    EXPECT_FALSE(tasksSheet().rowHidden(7));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_EQ(w.Catalog()->currentItem(), node(1)); // the collapsed task is the current one
    EXPECT_EQ(tasksSheet().activeCell().row, 4);
    w.Tasks().DevelopTheTask();
    EXPECT_TRUE(node(1)->isExpanded());
    EXPECT_FALSE(tasksSheet().rowHidden(5));
    EXPECT_FALSE(w.SSPanel5()->isVisible());
    // In the bordereau view only the node's picture changes.
    w.MenuStrip(QStringLiteral("B"));
    node(1)->setExpanded(false);
    EXPECT_FALSE(tasksSheet().rowHidden(5));
    EXPECT_EQ(node(1)->data(0, tasks::SelectedImageRole).toInt(), 1);
}

// The tree follows the task sheet: every branch opens, with its open pictures,
// but a branch over hidden rows, which closes with its closed pictures.
TEST_F(PosteTreeTest, SyncWithTheSheetOpensBranchesButThoseOverHiddenRows)
{
    Poste& w = open(Tasks);
    w.MenuStrip(QStringLiteral("B")); // closed in the bordereau view, the rows stay shown
    node(1)->setExpanded(false);
    w.MenuStrip(QStringLiteral("A"));
    const struct {
        bool rowsHidden; // the rows of 1.1 and 1.2
        bool expanded;
        int image; // selected and shown
    } cases[] = {{false, true, 2}, {true, false, 1}, {false, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowsHidden);
        tasksSheet().setRowHidden(5, 6, c.rowsHidden);
        w.Tasks().SyncTreeWithHiddenRows(-1, -1);
        EXPECT_EQ(node(1)->isExpanded(), c.expanded);
        EXPECT_EQ(node(1)->data(0, tasks::SelectedImageRole).toInt(), c.image);
        EXPECT_EQ(shownImage(node(1)), c.image);
        EXPECT_TRUE(node(0)->isExpanded());
    }
}

TEST_F(PosteTreeTest, TreeMouseAndKeys)
{
    Poste& w = open(Tasks);
    QTreeWidget* tree = w.Catalog();
    // A right press reads the task it presses, shows the tree's pop-up menu and leaves tree and
    // workbook enabled.
    QStringList shown;
    QObject::connect(&bar_, &toolbar::ToolBarModel::popUpRequested,
                     [&](const QString& id, const QPoint&) { shown << id; });
    const QPoint at = tree->visualItemRect(node(3)).center();
    w.Tasks().Catalog_MouseDown(Qt::RightButton, at);
    EXPECT_EQ(shown, QStringList{QStringLiteral("ID_PopUpEditArborescence")});
    EXPECT_EQ(tree->currentItem(), node(3));
    EXPECT_EQ(w.LastReadTaskKey, QStringLiteral("0101020000000000"));
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_TRUE(w.F1Book1(0)->isEnabled());
    // A key that moves the selection reads the task.
    read(2);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(w.LastReadTaskKey, QStringLiteral("0101020000000000"));
}

TEST_F(PosteTreeTest, HoverTipShowsLabelAndDescription)
{
    Poste& w = open(Tasks);
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRThirdLines = ? WHERE WPRPosOnScreen = 3"),
                        {QStringLiteral("Enduit\r\nde finition et peinture des boiseries interieures")});
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRLabel = NULL WHERE WPRPosOnScreen = 4"));
    QTreeWidget* tree = w.Catalog();
    const QPoint over3 = tree->visualItemRect(node(3)).center();
    w.Tasks().Catalog_MouseMove(Qt::NoButton, over3);
    EXPECT_EQ(w.Tasks().TreeTipText,
              QStringLiteral("1.2 - Enduit\r\nde finition et peinture des boiseries interieures"));
    EXPECT_GE(w.Tasks().TreeTipTop, 0);
    w.Tasks().MTimer1_Timer();
    QLabel* box = w.MText2();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("1.2 - Enduit  de finition et peinture des boiseries interieures"));
    EXPECT_EQ(box->height(), ui::TwipsToPixelsY(550)); // over 50 characters
    // Moving within the same band leaves the box as it is.
    w.Tasks().Catalog_MouseMove(Qt::NoButton, over3 + QPoint(5, 0));
    EXPECT_TRUE(box->isVisible());
    w.Tasks().Catalog_MouseMove(Qt::NoButton, tree->visualItemRect(node(4)).center());
    EXPECT_EQ(w.Tasks().TreeTipText, QStringLiteral(" - "));
    w.Tasks().MTimer1_Timer();
    EXPECT_EQ(box->height(), ui::TwipsToPixelsY(250));
    // Left to its timer, the tip comes half a second after the pointer stops.
    w.Tasks().Catalog_MouseMove(Qt::NoButton, over3);
    box->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 800));
    // Below the last node: no tip.
    w.Tasks().Catalog_MouseMove(Qt::NoButton, QPoint(5, tree->viewport()->height() - 2));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(box->text().isEmpty());
}

TEST_F(PosteTreeTest, HoverTipGoesWhenThePointerLeavesOrTheViewChanges)
{
    Poste& w = open(Tasks);
    QTreeWidget* tree = w.Catalog();
    QLabel* box = w.MText2();
    const auto leave = [](QWidget* widget, const QPoint& pointer) {
        QCursor::setPos(pointer);
        QEvent left(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &left);
    };
    const QPoint away = w.mapToGlobal(QPoint(w.width() + 200, w.height() + 200));
    const auto showTip = [&] {
        const QPoint over = tree->visualItemRect(node(3)).center();
        QTest::mouseMove(tree->viewport(), over);
        w.Tasks().Catalog_MouseMove(Qt::NoButton, over);
        ASSERT_GE(w.Tasks().TreeTipTop, 0);
        w.Tasks().MTimer1_Timer();
        ASSERT_TRUE(box->isVisible());
    };

    // Leaving the tree for the box keeps it; leaving both hides it.
    showTip();
    leave(tree->viewport(), box->mapToGlobal(box->rect().center()));
    EXPECT_TRUE(box->isVisible());
    leave(box, away);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(box->text().isEmpty());
    // A tip still due when the pointer leaves never comes.
    w.Tasks().Catalog_MouseMove(Qt::NoButton, tree->visualItemRect(node(2)).center());
    ASSERT_GE(w.Tasks().TreeTipTop, 0);
    leave(tree->viewport(), away);
    EXPECT_EQ(w.Tasks().TreeTipTop, -1);
    w.Tasks().MTimer1_Timer();
    EXPECT_FALSE(box->isVisible());
    // A click on the box hides it.
    showTip();
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    // So does a switch to another view, with or without a tip due.
    for (const char* view : {"B", "A"}) {
        showTip();
        w.Tasks().Catalog_MouseMove(Qt::NoButton, tree->visualItemRect(node(2)).center());
        w.MenuStrip(QLatin1String(view));
        EXPECT_EQ(w.TheWhereAmIString, QLatin1String(view));
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(w.Tasks().TreeTipTop, -1);
    }
}

TEST_F(PosteTreeTest, SplitterDoubleClickTogglesTheTechnicalColumns)
{
    Poste& w = open(Tasks);
    sheet::Workbook& book = w.EstimateBook();
    ASSERT_TRUE(book.sheet(1).colHidden(10));
    testsupport::Ui().expectBox(Text(852), ui::vbNo);
    w.Tasks().Frame3_DblClick();
    EXPECT_TRUE(book.sheet(1).colHidden(10));
    testsupport::Ui().expectBox(Text(852), ui::vbYes);
    w.Tasks().Frame3_DblClick();
    for (int number : {1, 2}) {
        EXPECT_FALSE(book.sheet(number).colHidden(10));
        EXPECT_FALSE(book.sheet(number).colHidden(40));
    }
    EXPECT_EQ(book.currentSheet(), 1);
    w.Tasks().Frame3_DblClick(); // hiding them asks nothing
    EXPECT_TRUE(book.sheet(2).colHidden(12));
}

TEST_F(PosteTreeTest, TreeThatCannotBeRebuiltClosesThroughTheSaveQuestion)
{
    Poste& w = open(Tasks);
    // A task whose parent level has no node.
    w.WPRObject.Execute(
        QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen) VALUES ('0101010101000000', 5)"));
    w.NeedToSave = true;
    testsupport::Ui().expectBox(Text(6753), ui::vbOK);
    testsupport::Ui().expectBox(Text(6789), ui::vbNo);
    w.Tasks().ReloadingTree();
    EXPECT_TRUE(w.Quitting);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
}

TEST(TreeFillFailureMessage, NumberInSixDigitsOrTheRootRepairText)
{
    const TasksPart::FailureMessage database =
        TasksPart::TreeFillFailureMessage(dao::Error(3021, QStringLiteral("none")));
    EXPECT_EQ(database.text,
              Text(6577) + "\r" + Text(4032) + "\r" + Text(4356) + "\r\r" + Text(2538) + " 003021\rnone");
    EXPECT_EQ(database.style, ui::vbExclamation);
    EXPECT_TRUE(database.title.isEmpty());
    const TasksPart::FailureMessage root =
        TasksPart::TreeFillFailureMessage(std::runtime_error((Text(6753) + "\r" + Text(5711)).toStdString() + "\x01"
                                                                                                              "32001"));
    EXPECT_EQ(root.text, Text(6753) + "\r" + Text(5711));
    EXPECT_EQ(root.style, ui::vbCritical);
    EXPECT_EQ(root.title, Text(2440));
}

} // namespace
} // namespace estimatewindow
