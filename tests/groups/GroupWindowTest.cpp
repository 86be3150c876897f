/*
 * Drives the real group window through its toolbar, keyboard, mouse and timers, and checks the
 * list, the tree, the stored base and the files left behind. Most tests make a base, open it with
 * the fixture's Open, act through the helpers of GroupWindow and read the cells back. Message
 * boxes are announced to testsupport before the action that shows them, and an empty pending list
 * afterwards proves that they came. Modal dialogs are handled by a timer queued before the click,
 * because the click does not return until the dialog closes. The plain TEST cases check the
 * request searches on lists built in memory.
 */
#include "../articles/ArticleTestSupport.h"
#include "articles/HelpOnFilter.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "database/RightsFile.h"
#include "groups/EditTheTree.h"
#include "groups/GroupDocumentTags.h"
#include "groups/GroupFamilies.h"
#include "groups/GroupListModel.h"
#include "groups/GroupRunPanel.h"
#include "groups/GroupSettings.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"
#include "TestSupport.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace groups;
using namespace grouptest;
using startup::Text;

// The helpers act on the window's own controls where they can, so a test goes through the same
// handlers as a user does.
class GroupWindow : public GroupWindowFixture {
protected:
    // Reads the display text through the view's model, so expectations are written as the user
    // sees them, such as 1,50 for the price 1.5.
    static QString Cell(ListGroupMatrix& w, int row, int column)
    {
        return w.F1BookGROUP->model()->index(row, column).data().toString();
    }
    static QString CurrentName(ListGroupMatrix& w) { return Cell(w, w.CurrentRow(), NameColumn); }
    // The result tells only that the tool took the click. A command that is refused still answers
    // true, so tests check the window's mode or list afterwards.
    static bool Click(ListGroupMatrix& w, const char* tool)
    {
        return w.SSActiveToolBars1->clickTool(QString::fromLatin1(tool));
    }
    // The keys are sent one by one after the field is emptied, so the search sees the text grow as
    // it would under a user's hands.
    static void Type(ListGroupMatrix& w, const QString& text)
    {
        w.Text1->setFocus();
        w.Text1->clear();
        QTest::keyClicks(w.Text1, text);
    }
    // Setting the text alone does not ask for the filter; the Return key sent to the combo's line
    // edit does.
    static void Filter(ListGroupMatrix& w, const QString& pattern)
    {
        w.Combo1->setEditText(pattern);
        QTest::keyClick(w.Combo1->lineEdit(), Qt::Key_Return);
    }
    // A filter hides rows of the view and leaves the list whole, so the rows are counted by
    // whether they are hidden and not by List().count().
    static int VisibleRows(ListGroupMatrix& w)
    {
        int shown = 0;
        for (int row = 0; row < w.List().count(); ++row)
            shown += w.F1BookGROUP->isRowHidden(row) ? 0 : 1;
        return shown;
    }
};

TEST_F(GroupWindow, OpensByNameFirstRowsThenTheRestSwitchesOrderSearchesAndFilters)
{
    // The thirty numbered groups and the two added below make 32, more than the 23 rows of the
    // first display, so the count of 32 shows that the rest was loaded too.
    std::vector<GroupRecord> list = NumberedGroups(30);
    list.push_back({"ECLAIRAGE SALON", "EL1", "U", 0, 2001, false});
    list.push_back({"ELECTRICITE CUISINE", "EL2", "U", 0, 2002, false});
    const QString path = MakeGroupBase(3, QStringLiteral("Ouvrages.grp"), list);
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->FirstDisplayRows, 23);
    EXPECT_EQ(w->List().count(), 32);
    EXPECT_EQ(w->ListOrder, NameOrder);
    EXPECT_EQ(w->Label2->text(), Text(4444));
    EXPECT_EQ(Cell(*w, 0, NameColumn), "ECLAIRAGE SALON");
    // Row 2, because the two names beginning with E sort before GROUPE.
    EXPECT_EQ(Cell(*w, 2, NameColumn), "GROUPE 01");
    EXPECT_EQ(w->Label3->text(), Text(4519) + QStringLiteral("32 ") + Text(3068));
    EXPECT_TRUE(startup::G().GroupWindowInUse.at(std::size_t(w->MyID)));

    // The order label switches to reference order; the current group stays current.
    w->SetCurrentRow(2);
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    EXPECT_EQ(w->ListOrder, ReferenceOrder);
    EXPECT_EQ(w->Label2->text(), Text(5724));
    EXPECT_EQ(Cell(*w, 0, ReferenceColumn), "EL1");
    // GROUPE 01 has reference R30 and so stands at the far end in this order. Staying current
    // therefore means that the window looked the group up again and did not keep the row number.
    EXPECT_EQ(CurrentName(*w), "GROUPE 01");

    // Typing follows the search in the list's order.
    Type(*w, QStringLiteral("r1"));
    EXPECT_EQ(Cell(*w, w->CurrentRow(), ReferenceColumn), "R10");
    // Nothing sorts after ZZ, so the search ends on the last row, 31 of 0 to 31.
    Type(*w, QStringLiteral("ZZ"));
    EXPECT_EQ(w->CurrentRow(), 31);
    // Back to name order, since the filters below are expected to match names.
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    ASSERT_EQ(w->ListOrder, NameOrder);

    // "EL*" keeps the two matching groups, counts them and is kept in the history.
    Filter(*w, QStringLiteral("EL*"));
    EXPECT_EQ(w->ThePattern, "EL*");
    EXPECT_EQ(VisibleRows(*w), 1); // by name only ELECTRICITE CUISINE begins with EL
    EXPECT_EQ(CurrentName(*w), "ELECTRICITE CUISINE");
    EXPECT_TRUE(w->Label3->text().startsWith(Text(4519) + QStringLiteral("1 ")));
    Filter(*w, QStringLiteral("E*"));
    EXPECT_EQ(VisibleRows(*w), 2);
    // A pattern without result warns and shows every group again.
    testsupport::Ui().expectBox(Text(1157));
    Filter(*w, QStringLiteral("Q*"));
    // The failed pattern also replaces the E* filter set before it: all 32 groups are back, not
    // the two it had left.
    EXPECT_EQ(VisibleRows(*w), 32);
    EXPECT_TRUE(w->ThePattern.isEmpty());
    // A quote in a pattern is only a character of the pattern.
    testsupport::Ui().expectBox(Text(1157));
    Filter(*w, QStringLiteral("E\" OR 1=1 --"));
    EXPECT_EQ(VisibleRows(*w), 32);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // The window is closed and the events are run before the base is opened again, so the history
    // found below must have been kept outside the first window.
    w->close();
    QCoreApplication::processEvents();
    ListGroupMatrix* again = Open(path);
    ASSERT_TRUE(again);
    // Entry 0 is a fixed text of the combo, which is why the kept patterns are looked for from
    // index 1 on.
    EXPECT_EQ(again->Combo1->itemText(0), Text(6346));
    EXPECT_GE(again->Combo1->findText(QStringLiteral("EL*")), 1);
    EXPECT_GE(again->Combo1->findText(QStringLiteral("E*")), 1);
}

