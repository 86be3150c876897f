/*
 * Drives the sheet-layout tools of the main window and checks what they leave in the sheets, in
 * the estimate's options and in the tools' own state. A test opens an archive in one view, sets a
 * selection, clicks a tool by its id and reads the result; where the tool opens a dialog, a
 * RunModal handler set before the click plays the user. Expected message boxes are queued before
 * the action that raises them. Several tests then save, close and reopen the estimate, after which
 * the references to the first window and its sheets are no longer used.
 */
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/sheet/FreezeArea.h"
#include "estimate/sheet/Interligne.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/Twips.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellFont.h"
#include "sheetdialogs/SheetGrid.h"
#include "startup/LanguageTable.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

using namespace mainwindowtest;

namespace {

// The number-format buttons, the row-height, line-spacing, sheet-size and frozen-pane
// tools of the main window on an estimate it opened.
class SheetLayoutCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    // The first row of a task of the bordereau at `from` or below (its column L names the task row).
    static int FirstTaskRow(const sheet::Sheet& bill, int from = 3)
    {
        for (int row = from; row <= bill.lastRow(); ++row)
            if (bill.number(row, 12) > 0)
                return row;
        return 0;
    }
    // A row of the free area under the grand total.
    static int FreeRow(const estimatewindow::Poste& w)
    {
        // Row 1, column 13 of the bordereau holds the row of the grand total, and MaxiTotalLine
        // rows are counted from there. With the total in row 20 and a MaxiTotalLine of 5, the
        // first free row is 26.
        return int(w.EstimateBook().sheet(2).number(1, 13)) + w.MaxiTotalLine + 1;
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }
};

