/*
 * Checks that the toolbar's format and print tools follow the sheet in use, and that focus,
 * drawn-object and status-band events set the right flags of the estimate window. Each test opens
 * the small tree, moves to a view by clicking its tab, then sends a key, focus event or signal and
 * reads the result from the fixture's toolbar model or the window's public fields. A test first
 * puts the tool or flag into the opposite state where a stale value could pass for the right one.
 */
#include "PosteFixture.h"

#include "estimate/environment/SheetMap.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"

#include <QFocusEvent>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

class PosteFormatToolsTest : public test::PosteFixture {
protected:
    // A real click at the tab's centre runs the window's own view change. The tests check
    // TheWhereAmIString afterwards where the view matters.
    void clickView(int tab)
    {
        QTabBar& strip = *window_->TabStrip1();
        QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.tabRect(tab).center());
    }
    // sendEvent delivers the event before it returns and moves no real keyboard focus, so the
    // result does not depend on which window the desktop has made active.
    void focus(QWidget* widget, QEvent::Type type)
    {
        QFocusEvent event(type, Qt::OtherFocusReason);
        QApplication::sendEvent(widget, &event);
    }
    // Size 240 is what the size box shows as 12, so a point counts for 20 units here. Row and
    // column are 1-based cell coordinates.
    void setFace(sheet::Sheet& page, int row, int col, bool bold, bool italic, bool underline)
    {
        page.modifyFormat(sheet::Range::cell(row, col), [&](sheet::CellFormat& f) {
            f.font.bold = bold;
            f.font.italic = italic;
            f.font.underline = underline;
            f.font.name = QStringLiteral("Verdana");
            f.font.size = 240;
        });
    }
    std::array<int, 3> faceStates()
    {
        return {tool("ID_Bold").state(), tool("ID_Italic").state(), tool("ID_Underline").state()};
    }
};

// Tabs: A 0, T 1, B 2, M 3, N 4, E 5.
TEST_F(PosteFormatToolsTest, FaceAndFontBoxesFollowTheBordereauCellAndShowReleasedInViewA)
{
    Poste& w = open(test::SmallTree);
    clickView(2);
    ASSERT_EQ(w.TheWhereAmIString, "B");
    sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    // The start position is kept because each case goes back to it: the Down key then lands on the
    // same prepared cell, one row below.
    const sheet::CellRef at = bordereau.activeCell();
    const struct {
        bool bold, italic, underline;
    } cases[] = {{true, false, false}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        // The face is written before the cursor arrives, so the tools have to pick it up from the
        // move itself. The second case inverts the first and the third clears all, which shows up
        // a tool left over from the case before.
        setFace(bordereau, at.row + 1, at.col, c.bold, c.italic, c.underline);
        bordereau.setActiveCell(at.row, at.col);
        QTest::keyClick(w.F1Book1(0), Qt::Key_Down);
        ASSERT_EQ(bordereau.activeCell().row, at.row + 1);
        EXPECT_EQ(faceStates(), (std::array<int, 3>{c.bold, c.italic, c.underline}));
        EXPECT_EQ(tool("ID_Font").text(), QStringLiteral("Verdana"));
        EXPECT_EQ(tool("ID_Size").text(), QStringLiteral("12"));
        EXPECT_TRUE(G().MenusReady);
    }
    // No cursor move happens here, so the update is asked for directly. All three tools end up
    // pressed, which makes their release in view A a visible change.
    setFace(bordereau, at.row + 1, at.col, true, true, true);
    w.SheetLayout().UpdateFace();
    ASSERT_EQ(faceStates(), (std::array<int, 3>{1, 1, 1}));

    // The task sheet reads no cell: released whatever its cell, and its font boxes are left alone.
    clickView(0);
    ASSERT_EQ(w.TheWhereAmIString, "A");
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    // The active task cell is bold, italic and underlined, so released tools cannot have come from
    // reading it. Arial likewise differs from the cell's Verdana and would be overwritten by a
    // read.
    setFace(tasksSheet, tasksSheet.activeCell().row, tasksSheet.activeCell().col, true, true, true);
    tool("ID_Font").setText(QStringLiteral("Arial"));
    w.SheetLayout().ShowNames();
    w.SheetLayout().UpdateFace();
    EXPECT_EQ(faceStates(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(tool("ID_Font").text(), QStringLiteral("Arial"));
}

TEST_F(PosteFormatToolsTest, EnvironmentFaceWaitsWhileTheWorkbookIsBuiltOrTheSelectionLocked)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    ASSERT_EQ(w.TheWhereAmIString, "E");
    EXPECT_TRUE(w.FormatTools.EnvironFocusedOnce); // the view gave its sheet the focus
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().current();
    setFace(page, page.activeCell().row, page.activeCell().col, true, false, false);

    w.FormatTools.EnvironmentBeingBuilt = true;
    // The cell is bold while the tool is released by hand: a 0 after the focus event shows that
    // the cell was not read.
    tool("ID_Bold").setState(0);
    focus(w.F1Book1(1), QEvent::FocusIn);
    EXPECT_EQ(tool("ID_Bold").state(), 0);
    EXPECT_FALSE(G().MenusReady); // the dispatcher ignores tool clicks meanwhile

    w.FormatTools.EnvironmentBeingBuilt = false;
    w.SheetLayout().EUpdateFormatTools();
    EXPECT_EQ(tool("ID_Bold").state(), 1);
    EXPECT_EQ(tool("ID_Size").text(), QStringLiteral("12"));
    EXPECT_TRUE(G().MenusReady);
    // The cell turns plain under the lock, and the tool keeps the 1 of the previous update. A 0
    // would mean that the lock was passed over.
    w.SelChangeLocker = true;
    setFace(page, page.activeCell().row, page.activeCell().col, false, false, false);
    w.SheetLayout().EUpdateFormatTools();
    EXPECT_EQ(tool("ID_Bold").state(), 1);
}

TEST_F(PosteFormatToolsTest, EnvironmentFocusSetsThePrintToolsBySheet)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    sheet::Workbook& book = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    book.setCurrentSheet(environment::SupplySheet);
    // Enabled beforehand, so that the disabled state must come from the focus event on the supply
    // sheet.
    tool("ID_Zoned'impression").setEnabled(true);
    focus(w.F1Book1(1), QEvent::FocusIn);
    EXPECT_FALSE(tool("ID_Zoned'impression").enabled());
    EXPECT_FALSE(tool("ID_Miseenpage").enabled());

    book.setCurrentSheet(1);
    focus(w.F1Book1(1), QEvent::FocusIn);
    EXPECT_TRUE(tool("ID_Zoned'impression").enabled());
    EXPECT_TRUE(tool("ID_Miseenpage").enabled());
}

