// The task link tools and the transfer of positions into the minutes, on real
// estimate windows opened by the main window: what the records, the task sheet
// and the minutes hold after each, and after a save and a new opening.
#include "EstimateFilesFixture.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimate/bordereau/AutoLinks.h"
#include "estimate/bordereau/LinksList.h"
#include "estimate/calc/Simulations.h"
#include "estimate/minute/TransferMinutes.h"
#include "estimate/tasks/SelectTree.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "mainwindow/MainWindowStart.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/view/SheetViewLayout.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace mainwindowtest {
namespace {

using startup::Text;

// Root; 1 with 1.1 and 1.2; 2; 3 (task-sheet rows 3 to 8).
const QStringList Keys = {"0100000000000000", "0101000000000000", "0101010000000000",
                          "0101020000000000", "0102000000000000", "0103000000000000"};
// Index i ties together a key, its label and task-sheet row i + 3. Each level of a key takes two
// digits: 0101020000000000 reads 01 for the root, 01 for task 1 and 02 for its second child, so
// Keys[3] is 1.2 on row 6.
const QStringList Labels = {"", "1", "1.1", "1.2", "2", "3"};
// Each constant is the index in Keys plus 3. ParentRow is task 1, which has children and so gets
// no minute lines from Make.
constexpr int Row11 = 5, Row12 = 6, Row2 = 7, Row3 = 8, ParentRow = 4;

// Builds a small six-task estimate, drives it with tool and cell clicks, and reads the link state
// from three places: the WordProc record (Link), the minute lines (Lines) and the task sheet
// (LinkColumn). A link command has to keep the three in step, so the tests compare them together.
class TaskLinkCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTools();
        // ClickCell sends mouse events to pixel positions taken from the view's layout, so the
        // window is shown before a test clicks in it.
        frame->show();
    }
    // Each leaf has minute lines 0 to 2 ("<label> line <n>"; the window shows the label in the
    // header line 0); `prepare` may change the records.
    QString Make(const std::function<void(dao::Database&)>& prepare = {}, const QString& name = "Links")
    {
        // `prepare` runs last, once all tasks and minute lines are inserted, so its updates can
        // count on every record being there.
        return MakeEstimateDatabase(name, [&](dao::Database& db) {
            for (int i = 0; i < Keys.size(); ++i) {
                db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                           "VALUES (?, ?, ?, 'U', 1)",
                           {Keys[i], i, Labels[i]});
                const bool leaf = i > 1;
                for (int line = 0; leaf && line <= 2; ++line)
                    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity) VALUES (?, ?, ?, 1)",
                               {Keys[i], line, Labels[i] + QString(" line %1").arg(line)});
            }
            if (prepare)
                prepare(db);
        });
    }
    bool Click(const char* id) { return frame->SSToolBarsMDITR->clickTool(id); }
    bool Enabled(const char* id) { return frame->SSToolBarsMDITR->tool(id)->enabled(); }
    // A click of the left button on a cell of the sheet shown.
    static void ClickCell(estimatewindow::Poste& w, int row, int col = 2)
    {
        sheet::SheetView& view = *w.F1Book1(0);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.layout().cellRect(row, col, row, col).center());
    }
    static QStringList Lines(estimatewindow::Poste& w, const QString& key)
    {
        // The position in the list equals the line number only while the numbers run from 0
        // without a gap, as Make and LinkThree leave them.
        QStringList lines;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Description FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber", {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            lines << r(0).Value().toString();
        return lines;
    }
    // "number master mark" of a task's link fields.
    static QString Link(estimatewindow::Poste& w, const QString& key)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT WPRBordValue01, WPRBordText01, WPRBordText02 FROM WordProc WHERE WPRIndex = ?", {key},
            dao::dbOpenSnapshot);
        // An unlinked task gives "0", since trimmed() drops the blanks left by the two empty
        // texts; a linked one gives for example "4 0101010000000000 LINKED". The task must exist,
        // because the first record is read without testing for the end.
        return QString("%1 %2 %3")
            .arg(r(0).Value().toDouble())
            .arg(r(1).Value().toString(), r(2).Value().toString())
            .trimmed();
    }
    // Column AU (link numbers) of the task rows 3 to 8.
    static QList<double> LinkColumn(estimatewindow::Poste& w)
    {
        // Item i belongs to Keys[i], and 0 means not linked: {0, 0, 4, 0, 4, 4} says that 1.1, 2
        // and 3 share group 4. Column 47 is AU, 26 + 21.
        QList<double> numbers;
        for (int row = 3; row <= 8; ++row)
            numbers << w.EstimateBook().sheet(1).number(row, 47);
        return numbers;
    }
    // Links 1.1, 2 and 3 as one group in the records (1.1 the master), as a linking run leaves them.
    static void LinkThree(dao::Database& db)
    {
        // The group number is 4, not the 1 that a first linking run gives, so a test can tell this
        // old group from a new one.
        for (int i : {2, 4, 5})
            db.Execute("UPDATE WordProc SET WPRBordValue01 = 4, WPRBordText01 = ?, WPRBordText02 = 'LINKED' "
                       "WHERE WPRIndex = ?",
                       {Keys[2], Keys[i]});
        for (int i : {4, 5}) {
            db.Execute("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0", {Keys[i]});
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, 1, '')", {Keys[i]});
        }
    }
};