TEST_F(SheetLayoutCommands, NumberFormatButtonsFormatTheFreeCellsOfTheBordereauAndTheFormatsAreSaved)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    w.Options.FreeBottomLines = w.MaxiTotalLine + 6; // six free rows under the grand total
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = FirstTaskRow(bill);
    const int free = FreeRow(w);
    ASSERT_GT(task, 0);
    struct Case {
        const char* tool;
        int row, col;
        const char* shown; // of 1234.5 (a date: of the serial 45000)
    };
    // Columns 27 and 28 of a task row lie beyond its fixed columns and take a format, whereas in
    // the free area columns 3 and 4 take one too. Both kinds of place are covered.
    const Case cases[] = {
        {"ID_Currency", task, 27, "1,234.50 \u20AC"},
        {"ID_Percent", task, 28, "123450%"},
        {"ID_Virgule", free, 3, "1,234.50"},
        {"ID_Date", free, 4, "15/03/2023"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_TRUE(tools().tool(QLatin1String(c.tool))->enabled());
        // The value goes in before the format, so the text read back shows the format alone at
        // work: 1234.5 as a percentage is multiplied by 100 and gives 123450%.
        bill.setNumber(c.row, c.col, QLatin1String(c.tool) == QLatin1String("ID_Date") ? 45000 : 1234.5);
        bill.setSelection(sheet::Range::cell(c.row, c.col));
        // Cleared on each pass, otherwise the first button's change would hide a later button that
        // fails to mark the estimate.
        w.NeedToSave = false;
        ASSERT_TRUE(tools().clickTool(QLatin1String(c.tool)));
        EXPECT_TRUE(w.NeedToSave);
        EXPECT_EQ(bill.text(c.row, c.col), QString::fromUtf8(c.shown));
    }

    // The fixed columns of a task row, or a selection running out of the free area: refused.
    const QString quantityFormat = bill.format(task, 4).numberFormat;
    // The second range covers rows free - 3 to free, of which just the last is in the free area.
    // One row outside is enough to have the whole selection refused.
    for (const sheet::Range& refused : {sheet::Range::cell(task, 4), sheet::Range{free - 3, 3, free, 3}}) {
        bill.setSelection(refused);
        testsupport::Ui().expectBox(startup::Text(1418));
        ASSERT_TRUE(tools().clickTool("ID_Currency"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    EXPECT_EQ(bill.format(task, 4).numberFormat, quantityFormat);
    // Compares with the currency format set above, to show that the refused range was not
    // formatted in part.
    EXPECT_NE(bill.format(free - 3, 3).numberFormat, bill.format(task, 27).numberFormat);

    // The formats are copied out here because the reopening closes the window that `bill` belongs
    // to.
    const QString currency = bill.format(task, 27).numberFormat;
    const QString date = bill.format(free, 4).numberFormat;
    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    const sheet::Sheet& kept = again.EstimateBook().sheet(2);
    EXPECT_EQ(kept.format(task, 27).numberFormat, currency);
    EXPECT_EQ(kept.format(free, 4).numberFormat, date);
}

TEST_F(SheetLayoutCommands, InTheEnvironmentViewTheButtonsFormatTheEstimateWorkbook)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = FirstTaskRow(bill);
    // The selection is made on the bordereau before the view changes. The button is expected to
    // act on this cell even though the environment page is the one displayed.
    bill.setSelection(sheet::Range::cell(task, 30));
    w.MenuStrip("E");
    // Brings the tools into line with the view just entered, before one of them is clicked.
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().current();
    const sheet::CellRef at = page.activeCell();
    const QString pageFormat = page.format(at.row, at.col).numberFormat;
    ASSERT_TRUE(tools().clickTool("ID_Percent"));
    EXPECT_EQ(bill.format(task, 30).numberFormat, QStringLiteral("0%"));
    // The page's active cell is the one a button acting on the visible sheet would have changed,
    // so its format must be as it was.
    EXPECT_EQ(page.format(at.row, at.col).numberFormat, pageFormat);
}

TEST_F(SheetLayoutCommands, ManualAndAutomaticRowHeightsFollowTheToolsAndSurviveAReopen)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = FirstTaskRow(bill);
    ASSERT_FALSE(w.SetRowManual);
    // The row-height tool is enabled with manual heights alone, and of the two mode tools the one
    // shown is the mode that can be switched to.
    EXPECT_FALSE(tools().tool("ID_Hauteur...")->enabled());
    EXPECT_TRUE(tools().tool("ID_Ajustementmanuel")->visible());
    EXPECT_FALSE(tools().tool("ID_Ajustementautomatique")->visible());

    ASSERT_TRUE(tools().clickTool("ID_Ajustementmanuel"));
    EXPECT_TRUE(w.SetRowManual);
    // Row 1, column 20 carries the mode inside the workbook: -1 for manual heights and 0 for
    // automatic ones.
    EXPECT_EQ(bill.number(1, 20), -1);
    EXPECT_TRUE(tools().tool("ID_Hauteur...")->enabled());
    EXPECT_FALSE(tools().tool("ID_Ajustementmanuel")->visible());
    EXPECT_TRUE(tools().tool("ID_Ajustementautomatique")->visible());

    // The row-height dialog sizes the selected rows: 30 points.
    database::G().RunModal = [](QDialog& dialog) {
        auto* input = dynamic_cast<QInputDialog*>(&dialog);
        // An ASSERT in this handler returns from the handler and not from the test; the dialog
        // then stays unaccepted and the height checks below fail.
        ASSERT_NE(input, nullptr);
        input->setDoubleValue(30);
        dialog.accept();
    };
    // One column of two rows is selected. The height belongs to the whole row, so a partial
    // selection is enough.
    bill.setSelection(sheet::Range{task, 2, task + 1, 2});
    ASSERT_TRUE(tools().clickTool("ID_Hauteur..."));
    // Row heights are in twips, 20 to the point: 30 points make 600.
    EXPECT_EQ(bill.rowHeight(task), 600);
    EXPECT_EQ(bill.rowHeight(task + 1), 600);

    estimatewindow::Poste& manual = SaveCloseAndReopen(path, "B");
    EXPECT_TRUE(manual.SetRowManual);
    sheet::Sheet& kept = manual.EstimateBook().sheet(2);
    EXPECT_EQ(kept.rowHeight(task), 600);
    EXPECT_TRUE(tools().tool("ID_Ajustementautomatique")->visible());

    // Automatic again: the rows are fitted to their labels at once.
    ASSERT_TRUE(tools().clickTool("ID_Ajustementautomatique"));
    EXPECT_FALSE(manual.SetRowManual);
    EXPECT_EQ(kept.number(1, 20), 0);
    // The fitted height depends on the fonts of the machine, so the test asks only that the row
    // has shrunk from the 600 set by hand.
    EXPECT_LT(kept.rowHeight(task), 600);
    EXPECT_FALSE(tools().tool("ID_Hauteur...")->enabled());
    EXPECT_FALSE(SaveCloseAndReopen(path, "B").SetRowManual);
}

TEST_F(SheetLayoutCommands, TheLineSpacingDialogSizesTheSeparatorRowsAndTheSpacingIsSaved)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = FirstTaskRow(bill, 5); // its separator row is at least row 4
    ASSERT_GT(task, 0);
    ASSERT_TRUE(tools().tool("ID_Interligne")->enabled());
    // The handler reads these two by reference, so the test changes them between clicks and one
    // handler serves the three openings of the dialog.
    int chosen = 4;
    bool cancel = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* spacing = dynamic_cast<sheetcommands::Interligne*>(&dialog);
        ASSERT_NE(spacing, nullptr);
        if (cancel) {
            // Another option is ticked before Command2 closes the dialog, so that a cancel which
            // stored the choice would show up as 0 where 1 is expected.
            spacing->Option1[0]->setChecked(true);
            spacing->Command2->click();
            return;
        }
        spacing->Option1[std::size_t(chosen)]->setChecked(true);
        spacing->Command1->click();
    };
    // Even with manual heights the dialog fits the rows.
    ASSERT_TRUE(tools().clickTool("ID_Ajustementmanuel"));
    // A height far above what the label needs, so that the fitting is visible as a drop below
    // 1000.
    bill.setRowHeight(task, task, 1000);
    const int titleHeights[] = {bill.rowHeight(1), bill.rowHeight(2)};
    ASSERT_TRUE(tools().clickTool("ID_Interligne"));
    EXPECT_EQ(w.Options.GlobalInterligne, 4);
    // Option 4 closes the separator rows completely, while option 1, chosen further down, gives
    // them 128 twips, or 6.4 points.
    EXPECT_EQ(bill.rowHeight(task - 1), 0); // the separator above the task
    EXPECT_LT(bill.rowHeight(task), 1000);
    EXPECT_EQ(bill.rowHeight(1), titleHeights[0]); // the title rows are no separators
    EXPECT_EQ(bill.rowHeight(2), titleHeights[1]);

    chosen = 1;
    ASSERT_TRUE(tools().clickTool("ID_Interligne"));
    EXPECT_EQ(bill.rowHeight(task - 1), 128);
    cancel = true;
    ASSERT_TRUE(tools().clickTool("ID_Interligne"));
    EXPECT_EQ(w.Options.GlobalInterligne, 1);

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    EXPECT_EQ(again.Options.GlobalInterligne, 1);
    EXPECT_EQ(again.EstimateBook().sheet(2).rowHeight(task - 1), 128);
}

