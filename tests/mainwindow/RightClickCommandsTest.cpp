// The pop-up menus of the sheets and the tree act on the row the right button
// clicked, not on the one selected before, on the shipped sample.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/minute/InsertDeleteLine.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace mainwindowtest {
namespace {

class RightClickCommands : public EstimateFilesTest {
protected:
    static inline const QString Chapter1 = QStringLiteral("0101000000000000");
    static inline const QString Lighting = QStringLiteral("0102010000000000"); // 2.1, tree position 4
    static constexpr int ChapterPosition = 1, LightingPosition = 4;
    static constexpr int TaskKeyColumn = 10;

    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
        PrepareTools();
        frame->show();
    }
    estimatewindow::Poste& openShown(const QString& name, const char* view)
    {
        estimatewindow::Poste& w = OpenWindowIn(Archive(name), view);
        w.parentWidget()->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    bool click(const char* id)
    {
        toolbars::UpdateMenusForCurrentView(0);
        return frame->SSToolBarsMDITR->clickTool(QLatin1String(id));
    }
    // A press and release of `button` on a cell of a sheet (column 0: its row heading).
    static void clickCell(sheet::SheetView* view, int row, int col, Qt::MouseButton button,
                          Qt::KeyboardModifiers keys = {})
    {
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(row, std::max(col, 1), row, std::max(col, 1), x, y, width, height);
        QPoint at = view->viewport()->mapFrom(
            view, QPoint(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2)));
        if (col == 0)
            at.setX(view->layout().headerWidth() / 2);
        closePopUp();
        QTest::mousePress(view->viewport(), button, keys, at);
        QTest::mouseRelease(view->viewport(), button, keys, at);
        closePopUp();
    }
    // The pop-up a right click showed goes, as when the user picks one of its items.
    static void closePopUp()
    {
        if (QWidget* popUp = QApplication::activePopupWidget())
            popUp->close();
    }
    static void clickNode(estimatewindow::Poste& w, int position, Qt::MouseButton button)
    {
        QTreeWidget* tree = w.Catalog();
        QTreeWidgetItem* node = tasks::FindTreeItem(*tree, position);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(node).center());
        closePopUp();
    }
    // The row of the estimate sheet shown (task sheet or bordereau) that holds task `key`.
    static int SheetRowOf(estimatewindow::Poste& w, const QString& key)
    {
        const sheet::Sheet& sheet = w.EstimateBook().current();
        for (int row = 3; row <= sheet.lastRow(); ++row)
            if (sheet.text(row, TaskKeyColumn) == key)
                return row;
        return 0;
    }
    static bool HasTask(estimatewindow::Poste& w, const QString& key)
    {
        return !w.WPRObject
                    .OpenRecordset(QStringLiteral("SELECT WPRIndex FROM WordProc WHERE WPRIndex = ?"), {key},
                                   dao::dbOpenSnapshot)
                    .EOF_();
    }
    static QStringList Descriptions(estimatewindow::Poste& w, const QString& key)
    {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber", {key},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        return found;
    }
};

// Chapter 1 selected, a right click on 2.1 and "delete the task": 2.1 goes, chapter 1 stays.
TEST_F(RightClickCommands, TheTaskDeletedIsTheOneRightClicked)
{
    struct Case {
        const char* name;
        const char* view;
        bool tree; // the clicks on the tree, else on the estimate sheet
    } cases[] = {{"TaskSheet", "A", false}, {"Bordereau", "B", false}, {"TreeA", "A", true}, {"TreeB", "B", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        estimatewindow::Poste& w = openShown(c.name, c.view);
        sheet::SheetView* view = w.F1Book1(0);
        if (c.tree) {
            clickNode(w, ChapterPosition, Qt::LeftButton);
            clickNode(w, LightingPosition, Qt::RightButton);
        } else {
            clickCell(view, SheetRowOf(w, Chapter1), 3, Qt::LeftButton);
            clickCell(view, SheetRowOf(w, Lighting), 3, Qt::RightButton);
        }
        EXPECT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), LightingPosition));
        testsupport::Ui().expectBox(startup::Text(6835), ui::vbOK);
        ASSERT_TRUE(click("ID_Detruireposte"));
        EXPECT_FALSE(HasTask(w, Lighting));
        EXPECT_TRUE(HasTask(w, Chapter1));
        Interrupt();
    }
}

// In the minute a right click on a line selects it, so "delete the line" deletes it; inside a
// selection of several lines it keeps them, and the command deletes them all.
TEST_F(RightClickCommands, TheMinuteLinesDeletedAreTheOnesRightClicked)
{
    estimatewindow::Poste& w = openShown("Minute", "A");
    const QString key = EmptyFirstMinute(w.WPRObject);
    for (int line = 1; line <= 4; ++line)
        w.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)",
                            {key, line, QStringLiteral("L%1").arg(line)});
    w.MenuStrip("M");
    ASSERT_EQ(w.Minute.TaskCurrentlyOpen, key);
    sheet::SheetView* view = w.F1Book1(2);
    const int col = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    ASSERT_GE(col, minute::FirstFieldColumn);
    // The clicked cells in sight, whatever column widths the settings of earlier tests left.
    sheet::Sheet& shown = view->sheet();
    shown.setColWidth(col, col, 3000);
    shown.setRowHeight(1, shown.lastRow(), 255);
    // A cell selected: the count of lines asked is left at one.
    database::G().RunModal = [](QDialog& dialog) {
        dynamic_cast<minute::InsertDeleteLine&>(dialog).Button[0]->click();
    };

    clickCell(view, rowOf(w, key, 1), col, Qt::LeftButton);
    clickCell(view, rowOf(w, key, 2), col, Qt::RightButton);
    EXPECT_EQ(view->sheet().activeCell().row, rowOf(w, key, 2));
    ASSERT_TRUE(click("ID_Detruireligne_Minutes"));
    EXPECT_EQ(Descriptions(w, key), (QStringList{"L1", "L3", "L4"}));

    // Lines 2 and 3 now (L3, L4) selected by their headings, the right click on the last keeps both.
    clickCell(view, rowOf(w, key, 2), 0, Qt::LeftButton);
    clickCell(view, rowOf(w, key, 3), 0, Qt::LeftButton, Qt::ShiftModifier);
    clickCell(view, rowOf(w, key, 3), col, Qt::RightButton);
    ASSERT_TRUE(click("ID_Detruireligne_Minutes"));
    EXPECT_EQ(Descriptions(w, key), QStringList{"L1"});
}

// The tree of the minute view opens the minute it right-clicks; a right click on a row
// heading of the bordereau selects that row.
TEST_F(RightClickCommands, TheTreeOfTheMinuteAndARowHeadingSelectWhatTheyClick)
{
    estimatewindow::Poste& w = openShown("Heading", "B");
    sheet::SheetView* view = w.F1Book1(0);
    const int row = SheetRowOf(w, Lighting);
    clickCell(view, SheetRowOf(w, Chapter1), 3, Qt::LeftButton);
    clickCell(view, row, 0, Qt::RightButton);
    const sheet::Selection selected = view->sheet().selection();
    ASSERT_EQ(selected.areas.size(), 1u);
    EXPECT_EQ(selected.areas.front(), sheet::Range::rows(row, row));

    w.MenuStrip("M");
    clickNode(w, ChapterPosition + 1, Qt::LeftButton);
    ASSERT_NE(w.Minute.TaskCurrentlyOpen, Lighting);
    clickNode(w, LightingPosition, Qt::RightButton);
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, Lighting);
}

} // namespace
} // namespace mainwindowtest