// The tool only starts a mode, held in CurrentlyLinking, with the task under the cursor as the
// source. Each leaf clicked afterwards joins the source's group until a click on a parent task
// ends the mode.
TEST_F(TaskLinkCommands, ClicksAfterLinkThisTaskGroupTasksUnderTheUpperOneAndTheLinksSurviveAReopening)
{
    const QString path = Make();
    estimatewindow::Poste& w = OpenWindow(path);
    ASSERT_EQ(w.TheWhereAmIString, "A");
    ClickCell(w, Row11);
    ASSERT_EQ(w.EstimateBook().current().activeCell().row, Row11);
    EXPECT_TRUE(Enabled("ID_LinkThisTask"));
    EXPECT_FALSE(Enabled("ID_RemoveLink")) << "1.1 is not linked yet";
    ASSERT_TRUE(Click("ID_LinkThisTask"));
    ASSERT_TRUE(w.CurrentlyLinking);

    // 1.1 has a filled first line: the question comes before anything is written.
    testsupport::Ui().expectBox(Text(7149), ui::vbOK);
    ClickCell(w, Row2);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(w.CurrentlyLinking) << "further clicks add tasks to the group";
    // The estimate has no group yet, so this one gets number 1. Both records carry the key of 1.1,
    // the upper task, which marks it as the master.
    EXPECT_EQ(Link(w, Keys[2]), "1 " + Keys[2] + " LINKED");
    EXPECT_EQ(Link(w, Keys[4]), "1 " + Keys[2] + " LINKED");
    EXPECT_EQ(Lines(w, Keys[2]), (QStringList{"1.1", "2 line 1", "2 line 2"}))
        << "the source above takes the clicked task's minute";
    EXPECT_EQ(Lines(w, Keys[4]), (QStringList{"2", ""}));
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 1, 0, 1, 0}));
    EXPECT_TRUE(Enabled("ID_RemoveLink")) << "the cursor stands on a linked task";

    // A second click joins 3 to the same group; a click on a parent task ends the run.
    testsupport::Ui().expectBox(Text(7149), ui::vbOK);
    ClickCell(w, Row3);
    EXPECT_EQ(Link(w, Keys[5]), "1 " + Keys[2] + " LINKED");
    // The lines taken from 2 one click earlier are replaced in turn by those of 3, so the group
    // ends up with the minute of the last task clicked.
    EXPECT_EQ(Lines(w, Keys[2]), (QStringList{"1.1", "3 line 1", "3 line 2"}));
    EXPECT_EQ(Lines(w, Keys[5]), (QStringList{"3", ""}));
    testsupport::Ui().expectBox(Text(7146), ui::vbOK);
    ClickCell(w, ParentRow);
    EXPECT_FALSE(w.CurrentlyLinking);
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 1, 0, 1, 1}));

    ASSERT_TRUE(Click("ID_Save"));
    ASSERT_TRUE(Click("ID_Fermerdevis"));
    // The first window is closed here, so `w` must not be used any more; the checks below go
    // through the new reference and see only what was stored.
    ASSERT_EQ(OpenCount(), 0);
    // The save made an archive of the database.
    estimatewindow::Poste& again = OpenWindow(estimatefile::SiblingPath(path, ".DVZ"));
    EXPECT_EQ(LinkColumn(again), (QList<double>{0, 0, 1, 0, 1, 1}));
    EXPECT_EQ(Link(again, Keys[5]), "1 " + Keys[2] + " LINKED");
    EXPECT_EQ(Lines(again, Keys[2]), (QStringList{"1.1", "3 line 1", "3 line 2"}));
}

