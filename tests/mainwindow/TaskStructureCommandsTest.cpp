// The task structure tools on real estimate windows opened by the main window:
// what the records, the tree, both sheets and the buffer hold after each.
#include "EstimateFilesFixture.h"

#include "database/BufferDatabase.h"
#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimate/tasks/PasteTree.h"
#include "estimate/tasks/SelectTree.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "mainwindow/MainWindowStart.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "startup/MainSettings.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace mainwindowtest {
namespace {

struct Task {
    const char* key;
    const char* label;
};

class TaskStructureCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTools();
        database::G().RunModal = [this](QDialog& dialog) {
            auto& paste = dynamic_cast<tasks::PasteTree&>(dialog);
            paste.Button[size_t(placement - 1)]->click();
        };
    }
    // An estimate of these tasks (in screen order); each task without sub-tasks has minute lines 0 to 2.
    QString Make(const QString& name, const std::vector<Task>& tasks)
    {
        return MakeEstimateDatabase(name, [&](dao::Database& db) {
            for (size_t i = 0; i < tasks.size(); ++i) {
                const QString key = tasks[i].key;
                db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                           "VALUES (?, ?, ?, 'U', 1)",
                           {key, int(i), QString(tasks[i].label)});
                const bool leaf =
                    i + 1 == tasks.size() || tasks::ReturnIndent(tasks[i + 1].key) <= tasks::ReturnIndent(key);
                for (int line = 0; leaf && i > 0 && line <= 2; ++line)
                    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)",
                               {key, line, QString(tasks[i].label) + QString(" line %1").arg(line)});
            }
        });
    }
    void Select(estimatewindow::Poste& window, int position)
    {
        window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), position));
    }
    // Clicks a tool of the main toolbar as the user does; false when it reaches nothing.
    bool Click(const char* id) { return frame->SSToolBarsMDITR->clickTool(id); }
    // "key label" of every task in screen order, read from the records.
    static QStringList Records(estimatewindow::Poste& window)
    {
        QStringList rows;
        dao::Recordset r = window.WPRObject.OpenRecordset(
            "SELECT WPRIndex, WPRLabel, WPRPosOnScreen FROM WordProc ORDER BY WPRPosOnScreen", {}, dao::dbOpenSnapshot);
        for (int p = 0; !r.EOF_(); r.MoveNext(), ++p) {
            EXPECT_EQ(r(2).Value().toInt(), p) << "positions run without gaps";
            rows << r(0).Value().toString() + " " + r(1).Value().toString();
        }
        r.Close();
        return rows;
    }
    static QStringList Lines(estimatewindow::Poste& window, const QString& key)
    {
        QStringList lines;
        dao::Recordset r = window.WPRObject.OpenRecordset(
            "SELECT Description FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber", {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            lines << r(0).Value().toString();
        r.Close();
        return lines;
    }
    // The tree, the task sheet and the bordereau follow the records.
    static void ExpectInStep(estimatewindow::Poste& window)
    {
        const QStringList records = Records(window);
        ASSERT_EQ(window.Tree.count(), records.size());
        const sheet::Sheet& tasksSheet = window.EstimateBook().sheet(1);
        for (int p = 0; p < records.size(); ++p) {
            EXPECT_EQ(tasksSheet.text(p + 3, 10), records[p].section(' ', 0, 0)) << "task-sheet row " << p + 3;
            EXPECT_EQ(tasks::FindTreeItem(*window.Catalog(), p)->text(0), records[p].section(' ', 1)) << p;
        }
        EXPECT_FALSE(window.Tasks().CheckBordereauMatchesTree(true));
    }

    // Each cell of rows 1..lastRow and columns A..lastCol: its formula, else the text shown.
    static QStringList Cells(const sheet::Sheet& s, int lastRow, int lastCol)
    {
        QStringList cells;
        for (int row = 1; row <= lastRow; ++row)
            for (int col = 1; col <= lastCol; ++col) {
                const QString formula = s.formula(row, col);
                cells << QString("%1,%2 %3").arg(row).arg(col).arg(formula.isEmpty() ? s.text(row, col) : formula);
            }
        return cells;
    }

    // Every cell of both sheets (formula and value shown) down to the bordereau's last row;
    // without `prices`, the price cells (task sheet E, F, H, I and S to AN, bordereau E to I) stay out.
    static QStringList BothSheets(const sheet::Workbook& book, bool prices = true)
    {
        const auto isPrice = [](int number, int col) {
            return number == 1 ? col == 5 || col == 6 || col == 8 || col == 9 || col >= 19 : col >= 5 && col <= 9;
        };
        QStringList cells;
        const int lastTaskRow = book.sheet(1).lastRowInCol(10);
        const int lastBordereauRow = int(book.sheet(2).number(1, 11));
        for (int number = 1; number <= 2; ++number) {
            const sheet::Sheet& s = book.sheet(number);
            const int lastRow = number == 1 ? lastTaskRow : lastBordereauRow;
            const int lastCol = number == 1 ? 40 : 13;
            for (int row = 1; row <= lastRow; ++row)
                for (int col = 1; col <= lastCol; ++col)
                    if (prices || !isPrice(number, col))
                        cells << QString("%1!%2,%3 %4 = %5")
                                     .arg(number)
                                     .arg(row)
                                     .arg(col)
                                     .arg(s.formula(row, col), s.text(row, col));
        }
        return cells;
    }
    // The sheets equal those a rebuild from the records writes, cell by cell.
    static void ExpectSameAsARebuild(estimatewindow::Poste& window, bool prices = true)
    {
        const QStringList inPlace = BothSheets(window.EstimateBook(), prices);
        window.Tasks().ReindexCurrentFile(0, 0, 0);
        const QStringList rebuilt = BothSheets(window.EstimateBook(), prices);
        EXPECT_EQ(inPlace.size(), rebuilt.size());
        for (qsizetype i = 0; i < std::min(inPlace.size(), rebuilt.size()); ++i)
            EXPECT_EQ(inPlace.at(i).toStdString(), rebuilt.at(i).toStdString());
    }

    int placement = 1; // the PasteTree button clicked: 1 after the task, 2 under it, 3 cancel
};

const std::vector<Task> Tree = {{"0100000000000000", ""},
                                {"0101000000000000", "1"},
                                {"0101010000000000", "1.1"},
                                {"0101020000000000", "1.2"},
                                {"0102000000000000", "2"}};

TEST_F(TaskStructureCommands, NewDeleteCutCopyPasteAndRenumberFromTheToolbar)
{
    estimatewindow::Poste& w = OpenWindow(Make("Tools", Tree));
    ASSERT_EQ(w.TheWhereAmIString, "A");
    ExpectInStep(w);
    for (const char* id :
         {"ID_Nouveauposte", "ID_Nouveausous-poste", "ID_Detruireposte", "ID_Couperunposteouunebranche",
          "ID_Copierunposteouunebranche", "ID_Collerunposteouunebranche", "ID_RenumAllTasks"})
        EXPECT_TRUE(frame->SSToolBarsMDITR->tool(id)->enabled()) << id;

    // A new task after 2, then a sub-task under it, which takes over its minute.
    Select(w, 4);
    ASSERT_TRUE(Click("ID_Nouveauposte"));
    EXPECT_EQ(Records(w).at(5), "0103000000000000 3");
    EXPECT_EQ(Lines(w, "0103000000000000"), (QStringList{"3", ""}));
    EXPECT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), 5)) << "the new task is selected";
    ExpectInStep(w);
    ASSERT_TRUE(Click("ID_Nouveausous-poste"));
    EXPECT_EQ(Records(w).at(6), "0103010000000000 3.1");
    EXPECT_EQ(Lines(w, "0103010000000000"), (QStringList{"3.1", ""}));
    EXPECT_TRUE(Lines(w, "0103000000000000").isEmpty());
    EXPECT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), 6)) << "the new task is selected";
    ExpectInStep(w);

    // Delete 1.1 after the question.
    Select(w, 2);
    testsupport::Ui().expectBox(startup::Text(6835), ui::vbOK);
    ASSERT_TRUE(Click("ID_Detruireposte"));
    EXPECT_EQ(Records(w).size(), 6);
    EXPECT_TRUE(Lines(w, "0101010000000000").isEmpty());
    EXPECT_TRUE(w.NeedToSave);
    ExpectInStep(w);

    // Cut 1 (with 1.2) and paste it after 3.
    Select(w, 1);
    ASSERT_TRUE(Click("ID_Couperunposteouunebranche"));
    EXPECT_EQ(Records(w),
              (QStringList{"0100000000000000 ", "0102000000000000 2", "0103000000000000 3", "0103010000000000 3.1"}));
    ExpectInStep(w);
    Select(w, 2);
    placement = 1;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(Records(w).mid(4), (QStringList{"0104000000000000 1", "0104020000000000 1.2"}));
    // (Line 0 of a minute carries its task's label.)
    EXPECT_EQ(Lines(w, "0104020000000000"), (QStringList{"1.2", "1.2 line 1", "1.2 line 2"}));
    ExpectInStep(w);

    // Copy 2 and paste it under 3.1, whose own minute goes after the question.
    Select(w, 1);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    Select(w, 3);
    placement = 2;
    testsupport::Ui().expectBox(startup::Text(4390), ui::vbYes);
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(Records(w).at(4), "0103010100000000 2");
    EXPECT_EQ(Lines(w, "0103010100000000"), (QStringList{"2", "2 line 1", "2 line 2"}));
    EXPECT_TRUE(Lines(w, "0103010000000000").isEmpty());
    ExpectInStep(w);

    // A cancelled placement pastes nothing.
    placement = 3;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(Records(w).size(), 7);

    // Renumbering from the estimate's first-level text "1" and sub-level suffix ".1".
    w.Options.TextForNewTask = "1";
    w.Options.TextForNewSTask = ".1";
    testsupport::Ui().expectBox(startup::Text(1095), ui::vbYes);
    ASSERT_TRUE(Click("ID_RenumAllTasks"));
    QStringList labels;
    for (const QString& row : Records(w))
        labels << row.section(' ', 1);
    EXPECT_EQ(labels, (QStringList{"", "1", "2", "2.1", "2.1.1", "3", "3.1"}));
    ExpectInStep(w);
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        w.grab().save("/tmp/TaskStructure.png");
}

