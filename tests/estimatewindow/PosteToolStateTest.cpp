// What the tool tables read of the estimate window: its options, its sheets
// and the lock of its current environment sheet.
#include "PosteFixture.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"

#include <QTest>

#include <array>
#include <utility>

namespace estimatewindow::test {

using PosteToolStateTest = PosteFixture;

TEST_F(PosteToolStateTest, ALockedEnvironmentSheetDisablesTheFormatToolsOfViewE)
{
    Poste& w = open(SmallTree);
    sheet::Workbook& environment = w.F1Book1(1)->workbook();
    if (environment.sheetCount() < 4)
        environment.insertSheets(environment.sheetCount() + 1, 4 - environment.sheetCount());
    environment.setCurrentSheet(3);
    w.Options.EnvironIsLocked = true;
    w.SharedLockEnvironString = "  X"; // sheet 3 locked, the string short
    w.TheWhereAmIString = QStringLiteral("E");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(w.Find<toolbars::ToolStateWindow>()->IsThatSheetLocked());
    EXPECT_EQ(w.SharedLockEnvironString.size(), 67);
    for (const char* id : {"ID_Bold", "ID_Font", "ID_Inserer", "ID_Iteration", "ID_Bordure"})
        EXPECT_FALSE(tool(id).enabled()) << id;
    EXPECT_TRUE(tool("ID_OPTCalcs").enabled());

    // Moving to another sheet of the locked workbook sets them at once.
    environment.setCurrentSheet(2);
    EXPECT_TRUE(tool("ID_Bold").enabled());
    environment.setCurrentSheet(3);
    EXPECT_FALSE(tool("ID_Bold").enabled());
    // Outside view E a sheet change leaves the tools to the view's table.
    w.TheWhereAmIString = QStringLiteral("B");
    toolbars::UpdateMenusForCurrentView(0);
    environment.setCurrentSheet(2);
    environment.setCurrentSheet(3);
    EXPECT_TRUE(tool("ID_Bold").enabled());

    // The workbook unlocked: the tools come back.
    w.TheWhereAmIString = QStringLiteral("E");
    w.Options.EnvironIsLocked = false;
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(w.Find<toolbars::ToolStateWindow>()->IsThatSheetLocked());
    EXPECT_TRUE(tool("ID_Bold").enabled());
}

TEST_F(PosteToolStateTest, TheTablesReadTheWindowsOptionsAndNomenclatureCorrectionsComeBack)
{
    Poste& w = open(SmallTree);
    w.Options.ThisEstimateIsASituation = true;
    w.Options.FourthEnvirWord = 0x1000;
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_TRUE(tool("ID_Situation").visible());
    EXPECT_TRUE(tool("ID_Hat").visible());
    EXPECT_FALSE(tool("ID_SAVE_AS").enabled());

    w.Options.FourthEnvirWord = 0;
    w.Options.NomTakeEnvirIntoAccount = true;
    w.Options.TheKeyOne = 80;
    w.Options.NomRowMode = true;
    w.Options.NomGroupTheRows = 2;
    w.TheWhereAmIString = QStringLiteral("N");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(w.Options.TheKeyOne, 0);
    EXPECT_FALSE(w.Options.NomTakeEnvirIntoAccount);
    EXPECT_EQ(w.Options.NomGroupTheRows, 0);
    EXPECT_FALSE(tool("ID_GroupedStatus").enabled());
}

// The grid tool is pressed by the grid of the sheet the view reached shows, not the one left.
TEST_F(PosteToolStateTest, TheGridToolFollowsTheSheetOfTheViewReached)
{
    Poste& w = open(SmallTree);
    w.EstimateBook().sheet(1).setShowGrid(false);
    w.EstimateBook().sheet(2).setNumber(1, 23, 1); // the bordereau shows its grid
    for (const auto& [view, pressed] : {std::pair{"B", 1}, std::pair{"A", 0}, std::pair{"B", 1}}) {
        w.MenuStrip(QLatin1String(view));
        ASSERT_EQ(w.TheWhereAmIString, QLatin1String(view));
        EXPECT_EQ(tool("ID_Afficherlagrille").state(), pressed) << view;
    }
}

// Task sheet rows: 3 the root, 4 task 1 (with sub-tasks), 5 task 1.1, 6 task 1.2, 7 task 2.
TEST_F(PosteToolStateTest, LinkToolsFollowTheTaskOfTheSelectedCellOnBothEstimateSheets)
{
    Poste& w = open(SmallTree);
    sheet::SheetView* view = w.F1Book1(0);
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    tasksSheet.setNumber(5, 47, 2); // task 1.1 is linked
    const struct {
        int taskRow;
        bool linkThis, linked;
    } cases[] = {{4, false, false}, {5, true, true}, {7, true, false}};
    const auto links = [&] {
        return std::array<bool, 3>{tool("ID_LinkThisTask").enabled(), tool("ID_RemoveLink").enabled(),
                                   tool("ID_DisplayLinks").enabled()};
    };
    for (const int sheetNumber : {1, 2}) {
        w.MenuStrip(sheetNumber == 1 ? QStringLiteral("A") : QStringLiteral("B"));
        ASSERT_EQ(w.EstimateBook().currentSheet(), sheetNumber);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "sheet " << sheetNumber << " row " << c.taskRow);
            // On the bordereau, a line of the task's block below its first line.
            const int row = sheetNumber == 1 ? c.taskRow : int(tasksSheet.number(c.taskRow, 13)) + 1;
            view->setSelection(QStringLiteral("B%1").arg(row - 1));
            QTest::keyClick(view, Qt::Key_Down);
            ASSERT_EQ(view->Row(), row);
            EXPECT_EQ(links(), (std::array<bool, 3>{c.linkThis, c.linked, c.linked}));
        }
    }
    // With the links switched off, a linked task offers none of them.
    w.Options.EnvirWord |= 0x800;
    view->setSelection(QStringLiteral("B%1").arg(int(tasksSheet.number(5, 13))));
    Q_EMIT view->SelChange();
    EXPECT_EQ(links(), (std::array<bool, 3>{false, false, false}));
}

