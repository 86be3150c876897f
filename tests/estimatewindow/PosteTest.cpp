#include "estimatewindow/Poste.h"

#include "PosteFixture.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimatefile/EnvironSheets.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/EstimateSave.h"
#include "exchange/excel/MacroWindow.h"
#include "options/OptionsWindow.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "TestSupport.h"

#include <QDir>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

struct Task {
    const char* key;
    int position;
    const char* label;
    double quantity;
    double cost;
};

// An estimate made by the estimate creator with these tasks, opened in a new window.
class PosteTest : public test::PosteFixture {
protected:
    QString makeEstimate(const std::vector<Task>& list)
    {
        const QString path = testsupport::Home() + QStringLiteral("Test Estimate.DEV");
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("DELETE FROM WordProc"));
        dao::Recordset records = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        for (const Task& t : list) {
            records.AddNew();
            records("WPRIndex").setValue(QString::fromLatin1(t.key));
            records("WPRPosOnScreen").setValue(t.position);
            records("WPRLabel").setValue(QString::fromLatin1(t.label));
            records("WPRUnit").setValue(QStringLiteral("m2"));
            records("WPRQuantity").setValue(t.quantity);
            records("WPRPRDataFromMinute").setValue(t.cost);
            records("WPRTotalPrice").setValue(t.cost * t.quantity);
            records.Update();
        }
        records.Close();
        db.Close();
        return path;
    }
    // Stores the bordereau workbook of the open estimate as the save does,
    // closes it, lets `change` alter the file, and opens it again.
    Poste& storeAndReopen(const QString& path, const std::function<void(dao::Database&)>& change = {})
    {
        EXPECT_FALSE(estimatefile::StoreSheetsInEnvironTable(
            window_->WPRObject, static_cast<estimatefile::EstimateFileWindow&>(*window_).EnvironStore(), true));
        window_->Quitting = true;
        startup::ReleaseEstimateSlot(slot_);
        if (change) {
            dao::Database db = G().TheWorkspace.OpenDatabase(path);
            change(db);
            db.Close();
        }
        return open(path);
    }
    sheet::Sheet& tasksSheet() { return window_->EstimateBook().sheet(1); }
    sheet::Sheet& bordereau() { return window_->EstimateBook().sheet(2); }
    // The minute lines of the open estimate as "task/line/description" (or other fields
    // than the description, each after a '/'), in key and line order.
    QStringList minuteLines(const QStringList& fields = {QStringLiteral("Description")})
    {
        dao::Recordset lines = window_->WPRObject.OpenRecordset(
            QStringLiteral("SELECT TaskIndex, LineNumber, %1 FROM Minute ORDER BY TaskIndex, LineNumber")
                .arg(fields.join(QStringLiteral(", "))),
            {}, dao::dbOpenSnapshot);
        QStringList seen;
        for (; !lines.EOF_(); lines.MoveNext()) {
            QStringList values;
            for (int field = 0; field < fields.size() + 2; ++field)
                values << lines(field).Value().toString();
            seen << values.join(QLatin1Char('/'));
        }
        return seen;
    }
    // Replaces the minute lines of the open estimate by `rows`, each the values of `fields`.
    void setMinuteLines(const QStringList& fields, const std::vector<QVariantList>& rows)
    {
        window_->WPRObject.Execute(QStringLiteral("DELETE FROM Minute"));
        const QString insert =
            QStringLiteral("INSERT INTO Minute (%1) VALUES (?%2)")
                .arg(fields.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(int(fields.size()) - 1));
        for (const QVariantList& row : rows)
            window_->WPRObject.Execute(insert, row);
    }
};

const std::vector<Task> TwoLevels = {{"0100000000000000", 0, "", 1, 0},
                                     {"0101000000000000", 1, "1", 2, 0},
                                     {"0101010000000000", 2, "1.1", 3, 10},
                                     {"0101020000000000", 3, "1.2", 4, 2.5}};

TEST_F(PosteTest, OpensWithTreeSheetsAndRollUps)
{
    Poste& w = open(makeEstimate(TwoLevels));
    ASSERT_FALSE(w.Quitting);
    EXPECT_EQ(w.Catalog()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = w.Catalog()->topLevelItem(0);
    EXPECT_EQ(root->data(0, Qt::UserRole).toString(), QStringLiteral("0A"));
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("1"));
    EXPECT_EQ(root->child(0)->child(1)->text(0), QStringLiteral("1.2"));
    EXPECT_DOUBLE_EQ(tasksSheet().number(4, 5), 40.0);
    EXPECT_DOUBLE_EQ(tasksSheet().number(3, 6), 80.0);
    EXPECT_DOUBLE_EQ(bordereau().number(13, 6), 80.0);
    EXPECT_EQ(tasksSheet().format(4, 1).font.color, tasks::DepthColour(2));
    EXPECT_TRUE(tasksSheet().format(3, 1).font.bold);
    EXPECT_EQ(tasksSheet().text(1, 2), Text(4441));
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
    EXPECT_FALSE(w.SSPanel5()->isVisible());
    // Every leaf has its minute header line with its label; the parent's lines are gone.
    EXPECT_EQ(minuteLines(), QStringList({"0101010000000000/0/1.1", "0101010000000000/1/", "0101020000000000/0/1.2",
                                          "0101020000000000/1/"}));

    const QImage shot = w.grab().toImage();
    shot.save(testsupport::Home() + QStringLiteral("poste.png"));
    if (const QByteArray keep = qgetenv("ZERADERU_POSTE_SHOT"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));
}

