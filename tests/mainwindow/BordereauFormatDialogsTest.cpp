/*
 * Runs the format tools of the main window against the bordereau and the task sheet and checks
 * where a format is applied, where it is refused and what survives saving. A single handler
 * answers the modal dialogs with fixed choices and counts them, so a test can tell a refusal,
 * which opens no dialog, from a format that was applied. The fixed choices are the values the
 * tests then look for in the cells. Several tests save, close and reopen the estimate, after which
 * they must work with the newly returned window.
 */
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/sheet/RowHeights.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellBorder.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellFont.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/CharColor.h"
#include "startup/LanguageTable.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QInputDialog>
#include <QPushButton>

using namespace mainwindowtest;

namespace {

// Colours keep red in the lowest byte, as the red 0x0000FF further down shows; green is the middle
// byte.
constexpr sheet::Color Green = 0x008000;

// The format dialogs of the main toolbar on the bordereau of an estimate the main window opened.
class BordereauFormatDialogs : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    void TearDown() override
    {
        // The handler installed by AnswerDialogs() holds a pointer to this fixture, so it is
        // removed before the fixture goes away.
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    // A row counts as a task when column 12 links it to the task sheet and its label in column 2
    // is unlocked. The result is 0 when there is none, which the tests that depend on it assert
    // against.
    static int FirstTaskRow(const sheet::Sheet& bill)
    {
        for (int row = 3; row <= bill.lastRow(); ++row)
            if (bill.number(row, 12) > 0 && !bill.format(row, 2).locked)
                return row;
        return 0;
    }
    // Six free rows under the grand total; the first of them.
    // The last task of the bill: a task without sub-tasks, whose label keeps its own look.
    static int LastTaskRow(const sheet::Sheet& bill)
    {
        for (int row = bill.lastRow(); row >= 3; --row)
            if (bill.number(row, 12) > 0 && !bill.format(row, 2).locked)
                return row;
        return 0;
    }
    // Makes room for six free rows and returns the first. FreeBottomLines also counts the lines of
    // totals: with the grand total on row 50 and MaxiTotalLine 3 it becomes 9, rows 51 to 53
    // belong to the totals, and 54 to 59 are free.
    static int MakeFreeRows(estimatewindow::Poste& w)
    {
        w.Options.FreeBottomLines = w.MaxiTotalLine + 6;
        return int(w.EstimateBook().sheet(2).number(1, 13)) + w.MaxiTotalLine + 1;
    }
    // Every dialog the tools open is answered: a font of Courier 14 in green, a thin
    // outline, a solid fill, the "0.0%" format or width 20, unlocked cells, right aligned.
    void AnswerDialogs()
    {
        // Replaces the modal run of a dialog: the type of the dialog decides which controls are
        // set, and the dialog is then accepted as if the user had pressed OK. It stays in place
        // until TearDown(), so one call serves a whole test.
        database::G().RunModal = [this](QDialog& dialog) {
            ++dialogs;
            if (auto* font = dynamic_cast<sheetcommands::CellFont*>(&dialog)) {
                QFont courier(QStringLiteral("Courier"));
                courier.setPointSize(14);
                font->Fonts->setCurrentFont(courier);
                // Entries are found by the value they carry and not by their place in the list, so
                // reordering the list does not change the answer.
                font->Combo1->setCurrentIndex(font->Combo1->findData(QVariant::fromValue(Green)));
                // The font box may settle on another family when Courier is not installed, so the
                // tests compare with what it really shows.
                chosenFamily = font->Fonts->currentFont().family();
            } else if (auto* border = dynamic_cast<sheetcommands::CellBorder*>(&dialog)) {
                border->Combo[0]->setCurrentIndex(border->Combo[0]->findData(1));
            } else if (auto* fill = dynamic_cast<sheetcommands::CellFill*>(&dialog)) {
                fill->Combo1->setCurrentIndex(fill->Combo1->findData(1));
            } else if (auto* input = dynamic_cast<QInputDialog*>(&dialog)) {
                // Two tools ask through the same class of input dialog: the one that wants a
                // number gets a column width, the one that wants text gets a number format.
                if (input->inputMode() == QInputDialog::DoubleInput)
                    input->setDoubleValue(20);
                else
                    input->setTextValue(QStringLiteral("0.0%"));
            } else if (auto* protection = dynamic_cast<sheetcommands::CellProtection*>(&dialog)) {
                protection->Check1->setChecked(false);
            } else if (auto* alignment = dynamic_cast<sheetcommands::CellAlignment*>(&dialog)) {
                alignment->Combo1->setCurrentIndex(alignment->Combo1->findData(int(sheet::HAlign::Right)));
                alignment->Check1->setChecked(false);
            } else if (auto* palette = dynamic_cast<sheetcommands::CharColor*>(&dialog)) {
                palette->Color_Click(2); // green
                // The palette is answered by the click on a colour itself, so the common accept()
                // below is left out.
                return;
            } else {
                // Marks the test as failed but still accepts the dialog, so the run goes on to its
                // end.
                ADD_FAILURE() << "unexpected dialog";
            }
            dialog.accept();
        };
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }
    // Counts the dialogs opened; an unchanged count after a click means that the tool refused
    // before asking anything.
    int dialogs = 0;
    QString chosenFamily;
};

TEST_F(BordereauFormatDialogs, TheCellDialogsFormatTheFreeAreaAndAreRefusedOnTheBill)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = FirstTaskRow(bill);
    const int free = MakeFreeRows(w);
    ASSERT_GT(task, 0);
    AnswerDialogs();
    const char* const cellTools[] = {"ID_Bordure", "ID_Remplissage", "ID_Formatnombre", "ID_Protectiondescellules...",
                                     "ID_Police",  "ID_Alignement"};

