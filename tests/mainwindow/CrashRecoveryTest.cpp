// A program killed with an estimate open: the next open of the user's file
// takes up the working copy it left, with what was typed before the kill.
#include "EstimateFilesFixture.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace mainwindowtest {

using startup::Text;
using testsupport::Ui;

namespace {

class CrashRecovery : public EstimateFilesTest {
protected:
    static inline const QString Lighting = QStringLiteral("0102010000000000"); // 2.1
    static constexpr int LightingPosition = 4;
    static constexpr int QuantityColumn = 4;

    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
    }

    // A child copy of this program opens `path` in `view`, runs `work` and reports it done; it
    // is then killed. False when the child ended before it was done.
    bool RunAndKill(const QString& path, const char* view, const std::function<bool(estimatewindow::Poste&)>& work)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return false;
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            PrepareTools(); // the child's own buffer database
            estimatewindow::Poste& window = OpenWindowIn(path, view);
            const char done = work(window) ? 1 : 0;
            if (write(ready[1], &done, 1) != 1)
                _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char done = 0;
        const bool reported = child > 0 && read(ready[0], &done, 1) == 1 && done == 1;
        close(ready[0]);
        if (child > 0) {
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
        }
        return reported;
    }
    static int TaskRecords(const dao::Database& estimate, const QString& key)
    {
        dao::Recordset r =
            estimate.OpenRecordset("SELECT count(*) FROM WordProc WHERE WPRIndex = ?", {key}, dao::dbOpenSnapshot);
        return r(0).Value().toInt();
    }
    // The stored quantity of line `line` of task `key`.
    static double LineQuantity(const estimatewindow::Poste& window, const QString& key, int line)
    {
        dao::Recordset r = window.WPRObject.OpenRecordset(
            "SELECT Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber = ?", {key, line}, dao::dbOpenSnapshot);
        return r.EOF_() ? 0 : r(0).Value().toDouble();
    }
};

TEST_F(CrashRecovery, AQuantityTypedBeforeAKillIsTakenUpAtTheNextOpen)
{
    const QString archive = Archive();
    ASSERT_TRUE(RunAndKill(archive, "A", [](estimatewindow::Poste& window) {
        const int row = TaskSheetRow(window, Lighting);
        TypeInTaskSheet(window, row, QuantityColumn, QStringLiteral("7"));
        return TaskField(window, Lighting, "WPRQuantity") == 7;
    }));

    const double waited = Ui().secondsWaited();
    estimatewindow::Poste& window = OpenWindow(archive);
    EXPECT_GE(Ui().secondsWaited() - waited, 1.0); // the recovery banner
    EXPECT_EQ(TaskField(window, Lighting, "WPRQuantity"), 7);
    EXPECT_TRUE(window.NeedToSave); // not in the user's file yet
    EXPECT_EQ(window.EstimateBook().sheet(1).number(TaskSheetRow(window, Lighting), QuantityColumn), 7);
    // The user's file as it was saved went to the recovery folder first.
    const QStringList recovered = CacheFiles("RecoverTRV").filter("Job " + Text(2519));
    ASSERT_EQ(recovered.size(), 1);
}

TEST_F(CrashRecovery, AQuantityTypedInTheMinuteBeforeAKillIsTakenUpAtTheNextOpen)
{
    const QString archive = Archive();
    ASSERT_TRUE(RunAndKill(archive, "A", [](estimatewindow::Poste& window) {
        window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), LightingPosition));
        window.MenuStrip(QStringLiteral("M"));
        sheet::SheetView* view = window.F1Book1(2);
        view->setRow(rowOf(window, Lighting, 1));
        view->setCol(window.Minute.Map.GetTheColFromField(minute::SlotQuantity));
        QTest::keyClicks(view, QStringLiteral("7"));
        QTest::keyClick(view, Qt::Key_Return);
        return window.MinuteView().UndoPending() && LineQuantity(window, Lighting, 1) == 7;
    }));

    estimatewindow::Poste& window = OpenWindow(archive);
    EXPECT_EQ(LineQuantity(window, Lighting, 1), 7);
    EXPECT_TRUE(window.NeedToSave);
}

// A task deleted and saved in one run stays deleted after a later run is killed: in what the
// next open takes up and in the saved estimate it puts in the recovery folder.
TEST_F(CrashRecovery, ATaskDeletedAndSavedEarlierIsNotBackAfterALaterKill)
{
    const QString deleted = QStringLiteral("0101010000000000"); // 1.1
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed after the save" : "killed after the save");
        const QString archive = Archive(closed ? "Closed" : "Killed");
        ASSERT_TRUE(RunAndKill(archive, "A", [&](estimatewindow::Poste& window) {
            window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), 2));
            Ui().expectBox(Text(6835), ui::vbOK);
            Ui().expectBox(Text(7826), ui::vbYes); // prices to recalculate: saved all the same
            return frame->SSToolBarsMDITR->clickTool("ID_Detruireposte") &&
                   frame->SSToolBarsMDITR->clickTool("ID_Save") &&
                   (!closed || frame->SSToolBarsMDITR->clickTool("ID_Fermerdevis"));
        }));
        ASSERT_TRUE(RunAndKill(archive, "A", [&](estimatewindow::Poste& window) {
            TypeInTaskSheet(window, TaskSheetRow(window, Lighting), QuantityColumn, QStringLiteral("7"));
            return TaskRecords(window.WPRObject, deleted) == 0;
        }));

        estimatewindow::Poste& window = OpenWindow(archive);
        EXPECT_EQ(TaskRecords(window.WPRObject, deleted), 0);
        EXPECT_EQ(TaskField(window, Lighting, "WPRQuantity"), 7);
        const QString base = QFileInfo(archive).completeBaseName() + " " + Text(2519);
        // A kill after the save leaves a copy at each later open (one name a second): none holds the task.
        const QStringList recovered = CacheFiles("RecoverTRV").filter(base);
        ASSERT_FALSE(recovered.isEmpty());
        for (const QString& name : recovered) {
            SCOPED_TRACE(name.toStdString());
            const QString unpacked = testsupport::Home() + base + ".DEV";
            QFile::remove(unpacked);
            ASSERT_EQ(estimatefile::UnpackEstimateCopy(startup::G().CacheRoot + "/RecoverTRV/" + name, unpacked), "");
            dao::Database copy = dao::DBEngine::CreateWorkspace("recovered").OpenDatabase(unpacked);
            EXPECT_EQ(TaskRecords(copy, deleted), 0);
            copy.Close();
        }
        Interrupt();
    }
}

} // namespace
} // namespace mainwindowtest