TEST_F(PosteToolStateTest, TaskSheetSelectionsCollapseToTheActiveCellAndKeepOnlyTheFirstRange)
{
    Poste& w = open(SmallTree);
    sheet::SheetView* view = w.F1Book1(0);
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    view->setSelection(QStringLiteral("B4:C6"));
    Q_EMIT view->SelChange(); // a drag over the cells
    EXPECT_EQ(view->Selection(), QStringLiteral("B4"));
    EXPECT_TRUE(tool("ID_Effacer").enabled());

    // On the bordereau a block stays, but only the first of two ranges.
    w.MenuStrip(QStringLiteral("B"));
    const int first = int(tasksSheet.number(4, 13));
    view->setSelection(QStringLiteral("B%1:C%2,E%1").arg(first).arg(first + 1));
    Q_EMIT view->SelChange();
    EXPECT_EQ(view->Selection(), QStringLiteral("B%1:C%2").arg(first).arg(first + 1));
}

TEST_F(PosteToolStateTest, ABordereauLineSetsTheViewAndCellToolsAndDrawsItsTasksLinkMarks)
{
    Poste& w = open(SmallTree);
    sheet::SheetView* view = w.F1Book1(0);
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    tasksSheet.setNumber(5, 47, 2); // tasks 1.1 and 2 share link 2
    tasksSheet.setNumber(7, 47, 2);
    w.MenuStrip(QStringLiteral("B"));
    const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    const auto linkMarks = [&] {
        std::vector<std::pair<double, double>> marks;
        for (const sheet::DrawingObject& object : bordereau.objects())
            if (object.kind == sheet::DrawingObject::Kind::Line)
                marks.emplace_back(object.y1, object.y2);
        return marks;
    };
    const int line11 = int(tasksSheet.number(5, 13));
    const int line2 = int(tasksSheet.number(7, 13));
    view->setSelection(QStringLiteral("B%1").arg(line11 + 1)); // inside the block of task 1.1
    Q_EMIT view->SelChange();
    EXPECT_FALSE(tool("ID_Bordereau").enabled());
    for (const char* id : {"ID_Gestionnairedeposte", "ID_Minutes", "ID_Cut", "ID_Copy", "ID_Paste", "ID_Inserer"})
        EXPECT_TRUE(tool(id).enabled()) << id;
    EXPECT_EQ(tool("ID_Police").caption(), startup::Text(364));
    EXPECT_TRUE(linkMarks().empty()); // drawn half a second later
    ASSERT_TRUE(w.TimerLink.isActive());
    EXPECT_EQ(w.LinkedTaskRow, 5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.TimerLink.isActive(); }, 2000));
    EXPECT_EQ(linkMarks(), (std::vector<std::pair<double, double>>{{line11 - 0.5, line2 - 0.5}}));
    if (const QByteArray shot = qgetenv("ZERADERU_LINK_SHOT"); !shot.isEmpty())
        w.grab().save(QString::fromLocal8Bit(shot));

    // An unlinked task's line: the marks go and none come.
    view->setSelection(QStringLiteral("B%1").arg(int(tasksSheet.number(6, 13))));
    Q_EMIT view->SelChange();
    EXPECT_TRUE(linkMarks().empty());
    EXPECT_FALSE(w.TimerLink.isActive());

    // With the links off a linked task draws none either.
    w.Options.EnvirWord |= 0x800;
    view->setSelection(QStringLiteral("B%1").arg(line2));
    Q_EMIT view->SelChange();
    w.TimerLink_Timer();
    EXPECT_TRUE(linkMarks().empty());
}

} // namespace estimatewindow::test