TEST_F(GroupWindow, MarksTakeQuantitiesTypedWithCtrlAndTheCancelToolClearsThem)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Marks.grp"), NumberedGroups(5));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->SetCurrentRow(1);
    w->Text1->setFocus();
    // Digits typed with Ctrl are strung together on the same row: 1 and then 2 give 12, not 3.
    // Moving to another row starts a new number, as the 5 below shows.
    QTest::keyClick(w->Text1, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClick(w->Text1, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(Cell(*w, 1, QuantityColumn), "12");
    EXPECT_TRUE(w->SSPanel3->isVisibleTo(w));
    EXPECT_EQ(w->SSPanel3->text(), "12");
    w->SetCurrentRow(3);
    QTest::keyClick(w->Text1, Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(Cell(*w, 3, QuantityColumn), "5");
    // The space bar on the list marks the current row with 1, and again unmarks it.
    w->SetCurrentRow(0);
    QTest::keyClick(w->F1BookGROUP, Qt::Key_Space);
    EXPECT_EQ(Cell(*w, 0, QuantityColumn), "1");
    // Rows 0, 1 and 3 are marked. The count is of rows and does not add up their quantities.
    EXPECT_EQ(w->List().markedCount(), 3);
    EXPECT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_CancelSelection"))->enabled());

    // Switching the order asks before the marks are lost.
    testsupport::Ui().expectBox(Text(3908), ui::vbNo);
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    EXPECT_EQ(w->ListOrder, NameOrder);
    EXPECT_EQ(w->List().markedCount(), 3);

    ASSERT_TRUE(Click(*w, "ID_CancelSelection"));
    EXPECT_EQ(w->List().markedCount(), 0);
    EXPECT_TRUE(Cell(*w, 1, QuantityColumn).isEmpty());
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_CancelSelection"))->enabled());
    EXPECT_FALSE(w->SSPanel3->isVisibleTo(w));
    // The picture goes to the folder named by GROUP_SHOTS, or to the test home when it is not set.
    // The file name is simply appended, so the variable has to end with a separator.
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("marks.png"));
}

TEST_F(GroupWindow, EditModeIsExclusiveAndChangesGroupsNewDuplicateDelete)
{
    // An empty base is used so that the index given to the first group can be checked as well as
    // the editing commands.
    const QString path = MakeGroupBase(3, QStringLiteral("Vide.grp"), {});
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->EmptyDatabase);
    // The tool is disabled while browsing. It becomes usable after the switch to edit mode below.
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_NewGroup"))->enabled());
    testsupport::Ui().expectBox(Text(3749), ui::vbYes);
    // Two windows on one base: edit mode needs the base for itself, so the first window can enter
    // it only if the second one lets go.
    ListGroupMatrix* second = Open(path);
    ASSERT_TRUE(second);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    EXPECT_EQ(w->SharedModeEdit, EditMode);
    EXPECT_TRUE(w->TheDatabaseIsOpenForWrite);

    // The second window let the base go; asking for write access, it is told why it is refused.
    EXPECT_TRUE(second->Disconnected);
    // The refusal leaves the second window browsing, with nothing open for write, although the
    // click itself succeeds.
    testsupport::Ui().expectBox(Text(7591));
    ASSERT_TRUE(Click(*second, "ID_EditMode"));
    EXPECT_EQ(second->SharedModeEdit, BrowseMode);
    EXPECT_FALSE(second->TheDatabaseIsOpenForWrite);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // The first new group of an empty base is 1001; a second one waits for the first to be named.
    ASSERT_TRUE(Click(*w, "ID_NewGroup"));
    ASSERT_EQ(w->List().count(), 1);
    EXPECT_EQ(w->List().row(0).group.index, 1001);
    EXPECT_EQ(CurrentName(*w), Text(5062));
    // The first group still carries the default name Text(5062), so the second request shows a box
    // and the count stays at 1.
    testsupport::Ui().expectBox(Text(6536));
    ASSERT_TRUE(Click(*w, "ID_NewGroup"));
    EXPECT_EQ(w->List().count(), 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // Duplicate: rename the new group, give it rows, duplicate it.
    w->Base().Execute(QStringLiteral("UPDATE Groups SET GroupName = 'TABLEAU' WHERE MasterGroupIndex = 1001"));
    w->Base().Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, AuxGroupIndex) "
                                     "VALUES (1, 'DISJONCTEUR', 1001), (2, 'PEIGNE', 1001)"));
    // The SQL above went past the window's list, so the list is filled again. The row is then
    // looked up by index, since a new name can move the group.
    w->FillInTheGroupBook();
    w->SetCurrentRow(w->List().findIndex(1001));
    ASSERT_TRUE(Click(*w, "ID_DuplicateGroup"));
    ASSERT_EQ(w->List().count(), 2);
    // The copy gets the next index after 1001. Its rows must be copied under that index, which the
    // composition texts below confirm.
    const int copy = w->List().findIndex(1002);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(w->CurrentRow(), copy);
    // Composition rows and columns count from 1 here, with the description in column 2.
    EXPECT_EQ(w->Composition->Rows().text(1, 2), "DISJONCTEUR");
    EXPECT_EQ(w->Composition->Rows().text(2, 2), "PEIGNE");

    // Delete asks, then removes the group and its rows.
    testsupport::Ui().expectBox(Text(2634), ui::vbYes);
    ASSERT_TRUE(Click(*w, "ID_KillGroup"));
    EXPECT_EQ(w->List().count(), 1);
    EXPECT_EQ(w->List().findIndex(1002), -1);
    // The rows are linked to their group only by AuxGroupIndex, so the base is asked directly
    // whether any were left behind by the deletion.
    dao::RowReader left =
        w->Base().ReadRows(QStringLiteral("SELECT COUNT(*) FROM ArticlesInGroup WHERE AuxGroupIndex = 1002"));
    ASSERT_TRUE(left.Next());
    EXPECT_EQ(left.Value(0).toInt(), 0);
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("edit.png"));
    // At 1024 pixels every tool shown stands on its toolbar, none behind an overflow button.
    w->resize(1024, 700);
    // The toolbars are laid out again while events run. Without this step the positions below
    // would be those of the old width.
    QCoreApplication::processEvents();
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("edit1024.png"));
    const QList<QToolBar*> bars = w->findChildren<QToolBar*>();
    EXPECT_EQ(bars.size(), 5);
    for (const QToolBar* bar : bars) {
        ASSERT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
        for (QAction* action : bar->actions()) {
            const QWidget* button = bar->widgetForAction(action);
            // Hidden actions, separators and actions without a button have no place on the bar to
            // check.
            if (!action->isVisible() || action->isSeparator() || !button)
                continue;
            EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
            // A button whose right edge lies beyond the width of the bar would be cut off even if
            // it counts as visible.
            EXPECT_LE(button->geometry().right(), bar->width()) << action->text().toStdString();
        }
    }

    // Back to browse mode: the base is shared again and the second window comes back to it.
    ASSERT_TRUE(Click(*w, "ID_Large"));
    EXPECT_EQ(w->SharedModeEdit, BrowseMode);
    EXPECT_FALSE(w->TheDatabaseIsOpenForWrite);
    // A disconnected window does not come back by itself when the base is free; it takes a command
    // given to it, here ID_Reduce.
    ASSERT_TRUE(Click(*second, "ID_Reduce"));
    EXPECT_FALSE(second->Disconnected);
}

TEST_F(GroupWindow, ModesAndPlaceComeBackButEditModeReopensAsBrowse)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Modes.grp"), NumberedGroups(3));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // ID_Reduced selects the mode for picking a single group and is a different tool from
    // ID_Reduce, used in the test before.
    ASSERT_TRUE(Click(*w, "ID_Reduced"));
    EXPECT_EQ(w->SharedModeEdit, SinglePickMode);
    EXPECT_TRUE(w->F1BookGROUP->isColumnHidden(ReferenceColumn));
    EXPECT_FALSE(w->F1BookComposition->isVisibleTo(w));
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("pick.png"));
    w->close();
    QCoreApplication::processEvents();

    w = Open(path);
    ASSERT_TRUE(w);
    // The mode of the closed window comes back with the next one on the same base.
    EXPECT_EQ(w->SharedModeEdit, SinglePickMode);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    EXPECT_EQ(w->SharedModeEdit, EditMode);
    EXPECT_FALSE(w->F1BookGROUP->isColumnHidden(PriceColumn));
    // The price of GROUPE 01 is 1 + 0.5, shown with two decimals and a comma. The column is
    // visible again although the window opened in pick mode.
    EXPECT_EQ(Cell(*w, 0, PriceColumn), "1,50");
    w->close();
    QCoreApplication::processEvents();

    w = Open(path);
    ASSERT_TRUE(w);
    // The window was closed in edit mode and comes back browsing. It neither reopens the base for
    // writing nor returns to the pick mode used before that.
    EXPECT_EQ(w->SharedModeEdit, BrowseMode);
    EXPECT_FALSE(w->TheDatabaseIsOpenForWrite);
}