TEST_F(SheetLayoutCommands, AReleaseOnTheBordereauHeadingsRefitsTheRowsUnlessTheyAreManual)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    sheet::SheetView& view = *w.F1Book1(0);
    const int task = FirstTaskRow(bill, 5);
    ASSERT_GT(task, 0);
    // Set directly in the options, without the dialog, so the rows keep their heights until a
    // release refits them. With 4 the separator is expected to go to 0.
    w.Options.GlobalInterligne = 4;
    // Where the mouse is released after dragging a row's edge: the row headings, or a cell.
    int x = 0, y = 0, width = 0, height = 0;
    // Row 3 is the first row under the titles. Its top gives the height of both points; the left
    // edge of column 2 gives the cell point, while 2 pixels from the view's edge falls on the row
    // headings.
    view.RangeToTwips(3, 2, 3, 2, x, y, width, height);
    // The position is worked out in the view's coordinates, but the mouse event is sent to the
    // viewport, hence the mapping.
    const QPoint onHeadings = view.viewport()->mapFrom(&view, QPoint(2, ui::TwipsToPixelsY(y) + 2));
    const QPoint onCell = view.viewport()->mapFrom(&view, QPoint(ui::TwipsToPixelsX(x) + 2, ui::TwipsToPixelsY(y) + 2));
    struct Case {
        bool manual;
        QPoint released;
        bool refitted;
    };
    // The three cases separate the two effects. A release on a cell does nothing; on the headings
    // with manual heights it hides the system columns again and marks the estimate; on the
    // headings with automatic heights it refits the rows as well.
    for (const Case& c : {Case{false, onCell, false}, Case{true, onHeadings, false}, Case{false, onHeadings, true}}) {
        w.SetRowManual = c.manual;
        // The heights and the visible column 12 are set again on each pass, so that no case sees
        // what the one before it left.
        bill.setRowHeight(task, task, 1000);
        bill.setRowHeight(task - 1, task - 1, 500);
        bill.setColHidden(12, 12, false);
        w.NeedToSave = false;
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, c.released);
        // Leaves time for work that is put off until after the release; reading the heights at
        // once could miss it.
        QTest::qWait(400);
        // Compares two truth values, so the cases without a refit are checked too: there the row
        // must still be at 1000 and the separator at 500.
        EXPECT_EQ(bill.rowHeight(task) < 1000, c.refitted) << c.manual;
        EXPECT_EQ(bill.rowHeight(task - 1), c.refitted ? 0 : 500) << "the separator row follows the line spacing";
        const bool onHeadingBand = c.released == onHeadings;
        EXPECT_EQ(bill.colHidden(12), onHeadingBand) << "the system columns are hidden again";
        EXPECT_EQ(w.NeedToSave, onHeadingBand);
    }
    EXPECT_EQ(view.HdrWidth(), 1600);
}