// The view locks stored with the estimate reach the window that the view
// checks read.
TEST_F(PosteTest, StoredViewLocksReachTheWindow)
{
    const QString path = makeEstimate(TwoLevels);
    {
        dao::Database db = G().TheWorkspace.OpenDatabase(path);
        db.Execute(QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)"),
                   {QStringLiteral("LockEnvironString"), QString(52, u' ') + u'X' + QString(14, u' ')});
        db.Close();
    }
    Poste& w = open(path);
    EXPECT_EQ(w.SharedLockEnvironString.mid(52, 1), "X");
    testsupport::Ui().expectBox(Text(8261));
    EXPECT_FALSE(startup::IsViewAccessAllowed(QStringLiteral("B")));
    EXPECT_TRUE(startup::IsViewAccessAllowed(QStringLiteral("T")));
    EXPECT_EQ(static_cast<options::OptionsWindow&>(w).WindowOptions().SharedLockEnvironString,
              w.SharedLockEnvironString);
}

TEST_F(PosteTest, ViewsAndLayout)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("B"));
    EXPECT_EQ(w.EstimateBook().currentSheet(), 2);
    EXPECT_TRUE(w.F1Book1(0)->isVisible());
    if (const QByteArray keep = qgetenv("ZERADERU_BORDEREAU_SHOT"); !keep.isEmpty())
        w.grab().save(QString::fromLocal8Bit(keep));
    w.MenuStrip(QStringLiteral("T"));
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("T"));
    EXPECT_FALSE(w.F1Book1(0)->isVisible());
    EXPECT_TRUE(w.Catalog()->topLevelItem(0)->text(0).endsWith(QStringLiteral("] ")));
    EXPECT_NEAR(w.Catalog()->width(), w.width(), 4);
    w.MenuStrip(QStringLiteral("N")); // the nomenclature in the minute's sheet, the tree beside it
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("N"));
    EXPECT_TRUE(w.F1Book1(2)->isVisible());
    EXPECT_FALSE(w.F1Book1(0)->isVisible());
    EXPECT_TRUE(w.Catalog()->isVisible());
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("A"));
    EXPECT_EQ(w.EstimateBook().currentSheet(), 1);
    EXPECT_EQ(w.Catalog()->topLevelItem(0)->text(0), QString());
    // Sheet left of the tree width, and never narrower than the minimum.
    w.resize(2000, 700);
    EXPECT_EQ(w.F1Book1(0)->x(), ui::TwipsToPixelsX(1800 + 60));
    w.resize(10, 10);
    EXPECT_GE(w.width(), ui::TwipsToPixelsX(4500));
    EXPECT_GE(w.height(), ui::TwipsToPixelsY(2500));
    w.TreeWidthTaskView = 5000;
    w.Form_Resize();
    EXPECT_EQ(w.TreeWidthTaskView, 3500);
}

TEST_F(PosteTest, TreeClickSelectsTheTaskAndCollapseHidesRows)
{
    Poste& w = open(makeEstimate(TwoLevels));
    QTreeWidgetItem* task = w.Catalog()->topLevelItem(0)->child(0);
    w.Catalog()->setCurrentItem(task->child(1));
    w.Tasks().ReadInformation(0);
    EXPECT_EQ(w.LastReadTaskKey, QStringLiteral("0101020000000000"));
    EXPECT_EQ(G().Estimates.SelectedTaskKeys[size_t(w.QuotationID)].text(), QStringLiteral("0101020000000000"));
    // After a press in the tree the task's row becomes the active row, on the bordereau too.
    w.Tasks().TreeMouseDownFlag = true;
    w.Tasks().ReadInformation(0);
    EXPECT_EQ(tasksSheet().activeCell().row, 6);
    w.MenuStrip(QStringLiteral("B"));
    w.Catalog()->setCurrentItem(task->child(0));
    w.Tasks().TreeMouseDownFlag = true;
    w.Tasks().ReadInformation(0);
    EXPECT_EQ(bordereau().activeCell().row, 7);
    w.MenuStrip(QStringLiteral("A"));
    task->setExpanded(false);
    EXPECT_TRUE(tasksSheet().rowHidden(5));
    EXPECT_TRUE(tasksSheet().rowHidden(6));
    task->setExpanded(true);
    EXPECT_FALSE(tasksSheet().rowHidden(5));
    EXPECT_EQ(w.Tasks().GetNextLeafTaskKey(QStringLiteral("0101010000000000")), QStringLiteral("0101020000000000"));
    EXPECT_EQ(w.Tasks().GetPreviousLeafTaskKey(QStringLiteral("0101010000000000")), QString());
}

TEST_F(PosteTest, BrokenEstimateIsRepairedAfterOneQuestion)
{
    testsupport::Ui().expectBox(Text(6553), ui::vbOK);
    Poste& w = open(makeEstimate({{"0100000000000000", 0, "", 1, 0},
                                  {"0101000000000000", 1, "1", 2, 0},
                                  {"0101000100000000", 3, "1.1", 3, 10}, // level 3 skipped
                                  {"FF01000000000000", 5, "COPY", 1, 99},
                                  {"0101020000000000", 7, "1.2", 4, 2.5}}));
    ASSERT_FALSE(w.Quitting);
    // The key at a wrong depth becomes "0101000000000000", a duplicate, and goes with the buffer copy.
    EXPECT_EQ(w.Tree.count(), 3);
    EXPECT_EQ(tasksSheet().text(4, 10), QStringLiteral("0101000000000000"));
    EXPECT_EQ(tasksSheet().text(5, 10), QStringLiteral("0101020000000000"));
    EXPECT_EQ(tasksSheet().number(5, 11), 2);
    EXPECT_TRUE(tasksSheet().value(3, 6).isError()); // renumbered: every task waits for its recalculation
    EXPECT_TRUE(w.GlobalPVIsWrong);
}