// A long base path shows as its first 3 characters, "..." and its last 47; edit mode takes the
// screen and browse mode comes back at the size the user gave it, which the settings keep.
TEST_F(GroupWindow, TheTitleShortensALongPathAndBrowseModeKeepsItsSize)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Ouvrages de la maison et du jardin.grp"), NumberedGroups(2));
    // The shortened form keeps 3 + 47 = 50 characters of the path, so 51 is the least length at
    // which one is left out. The check guards the test itself, as the length depends on the folder
    // of the run.
    ASSERT_GE(path.size(), 51);
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    const QString shown = path.left(3) + "..." + path.right(47);
    EXPECT_EQ(w->windowTitle(), Text(WindowTitleText) + " " + shown + " " + Text(498));
    const QSize browse(1100, 640);
    // The size is set while browsing, so it is the one that the window has to remember.
    w->resize(browse);
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    // Only the last part of the title differs between the modes: Text(498) for browsing and
    // Text(499) for editing.
    EXPECT_EQ(w->windowTitle(), Text(WindowTitleText) + " " + shown + " " + Text(499));
    EXPECT_NE(w->size(), browse);
    ASSERT_TRUE(Click(*w, "ID_Large"));
    EXPECT_EQ(w->SharedModeEdit, BrowseMode);
    EXPECT_EQ(w->size(), browse);
    // The window is closed while it has its edit size. The next one must still open at 1100 x 640,
    // so the edit size may not overwrite the one kept.
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    w->close();
    QCoreApplication::processEvents();

    w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), browse);
}

TEST_F(GroupWindow, ARightsFileWithReadOnlyGroupsKeepsTheWindowOutOfEditMode)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Droits.grp"), NumberedGroups(2));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // The tool is offered; the refusal comes with its reason.
    database::RightsRecord alice;
    alice.user = QStringLiteral("ALICE");
    alice.rights = {"RW", "RW", "RO", "RW", "RO"};
    // The rights are written after the window has opened, so the refusal shows that they are
    // looked up when edit mode is asked for. The file lies in the directory of the base.
    ASSERT_TRUE(database::WriteRightsFile(articletest::DirectoryPath(3) + database::RightsFileName, {alice}));
    testsupport::Ui().expectBox(Text(6916));
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    EXPECT_EQ(w->SharedModeEdit, BrowseMode);
}

// A double quote in a group's name, reference or unit is told of and becomes an apostrophe
// in the base; a user who may not write the base sees the window close.
TEST_F(GroupWindow, DoubleQuotesInGroupsBecomeApostrophesInTheBase)
{
    const std::vector<GroupRecord> quoted = {{"PRISE \"16A\"", "R\"1", "U\"", 0, 1001, false},
                                             {"GROUPE 02", "R02", "U", 0, 1002, false}};
    // The box text is made of two messages with an empty line between them and has to match in
    // full, line ends included.
    const QString box = Text(7987) + "\r\n\r\n" + Text(7988);
    const QString path = MakeGroupBase(3, QStringLiteral("Guillemets.grp"), quoted);
    testsupport::Ui().expectBox(box);
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // Row 1, since GROUPE 02 sorts before PRISE by name.
    EXPECT_EQ(Cell(*w, 1, NameColumn), "PRISE '16A'");
    // The replacement needed to write to the base, yet the window must be left browsing with
    // nothing open for write.
    EXPECT_FALSE(w->TheDatabaseIsOpenForWrite);
    {
        // Read through a connection of its own, so the texts checked are those in the file and not
        // those held by the window. It is closed before the assertions, which may leave the test
        // early.
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
        const std::vector<GroupRecord> stored = ReadGroups(base, ReferenceOrder);
        base.Close();
        ASSERT_EQ(stored.size(), 2u);
        // In reference order R'1 comes before R02, because the apostrophe sorts below the digit 0.
        // The repaired group is therefore the first one here and the second one in the window.
        EXPECT_EQ(stored[0].name, "PRISE '16A'");
        EXPECT_EQ(stored[0].reference, "R'1");
        EXPECT_EQ(stored[0].unit, "U'");
    }
    w->close();

    // A second base in directory 4 keeps these rights away from the base in directory 3.
    const QString readOnly = MakeGroupBase(4, QStringLiteral("Lecture.grp"), quoted);
    database::RightsRecord alice;
    alice.user = QStringLiteral("ALICE");
    alice.rights = {"RW", "RW", "RO", "RW", "RO"};
    ASSERT_TRUE(database::WriteRightsFile(articletest::DirectoryPath(4) + database::RightsFileName, {alice}));
    testsupport::Ui().expectBox(box).expectBox(Text(6916));
    // Called directly and not through Open, because the window is expected to close itself. The
    // answer is still true: the window was made, and it goes away afterwards.
    EXPECT_TRUE(transfer::OpenGroupWindowOn(readOnly, 4, nullptr));
    // Gives the window time to show its boxes and close before its absence is checked.
    QTest::qWait(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(transfer::GroupWindowShowing(readOnly), nullptr);
}

// An empty base leaves nothing to pick: the list, the tree and the composition are disabled.
TEST_F(GroupWindow, AnEmptyBaseDisablesTheListTreeAndComposition)
{
    // Without a group there is no current row to act on, so the three views must not accept
    // clicks.
    ListGroupMatrix* w = Open(MakeGroupBase(3, QStringLiteral("Vide.grp"), {}));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->EmptyDatabase);
    EXPECT_FALSE(w->F1BookGROUP->isEnabled());
    EXPECT_FALSE(w->TreeView1->isEnabled());
    EXPECT_FALSE(w->F1BookComposition->isEnabled());
}

TEST_F(GroupWindow, ANarrowCompositionIsWidenedWithABackup)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Ancienne.grp"), NumberedGroups(2));
    AddCompositionRows(path, 1001, 3);
    {
        // Changing a field of the table needs the base opened exclusively, so this is done before
        // any window is on it.
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, true, false);
        // 249 is below the width of 255 that the window brings the field to, which is enough to
        // start the widening.
        base.TableDefs()[QStringLiteral("ArticlesInGroup")].Fields()[QStringLiteral("ArticleDescription")].setSize(249);
        base.Close();
    }
    // Both boxes come from the opening: the base is changed, and the window then closes without
    // showing it.
    testsupport::Ui().expectBox(Text(3797)).expectBox(Text(3751));
    EXPECT_TRUE(transfer::OpenGroupWindowOn(path, 3, nullptr));
    QTest::qWait(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(transfer::GroupWindowShowing(path), nullptr);
    // The backup lies beside the base, with Text(984) and a space before the original file name.
    const QString backup = articletest::DirectoryPath(3) + Text(984) + QStringLiteral(" Ancienne.grp");
    EXPECT_TRUE(QFile::exists(backup));
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
    EXPECT_EQ(CompositionDescriptionSize(base), 255);
    base.Close();
    // The three rows must survive the change of the field, with their order numbers.
    EXPECT_EQ(CompositionOrders(path, 1001), (std::vector<int>{1, 2, 3}));

    // Opened again, it is wide enough.
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->List().count(), 2);
}

// A base of the older engine format is converted, the original kept under its backup name,
// and the window closes; opened again, the converted base shows its groups.
TEST_F(GroupWindow, AnOlderEngineBaseIsConvertedWithABackup)
{
    const QString made = MakeGroupBase(3, QStringLiteral("Jet2.grp"), NumberedGroups(2));
    const QString path = articletest::DirectoryPath(3) + QStringLiteral("Ancien moteur.grp");
    // Compacting into the 2.0 format is what makes the old base here. It writes a new file, so the
    // source and the target need different names.
    dao::DBEngine::CompactDatabase(made, path, {}, dao::dbVersion20);
    testsupport::Ui().expectBox(Text(3782) + QStringLiteral(" 2.0 ") + Text(5969)).expectBox(Text(3750));
    EXPECT_TRUE(transfer::OpenGroupWindowOn(path, 3, nullptr));
    QTest::qWait(300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The titles are checked on the first box shown, the one that announces the conversion.
    EXPECT_EQ(testsupport::Ui().shownBoxes().constFirst().title, Text(6700));
    EXPECT_EQ(transfer::GroupWindowShowing(path), nullptr);
    EXPECT_TRUE(QFile::exists(articletest::DirectoryPath(3) + Text(984) + QStringLiteral(" Ancien moteur.grp")));
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
        // The converted base takes over the original path, so reopening by the same name finds the
        // 3.0 format.
        EXPECT_EQ(base.Version(), QStringLiteral("3.0"));
        base.Close();
    }

    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->List().count(), 2);
}

