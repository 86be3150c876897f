// The Delete key on the task sheet: what the task records and the sheet hold afterwards.
#include "PricedTaskSheetFixture.h"

#include "platform/ui/Ui.h"

namespace estimatewindow::test {
namespace {

using namespace bordereau::columns;
using startup::Text;
using tasks::test::TaskSpec;

const QString ClearBranchA = QStringLiteral("0101000000000000");
const QString ClearLeafA1 = QStringLiteral("0101010000000000");
const QString ClearLeafA2a = QStringLiteral("0101020100000000");
const QString ClearLeafB = QStringLiteral("0102000000000000");

// Root; branch A with leaf A1 and branch A2, whose leaf is A2a; leaf B.
const std::vector<TaskSpec> ClearTree = {
    {tasks::RootKey, 0, QStringLiteral("ALL")},      {ClearBranchA, 1, QStringLiteral("A")},
    {ClearLeafA1, 2, QStringLiteral("A1"), 2, 100},  {QStringLiteral("0101020000000000"), 3, QStringLiteral("A2")},
    {ClearLeafA2a, 4, QStringLiteral("A2a"), 1, 50}, {ClearLeafB, 5, QStringLiteral("B"), 4, 10},
};
constexpr int ClearRootRow = 3, ClearBranchARow = 4, ClearLeafA1Row = 5, ClearLeafA2aRow = 7, ClearLeafBRow = 8;

class PosteCellClearTest : public PricedTaskSheetTest {
protected:
    sheet::Sheet& taskSheet() { return sheetOf(1); }
    // The Delete key pressed and released on a cell of the task sheet.
    void pressDelete(int row, int col)
    {
        QTest::keyClick(selectCell(1, row, col), Qt::Key_Delete);
        window_->EstimateBook().recalc();
    }
};

TEST_F(PosteCellClearTest, DeleteOnABranchCoefficientReleasesItsLeavesOnlyOnceAnswered)
{
    Poste& w = openPriced(ClearTree);
    const double unforcedA1 = taskSheet().number(ClearLeafA1Row, ColI);
    ASSERT_TRUE(type(1, ClearLeafA1Row, ColG, QStringLiteral("1.5")));
    ASSERT_TRUE(type(1, ClearLeafA2aRow, ColG, QStringLiteral("2")));
    ASSERT_TRUE(type(1, ClearLeafBRow, ColG, QStringLiteral("3")));
    waitForRepricing();
    w.EstimateBook().recalc();
    ASSERT_DOUBLE_EQ(field(ClearLeafA1, "WPRForcedCoeff").toDouble(), 1.5);
    ASSERT_NE(taskSheet().number(ClearLeafA1Row, ColI), unforcedA1);

    // No: nothing changes.
    testsupport::Ui().expectBox(Text(3087), ui::vbNo);
    pressDelete(ClearBranchARow, ColG);
    EXPECT_DOUBLE_EQ(field(ClearLeafA1, "WPRForcedCoeff").toDouble(), 1.5);

    // Yes, asked once for the key press: every leaf of the branch released and priced again;
    // the leaf outside it keeps its coefficient.
    const qsizetype boxes = testsupport::Ui().shownBoxes().size();
    testsupport::Ui().expectBox(Text(3087), ui::vbYes);
    pressDelete(ClearBranchARow, ColG);
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), boxes + 1);
    EXPECT_TRUE(isNull(ClearLeafA1, "WPRForcedCoeff"));
    EXPECT_TRUE(isNull(ClearLeafA2a, "WPRForcedCoeff"));
    EXPECT_FALSE(field(ClearLeafA1, "WPRForcedMode").toBool());
    EXPECT_DOUBLE_EQ(field(ClearLeafB, "WPRForcedCoeff").toDouble(), 3);
    EXPECT_NEAR(taskSheet().number(ClearLeafA1Row, ColI), unforcedA1, 0.005);
    EXPECT_NE(taskSheet().format(ClearLeafA1Row, ColG).fill.foreground, sheet::Color(w.Options.ForcedCellsColor));
    EXPECT_TRUE(w.F1Book1(0)->isEnabled());
}