TEST_F(PosteTest, ReindexKeepsTheMinutesOfTasksAfterABufferCopy)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Description = 'kept' WHERE LineNumber = 1"));
    // A buffer copy placed between tasks by a half-done paste.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = WPRPosOnScreen + 1 WHERE "
                                       "WPRPosOnScreen >= 3"));
    dao::Recordset records = w.WPRObject.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    records.AddNew();
    records("WPRIndex").setValue(QStringLiteral("FF01000000000000"));
    records("WPRPosOnScreen").setValue(3);
    records.Update();
    w.AvoidSavingRequest = true;
    w.Tasks().ReindexCurrentFile(-1, 0, 0);
    dao::Recordset kept = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Minute WHERE TaskIndex = '0101020000000000'"), {}, dao::dbOpenSnapshot);
    EXPECT_EQ(kept(0).Value().toInt(), 2);
}

// The reindex gives every leaf its minute lines 0 and 1, heads line 0 with the task
// (its former description kept as the family), drops the lines of parents and
// leaves no task with a whole minute.
TEST_F(PosteTest, ReindexRepairsTheMinutesOfEveryLeaf)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = '0101020000000000'"));
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Description = 'Ancienne description du carrelage', "
                                       "Familly = 'x' WHERE LineNumber = 0"));
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Familly = 'gardée' WHERE LineNumber = 1"));
    w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, "
                                       "IndexForWholeMinute) VALUES ('0101000000000000', 0, 'parent', 0)"));
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRWholeMinuteIndex = 7"));
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRThirdLines = 'Pose \"collée\" sur chape' "
                                       "WHERE WPRIndex = '0101020000000000'"));
    w.AvoidSavingRequest = true;
    w.Tasks().ReindexCurrentFile(-1, 0, 0);

    const QStringList seen =
        minuteLines({QStringLiteral("Description"), QStringLiteral("Familly"), QStringLiteral("IndexForWholeMinute")});
    EXPECT_EQ(seen.join(QLatin1Char('|')).toStdString(),
              "0101010000000000/0/1.1/Ancienne description/0|0101010000000000/1//gardée/0|"
              "0101020000000000/0/1.2 - Pose 'collée' sur chape//0|0101020000000000/1///0");
    dao::Recordset whole = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM WordProc WHERE WPRWholeMinuteIndex <> 0"), {}, dao::dbOpenSnapshot);
    EXPECT_EQ(whole(0).Value().toInt(), 0);
}

// One task's empty whole-minute mark, among tasks without one, is cleared as well; a buffer
// copy keeps its mark.
TEST_F(PosteTest, ReindexClearsALoneEmptyWholeMinuteMark)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRWholeMinuteIndex = 0"));
    w.WPRObject.Execute(
        QStringLiteral("UPDATE WordProc SET WPRWholeMinuteIndex = NULL WHERE WPRIndex = '0101020000000000'"));
    dao::Recordset records = w.WPRObject.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    records.AddNew();
    records("WPRIndex").setValue(QStringLiteral("FF01000000000000"));
    records("WPRPosOnScreen").setValue(4);
    records("WPRWholeMinuteIndex").setValue(5);
    records.Update();
    w.AvoidSavingRequest = true;
    w.Tasks().ReindexCurrentFile(-1, 0, 0);

    dao::Recordset marks = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT group_concat(WPRIndex || '=' || coalesce(WPRWholeMinuteIndex, 'null'), ' ') FROM "
                       "(SELECT * FROM WordProc WHERE WPRWholeMinuteIndex IS NOT 0 ORDER BY WPRIndex)"),
        {}, dao::dbOpenSnapshot);
    EXPECT_EQ(marks(0).Value().toString().toStdString(), "FF01000000000000=5.0");
}

// A minute that lacks one of its first two lines gets that one alone, its other lines kept.
TEST_F(PosteTest, ReindexAddsOnlyTheFirstLineAMinuteLacks)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Description = 'kept' WHERE LineNumber = 1"));
    w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, "
                                       "IndexForWholeMinute) VALUES ('0101020000000000', 2, 'third', 0)"));
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = '0101010000000000' AND LineNumber = 0"));
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = '0101020000000000' AND LineNumber = 1"));
    w.AvoidSavingRequest = true;
    w.Tasks().ReindexCurrentFile(-1, 0, 0);

    EXPECT_EQ(minuteLines(), QStringList({"0101010000000000/0/1.1", "0101010000000000/1/kept", "0101020000000000/0/1.2",
                                          "0101020000000000/1/", "0101020000000000/2/third"}));
}

// The lines of tasks that are no leaf go at a reindex; the option that keeps the
// buffer's lines keeps those of its key (in any case) and of no task, marked unused.
TEST_F(PosteTest, ReindexDropsTheLinesOfNoLeafButThoseTheBufferOptionKeeps)
{
    Poste& w = open(makeEstimate(TwoLevels));
    const QString insert =
        QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, IndexForWholeMinute) VALUES (?, ?, ?)");
    w.WPRObject.Execute(insert, {QStringLiteral("0101000000000000"), 0, 0});
    w.WPRObject.Execute(insert, {QStringLiteral("ZZZZZZZZZZZZZZZZ"), 3, 0});
    w.WPRObject.Execute(insert, {QStringLiteral("zzzzzzzzzzzzzzzz"), 4, -1});
    w.WPRObject.Execute(insert, {QVariant(), 5, 0});
    w.WPRObject.Execute(insert, {QStringLiteral("0101020000000000"), 2, -1});
    const auto linesAfterReindex = [&](int fourthEnvirWord) {
        w.Options.FourthEnvirWord = fourthEnvirWord;
        w.AvoidSavingRequest = true;
        w.Tasks().ReindexCurrentFile(-1, 0, 0);
        return minuteLines({QStringLiteral("IndexForWholeMinute")});
    };
    const QStringList leaves = {"0101010000000000/0/0", "0101010000000000/1/0", "0101020000000000/0/0",
                                "0101020000000000/1/0", "0101020000000000/2/0"};
    EXPECT_EQ(linesAfterReindex(0x1000),
              QStringList({"/5/-1"}) + leaves + QStringList({"ZZZZZZZZZZZZZZZZ/3/-1", "zzzzzzzzzzzzzzzz/4/-1"}));
    EXPECT_EQ(linesAfterReindex(0), leaves);
}

