#include "estimatewindow/Poste.h"

#include "PosteFixture.h"

#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "estimate/tasks/PasteTree.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::Text;

class PosteEditTest : public test::PosteFixture {
protected:
    sheet::Sheet& sheet(int number) { return window_->EstimateBook().sheet(number); }
    // The bordereau row of the task at `position` (its column M on the task sheet).
    int bordereauRow(int position) { return int(sheet(1).number(position + 3, 13)); }
};

TEST_F(PosteEditTest, TheBillCheckFindsWhereTheWorkbookLeavesTheRecords)
{
    Poste& w = open(test::SmallTree);
    EXPECT_FALSE(w.Tasks().CheckBordereauMatchesTree(false)) << "a rebuilt workbook follows its records";

    // A task row carrying another key: the row is named in the message.
    const QString key = sheet(1).text(4, 10);
    sheet(1).setText(4, 10, QStringLiteral("0199000000000000"));
    EXPECT_TRUE(w.Tasks().CheckBordereauMatchesTree(true)) << "silent: no box";
    testsupport::Ui().expectBox(Text(4069));
    EXPECT_TRUE(w.Tasks().CheckBordereauMatchesTree(false));
    ASSERT_EQ(testsupport::Ui().shownBoxes().size(), 1);
    EXPECT_TRUE(testsupport::Ui().shownBoxes().back().prompt.contains(QStringLiteral("[ 1 - ")));
    sheet(1).setText(4, 10, key);
    EXPECT_FALSE(w.Tasks().CheckBordereauMatchesTree(true));

    // A leaf whose bordereau block lost its key (1.2), then a parent's own row (1): only leaves are searched.
    const int leafRow = bordereauRow(3);
    sheet(2).setText(leafRow, 10, QString());
    EXPECT_TRUE(w.Tasks().CheckBordereauMatchesTree(true));
    sheet(2).setText(leafRow, 10, QStringLiteral("0101020000000000"));
    EXPECT_FALSE(w.Tasks().CheckBordereauMatchesTree(true));
    sheet(2).setText(bordereauRow(1), 10, QStringLiteral("NODE"));
    EXPECT_FALSE(w.Tasks().CheckBordereauMatchesTree(true));
    // The check leaves the current task where it was.
    EXPECT_FALSE(w.RunningRecall);
}

TEST_F(PosteEditTest, AMinuteTotalReachesItsTaskRowAndTheTasksOfItsLink)
{
    // 1.1 is the master of link 7 (linked to itself), 2 is linked to it.
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Links"), test::SmallTree);
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordValue01 = 7, "
                                  "WPRBordText01 = '0101010000000000' WHERE WPRPosOnScreen IN (2, 4)"));
        db.Close();
    }
    Poste& w = open(path);
    ASSERT_EQ(sheet(1).number(7, 47), 7);
    double total = 25;
    bool wrong = false;
    w.Tasks().WriteValidDataInWPR(QStringLiteral("0101010000000000"), total, wrong);
    EXPECT_EQ(sheet(1).number(5, 5), 25);
    EXPECT_EQ(sheet(1).number(7, 5), 25) << "the linked task's row shows the new unit price";
    EXPECT_EQ(sheet(1).number(6, 5), 0);
    dao::Recordset r = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRPricePerUnit FROM WordProc WHERE WPRIndex = '0102000000000000'"), {},
        dao::dbOpenSnapshot);
    EXPECT_EQ(r(0).Value().toDouble(), 25);
    r.Close();
    EXPECT_FALSE(w.RunningRecall);
}

TEST_F(PosteEditTest, PasteTreeAsksThePlacement)
{
    Poste& w = open(test::SmallTree);
    tasks::PasteTree dialog(&w);
    EXPECT_EQ(dialog.windowTitle(), Text(1622));
    EXPECT_EQ(dialog.Label1->text(), Text(6815));
    EXPECT_EQ(dialog.Button[0]->text(), Text(309));
    EXPECT_EQ(dialog.Button[1]->text(), Text(4956));
    EXPECT_EQ(dialog.Button[2]->text(), Text(143));
    dialog.show();
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        dialog.grab().save(QStringLiteral("/tmp/PasteTree.png"));
    dialog.Button[1]->click();
    EXPECT_EQ(dialog.IndexForPaste(), tasks::PastePlacement::UnderTask);
    tasks::PasteTree closed(&w);
    closed.show();
    closed.reject(); // Esc or the close box
    EXPECT_EQ(closed.IndexForPaste(), tasks::PastePlacement::Nothing);
}

} // namespace
} // namespace estimatewindow