TEST_F(PosteFormatToolsTest, FirstEnvironmentFocusWritesTheCoefficientFormulasOnce)
{
    Poste& w = open(test::SmallTree);
    // The environment is loaded ahead of its view, so that a plain number can stand in the
    // coefficient cell before the first focus arrives.
    w.Prices().LoadEnvironmentWhenNeeded();
    sheet::Sheet& labour = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(environment::LabourSheet);
    constexpr int row = 4, coefficient = 10; // kind 1's coefficient, a formula in price mode 0
    labour.setNumber(row, coefficient, 3);
    clickView(5);
    ASSERT_TRUE(w.FormatTools.EnvironFocusedOnce);
    EXPECT_TRUE(labour.hasFormula(row, coefficient));

    // The number is typed over the formula again. It survives the second focus because
    // EnvironFocusedOnce is already set.
    labour.setNumber(row, coefficient, 3);
    focus(w.F1Book1(1), QEvent::FocusIn);
    EXPECT_DOUBLE_EQ(labour.number(row, coefficient), 3);
}

TEST_F(PosteFormatToolsTest, SheetFocusIsRememberedAndLeavingEndsTheMarkerMode)
{
    Poste& w = open(test::SmallTree);
    focus(w.F1Book1(0), QEvent::FocusIn);
    EXPECT_TRUE(w.FormatTools.SheetHadFocusLast);
    // In the reorganising view the tree keeps the focus it gets.
    clickView(1);
    ASSERT_EQ(w.TheWhereAmIString, "T");
    focus(w.Catalog(), QEvent::FocusIn);
    EXPECT_FALSE(w.FormatTools.SheetHadFocusLast);

    // The environment sheet is left first, since it must keep the marker mode; leaving the main
    // sheet then ends it.
    G().HighlighterActive = 1;
    focus(w.F1Book1(1), QEvent::FocusOut);
    EXPECT_EQ(G().HighlighterActive, 1);
    focus(w.F1Book1(0), QEvent::FocusOut);
    EXPECT_EQ(G().HighlighterActive, 0);
}

TEST_F(PosteFormatToolsTest, ALeftDrawnObjectOfTheEnvironmentMarksSaveAndVariables)
{
    Poste& w = open(test::SmallTree);
    clickView(5);
    w.NeedToSave = false;
    w.GlobalVarsWereAssigned = true;
    w.CannotCallRGenWithoutChecking = false;
    // The signals are emitted by hand. A click alone resets the variables without asking for a
    // save; the object's loss of focus asks for the save.
    Q_EMIT w.F1Book1(1)->ObjClick(QStringLiteral("A0000001"), 1);
    EXPECT_FALSE(w.GlobalVarsWereAssigned);
    EXPECT_TRUE(w.CannotCallRGenWithoutChecking);
    EXPECT_FALSE(w.NeedToSave);
    w.GlobalVarsWereAssigned = true;
    Q_EMIT w.F1Book1(1)->ObjLostFocus(QStringLiteral("A0000001"), 1);
    EXPECT_FALSE(w.GlobalVarsWereAssigned);
    EXPECT_TRUE(w.NeedToSave);
}

TEST_F(PosteFormatToolsTest, StatusBandClickExplainsOnlyAComputedCell)
{
    Poste& w = open(test::SmallTree);
    QLabel& band = *w.Frame10();
    band.show();
    QPalette palette = band.palette();
    palette.setColor(QPalette::WindowText, Qt::red); // a locked-cell notice
    band.setPalette(palette);
    QTest::mouseClick(&band, Qt::LeftButton);
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());

    // The text colour decides: red gave no box, the highlight colour gives the explanation.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    band.setPalette(palette);
    testsupport::Ui().expectBox(Text(5893));
    QTest::mouseClick(&band, Qt::LeftButton);
    ASSERT_EQ(testsupport::Ui().shownBoxes().size(), 1);
    EXPECT_EQ(testsupport::Ui().shownBoxes().front().prompt, Text(5893) + QLatin1Char('\r') + Text(5163));
}

} // namespace
} // namespace estimatewindow
