// One current task on the shipped sample: the task clicked in the tree is the
// task whose minute shows and whose line the line panel describes, and the
// tree stays on the minute's task across a trip to another view.
#include "EstimateFilesFixture.h"

#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTree.h"
#include "startup/MinuteFieldDictionary.h"

#include <QTest>
#include <QTreeWidget>

namespace mainwindowtest {
namespace {

using Panel = minute::MinuteInfoPanel;

class CurrentTask : public EstimateFilesTest {
protected:
    // Tree positions of the sample: 1 (1) with 1.1; 2 (3) with 2.1 and 2.2; 3 (6) with 3.1 and 3.2.
    static constexpr int Task11 = 2, Task21 = 4, Task22 = 5, Task31 = 7, Task32 = 8;

    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
        PrepareTools();
        frame->show();
    }
    estimatewindow::Poste& openShown(const char* view)
    {
        estimatewindow::Poste& w = OpenWindowIn(Archive(), view);
        w.parentWidget()->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    static void clickNode(estimatewindow::Poste& w, int position)
    {
        QTreeWidget* tree = w.Catalog();
        QTreeWidgetItem* node = tasks::FindTreeItem(*tree, position);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // The key of the task at tree position `position`, read from the records.
    static QString KeyAt(estimatewindow::Poste& w, int position)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset("SELECT WPRIndex FROM WordProc WHERE WPRPosOnScreen = ?",
                                                     {position}, dao::dbOpenSnapshot);
        return r.EOF_() ? QString() : r(0).Value().toString();
    }
    // The tree's current task, as a position.
    static int TreePosition(estimatewindow::Poste& w)
    {
        const QTreeWidgetItem* item = w.Catalog()->currentItem();
        return item ? tasks::NodePosition(item->data(0, Qt::UserRole).toString()) : -1;
    }
    // The description of line `line` of task `key`, as stored.
    static QString Description(estimatewindow::Poste& w, const QString& key, int line)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber = ?", {key, line}, dao::dbOpenSnapshot);
        return r.EOF_() ? QString() : r(0).Value().toString();
    }
    // The line panel describes the line of the minute's active row, a line of task `key`.
    static void ExpectPanelOnLineOf(estimatewindow::Poste& w, const QString& key)
    {
        const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        const int row = s.activeCell().row;
        ASSERT_EQ(s.text(row, minute::TaskKeyColumn), key) << "the active row is a line of the task";
        const int line = int(s.number(row, minute::LineNumberSheetColumn));
        const Panel& panel = *w.MinuteView().MinuteInfo();
        EXPECT_EQ(panel.info(Panel::DescriptionInfo)->text().trimmed(), Description(w, key, line).trimmed());
        EXPECT_EQ(panel.info(Panel::LineNumberInfo)->text().toInt(), line);
    }
};

TEST_F(CurrentTask, ATaskClickedInTheTreeIsTheMinutesAndThePanelsTask)
{
    estimatewindow::Poste& w = openShown("M");
    for (int position : {Task31, Task11, Task22, Task21, Task32}) {
        SCOPED_TRACE(position);
        clickNode(w, position);
        const QString key = KeyAt(w, position);
        EXPECT_EQ(TreePosition(w), position);
        EXPECT_EQ(w.Minute.TaskCurrentlyOpen, key);
        ExpectPanelOnLineOf(w, key);
    }
}

TEST_F(CurrentTask, TheTreeStaysOnTheMinutesTaskAcrossATripToAnotherView)
{
    estimatewindow::Poste& w = openShown("M");
    for (const char* view : {"B", "A", "N", "E", "B"}) {
        SCOPED_TRACE(view);
        clickNode(w, Task31);
        const QString key = KeyAt(w, Task31);
        ASSERT_EQ(w.Minute.TaskCurrentlyOpen, key);
        w.MenuStrip(QLatin1String(view));
        EXPECT_EQ(TreePosition(w), Task31) << "in the view visited";
        w.MenuStrip(QStringLiteral("M"));
        EXPECT_EQ(TreePosition(w), Task31);
        EXPECT_EQ(w.Minute.TaskCurrentlyOpen, key);
        ExpectPanelOnLineOf(w, key);
    }
}

} // namespace
} // namespace mainwindowtest