// In the bordereau the lines clicked name the tasks; a source below the clicked task
// gives up its own minute and points at the clicked one.
TEST_F(TaskLinkCommands, LinkingFromTheBordereauLinksTheLeafOfTheLineClicked)
{
    estimatewindow::Poste& w = OpenWindow(Make());
    ASSERT_TRUE(Click("ID_Bordereau"));
    ASSERT_EQ(w.TheWhereAmIString, "B");
    const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    // Column 13 of the task sheet holds the number of a bordereau row of the task, which turns a
    // task row into a row to click in view B.
    ClickCell(w, int(tasks.number(Row3, 13)));
    ASSERT_TRUE(Click("ID_LinkThisTask"));
    testsupport::Ui().expectBox(Text(7149), ui::vbOK);
    ClickCell(w, int(tasks.number(Row12, 13)));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The source is 3 and the task clicked is 1.2, the reverse order of the test above. The upper
    // task is the master again, so here 1.2 keeps its lines and 3 is left with a blank one.
    EXPECT_EQ(Link(w, Keys[3]), "1 " + Keys[3] + " LINKED");
    EXPECT_EQ(Link(w, Keys[5]), "1 " + Keys[3] + " LINKED");
    EXPECT_EQ(Lines(w, Keys[3]), (QStringList{"1.2", "1.2 line 1", "1.2 line 2"}));
    EXPECT_EQ(Lines(w, Keys[5]), (QStringList{"3", ""}));
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 0, 1, 0, 1}));
}

TEST_F(TaskLinkCommands, LinkingRefusesTheSourceItselfAndATaskPricedByItsTotal)
{
    estimatewindow::Poste& w = OpenWindow(Make(
        [](dao::Database& db) { db.Execute("UPDATE WordProc SET WPRByTotal = -1 WHERE WPRIndex = ?", {Keys[5]}); }));
    ClickCell(w, Row2);
    ASSERT_TRUE(Click("ID_LinkThisTask"));
    testsupport::Ui().expectBox(Text(7148), ui::vbOK);
    ClickCell(w, Row2);
    EXPECT_FALSE(w.CurrentlyLinking);

    // The refusal ended the linking mode, so it has to be started again. The cursor is still on 2,
    // which makes 2 the source once more.
    ASSERT_TRUE(Click("ID_LinkThisTask"));
    testsupport::Ui().expectBox(Text(7153), ui::vbOK);
    ClickCell(w, Row3);
    EXPECT_FALSE(w.CurrentlyLinking);
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Lines(w, Keys[4]), (QStringList{"2", "2 line 1", "2 line 2"})) << "nothing written";

    // Started on the task priced by its total, linking is refused at once.
    ClickCell(w, Row3);
    testsupport::Ui().expectBox(Text(7153), ui::vbOK);
    ASSERT_TRUE(Click("ID_LinkThisTask"));
    EXPECT_FALSE(w.CurrentlyLinking);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Removing one task of a group of three, from the task view and from the bordereau.
struct RemoveCase {
    // "A" is the task view, in which the window opens; for "B" the test first switches to the
    // bordereau.
    const char* view;
    int row;             // task-sheet row of the task removed
    QList<double> links; // column AU afterwards
    int masterIndex;     // the task that holds the group's minute afterwards (index in Keys), 0 none
    QStringList removedLines;
};

// Every case runs with its own fixture object and its own database, so a removal in one case can't
// affect the next.
class RemovingOneLink : public TaskLinkCommands, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemovingOneLink, LeavesTheGroupItsMinuteAndTheRemovedTaskACopy)
{
    const RemoveCase& c = GetParam();
    estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree));
    if (QString(c.view) == "B") {
        ASSERT_TRUE(Click("ID_Bordereau"));
        ASSERT_EQ(w.TheWhereAmIString, "B");
        // The row comes from column 12 here, not from column 13 as in the other tests; a click on
        // it must also lead to the task to be removed.
        ClickCell(w, int(w.EstimateBook().sheet(1).number(c.row, 12)), 2);
    } else {
        ClickCell(w, c.row);
    }
    EXPECT_TRUE(Enabled("ID_RemoveLink"));
    ASSERT_TRUE(Click("ID_RemoveLink"));
    EXPECT_EQ(LinkColumn(w), c.links);
    // Back from the sheet row to the index in Keys: row 5 gives 2 (1.1), row 8 gives 5 (3).
    const int removed = c.row - 3;
    EXPECT_EQ(Link(w, Keys[removed]), "0");
    EXPECT_EQ(Lines(w, Keys[removed]), c.removedLines);
    // The two tasks that stay keep group number 4; what may change is the master key written in
    // both records.
    for (int i : {2, 4, 5}) {
        if (i != removed) {
            EXPECT_EQ(Link(w, Keys[i]), "4 " + Keys[c.masterIndex] + " LINKED") << i;
        }
    }
    if (c.masterIndex == 4) {
        EXPECT_EQ(Lines(w, Keys[4]), (QStringList{"2", "1.1 line 1", "1.1 line 2"}))
            << "the new master takes the group's minute";
    }
}

