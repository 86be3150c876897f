/*
 * Clicks the style and alignment tools and checks both the formats of the selected cells and the
 * state the buttons show afterwards. What a click does depends on where the selection lies in the
 * bordereau: columns beyond the fixed ones take any format, the fixed part takes it only on task
 * labels, and the area below the grand total is free. A selection running from the tasks into that
 * free area is refused with a message. In view E the same tools act on the environment workbook
 * instead.
 */
#include "EstimateFilesFixture.h"

#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "TestSupport.h"

using namespace mainwindowtest;

namespace {

// The bold, italic, underline and alignment tools of the main toolbar on the bordereau.
class FormatTools : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        // Closing the last estimate in TearDown reads the settings file again, so it must exist
        // before a test opens one.
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    estimatewindow::Poste& openBill()
    {
        Open(Archive());
        estimatewindow::Poste* window = CurrentWindow();
        EXPECT_NE(window, nullptr);
        window->MenuStrip("B");
        EXPECT_EQ(window->TheWhereAmIString, QStringLiteral("B"));
        return *window;
    }
    // The first row of the bordereau that starts a task (its column L names the task row).
    static int FirstTaskRow(const sheet::Sheet& bill)
    {
        // Looks from row 3 down for a number above 0 in column 12. The answer is 0 when no row has
        // one, which the callers rule out before using it as a row.
        for (int row = 3; row <= bill.lastRow(); ++row)
            if (bill.number(row, 12) > 0)
                return row;
        return 0;
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }
};

TEST_F(FormatTools, BeyondTheFixedColumnsTheToolsFormatTheSelectionAndShowItsState)
{
    estimatewindow::Poste& w = openBill();
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int row = FirstTaskRow(bill);
    ASSERT_GT(row, 0);
    // Cleared first, so that the later check proves that formatting marks the estimate as changed.
    w.NeedToSave = false;
    // Four cells, two rows by columns 27 and 28. The checks read opposite corners, and column 29
    // shows that nothing spills over the edge.
    bill.setSelection(sheet::Range{row, 27, row + 1, 28});
    ASSERT_TRUE(tools().clickTool("ID_Bold"));
    ASSERT_TRUE(tools().clickTool("ID_Underline"));
    ASSERT_TRUE(tools().clickTool("ID_Center"));
    EXPECT_TRUE(bill.format(row + 1, 28).font.bold);
    EXPECT_TRUE(bill.format(row, 27).font.underline);
    EXPECT_FALSE(bill.format(row, 27).font.italic);
    EXPECT_EQ(bill.format(row + 1, 28).alignment.horizontal, sheet::HAlign::Center);
    EXPECT_FALSE(bill.format(row, 29).font.bold);
    EXPECT_EQ(tools().tool("ID_Bold")->state(), 1);
    EXPECT_EQ(tools().tool("ID_Center")->state(), 1);
    EXPECT_TRUE(w.NeedToSave);

    // Released again, the style goes; another alignment tool takes the place of the first.
    ASSERT_TRUE(tools().clickTool("ID_Bold"));
    // The alignments exclude each other: choosing right also releases the centre button. Styles
    // are independent, so underline survives the removal of bold.
    ASSERT_TRUE(tools().clickTool("ID_AlignRight"));
    EXPECT_FALSE(bill.format(row, 27).font.bold);
    EXPECT_TRUE(bill.format(row, 27).font.underline);
    EXPECT_EQ(bill.format(row, 27).alignment.horizontal, sheet::HAlign::Right);
    EXPECT_EQ(tools().tool("ID_AlignRight")->state(), 1);
    EXPECT_EQ(tools().tool("ID_Center")->state(), 0);
}

