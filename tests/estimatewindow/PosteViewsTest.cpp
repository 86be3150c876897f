/*
 * Opens an estimate and switches its views by tab clicks or MenuStrip, then checks what a switch
 * must leave behind: the strip's index, the selected task, the active cell, the tools and the
 * panels. A test calls open() first, because the helpers for the strip and the tree work on the
 * fixture's window_. Results are read back from the estimate workbook, where sheet 1 holds the
 * tasks and sheet 2 the bordereau; a task at position n sits on row n + 3 of sheet 1. Shared
 * globals, such as the active quotation and the modal runner, change how the window responds, so
 * they are set before the action under test.
 */
#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/sheet/DefineName.h"
#include "estimate/sheet/GotoCell.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;
using tasks::test::TaskSpec;

class PosteViewsTest : public test::PosteFixture {
protected:
    QTabBar& strip() { return *window_->TabStrip1(); }
    // Sends a real mouse click to the centre of the tab, so the strip's own event handling is
    // tested and not just MenuStrip.
    void click(int tab, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(&strip(), button, Qt::NoModifier, strip().tabRect(tab).center());
    }
    // Position of the selected task, decoded from the node key kept in the item's user data; -1
    // when nothing is selected.
    int selected() const
    {
        QTreeWidgetItem* item = window_->Catalog()->currentItem();
        return item ? tasks::NodePosition(item->data(0, Qt::UserRole).toString()) : -1;
    }
    void select(int position)
    {
        window_->Catalog()->setCurrentItem(tasks::FindTreeItem(*window_->Catalog(), position));
    }
};

// Tabs: A 0, T 1, B 2, M 3, N 4, E 5.
TEST_F(PosteViewsTest, TabStripAlwaysShowsTheCurrentView)
{
    Poste& w = open(test::SmallTree);
    ASSERT_EQ(strip().currentIndex(), 0);
    // Only a left click may change the view. The other buttons, one wheel notch down (-120) and
    // the Right arrow key, which a plain QTabBar may answer by changing tab, must leave both the
    // view and the index at A.
    click(2, Qt::RightButton);
    click(2, Qt::MiddleButton);
    QWheelEvent wheel(QPointF(5, 5), strip().mapToGlobal(QPointF(5, 5)), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&strip(), &wheel);
    QTest::keyClick(&strip(), Qt::Key_Right);
    EXPECT_EQ(w.TheWhereAmIString, "A");
    EXPECT_EQ(strip().currentIndex(), 0);

    click(2);
    EXPECT_EQ(w.TheWhereAmIString, "B");
    EXPECT_EQ(strip().currentIndex(), 2);
    click(4);
    EXPECT_EQ(w.TheWhereAmIString, "N");
    EXPECT_EQ(strip().currentIndex(), 4);
    click(2);
    EXPECT_EQ(w.TheWhereAmIString, "B");
    EXPECT_EQ(strip().currentIndex(), 2);

    // With the structure locked, view T is refused with a message. The strip must go back to index
    // 2, or it would show a tab that is not the current view, and it must stay enabled for the
    // next click.
    w.Options.LockTheStructure = true;
    testsupport::Ui().expectBox(Text(1437));
    click(1);
    EXPECT_EQ(w.TheWhereAmIString, "B");
    EXPECT_EQ(strip().currentIndex(), 2);
    EXPECT_TRUE(strip().isEnabled());

    // Another estimate is the active one: the click asks for nothing.
    G().CurrentQuotationID = w.QuotationID + 1;
    click(0);
    EXPECT_EQ(w.TheWhereAmIString, "B");
    EXPECT_EQ(strip().currentIndex(), 2);
}

TEST_F(PosteViewsTest, StripNeverKeepsTheFocus)
{
    Poste& w = open(test::SmallTree);
    w.activateWindow();
    // focusWidget() gives a widget only while the application has an active window, so the test
    // waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    strip().setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.F1Book1(0));
}