// The second case, traced: removing 3 on row 8 leaves number 4 on rows 5 and 7, with 1.1 (index 2)
// still the master. 3 keeps its own header and receives a copy of the lines of 1.1 in place of its
// blank one.
INSTANTIATE_TEST_SUITE_P(
    TaskAndBordereauViews, RemovingOneLink,
    testing::Values(RemoveCase{"A", Row11, {0, 0, 0, 0, 4, 4}, 4, {"1.1", "1.1 line 1", "1.1 line 2"}},
                    RemoveCase{"A", Row3, {0, 0, 4, 0, 4, 0}, 2, {"3", "1.1 line 1", "1.1 line 2"}},
                    RemoveCase{"B", Row2, {0, 0, 4, 0, 0, 4}, 2, {"2", "1.1 line 1", "1.1 line 2"}}));

// One task alone is not a group, so when 2 leaves, the link fields of 1.1 must be cleared as well.
TEST_F(TaskLinkCommands, RemovingAMemberOfATwoTaskGroupUnlinksBoth)
{
    estimatewindow::Poste& w = OpenWindow(Make([](dao::Database& db) {
        TaskLinkCommands::LinkThree(db);
        // LinkThree makes the group of three first, then 3 is taken out of it, which leaves 1.1
        // and 2 as a pair under number 4.
        db.Execute("UPDATE WordProc SET WPRBordValue01 = 0, WPRBordText01 = '', WPRBordText02 = '' "
                   "WHERE WPRIndex = ?",
                   {Keys[5]});
        // The master gets a forced unit price, so that the end of the test can show that unlinking
        // leaves this setting alone.
        db.Execute("UPDATE WordProc SET WPRForcedMode = -1, WPRForcedPricePerUnit = 12 WHERE WPRIndex = ?", {Keys[2]});
    }));
    ClickCell(w, Row2);
    ASSERT_TRUE(Click("ID_RemoveLink"));
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Link(w, Keys[2]), "0");
    EXPECT_EQ(Link(w, Keys[4]), "0");
    EXPECT_EQ(Lines(w, Keys[4]), (QStringList{"2", "1.1 line 1", "1.1 line 2"}));
    EXPECT_EQ(Lines(w, Keys[2]), (QStringList{"1.1", "1.1 line 1", "1.1 line 2"}));
    dao::Recordset r = w.WPRObject.OpenRecordset("SELECT WPRForcedMode FROM WordProc WHERE WPRIndex = ?", {Keys[2]},
                                                 dao::dbOpenSnapshot);
    EXPECT_TRUE(r(0).Value().toBool()) << "the master keeps its forced mode";

    // On a task that is not linked the tool is disabled, and the command changes nothing.
    ClickCell(w, Row12);
    EXPECT_FALSE(Enabled("ID_RemoveLink"));
    // Calling the command directly goes past the disabled tool, so what is tested here is the
    // check inside the command itself.
    w.Prices().RemoveLink();
    EXPECT_EQ(Lines(w, Keys[3]), (QStringList{"1.2", "1.2 line 1", "1.2 line 2"}));
}

TEST_F(TaskLinkCommands, RemoveAllLinksClearsEveryLinkAndOnRequestCopiesTheMastersMinute)
{
    // Each pass makes a database under its own name, because a pass ends by saving its estimate
    // without links and could not serve the next one.
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy);
        estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree, copy ? "Copied" : "Blank"));
        // The two questions come in this order: 7185 confirms the removal, 8033 asks whether the
        // members get a copy of the master's minute. With Yes, 3 receives the lines of 1.1; with
        // No, it keeps its blank line.
        testsupport::Ui().expectBox(Text(7185), ui::vbYes).expectBox(Text(8033), copy ? ui::vbYes : ui::vbNo);
        ASSERT_TRUE(Click("ID_RemoveAllLinks"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 0, 0, 0, 0}));
        EXPECT_TRUE(w.EstimateBook().sheet(1).text(1, 47).isEmpty()) << "the heading goes too";
        for (int i : {2, 4, 5})
            EXPECT_EQ(Link(w, Keys[i]), "0") << i;
        EXPECT_EQ(Lines(w, Keys[5]), copy ? (QStringList{"3", "1.1 line 1", "1.1 line 2"}) : (QStringList{"3", ""}))
            << "the header shows the member's own label again after the reindex";
        testsupport::Ui().expectBox(Text(7827), ui::vbYes); // saved with its prices to recalculate
        ASSERT_TRUE(Click("ID_Save"));
        ASSERT_TRUE(Click("ID_Fermerdevis"));
        ASSERT_EQ(OpenCount(), 0);
    }
}

TEST_F(TaskLinkCommands, RemoveAllLinksAnsweredNoChangesNothing)
{
    estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree));
    // Only the first question is scripted: No ends the command before it asks about copying the
    // minute.
    testsupport::Ui().expectBox(Text(7185), ui::vbNo);
    ASSERT_TRUE(Click("ID_RemoveAllLinks"));
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 4, 0, 4, 4}));
    EXPECT_EQ(Link(w, Keys[4]), "4 " + Keys[2] + " LINKED");
}

