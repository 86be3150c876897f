// The rights file: its 75-character records, the answer for the current user,
// and the rights window that shows and rewrites it.
#include "TestSupport.h"

#include "database/DatabasesRights.h"
#include "database/RightsFile.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>

using database::DatabasesRights;
using startup::Text;

namespace {

// Makes a folder of the test home directory 3 and Paul the current user. SetUp writes no rights
// file, so a test that needs one writes it itself.
class Rights : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testsupport::Home() + "bases3/";
        QDir().mkpath(folder_);
        startup::G().DatabaseDirectories[3] = folder_;
        startup::G().CurrentDatabaseDirectory = 3;
        startup::G().CurrentUserName = "Paul";
    }
    QString RightsPath() const { return folder_ + "TRRIGHTS.RGT"; }
    // One record as bytes: the name padded to 50 characters, then 25 characters of rights in five
    // slots of five. The caller must pass all 25, since the rights are not padded here, and a name
    // longer than 50 is not cut.
    QByteArray Record(const QString& user, const QString& rights) const
    {
        return (user.leftJustified(50, ' ') + rights).toLatin1();
    }
    QString folder_;
};

// Loads the window as a modal opening would, its timer fired.
std::unique_ptr<DatabasesRights> OpenWindow()
{
    auto window = std::make_unique<DatabasesRights>();
    window->Timer1_Timer();
    return window;
}

// The handler acts on the sheet's current cell, so row and column are set before the key is sent.
void PressKey(DatabasesRights& window, int row, int col, int key, int shift = 0)
{
    window.F1Book1->setRow(row);
    window.F1Book1->setCol(col);
    window.F1Book1_KeyDown(key, shift);
}

} // namespace

TEST_F(Rights, AccessRightOfTheCurrentUser)
{
    // Without a rights file the user has RW for these four kinds.
    for (const char* kind : {"DISCOUNTS", "ARTICLES", "GROUPS", "VIRTUAL"})
        EXPECT_EQ(database::GetDatabaseAccessRight(folder_, kind), "RW") << kind;

    // Names are compared case-blind and the first record found decides: Paul gets RO for DISCOUNTS
    // from the second record, though the third says RW. The right is returned in capitals, rwep as
    // RWEP, and the folder may come without its final slash.
    testsupport::WriteFile(RightsPath(), Record("JEAN", "RW   RW   RW   RW   RW   ") +
                                             Record("paul", "RO   rwep RW   RO   RO   ") +
                                             Record("PAUL", "RW   RW   RW   RW   RW   "));
    EXPECT_EQ(database::GetDatabaseAccessRight(folder_.chopped(1), "DISCOUNTS"), "RO");
    EXPECT_EQ(database::GetDatabaseAccessRight(folder_, "ARTICLES"), "RWEP");
    EXPECT_EQ(database::GetDatabaseAccessRight(folder_, "GROUPS"), "RW");
    EXPECT_EQ(database::GetDatabaseAccessRight(folder_, "OTHER"), "RO");

    // Once a file exists, a user it does not list has RO.
    startup::G().CurrentUserName = "Marie";
    EXPECT_EQ(database::GetDatabaseAccessRight(folder_, "GROUPS"), "RO");
}

TEST_F(Rights, RecordsRoundTripAsFixedLengthRecords)
{
    // The empty third right must be written as RW. The 60-character name must be cut to 50 and put
    // in capitals, or its record would outgrow the fixed length: two records give 2 * 75 = 150
    // bytes.
    std::vector<database::RightsRecord> records = {{"jean", {"RO", "RWEP", "", "RW", "RO"}},
                                                   {QString(60, 'x'), {"RW", "RW", "RW", "RW", "RW"}}};
    ASSERT_TRUE(database::WriteRightsFile(RightsPath(), records));
    const QByteArray bytes = testsupport::ReadFile(RightsPath());
    ASSERT_EQ(bytes.size(), 150);
    EXPECT_EQ(bytes.left(75), Record("JEAN", "RO   RWEP RW   RW   RO   "));
    EXPECT_EQ(bytes.mid(75, 50), QByteArray(50, 'X'));
    const auto read = database::ReadRightsFile(RightsPath());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].user, "JEAN");
    EXPECT_EQ((*read)[0].rights[2], "RW");
    EXPECT_EQ((*read)[1].user, QString(50, 'X'));
}

TEST_F(Rights, WindowWithoutFileProposesTheCurrentUser)
{
    auto window = OpenWindow();
    const sheet::Sheet& sheet = window->F1Book1->sheet();
    EXPECT_FALSE(window->RightsReadOnlyMode());
    EXPECT_EQ(sheet.text(6, 1), "PAUL");
    for (int col = 2; col <= 6; ++col)
        EXPECT_EQ(sheet.text(6, col), "RW");
    EXPECT_EQ(sheet.text(4, 3), Text(1241));
    EXPECT_EQ(window->windowTitle(), Text(2251) + " 03");
}