TEST_F(TaskStructureCommands, PasteIntoASecondEstimateAndAfterARestart)
{
    estimatewindow::Poste& first = OpenWindow(Make("First", Tree));
    Select(first, 1);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    const QStringList before = Records(first);

    estimatewindow::Poste& second = OpenWindow(Make("Second", {{"0100000000000000", ""}, {"0101000000000000", "A"}}));
    ASSERT_NE(&first, &second);
    Select(second, 1);
    placement = 1;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(Records(second), (QStringList{"0100000000000000 ", "0101000000000000 A", "0102000000000000 1",
                                            "0102010000000000 1.1", "0102020000000000 1.2"}));
    EXPECT_EQ(Lines(second, "0102020000000000"), (QStringList{"1.2", "1.2 line 1", "1.2 line 2"}));
    ExpectInStep(second);
    EXPECT_EQ(Records(first), before) << "the copied estimate is unchanged";

    // The program ends and starts again: the buffer database is closed and opened anew.
    mainwindow::CloseBufferDatabase();
    mainwindow::OpenBufferDatabaseWithRetries();
    Select(second, 0);
    placement = 2;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(Records(second).at(1), "0103000000000000 1") << "first under the root, the pair after 02";
    EXPECT_EQ(Records(second).size(), 8);
    ExpectInStep(second);
}