// A reindex drops the lines of a key no leaf has and of no task, and only
// those; a leaf that had no line counts among the leaves it is given lines for.
TEST_F(PosteTest, ReindexDropsOnlyTheLinesOfKeysNoLeafHas)
{
    Poste& w = open(makeEstimate(TwoLevels));
    const QString a = QStringLiteral("0101010000000000");
    const QString b = QStringLiteral("0101020000000000");
    const QString parent = QStringLiteral("0101000000000000");
    struct Case {
        const char* name;
        std::vector<std::pair<QVariant, int>> lines; // key, line number
        QStringList expected;                        // key/line/description
    };
    const Case cases[] = {
        {"every key a leaf's",
         {{a, 0}, {a, 1}, {a, 2}, {b, 0}, {b, 1}},
         {a + "/0/1.1", a + "/1/", a + "/2/", b + "/0/1.2", b + "/1/"}},
        {"a leaf without lines, a parent with as many",
         {{a, 0}, {a, 1}, {parent, 0}},
         {a + "/0/1.1", a + "/1/", b + "/0/1.2", b + "/1/"}},
        {"a line of no task",
         {{a, 0}, {a, 1}, {b, 0}, {b, 1}, {QVariant(), 3}},
         {a + "/0/1.1", a + "/1/", b + "/0/1.2", b + "/1/"}},
    };
    for (const Case& c : cases) {
        std::vector<QVariantList> rows;
        for (const auto& [key, line] : c.lines)
            rows.push_back({key, line, 0});
        setMinuteLines({"TaskIndex", "LineNumber", "IndexForWholeMinute"}, rows);
        w.AvoidSavingRequest = true;
        w.Tasks().ReindexCurrentFile(-1, 0, 0);
        EXPECT_EQ(minuteLines(), c.expected) << c.name;
    }
}

// The open's rebuild marks every minute's workbook to be calculated (line 0's
// FreeDouble2 cleared, other lines kept): a leaf's line 0 whose header is
// already right, and the lines the buffer option keeps.
TEST_F(PosteTest, RebuildAtOpenMarksEveryMinuteToBeCalculated)
{
    Poste& w = open(makeEstimate(TwoLevels));
    const QString a = QStringLiteral("0101010000000000");
    const QString b = QStringLiteral("0101020000000000");
    const QString hat = QStringLiteral("ZZZZZZZZZZZZZZZZ");
    const struct {
        int fourthEnvirWord;
        QStringList expected; // key/line/FreeDouble2
    } cases[] = {
        {0, {a + "/0/0", a + "/1/5", b + "/0/0", b + "/1/0"}},
        {0x1000, {a + "/0/0", a + "/1/5", b + "/0/0", b + "/1/0", hat + "/0/0"}},
    };
    for (const auto& c : cases) {
        setMinuteLines({"TaskIndex", "LineNumber", "Description", "Familly", "FreeDouble2"},
                       {{a, 0, QStringLiteral("1.1"), QStringLiteral("1.1"), 5.0},
                        {a, 1, QString(), QString(), 5.0},
                        {b, 0, QStringLiteral("1.2"), QStringLiteral("1.2"), QVariant()},
                        {b, 1, QString(), QString(), 0.0},
                        {hat, 0, QString(), QString(), 5.0},
                        {QStringLiteral("0101000000000000"), 0, QString(), QString(), 5.0}});
        w.Options.FourthEnvirWord = c.fourthEnvirWord;
        w.AvoidSavingRequest = true;
        w.Tasks().ReindexCurrentFile(0, -1, -1);
        EXPECT_EQ(minuteLines({QStringLiteral("FreeDouble2")}), c.expected) << c.fourthEnvirWord;
    }
}

TEST_F(PosteTest, CloseBoxDefersTheCloseAndAsksToSave)
{
    Poste& w = open(makeEstimate(TwoLevels));
    EXPECT_FALSE(w.NeedToSave); // its sheets made from its records are no change
    static_cast<startup::EstimateWindowBase&>(w).SetNeedToSave();
    testsupport::Ui().expectBox(Text(6789), ui::vbCancel);
    w.close();
    EXPECT_TRUE(w.isVisible());
    QTest::qWait(300);
    EXPECT_TRUE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
    EXPECT_FALSE(w.Quitting);

    // Asked while a rebuild or a command runs, the close waits for its end.
    G().OperationRunning = true;
    w.close();
    QTest::qWait(300);
    EXPECT_TRUE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
    testsupport::Ui().expectBox(Text(6789), ui::vbNo);
    G().OperationRunning = false;
    QTest::qWait(300);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
}

TEST_F(PosteTest, BordereauBlockIsRecordedIntoTheTaskAndSurvivesTheRebuild)
{
    Poste& w = open(makeEstimate(TwoLevels));
    // Task 1.1 has its bordereau row at 7; its description gets a second line.
    bordereau().insertRows(8, 1);
    bordereau().setText(7, 2, QStringLiteral("Carrelage\tsol"));
    bordereau().setText(8, 2, QStringLiteral("pose \"collée\""));
    bordereau().setText(8, 1, QStringLiteral("a"));
    QString bookmark = QStringLiteral("XXXCHECKXXX");
    w.Tasks().X_RecInWPRMemo(8, bookmark);
    EXPECT_EQ(bookmark, QStringLiteral("0101010000000000"));
    dao::Recordset task = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRThirdLines FROM WordProc WHERE WPRIndex = '0101010000000000'"), {},
        dao::dbOpenSnapshot);
    EXPECT_EQ(task(0).Value().toString(), QStringLiteral("Carrelage sol\r\npose \"collée\"\r\n"));
    dao::Recordset header = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = '0101010000000000' AND LineNumber = 0"), {},
        dao::dbOpenSnapshot);
    EXPECT_EQ(header(0).Value().toString(), QStringLiteral("1.1 - Carrelage sol"));

    w.AvoidSavingRequest = true;
    w.Tasks().ReindexCurrentFile(-1, 0, 0);
    EXPECT_EQ(bordereau().text(7, 2), QStringLiteral("Carrelage\tsol"));
    EXPECT_EQ(bordereau().text(8, 2), QStringLiteral("pose \"collée\""));
    EXPECT_EQ(bordereau().text(8, 1), QStringLiteral("a"));
    EXPECT_EQ(tasksSheet().text(5, 2), QStringLiteral("Carrelage\tsol"));
    EXPECT_DOUBLE_EQ(bordereau().number(14, 6), 80.0); // the grand total moved down one row
}