TEST_F(PosteViewsTest, SwitchResetsCursorModeEverywhereAndTheLinkOnTheActiveWindow)
{
    Poste& w = open(test::SmallTree);
    // The cursor mode is global and is reset in both passes. The link belongs to the window and is
    // cleared only when its estimate is the active one: LastLinkValue stays 7 in the first pass
    // and becomes 0 in the second.
    for (const bool active : {false, true}) {
        G().CurrentQuotationID = active ? w.QuotationID : w.QuotationID + 1;
        G().SheetCursorMode = true;
        w.CurrentlyLinking = true;
        w.LastLinkValue = 7;
        w.MenuStrip(QStringLiteral("A")); // the current view: resets only
        EXPECT_FALSE(G().SheetCursorMode);
        EXPECT_EQ(w.CurrentlyLinking, !active);
        EXPECT_EQ(w.LastLinkValue, active ? 0 : 7);
        EXPECT_EQ(w.TheWhereAmIString, "A");
    }
}

TEST_F(PosteViewsTest, SwitchesRefreshTheToolsAndKeepTheTask)
{
    // Fills the zoom list with 50 % to 150 % in steps of 5, so index 10 is 50 + 10 × 5 = 100 %,
    // the entry expected in view B.
    for (int zoom = 50; zoom <= 150; zoom += 5)
        tool("ID_Zoom").addItem(QString::number(zoom) + QStringLiteral(" %"));
    Poste& w = open(test::SmallTree);
    select(3);
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_TRUE(tool("ID_Zoom").visible());
    EXPECT_EQ(tool("ID_Zoom").listIndex(), 10);
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_FALSE(tool("ID_Zoom").visible());
    EXPECT_EQ(selected(), 3);

    // Through the reorganise view: the tree comes back with plain labels, all
    // branches open, and the task chosen there stays selected.
    w.Catalog()->topLevelItem(0)->child(0)->setExpanded(false);
    w.MenuStrip(QStringLiteral("T"));
    select(4);
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_EQ(selected(), 4);
    QTreeWidgetItem* task1 = tasks::FindTreeItem(*w.Catalog(), 1);
    EXPECT_EQ(task1->text(0), "1");
    EXPECT_TRUE(task1->isExpanded());
    // Task 4 is on row 4 + 3 = 7 of the task sheet, and column 13 of that row holds the task's row
    // in the bordereau. The bordereau cursor must land there.
    EXPECT_EQ(w.EstimateBook().sheet(2).activeCell().row, int(w.EstimateBook().sheet(1).number(7, 13)));
    w.MenuStrip(QStringLiteral("T"));
    select(2);
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(selected(), 2);
    // Task 2 gives row 2 + 3 = 5 of the task sheet.
    EXPECT_EQ(w.EstimateBook().sheet(1).activeCell().row, 5);
}

TEST_F(PosteViewsTest, EnteringAViewPutsTheCursorInItsFirstColumns)
{
    Poste& w = open(test::SmallTree);
    sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_EQ(bordereau.activeCell().col, 2); // first showing
    // Moves the cursor far to the right before leaving, so that column 2 on return can only come
    // from the switch. The task sheet gets the same treatment with column 11.
    bordereau.setActiveCell(bordereau.activeCell().row, 12);
    w.MenuStrip(QStringLiteral("A"));
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    tasksSheet.setActiveCell(tasksSheet.activeCell().row, 11);
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_EQ(bordereau.activeCell().col, 2);
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(tasksSheet.activeCell().col, 2);
}

TEST_F(PosteViewsTest, BordereauGridFollowsItsFlagCell)
{
    Poste& w = open(test::SmallTree);
    sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    for (const double flag : {1.0, 0.0}) {
        // The flag is in row 1, column 23 of the bordereau and is applied on entering view B.
        // Going back to A at the end of the loop makes the next entry a real switch, and running 1
        // then 0 shows the grid being turned on and off.
        bordereau.setNumber(1, 23, flag);
        w.MenuStrip(QStringLiteral("B"));
        EXPECT_EQ(bordereau.showGrid(), flag != 0);
        w.MenuStrip(QStringLiteral("A"));
    }
}