TEST_F(TaskStructureCommands, ACopyPastedAfterATaskGoesRightAfterItAndADeleteTakesTheClickedTask)
{
    // The sample's chapter 3 holds 3.1 (position 7) and 3.2 (position 8); a new task 3.3 follows 3.2.
    frame->show();
    estimatewindow::Poste& w = OpenWindow(Archive());
    w.parentWidget()->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A click on the first cell of a task's row of the task sheet.
    const auto clickRow = [&](int position) {
        sheet::SheetView* view = w.F1Book1(0);
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(position + 3, 1, position + 3, 1, x, y, width, height);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->viewport()->mapFrom(view, QPoint(ui::TwipsToPixelsX(x + width / 2),
                                                                 ui::TwipsToPixelsY(y + height / 2))));
    };
    clickRow(8);
    ASSERT_TRUE(Click("ID_Nouveauposte"));
    ASSERT_EQ(Records(w).at(9), "0103030000000000 3.3");
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    clickRow(8);
    ASSERT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), 8));
    placement = 1;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    // The copy keeps its label (labels follow the tree again through the renumbering tool).
    EXPECT_EQ(Records(w).mid(8), (QStringList{"0103020000000000 3.2", "0103040000000000 3.3", "0103030000000000 3.3"}));
    ExpectInStep(w);
    EXPECT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), 8)) << "the selected task stays selected";

    // The lower 3.3, then the upper one: each time the clicked record goes.
    clickRow(10);
    testsupport::Ui().expectBox(startup::Text(6835), ui::vbOK);
    ASSERT_TRUE(Click("ID_Detruireposte"));
    EXPECT_EQ(Records(w).mid(8), (QStringList{"0103020000000000 3.2", "0103040000000000 3.3"}));
    ExpectInStep(w);
    clickRow(9);
    testsupport::Ui().expectBox(startup::Text(6835), ui::vbOK);
    ASSERT_TRUE(Click("ID_Detruireposte"));
    EXPECT_EQ(Records(w).mid(8), (QStringList{"0103020000000000 3.2"}));
    ExpectInStep(w);
}

TEST_F(TaskStructureCommands, APasteLeavesTheBranchesOpenOrClosedAsTheyWereAndShowsThePastedTasks)
{
    // The sample: 1 (position 1) with 1.1; 2 (3) with 2.1 and 2.2; 3 (6) with 3.1 and 3.2.
    estimatewindow::Poste& w = OpenWindow(Archive());
    const auto node = [&](int position) { return tasks::FindTreeItem(*w.Catalog(), position); };
    node(1)->setExpanded(false);
    node(3)->setExpanded(true);
    node(6)->setExpanded(true);
    Select(w, 8);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    Select(w, 7);
    placement = 1;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    ASSERT_EQ(Records(w).size(), 10);
    EXPECT_FALSE(node(1)->isExpanded());
    EXPECT_TRUE(node(3)->isExpanded());
    EXPECT_TRUE(node(6)->isExpanded());

    // Pasted under the leaf 2.1: the new sub-task shows, the closed branch stays closed.
    Select(w, 4);
    placement = 2;
    testsupport::Ui().expectBox(startup::Text(4390), ui::vbYes);
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    ASSERT_EQ(Records(w).size(), 11);
    EXPECT_TRUE(node(4)->isExpanded());
    EXPECT_TRUE(node(3)->isExpanded());
    EXPECT_FALSE(node(1)->isExpanded());
    ExpectInStep(w);
}

// The face of the bordereau's rows A..I (its text colour aside) and the alignment of B.
QStringList RowLooks(const sheet::Sheet& bordereau)
{
    QStringList looks;
    for (int row = 3; row <= int(bordereau.number(1, 11)); ++row)
        for (int col = 1; col <= 9; ++col) {
            const sheet::CellFormat& f = bordereau.format(row, col);
            looks << QString("%1,%2 %3 %4 %5 %6 %7")
                         .arg(row)
                         .arg(col)
                         .arg(f.font.name)
                         .arg(f.font.size)
                         .arg(f.font.bold)
                         .arg(f.font.italic)
                         .arg(col == 2 ? int(f.alignment.horizontal) : 0);
        }
    return looks;
}