TEST_F(SheetLayoutCommands, TheBordereauReleasesItsTitleRowsAsPrintTitlesAndFreezesThemAgain)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // The bordereau comes with its title rows frozen: the release tool stands.
    ASSERT_EQ(bill.frozenRows(), 2);
    EXPECT_FALSE(tools().tool("ID_Figerlesvolets")->visible());
    EXPECT_TRUE(tools().tool("ID_Libererlesvolets")->visible());
    EXPECT_TRUE(tools().tool("ID_Libererlesvolets")->enabled());

    // Scrolls to just below the titles first. Without this the later check that row 1 is on top
    // could pass with no scrolling done by the release.
    bill.setTopLeft(3, 1);
    ASSERT_TRUE(tools().clickTool("ID_Libererlesvolets"));
    EXPECT_EQ(bill.frozenRows(), 0);
    EXPECT_EQ(bill.topRow(), 1);
    // The rows that were frozen, 1 and 2, become the print titles, so they still head each printed
    // page once they scroll on screen.
    EXPECT_EQ(bill.pageSetup().titleRow1, 1);
    EXPECT_EQ(bill.pageSetup().titleRow2, 2);
    EXPECT_TRUE(tools().tool("ID_Figerlesvolets")->visible());
    EXPECT_FALSE(tools().tool("ID_Libererlesvolets")->visible());

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    sheet::Sheet& kept = again.EstimateBook().sheet(2);
    EXPECT_EQ(kept.frozenRows(), 0);
    EXPECT_TRUE(tools().tool("ID_Figerlesvolets")->visible());

    // Frozen from a title row, the cursor goes below them.
    kept.setSelection(sheet::Range::cell(1, 2));
    ASSERT_TRUE(tools().clickTool("ID_Figerlesvolets"));
    EXPECT_EQ(kept.frozenRows(), 2);
    EXPECT_EQ(kept.activeCell().row, 3);
    EXPECT_FALSE(tools().tool("ID_Figerlesvolets")->visible());
    // The click switches the tools itself; this refresh works their state out again from the
    // sheet, and the two must give the same answer.
    toolbars::UpdateMenusForCurrentView(0); // a refresh of the tools agrees
    EXPECT_TRUE(tools().tool("ID_Libererlesvolets")->visible());
    EXPECT_FALSE(tools().tool("ID_Figerlesvolets")->visible());
}