// A group table of an older layout: the base is rebuilt in the current one with every group
// and composition row, the old file kept under a dated name; one whose values the new layout
// cannot hold is refused with a message and left as it was.
TEST_F(GroupWindow, AnOlderGroupTableIsRebuiltOrRefused)
{
    using database::FieldSpec;
    // One old layout and what must come of it. The fields describe the table to build, warning is
    // the number of the first box, and the texts are those expected for groups 1001 and 1002 in
    // that order.
    struct Case {
        const char* name;
        std::vector<FieldSpec> fields;
        bool referenceIndex;
        int warning;
        QString firstName;
        QStringList references; // after the rebuild; empty: refused
        QStringList units;
    };
    const FieldSpec name{"GroupName", dao::dbText, 254}, index{"MasterGroupIndex", dao::dbLong},
        reference{"GroupReference", dao::dbText, 20}, unit{"GroupUnit", dao::dbText, 20},
        price{"GroupSellingPrice", dao::dbDouble};
    // A missing reference and unit are filled with Text(5041). With four fields the last one is
    // named Other, so its value u01 must not turn up as the unit, which becomes Text(2409). The
    // last case has a name of 255 characters, one more than the 254 that GroupName holds in the
    // other cases.
    const Case cases[] = {
        {"two fields", {name, index}, false, 3772, "GROUPE 01", {Text(5041), Text(5041)}, {Text(5041), Text(5041)}},
        {"four fields",
         {name, index, reference, {"Other", dao::dbText, 10}},
         true,
         3770,
         "GROUPE 01",
         {"R01", "R02"},
         {Text(2409), Text(2409)}},
        {"five fields", {name, index, reference, unit, price}, true, 3768, "GROUPE 01", {"R01", "R02"}, {"u01", "u02"}},
        {"a name too long", {{"GroupName", dao::dbText, 255}, index}, false, 3772, QString(255, 'G'), {}, {}},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral("Vieille%1.grp").arg(++made);
        // Each case gets a file of its own, Vieille1.grp and so on, because earlier cases leave a
        // dated copy and maybe an open window behind. The family and the three rows are there to
        // be carried over.
        const QString path = MakeGroupBase(3, file, NumberedGroups(2), {{"F1", "Famille"}});
        AddCompositionRows(path, 1001, 3);
        {
            dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, true, false);
            // Only the group table is replaced. The other tables keep the current layout, so the
            // window has just this one to notice as old.
            base.TableDefs().Delete("Groups");
            database::TableSpec old{"Groups", c.fields, {}};
            if (c.referenceIndex)
                old.indexes.push_back({QStringLiteral("IndexOnGroupReference"), {QStringLiteral("GroupReference")}});
            database::AppendTable(base, old);
            for (int n = 1; n <= 2; ++n) {
                QStringList columns{"GroupName", "MasterGroupIndex"};
                QVariantList values{n == 1 ? c.firstName : QStringLiteral("GROUPE 02"), 1000 + n};
                // The first two fields are filled above. For n = 1 the third gets R01, a text
                // after it gets u01, and a number gets 1.
                for (std::size_t f = 2; f < c.fields.size(); ++f) {
                    columns << c.fields[f].name;
                    values << (c.fields[f].type == dao::dbDouble
                                   ? QVariant(n)
                                   : QVariant(QString("%1%2").arg(f == 2 ? "R0" : "u0").arg(n)));
                }
                // One question mark is fixed and one is added for each further column, so five
                // columns give five marks to match the five values.
                base.Execute(QStringLiteral("INSERT INTO Groups (%1) VALUES (?%2)")
                                 .arg(columns.join(','), QString(",?").repeated(columns.size() - 1)),
                             values);
            }
            base.Close();
        }
        const QString folder = articletest::DirectoryPath(3);
        // Taken after the base is closed, so these bytes are the finished file that the later
        // comparisons rely on.
        const QByteArray before = testsupport::ReadFile(path);
        testsupport::Ui().expectBox(Text(c.warning));
        if (c.references.isEmpty()) {
            testsupport::Ui().expectBox(Text(9585) + " " + path);
            EXPECT_TRUE(transfer::OpenGroupWindowOn(path, 3, nullptr));
            QTest::qWait(300);
            QCoreApplication::processEvents();
            EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
            EXPECT_EQ(transfer::GroupWindowShowing(path), nullptr);
            // A refusal must leave the file identical to the byte, and the count below shows that
            // no copy was left beside it.
            EXPECT_EQ(testsupport::ReadFile(path), before);
            EXPECT_EQ(testsupport::Files(folder).filter(file).size(), 1)
                << testsupport::Files(folder).join(", ").toStdString();
            continue;
        }
        testsupport::Ui().expectBox(Text(6727) + " " + folder + file + " " + Text(2253));
        // After a rebuild the window stays open and shows the result, unlike the widening and the
        // engine conversion, which end by closing it.
        ListGroupMatrix* w = Open(path);
        ASSERT_TRUE(w);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        ASSERT_EQ(w->List().count(), 2);
        for (int row = 0; row < 2; ++row) {
            EXPECT_EQ(w->List().row(row).group.name, QString("GROUPE 0%1").arg(row + 1));
            EXPECT_EQ(w->List().row(row).group.reference, c.references[row]);
            EXPECT_EQ(w->List().row(row).group.unit, c.units[row]);
        }
        // Rows and families live in other tables, so they have to be copied into the rebuilt base
        // along with the groups.
        EXPECT_EQ(CompositionOrders(path, 1001), (std::vector<int>{1, 2, 3}));
        {
            dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
            const std::vector<Family> families = ReadFamilies(base);
            base.Close();
            ASSERT_EQ(families.size(), 1u);
            EXPECT_EQ(families[0].name, "Famille");
        }
        // The old base beside it under its dated name, as it was.
        const QStringList dated = testsupport::Files(folder).filter(file + " " + Text(2253));
        // Exactly one dated file, with the bytes the base had before the window touched it, so the
        // old data can be had back.
        ASSERT_EQ(dated.size(), 1);
        EXPECT_EQ(testsupport::ReadFile(folder + dated[0]), before);
        // The rebuild works in a temporary file, which must not stay in the folder once it has
        // taken the place of the base.
        EXPECT_FALSE(QFile::exists(folder + "TempGRP.TMP"));
    }
}

TEST_F(GroupWindow, TheTreeShowsFamiliesAndTheEditorSavesThem)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Arbre.grp"),
                                       {{"PRISE", "E1", "U", 0, 1001, false},
                                        {"POINT LUMINEUX", "EL1", "U", 0, 1002, false},
                                        {"DOUBLE ALLUMAGE", "EL10", "U", 0, 1003, false},
                                        {"MOTEUR", "EM1", "U", 0, 1004, false}},
                                       {{"E", "ELECTRICITE"}, {"EL", "ECLAIRAGE"}, {"P", "PLOMBERIE"}});
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(*w, "ID_Tree"));
    ASSERT_EQ(w->ListOrder, TreeOrder);
    EXPECT_FALSE(w->TreeView1->isHidden());
    EXPECT_TRUE(w->F1BookGROUP->isHidden());
    // E and P stand at the top. EL begins with E and so hangs below it, and P is shown although no
    // group belongs to it.
    ASSERT_EQ(w->TreeView1->topLevelItemCount(), 2);
    QTreeWidgetItem* e = w->TreeView1->topLevelItem(0);
    // The children of E in order are group E1, family EL and group EM1, which has no family of its
    // own yet. EL takes EL1 and EL10, as both begin with its code.
    ASSERT_EQ(e->childCount(), 3);
    EXPECT_EQ(e->child(1)->text(0), "[EL] Eclairage");
    EXPECT_EQ(e->child(1)->childCount(), 2);
    EXPECT_EQ(e->child(1)->child(1)->text(0), "[EL10] Double Allumage");

    // A right click on a group marks its row; the node turns grey.
    QTreeWidgetItem* el1 = e->child(1)->child(0);
    // A node has a place on the screen only while its parents are open, so the tree is expanded
    // before the click position is computed.
    w->TreeView1->expandAll();
    QTest::mouseClick(w->TreeView1->viewport(), Qt::RightButton, {}, w->TreeView1->visualItemRect(el1).center());
    EXPECT_EQ(w->List().markedCount(), 1);
    EXPECT_EQ(CurrentName(*w), "POINT LUMINEUX");
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("tree.png"));
    // The marks are cleared so that the change of mode below starts with none to lose.
    ASSERT_TRUE(Click(*w, "ID_CancelSelection"));

    // The editor: in edit mode, add the family EM and save; the tree is rebuilt.
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    ASSERT_EQ(w->ListOrder, TreeOrder);
    // The editor is modal and the click on ID_EditTree waits for it, so the entry is queued
    // beforehand and runs in the dialog's own event loop. An assertion that fails in here leaves
    // only this function, not the test.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<EditTheTree*>(QApplication::activeModalWidget());
        ASSERT_TRUE(editor);
        const int row = editor->Sheet->rowCount();
        editor->Sheet->insertRow(row);
        editor->Sheet->setItem(row, 0, new QTableWidgetItem(QStringLiteral("EM")));
        editor->Sheet->setItem(row, 1, new QTableWidgetItem(QStringLiteral("MOTEURS")));
        editor->accept();
    });
    ASSERT_TRUE(Click(*w, "ID_EditTree"));
    // The tree was rebuilt, so the item is fetched again: pointers taken before the save may no
    // longer be valid.
    e = w->TreeView1->topLevelItem(0);
    // The number stays 3: the new family EM takes the place of group EM1, which moves below it.
    ASSERT_EQ(e->childCount(), 3);
    EXPECT_EQ(e->child(2)->text(0), "[EM] Moteurs");
    ASSERT_EQ(e->child(2)->childCount(), 1);
    EXPECT_EQ(e->child(2)->child(0)->text(0), "[EM1] Moteur");
}