TEST_F(TaskStructureCommands, PastedRowsTakeTheStoredLevelStylesAsARebuildGivesThem)
{
    estimatewindow::Poste& w = OpenWindow(Make("Styled", Tree));
    w.LevelStyles.SubTotal.font.name = "Times New Roman";
    w.LevelStyles.SubTotal.font.size = 240;
    w.LevelStyles.SubTotal.font.italic = true;
    w.LevelStyles.SubTotal.alignment.horizontal = sheet::HAlign::Center;
    w.LevelStyles.GrandTotal.font.name = "Courier New";
    w.LevelStyles.GrandTotal.alignment.horizontal = sheet::HAlign::Left;
    w.LevelStyles.SimpleTask.font.name = "Verdana";
    w.LevelStyles.SimpleTask.font.size = 180;
    sheet::Workbook& book = w.EstimateBook();
    sheet::Sheet& bordereau = book.sheet(2);
    // A height of an empty row after the last used one, which the paste trims.
    bordereau.setRowHeight(5000, 5000, 900);

    // Branch 1 pasted under the leaf 2: 2 gets a sub-total row of its own.
    Select(w, 1);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    Select(w, 4);
    placement = 2;
    testsupport::Ui().expectBox(startup::Text(4390), ui::vbYes);
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    ExpectInStep(w);

    EXPECT_NE(bordereau.rowHeightSetting(5000), 900);
    EXPECT_TRUE(bordereau.canEdit(5000, 100)) << "the user's free columns keep their format";
    const int newSubTotal = int(book.sheet(1).number(4 + 3, 12));
    ASSERT_GT(newSubTotal, int(book.sheet(1).number(4 + 3, 13))) << "2 is a parent";
    EXPECT_EQ(bordereau.format(newSubTotal, 2).font.name, "Times New Roman");
    EXPECT_TRUE(bordereau.format(newSubTotal, 9).font.italic);
    EXPECT_EQ(bordereau.format(newSubTotal, 2).alignment.horizontal, sheet::HAlign::Center);
    const int grandTotal = int(bordereau.number(1, 13));
    EXPECT_EQ(bordereau.format(grandTotal, 2).font.name, "Courier New");
    EXPECT_EQ(bordereau.format(grandTotal, 2).alignment.horizontal, sheet::HAlign::Left);
    const int pastedLeaf = int(book.sheet(1).number(6 + 3, 13)); // the pasted 1.1
    EXPECT_EQ(bordereau.format(pastedLeaf, 1).font.name, "Verdana");
    EXPECT_EQ(bordereau.format(pastedLeaf, 5).font.size, 180);
    // The samples hold the styles: size text and the pattern 5 marking.
    EXPECT_EQ(bordereau.text(1, 17), "12");
    EXPECT_EQ(bordereau.format(1, 17).fill.pattern, 5);
    EXPECT_EQ(bordereau.format(1, 19).font.name, "Verdana");

    const QStringList pasted = RowLooks(bordereau);
    w.Tasks().ReindexCurrentFile(0, 0, 0);
    const QStringList rebuilt = RowLooks(bordereau);
    ASSERT_EQ(pasted.size(), rebuilt.size());
    for (qsizetype i = 0; i < pasted.size(); ++i)
        EXPECT_EQ(pasted.at(i).toStdString(), rebuilt.at(i).toStdString());
}

TEST_F(TaskStructureCommands, ATaskTakingSubTasksShowsItsPricesPlainWhite)
{
    // Tree: 0 root, 1 "1" (parent of 1.1 and 1.2), 2 "1.1", 3 "1.2", 4 "2".
    struct Case {
        const char* name;
        int selected;
        const char* tool;
        int placement;
    };
    const Case cases[] = {
        {"paste under a leaf", 4, "ID_Collerunposteouunebranche", 2},
        {"paste under a parent", 1, "ID_Collerunposteouunebranche", 2},
        {"new sub-task of a leaf", 3, "ID_Nouveausous-poste", 0},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        estimatewindow::Poste& w = OpenWindow(Make(QStringLiteral("White%1").arg(run++), Tree));
        sheet::Sheet& taskSheet = w.EstimateBook().sheet(1);
        Select(w, 2);
        ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
        const int row = c.selected + 3;
        taskSheet.modifyFormat({row, 5, row, 9}, [](sheet::CellFormat& f) {
            f.fill = {1, 0xC0FFFF, sheet::AutoColor};
            f.font.bold = true;
            f.font.color = 0x0000FF;
        });
        Select(w, c.selected);
        placement = c.placement;
        if (c.placement == 2 && c.selected == 4)
            testsupport::Ui().expectBox(startup::Text(4390), ui::vbYes);
        ASSERT_TRUE(Click(c.tool));
        ExpectInStep(w);
        for (int col = 5; col <= 9; ++col) {
            const sheet::CellFormat& f = taskSheet.format(row, col);
            EXPECT_EQ(f.fill.pattern, 1) << col;
            EXPECT_EQ(f.fill.foreground, 0xFFFFFFu) << col;
            EXPECT_FALSE(f.font.bold) << col;
            EXPECT_EQ(f.font.color, 0u) << col;
        }
    }
}

TEST_F(TaskStructureCommands, PastedTaskRowsRunOnFromTheRowAboveAndCloseTheFrame)
{
    estimatewindow::Poste& w = OpenWindow(Make("Frame", Tree));
    sheet::Sheet& taskSheet = w.EstimateBook().sheet(1);
    Select(w, 2);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    // The task 1.1 closes a frame of its own, which the pasted row must not keep apart.
    sheet::BorderSpec closed;
    closed.top = closed.bottom = int(sheet::LineStyle::Thin);
    taskSheet.setBorders({5, 1, 5, 9}, closed);
    Select(w, 2);
    placement = 1;
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    ExpectInStep(w);
    for (int col = 1; col <= 9; ++col) {
        EXPECT_EQ(taskSheet.format(5, col).borders.top.style, sheet::LineStyle::None) << col;
        EXPECT_EQ(taskSheet.format(5, col).borders.bottom.style, sheet::LineStyle::None) << col;
        EXPECT_EQ(taskSheet.format(8, col).borders.bottom.style, sheet::LineStyle::Thin) << "the last task row";
        EXPECT_EQ(taskSheet.format(8, col).borders.left.style, sheet::LineStyle::Thin);
    }
}