    // A task's quantity: every dialog refused, nothing changes.
    const sheet::CellFormat quantity = bill.format(task, 4);
    bill.setSelection(sheet::Range::cell(task, 4));
    for (const char* id : cellTools) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(tools().tool(QLatin1String(id))->enabled());
        // Protection refuses with a text of its own, while the five other tools share one.
        const bool protection = QLatin1String(id) == QLatin1String("ID_Protectiondescellules...");
        testsupport::Ui().expectBox(startup::Text(protection ? 3928 : 1418));
        ASSERT_TRUE(tools().clickTool(QLatin1String(id)));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(bill.format(task, 4), quantity);

    // Two cells of a free row, and a free column of the task: each dialog applies.
    for (const sheet::Range& cells : {sheet::Range{free, 3, free, 4}, sheet::Range::cell(task, 28)}) {
        bill.setSelection(cells);
        for (const char* id : cellTools) {
            SCOPED_TRACE(id);
            w.NeedToSave = false;
            // Comparing with the count before the click shows that each tool opened exactly one
            // dialog.
            const int before = dialogs;
            ASSERT_TRUE(tools().clickTool(QLatin1String(id)));
            EXPECT_TRUE(w.NeedToSave);
            EXPECT_EQ(dialogs, before + 1);
        }
        // The far corner of the range is read, so for the two-cell range this also shows that the
        // format went beyond the first cell. The right border is the one to check here, because
        // the outline's right edge runs along the last column.
        const sheet::CellFormat f = bill.format(cells.row2, cells.col2);
        EXPECT_EQ(f.numberFormat, QStringLiteral("0.0%"));
        EXPECT_EQ(f.fill.pattern, 1);
        EXPECT_NE(f.borders.right.style, sheet::LineStyle::None);
        EXPECT_FALSE(f.locked);
        EXPECT_EQ(f.font.name, chosenFamily);
        EXPECT_EQ(f.font.color, Green);
        EXPECT_EQ(f.alignment.horizontal, sheet::HAlign::Right);
        EXPECT_FALSE(f.alignment.wrap);
    }

