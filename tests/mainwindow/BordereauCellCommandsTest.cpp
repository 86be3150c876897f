/*
 * Clicks the Delete, Insert and Kill tools on a real estimate and checks what happens to cells,
 * rows and columns. The tests navigate by the bordereau's own bookkeeping: its hidden columns link
 * a bill line to its row in the task sheet, and the task sheet holds the way back, so both sides
 * are compared after a row moves. Refusals are checked by announcing the expected message box
 * before the click and then finding the sheet unchanged.
 */
#include "EstimateFilesFixture.h"

#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/LanguageTable.h"

#include <QMenu>
#include <QTest>

using namespace mainwindowtest;

namespace {

// On a task line, column 10 holds the task's key and column 12 its row in the task sheet. Column
// 13 is read in row 1, where it holds the row of the grand total.
constexpr int BillKeyColumn = 10, BillTaskRowColumn = 12, BillTotalColumn = 13;

// The Delete, Insert and Kill tools of the main window on the bordereau of an estimate it opened.
class BordereauCellCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    // The first task line of the bordereau at `from` or below.
    static int TaskLine(const sheet::Sheet& bill, int from = 4)
    {
        for (int row = from; row <= bill.lastRow(); ++row)
            if (bill.number(row, BillTaskRowColumn) > 0)
                return row;
        return 0;
    }
    static int GrandTotal(const sheet::Sheet& bill) { return int(bill.number(1, BillTotalColumn)); }
    bool click(const char* id) { return frame->SSToolBarsMDITR->clickTool(QLatin1String(id)); }
    bool enabled(const char* id) { return frame->SSToolBarsMDITR->tool(QLatin1String(id))->enabled(); }
};

TEST_F(BordereauCellCommands, DeleteClearsAFreeRowKeepingItsFormatAndLeavesTheBillAlone)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    w.AvoidSavingRequest = true;
    w.Options.TVAEuroString = QStringLiteral("0010    03"); // three free rows under the grand total
    w.Tasks().ReindexCurrentFile(-1, 0, -1);
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // The rows under the grand total are first MaxiTotalLine lines of totals, then the free rows.
    // With the total on row 50 and MaxiTotalLine 3, the first free row would be 54.
    const int free = GrandTotal(bill) + w.MaxiTotalLine + 1;
    bill.setText(free, 3, "remarque");
    bill.setNumberFormat(sheet::Range::cell(free, 3), "0.0%");
    bill.setText(10, 30, "colonne libre");
    ASSERT_TRUE(enabled("ID_Effacer"));
    for (const sheet::CellRef at : {sheet::CellRef{free, 3}, sheet::CellRef{10, 30}}) {
        bill.setSelection(sheet::Range::cell(at.row, at.col));
        // Cleared before each click, so that a set flag can come from this deletion alone.
        w.NeedToSave = false;
        ASSERT_TRUE(click("ID_Effacer"));
        EXPECT_EQ(bill.text(at.row, at.col), QString());
        EXPECT_TRUE(w.NeedToSave);
    }
    EXPECT_EQ(bill.format(free, 3).numberFormat, QStringLiteral("0.0%"));
    // The free rows are the user's to fill, not to insert into.
    const int lastRow = bill.lastRow();
    bill.setSelection(sheet::Range::cell(free + 1, 3));
    // The box is announced before the click that brings it up; the check of pending() at the end
    // shows that each announced box did appear.
    testsupport::Ui().expectBox(startup::Text(2342));
    ASSERT_TRUE(click("ID_Inserer"));
    EXPECT_EQ(bill.lastRow(), lastRow);

    // The bill's own columns past the prices are locked.
    const int task = TaskLine(bill);
    const QString key = bill.text(task, BillKeyColumn);
    bill.setSelection(sheet::Range::cell(task, BillKeyColumn));
    testsupport::Ui().expectBox(startup::Text(3129));
    ASSERT_TRUE(click("ID_Effacer"));
    EXPECT_EQ(bill.text(task, BillKeyColumn), key);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(BordereauCellCommands, InTheTaskViewDeleteIsTheKeyOfTheTaskSheetAndRowsStayAsTheyAre)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    // Goes from a bill line to the task sheet: column 12 of the bordereau gives the row whose
    // quantity, in column 4, is deleted below.
    const int leaf = int(w.EstimateBook().sheet(2).number(TaskLine(w.EstimateBook().sheet(2), 5), BillTaskRowColumn));
    ASSERT_GT(tasks.number(leaf, 4), 0);
    EXPECT_FALSE(enabled("ID_Inserer"));
    EXPECT_FALSE(enabled("ID_Detruire"));
    ASSERT_TRUE(enabled("ID_Effacer"));
    tasks.setSelection(sheet::Range::cell(leaf, 4));
    w.NeedToSave = false;
    ASSERT_TRUE(click("ID_Effacer"));
    EXPECT_EQ(tasks.number(leaf, 4), 0);
    EXPECT_TRUE(w.NeedToSave);
}

