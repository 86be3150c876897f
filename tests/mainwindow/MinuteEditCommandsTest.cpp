#include "EstimateFilesFixture.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/MinuteClipboard.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/MainSettings.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QMdiArea>
#include <QMdiSubWindow>

using namespace mainwindowtest;

namespace {

// The minute's Edit tools of the main window on two estimates opened by it.
class MinuteEditCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        database::G().BufferDatabase = database::OpenBufferDatabase();
        startup::G().MenusReady = true;
    }
    // Opens the archive `name`, gives the minute of its first task with lines the
    // lines 1..count described prefix + number, and shows the minute view.
    estimatewindow::Poste& openWithLines(const QString& name, const QString& prefix, int count, QString& key)
    {
        Open(Archive(name));
        estimatewindow::Poste* window = Window(startup::G().CurrentQuotationID);
        EXPECT_NE(window, nullptr);
        dao::Recordset first = window->WPRObject.OpenRecordset(
            "SELECT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex", {}, dao::dbOpenSnapshot);
        key = first(0).Value().toString();
        first.Close();
        window->WPRObject.Execute("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0", {key});
        for (int line = 1; line <= count; ++line)
            window->WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)",
                                      {key, line, prefix + QString::number(line)});
        window->MenuStrip("M");
        EXPECT_EQ(window->TheWhereAmIString, QStringLiteral("M"));
        return *window;
    }
    static int rowOf(estimatewindow::Poste& w, const QString& key, int line)
    {
        const sheet::Sheet& s = w.MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, 2) == key && s.number(row, 3) == line)
                return row;
        return 0;
    }
    static QStringList descriptions(const dao::Database& db, const QString& key)
    {
        QStringList found;
        dao::Recordset r = db.OpenRecordset(
            "SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber", {key},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        return found;
    }
    void activate(estimatewindow::Poste& window)
    {
        frame->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window.parentWidget()));
    }
};

TEST_F(MinuteEditCommands, LinesCopiedInOneEstimatePasteIntoAnotherAndUndoKeepsTheBuffer)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString sourceKey;
    QString targetKey;
    estimatewindow::Poste& source = openWithLines("First", "S", 8, sourceKey);
    estimatewindow::Poste& target = openWithLines("Second", "T", 6, targetKey);

    activate(source);
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& from = source.MinuteBook().sheet(1);
    from.setActiveCell(rowOf(source, sourceKey, 5), 5);
    from.setSelection(sheet::Range{rowOf(source, sourceKey, 5), 1, rowOf(source, sourceKey, 7), sheet::MaxCols});
    ASSERT_TRUE(tools.tool("ID_Copy")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Copy"));
    EXPECT_EQ(descriptions(database::G().BufferDatabase, minute::CopyBufferKey), (QStringList{"S5", "S6", "S7"}));
    EXPECT_EQ(descriptions(source.WPRObject, sourceKey).size(), 8); // a copy changes nothing

    activate(target);
    toolbars::UpdateMenusForCurrentView(0);
    target.MinuteBook().sheet(1).setActiveCell(rowOf(target, targetKey, 2), 5);
    ASSERT_TRUE(tools.tool("ID_Paste")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Paste"));
    const QStringList pasted{"T1", "S5", "S6", "S7", "T2", "T3", "T4", "T5", "T6"};
    EXPECT_EQ(descriptions(target.WPRObject, targetKey), pasted);
    EXPECT_GT(rowOf(target, targetKey, 9), 0); // the sheet shows them
    EXPECT_TRUE(target.NeedToSave);

    // Undo takes the pasted lines away; the buffer keeps them for another paste.
    ASSERT_TRUE(tools.tool("ID_Annuler")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Annuler"));
    EXPECT_EQ(descriptions(target.WPRObject, targetKey), (QStringList{"T1", "T2", "T3", "T4", "T5", "T6"}));
    EXPECT_EQ(descriptions(database::G().BufferDatabase, minute::CopyBufferKey), (QStringList{"S5", "S6", "S7"}));

    // Saved from the minute view: the undo point is closed and the pasted lines stay.
    EXPECT_TRUE(tools.clickTool("ID_Paste"));
    EXPECT_TRUE(tools.clickTool("ID_Save"));
    EXPECT_FALSE(target.NeedToSave);
    EXPECT_FALSE(tools.tool("ID_Annuler")->enabled());
    EXPECT_EQ(descriptions(target.WPRObject, targetKey), pasted);

    // Outside the minute view the Edit tools are not offered.
    target.MenuStrip("A");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(tools.tool("ID_Paste")->enabled());
    EXPECT_FALSE(mainwindow::CommandAvailable("ID_InsererAvant"));
}

// Select all in the minute view selects the whole rows of the active row's block of lines.
TEST_F(MinuteEditCommands, SelectAllTakesTheWholeRowsOfTheActiveTasksBlock)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("First", "S", 5, key);
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& s = w.MinuteBook().sheet(1);
    const int row = rowOf(w, key, 3);
    s.setActiveCell(row, 6);
    ASSERT_TRUE(tools.tool("ID_Selectionnertout")->enabled());
    // An item of the minute's Edit menu.
    mainwindow::DispatchToolClick(*frame, {"ID_Selectionnertout", {}, {}});
    const sheet::Range selected = s.selection().areas.front();
    EXPECT_TRUE(selected.isWholeRows());
    EXPECT_LE(selected.row1, rowOf(w, key, 1));
    EXPECT_GE(selected.row2, rowOf(w, key, 5));
    // The block ends at the rows that hold no line.
    EXPECT_TRUE(selected.row1 == 1 || s.text(selected.row1 - 1, 2).isEmpty());
    EXPECT_TRUE(selected.row2 == s.rowCount() || s.text(selected.row2 + 1, 2).isEmpty());
    for (int r = selected.row1; r <= selected.row2; ++r)
        EXPECT_EQ(s.text(r, 2), key) << r;
    EXPECT_EQ(s.activeCell().row, row);
    EXPECT_EQ(s.activeCell().col, 6);
    EXPECT_EQ(w.Minute.FirstSelLine, 0); // counted before the block was selected
}

} // namespace
