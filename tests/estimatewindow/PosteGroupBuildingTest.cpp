/*
 * Runs the Tools item that builds groups from the estimate's branches, with a real group base and
 * article base on disk. The dialog is modal, so a function in RunModal takes its place and drives
 * it from inside the menu call; the groups are then read back from the base file. The second test
 * checks that prices awaiting recalculation stop the command before any dialog.
 */
#include "estimatewindow/Poste.h"

#include "database/ArticleDatabase.h"
#include "database/GroupDatabase.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/GrpAutoBuild.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

class PosteGroupBuildingTest : public test::PosteFixture {
protected:
    static constexpr qint16 BuildGroupsItem = 4; // the Tools item
};

TEST_F(PosteGroupBuildingTest, TheToolsItemBuildsAGroupPerBranchFromTheTaskSheet)
{
    Poste& w = open(test::SmallTree);
    const QString folder = testsupport::Home() + QStringLiteral("Bases1/");
    QDir().mkpath(folder);
    // The directory's number must agree with the '01 - ' of the lines' DatabaseSource and with the
    // 1 given to TakeBase.
    G().DatabaseDirectories[1] = folder;
    ASSERT_FALSE(database::CreateGroupDatabase(folder, QStringLiteral("Ouvrages.GRP"), true, false));
    ASSERT_FALSE(database::CreateArticleDatabase(folder, QStringLiteral("Lignes.TRB"), {}));
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE LineNumber > 0"));
    const char* const branches[] = {"0101010000000000", "0101020000000000", "0102000000000000"};
    // The texts typed in the task sheet name the groups.
    sheet::Sheet& taskSheet = w.Workbooks[0]->sheet(1);
    // A task at position p stands on row p + 3 of the task sheet, so \"Mur\" for position 2 goes
    // to row 5. Task 1 gets no text, as it has sub-tasks and no lines.
    for (const auto& [position, text] : {std::pair{2, "Mur"}, std::pair{3, "Cloison"}, std::pair{4, "Porte"}})
        taskSheet.setText(position + 3, 2, QLatin1String(text));
    for (const char* key : branches)
        w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, "
                                           "Quantity, TotalCost, DatabaseSource) VALUES (?, 1, 'Bloc', 'B20', 2, 12, "
                                           "'01 - Lignes.TRB')"),
                            {QLatin1String(key)});
    QStringList proposed;
    // Called while MnuToolsItem_Click is still running, so the locals captured by reference are
    // alive.
    database::G().RunModal = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<transfer::GrpAutoBuild&>(shown);
        dialog.TakeBase(transfer::GrpAutoBuild::GroupBox, folder, QStringLiteral("Ouvrages.GRP"), 1);
        dialog.TakeBase(transfer::GrpAutoBuild::RowArticleBox, folder, QStringLiteral("Lignes.TRB"), 1);
        dialog.StartWalk();
        // The walk stops at the first branch with its name proposed. BuildAll then takes the rest
        // without a further stop, hence a single entry in the list.
        proposed << dialog.GroupNameText->toPlainText();
        dialog.Command3[transfer::GrpAutoBuild::BuildAll]->click();
    };
    qint16 item = BuildGroupsItem;
    w.MnuToolsItem_Click(item);

    EXPECT_EQ(proposed, QStringList{QStringLiteral("Mur")});
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + QStringLiteral("Ouvrages.GRP"));
    dao::RowReader groups =
        base.ReadRows(QStringLiteral("SELECT GroupReference, GroupName FROM Groups ORDER BY GroupReference"));
    QStringList built;
    while (groups.Next())
        built << groups.Value(0).toString() + QLatin1Char(' ') + groups.Value(1).toString();
    base.Close();
    // The reference is the task's number and the name its text in the sheet. Task 1 yields no
    // group.
    EXPECT_EQ(built, (QStringList{"1.1 Mur", "1.2 Cloison", "2 Porte"}));
}

TEST_F(PosteGroupBuildingTest, PricesToRecalculateKeepTheDialogClosed)
{
    Poste& w = open(test::SmallTree);
    w.GlobalPVIsWrong = true;
    // Opening the dialog at all fails the test; the message box is the sole outcome wanted.
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "the dialog opened"; };
    testsupport::Ui().expectBox(Text(3996));
    qint16 item = BuildGroupsItem;
    w.MnuToolsItem_Click(item);
}

} // namespace
} // namespace estimatewindow