TEST_F(TaskStructureCommands, ATaskCommandClosesTheOpenMinuteIntoItsTaskAndLink)
{
    // 1.2 (supplies 2 x 10, labour 2 x 5) is the master of link 7; 2 is linked to it.
    const QString path = Make("Closing", Tree);
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute("UPDATE Minute SET TotalSupply = 10, TotalAmountForTime = 5 "
                   "WHERE TaskIndex = '0101020000000000' AND LineNumber > 0");
        db.Execute("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordValue01 = 7, "
                   "WPRBordText01 = '0101020000000000' WHERE WPRPosOnScreen IN (3, 4)");
        db.Close();
    }
    estimatewindow::Poste& w = OpenWindow(path);
    Select(w, 3);
    w.MenuStrip("M");
    ASSERT_EQ(w.TaskCurrentlyOpen, "0101020000000000");

    // The task tools are hidden in the minute view; the command is run as its menu runs it.
    w.Tasks().NewUnderTask();
    EXPECT_EQ(Records(w).at(4), "0101020100000000 1.2.1");
    EXPECT_EQ(w.TaskCurrentlyOpen, "") << "the minute is closed";
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, "");
    dao::Recordset r = w.WPRObject.OpenRecordset(
        "SELECT WPRPRDataFromMinute, WPRPricePerUnit FROM WordProc WHERE WPRPosOnScreen IN (3, 5) "
        "ORDER BY WPRPosOnScreen",
        {}, dao::dbOpenSnapshot);
    EXPECT_EQ(r(0).Value().toDouble(), 30) << "supplies plus labour reach the task";
    r.MoveNext();
    EXPECT_EQ(r(1).Value().toDouble(), 30) << "and the unit price of the task of its link";
    r.Close();
    ExpectInStep(w);
}

TEST_F(TaskStructureCommands, RefusalsChangeNothing)
{
    estimatewindow::Poste& w = OpenWindow(Make("Refusals", {{"0100000000000000", ""}, {"0101000000000000", "1"}}));
    const QStringList before = Records(w);
    struct Case {
        int position;
        const char* tool;
        int text;
    } cases[] = {
        {0, "ID_Nouveauposte", 3421},              // no task beside the root
        {0, "ID_Detruireposte", 3431},             // the root stays
        {1, "ID_Couperunposteouunebranche", 4242}, // the only first-level task stays
        {0, "ID_Couperunposteouunebranche", 3151}, // the root is never cut
        {1, "ID_Collerunposteouunebranche", 4285}, // nothing in the buffer
    };
    mainwindow::CloseBufferDatabase();
    QFile::remove(database::BufferDatabasePath());
    mainwindow::OpenBufferDatabaseWithRetries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Select(w, c.position);
        testsupport::Ui().expectBox(startup::Text(c.text));
        ASSERT_TRUE(Click(c.tool));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(Records(w), before);
    }
    // In the reorganise view the delete tool marks the selected task and a second click takes
    // the mark away, the records untouched; the other structure tools but the new task stay
    // disabled there.
    w.MenuStrip("T");
    for (const char* id : {"ID_Nouveausous-poste", "ID_Couperunposteouunebranche", "ID_Copierunposteouunebranche",
                           "ID_Collerunposteouunebranche", "ID_RenumAllTasks"}) {
        EXPECT_FALSE(frame->SSToolBarsMDITR->tool(id)->enabled()) << id;
        EXPECT_FALSE(Click(id)) << id;
    }
    w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), 1));
    for (const bool marked : {true, false}) {
        ASSERT_TRUE(Click("ID_Detruireposte"));
        EXPECT_EQ(w.Reorganise().TasksMarkedForDeletion, marked);
    }
    EXPECT_EQ(Records(w), before);
}

// In the reorganise view the new-task tool adds a node after the selected one with the next
// label; leaving the view makes it a task with an empty minute, the tasks after it moved down.
TEST_F(TaskStructureCommands, NewTaskInTheReorganiseViewBecomesATaskOnLeaving)
{
    estimatewindow::Poste& w = OpenWindow(Make("ReorganiseNew", Tree));
    w.MenuStrip("T");
    Select(w, 0);
    testsupport::Ui().expectBox(startup::Text(3421));
    ASSERT_TRUE(Click("ID_Nouveauposte")); // no task beside the root
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    Select(w, 2);
    ASSERT_TRUE(Click("ID_Nouveauposte"));
    ASSERT_TRUE(Click("ID_Nouveauposte")); // after the node just added
    QTreeWidgetItem* added = w.Catalog()->currentItem();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->text(0), "1.3 [] ");
    EXPECT_EQ(added->parent(), tasks::FindTreeItem(*w.Catalog(), 1));
    EXPECT_EQ(added->parent()->indexOfChild(added), 2);
    EXPECT_EQ(Records(w).size(), 5) << "nothing written before leaving the view";
    testsupport::Ui().expectBox(startup::Text(6834), ui::vbYes);
    w.MenuStrip("A");
    // The first added node took the label after 1.1, the second the one after it.
    EXPECT_EQ(Records(w),
              (QStringList{"0100000000000000 ", "0101000000000000 1", "0101010000000000 1.1", "0101020000000000 1.2",
                           "0101030000000000 1.3", "0101040000000000 1.2", "0102000000000000 2"}));
    for (const QString key : {"0101020000000000", "0101030000000000"})
        EXPECT_EQ(Lines(w, key).size(), 2) << qPrintable(key);
    EXPECT_EQ(Lines(w, "0101030000000000"), (QStringList{"1.3", ""}));
    EXPECT_EQ(Lines(w, "0101040000000000"), (QStringList{"1.2", "1.2 line 1", "1.2 line 2"}));
    EXPECT_TRUE(w.NeedToSave);
    ExpectInStep(w);
}

