// Keys and the wheel on the estimate sheet: the window's own moves, the keys it
// refuses and the view switch.
#include "PosteFixture.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

namespace estimatewindow::test {
namespace {

// Root; task 1 with sub-tasks 1.1 to 1.6; task 2.
const std::vector<tasks::test::TaskSpec> LongTree = {
    {tasks::RootKey, 0, QStringLiteral("ALL")},
    {QStringLiteral("0101000000000000"), 1, QStringLiteral("1")},
    {QStringLiteral("0101010000000000"), 2, QStringLiteral("1.1")},
    {QStringLiteral("0101020000000000"), 3, QStringLiteral("1.2")},
    {QStringLiteral("0101030000000000"), 4, QStringLiteral("1.3")},
    {QStringLiteral("0101040000000000"), 5, QStringLiteral("1.4")},
    {QStringLiteral("0101050000000000"), 6, QStringLiteral("1.5")},
    {QStringLiteral("0101060000000000"), 7, QStringLiteral("1.6")},
    {QStringLiteral("0102000000000000"), 8, QStringLiteral("2")},
};

class PosteKeysTest : public PosteFixture {
protected:
    sheet::Sheet& taskSheet() { return window_->EstimateBook().sheet(1); }
    void wheel(sheet::SheetView* view, int amount)
    {
        const QPointF at(view->viewport()->rect().center());
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, amount), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
};

TEST_F(PosteKeysTest, WheelMovesThreeShownRowsOfTheTaskSheet)
{
    Poste& w = open(LongTree);
    sheet::SheetView* view = w.F1Book1(0);
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
    taskSheet().setRowHidden(6, 6, true); // task 1.3 collapsed away
    view->setSelection(QStringLiteral("B4"));
    wheel(view, -120);
    EXPECT_EQ(view->Row(), 8); // 5, 7, 8: the hidden row is stepped over
    EXPECT_EQ(view->Col(), 2);
    wheel(view, 120);
    EXPECT_EQ(view->Row(), 4);
    // Up never goes above the root's row; Down stops on the last task.
    wheel(view, 120);
    EXPECT_EQ(view->Row(), 3);
    for (int turn = 0; turn < 4; ++turn)
        wheel(view, -120);
    EXPECT_EQ(view->Row(), 8 + 3);
    // In view T nothing moves.
    w.MenuStrip(QStringLiteral("T"));
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("T"));
    wheel(view, 120);
    EXPECT_EQ(view->Row(), 8 + 3);
}

TEST_F(PosteKeysTest, TaskSheetKeysMoveOneCellAndRefuseCtrlAndNarrowColumns)
{
    Poste& w = open(LongTree);
    sheet::SheetView* view = w.F1Book1(0);
    view->setSelection(QStringLiteral("B5"));
    // A Shift selection by keyboard never stays on the task sheet.
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->Selection(), QStringLiteral("B6"));
    // Columns of 100 twips or less are stepped over.
    taskSheet().setColWidth(3, 3, 90);
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->Col(), 4);
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->Col(), 2);
    // Ctrl+C and Alt keys are consumed: nothing is copied, nothing moves.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(view->Row(), 6);
    // F2 starts no edit in a price column; F4 opens the minute.
    view->setCol(5);
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_FALSE(view->isEditing());
    QTest::keyClick(view, Qt::Key_F4);
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
}

// Return moves down the task sheet but not past its last task, with or without a typed value.
TEST_F(PosteKeysTest, ReturnOnTheLastTaskStaysOnIt)
{
    Poste& w = open(LongTree);
    sheet::SheetView* view = w.F1Book1(0);
    const QTreeWidgetItem* lastTask = tasks::FindTreeItem(*w.Catalog(), 8);
    view->setSelection(QStringLiteral("A10"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->Row(), 11);
    EXPECT_EQ(w.Catalog()->currentItem(), lastTask);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->Row(), 11);
    EXPECT_EQ(w.Catalog()->currentItem(), lastTask);
    QTest::keyClicks(view, QStringLiteral("Murs"));
    ASSERT_TRUE(view->isEditing());
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(taskSheet().text(11, 1), QStringLiteral("Murs"));
    EXPECT_EQ(view->Row(), 11);
    EXPECT_EQ(w.Catalog()->currentItem(), lastTask);
}

// While a cell is edited the clipboard, editing and view commands are off and the
// view tabs too; Enter or Escape gives the view its tools back.
TEST_F(PosteKeysTest, EditingACellTurnsTheEditAndViewToolsOffUntilItEnds)
{
    Poste& w = open(LongTree);
    toolbars::UpdateMenusForCurrentView(0);
    sheet::SheetView* view = w.F1Book1(0);
    w.EstimateBook().setCurrentSheet(2);
    view->setSelection(QStringLiteral("AD1")); // a user's column of the bordereau
    const char* const ids[] = {"ID_Copy", "ID_Paste", "ID_Minutes", "ID_Nouveauposte"};
    std::vector<bool> before;
    for (const char* id : ids)
        before.push_back(tool(id).enabled());
    ASSERT_TRUE(tool("ID_Minutes").enabled());
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClicks(view, QStringLiteral("77"));
        ASSERT_TRUE(view->isEditing());
        for (const char* id : ids)
            EXPECT_FALSE(tool(id).enabled()) << id;
        EXPECT_FALSE(w.TabStrip1()->isEnabled());
        EXPECT_TRUE(startup::G().SheetCursorMode);
        QTest::keyClick(view, end);
        EXPECT_FALSE(view->isEditing());
        for (std::size_t i = 0; i < std::size(ids); ++i)
            EXPECT_EQ(tool(ids[i]).enabled(), before[i]) << ids[i];
        EXPECT_TRUE(w.TabStrip1()->isEnabled());
        EXPECT_FALSE(startup::G().SheetCursorMode);
    }
    EXPECT_EQ(w.EstimateBook().sheet(2).text(1, 30), QStringLiteral("77"));
}

} // namespace
} // namespace estimatewindow::test