TEST_F(TaskLinkCommands, DisplayLinksListsTheGroupAndMovesToTheTaskChosen)
{
    estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree));
    sheet::Workbook& book = w.EstimateBook();
    // The texts carry the task-sheet row, so each list entry can be traced to its task: 2 is on
    // row 7 and must be listed as "[2] - Prise 7".
    for (int row : {Row11, Row2, Row3})
        book.sheet(2).setText(int(book.sheet(1).number(row, 13)), 2, QString("Prise %1").arg(row));
    // Both passes select the third entry, so the button alone decides whether the cursor stays on
    // 2 or moves to 3.
    for (const bool cancel : {true, false}) {
        ClickCell(w, Row2);
        QStringList listed;
        // The handler receives the dialog in place of a user, works its controls and returns. It
        // has to be set before the click that opens the dialog; the cast to a reference throws if
        // a dialog of another type arrives.
        database::G().RunModal = [&](QDialog& dialog) {
            auto& links = dynamic_cast<bordereau::DisplayTheLinks&>(dialog);
            // Only the part of each entry before the first double space is compared.
            for (int i = 0; i < links.List1->count(); ++i)
                listed << links.List1->item(i)->text().section("  ", 0, 0);
            links.List1->setCurrentRow(2);
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                links.grab().save("/tmp/DisplayTheLinks.png");
            (cancel ? links.Command1 : links.Command2)->click();
        };
        ASSERT_TRUE(Click("ID_DisplayLinks"));
        EXPECT_EQ(listed, (QStringList{"[1.1] - Prise 5", "[2] - Prise 7", "[3] - Prise 8"}));
        EXPECT_EQ(w.EstimateBook().current().activeCell().row, cancel ? Row2 : Row3);
    }
    // The marks are not there as soon as the command returns, so the test lets events run for up
    // to 5 seconds until the sheet holds an object.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.EstimateBook().sheet(1).objects().empty(); }, 5000))
        << "the group's link marks are drawn";
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        w.grab().save("/tmp/LinkMarks.png");
}

TEST_F(TaskLinkCommands, LinkToolsAreRefusedWhileTheBordereauCoefficientsAreInUse)
{
    estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree));
    // Bit 0x800 of EnvirWord says that the coefficients are in use. It is set before the cell
    // click, and the tool states are read after it.
    w.Options.EnvirWord |= 0x800;
    ClickCell(w, Row2);
    for (const char* id : {"ID_LinkThisTask", "ID_RemoveLink", "ID_DisplayLinks"})
        EXPECT_FALSE(Enabled(id)) << id;
    // Through the window's own commands, as a stale tool would reach them.
    testsupport::Ui().expectBox(Text(8032), ui::vbOK);
    // The three commands refuse in different ways: LinkThisTask shows box 8032, RemoveLink does
    // nothing visible and RemoveAllLinks beeps. The links must be the same after all of them.
    w.Prices().LinkThisTask();
    EXPECT_FALSE(w.CurrentlyLinking);
    w.Prices().RemoveLink();
    w.Prices().RemoveAllLinks();
    EXPECT_EQ(testsupport::Ui().beeps(), 1) << "remove all links beeps";
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 4, 0, 4, 4}));
}

