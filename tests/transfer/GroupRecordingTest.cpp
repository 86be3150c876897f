/*
 * Checks how a user names a group and how lines of a minute are then recorded under that name. The
 * dialog tests hand proposals to NewGroup through the startup globals and read its answers back
 * from the same globals. The recording tests go through RecordLinesAsGroup, whose modal step is
 * replaced by a callback that fills in and accepts the dialog at once. Results are read back from
 * the group base on disk, and message boxes must be announced before the call that raises them.
 */
#include "GroupFixture.h"

#include "transfer/GroupRecording.h"
#include "transfer/NewGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace grouptest;
using startup::Text;

const QString GroupBase = QStringLiteral("Groupes.GRP");

// Prepares a base with two groups and the proposal of a caller that already points at the second
// one. DialogParam3 to DialogParam5 fill the three text boxes and DialogParam6 gives the base to
// list.
class NewGroupDialog : public GroupFixture {
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        makeGroupBase(2, GroupBase);
        addGroup(2, GroupBase, 1, "Mur", "M1", {});
        addGroup(2, GroupBase, 2, "Porte", "P1", {});
        startup::Globals& g = startup::G();
        g.DialogParam2 = Text(2406);
        g.DialogParam3 = QStringLiteral("Porte");
        g.DialogParam4 = QStringLiteral("P1");
        g.DialogParam5 = QStringLiteral("M2");
        g.DialogParam6 = folder(2) + GroupBase;
        g.DialogValue8 = 0;
    }
};

TEST_F(NewGroupDialog, KeepsTheCallersProposalAndSelectsItsGroup)
{
    transfer::NewGroup dialog(nullptr, {2, 3}, 3, true);
    ASSERT_TRUE(dialog.ListGroups());

    EXPECT_EQ(dialog.F1Book1->rowCount(), 2);
    // Rows count from 0, so 1 is "Porte", the group proposed in DialogParam3.
    EXPECT_EQ(dialog.F1Book1->currentRow(), 1);
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("Porte"));
    EXPECT_EQ(dialog.Text2->text(), QStringLiteral("P1"));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("M2"));
    // The dialog is never shown, so isVisible() would be false; isVisibleTo() tells whether the
    // list would appear along with its dialog.
    EXPECT_TRUE(dialog.Combo1->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.Combo1->currentText().right(1), QStringLiteral("3"));
    dialog.grab().save(testsupport::Home() + QStringLiteral("NewGroup.png"));
}