template <class Interface, class Part> bool AnsweredBy(Poste& window, Part& part)
{
    return window.Find<Interface>() == static_cast<Interface*>(&part);
}

// The main window's commands and the lower floors' services reach the part that answers them.
TEST_F(PosteTest, TaskAndPriceInterfacesAreAnsweredByTheirParts)
{
    G().CurrentQuotationID = 0;
    Poste w;
    EXPECT_TRUE(AnsweredBy<tasks::TaskCommands>(w, w.Tasks()));
    EXPECT_TRUE(AnsweredBy<startup::TaskRecordsService>(w, w.Tasks()));
    EXPECT_TRUE(AnsweredBy<tasks::BookmarkCommands>(w, w.Bookmarks()));
    EXPECT_TRUE(AnsweredBy<tasks::StatementCommands>(w, w.Statements()));
    EXPECT_TRUE(AnsweredBy<tasks::ReorganiseCommands>(w, w.Reorganise()));
    EXPECT_TRUE(AnsweredBy<bordereau::PricingCommands>(w, w.Prices()));
    EXPECT_TRUE(AnsweredBy<startup::PriceMarks>(w, w.Prices()));
    EXPECT_TRUE(AnsweredBy<discounts::DiscountContextWindow>(w, w.Prices()));
    EXPECT_TRUE(AnsweredBy<calc::ScenarioWindow>(w, w.Prices()));
    EXPECT_TRUE(AnsweredBy<estimatefile::SharingWindow>(w, w.Prices()));
    EXPECT_TRUE(AnsweredBy<TaskTreeService>(w, w.Tasks()));
    EXPECT_NE(w.Find<bordereau::AnomalyCommands>(), nullptr);
}

// What the files, the options, the macros and the exports ask of the window reaches the
// part that answers it, never a do-nothing default.
TEST_F(PosteTest, FileOptionAndExportInterfacesAreAnsweredByTheirParts)
{
    G().CurrentQuotationID = 0;
    Poste w;
    EXPECT_TRUE(AnsweredBy<options::OptionsTaskRecords>(w, w.Tasks()));
    EXPECT_TRUE(AnsweredBy<estimatefile::EstimateRepair>(w, w.Reorganise()));
    EXPECT_TRUE(AnsweredBy<estimatefile::SaveAsFollower>(w, w.Statements()));
    EXPECT_TRUE(AnsweredBy<word::WordDocumentWindow>(w, w.WordDocument()));
    EXPECT_TRUE(AnsweredBy<environment::EnvironmentContent>(w, w.EnvironmentView()));
    EXPECT_TRUE(AnsweredBy<environment::EnvironmentControls>(w, w.EnvironmentView()));
    EXPECT_TRUE(AnsweredBy<excel::MacroEnvironment>(w, w.EnvironmentView()));
    EXPECT_TRUE(AnsweredBy<excel::MacroMinute>(w, w.MinuteView()));
    EXPECT_TRUE(AnsweredBy<toolbars::NomenclatureRegrouping>(w, w.NomenclatureView()));
    EXPECT_TRUE(AnsweredBy<excel::MacroRecalculation>(w, w.Prices()));
    EXPECT_TRUE(AnsweredBy<excel::WorkbookTrimming>(w, w.SheetLayout()));
    EXPECT_TRUE(AnsweredBy<followup::FollowUpWindow>(w, w.FollowUp()));
}

TEST_F(PosteTest, LoadStateWorkspaceRowFontsAndSaveReminder)
{
    G().UserSettingsFolder = testsupport::Home();
    testsupport::WriteFile(testsupport::Home() + QStringLiteral("TRV.INI"),
                           "[Police]\r\nPolice2=Arial;10;True;false;TRUE;3;255\r\n");
    G().CurrentQuotationID = 0;
    Poste w;
    EXPECT_EQ(w.MyWorkspace.Name(), QStringLiteral("#Workspace001#"));
    EXPECT_EQ(w.SheetLayout().GetWhatFont(QStringLiteral("FontNameX"), 2).toString(), QStringLiteral("Arial"));
    EXPECT_EQ(w.SheetLayout().GetWhatFont(QStringLiteral("fontsizex"), 2).toInt(), 10);
    EXPECT_TRUE(w.SheetLayout().GetWhatFont(QStringLiteral("FontBoldX"), 2).toBool());
    EXPECT_FALSE(w.SheetLayout().GetWhatFont(QStringLiteral("FontItalicX"), 2).toBool());
    EXPECT_TRUE(w.SheetLayout().GetWhatFont(QStringLiteral("FontUnderlineX"), 2).toBool());
    EXPECT_EQ(w.SheetLayout().GetWhatFont(QStringLiteral("AlignmentX"), 2).toInt(), 3);
    EXPECT_EQ(w.SheetLayout().GetWhatFont(QStringLiteral("ForeColorX"), 2).toInt(), 255);
    EXPECT_FALSE(w.SheetLayout().GetWhatFont(QStringLiteral("Other"), 2).isValid());
    // Before the estimate is read the cover panel covers the window.
    w.resize(600, 400);
    w.show();
    EXPECT_EQ(w.SSPanel5()->geometry(), w.rect());

    w.LastSaveTime = QDateTime::currentDateTime().addSecs(-12 * 60);
    EXPECT_FALSE(w.Find<WindowFrame>()->CancelCheckRecord15mn());
    w.LastSaveTime = QDateTime::currentDateTime().addSecs(-13 * 60);
    testsupport::Ui().expectBox(Text(6749), ui::vbNo);
    EXPECT_FALSE(w.Find<WindowFrame>()->CancelCheckRecord15mn());
    w.AvoidSavingRequest = true;
    EXPECT_FALSE(w.Find<WindowFrame>()->CancelCheckRecord15mn());
}