TEST_F(PosteViewsTest, AlignmentToolsFollowTheBordereauCell)
{
    Poste& w = open(test::SmallTree);
    // The order matters: `pressed` in the cases below is an index into this array.
    const char* ids[] = {"ID_AlignLeft", "ID_Center", "ID_AlignRight", "ID_Fusionneretcentrer"};
    const struct {
        sheet::HAlign alignment;
        int pressed; // index in ids, -1 none
    } cases[] = {{sheet::HAlign::Left, 0},         {sheet::HAlign::Center, 1},   {sheet::HAlign::Right, 2},
                 {sheet::HAlign::CenterAcross, 3}, {sheet::HAlign::General, -1}, {sheet::HAlign::Justify, -1}};
    w.MenuStrip(QStringLiteral("B"));
    sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    const sheet::CellRef at = bordereau.activeCell();
    for (const auto& c : cases) {
        bordereau.modifyFormat(sheet::Range::cell(at.row, at.col),
                               [&](sheet::CellFormat& f) { f.alignment.horizontal = c.alignment; });
        // The format is changed directly in the workbook, so the buttons are refreshed by an
        // explicit call.
        w.SheetLayout().UpdateAlignmentButtons();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tool(ids[i]).state(), i == c.pressed ? 1 : 0) << ids[i] << " " << int(c.alignment);
    }
    EXPECT_TRUE(G().MenusReady);
    // In the task view every tool is released whatever the cell.
    w.MenuStrip(QStringLiteral("A"));
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    // Right alignment would press a button in view B, so released tools here show that the view
    // decides, not the cell.
    tasksSheet.modifyFormat(sheet::Range::cell(tasksSheet.activeCell().row, tasksSheet.activeCell().col),
                            [](sheet::CellFormat& f) { f.alignment.horizontal = sheet::HAlign::Right; });
    w.SheetLayout().UpdateAlignmentButtons();
    for (const char* id : ids)
        EXPECT_EQ(tool(id).state(), 0) << id;
}

TEST_F(PosteViewsTest, GoToAndDefinedNamesWorkOnTheEstimateWorkbook)
{
    Poste& w = open(test::SmallTree);
    sheet::Workbook& book = w.EstimateBook();
    click(2); // B
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("B"));
    const int bordereau = book.currentSheet();
    // Stands in for the user in the modal dialog. The cast to a reference throws if another dialog
    // is opened.
    database::G().RunModal = [](QDialog& dialog) {
        auto& go = dynamic_cast<sheetcommands::GotoCell&>(dialog);
        go.Text1->setText(QStringLiteral("D7"));
        go.Command1->click();
    };
    w.NeedToSave = false;
    w.SheetLayout().GotoMnu_Click();
    // D7 is row 7, column 4. Moving the selection must not mark the estimate as modified.
    EXPECT_EQ(book.sheet(bordereau).selection().areas.front(), sheet::Range::cell(7, 4));
    EXPECT_FALSE(w.NeedToSave);

    // Define a name in view A: the name is the estimate workbook's, and the estimate is modified.
    click(0); // A
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
    book.current().setSelection(sheet::Range::cell(3, 2));
    // Starts as true, so the check below also fails if the dialog is never run.
    bool protectedMeanwhile = true;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& names = dynamic_cast<sheetcommands::DefineName&>(dialog);
        // Sampled while the dialog is open: the sheet's protection is lifted for the definition
        // and must be back once the command returns.
        protectedMeanwhile = w.F1Book1(0)->EnableProtection();
        names.Text1->setText(QStringLiteral("PremierPoste"));
        names.Command1->click();
        names.Command3->click();
    };
    w.SheetLayout().NameMnu_Click();
    EXPECT_FALSE(protectedMeanwhile);
    EXPECT_TRUE(w.F1Book1(0)->EnableProtection());
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(w.NeedEnvirRefresh);
    // findName is given the name in capitals, while nameDefinition takes it as typed.
    ASSERT_NE(book.findName(QStringLiteral("PREMIERPOSTE"), nullptr), nullptr);
    // Row 3, column 2 is $B$3. Only the cell part is compared, so the sheet's name does not
    // matter.
    EXPECT_NE(book.nameDefinition(QStringLiteral("PremierPoste")).indexOf(QStringLiteral("$B$3")), -1);
    EXPECT_EQ(
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().findName(QStringLiteral("PREMIERPOSTE"), nullptr),
        nullptr);
}

