/*
 * Clicks the two toolbar tools that write roll-up formulas into the parent rows of a special
 * bordereau column, and reads the formulas back from sheet 2. The single test opens an estimate in
 * view B, finds one parent row and one leaf row, then scripts the answer to each message box
 * before the click that opens it. The steps depend on each other: the first tool stores the active
 * column in LastSpecialColumn, the second works from that stored value, and the last steps reset
 * it to 0.
 */
#include "EstimateFilesFixture.h"

#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"
#include "toolbars/ToolbarConfiguration.h"

using namespace mainwindowtest;

namespace {

constexpr int SpecialTestColumn = 30; // AD

// The roll-up formulas of a special column, through the bordereau's tools.
class SpecialFormulasCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }
    // Closing rows of parents below the top level, and leaf rows, of the bordereau.
    static void TaskRows(const estimatewindow::Poste& w, int& parent, int& leaf)
    {
        const sheet::Sheet& bill = w.EstimateBook().sheet(2);
        parent = leaf = 0;
        for (int row = 3; row <= bill.lastRow(); ++row) {
            const QString key = bill.text(row, 10);
            // A task row carries a 16-character key in column 10; blank rows and other lines are
            // passed over.
            if (key.size() != 16)
                continue;
            // Column 11 holds the row's node number in Tree. The first match is kept, which works
            // because 0 means "not found yet" and rows start at 3.
            if (!w.Tree.hasChildren(int(bill.number(row, 11))))
                leaf = leaf ? leaf : row;
            else if (startup::GetTaskIndexDepth(key) > 1)
                parent = parent ? parent : row;
        }
    }
    void click(const char* tool, int answer)
    {
        // A nonzero answer expects question 6086 and replies with it; 0 expects message 4371,
        // closed with OK.
        testsupport::Ui().expectBox(startup::Text(answer ? 6086 : 4371), answer ? answer : ui::vbOK);
        ASSERT_TRUE(tools().clickTool(QLatin1String(tool)));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
};

TEST_F(SpecialFormulasCommands, TheActiveSpecialColumnIsRolledUpAndRememberedForTheSecondTool)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    EXPECT_TRUE(tools().tool("ID_FormulesSpecifiques")->enabled());
    EXPECT_TRUE(tools().tool("ID_SpecFormulas")->enabled());
    int parent = 0, leaf = 0;
    TaskRows(w, parent, leaf);
    ASSERT_GT(parent, 0);
    ASSERT_GT(leaf, 0);
    sheet::Sheet& bill = w.EstimateBook().sheet(2);

    bill.setSelection(sheet::Range::cell(leaf, SpecialTestColumn));
    click("ID_FormulesSpecifiques", ui::vbNo);
    EXPECT_EQ(w.Prices().LastSpecialColumn, SpecialTestColumn);
    const QString plain = bill.formula(parent, SpecialTestColumn);
    EXPECT_TRUE(plain.contains(QLatin1String("AD"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QLatin1String("*D")));
    EXPECT_TRUE(bill.formula(leaf, SpecialTestColumn).isEmpty());

    // The second tool takes the remembered column whatever the active one; Yes multiplies.
    bill.setSelection(sheet::Range::cell(leaf, 3));
    click("ID_SpecFormulas", ui::vbYes);
    // With the parent on row 5, a plain formula F becomes (F)*D5.
    EXPECT_EQ(bill.formula(parent, SpecialTestColumn), QStringLiteral("(%1)*D%2").arg(plain).arg(parent));
    // Cancel writes nothing.
    bill.setText(parent, SpecialTestColumn, QString());
    click("ID_SpecFormulas", ui::vbCancel);
    EXPECT_TRUE(bill.formula(parent, SpecialTestColumn).isEmpty());

    // A column up to Z is refused and forgotten.
    click("ID_FormulesSpecifiques", 0);
    // The active cell is still in column 3, so the first tool refuses it and the stored column
    // falls back to 0. The second tool then has no column to work on and shows the same message.
    EXPECT_EQ(w.Prices().LastSpecialColumn, 0);
    click("ID_SpecFormulas", 0);
    EXPECT_TRUE(bill.formula(parent, SpecialTestColumn).isEmpty());
}

} // namespace