TEST_F(SheetLayoutCommands, TheSheetSizeDialogRefusesABadRowCountAndSizesTheEnvironmentSheet)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "E");
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().current();
    ASSERT_TRUE(tools().tool("ID_SpreadsheetGrid")->enabled());
    QStringList refused;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* size = dynamic_cast<sheetcommands::SheetGrid*>(&dialog);
        ASSERT_NE(size, nullptr);
        // The columns run from A to IV: index 255 is the 256th, and I (9) times 26 plus V (22) is
        // 256.
        EXPECT_EQ(size->Combo1->count(), 256);
        EXPECT_EQ(size->Combo1->itemText(255), QStringLiteral("IV"));
        EXPECT_EQ(size->Text1->text(), QString::number(std::min(page.rowCount(), 65536)));
        // One value under the range of 1 to 65536, one just over it, and an empty field that holds
        // no number.
        for (const char* bad : {"0", "65537", ""}) {
            size->Text1->setText(QLatin1String(bad));
            testsupport::Ui().expectBox(startup::Text(5015));
            size->Command1->click();
            // A value counts as refused when the queued warning was really shown and the dialog
            // was not accepted. Both are needed, as a warning alone would not prove that the
            // dialog stayed open.
            if (testsupport::Ui().pending().isEmpty() && size->result() != QDialog::Accepted)
                refused << QLatin1String(bad);
        }
        // The upper limit itself must be accepted.
        size->Text1->setText(QStringLiteral("65536"));
        // The index counts from 0, so 9 is the tenth column and the sheet ends up with 10 columns.
        size->Combo1->setCurrentIndex(9); // J
        size->Check1->setChecked(false);
        size->Command1->click();
    };
    w.NeedToSave = false;
    ASSERT_TRUE(tools().clickTool("ID_SpreadsheetGrid"));
    EXPECT_EQ(refused, (QStringList{"0", "65537", ""}));
    EXPECT_EQ(page.rowCount(), 65536);
    EXPECT_EQ(page.colCount(), 10);
    EXPECT_FALSE(page.showGrid());
    EXPECT_TRUE(w.NeedToSave);
}

TEST_F(SheetLayoutCommands, TheMinuteFreezesItsColumnsUpToTheCurrentOneWhenTheUserAgrees)
{
    // The minute of the first task with lines, laid out in view M.
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    // Makes sure the archive has a task with at least one minute line; without one, view M would
    // have nothing to lay out for the checks that follow.
    dao::Recordset first = w.WPRObject.OpenRecordset(
        "SELECT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex", {}, dao::dbOpenSnapshot);
    ASSERT_FALSE(first.EOF_());
    first.Close();
    w.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& minute = w.MinuteView().MinuteBook().current();
    ASSERT_EQ(minute.frozenCols(), 0);
    EXPECT_TRUE(tools().tool("ID_Figerlesvolets")->visible());
    const int row = minute.activeCell().row;
    // Columns A to C hold the keys; the shown columns get a width as the column layout gives them.
    minute.setColWidth(4, minute.colCount(), 1000);

    // A frozen part wider than the view, or nothing shown on the right of the column: refused.
    minute.setSelection(sheet::Range::cell(row, minute.colCount() - 1));
    testsupport::Ui().expectBox(startup::Text(1683));
    ASSERT_TRUE(tools().clickTool("ID_Figerlesvolets"));
    // Hiding everything from column 6 on makes the frozen part narrow enough but leaves no visible
    // column to the right of 5, which brings the other refusal.
    minute.setColHidden(6, minute.colCount(), true);
    minute.setSelection(sheet::Range::cell(row, 5));
    testsupport::Ui().expectBox(startup::Text(3442));
    ASSERT_TRUE(tools().clickTool("ID_Figerlesvolets"));
    // The columns are shown again, so that the next refusals cannot come from the hidden ones.
    minute.setColHidden(6, minute.colCount(), false);
    EXPECT_EQ(minute.frozenCols(), 0);

    // Several columns selected: refused; one column and No: nothing frozen.
    minute.setSelection(sheet::Range{row, 3, row, 4});
    testsupport::Ui().expectBox(startup::Text(6596));
    ASSERT_TRUE(tools().clickTool("ID_Figerlesvolets"));
    minute.setSelection(sheet::Range::cell(row, 3));
    // Column 3 passes the checks, so the command gets as far as its question, and No must leave
    // the sheet as it is.
    testsupport::Ui().expectBox(startup::Text(3827), ui::vbNo);
    ASSERT_TRUE(tools().clickTool("ID_Figerlesvolets"));
    EXPECT_EQ(minute.frozenCols(), 0);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    testsupport::Ui().expectBox(startup::Text(3827), ui::vbYes);
    ASSERT_TRUE(tools().clickTool("ID_Figerlesvolets"));
    // The selected column is part of the frozen block: from column 3, columns 1 to 3 are frozen
    // and the cursor moves to 4, the first that scrolls.
    EXPECT_EQ(minute.frozenCols(), 3);
    EXPECT_EQ(minute.activeCell().col, 4);
    // The view's own record of the frozen column has to follow the sheet, both here and at the
    // release, where it goes back to 0.
    EXPECT_EQ(w.Minute.FreezedCol, 3);
    EXPECT_FALSE(tools().tool("ID_Figerlesvolets")->visible());
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(tools().tool("ID_Libererlesvolets")->visible());

    // Released whatever the current column.
    minute.setSelection(sheet::Range::cell(row, 8));
    ASSERT_TRUE(tools().clickTool("ID_Libererlesvolets"));
    EXPECT_EQ(minute.frozenCols(), 0);
    EXPECT_EQ(minute.leftCol(), 1);
    EXPECT_EQ(w.Minute.FreezedCol, 0);
    EXPECT_TRUE(tools().tool("ID_Figerlesvolets")->visible());
}