TEST_F(PosteTest, TreeThatCannotBeBuiltClosesThisEstimateAndAddsARoot)
{
    testsupport::Ui().expectBox(Text(6753), ui::vbOK);
    Poste& w = open(makeEstimate({{"0101010000000000", 0, "A", 1, 0}, {"0101020000000000", 1, "B", 1, 0}}));
    EXPECT_TRUE(w.Quitting);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(testsupport::Home() + "Test Estimate.DEV");
    dao::Recordset roots = db.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM WordProc WHERE WPRIndex = '0100000000000000'"), {}, dao::dbOpenSnapshot);
    EXPECT_EQ(roots(0).Value().toInt(), 1);
}

TEST_F(PosteTest, MissingTemplateClosesOnlyThisEstimate)
{
    QFile::remove(G().ProgramFolder + tasks::TemplateFileName);
    testsupport::Ui().expectBox(Text(3507), ui::vbOK);
    Poste& w = open(makeEstimate(TwoLevels));
    EXPECT_TRUE(w.Quitting);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
}

TEST_F(PosteTest, CancelOnTheRepairQuestionClosesThisEstimate)
{
    testsupport::Ui().expectBox(Text(6556), ui::vbCancel);
    testsupport::Ui().expectBox(Text(5450), ui::vbOK);
    Poste& w = open(makeEstimate({{"0100000000000000", 0, "", 1, 0}, {"0201000000000000", 1, "X", 1, 0}}));
    EXPECT_TRUE(w.Quitting);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[size_t(slot_)]);
}

// What only the stored workbook holds comes back; the sheet is not rebuilt.
TEST_F(PosteTest, StoredBordereauIsLoadedWithWhatOnlyItHolds)
{
    const QString path = makeEstimate(TwoLevels);
    open(path);
    bordereau().setText(5, 30, QStringLiteral("note"));
    bordereau().setNumber(1, 21, 2500); // tree width of the task view
    tasksSheet().modifyFormat(sheet::Range::cell(5, 2), [](sheet::CellFormat& f) { f.fill.pattern = 1; });
    Poste& w = storeAndReopen(path);
    ASSERT_FALSE(w.Quitting);
    EXPECT_EQ(bordereau().text(5, 30), QStringLiteral("note"));
    EXPECT_EQ(w.TreeWidthTaskView, 2500);
    EXPECT_TRUE(w.TaskSheetHasMarks);
    EXPECT_FALSE(w.NeedToSave);
    EXPECT_EQ(w.Tree.count(), 4);
    EXPECT_DOUBLE_EQ(tasksSheet().number(3, 6), 80.0);
    // The roll-ups of the loaded sheet still follow their tasks.
    tasksSheet().setNumber(5, 4, 5);
    w.EstimateBook().recalc();
    EXPECT_DOUBLE_EQ(tasksSheet().number(3, 6), 120.0);
}

// A file flagged in error gets the user area of row 4 copied down, row 3 cleared.
TEST_F(PosteTest, FlaggedFileHasItsBordereauUserAreaRepaired)
{
    const QString path = makeEstimate(TwoLevels);
    open(path);
    bordereau().setText(3, 30, QStringLiteral("stale"));
    bordereau().setFormula(4, 30, QStringLiteral("B4"));
    database::G().EstimateFileFlaggedInError = true;
    storeAndReopen(path);
    EXPECT_FALSE(database::G().EstimateFileFlaggedInError);
    EXPECT_TRUE(bordereau().text(3, 30).isEmpty());
    for (int row = 5; row <= bordereau().lastRow(); ++row)
        EXPECT_EQ(bordereau().formula(row, 30), QStringLiteral("B%1").arg(row)) << row;
}

// A renumbered estimate asks whether to reindex: No leaves the prices marked
// wrong, Yes rebuilds the sheet at the end of the load.
TEST_F(PosteTest, DamagedEstimateAsksToReindex)
{
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        const QString path = makeEstimate(TwoLevels);
        open(path);
        bordereau().setText(5, 30, QStringLiteral("note"));
        testsupport::Ui().expectBox(Text(6555), ui::vbOK).expectBox(Text(1340), answer);
        if (answer == ui::vbYes)
            testsupport::Ui().expectBox(Text(7299), ui::vbOK);
        Poste& w = storeAndReopen(path, [](dao::Database& db) {
            db.Execute(QStringLiteral("UPDATE WordProc SET WPRPosOnScreen = 7 WHERE WPRPosOnScreen = 3"));
        });
        ASSERT_FALSE(w.Quitting);
        EXPECT_TRUE(w.GlobalPVIsWrong);
        EXPECT_EQ(w.KeepAbnormalTillReindex, answer == ui::vbNo); // kept until a reindex
        EXPECT_EQ(w.ErrorWhileLoadingIt, answer == ui::vbNo) << answer;
        EXPECT_EQ(tasksSheet().text(6, 10), QStringLiteral("0101020000000000"));
        w.Quitting = true;
        startup::ReleaseEstimateSlot(slot_);
        QFile::remove(path);
    }
}

// A task added outside the sheet: the stored sheet lacks a row and is rebuilt.
TEST_F(PosteTest, StoredSheetShorterThanTheTasksIsRebuilt)
{
    const QString path = makeEstimate(TwoLevels);
    open(path);
    Poste& w = storeAndReopen(path, [](dao::Database& db) {
        db.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity) VALUES "
                                  "('0101030000000000', 4, '1.3', 1)"));
    });
    ASSERT_FALSE(w.Quitting);
    EXPECT_EQ(tasksSheet().text(7, 10), QStringLiteral("0101030000000000"));
    EXPECT_TRUE(w.NeedToSave);
}