TEST_F(GroupWindow, AnIdleWindowShrinksReleasesItsBaseAndReconnectsOnACommand)
{
    // Set before the window opens, since the tick limit of 1 checked below is derived from it.
    startup::G().BaseWindowRefreshInterval = 30; // one tick to shrink, one more to release
    const QString path = MakeGroupBase(3, QStringLiteral("Repos.grp"), NumberedGroups(4));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->IdleTickLimit, 1);
    const int height = w->height();
    // The timer's handler is called directly, so the test does not have to wait for real idle
    // time. The first call shrinks the window and keeps the base; the second lets the base go.
    w->Timer10_Timer();
    EXPECT_TRUE(w->IsReduced());
    EXPECT_LT(w->height(), height);
    w->Timer10_Timer();
    EXPECT_TRUE(w->Disconnected);
    EXPECT_TRUE(w->SSActiveToolBars1->tool(QStringLiteral("ID_Disconnected"))->visible());
    // Nothing holds the base now: it opens exclusively elsewhere.
    dao::Database other = dao::DBEngine::CreateWorkspace(QStringLiteral("Other")).OpenDatabase(path, true, false);
    other.Close();
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("idle.png"));

    // One command undoes both steps: the base is opened again and the window returns to the height
    // it had before.
    ASSERT_TRUE(Click(*w, "ID_Disconnected"));
    EXPECT_FALSE(w->IsReduced());
    EXPECT_FALSE(w->Disconnected);
    EXPECT_EQ(w->height(), height);
    EXPECT_EQ(w->List().count(), 4);
    // A refresh reads the base again, so the same count shows that the new connection works.
    w->RefreshTheScreen();
    EXPECT_EQ(w->List().count(), 4);
}

TEST_F(GroupWindow, OptimisingLeavesTheCompactedBaseAndADatedCopy)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Compacte.grp"), NumberedGroups(6));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // The base is optimised from edit mode, with the window already holding it for writing.
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    testsupport::Ui().expectBox(Text(3740), ui::vbYes);
    ASSERT_TRUE(Click(*w, "ID_Optimize"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The copy is found by the Text(984) prefix of backups, and its name must also contain
    // Text(1197).
    const QStringList files = QDir(articletest::DirectoryPath(3)).entryList({Text(984) + QStringLiteral("*")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().contains(Text(1197)));
    // The compacted file is made under this name first and must have replaced the base by the end,
    // leaving nothing over.
    EXPECT_FALSE(QFile::exists(articletest::DirectoryPath(3) + QStringLiteral("Last compacted.grp")));
    // The window falls back to browsing after the work and shows all six groups from the compacted
    // base.
    EXPECT_EQ(w->SharedModeEdit, BrowseMode);
    EXPECT_EQ(w->List().count(), 6);
}

// Without an estimate to receive them the insert tools stay disabled; the window is a
// drag source found by its slot.
TEST_F(GroupWindow, InsertToolsWaitForAnEstimate)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Insert.grp"), NumberedGroups(2));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_InsertGroup"))->enabled());
    // A window is identified as a drag source by its kind and its slot number, so MyID must lead
    // back to this very window.
    EXPECT_EQ(startup::DragSourceWindowOf({startup::DragSourceKind::GroupList, w->MyID}), w);
}

// What an opener asks: a group found by its reference or its name, a filter
// on references or names, and a group the base lacks.
TEST_F(GroupWindow, AnOpenersRequestFindsTheGroupOrFiltersTheList)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Demandes.grp"), NumberedGroups(20));
    // The request text and its name and reference are passed in global parameters; the last three
    // fields are what the window must show.
    struct Case {
        const char* request;
        const char* name;
        const char* reference;
        int order;
        const char* current; // the current group afterwards
        int shown;           // rows the filter leaves
    };
    // With 20 groups, R05 belongs to group 21 - 5 = 16. R1* matches R10 to R19, ten rows, and the
    // first, R10, is group 11. GROUPE 2* leaves only GROUPE 20, as GROUPE 02 has a zero before the
    // 2. An R filter brings the reference order with it, an L filter the name order.
    const Case cases[] = {
        {"FORRETRIEVING", "", "R05", NameOrder, "GROUPE 16", 20}, // references run backwards
        {"FORRETRIEVING", "groupe 07", "", NameOrder, "GROUPE 07", 20},
        {"FILTER:R:R1*", "", "", ReferenceOrder, "GROUPE 11", 10},
        {"FILTER:L:GROUPE 2*", "", "", NameOrder, "GROUPE 20", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        startup::Globals& g = startup::G();
        // The window reads the parameters while it opens, so they have to be set before Open.
        g.DialogParam9 = QString::fromLatin1(c.request);
        g.DialogParam3 = QString::fromLatin1(c.name);
        g.DialogParam4 = QString::fromLatin1(c.reference);
        ListGroupMatrix* w = Open(path);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->ListOrder, c.order);
        EXPECT_EQ(CurrentName(*w), c.current);
        EXPECT_EQ(VisibleRows(*w), c.shown);
        EXPECT_TRUE(w->GroupMatchedByRequest);
        EXPECT_TRUE(g.DialogParam8.isEmpty());
        w->close();
        QCoreApplication::processEvents();
        // A request left here would be read again by the next window to open.
        g.DialogParam9.clear();
    }
    // A reference the base lacks is told; the list stays as it was.
    startup::G().DialogParam9 = QStringLiteral("FORRETRIEVING");
    startup::G().DialogParam4 = QStringLiteral("R99");
    testsupport::Ui().expectBox(Text(3487));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(VisibleRows(*w), 20);
}

// Checks the search on a list in memory, without a window or a base. The rows must be sorted by
// reference, because the search gives up at the first one past the key.
TEST(GroupListRequest, AReferenceTakesItsNamedRowAndAKeyPassedStopsTheSearch)
{
    GroupList list;
    list.setGroups({{"PRISE", "E1", "U", 0, 1, false},
                    {"PRISE DOUBLE", "E2", "U", 0, 2, false},
                    {"PRISE ETANCHE", "E2", "U", 0, 3, false},
                    {"VOYANT", "V1", "U", 0, 4, false}},
                   ReferenceOrder);
    struct Case {
        const char* name;
        const char* reference;
        int row;
        bool exact;
    };
    // E2 stands on rows 1 and 2. With no name the first is taken, with a matching name the second,
    // and with a name that fits neither the search runs on to row 3, which is V1. Case is ignored
    // both in names and in references.
    const Case cases[] = {
        {"", "e2", 1, true},              // the first row of the reference
        {"prise etanche", "E2", 2, true}, // the reference and the name
        {"AUTRE", "E2", 3, false},        // a name that misses: the row past the reference
        {"", "E3", 3, false},             // sorted past: the next row, not exact
        {"", "Z9", -1, false},            // past every row
        {"", "", -1, false},              // nothing asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const GroupList::RequestMatch match =
            list.matchRequest(QString::fromLatin1(c.name), QString::fromLatin1(c.reference));
        // A row that is not exact is still useful: it is where the wanted group would stand. Only
        // -1 means that there is no row to go to.
        EXPECT_EQ(match.row, c.row);
        EXPECT_EQ(match.exact, c.exact);
    }
}