TEST_F(NewGroupDialog, AnswersThroughTheDialogValues)
{
    transfer::NewGroup dialog(nullptr, {2, 3}, 2, true);
    ASSERT_TRUE(dialog.ListGroups());
    // Double quotes are expected to come back as apostrophes in DialogParam3.
    dialog.Text1->setText(QStringLiteral("Cloison \"BA13\""));
    dialog.Text4->clear();
    // Typed key by key because setText() sends no key events. The second comma must be dropped and
    // the first become the local separator, so "12,,5" ends as 12.5 in DialogValue8.
    QTest::keyClicks(dialog.Text4, QStringLiteral("12,,5"));
    // Levels 2 and 3 were offered, and index 2 gives "3": one entry stands before the levels in
    // the list.
    dialog.Combo1->setCurrentIndex(2);
    dialog.Command1->click();

    const startup::Globals& g = startup::G();
    EXPECT_EQ(dialog.Text4->text(), QStringLiteral("12") + g.DecimalSeparator + QStringLiteral("5"));
    EXPECT_EQ(g.DialogParam2, QString());
    EXPECT_EQ(g.DialogParam3, QStringLiteral("Cloison 'BA13'"));
    EXPECT_EQ(g.DialogParam10, QStringLiteral("3"));
    EXPECT_EQ(g.DialogValue8, 12.5);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(NewGroupDialog, CancelAndEmptyNamesAreRefused)
{
    transfer::NewGroup dialog(nullptr, {}, 0, false);
    ASSERT_TRUE(dialog.ListGroups());
    dialog.Text1->clear();
    dialog.Text2->clear();
    // An empty name raises this box and leaves the dialog unaccepted; the Command2 click then
    // answers "CANCELED" in DialogParam2.
    testsupport::Ui().expectBox(Text(3169));
    dialog.Command1->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.Command2->click();
    EXPECT_EQ(startup::G().DialogParam2, QStringLiteral("CANCELED"));
}

class GroupRecording : public GroupFixture {
protected:
    // The highest key in the base, so a newly recorded group is expected to get 8.
    static constexpr long OtherGroup = 7;

    void SetUp() override
    {
        GroupFixture::SetUp();
        makeGroupBase(2, GroupBase);
        addGroup(2, GroupBase, OtherGroup, "Mur", "M1", {{1, "Old", "O1", 1, "Base.TRB"}});
        startup::G().CurrentUserName = QStringLiteral("Martine");
    }

    // Builds a request for three lines, of which the last has no base of origin. `level` is an
    // index in the dialog's level list: 0 keeps lines of both levels, 2 only those of level 2.
    transfer::GroupRecordingRequest request(const QString& name, int level = 0)
    {
        transfer::GroupRecordingRequest r;
        r.basePath = folder(2) + GroupBase;
        r.directory = 2;
        r.structureShown = true;
        r.levels = {1, 2};
        r.defaults = {name, QString(), QStringLiteral("U")};
        r.lines = {{"Câble", "C1", "", "", "", 12.5, "01 - Electricite.TRB", 2},
                   {"Gaine", "G1", "", "", "", 3, "01 - Electricite.TRB", 1},
                   {"Sans origine", "S1", "", "", "", 1, "", 2}};
        // Takes the place of the dialog's event loop. `level` is captured by value because the
        // callback runs after this function has returned, and the cast relies on the dialog being
        // a NewGroup.
        r.runModal = [level](QDialog& dialog) {
            auto& d = static_cast<transfer::NewGroup&>(dialog);
            d.ListGroups();
            d.Combo1->setCurrentIndex(level);
            d.Command1->click();
        };
        return r;
    }

    // Reads a group's rows in order through its own opening of the base. For recorded groups it
    // also checks that "01 - Electricite.TRB" was split into directory 1 and the bare file name.
    std::vector<std::pair<QString, double>> rowsOf(long key)
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder(2) + GroupBase);
        dao::Recordset rows = base.OpenRecordset(
            QStringLiteral("SELECT ArticleDescription, ArticleQuantity, ArticlePath, ArticleDatabase FROM "
                           "ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder"),
            {qlonglong(key)}, dao::dbOpenSnapshot);
        std::vector<std::pair<QString, double>> result;
        for (; !rows.EOF_(); rows.MoveNext()) {
            // The prepared group's row comes from Base.TRB, so the check on the origin does not
            // apply to it.
            if (key != OtherGroup) {
                EXPECT_EQ(rows(2).Value().toInt(), 1);
                EXPECT_EQ(rows(3).Value().toString(), QStringLiteral("Electricite.TRB"));
            }
            result.emplace_back(rows(0).Value().toString(), rows(1).Value().toDouble());
        }
        return result;
    }
};

TEST_F(GroupRecording, LinesWithAnOriginBecomeRowsOfANewKey)
{
    testsupport::Ui().expectBox(Text(5226), ui::vbYes);
    transfer::GroupRecordingRequest r = request(QStringLiteral("Cloison"));
    ASSERT_TRUE(transfer::PrecheckLinesForGroup(r.lines));

    const std::optional<long> key = transfer::RecordLinesAsGroup(r);

    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, 8);
    const std::vector<std::pair<QString, double>> expected = {{"Câble", 12.5}, {"Gaine", 3}};
    EXPECT_EQ(rowsOf(*key), expected);
    EXPECT_EQ(rowsOf(OtherGroup).size(), 1u) << "the other group keeps its rows";
}

TEST_F(GroupRecording, ALevelKeepsOnlyItsLinesAndAnExistingNameIsReplaced)
{
    testsupport::Ui().expectBox(Text(6518), ui::vbYes);

    // Only "Câble" passes: "Gaine" is of level 1, and the third line is of level 2 but has no
    // origin.
    const std::optional<long> key = transfer::RecordLinesAsGroup(request(QStringLiteral("Mur"), 2));

    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, 8);
    const std::vector<std::pair<QString, double>> expected = {{"Câble", 12.5}};
    EXPECT_EQ(rowsOf(*key), expected);
    EXPECT_TRUE(rowsOf(OtherGroup).empty()) << "the replaced group's rows are gone";
}

TEST_F(GroupRecording, AHeldLockNamesItsHolderAndWritesNothing)
{
    // A second lock object plays the other user. The box must carry the current user name in
    // capitals, since that is the name this lock was taken under.
    transfer::GroupBaseLock other;
    ASSERT_TRUE(other.Take(folder(2) + GroupBase));
    testsupport::Ui().expectBox(QStringLiteral("MARTINE"));

    EXPECT_FALSE(transfer::RecordLinesAsGroup(request(QStringLiteral("Cloison"))).has_value());
    // 8 is the key the group would have received, so no rows there shows that nothing was
    // recorded.
    EXPECT_EQ(rowsOf(8).size(), 0u);
}

} // namespace