    // Running from the free rows into the grand total: only the fill takes it.
    const int grandTotal = int(bill.number(1, 13));
    bill.setSelection(sheet::Range{grandTotal, 5, free, 5});
    testsupport::Ui().expectBox(startup::Text(1418));
    ASSERT_TRUE(tools().clickTool("ID_Bordure"));
    // Clears the pattern first, so that finding 1 afterwards can come only from the fill tool.
    bill.modifyFormat(sheet::Range::cell(grandTotal, 5), [](sheet::CellFormat& f) { f.fill.pattern = 0; });
    ASSERT_TRUE(tools().clickTool("ID_Remplissage"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(bill.format(grandTotal, 5).fill.pattern, 1);

    // Closing ends the life of the first window, so the checks go through the returned one. The
    // row number is still good, because no row was inserted or removed.
    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    const sheet::CellFormat kept = again.EstimateBook().sheet(2).format(free, 4);
    EXPECT_EQ(kept.numberFormat, QStringLiteral("0.0%"));
    EXPECT_EQ(kept.font.color, Green);
    EXPECT_FALSE(kept.locked);
}

TEST_F(BordereauFormatDialogs, TaskLabelsTakeTheFontColourAndAlignmentAndKeepThemAfterReopening)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = LastTaskRow(bill);
    ASSERT_GT(task, 0);
    AnswerDialogs();
    bill.setSelection(sheet::Range::cell(task, 2));
    ASSERT_TRUE(tools().clickTool("ID_Police"));
    ASSERT_TRUE(tools().clickTool("ID_Alignement"));
    EXPECT_EQ(bill.format(task, 2).font.name, chosenFamily);
    EXPECT_EQ(bill.format(task, 2).alignment.horizontal, sheet::HAlign::Right);
    EXPECT_TRUE(bill.format(task, 2).alignment.wrap); // task labels always wrap
    EXPECT_EQ(bill.selection().areas.front(), sheet::Range::cell(task, 2));

    // The text colour: the palette returns it and the label takes it.
    bill.modifyFormat(sheet::Range::cell(task, 2), [](sheet::CellFormat& f) { f.font.color = 0; });
    ASSERT_TRUE(tools().tool("ID_Couleurdecaracteres")->enabled());
    ASSERT_TRUE(tools().clickTool("ID_Couleurdecaracteres"));
    EXPECT_EQ(bill.format(task, 2).font.color, Green);

    // Beyond Z the palette stays open without waiting and colours the selection itself.
    bill.setSelection(sheet::Range::cell(task, 29));
    ASSERT_TRUE(tools().clickTool("ID_Couleurdecaracteres"));
    sheetcommands::CharColor* palette = nullptr;
    // This palette is shown without passing through the modal handler, so it is looked for among
    // the visible top-level windows.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = dynamic_cast<sheetcommands::CharColor*>(top); shown && shown->isVisible())
            palette = shown;
    ASSERT_NE(palette, nullptr);
    palette->Color_Click(9); // red
    EXPECT_EQ(bill.format(task, 29).font.color, sheet::Color(0x0000FF));

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    // Filling the sheet anew discards what the saved cells looked like, so the font and colour
    // found next must come from the records of the task.
    again.SheetLayout().X_ScanDataFillSpreadSheet(); // rebuilt from the task records
    const sheet::CellFormat kept = again.EstimateBook().sheet(2).format(task, 2);
    EXPECT_EQ(kept.font.name, chosenFamily);
    EXPECT_EQ(kept.font.color, Green);
}

TEST_F(BordereauFormatDialogs, ColumnWidthsKeepTheSystemColumnsHidden)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    AnswerDialogs();
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    bill.setSelection(sheet::Range::cell(3, 28));
    ASSERT_TRUE(tools().tool("ID_Largeurdecolonne")->enabled());
    ASSERT_TRUE(tools().clickTool("ID_Largeurdecolonne"));
    // Widths are kept in 1/256 of a character, so the 20 entered in the dialog becomes 5120.
    EXPECT_EQ(bill.colWidthChars256(28), 20 * 256);
    // Setting a width could also bring a hidden column back into view; column 12, the link to the
    // task sheet, must stay hidden.
    EXPECT_TRUE(bill.colHidden(12));

    w.MenuStrip("A");
    // Whether a tool is enabled depends on the view, so the menus are refreshed after each change
    // of view and before the tools are read.
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    ASSERT_EQ(&w.EstimateBook().current(), &tasks);
    tasks.setSelection(sheet::Range::cell(3, 11)); // a system column: refused
    const int width = tasks.colWidthChars256(11);
    ASSERT_TRUE(tools().tool("ID_ColWidthGP")->enabled());
    ASSERT_TRUE(tools().clickTool("ID_ColWidthGP"));
    EXPECT_EQ(tasks.colWidthChars256(11), width);
    // The one dialog counted is that of the bordereau's column; the system column was refused
    // without a question and without a box.
    EXPECT_EQ(dialogs, 1);
    tasks.setSelection(sheet::Range::cell(3, 2));
    ASSERT_TRUE(tools().clickTool("ID_ColWidthGP"));
    EXPECT_EQ(tasks.colWidthChars256(2), 20 * 256);
    EXPECT_TRUE(tasks.colHidden(40));

    w.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    for (const char* id : {"ID_ColWidthGP", "ID_Bordure", "ID_Police"})
        EXPECT_FALSE(tools().tool(QLatin1String(id))->enabled()) << id;
}