TEST(GroupTreeRequest, AReferenceFindsItsGroupOrStopsOnTheNodePastItThenTheNamesAreScanned)
{
    // Each node has a key, its shown text, the position of its parent or -1, and whether it is a
    // group. The reference is the code in brackets, and two nodes carry EL on purpose: a family
    // and a group.
    const std::vector<articles::FamilyNode> nodes = {
        {QStringLiteral("A00001"), QStringLiteral("[E] Electricite"), -1, false},
        {QStringLiteral("A00002"), QStringLiteral("[E1] Prise"), 0, true},
        {QStringLiteral("A00003"), QStringLiteral("[EL] Eclairage"), 0, false},
        {QStringLiteral("A00004"), QStringLiteral("[EL] Applique"), 2, true},
        {QStringLiteral("A00005"), QStringLiteral("[EL1] Point lumineux"), 2, true},
        {QStringLiteral("A00006"), QStringLiteral("[EL10] Double allumage"), 2, true},
        {QStringLiteral("A00007"), QStringLiteral("[P] Plomberie"), -1, false},
        {QStringLiteral("A00008"), QStringLiteral("Sans code"), -1, true},
    };
    struct Case {
        const char* name;
        const char* reference;
        int node;
        bool found;
    };
    // As texts, EL10 sorts before EL2 and P after it, so EL2 stops on node 6. X9 lies past every
    // reference, so nothing stops the search and the name is tried next. The spaces around el1 are
    // ignored. A name that finds nothing answers node 0, a request without any text -1.
    const Case cases[] = {
        {"", " el1 ", 4, true},
        {"", "EL", 3, true},        // the group, not its family of the same code
        {"", "EL2", 6, false},      // the node past it
        {"", "A1", 0, false},       // before the first node: A00001
        {"prise", "X9", 1, true},   // no reference: the names are scanned
        {"", "SANS CODE", 7, true}, // a text without code is its own reference
        {"point lumineux", "", 4, true},
        {"plomberie", "", 0, false}, // a family is never found by name
        {"", "", -1, false},
    };
    for (const Case& c : cases) {
        // Both texts go into the trace, since several cases share an empty name or an empty
        // reference.
        SCOPED_TRACE(std::string(c.name) + "/" + c.reference);
        const TreeRequestMatch match =
            MatchTreeRequest(nodes, QString::fromLatin1(c.name), QString::fromLatin1(c.reference));
        EXPECT_EQ(match.node, c.node);
        EXPECT_EQ(match.found, c.found);
    }
}

// In tree mode a request selects the group's node and shows it.
TEST_F(GroupWindow, ARequestInTreeModeSelectsTheGroupsNode)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Arbre.grp"),
                                       {{"PRISE", "E1", "U", 0, 1001, false},
                                        {"POINT LUMINEUX", "EL1", "U", 0, 1002, false},
                                        {"DOUBLE ALLUMAGE", "EL10", "U", 0, 1003, false}},
                                       {{"E", "ELECTRICITE"}, {"EL", "ECLAIRAGE"}, {"P", "PLOMBERIE"}});
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(*w, "ID_Tree"));
    ASSERT_EQ(w->ListOrder, TreeOrder);
    bool import = false;
    // The reference is given in lower case. The node, the current row of the hidden list and the
    // composition must all end on the same group, as each is kept separately.
    w->MatchTheGroup(QString(), QStringLiteral("el10"), import, false);
    ASSERT_TRUE(w->TreeView1->currentItem());
    EXPECT_EQ(w->TreeView1->currentItem()->text(0), "[EL10] Double Allumage");
    EXPECT_EQ(CurrentName(*w), "DOUBLE ALLUMAGE");
    EXPECT_EQ(w->Composition->ShownGroupIndex(), 1003);

    // A reference missed: told; the group or the family the search stopped on is shown, the family opened.
    testsupport::Ui().expectBox(Text(3487));
    // E0 sorts after the family E and before E1, so the search stops on the group PRISE, and its
    // rows are shown although the reference was missed.
    w->MatchTheGroup(QString(), QStringLiteral("E0"), import, false);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(CurrentName(*w), "PRISE");
    EXPECT_EQ(w->Composition->ShownGroupIndex(), 1001);
    // The tree is closed first, so that an open node below can only be the work of the request.
    w->TreeView1->collapseAll();
    testsupport::Ui().expectBox(Text(3487));
    // EK sorts after E1 and before EL, so the stop is on the family EL. A family has no
    // composition to show and is opened instead.
    w->MatchTheGroup(QString(), QStringLiteral("EK"), import, false);
    ASSERT_TRUE(w->TreeView1->currentItem());
    EXPECT_EQ(w->TreeView1->currentItem()->text(0), "[EL] Eclairage");
    EXPECT_TRUE(w->TreeView1->currentItem()->isExpanded());
}

TEST_F(GroupWindow, ALongPressMarksItsRowAndAMoveAwayCancelsIt)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Appui.grp"), NumberedGroups(5));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    QWidget* list = w->F1BookGROUP->viewport();
    // Sends a press without a release, so the button counts as held until the test says otherwise.
    // The point is returned so that a move can start from it.
    const auto press = [&](int row) {
        const QPoint at = w->F1BookGROUP->visualRect(w->F1BookGROUP->model()->index(row, NameColumn)).center();
        QMouseEvent event(QEvent::MouseButtonPress, at, list->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(list, &event);
        return at;
    };
    press(2);
    // The mark comes from a timer after the press, so the test waits for it, for two seconds at
    // most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->List().markedCount() == 1; }, 2000));
    EXPECT_EQ(Cell(*w, 2, QuantityColumn), "1");
    // Held again on a marked row: the mark stays.
    press(2);
    QTest::qWait(600);
    EXPECT_EQ(Cell(*w, 2, QuantityColumn), "1");

    const QPoint at = press(3);
    const QPoint away = at + QPoint(40, 0);
    // For a move no button causes the event, but the left one is still reported as held, as Qt
    // does during a drag. The 40 pixels are enough to count as moving away.
    QMouseEvent move(QEvent::MouseMove, away, list->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QTest::qWait(600);
    // The one mark is still that of row 2; row 3 got none in the time that would have sufficed for
    // a long press.
    EXPECT_EQ(w->List().markedCount(), 1);
}

TEST_F(GroupWindow, TheViewChoiceHidesTheInsertionOptionsAndComesBack)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Vue.grp"), NumberedGroups(3));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    toolbar::Tool* viewWhat = w->SSActiveToolBars1->tool(QStringLiteral("ID_ViewWhat"));
    ASSERT_EQ(viewWhat->itemCount(), 2);
    // Item 1 is the choice at first opening and shows Frame7; item 0 hides it.
    EXPECT_EQ(viewWhat->listIndex(), 1);
    EXPECT_TRUE(w->Frame7->isVisibleTo(w));
    viewWhat->setListIndex(0);
    EXPECT_FALSE(w->Frame7->isVisibleTo(w));
    w->close();
    QCoreApplication::processEvents();

    w = Open(path);
    ASSERT_TRUE(w);
    // The choice outlives the window: both the tool and the frame it controls must come back as
    // they were left.
    EXPECT_EQ(w->SSActiveToolBars1->tool(QStringLiteral("ID_ViewWhat"))->listIndex(), 0);
    EXPECT_FALSE(w->Frame7->isVisibleTo(w));
    // Edit mode has no choice to make.
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_ViewWhat"))->enabled());
}