// An estimate saved in another language: its kind columns take this program's
// headings and the estimate is reindexed.
TEST_F(PosteTest, KindHeadingsOfAnotherLanguageAreConverted)
{
    const QString path = makeEstimate(TwoLevels);
    open(path);
    const std::pair<int, QString> headings[] = {{30, "LA-HR"}, {31, "SU-SP"}, {32, "XX-YY"}, {33, "LA-CP"}};
    for (const auto& [col, heading] : headings) {
        bordereau().setText(1, col, heading);
        bordereau().setText(2, col, col == 33 ? QStringLiteral("01") : QStringLiteral("ID:01"));
    }
    testsupport::Ui().expectBox(Text(1339), ui::vbOK);
    storeAndReopen(path, [](dao::Database& db) {
        db.Execute(QStringLiteral("DELETE FROM OptionsTextTable WHERE OptionTextLabel IN ('Last_Language_Used', "
                                  "'TheString_7004')"));
        const QString insert =
            QStringLiteral("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)");
        db.Execute(insert, {QStringLiteral("Last_Language_Used"), QStringLiteral("English")});
        db.Execute(insert,
                   {QStringLiteral("TheString_7004"),
                    QStringLiteral("/SU-CP/SU-SP/SU-FP/SU-PP/LA-FP/SU-QT/LA-QT/LA-CP/LA-SP/MN-CP/MN-SP/LA-HR/")});
    });
    EXPECT_EQ(bordereau().text(1, 30), Text(4720));
    EXPECT_EQ(bordereau().text(1, 31), Text(2916));
    EXPECT_EQ(bordereau().text(1, 32), QStringLiteral("XX-YY"));
    EXPECT_EQ(bordereau().text(1, 33), QStringLiteral("LA-CP")); // no kind column: row 2 lacks "ID:"
    EXPECT_FALSE(window_->Options.MustChangeTheLang);
}

// A reindex keeps what the user added around the tasks: VAT and free rows
// under the totals, drawings, print settings, row colours of the task sheet.
TEST_F(PosteTest, ReindexKeepsTheUserAdditionsAroundTheTasks)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.AvoidSavingRequest = true;
    w.Options.TVAEuroString = QStringLiteral("1010    03"); // VAT rows and 3 free rows
    w.Options.TVADouble = 20;
    w.Tasks().ReindexCurrentFile(0, 0, 0);
    const int t = int(bordereau().number(1, 13));
    ASSERT_EQ(t, 13);
    EXPECT_DOUBLE_EQ(bordereau().number(t + 1, 6), 16.0);
    EXPECT_DOUBLE_EQ(bordereau().number(t + 2, 6), 96.0);
    EXPECT_EQ(bordereau().text(t + 6, 1), Text(5139));

    bordereau().setText(t + 3, 2, QStringLiteral("Remise exceptionnelle"));
    bordereau().setFormula(t + 4, 6, QStringLiteral("F%1*-0.05").arg(t + 2));
    sheet::DrawingObject logo;
    logo.x1 = 30;
    logo.y1 = 2;
    logo.x2 = 32;
    logo.y2 = 4;
    bordereau().addObject(logo);
    bordereau().pageSetup().landscape = true;
    bordereau().pageSetup().rowBreaks = {2, 9};
    tasksSheet().modifyFormat(sheet::Range::cell(4, 1), [](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = 0x00FFFF;
    });

    w.Options.TVAEuroString = QStringLiteral("1010    05"); // two more free rows
    w.Tasks().ReindexCurrentFile(-1, 0, 0);
    EXPECT_EQ(int(bordereau().number(1, 13)), t);
    EXPECT_DOUBLE_EQ(bordereau().number(t + 2, 6), 96.0);
    EXPECT_EQ(bordereau().text(t + 3, 2), QStringLiteral("Remise exceptionnelle"));
    EXPECT_DOUBLE_EQ(bordereau().number(t + 4, 6), -4.8);
    EXPECT_EQ(bordereau().text(t + 8, 1), Text(5139));
    // The logo, once, beside the six highlighter templates of the sheet template.
    ASSERT_EQ(bordereau().objects().size(), 7u);
    EXPECT_EQ(bordereau().objects().back().x1, 30);
    EXPECT_TRUE(bordereau().pageSetup().landscape);
    EXPECT_EQ(bordereau().pageSetup().rowBreaks, std::vector<int>({2}));
    for (int col = 1; col <= 4; ++col)
        EXPECT_EQ(tasksSheet().format(4, col).fill.foreground, sheet::Color(0x00FFFF)) << col;
    EXPECT_EQ(tasksSheet().format(5, 1).fill.pattern, 0);
}

