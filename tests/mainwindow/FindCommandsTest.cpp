/*
 * Clicks the find and go-to tools on a freshly opened sample estimate and checks where the cursor
 * lands. Each dialog is answered by a function put in database::G().RunModal before the tool is
 * clicked: it receives the dialog, fills its controls and presses its buttons while clickTool is
 * still running. The tests then read the active cell, the scroll position, the current tree item
 * and the remembered search text. The decimal separator and RunModal are program-wide state, so
 * they are put back when a test ends.
 */
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/sheet/GotoCell.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "sheetdialogs/FindDlg.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace mainwindowtest;

namespace {

// The find and go-to tools of the main window on the task sheet and the bordereau of an
// estimate it opened, the decimal separator a comma.
class FindCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        // The base class builds the program folder and the main window first. The old separator is
        // then kept before the comma replaces it, because the searches below write their numbers
        // as "12,5".
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
        separator_ = startup::G().DecimalSeparator;
        startup::G().DecimalSeparator = QStringLiteral(",");
    }
    void TearDown() override
    {
        startup::G().DecimalSeparator = separator_;
        EstimateFilesTest::TearDown();
    }

    // The fields are filled by position: {label, false, true, true} means text cells, row by row,
    // entire cell. The defaults of inNumbers and byRows match the state in which Find expects the
    // dialog to open.
    struct Search {
        QString text;
        bool inNumbers = false;
        bool byRows = false;
        bool entireCell = false;
    };
    // Clicks the find tool and answers the dialog: one search, then Close when it found nothing.
    // Answers whether the search closed the dialog.
    bool Find(const Search& search)
    {
        bool closedBySearch = false;
        database::G().RunModal = [&](QDialog& dialog) {
            auto& find = dynamic_cast<sheetcommands::FindDlg&>(dialog);
            EXPECT_EQ(find.SearchCombo->currentIndex(), 1) << "column by column at first";
            EXPECT_EQ(find.LookCombo->currentIndex(), 0) << "text cells at first";
            find.FindText->setText(search.text);
            // The two lists run opposite ways: index 1 of LookCombo looks in numbers, while index
            // 0 of SearchCombo goes by rows.
            find.LookCombo->setCurrentIndex(search.inNumbers ? 1 : 0);
            find.SearchCombo->setCurrentIndex(search.byRows ? 0 : 1);
            find.EntireCell->setChecked(search.entireCell);
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
                find.show();
                find.grab().save("/tmp/FindDlg.png");
            }
            find.FindButton->click();
            // A search that found something leaves the dialog accepted. After any other result it
            // is still waiting, and Close has to end it.
            closedBySearch = find.result() == QDialog::Accepted;
            if (!closedBySearch)
                find.CloseButton->click();
        };
        EXPECT_TRUE(tools().tool("ID_Rechercher")->enabled());
        EXPECT_TRUE(tools().clickTool("ID_Rechercher"));
        // The function refers to locals of this call, so it must not outlive it.
        database::G().RunModal = nullptr;
        return closedBySearch;
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }

private:
    QString separator_;
};

TEST_F(FindCommands, InTheBordereauTwelveCommaFiveReachesTheNumberAlikeToTheHundredthAndScrollsToIt)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    ASSERT_EQ(&w.EstimateBook().current(), &bill);
    constexpr int column = 28; // AB, beyond the fixed columns
    // Going down from row 3, the search meets 12.51 in row 5 and 12.495 in row 9 first. Both must
    // be passed over for 12.503 in row 400.
    bill.setNumber(5, column, 12.51);
    bill.setNumber(9, column, 12.495);
    bill.setNumber(400, column, 12.503);
    bill.setSelection(sheet::Range::cell(3, column));
    // Cleared after the cells are written, so that the check below shows whether the search itself
    // marks the estimate as changed.
    w.NeedToSave = false;

    EXPECT_TRUE(Find({QStringLiteral("12,5"), true}));
    EXPECT_EQ(bill.activeCell(), (sheet::CellRef{400, column}));
    EXPECT_EQ(bill.topRow(), 399) << "the row before the cell found shows first";
    EXPECT_EQ(bill.leftCol(), column - 1);
    EXPECT_EQ(sheetcommands::LastFindText(), QStringLiteral("12,5"));
    EXPECT_FALSE(w.RunningRecall);
    EXPECT_FALSE(w.NeedToSave);

    // Nothing found: the dialog tells and stays; Close puts the cursor back.
    bill.setSelection(sheet::Range::cell(3, column));
    // The expected message is queued before the click because it appears during the search; an
    // empty pending list afterwards proves it was shown.
    testsupport::Ui().expectBox(startup::Text(5257));
    EXPECT_FALSE(Find({QStringLiteral("12,6"), true}));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(bill.activeCell(), (sheet::CellRef{3, column}));
    EXPECT_FALSE(w.RunningRecall);

    // Enter in the text box searches at once and keeps the text of the last search.
    database::G().RunModal = [](QDialog& dialog) {
        auto& find = dynamic_cast<sheetcommands::FindDlg&>(dialog);
        EXPECT_EQ(find.FindText->text(), QStringLiteral("12,6"));
        find.FindText->setText(QStringLiteral("12,51"));
        find.LookCombo->setCurrentIndex(1);
        QTest::keyClick(find.FindText, Qt::Key_Return);
    };
    ASSERT_TRUE(tools().clickTool("ID_Rechercher"));
    EXPECT_EQ(bill.activeCell(), (sheet::CellRef{5, column}));
    EXPECT_EQ(sheetcommands::LastFindText(), QStringLiteral("12,6"));
}

TEST_F(FindCommands, InTheTaskSheetALabelFoundSelectsItsTaskInTheTree)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    sheet::Sheet& taskSheet = w.EstimateBook().sheet(1);
    ASSERT_EQ(&w.EstimateBook().current(), &taskSheet);
    int row = taskSheet.lastRow();
    // Climbs from the last row to one with a label, stopping at row 4 at the latest.
    while (row > 4 && taskSheet.text(row, 2).trimmed().isEmpty())
        --row;
    const QString label = taskSheet.text(row, 2);
    ASSERT_FALSE(label.isEmpty());
    // The first task row holding that label, searched from the root's row.
    int expected = 4;
    // The same label may stand higher up, and the search would reach that row first. The loop ends
    // at the latest on the row the label was read from.
    while (taskSheet.text(expected, 2) != label)
        ++expected;
    taskSheet.setSelection(sheet::Range::cell(3, 2));

    EXPECT_TRUE(Find({label, false, true, true}));
    EXPECT_EQ(taskSheet.activeCell(), (sheet::CellRef{expected, 2}));
    // Tree items count from 0 at the root in sheet row 3, so row 4 is item 1.
    EXPECT_EQ(w.Catalog()->currentItem(), tasks::FindTreeItem(*w.Catalog(), expected - 3));
    EXPECT_FALSE(w.RunningRecall);
}

TEST_F(FindCommands, GoToReachesACellOfTheBordereau)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    database::G().RunModal = [](QDialog& dialog) {
        auto& go = dynamic_cast<sheetcommands::GotoCell&>(dialog);
        go.Text1->setText(QStringLiteral("AC50"));
        go.Command1->click();
    };
    ASSERT_TRUE(tools().tool("ID_Allera")->enabled());
    ASSERT_TRUE(tools().clickTool("ID_Allera"));
    // Column AC is 26 + 3 = 29.
    EXPECT_EQ(bill.activeCell(), (sheet::CellRef{50, 29}));
}

} // namespace