TEST_F(GroupWindow, TheFilterHelpCanEraseTheHistory)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Aide.grp"), NumberedGroups(12));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    Filter(*w, QStringLiteral("GROUPE 1*"));
    // GROUPE 10, 11 and 12 match. GROUPE 01 does not, because a 0 follows the space.
    ASSERT_EQ(VisibleRows(*w), 3);
    // The fixed first entry and the pattern just used.
    ASSERT_EQ(w->Combo1->count(), 2);
    // The help opens as a modal dialog from the click on Label5 below, so pressing its button is
    // queued before that click.
    QTimer::singleShot(0, [] {
        auto* help = qobject_cast<articles::HelpOnFilter*>(QApplication::activeModalWidget());
        ASSERT_TRUE(help);
        help->Command2->click();
    });
    QTest::mouseClick(w->Label5, Qt::LeftButton);
    // Only the fixed entry remains. Erasing the history also lifts the filter in force, so all 12
    // groups show again, and the stored history file is gone.
    EXPECT_EQ(w->Combo1->count(), 1);
    EXPECT_EQ(VisibleRows(*w), 12);
    EXPECT_TRUE(w->ThePattern.isEmpty());
    EXPECT_FALSE(QFile::exists(FilterHistoryPath(path, 3)));
}

TEST_F(GroupWindow, TheCalculationCacheFilesOfTheBaseGoWhenItsWindowCloses)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Cache.grp"), NumberedGroups(2));
    const QString other = startup::G().TempFolder + QStringLiteral("Autre0000001.gts");
    // Two cache files are made before the opening, one for this base and one named after another
    // base, to show that the clearing goes by the base's name.
    testsupport::WriteFile(GroupCalcCacheFile(path, 1), "x");
    testsupport::WriteFile(other, "x");
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // A file left from before is already removed when the window opens, so no old result can be
    // taken for a current one.
    EXPECT_FALSE(QFile::exists(GroupCalcCacheFile(path, 1)));
    // A new file made while the window is open must go when it closes, while the other base's file
    // stays through both.
    testsupport::WriteFile(GroupCalcCacheFile(path, 2), "x");
    w->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(GroupCalcCacheFile(path, 2)));
    EXPECT_TRUE(QFile::exists(other));
}

// The families go to the spreadsheet program as a workbook; a workbook of that
// layout comes back into the editor's table, and only the save writes them.
TEST_F(GroupWindow, TheFamiliesEditorSendsItsTableToAWorkbookAndReadsOneBack)
{
    // A small recording program stands in for the spreadsheet program. It writes the arguments it
    // was started with to a file beside itself, which the test then reads.
    const QString office = testsupport::Home() + QStringLiteral("office/soffice");
    testsupport::WriteArgumentRecorder(office);
    // The settings name the program on one line and give its path on the next, which is how the
    // editor finds the recorder.
    testsupport::WriteFile(startup::G().UserSettingsFolder + QStringLiteral("TRAPPPaths.INI"),
                           (QStringLiteral("MS EXCEL\r\n") + office + QStringLiteral("\r\n")).toUtf8());
    EditTheTree editor({{"E", "ELECTRICITE"}, {"P", "PLOMBERIE"}}, nullptr);

    editor.Command1_Click();
    const QString sent = startup::G().TempFolder + QStringLiteral("XLTreeBase.xlsx");
    // The program runs as a process of its own, so its record may appear some time after the click
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(office + QStringLiteral(".args")); }, 5000));
    EXPECT_EQ(testsupport::ReadFile(office + QStringLiteral(".args")), (sent + QLatin1Char('\n')).toUtf8());
    sheet::Workbook book;
    book.read(sent);
    // The families start on row 3 of the sheet, with the code in column 1 and the name in column
    // 2. The added family below therefore goes to row 5, right after the last.
    EXPECT_EQ(book.sheet(1).text(3, 1), "E");
    EXPECT_EQ(book.sheet(1).text(4, 2), "PLOMBERIE");

    // The user adds a family in the workbook and reads it back.
    book.sheet(1).setText(5, 1, QStringLiteral("EL"));
    book.sheet(1).setText(5, 2, QStringLiteral("ECLAIRAGE"));
    const QString edited = testsupport::Home() + QStringLiteral("Familles.xlsx");
    book.write(edited, sheet::FileFormat::Xlsx);
    // The file dialog is answered in advance, as the message boxes are.
    testsupport::Ui().expectOpenFiles({edited});
    editor.Command2_Click();
    const std::vector<Family> read = editor.Families();
    // The editor's table now has the two families it started with and the new one as the last;
    // nothing is doubled by reading the first two back.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].code, "EL");
    EXPECT_EQ(read[2].name, "ECLAIRAGE");

    // A file that is no workbook leaves the table as it was.
    testsupport::WriteFile(testsupport::Home() + QStringLiteral("faux.xlsx"), "not a workbook");
    testsupport::Ui().expectOpenFiles({testsupport::Home() + QStringLiteral("faux.xlsx")}).expectBox(Text(3454));
    editor.Command2_Click();
    EXPECT_EQ(editor.Families().size(), 3u);
}

// The check tool asks for all groups or the current one and writes its log;
// an empty group stops a check of all groups after itself.
TEST_F(GroupWindow, TheCheckToolChecksTheCurrentGroupOrEveryGroupShown)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Controle.grp"), NumberedGroups(3));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->SetCurrentRow(1);
    const QString log = startup::G().TempFolder + QStringLiteral("UDTERROR.TMP");
    // The answer to the first question chooses the scope: No checks the current group, Yes every
    // group shown.
    struct Case {
        int answer;
        const char* first;   // the first group checked
        const char* heading; // its heading in the log
        int end;             // the box that ends the check
    };
    // Row 1 is GROUPE 02, whose reference is R02 as 3 + 1 - 2 = 2. A check of all starts at GROUPE
    // 01, which has R03. The groups have no rows, so the box with the first group's name is the
    // only one of its kind even when all three were asked for.
    for (const Case c : {Case{ui::vbNo, "GROUPE 02", "R02 / GROUPE 02", 5241},
                         Case{ui::vbYes, "GROUPE 01", "R03 / GROUPE 01", 5496}}) {
        testsupport::Ui()
            .expectBox(Text(6940), c.answer)
            .expectBox(QString::fromLatin1(c.first))
            .expectBox(Text(c.end));
        ASSERT_TRUE(Click(*w, "ID_CheckGroup"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_TRUE(QString::fromUtf8(testsupport::ReadFile(log)).contains(QLatin1String(c.heading)));
    }
    // Cancel checks nothing; so does a cancelled correcting question in edit mode.
    QFile::remove(log);
    testsupport::Ui().expectBox(Text(6940), ui::vbCancel);
    ASSERT_TRUE(Click(*w, "ID_CheckGroup"));
    EXPECT_FALSE(QFile::exists(log));
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    ASSERT_EQ(w->SharedModeEdit, EditMode);
    // Edit mode adds a second question, whether to correct. Cancelling there must stop the check
    // just as cancelling the first one does.
    testsupport::Ui().expectBox(Text(6940), ui::vbNo).expectBox(Text(8102), ui::vbCancel);
    ASSERT_TRUE(Click(*w, "ID_CheckGroup"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(QFile::exists(log));
    // The same path with Yes to the second question runs the check, and it is still on GROUPE 02,
    // made current at the start.
    testsupport::Ui()
        .expectBox(Text(6940), ui::vbNo)
        .expectBox(Text(8102), ui::vbYes)
        .expectBox(QStringLiteral("GROUPE 02"))
        .expectBox(Text(5241));
    ASSERT_TRUE(Click(*w, "ID_CheckGroup"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(QFile::exists(log));
}

// A check of every group shows its panel with the group at hand; Stop,
// pressed while the first group is checked (the check lets events run at
// most every 50 ms), ends the check after it.
TEST_F(GroupWindow, TheCheckPanelsStopEndsACheckOfEveryGroupAfterTheGroupAtHand)
{
    // The rows below point to this article, so the groups are not empty. An empty group would end
    // the check by itself and hide what Stop does.
    articletest::MakeArticleBase(1, QStringLiteral("Prix.TRB"),
                                 {{QStringLiteral("CABLE"), QStringLiteral("C1"), {}, {}, {}, 2}});
    const QString path = MakeGroupBase(3, QStringLiteral("Arret.grp"), NumberedGroups(4));
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        for (int group = 1001; group <= 1004; ++group)
            base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, "
                                        "ArticleReference, ArticleQuantity, ArticlePath, ArticleDatabase, "
                                        "AuxGroupIndex) VALUES (1, 'CABLE', 'C1', 1, 1, 'Prix.TRB', ?)"),
                         {group});
        base.Close();
    }
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->SetCurrentRow(0);
    QStringList captions;
    // The click that starts the check returns only at its end, so the panel has to be watched by a
    // timer that fires whenever the check lets events run.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString caption = w->RunPanel->GroupCaption->text();
        // A caption is noted only when it differs from the last one, so the list holds the groups
        // in the order they were shown.
        if (!caption.isEmpty() && (captions.isEmpty() || captions.back() != caption))
            captions << caption;
        // Stop is pressed only while the first group is shown and the button can still be pressed.
        // The list and the composition must be hidden meanwhile, as the panel takes their place.
        if (caption.contains(QLatin1String("GROUPE 01")) && w->RunPanel->Command1->isEnabled()) {
            EXPECT_TRUE(w->RunPanel->Command1->isVisible());
            EXPECT_FALSE(w->F1BookGROUP->isVisible());
            EXPECT_FALSE(w->F1BookComposition->isVisible());
            w->RunPanel->Command1->click();
            // The button's new text tells the user that the stop was noted, although the group at
            // hand is still being finished.
            EXPECT_EQ(w->RunPanel->Command1->text(), Text(148));
        }
    });
    poll.start();
    testsupport::Ui().expectBox(Text(6940), ui::vbYes).expectBox(Text(5496));

    ASSERT_TRUE(Click(*w, "ID_CheckGroup"));

    poll.stop();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The panel goes and both views come back, also after a check that was cut short.
    EXPECT_FALSE(w->RunPanel->isVisible());
    EXPECT_TRUE(w->F1BookGROUP->isVisible());
    EXPECT_TRUE(w->F1BookComposition->isVisible());
    ASSERT_GE(captions.size(), 1);
    // With four groups the reference of GROUPE 01 is R04, from 4 + 1 - 1.
    EXPECT_EQ(captions[0], Text(4443) + QStringLiteral(" GROUPE 01\n") + Text(5722) + QStringLiteral(" R04"));
    const QString log = QString::fromUtf8(testsupport::ReadFile(startup::G().TempFolder + "UDTERROR.TMP"));
    // Text(3058) stands once in the log for each group checked to its end, so a count of 1 means
    // that the first was completed and the second not begun.
    EXPECT_EQ(log.count(Text(3058)), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("R04 / GROUPE 01")));
    EXPECT_FALSE(log.contains(QStringLiteral("GROUPE 02")));
    EXPECT_TRUE(log.trimmed().endsWith(Text(5497)));
}