TEST_F(PosteViewsTest, ReorganiseLayoutAndCaptionPanel)
{
    Poste& w = open(test::SmallTree);
    w.MenuStrip(QStringLiteral("T"));
    const QRect tree = w.Catalog()->geometry();
    // The tree ends at the tab strip, not under it.
    EXPECT_LE(tree.bottom(), strip().geometry().top() + 2);
    // Together with the line above, this keeps the tree's bottom edge within two pixels of the
    // strip's top, so a gap fails as well as an overlap.
    EXPECT_GE(tree.bottom(), strip().geometry().top() - 2);
    QWidget* box = nullptr;
    // The box is recognised by its shape: a frame directly under the window that contains exactly
    // two labels.
    for (QFrame* frame : w.findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (frame->findChildren<QLabel*>().size() == 2)
            box = frame;
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->geometry().center().x(), w.width() / 2, 2);
    EXPECT_NEAR(box->geometry().center().y(), w.height() / 2, 2);

    // A pinned caption panel stays through a switch; otherwise the switch hides it.
    w.SSPanel5()->show();
    w.CaptionPanelPinned = true;
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_TRUE(w.SSPanel5()->isVisible());
    w.CaptionPanelPinned = false;
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_FALSE(w.SSPanel5()->isVisible());
}

TEST_F(PosteViewsTest, TreeAndTaskSheetScrollTogether)
{
    std::vector<TaskSpec> many = {{tasks::RootKey, 0, QString()}};
    // Builds 80 tasks, enough for the tree to scroll. Each key is 01, the two-digit number and
    // twelve zeros, so task 7 gives 0107 followed by the zeros.
    for (int i = 1; i <= 80; ++i)
        many.push_back({QStringLiteral("01") + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) + QString(12, u'0'),
                        i, QString::number(i)});
    Poste& w = open(many);
    sheet::SheetView& view = *w.F1Book1(0);
    QTreeWidget& tree = *w.Catalog();
    // Position of the task on the tree's first visible line.
    const auto topTask = [&] { return tasks::NodePosition(tree.itemAt(0, 0)->data(0, Qt::UserRole).toString()); };
    tree.verticalScrollBar()->setValue(20);
    EXPECT_EQ(view.TopRow(), topTask() + 3);
    // Row 3 is the sheet's top row when nothing is scrolled, so this rules out a match where
    // neither side has moved.
    EXPECT_GT(view.TopRow(), 3);
    w.EstimateBook().sheet(1).setTopLeft(12, 1);
    // Lets pending events run before the tree is compared. Row 12 at the top of the sheet then
    // means task 12 - 3 = 9 at the top of the tree.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.TopRow(), 12);
    EXPECT_EQ(topTask(), 9);
}

TEST_F(PosteViewsTest, OnTopForAMomentThenFocusBack)
{
    Poste& w = open(test::SmallTree);
    w.GiveFocusToOtherWindow();
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(w.isVisible());
    // The flag is removed later from the event loop, so the test waits up to three seconds. Qt
    // hides a window when its flags are changed with setWindowFlags, which is why visibility is
    // checked after both changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }, 3000));
    EXPECT_TRUE(w.isVisible());
}

} // namespace
} // namespace estimatewindow