TEST_F(FormatTools, TheFixedPartTakesOnlyTaskLabelsAndASelectionLeavingTheFreeAreaIsRefused)
{
    estimatewindow::Poste& w = openBill();
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int row = FirstTaskRow(bill);
    ASSERT_GT(row, 0);

    // Column C of a task row: nothing changes, and the button shows the cell as it is.
    const sheet::CellFormat before = bill.format(row, 3);
    bill.setSelection(sheet::Range::cell(row, 3));
    // The click still counts as done although the cell refuses the style. The button must then
    // fall back to the cell's own state and not stay pressed.
    ASSERT_TRUE(tools().clickTool("ID_Italic"));
    ASSERT_TRUE(tools().clickTool("ID_AlignLeft"));
    EXPECT_EQ(bill.format(row, 3), before);
    EXPECT_EQ(tools().tool("ID_Italic")->state(), before.font.italic ? 1 : 0);

    // The task's label in column B takes the style.
    ASSERT_FALSE(bill.format(row, 2).locked);
    bill.setSelection(sheet::Range::cell(row, 2));
    ASSERT_TRUE(tools().clickTool("ID_Italic"));
    EXPECT_TRUE(bill.format(row, 2).font.italic);
    EXPECT_EQ(bill.selection().areas.front(), sheet::Range::cell(row, 2));

    // The whole column B: every task label from row 3 on, the windows busy meanwhile.
    std::vector<bool> busyStates;
    const std::function<void(bool)> enableToolbars = startup::G().EnableToolbars;
    // Wraps the current callback to note each call and still passes it on. It refers to a local
    // list, so the former callback is put back right after the click.
    startup::G().EnableToolbars = [&](bool on) {
        busyStates.push_back(on);
        if (enableToolbars)
            enableToolbars(on);
    };
    bill.setSelection(sheet::Range::cols(2, 2));
    ASSERT_TRUE(tools().clickTool("ID_Bold"));
    startup::G().EnableToolbars = enableToolbars;
    // The toolbars are switched off once and on again once for the whole column, not once per
    // cell.
    EXPECT_EQ(busyStates, (std::vector<bool>{false, true}));
    EXPECT_FALSE(startup::G().WindowsDisabled);
    for (int r = row; r <= bill.lastRow(); ++r) {
        if (bill.number(r, 12) > 0 && !bill.format(r, 2).locked) {
            EXPECT_TRUE(bill.format(r, 2).font.bold) << r;
        }
    }

    // From a task row down past the grand total: the warning, and no cell changes.
    const int grandTotal = int(bill.number(1, 13));
    ASSERT_GE(grandTotal, 3);
    // Column 30 lies beyond the fixed columns, so it is the span of rows that causes the refusal.
    // Neither end of the selection may change.
    bill.setSelection(sheet::Range{row, 30, grandTotal + 2, 30});
    testsupport::Ui().expectBox(startup::Text(3950));
    ASSERT_TRUE(tools().clickTool("ID_Underline"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(bill.format(grandTotal + 2, 30).font.underline);
    EXPECT_FALSE(bill.format(row, 30).font.underline);

    // Wholly in the free area, the cells take it.
    bill.setSelection(sheet::Range{grandTotal + 2, 3, grandTotal + 3, 3});
    ASSERT_TRUE(tools().clickTool("ID_Underline"));
    EXPECT_TRUE(bill.format(grandTotal + 3, 3).font.underline);
}

TEST_F(FormatTools, InTheEnvironmentViewTheToolsFormatTheEnvironmentSelection)
{
    estimatewindow::Poste& w = openBill();
    w.MenuStrip("E");
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("E"));
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().current();
    page.setSelection(sheet::Range{30, 2, 31, 3});
    ASSERT_TRUE(tools().tool("ID_Italic")->enabled());
    ASSERT_TRUE(tools().clickTool("ID_Italic"));
    ASSERT_TRUE(tools().clickTool("ID_Fusionneretcentrer"));
    EXPECT_TRUE(page.format(31, 3).font.italic);
    // This tool sets an alignment centred across the selected cells.
    EXPECT_EQ(page.format(30, 2).alignment.horizontal, sheet::HAlign::CenterAcross);
    // The same cell of the bordereau stays as it was, which shows that the view decides which
    // workbook is formatted.
    EXPECT_FALSE(w.EstimateBook().sheet(2).format(31, 3).font.italic);
}

TEST_F(FormatTools, TheAlignmentToolsAreOfferedWhereTheyFormatCells)
{
    estimatewindow::Poste& w = openBill();
    for (const char* id : {"ID_Bold", "ID_AlignLeft", "ID_Center", "ID_AlignRight", "ID_Fusionneretcentrer"})
        EXPECT_TRUE(tools().tool(QLatin1String(id))->enabled()) << id;
    // In the minute bold is still offered, but the four alignment tools are off.
    w.MenuStrip("M");
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    EXPECT_TRUE(tools().tool("ID_Bold")->enabled());
    for (const char* id : {"ID_AlignLeft", "ID_Center", "ID_AlignRight", "ID_Fusionneretcentrer"})
        EXPECT_FALSE(tools().tool(QLatin1String(id))->enabled()) << id;
}

} // namespace