TEST_F(SheetLayoutCommands, TheFrozenAreasAreCheckedStoredInUpperCaseAndSaved)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    ASSERT_TRUE(tools().tool("ID_FrozenArea")->enabled());
    QStringList refusals;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* areas = dynamic_cast<sheetcommands::FreezeArea*>(&dialog);
        ASSERT_NE(areas, nullptr);
        // The bordereau is the last entry of the list, whatever the number of environment sheets
        // before it.
        const int bordereau = areas->Combo[0]->count() - 1;
        EXPECT_EQ(areas->Combo[0]->itemText(bordereau), "[" + startup::Text(1274).trimmed() + "]");
        EXPECT_EQ(areas->Combo[0]->currentIndex(), 0);
        // The lines are checked in order: the first faulty one is named, the values stay.
        areas->Combo[0]->setCurrentIndex(bordereau);
        areas->Text[0]->setText("c5:f40"); // the fixed part of the bordereau
        // Both lines are wrong at once. The first click must name line one; when that is
        // corrected, the second click names line two.
        areas->Text[1]->setText("not an area");
        areas->Check[1]->setChecked(true);
        for (const char* refusal : {"7792", "2445"}) {
            testsupport::Ui().expectBox(startup::Text(QByteArray(refusal).toInt()));
            areas->Command1->click();
            if (areas->result() != QDialog::Accepted && testsupport::Ui().pending().isEmpty())
                refusals << QLatin1String(refusal);
            // Put in after the first refusal, this is an area clear of the fixed columns. On the
            // second pass it writes the same text again and changes nothing.
            areas->Text[0]->setText("ab5:ac40");
        }
        EXPECT_EQ(areas->Text[1]->text(), QStringLiteral("not an area"));
        // Spaces around the area and small letters are accepted; the stored form is "B2:C3".
        areas->Text[1]->setText(" b2:c3 ");
        areas->Command1->click();
        EXPECT_EQ(areas->result(), QDialog::Accepted);
    };
    w.NeedToSave = false;
    ASSERT_TRUE(tools().clickTool("ID_FrozenArea"));
    EXPECT_EQ(refusals, (QStringList{"7792", "2445"}));
    EXPECT_EQ(w.Options.SharedSheet1ToFreeze, 38);
    EXPECT_EQ(w.Options.SharedArea1ToFreeze, QStringLiteral("AB5:AC40"));
    // The second list is not touched in the dialog, so 1 is what its opening entry stores.
    EXPECT_EQ(w.Options.SharedSheet2ToFreeze, 1);
    EXPECT_EQ(w.Options.SharedArea2ToFreeze, QStringLiteral("B2:C3"));
    // Just the second line's box was ticked, so the pair of checks shows that each lock goes to
    // its own area.
    EXPECT_TRUE(w.Options.SharedLockArea2);
    EXPECT_FALSE(w.Options.SharedLockArea1);
    EXPECT_TRUE(w.NeedToSave);

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "A");
    EXPECT_EQ(again.Options.SharedSheet1ToFreeze, 38);
    EXPECT_EQ(again.Options.SharedArea1ToFreeze, QStringLiteral("AB5:AC40"));
    EXPECT_TRUE(again.Options.SharedLockArea2);

    // With the environment locked the dialog closes at once with a warning, nothing stored.
    again.Options.EnvironIsLocked = true;
    database::G().RunModal = [](QDialog& dialog) {
        // The box is queued from inside the handler, and nothing is clicked: the wait runs the
        // event loop until the dialog has shown its warning by itself. The dialog must then be
        // rejected already.
        testsupport::Ui().expectBox(startup::Text(7495));
        EXPECT_TRUE(QTest::qWaitFor([] { return testsupport::Ui().pending().isEmpty(); }, 5000));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    };
    ASSERT_TRUE(tools().tool("ID_FrozenArea")->enabled());
    ASSERT_TRUE(tools().clickTool("ID_FrozenArea"));
    EXPECT_EQ(again.Options.SharedArea1ToFreeze, QStringLiteral("AB5:AC40"));
}