// On the bordereau a new task or sub-task is made under the cover panel and its caption;
// the task sheet is not covered.
TEST_F(TaskStructureCommands, NewTaskOnTheBordereauIsMadeUnderTheCoverPanel)
{
    estimatewindow::Poste& w = OpenWindow(Make("Covered", Tree));
    struct Case {
        const char* view;
        const char* tool;
        int caption; // 0: not covered
    };
    for (const Case c : {Case{"B", "ID_Nouveauposte", 1863}, Case{"B", "ID_Nouveausous-poste", 1864},
                         Case{"A", "ID_Nouveauposte", 0}}) {
        SCOPED_TRACE(std::string(c.view) + " " + c.tool);
        w.MenuStrip(c.view);
        Select(w, 2);
        PanelCaptions shown(w.SSPanel5());
        ASSERT_TRUE(Click(c.tool));
        EXPECT_EQ(shown.captions.contains(startup::Text(1863)) || shown.captions.contains(startup::Text(1864)),
                  c.caption != 0);
        if (c.caption) {
            EXPECT_EQ(shown.captions.value(0), startup::Text(c.caption));
        }
        EXPECT_FALSE(w.SSPanel5()->isVisibleTo(&w));
        EXPECT_TRUE(w.F1Book1(0)->isVisibleTo(&w));
    }
    ExpectInStep(w);
}

TEST_F(TaskStructureCommands, CutAndCopyKeepTheBranchRowsInTheBufferWorkbookAndItsFile)
{
    estimatewindow::Poste& w = OpenWindow(Make("BufferRows", Tree));
    const sheet::Workbook& book = w.EstimateBook();
    sheet::Workbook& buffer = frame->F1BookBuffer[0]->workbook();
    const QString saved = startup::G().TempFolder + "SavBuffr.TMP";
    QFile::remove(saved);
    // Task 1 (with 1.1 and 1.2): task-sheet rows 4 to 6, its bordereau block from its column M to L.
    const int first = int(book.sheet(1).number(4, 13));
    const int last = int(book.sheet(1).number(4, 12));
    ASSERT_LT(first, last);
    const QStringList taskRows = Cells(book.sheet(1), 6, 16).mid(3 * 16);
    const QStringList bordereauRows = Cells(book.sheet(2), last, 12).mid((first - 1) * 12);

    // The buffer workbook holds the rows at their own row numbers, with their marks in row 1.
    const auto expectBranchRows = [&](const sheet::Workbook& held) {
        ASSERT_EQ(held.sheetCount(), 2);
        EXPECT_EQ(held.sheet(1).name(), book.sheet(1).name());
        EXPECT_EQ(held.sheet(2).name(), book.sheet(2).name());
        EXPECT_EQ(Cells(held.sheet(1), 1, 3), (QStringList{"1,1 4", "1,2 6", "1,3 "}));
        EXPECT_EQ(Cells(held.sheet(1), 6, 16).mid(3 * 16), taskRows);
        EXPECT_EQ(held.sheet(1).text(7, 10), "") << "the next task stays out";
        EXPECT_EQ(held.sheet(2).number(1, 1), first);
        EXPECT_EQ(held.sheet(2).number(1, 2), last);
        EXPECT_EQ(held.sheet(2).text(1, 3), "") << "no option rows";
        EXPECT_EQ(Cells(held.sheet(2), last, 12).mid((first - 1) * 12), bordereauRows);
    };
    Select(w, 1);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    expectBranchRows(buffer);
    sheet::Workbook restarted;
    restarted.read(saved);
    expectBranchRows(restarted);

    // The whole estimate asks to be reindexed after its paste.
    Select(w, 0);
    testsupport::Ui().expectBox(startup::Text(3835), ui::vbYes);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    EXPECT_EQ(Cells(buffer.sheet(1), 1, 3), (QStringList{"1,1 3", "1,2 7", "1,3 REINDEX"}));

    // A cut keeps the rows the branch had before it left the sheets.
    Select(w, 1);
    ASSERT_TRUE(Click("ID_Couperunposteouunebranche"));
    ASSERT_EQ(Records(w).size(), 2);
    expectBranchRows(buffer);
    restarted.read(saved);
    expectBranchRows(restarted);
}

TEST_F(TaskStructureCommands, TheBranchChooserSetsTheNomenclatureFilterAndItsList)
{
    estimatewindow::Poste& w = OpenWindow(Make("Chooser", Tree));
    // The list stands in the nomenclature view, whose part of the window is not built:
    // it is shown here as that view shows it.
    toolbar::Tool* list = frame->SSToolBarsMDITR->tool("ID_SelectTheTree");
    list->setEnabled(true);
    list->setVisible(true);
    const sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    int chosenPosition = 3;
    QStringList shown;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& chooser = dynamic_cast<tasks::SelectTree&>(dialog);
        EXPECT_FALSE(chooser.Command1->isEnabled()) << "the tree is built once the dialog shows";
        EXPECT_FALSE(chooser.close()) << "the close box waits for the tree";
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.Command1->isEnabled(); }));
        for (QTreeWidgetItemIterator it(chooser.TreeView1); *it; ++it)
            shown << (*it)->text(0);
        chooser.TreeView1->setCurrentItem(tasks::FindTreeItem(*chooser.TreeView1, chosenPosition));
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            chooser.grab().save("/tmp/SelectTree.png");
        chooser.Command1->click();
    };
    ASSERT_TRUE(frame->SSToolBarsMDITR->dropDownCombo("ID_SelectTheTree"));
    EXPECT_EQ(shown, (QStringList{" []", "1 []", "1.1 []", "1.2 []", "2 []"}));
    EXPECT_EQ(w.TheNomTreeSelector, "0101020000000000");
    const QString description = tasksSheet.text(6, 2);
    const QString shownDescription = description.size() > 15 ? description.left(12) + "..." : description;
    EXPECT_EQ(list->items(), QStringList{startup::Text(5353) + " 1.2 [" + shownDescription + "]"});
    EXPECT_EQ(list->listIndex(), 0);

    // The root gives the whole estimate back.
    chosenPosition = 0;
    ASSERT_TRUE(frame->SSToolBarsMDITR->dropDownCombo("ID_SelectTheTree"));
    EXPECT_EQ(w.TheNomTreeSelector, "");
    EXPECT_EQ(list->items(), QStringList{startup::Text(2177)});

    // Cancel keeps the choice; a busy program opens no chooser.
    database::G().RunModal = [](QDialog& dialog) { dynamic_cast<tasks::SelectTree&>(dialog).reject(); };
    w.TheNomTreeSelector = "0101000000000000";
    ASSERT_TRUE(frame->SSToolBarsMDITR->dropDownCombo("ID_SelectTheTree"));
    EXPECT_EQ(w.TheNomTreeSelector, "0101000000000000");
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no chooser while the windows are disabled"; };
    startup::G().WindowsDisabled = true;
    frame->SSToolBarsMDITR->dropDownCombo("ID_SelectTheTree");
    startup::G().WindowsDisabled = false;
}