// Leaves with the same text and unit, default choices: 1.1, 1.2 and 2 form one group under
// 1.1; 3, in another unit, joins them only when the units are not compared.
TEST_F(TaskLinkCommands, AutomaticLinksGroupTheLeavesWhoseTextsRepeat)
{
    estimatewindow::Poste& w = OpenWindow(Make([](dao::Database& db) {
        // Make gives every task the unit U, so M sets 3 apart from the other leaves while its text
        // stays the same as theirs.
        db.Execute("UPDATE WordProc SET WPRUnit = 'M' WHERE WPRIndex = ?", {Keys[5]});
        // Values left in 1.2 on purpose, so that the end of the test can show that the run clears
        // them.
        db.Execute("UPDATE WordProc SET WPRBordText03 = 'old', WPRBordValue03 = 2 WHERE WPRIndex = ?", {Keys[3]});
    }));
    sheet::Workbook& book = w.EstimateBook();
    for (int row : {Row11, Row12, Row2, Row3})
        book.sheet(2).setText(int(book.sheet(1).number(row, 13)), 2, row == Row12 ? "prise 16a" : "Prise 16A");
    // The texts were set in the bordereau; this checks that they reach the task sheet before the
    // runs that compare them.
    ASSERT_EQ(book.sheet(1).text(Row3, 2), "Prise 16A");
    // The second pass starts from the links made by the first. The group gets number 1 again, so a
    // run over the whole estimate replaces earlier links and doesn't count on from them.
    for (const bool units : {true, false}) {
        SCOPED_TRACE(units);
        database::G().RunModal = [&](QDialog& dialog) {
            auto& links = dynamic_cast<bordereau::AutoLinks&>(dialog);
            links.Check3->setChecked(units);
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                links.grab().save("/tmp/AutoLinks.png");
            links.Command2->click();
        };
        testsupport::Ui().expectBox(Text(7174), ui::vbYes);
        ASSERT_TRUE(Click("ID_CreateAutoLinks"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(LinkColumn(w), units ? (QList<double>{0, 0, 1, 1, 1, 0}) : (QList<double>{0, 0, 1, 1, 1, 1}));
        EXPECT_EQ(Link(w, Keys[2]), "1 " + Keys[2] + " LINKED");
        EXPECT_EQ(Link(w, Keys[3]), "1 " + Keys[2] + " LINKED") << "letter case is not compared";
        // Unlike linking by clicks, where the source above takes the clicked task's minute, the
        // automatic run leaves the master its own lines and blanks those of the members.
        EXPECT_EQ(Lines(w, Keys[2]), (QStringList{"1.1", "1.1 line 1", "1.1 line 2"}));
        EXPECT_EQ(Lines(w, Keys[4]), (QStringList{"2", ""}));
        EXPECT_EQ(Lines(w, Keys[5]), units ? (QStringList{"3", "3 line 1", "3 line 2"}) : (QStringList{"3", ""}));
    }
    dao::Recordset r = w.WPRObject.OpenRecordset(
        "SELECT WPRBordText03, WPRBordValue03 FROM WordProc WHERE WPRIndex = ?", {Keys[3]}, dao::dbOpenSnapshot);
    EXPECT_EQ(r(0).Value().toString(), "") << "the run clears bordereau coefficients 3 to 5";
    EXPECT_EQ(r(1).Value().toDouble(), 0);
}

// A run over the branch of task 1 links 1.1 and 1.2 under a number above those outside it;
// the former group of 1.1, 2 and 3 keeps its two members outside the branch.
TEST_F(TaskLinkCommands, AutomaticLinksOverABranchKeepTheGroupsOutsideIt)
{
    estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree));
    sheet::Workbook& book = w.EstimateBook();
    // 1.1 and 1.2 share one text, 2 and 3 another. Without the limit to the branch, 2 and 3 would
    // match as well, so their unchanged number shows that the limit works.
    for (int row : {Row11, Row12, Row2, Row3})
        book.sheet(2).setText(int(book.sheet(1).number(row, 13)), 2, row <= Row12 ? "Prise" : "Gaine");
    database::G().RunModal = [&](QDialog& dialog) {
        // Two dialogs pass through this handler. AutoLinks arrives first, and its Command1 opens
        // the task chooser, which calls the handler again while the outer call is still inside
        // that click. The chooser is therefore tested for first and returns early.
        if (auto* chooser = dynamic_cast<tasks::SelectTree*>(&dialog)) {
            // The chooser's button is enabled only after a delay; a click on a disabled button
            // would do nothing.
            EXPECT_TRUE(QTest::qWaitFor([&] { return chooser->Command1->isEnabled(); }, 5000));
            chooser->TreeView1->setCurrentItem(tasks::FindTreeItem(*chooser->TreeView1, 1));
            chooser->Command1->click();
            return;
        }
        auto& links = dynamic_cast<bordereau::AutoLinks&>(dialog);
        links.Command1->click();
        EXPECT_TRUE(links.Text1->text().startsWith(Text(5353) + " 1")) << qPrintable(links.Text1->text());
        links.Command2->click();
    };
    testsupport::Ui().expectBox(Text(7174), ui::vbYes);
    ASSERT_TRUE(Click("ID_CreateAutoLinks"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The highest number outside the branch is 4, so the new group of 1.1 and 1.2 gets 5, and 2
    // and 3 keep 4.
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 5, 5, 4, 4}));
    EXPECT_EQ(Link(w, Keys[3]), "5 " + Keys[2] + " LINKED");
    EXPECT_EQ(Link(w, Keys[4]), "4 " + Keys[2] + " LINKED") << "the outside members keep their group";
}