TEST_F(SheetLayoutCommands, TheLevelToolsChangeTheSampleAndEveryRowOfTheLevelAndTheStyleIsSaved)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // The grand total's row is read from the sheet because it depends on the number of tasks above
    // it.
    const int grandTotal = int(bill.number(1, 13));
    ASSERT_GE(grandTotal, 3);
    QFont asked(QStringLiteral("Courier"));
    asked.setPointSize(14);
    asked.setItalic(true);
    QFont chosen;
    database::G().RunModal = [&](QDialog& dialog) {
        // One handler serves both kinds of dialog and tells them apart by the cast. A dialog of a
        // third kind is reported as a failure and left without an answer.
        if (auto* fonts = dynamic_cast<sheetcommands::CellFont*>(&dialog)) {
            fonts->Fonts->setCurrentFont(asked);
            // Read back from the font dialog because the machine may replace Courier by another
            // family. The later checks compare with this font and not with the one asked for.
            chosen = fonts->Fonts->currentFont(); // as the fonts of the machine allow
            dialog.accept();
        } else if (auto* alignment = dynamic_cast<sheetcommands::CellAlignment*>(&dialog)) {
            // Looks the entry up by its stored value, so the test depends on neither the order nor
            // the language of the list.
            alignment->Combo1->setCurrentIndex(alignment->Combo1->findData(int(sheet::HAlign::Left)));
            dialog.accept();
        } else {
            ADD_FAILURE() << "unexpected dialog";
        }
    };
    ASSERT_TRUE(tools().tool("ID_Policesdutotalgeneral")->enabled());
    w.NeedToSave = false;
    ASSERT_TRUE(tools().clickTool("ID_Policesdutotalgeneral"));
    EXPECT_TRUE(w.NeedToSave);
    // Row 1, column 18 is the sample cell of the grand total's style. The tool writes the font
    // both there and on the total's own row.
    EXPECT_EQ(bill.format(1, 18).font.name, chosen.family());
    EXPECT_TRUE(bill.format(1, 18).font.italic);
    EXPECT_EQ(bill.format(grandTotal, 1).font.name, chosen.family()); // the grand total's row takes it
    EXPECT_TRUE(bill.format(grandTotal, 1).font.italic);
    EXPECT_EQ(bill.format(1, 18).fill.pattern, 5);

    ASSERT_TRUE(tools().clickTool("ID_Alignementdutotalgeneral"));
    EXPECT_EQ(bill.format(1, 18).alignment.horizontal, sheet::HAlign::Left);
    EXPECT_EQ(bill.format(grandTotal, 2).alignment.horizontal, sheet::HAlign::Left);
    // The style kept by the window must match the cells, as this is what is looked at again after
    // the reopening.
    EXPECT_EQ(w.LevelStyles.GrandTotal.alignment.horizontal, sheet::HAlign::Left);

    // The simple tasks take the face, never a colour.
    const int task = FirstTaskRow(bill);
    ASSERT_GT(task, 0);
    ASSERT_TRUE(tools().clickTool("ID_Policesdespostessimples"));
    EXPECT_EQ(bill.format(task, 1).font.name, chosen.family());
    EXPECT_EQ(w.LevelStyles.SimpleTask.font.color, 0u);

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    // Font and alignment were set by two separate clicks. Finding both after the reopening shows
    // that the second did not overwrite the first.
    EXPECT_EQ(again.LevelStyles.GrandTotal.alignment.horizontal, sheet::HAlign::Left);
    EXPECT_EQ(again.LevelStyles.GrandTotal.font.name, chosen.family());
    EXPECT_TRUE(again.LevelStyles.GrandTotal.font.italic);
}

} // namespace