// Typing into a cell that shows a task record stores the value in the record,
// so the sheets agree with what a reindex rebuilds from the records. Delete then
// empties what the task sheet shows of the record (the label, the unit, the forced
// unit price) and the user's own cells; the bordereau's task cells keep theirs.
TEST_F(PosteTest, TypingIntoATaskCellReachesItsRecordAndTheUsersCellsTakeIt)
{
    Poste& w = open(makeEstimate(TwoLevels));
    sheet::SheetView* view = w.F1Book1(0);
    ASSERT_TRUE(view->isEnabled());
    struct Case {
        const char* what;
        int sheet;
        int row;
        int col;
        bool record;
        bool keptByDelete;
    };
    // Task "1.1": task sheet row 5, bordereau row 7.
    const Case cases[] = {
        {"task label", 1, 5, 1, true, false},
        {"task unit", 1, 5, 3, true, false},
        {"task unit cost", 1, 5, 5, true, false},
        {"bordereau description", 2, 7, 2, true, true},
        {"bordereau quantity", 2, 7, 4, true, true},
        {"user column of the bordereau", 2, 1, 30, false, false},
    };
    for (const Case& c : cases) {
        w.EstimateBook().setCurrentSheet(c.sheet);
        view->setRow(c.row);
        view->setCol(c.col);
        QTest::keyClicks(view, QStringLiteral("77"));
        EXPECT_TRUE(view->isEditing()) << c.what;
        QTest::keyClick(view, Qt::Key_Return);
        EXPECT_FALSE(view->isEditing()) << c.what;
        w.EstimateBook().recalc();
        EXPECT_TRUE(w.EstimateBook().sheet(c.sheet).text(c.row, c.col).startsWith(QStringLiteral("77"))) << c.what;
    }
    dao::Recordset task = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRLabel, WPRUnit, WPRQuantity, WPRForcedPricePerUnit FROM WordProc "
                       "WHERE WPRIndex = '0101010000000000'"),
        {}, dao::dbOpenSnapshot);
    EXPECT_EQ(task(0).Value().toString().trimmed(), QStringLiteral("77"));
    EXPECT_EQ(task(1).Value().toString().trimmed(), QStringLiteral("77"));
    EXPECT_DOUBLE_EQ(task(2).Value().toDouble(), 77.0);
    EXPECT_DOUBLE_EQ(task(3).Value().toDouble(), 77.0);
    // What the sheets show still agrees with the records after a reindex.
    w.AvoidSavingRequest = true;
    w.Tasks().ReindexCurrentFile(-1, 0, 0);
    EXPECT_EQ(tasksSheet().text(5, 1), QStringLiteral("77"));
    EXPECT_EQ(tasksSheet().text(5, 3), QStringLiteral("77"));
    EXPECT_DOUBLE_EQ(tasksSheet().number(5, 4), 77.0);
    EXPECT_EQ(bordereau().text(7, 2), QStringLiteral("77"));

    for (const Case& c : cases) {
        w.EstimateBook().setCurrentSheet(c.sheet);
        view->setRow(c.row);
        view->setCol(c.col);
        QTest::keyClick(view, Qt::Key_Delete);
        w.EstimateBook().recalc();
        EXPECT_EQ(w.EstimateBook().sheet(c.sheet).text(c.row, c.col).startsWith(QStringLiteral("77")), c.keptByDelete)
            << c.what;
    }
    dao::Recordset cleared = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT WPRLabel, WPRUnit, WPRForcedPricePerUnit FROM WordProc WHERE WPRIndex = '0101010000000000'"),
        {}, dao::dbOpenSnapshot);
    EXPECT_EQ(cleared(0).Value().toString().trimmed(), QString());
    EXPECT_EQ(cleared(1).Value().toString().trimmed(), QString());
    EXPECT_TRUE(cleared(2).Value().isNull());
}

// A reindex that fails half way (the task table changed under it) leaves the
// estimate workbook as it was: its sheets, the user's columns and both the
// repaint and the automatic calculation switches; the estimate stays usable.
TEST_F(PosteTest, ReindexThatFailsHalfWayLeavesTheWorkbookAsItWas)
{
    Poste& w = open(makeEstimate(TwoLevels));
    w.AvoidSavingRequest = true;
    sheet::Workbook& book = w.EstimateBook();
    bordereau().setColWidth(2, 2, 7000);
    bordereau().setColWidth(30, 30, 2500);
    bordereau().setText(1, 30, QStringLiteral("Remarque"));
    const int grandTotal = int(bordereau().number(1, 13));
    const double total = bordereau().number(grandTotal, 6);

    // The first events the rebuild lets run while it draws its progress change the table.
    QTimer::singleShot(
        0, &w, [&w] { w.WPRObject.Execute(QStringLiteral("ALTER TABLE WordProc ADD COLUMN LateField INTEGER")); });
    testsupport::Ui().expectBox(Text(4094), ui::vbOK);
    w.Tasks().ReindexCurrentFile(-1, 0, 0);

    EXPECT_TRUE(book.repaint());
    EXPECT_TRUE(book.autoRecalc());
    EXPECT_EQ(bordereau().colWidthSetting(2), 7000);
    EXPECT_EQ(bordereau().colWidthSetting(30), 2500);
    EXPECT_EQ(bordereau().text(1, 30), QStringLiteral("Remarque"));
    EXPECT_EQ(int(bordereau().number(1, 13)), grandTotal);
    EXPECT_DOUBLE_EQ(bordereau().number(grandTotal, 6), total);
    EXPECT_EQ(tasksSheet().text(5, 1), QStringLiteral("1.1"));
    EXPECT_TRUE(w.F1Book1(0)->isVisible());
    EXPECT_TRUE(w.F1Book1(0)->isEnabled());
    EXPECT_FALSE(G().OperationRunning);
}

// A stored row format string whose count exceeds its fields gives its task the
// rows it holds, and the reindex completes with the user's columns.
TEST_F(PosteTest, RowFormatCountBeyondItsFieldsIsReadSafely)
{
    std::vector<tasks::test::TaskSpec> specs = test::SmallTree;
    specs[2].formatString = QStringLiteral("2000000|~|Pose|~|"); // task 1.1, bordereau row 7
    Poste& w = open(specs);
    w.AvoidSavingRequest = true;
    bordereau().setColWidth(30, 30, 2500);
    w.Tasks().ReindexCurrentFile(-1, 0, 0);
    EXPECT_EQ(bordereau().text(7, 2), QStringLiteral("Pose"));
    EXPECT_EQ(bordereau().colWidthSetting(30), 2500);
    EXPECT_LT(bordereau().lastRow(), 100);
    EXPECT_TRUE(w.EstimateBook().repaint());
    EXPECT_TRUE(w.EstimateBook().autoRecalc());
}

} // namespace
} // namespace estimatewindow