TEST_F(TaskStructureCommands, PastesCutsAndDeletesMoveRowsAsARebuildWouldWriteThem)
{
    // Tree: 0 root, 1 "1" (parent of 1.1 and 1.2), 2 "1.1", 3 "1.2", 4 "2", 5 "3".
    const std::vector<Task> tree = {{"0100000000000000", ""},    {"0101000000000000", "1"}, {"0101010000000000", "1.1"},
                                    {"0101020000000000", "1.2"}, {"0102000000000000", "2"}, {"0103000000000000", "3"}};
    struct Case {
        const char* name;
        int copied; // the branch copied first (-1: none)
        int selected;
        const char* tool;  // the command
        int placement;     // of a paste
        int markedBefore;  // position of the marked task before the command
        int markedAfter;   // its position after
        bool option;       // 1.2 is an option: its rows stand below the grand total
        bool lone = false; // the tree is 0 root, 1 "1" (parent of 1.1 only), 2 "1.1", 3 "2"
    };
    const std::vector<Task> lone = {
        {"0100000000000000", ""}, {"0101000000000000", "1"}, {"0101010000000000", "1.1"}, {"0102000000000000", "2"}};
    const Case cases[] = {
        {"copy of a leaf pasted after a leaf", 4, 4, "ID_Collerunposteouunebranche", 1, 5, 6, false},
        {"copy of a branch pasted after a parent", 1, 1, "ID_Collerunposteouunebranche", 1, 4, 7, false},
        {"copy of a branch pasted under a parent", 1, 1, "ID_Collerunposteouunebranche", 2, 2, 5, false},
        {"copy of a branch pasted under a leaf", 1, 4, "ID_Collerunposteouunebranche", 2, 5, 8, false},
        {"copy of a leaf pasted under the root", 5, 0, "ID_Collerunposteouunebranche", 2, 1, 2, false},
        {"branch with an option pasted after a leaf", 1, 5, "ID_Collerunposteouunebranche", 1, 4, 4, true},
        {"leaf cut", -1, 4, "ID_Couperunposteouunebranche", 0, 5, 4, false},
        {"branch cut", -1, 1, "ID_Couperunposteouunebranche", 0, 5, 2, false},
        {"branch with an option cut", -1, 1, "ID_Couperunposteouunebranche", 0, 5, 2, true},
        {"leaf deleted", -1, 2, "ID_Detruireposte", 0, 4, 3, false},
        {"last task deleted", -1, 5, "ID_Detruireposte", 0, 4, 4, false},
        {"only sub-task deleted", -1, 2, "ID_Detruireposte", 0, 3, 2, false, true},
        {"only sub-task cut", -1, 2, "ID_Couperunposteouunebranche", 0, 3, 2, false, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Make(QStringLiteral("Moved%1").arg(run++), c.lone ? lone : tree);
        if (c.option) {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            db.Execute("UPDATE WordProc SET WPRIsAnOption = 1 WHERE WPRPosOnScreen = 3");
            db.Close();
        }
        estimatewindow::Poste& w = OpenWindow(path);
        sheet::Workbook& book = w.EstimateBook();
        if (c.copied >= 0) {
            Select(w, c.copied);
            ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
        }
        // Marks beside the rows of a task that stays, which a rebuild would not keep.
        const int markedBordereauRow = int(book.sheet(1).number(c.markedBefore + 3, 13));
        book.sheet(1).setText(c.markedBefore + 3, 60, "task row");
        book.sheet(2).setText(markedBordereauRow, 30, "bordereau row");

        Select(w, c.selected);
        placement = c.placement;
        if (std::string(c.tool) == "ID_Detruireposte")
            testsupport::Ui().expectBox(startup::Text(6835), ui::vbOK);
        if (c.placement == 2 && c.selected == 4)
            testsupport::Ui().expectBox(startup::Text(4390), ui::vbYes);
        ASSERT_TRUE(Click(c.tool));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        ExpectInStep(w);
        EXPECT_TRUE(!w.Catalog()->isHidden() && w.Catalog()->isEnabled()) << "the window is given back";
        EXPECT_FALSE(startup::G().WindowsDisabled);
        EXPECT_EQ(book.sheet(1).text(c.markedAfter + 3, 60), "task row") << "the rows moved, not rewritten";
        EXPECT_EQ(book.sheet(2).text(int(book.sheet(1).number(c.markedAfter + 3, 13)), 30), "bordereau row");
        // A cut then marks every price for a recalculation, in the records and the sheet, each
        // in its own way: its prices are left out.
        ExpectSameAsARebuild(w, std::string(c.tool) != "ID_Couperunposteouunebranche");
        ExpectInStep(w);
    }
}

// Under a French user's separators, which the sheets show their numbers with.
TEST_F(TaskStructureCommands, AnAbandonedPasteLeavesTheSheetsAsTheyWere)
{
    startup::SetSystemSeparators(startup::FormatSamples(QLocale(QLocale::French, QLocale::France)));
    estimatewindow::Poste& w = OpenWindow(Make("Abandoned", Tree));
    const sheet::Workbook& book = w.EstimateBook();
    ASSERT_EQ(book.sheet(1).text(5, 4), QStringLiteral("1,00")) << "the quantity of 1.1";
    Select(w, 1);
    ASSERT_TRUE(Click("ID_Copierunposteouunebranche"));
    const QStringList before = BothSheets(book);
    const QStringList records = Records(w);

    // The leaf stays a leaf.
    Select(w, 4);
    placement = 2;
    testsupport::Ui().expectBox(startup::Text(4390), ui::vbNo);
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(BothSheets(book), before);
    EXPECT_EQ(Records(w), records);

    // Tasks beside the root.
    Select(w, 0);
    placement = 1;
    testsupport::Ui().expectBox(startup::Text(3383));
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_EQ(BothSheets(book), before);

    // The rows are in place when the records turn out to be missing: the workbook is put back.
    mainwindow::CloseBufferDatabase();
    QFile::remove(database::BufferDatabasePath());
    mainwindow::OpenBufferDatabaseWithRetries();
    Select(w, 4);
    testsupport::Ui().expectBox(startup::Text(4286));
    ASSERT_TRUE(Click("ID_Collerunposteouunebranche"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(BothSheets(book), before) << "the workbook put back shows its numbers as before";
    EXPECT_EQ(Records(w), records);
    EXPECT_TRUE(!w.Catalog()->isHidden() && w.Catalog()->isEnabled()) << "the window is given back";
    EXPECT_FALSE(startup::G().OperationRunning);
    ExpectInStep(w);
}

TEST_F(TaskStructureCommands, NewTasksInsertTheirRowsAsARebuildWouldWriteThem)
{
    // Tree: 0 root, 1 "1" (parent of 1.1 and 1.2), 2 "1.1", 3 "1.2", 4 "2".
    struct Case {
        const char* name;
        int selected;
        const char* tool;
        int newPosition;
        int markedPosition; // a task whose rows move down, marked beside its rows
        bool option;        // 1.2 is an option: its rows stand below the grand total
    };
    const Case cases[] = {
        {"a task after a leaf", 2, "ID_Nouveauposte", 3, 3, false},
        {"a task after a parent", 1, "ID_Nouveauposte", 4, 4, false},
        {"a first sub-task of a parent", 1, "ID_Nouveausous-poste", 2, 3, false},
        {"a sub-task of a leaf", 3, "ID_Nouveausous-poste", 4, 4, false},
        {"a task after an option", 3, "ID_Nouveauposte", 4, 4, true},
        {"a sub-task of an option", 3, "ID_Nouveausous-poste", 4, 4, true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Make(QStringLiteral("InPlace%1").arg(run++), Tree);
        if (c.option) {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            db.Execute("UPDATE WordProc SET WPRIsAnOption = 1 WHERE WPRPosOnScreen = 3");
            db.Close();
        }
        estimatewindow::Poste& w = OpenWindow(path);
        sheet::Workbook& book = w.EstimateBook();
        // Marks beside the rows of a task below the new one, which a rebuild would not keep.
        const int markedTaskRow = c.markedPosition + 3;
        const int markedBordereauRow = int(book.sheet(1).number(markedTaskRow, 13));
        book.sheet(1).setText(markedTaskRow, 60, "task row");
        book.sheet(2).setText(markedBordereauRow, 30, "bordereau row");
        // A mark on the tree item of the last task, which a refill of the tree would not keep.
        tasks::FindTreeItem(*w.Catalog(), 4)->setData(0, Qt::UserRole + 50, "kept item");

        Select(w, c.selected);
        ASSERT_TRUE(Click(c.tool));
        ASSERT_EQ(Records(w).size(), 6);
        EXPECT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), c.newPosition))
            << "the new task is selected";
        ExpectInStep(w);
        EXPECT_EQ(book.sheet(1).text(markedTaskRow + 1, 60), "task row") << "the rows below moved, not rewritten";
        const int movedBordereauRow = int(book.sheet(1).number(markedTaskRow + 1, 13));
        // Option rows go below the grand total, after the marked task's.
        EXPECT_EQ(movedBordereauRow > markedBordereauRow, !c.option);
        EXPECT_EQ(book.sheet(2).text(movedBordereauRow, 30), "bordereau row");
        EXPECT_EQ(tasks::FindTreeItem(*w.Catalog(), 5)->data(0, Qt::UserRole + 50), "kept item")
            << "one item added, the others kept";

        const int lastBordereauRow = int(book.sheet(2).number(1, 11));
        const QStringList taskSheet = Cells(book.sheet(1), 8, 40);
        const QStringList bordereau = Cells(book.sheet(2), lastBordereauRow, 13);
        w.Tasks().ReindexCurrentFile(0, 0, 0);
        EXPECT_EQ(book.sheet(1).text(markedTaskRow + 1, 60), "") << "the comparison is with a real rebuild";
        EXPECT_EQ(int(book.sheet(2).number(1, 11)), lastBordereauRow);
        const QStringList rebuiltTaskSheet = Cells(book.sheet(1), 8, 40);
        const QStringList rebuiltBordereau = Cells(book.sheet(2), lastBordereauRow, 13);
        for (qsizetype i = 0; i < rebuiltTaskSheet.size(); ++i)
            EXPECT_EQ(taskSheet.at(i).toStdString(), rebuiltTaskSheet.at(i).toStdString());
        for (qsizetype i = 0; i < std::min(rebuiltBordereau.size(), bordereau.size()); ++i)
            EXPECT_EQ(bordereau.at(i).toStdString(), rebuiltBordereau.at(i).toStdString());
        ExpectInStep(w);
    }
}

} // namespace
} // namespace mainwindowtest
