// Fixture of the tests that open and make estimates through the main window:
// a program folder with the sheet template, shipped estimates made by code,
// and every opened estimate closed again at the end.
#pragma once

#include "MainWindowTestSupport.h"

#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/tasks/EstimateSheet.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatewindow/Poste.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateSave.h"
#include "groups/ListGroupMatrix.h"
#include "mainwindow/MainWindowStart.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/MainSettings.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTest>

#include <functional>

namespace mainwindowtest {

// The captions a label (a window's cover panel) had each time it was shown.
class PanelCaptions : public QObject {
public:
    explicit PanelCaptions(QWidget* panel) : panel_(panel) { panel->installEventFilter(this); }
    QStringList captions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel_ && event->type() == QEvent::ShowToParent)
            if (auto* label = qobject_cast<QLabel*>(panel_))
                captions << label->text();
        return false;
    }

private:
    QWidget* panel_;
};

// The group window opened on the group base `path` of database directory `directory`, once
// its opening has ended; null when it did not open.
inline QPointer<groups::ListGroupMatrix> OpenGroupWindow(const QString& path, int directory)
{
    QPointer<groups::ListGroupMatrix> window;
    if (!transfer::OpenGroupWindowOn(path, directory, nullptr))
        return window;
    for (const QPointer<QWidget>& slot : startup::G().GroupWindows)
        if (auto* made = qobject_cast<groups::ListGroupMatrix*>(slot.data()))
            window = made;
    if (window && !QTest::qWaitFor([&] { return window->OpeningDone; }, 5000))
        window.clear();
    return window;
}

class EstimateFilesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startup::Globals& g = startup::G();
        g.ProgramFolder = testsupport::Home() + "program/";
        QDir().mkpath(g.ProgramFolder);
        g.CacheDrive = "#";
        sheet::Workbook book;
        tasks::BuildPstSheetTemplate(book);
        book.write(g.ProgramFolder + tasks::TemplateFileName);
        frame = std::make_unique<mainwindow::MDITR>();
    }
    void TearDown() override
    {
        auto& e = startup::G().Estimates;
        for (int slot = e.slotCount() - 1; slot >= 0; --slot) {
            estimatefile::ReleaseUserFile(slot);
            if (slot < e.slotCount() && e.EstimateSlotInUse[std::size_t(slot)]) {
                if (auto* window = Window(slot))
                    window->Quitting = true;
                startup::ReleaseEstimateSlot(slot);
            }
        }
        database::G().RunModal = nullptr;
        frame.reset();
        MainWindowTest::TearDown();
    }

    // A temporary folder, and the settings file that closing the last estimate reads again.
    static void PrepareTempFolderAndSettings()
    {
        startup::G().TempFolder = testsupport::Home() + "Temp/";
        QDir().mkpath(startup::G().TempFolder);
        startup::SaveMainSettings();
    }

    // The tools ready to be clicked: the buffer database open and the menus made.
    static void PrepareTools()
    {
        mainwindow::OpenBufferDatabaseWithRetries();
        startup::G().MenusReady = true;
    }
    // A database "<name>.DEV" in the jobs folder, its tasks and minute lines those `fill` writes; its path.
    static QString MakeEstimateDatabase(const QString& name, const std::function<void(dao::Database&)>& fill)
    {
        QDir().mkpath(testsupport::Home() + "jobs");
        const QString path = testsupport::Home() + "jobs/" + name + ".DEV";
        database::CreateEstimateDatabase(path, true, false, false);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute("DELETE FROM WordProc");
        db.Execute("DELETE FROM Minute");
        fill(db);
        db.Close();
        return path;
    }

    // A copy of the shipped sample (an archive) under `name` in the jobs folder. Writing the
    // sample prices it by a global calculation: its database is written once per run, then
    // packed under each name.
    QString Archive(const QString& name = "Job")
    {
        static QByteArray priced;
        const QString path = testsupport::Home() + "jobs/" + name + ".dvz";
        const QString database = estimatefile::SiblingPath(path, ".DEV");
        if (priced.isEmpty()) {
            EXPECT_TRUE(mainwindow::WriteShippedEstimate(mainwindow::ShippedEstimate::Sample, path));
            EXPECT_EQ(estimatefile::PackOrUnpackEstimate({}, path, estimatefile::KillArchive), "");
            priced = testsupport::ReadFile(database);
        } else {
            QFile::remove(path);
        }
        testsupport::WriteFile(database, priced);
        EXPECT_EQ(estimatefile::PackOrUnpackEstimate(database, QString(), QString()), "");
        if (const QString packed = estimatefile::SiblingPath(database, ".DVZ"); packed != path) {
            EXPECT_TRUE(QFile::rename(packed, path));
        }
        return path;
    }
    // The sample as a plain database.
    QString Database(const QString& name = "Job")
    {
        const QString archive = Archive(name);
        EXPECT_EQ(estimatefile::PackOrUnpackEstimate({}, archive, estimatefile::KillArchive), "");
        const QString database = estimatefile::SiblingPath(archive, ".DEV");
        EXPECT_TRUE(QFileInfo::exists(database));
        return database;
    }

    void Open(const QString& path)
    {
        frame->FileToOpen = path;
        frame->MnuFileItem_Click(11);
    }

    static estimatewindow::Poste* Window(int slot)
    {
        const auto& e = startup::G().Estimates;
        if (slot < 0 || slot >= e.slotCount())
            return nullptr;
        return qobject_cast<estimatewindow::Poste*>(e.EstimateWindows[std::size_t(slot)].data());
    }
    // The window of the current estimate.
    static estimatewindow::Poste* CurrentWindow() { return Window(startup::G().CurrentQuotationID); }
    // Opens `path` and gives its window, which the test expects.
    estimatewindow::Poste& OpenWindow(const QString& path)
    {
        Open(path);
        estimatewindow::Poste* window = CurrentWindow();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // The minute sheet's row of line `line` of task `key`, 0 when it shows none.
    static int rowOf(estimatewindow::Poste& w, const QString& key, int line)
    {
        const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, 2) == key && s.number(row, 3) == line)
                return row;
        return 0;
    }
    // The key of the first task with minute lines; those lines deleted.
    static QString EmptyFirstMinute(const dao::Database& estimate)
    {
        dao::Recordset first = estimate.OpenRecordset(
            "SELECT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex", {}, dao::dbOpenSnapshot);
        const QString key = first(0).Value().toString();
        first.Close();
        estimate.Execute("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0", {key});
        return key;
    }
    // Opens `path` and shows its window in `view`, the tools following the view.
    estimatewindow::Poste& OpenWindowIn(const QString& path, const char* view)
    {
        estimatewindow::Poste& window = OpenWindow(path);
        window.MenuStrip(QLatin1String(view));
        EXPECT_EQ(window.TheWhereAmIString, QLatin1String(view));
        toolbars::UpdateMenusForCurrentView(0);
        return window;
    }
    // Saved by the tool, closed by the tool and opened again from the user's file.
    estimatewindow::Poste& SaveCloseAndReopen(const QString& path, const char* view)
    {
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Save"));
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Fermerdevis"));
        EXPECT_EQ(OpenCount(), 0);
        return OpenWindowIn(path, view);
    }
    // The row of task `key` in the task sheet; 0 when none shows it.
    static int TaskSheetRow(estimatewindow::Poste& window, const QString& key)
    {
        constexpr int taskKeyColumn = 10;
        const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
        for (int row = 3; row <= tasks.lastRow(); ++row)
            if (tasks.text(row, taskKeyColumn) == key)
                return row;
        return 0;
    }
    // A task added by the tool after the first task that has a minute; its row on the task
    // sheet, 0 when none was added.
    int AddTaskAfterFirstMinute(estimatewindow::Poste& window)
    {
        constexpr int taskKeyColumn = 10;
        const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
        int leaf = 4;
        while (leaf < tasks.lastRow() && TaskField(window, tasks.text(leaf, taskKeyColumn), "WPRIsAMinute") == 0)
            ++leaf;
        QStringList keys;
        for (int row = 3; row <= tasks.lastRow(); ++row)
            keys << tasks.text(row, taskKeyColumn);
        window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), leaf - 3));
        if (!frame->SSToolBarsMDITR->clickTool(QStringLiteral("ID_Nouveauposte")))
            return 0;
        for (int row = 3; row <= tasks.lastRow(); ++row)
            if (!keys.contains(tasks.text(row, taskKeyColumn)))
                return row;
        return 0;
    }
    // `text` typed into a cell of the task sheet and ended with Return.
    static void TypeInTaskSheet(estimatewindow::Poste& window, int row, int col, const QString& text)
    {
        sheet::SheetView* view = window.F1Book1(0);
        view->setRow(row);
        view->setCol(col);
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // The workbook of view E.
    static sheet::Workbook& EnvironmentBook(estimatewindow::Poste& w)
    {
        return w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    }
    // The tab of environment page `page` clicked.
    static void ClickEnvironmentPage(estimatewindow::Poste& w, int page)
    {
        QTabBar& tabs = *w.EnvironmentView().EnvironTabs();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabData(i).toString() == QStringLiteral("A%1").arg(page))
                QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(i).center());
        ASSERT_EQ(EnvironmentBook(w).currentSheet(), page);
    }
    // `text` typed into a cell of environment page `page` and entered.
    static void TypeInEnvironment(estimatewindow::Poste& w, int page, int row, int col, const QString& text)
    {
        ClickEnvironmentPage(w, page);
        sheet::SheetView* view = w.F1Book1(1);
        view->setRow(row);
        view->setCol(col);
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Field `name` of the record of task `key`; 0 when there is none.
    static double TaskField(const estimatewindow::Poste& window, const QString& key, const char* name)
    {
        dao::Recordset r = window.WPRObject.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM WordProc WHERE WPRIndex = ?").arg(QLatin1String(name)), {key},
            dao::dbOpenSnapshot);
        return r.EOF_() ? 0 : r(0).Value().toDouble();
    }
    static int OpenCount()
    {
        int count = 0;
        for (bool inUse : startup::G().Estimates.EstimateSlotInUse)
            count += inUse;
        return count;
    }
    static QString Working(int slot) { return startup::G().Estimates.EstimateFileNames[std::size_t(slot)]; }
    static QString UserFile(int slot) { return startup::G().Estimates.EstimateOriginalFileNames[std::size_t(slot)]; }
    static QStringList CacheFiles(const char* folder = "CacheTRV")
    {
        return QDir(startup::G().CacheRoot + "/" + folder).entryList(QDir::Files);
    }
    // The program ends without closing anything: the hold goes, the copies stay.
    void Interrupt()
    {
        auto& e = startup::G().Estimates;
        for (int slot = e.slotCount() - 1; slot >= 0; --slot) {
            estimatefile::ReleaseUserFile(slot);
            if (slot < e.slotCount() && e.EstimateSlotInUse[std::size_t(slot)]) {
                Window(slot)->Quitting = true;
                startup::ReleaseEstimateSlot(slot);
            }
        }
    }

    std::unique_ptr<mainwindow::MDITR> frame;
};

} // namespace mainwindowtest