// Declining the question of automatic links leaves the dialog open and the links as they were.
TEST_F(TaskLinkCommands, AutomaticLinksDeclinedChangesNothing)
{
    estimatewindow::Poste& w = OpenWindow(Make(&TaskLinkCommands::LinkThree));
    bool stayedOpen = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& links = dynamic_cast<bordereau::AutoLinks&>(dialog);
        links.Command2->click();
        // The state is read inside the handler, while the dialog is still open; Command3 then
        // closes it without a run.
        stayedOpen = links.Command2->isEnabled();
        links.Command3->click();
    };
    testsupport::Ui().expectBox(Text(7174), ui::vbNo);
    ASSERT_TRUE(Click("ID_CreateAutoLinks"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(LinkColumn(w), (QList<double>{0, 0, 4, 0, 4, 4}));
}

// Storing the quantities as a set, changing them, loading the set back: the options
// get no quantity, the root keeps 1, and the set's title heads the quantity column.
TEST_F(TaskLinkCommands, SimulationsStoreLoadAndClearQuantitySets)
{
    const QString path = Make([](dao::Database& db) {
        db.Execute("UPDATE WordProc SET WPRQuantity = 3 WHERE WPRIndex = ?", {Keys[2]});
        db.Execute("UPDATE WordProc SET WPRQuantity = 7 WHERE WPRIndex = ?", {Keys[4]});
    });
    estimatewindow::Poste& w = OpenWindow(path);
    EXPECT_TRUE(Enabled("ID_Simulation"));
    // The column name is put into the text with arg(), since a ? parameter can stand for a value
    // but not for a column; the key is passed as a parameter.
    const auto quantity = [&](const QString& key, const char* field = "WPRQuantity") {
        dao::Recordset r = w.WPRObject.OpenRecordset(QString("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(field),
                                                     {key}, dao::dbOpenSnapshot);
        return r(0).Value().toDouble();
    };
    // Opens the dialog through its tool, waits until its buttons are ready, lets `act` work in it
    // and closes it with Command3. A box opened by `act` has to be scripted before `run` is
    // called.
    const auto run = [&](const std::function<void(calc::Simulations&)>& act) {
        database::G().RunModal = [&](QDialog& dialog) {
            auto& simulations = dynamic_cast<calc::Simulations&>(dialog);
            EXPECT_FALSE(simulations.Command1[0]->isEnabled()) << "load and store wait 250 ms";
            EXPECT_TRUE(QTest::qWaitFor([&] { return simulations.Command1[0]->isEnabled(); }, 5000));
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                simulations.grab().save("/tmp/Simulations.png");
            act(simulations);
            simulations.Command3->click();
        };
        ASSERT_TRUE(Click("ID_Simulation"));
    };
    testsupport::Ui().expectBox(Text(1435), ui::vbYes);
    run([](calc::Simulations& s) {
        // The arrays count from 0, so Titles[1] belongs to set 2. Of the buttons in Command1, this
        // test uses 1 to load set 2, 6 to store it and 13 to clear it.
        EXPECT_EQ(s.Titles[1]->text(), calc::DefaultSimulationTitle(2));
        s.Titles[1]->setText("Variante B");
        // setText moves no keyboard focus, so the lost-focus handler is called by hand, before the
        // set is stored.
        s.Text_LostFocus();
        s.Command1[6]->click(); // store set 2
    });
    EXPECT_EQ(w.Options.Scenario2, "Variante B");
    EXPECT_EQ(quantity(Keys[2], "TheAlternateQty2"), 3);
    EXPECT_EQ(quantity(Keys[0], "TheAlternateQty2"), 1) << "the root's value in a stored set is 1";
    // Column 43 of the task sheet shows the quantities of set 2; the 7 is the quantity `prepare`
    // gave to task 2.
    EXPECT_EQ(w.EstimateBook().sheet(1).number(Row2, 43), 7);

    // Quantities changed, 2 made an option, then set 2 loaded back.
    w.WPRObject.Execute("UPDATE WordProc SET WPRQuantity = 9");
    // Task 2 was stored with 7. As it is now an option, loading the set must give it 0, while 1.1
    // goes from 9 back to its stored 3.
    w.WPRObject.Execute("UPDATE WordProc SET WPRIsAnOption = 1 WHERE WPRIndex = ?", {Keys[4]});
    testsupport::Ui().expectBox(Text(1434), ui::vbYes);
    run([](calc::Simulations& s) { s.Command1[1]->click(); });
    EXPECT_EQ(quantity(Keys[2]), 3);
    EXPECT_EQ(quantity(Keys[4]), 0) << "an option gets no quantity";
    EXPECT_EQ(quantity(Keys[0]), 1);
    EXPECT_EQ(w.EstimateBook().sheet(1).number(Row11, 4), 3);
    EXPECT_EQ(w.Options.TheActiveScenario, "Variante B");
    // New quantities make the calculated selling prices out of date, and loading a set has to flag
    // that.
    EXPECT_TRUE(w.GlobalPVIsWrong);

    // Clearing the active set restores its default title and ends the active state.
    testsupport::Ui().expectBox(Text(8188), ui::vbYes);
    run([](calc::Simulations& s) { s.Command1[13]->click(); });
    EXPECT_EQ(w.Options.Scenario2, calc::DefaultSimulationTitle(2));
    EXPECT_EQ(quantity(Keys[2], "TheAlternateQty2"), 0);
    EXPECT_EQ(w.Options.TheActiveScenario, "");
    EXPECT_EQ(w.EstimateBook().sheet(1).text(1, 4), Text(5558));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The transfer of positions into the first lines of their minutes.
TEST_F(TaskLinkCommands, TransferWritesTheFirstLineOfEveryLeafUnderTheCurrentTask)
{
    estimatewindow::Poste& w = OpenWindow(Make([](dao::Database& db) {
        for (int i : {3, 4})
            db.Execute("UPDATE Minute SET Description = '', Quantity = 0 WHERE TaskIndex = ? AND LineNumber = 1",
                       {Keys[i]});
    }));
    // The bordereau texts of the four leaves, as typed in view B.
    sheet::Workbook& book = w.EstimateBook();
    // The second text holds double quotes because the transfer writes them as single ones: Câble
    // "U" arrives in the minute as Câble 'U'.
    const QStringList texts = {"Prise", "Câble \"U\"", "Gaine", "Boîte"};
    for (int i = 0; i < 4; ++i)
        book.sheet(2).setText(int(book.sheet(1).number(Row11 + i, 13)), 2, texts[i]);
    const auto lineOne = [&](const QString& key) {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Description, Unit, Quantity, Reference FROM Minute WHERE TaskIndex = ? AND LineNumber = 1", {key},
            dao::dbOpenSnapshot);
        // The fields are joined as description|unit|quantity|reference, so an emptied line reads
        // "||0|".
        return QString("%1|%2|%3|%4")
            .arg(r(0).Value().toString(), r(1).Value().toString())
            .arg(r(2).Value().toDouble())
            .arg(r(3).Value().toString());
    };
    // Empty lines only, from task 1: 1.2 is written, 1.1 (filled) and 2 (outside) are not.
    w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), 1));
    database::G().RunModal = [&](QDialog& dialog) {
        auto& transfer = dynamic_cast<minute::TransferMinutes&>(dialog);
        EXPECT_TRUE(transfer.Label3->text().startsWith(Text(4028) + " 1 - ")) << qPrintable(transfer.Label3->text());
        transfer.Check3->setChecked(true);
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            transfer.grab().save("/tmp/TransferMinutes.png");
        transfer.Command2->click();
    };
    testsupport::Ui().expectBox(Text(5122), ui::vbOK);
    ASSERT_TRUE(Click("ID_Transfer2Detail"));
    // The text comes from the bordereau, the unit U and quantity 1 from the task, and the task's
    // number 1.2 is written as the reference.
    EXPECT_EQ(lineOne(Keys[3]), "Câble 'U'|U|1|1.2");
    EXPECT_EQ(lineOne(Keys[2]), "1.1 line 1||1|");
    EXPECT_EQ(lineOne(Keys[4]), "||0|") << "2 is outside the branch";

    // Overwriting from the root, after the question: every leaf.
    w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), 0));
    database::G().RunModal = [&](QDialog& dialog) { dynamic_cast<minute::TransferMinutes&>(dialog).Command1->click(); };
    testsupport::Ui().expectBox(Text(2636), ui::vbYes).expectBox(Text(5122), ui::vbOK);
    ASSERT_TRUE(Click("ID_Transfer2Detail"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // This time Check3 is left alone and Command1 is used: the filled line of 1.1 is overwritten
    // and its reference stays empty.
    EXPECT_EQ(lineOne(Keys[2]), "Prise|U|1|");
    EXPECT_EQ(lineOne(Keys[5]), "Boîte|U|1|");
}

TEST_F(TaskLinkCommands, TransferOfPricesIsRefusedWhileTheSellingPricesAreWrong)
{
    estimatewindow::Poste& w = OpenWindow(Make());
    w.GlobalPVIsWrong = true;
    w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), 0));
    bool stayedOpen = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& transfer = dynamic_cast<minute::TransferMinutes&>(dialog);
        transfer.Check2->setChecked(true);
        transfer.Command1->click();
        // A QDialog's result is Rejected until it is accepted, so together with the enabled button
        // this shows that the refusal did not finish the dialog.
        stayedOpen = transfer.Command1->isEnabled() && transfer.result() == QDialog::Rejected;
        transfer.Command3->click();
    };
    // Only this message is scripted: the check of the prices comes before question 2636, which
    // Command1 asks when a transfer can go ahead.
    testsupport::Ui().expectBox(Text(7942), ui::vbOK);
    ASSERT_TRUE(Click("ID_Transfer2Detail"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Lines(w, Keys[2]), (QStringList{"1.1", "1.1 line 1", "1.1 line 2"}));
}

} // namespace
} // namespace mainwindowtest