TEST_F(BordereauCellCommands, InsertOnATaskGoesAboveItsBlankRowAndKillTakesTheRowOutAgain)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    const int task = TaskLine(bill, 5);
    ASSERT_GT(task, 0);
    ASSERT_TRUE(bill.text(task - 1, BillKeyColumn).isEmpty()) << "a blank row precedes every task";
    // Taken before any row moves. Inserting in the bill shifts the bill line but not the row in
    // the task sheet, so this number stays good for the checks below.
    const int taskRow = int(bill.number(task, BillTaskRowColumn));
    const QString key = bill.text(task, BillKeyColumn);
    const int total = GrandTotal(bill);
    ASSERT_TRUE(enabled("ID_Inserer"));
    ASSERT_TRUE(enabled("ID_Detruire"));
    // Saves a picture of the edit menu when the variable is set; no check depends on it.
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
        toolbars::SetToolCaptionsAndTips();
        QMenu* edit = frame->ToolBarView->menu("ID_EditionBDR");
        edit->popup(QPoint(0, 0));
        QTest::qWait(50);
        edit->grab().save("/tmp/EditionBDR.png");
        edit->hide();
    }

    bill.setSelection(sheet::Range::cell(task, 2));
    w.NeedToSave = false;
    // With the task on row 7 and its blank row on 6, the new row takes 6, the blank one moves to 7
    // and the task to 8. The grand total moves down by one, and column 13 of the task sheet must
    // follow to 8.
    ASSERT_TRUE(click("ID_Inserer"));
    // The row of the grand total is read from a cell, so the book is recalculated before the
    // positions are compared.
    w.EstimateBook().recalc();
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_EQ(bill.text(task + 1, BillKeyColumn), key);
    EXPECT_TRUE(bill.text(task, BillKeyColumn).isEmpty()) << "the blank row stays right above the task";
    EXPECT_TRUE(bill.text(task - 1, BillKeyColumn).isEmpty());
    EXPECT_EQ(GrandTotal(bill), total + 1);
    EXPECT_EQ(int(tasks.number(taskRow, 13)), task + 1);
    EXPECT_FALSE(bill.format(task - 1, 2).locked) << "the new row takes a description";
    EXPECT_EQ(bill.selection().areas.front(), sheet::Range::rows(task - 1, task - 1));

    // Deleting the new row and the blank row in front of the task takes only the new row.
    bill.setSelection(sheet::Range::rows(task - 1, task));
    ASSERT_TRUE(click("ID_Detruire"));
    w.EstimateBook().recalc();
    EXPECT_EQ(bill.text(task, BillKeyColumn), key);
    EXPECT_EQ(GrandTotal(bill), total);
    EXPECT_EQ(int(tasks.number(taskRow, 13)), task);

    // The blank row alone, the task row and the grand total: refused, the sheet unchanged.
    const int lastRow = bill.lastRow();
    struct Refusal {
        sheet::Range rows;
        const char* tool;
        int text;
    };
    // Each entry pairs a selection and a tool with the number of the text that refuses it. The
    // same tool refuses different places with different texts, so the number also shows which rule
    // applied.
    const Refusal refusals[] = {
        {sheet::Range::cell(task - 1, 2), "ID_Detruire", 2612}, {sheet::Range::cell(task, 2), "ID_Detruire", 4929},
        {sheet::Range::cell(total, 2), "ID_Inserer", 3731},     {sheet::Range::cell(total + 1, 2), "ID_Detruire", 3859},
        {sheet::Range::cols(3, 3), "ID_Inserer", 3730},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        bill.setSelection(r.rows);
        testsupport::Ui().expectBox(startup::Text(r.text));
        ASSERT_TRUE(click(r.tool));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(bill.lastRow(), lastRow);
        EXPECT_EQ(bill.selection().areas.front(), r.rows);
    }
}

TEST_F(BordereauCellCommands, WholeColumnsPastZAreInsertedAndKilled)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // Each marker is named after the column it starts in: 28 is AB, 29 is AC and 256 is IV, the
    // last one.
    bill.setText(5, 28, "AB");
    bill.setText(5, 29, "AC");
    bill.setText(5, 256, "IV");

    bill.setSelection(sheet::Range::cols(28, 28));
    // Removing AB draws the later columns one to the left: "AC" goes to 28 and "IV" to 255, while
    // the sheet keeps its 256 columns.
    ASSERT_TRUE(click("ID_Detruire"));
    EXPECT_EQ(bill.text(5, 28), QStringLiteral("AC"));
    EXPECT_EQ(bill.colCount(), 256);

    bill.setSelection(sheet::Range::cols(28, 29));
    // Two columns go in, so "AC" moves from 28 to 30. "IV" would move from 255 to 257, beyond the
    // edge, and is lost.
    ASSERT_TRUE(click("ID_Inserer"));
    EXPECT_EQ(bill.text(5, 28), QString());
    EXPECT_EQ(bill.text(5, 30), QStringLiteral("AC"));
    EXPECT_EQ(bill.text(5, 256), QString()) << "the right edge makes room";

    // Part of a free column: refused.
    bill.setSelection(sheet::Range{3, 28, 9, 28});
    testsupport::Ui().expectBox(startup::Text(6864));
    ASSERT_TRUE(click("ID_Detruire"));
    EXPECT_EQ(bill.text(5, 30), QStringLiteral("AC"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