TEST_F(Rights, KeysCycleTheRightsAndSaveWritesTheFilledRows)
{
    auto window = OpenWindow();
    sheet::Sheet& sheet = window->F1Book1->sheet();
    // Articles cycle RW -> RO -> RWEP -> RW; the others RW <-> RO.
    const char* articleCycle[] = {"RO", "RWEP", "RW"};
    for (const char* expected : articleCycle) {
        PressKey(*window, 6, 3, ' ');
        EXPECT_EQ(sheet.text(6, 3), expected);
    }
    // A letter turns the right just as the space does, and so does a double-click. Delete leaves
    // RW in a rights cell; on a name cell it clears the name, which the end of this test relies
    // on.
    int key = 'A';
    PressKey(*window, 6, 2, key);
    EXPECT_EQ(sheet.text(6, 2), "RO");
    window->F1Book1_DblClick(6, 2);
    EXPECT_EQ(sheet.text(6, 2), "RW");
    PressKey(*window, 6, 4, ui::vbKeyDelete);
    EXPECT_EQ(sheet.text(6, 4), "RW");

    // Rows 6, 8 and 9 filled: three records in row order.
    sheet.setText(8, 1, " marie ");
    sheet.setText(9, 1, "luc");
    PressKey(*window, 9, 5, ' ');
    PressKey(*window, 6, 2, 'x');
    window->Command1_Click();
    const QByteArray bytes = testsupport::ReadFile(RightsPath());
    // Names are trimmed and put in capitals, and the unfilled row 7 gives no record. Row 9 had one
    // key in column 5, the fourth right, hence RO in its fourth slot.
    EXPECT_EQ(bytes, Record("PAUL", "RO   RW   RW   RW   RW   ") + Record("MARIE", "RW   RW   RW   RW   RW   ") +
                         Record("LUC", "RW   RW   RW   RO   RW   "));
    EXPECT_EQ(window->result(), QDialog::Accepted);

    // Every name blank: the file goes, everybody has RW.
    auto second = OpenWindow();
    // Reopened, the three records sit in rows 6 to 8: the gap at row 7 is gone.
    for (int row = 6; row <= 8; ++row)
        PressKey(*second, row, 1, ui::vbKeyDelete);
    second->Command1_Click();
    EXPECT_FALSE(QFile::exists(RightsPath()));
}

TEST_F(Rights, UserRemovingTheirOwnRightIsAskedFirst)
{
    auto window = OpenWindow();
    // Written after the window opened, so the window still proposes RW from having found no file,
    // and the unchanged bytes at the end prove that No stopped the save.
    testsupport::WriteFile(RightsPath(), Record("PAUL", "RW   RW   RW   RW   RW   "));
    PressKey(*window, 6, 6, ' ');
    testsupport::Ui().expectBox(Text(6855), ui::vbNo);
    window->Command1_Click();
    EXPECT_EQ(testsupport::ReadFile(RightsPath()), Record("PAUL", "RW   RW   RW   RW   RW   "));
    EXPECT_NE(window->result(), QDialog::Accepted);
}

TEST_F(Rights, UnlistedUserSeesTheWindowReadOnlyUnlessAdministrator)
{
    // The last slot decides whether the window can be edited. Paul has RO there in one record and
    // RW in the next, and the RW counts, whereas GetDatabaseAccessRight goes by the first record
    // of the user.
    testsupport::WriteFile(RightsPath(), Record("JEAN", "RW   RW   RW   RW   RO   ") +
                                             Record("PAUL", "RW   RW   RW   RW   RO   ") +
                                             Record("PAUL", "RW   RW   RW   RW   RW   "));
    auto editable = OpenWindow(); // the second record of Paul gives the right
    EXPECT_FALSE(editable->RightsReadOnlyMode());

    startup::G().CurrentUserName = "Marie";
    testsupport::Ui().expectBox(Text(6879));
    auto readOnly = OpenWindow();
    EXPECT_TRUE(readOnly->RightsReadOnlyMode());
    EXPECT_FALSE(readOnly->Command1->isEnabled());
    EXPECT_EQ(readOnly->F1Book1->sheet().text(6, 1), "JEAN");
    PressKey(*readOnly, 6, 2, ' ');
    EXPECT_EQ(readOnly->F1Book1->sheet().text(6, 2), "RW");

    // chief counts as administrator before the registry names one. Once BOSS is written there,
    // Boss is accepted, case-blind, and chief is treated as any unlisted user.
    startup::G().CurrentUserName = "chief";
    EXPECT_FALSE(OpenWindow()->RightsReadOnlyMode());
    startup::WriteRegistryString(startup::HKEY_LOCAL_MACHINE, "admintr\\rights", "Administrator", "BOSS");
    startup::G().CurrentUserName = "Boss";
    EXPECT_FALSE(OpenWindow()->RightsReadOnlyMode());
    startup::G().CurrentUserName = "chief";
    testsupport::Ui().expectBox(Text(6879));
    EXPECT_TRUE(OpenWindow()->RightsReadOnlyMode());
}

TEST_F(Rights, UnwritableDirectoryClosesTheWindow)
{
    startup::G().DatabaseDirectories[3] = testsupport::Home() + "missing/";
    testsupport::Ui().expectBox(Text(5808));
    auto window = OpenWindow();
    EXPECT_EQ(window->result(), QDialog::Rejected);
}