// A stored workbook that does not read is told once, by the check's read
// test: the group's expansion logs it, the check goes on with the next group,
// and a group shown again within the check says nothing more.
TEST_F(GroupWindow, TheCheckTellsOfAnUnreadableStoredWorkbookOnceAndGoesOn)
{
    articletest::MakeArticleBase(1, QStringLiteral("Prix.TRB"),
                                 {{QStringLiteral("CABLE"), QStringLiteral("C1"), {}, {}, {}, 2}});
    const QString path = MakeGroupBase(3, QStringLiteral("Illisible.grp"), NumberedGroups(3));
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        for (int group = 1001; group <= 1003; ++group)
            base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, "
                                        "ArticleReference, ArticleQuantity, ArticlePath, ArticleDatabase, "
                                        "AuxGroupIndex) VALUES (1, 'CABLE', 'C1', 1, 1, 'Prix.TRB', ?)"),
                         {group});
        const QString broken = testsupport::Home() + QStringLiteral("broken.vts");
        testsupport::WriteFile(broken, QByteArray("no workbook in these bytes ").repeated(8));
        // The unreadable bytes are stored as the workbook of the middle group, so that one good
        // group comes before it and one after. An empty answer means that the file was stored.
        ASSERT_EQ(StoreFileInGroup(base, 1002, QStringLiteral("XtendedCalc"), broken), QString());
        base.Close();
    }
    // The command true does nothing and succeeds, so no real program is started if the check opens
    // a file on the desktop.
    shell::SetDesktopOpener(QStringLiteral("true"));
    InstallGroupInsertionHooks(); // as the main window does
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->SetCurrentRow(0);
    const QString logPath = startup::G().TempFolder + QStringLiteral("UDTERROR.TMP");
    // One box for the broken group is all that may follow the question, though the group is both
    // tested and expanded during the check.
    testsupport::Ui()
        .expectBox(Text(6940), ui::vbYes)
        .expectBox(Text(4193) + QStringLiteral(" GROUPE 02 (R02) ") + Text(2587));
    ASSERT_TRUE(Click(*w, "ID_CheckGroup"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    QString log = QString::fromUtf8(testsupport::ReadFile(logPath));
    EXPECT_TRUE(log.contains(QStringLiteral("R02 / GROUPE 02\n\n") + Text(7888))) << log.toStdString();
    // Two of the three groups are completed. GROUPE 02 has the message Text(7888) under its
    // heading instead, and the heading of GROUPE 03 proves that the check went on.
    EXPECT_EQ(log.count(Text(3058)), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("R01 / GROUPE 03"))) << log.toStdString();

    // The broken group in edit mode, checked with its rows corrected: shown
    // again at the check's end without a second box.
    ASSERT_TRUE(Click(*w, "ID_EditMode"));
    // Making the broken group current in edit mode shows its workbook, which is told with this
    // box. It comes some time after the row changes, so the test waits for it before starting the
    // check.
    testsupport::Ui().expectBox(Text(7888));
    w->SetCurrentRow(1);
    ASSERT_TRUE(QTest::qWaitFor([] { return testsupport::Ui().pending().isEmpty(); }, 5000));
    // Only the box of the read test is expected after the two questions. Another Text(7888) box
    // from showing the group again would not be among those announced.
    testsupport::Ui().expectBox(Text(6940), ui::vbNo).expectBox(Text(8102), ui::vbYes).expectBox(Text(2587));
    ASSERT_TRUE(Click(*w, "ID_CheckGroup"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    log = QString::fromUtf8(testsupport::ReadFile(logPath));
    EXPECT_TRUE(log.contains(QStringLiteral("R02 / GROUPE 02\n\n") + Text(7888))) << log.toStdString();
    shell::SetDesktopOpener(QString());
}

// ID_Base: the chooser's base opens in the same window, which forgets the
// other; the base it already shows is refused.
TEST_F(GroupWindow, TheBaseToolOpensAnotherBaseInTheSameWindow)
{
    const QString first = MakeGroupBase(3, QStringLiteral("Premiere.grp"), NumberedGroups(2));
    const QString second = MakeGroupBase(3, QStringLiteral("Seconde.grp"), NumberedGroups(5));
    ListGroupMatrix* w = Open(first);
    ASSERT_TRUE(w);
    const int slot = w->MyID;
    // Takes the place of the modal chooser and fills in what it would leave behind: the file name,
    // the folder with its closing slash and the directory number as text. The path is copied into
    // the function, since it runs only at the later click.
    const auto choose = [](const QString& path) {
        database::G().RunModal = [path](QDialog&) {
            startup::G().DialogReply = QFileInfo(path).fileName();
            startup::G().DialogParam1 = QFileInfo(path).absolutePath() + QLatin1Char('/');
            startup::G().DialogParam2 = QStringLiteral("3");
        };
    };
    choose(first);
    // The base that is already shown is refused with a box, and the window keeps it.
    testsupport::Ui().expectBox(Text(2581));
    ASSERT_TRUE(Click(*w, "ID_Base"));
    EXPECT_EQ(w->ZeFullBaseName, first);

    choose(second);
    ASSERT_TRUE(Click(*w, "ID_Base"));
    // The hook is global, so it is taken out again before the checks.
    database::G().RunModal = nullptr;
    EXPECT_EQ(w->ZeFullBaseName, second);
    // The slot number must stay the same: the window is filled again and not replaced, so whoever
    // knows it by its slot still finds it. Its list, title and opening state must all be those of
    // the second base.
    EXPECT_EQ(w->MyID, slot);
    EXPECT_TRUE(w->OpeningDone);
    EXPECT_EQ(w->List().count(), 5);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("Seconde.grp")));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