TEST_F(PosteCellClearTest, DeleteOnALeafCellEmptiesWhatItShows)
{
    openPriced(ClearTree);
    // A forced unit price under a forced selling price: refused; the selling price itself goes.
    ASSERT_TRUE(type(1, ClearLeafBRow, ColE, QStringLiteral("12")));
    ASSERT_TRUE(type(1, ClearLeafBRow, ColH, QStringLiteral("20")));
    testsupport::Ui().expectBox(Text(9472));
    pressDelete(ClearLeafBRow, ColE);
    EXPECT_FALSE(isNull(ClearLeafB, "WPRForcedPricePerUnit"));
    pressDelete(ClearLeafBRow, ColH);
    EXPECT_TRUE(isNull(ClearLeafB, "WPRForcedPricePerUnit"));
    EXPECT_FALSE(field(ClearLeafB, "WPRForcedMode").toBool());

    // Texts emptied in the record; quantities 0, the whole estimate's 1 with a message.
    pressDelete(ClearLeafBRow, ColA);
    EXPECT_EQ(field(ClearLeafB, "WPRLabel").toString().trimmed(), QString());
    EXPECT_EQ(taskSheet().text(ClearLeafBRow, ColA), QString());
    ASSERT_TRUE(type(1, ClearLeafBRow, ColC, QStringLiteral("m2")));
    pressDelete(ClearLeafBRow, ColC);
    EXPECT_EQ(field(ClearLeafB, "WPRUnit").toString().trimmed(), QString());
    pressDelete(ClearLeafBRow, ColD);
    EXPECT_DOUBLE_EQ(field(ClearLeafB, "WPRQuantity").toDouble(), 0);
    EXPECT_DOUBLE_EQ(taskSheet().number(ClearLeafBRow, ColD), 0);
    testsupport::Ui().expectBox(Text(4244));
    pressDelete(ClearRootRow, ColD);
    EXPECT_DOUBLE_EQ(field(tasks::RootKey, "WPRQuantity").toDouble(), 1);
    EXPECT_DOUBLE_EQ(taskSheet().number(ClearRootRow, ColD), 1);

    // A cell that shows nothing of the task.
    testsupport::Ui().expectBox(Text(1409));
    pressDelete(ClearLeafBRow, ColJ);
    EXPECT_EQ(taskSheet().text(ClearLeafBRow, ColJ), ClearLeafB);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(PosteCellClearTest, TheBordereauClearReleasesATaskPriceAndKeepsItsFormula)
{
    Poste& w = openPriced(ClearTree);
    const int line = bordereauRow(ClearLeafA1Row);
    ASSERT_TRUE(typeByKey(2, line, ColG, QStringLiteral("1.5")));
    ASSERT_DOUBLE_EQ(field(ClearLeafA1, "WPRForcedCoeff").toDouble(), 1.5);
    selectCell(2, line, ColG);
    w.Find<sheetcommands::BordereauPriceCommands>()->DeleteMnu_Click();
    EXPECT_TRUE(isNull(ClearLeafA1, "WPRForcedCoeff"));
    EXPECT_TRUE(sheetOf(2).hasFormula(line, ColG));

    // A quantity goes to 0 on the task sheet and in the record; the selling prices are due.
    selectCell(2, bordereauRow(ClearLeafBRow), ColD);
    w.Find<sheetcommands::BordereauPriceCommands>()->DeleteMnu_Click();
    EXPECT_DOUBLE_EQ(taskSheet().number(ClearLeafBRow, ColD), 0);
    EXPECT_DOUBLE_EQ(field(ClearLeafB, "WPRQuantity").toDouble(), 0);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
} // namespace estimatewindow::test