TEST_F(BordereauFormatDialogs, AColourChosenForSimpleTasksIsAnnouncedAndTheyStayBlack)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    AnswerDialogs();
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = FirstTaskRow(bill);
    testsupport::Ui().expectBox(startup::Text(3836));
    ASSERT_TRUE(tools().clickTool("ID_Policesdespostessimples"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The style takes the family chosen in the dialog but keeps colour 0, which is black. The rest
    // of the answer is used, so the announcement does not cancel the choice.
    EXPECT_EQ(w.LevelStyles.SimpleTask.font.color, 0u);
    EXPECT_EQ(bill.format(task, 1).font.name, chosenFamily);
    EXPECT_NE(bill.format(task, 1).font.color, Green);

    // The grand total keeps the colour chosen for it.
    ASSERT_TRUE(tools().clickTool("ID_Policesdutotalgeneral"));
    EXPECT_EQ(w.LevelStyles.GrandTotal.font.color, Green);
}

TEST_F(BordereauFormatDialogs, TheFontBoxesSetTaskLabelsAndFreeCellsButNotTheFixedColumns)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int task = LastTaskRow(bill);
    const int free = MakeFreeRows(w);
    ASSERT_TRUE(tools().tool("ID_Font")->enabled());
    // The row is expected to grow with its font at the end, which presumes that no heights were
    // set by hand.
    ASSERT_FALSE(sheetcommands::RowHeightsSetByHand(w.EstimateBook()));
    const int labelHeight = bill.rowHeight(task);
    // One line per place: the cells, the family and size typed into the two boxes, and whether the
    // cell accepts them.
    struct Case {
        sheet::Range cells;
        const char* name;
        const char* size;
        bool takes;
    };
    const Case cases[] = {{sheet::Range::cell(task, 2), "Courier New", "12", true},
                          {sheet::Range::cell(free, 4), "Times New Roman", "9", true},
                          {sheet::Range::cell(task, 30), "Courier New", "11", true},
                          {sheet::Range::cell(task, 4), "Times New Roman", "14", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sheet::Font before = bill.format(c.cells.row1, c.cells.col1).font;
        bill.setSelection(c.cells);
        // Family and size are entered one after the other, each as a change of its own to the same
        // selection.
        ASSERT_TRUE(tools().enterComboText("ID_Font", QLatin1String(c.name)));
        ASSERT_TRUE(tools().enterComboText("ID_Size", QLatin1String(c.size)));
        const sheet::Font after = bill.format(c.cells.row1, c.cells.col1).font;
        if (c.takes) {
            EXPECT_EQ(after.name, QLatin1String(c.name));
            // Sizes are stored in twentieths of a point: 12 becomes 240 and 9 becomes 180.
            EXPECT_EQ(after.size, QByteArray(c.size).toInt() * 20);
        } else {
            EXPECT_EQ(after, before); // a quantity of the bill keeps its font
        }
    }
    EXPECT_GT(bill.rowHeight(task), labelHeight); // the label's row fits its larger font

    // The task view formats no cell: blank boxes.
    w.MenuStrip("A");
    // Blank here means 31 spaces for the family and the text "0" for the size, not empty strings.
    EXPECT_EQ(tools().tool("ID_Font")->text(), QString(31, QLatin1Char(' ')));
    EXPECT_EQ(tools().tool("ID_Size")->text(), QStringLiteral("0"));
}

// Row 1 of the bordereau keeps the grid switches (W1 bordereau, X1 task sheet) and the tree
// widths (U1, V1, W2) whatever restyles the bill.
TEST_F(BordereauFormatDialogs, TheGridSwitchesAndTreeWidthsOfRowOneSurviveTheStylesAndAReopen)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // Column 21 is U, 22 V, 23 W and 24 X. The switches are numbers: 0 turns a grid off and -1
    // stands for on, so the two grids are given opposite states.
    const std::pair<sheet::CellRef, double> kept[] = {
        {{1, 21}, 2500}, {{1, 22}, 2600}, {{2, 23}, 1700}, {{1, 23}, 0}, {{1, 24}, -1}};
    for (const auto& [at, value] : kept)
        bill.setNumber(at.row, at.col, value);
    AnswerDialogs();
    testsupport::Ui().expectBox(startup::Text(3836));
    for (const char* id : {"ID_Policesdespostessimples", "ID_Policesdessoustotaux", "ID_Alignementdutotalgeneral"})
        ASSERT_TRUE(tools().clickTool(QLatin1String(id))) << id;
    const int task = LastTaskRow(bill);
    // The whole of column B is selected, so the style reaches across row 1 as well, next to the
    // values that must stay.
    bill.setSelection(sheet::Range::cols(2, 2));
    ASSERT_TRUE(tools().clickTool("ID_Bold"));
    EXPECT_TRUE(bill.format(task, 2).font.bold);
    for (const auto& [at, value] : kept)
        EXPECT_EQ(bill.number(at.row, at.col), value) << at.row << ',' << at.col;

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    const sheet::Sheet& reopened = again.EstimateBook().sheet(2);
    for (const auto& [at, value] : kept)
        EXPECT_EQ(reopened.number(at.row, at.col), value) << at.row << ',' << at.col;
    // After reopening, the values must also have taken effect: the 0 in W1 hides the grid, and the
    // 2600 in V1 becomes the width of the tree.
    EXPECT_FALSE(reopened.showGrid());
    EXPECT_EQ(again.TreeWidthBordereau, 2600);
}

} // namespace
