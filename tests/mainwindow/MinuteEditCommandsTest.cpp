#include "EstimateFilesFixture.h"

#include "database/ArticleDatabase.h"
#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/tasks/Bookmarks.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/LinesRefresh.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <vector>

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
        estimatewindow::Poste& window = OpenWindow(Archive(name));
        key = EmptyFirstMinute(window.WPRObject);
        for (int line = 1; line <= count; ++line)
            window.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)",
                                     {key, line, prefix + QString::number(line)});
        window.MenuStrip("M");
        EXPECT_EQ(window.TheWhereAmIString, QStringLiteral("M"));
        return window;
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
    sheet::Sheet& from = source.MinuteView().MinuteBook().sheet(1);
    from.setActiveCell(rowOf(source, sourceKey, 5), 5);
    from.setSelection(sheet::Range{rowOf(source, sourceKey, 5), 1, rowOf(source, sourceKey, 7), sheet::MaxCols});
    ASSERT_TRUE(tools.tool("ID_Copy")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Copy"));
    EXPECT_EQ(descriptions(database::G().BufferDatabase, minute::CopyBufferKey), (QStringList{"S5", "S6", "S7"}));
    EXPECT_EQ(descriptions(source.WPRObject, sourceKey).size(), 8); // a copy changes nothing

    activate(target);
    toolbars::UpdateMenusForCurrentView(0);
    target.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(target, targetKey, 2), 5);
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

    // Outside the minute view its line tools are not offered, nor a cut in the task view.
    target.MenuStrip("A");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(tools.tool("ID_Cut")->enabled());
    EXPECT_FALSE(mainwindow::CommandAvailable("ID_InsererAvant"));
}

// Leaving the minute for another view (which turns its line tools off) and
// coming back, or opening another minute, leaves the line tools enabled: a
// click on "insert before" inserts an empty line before the selected one.
TEST_F(MinuteEditCommands, TheLineToolsWorkAgainAfterAnyWayBackToTheMinute)
{
    struct WayBack {
        const char* name;
        const char* archive;
        std::vector<const char*> clicks; // from view M, ending in a minute
    };
    const WayBack ways[] = {
        {"M-A-M", "Way1", {"ID_Gestionnairedeposte", "ID_Minutes"}},
        {"M-B-M", "Way2", {"ID_Bordereau", "ID_Minutes"}},
        {"M-E-M", "Way3", {"ID_Feuilled'environnement", "ID_Minutes"}},
        {"M-T-B-A-M", "Way4", {"ID_Reorganiser", "ID_Bordereau", "ID_Gestionnairedeposte", "ID_Minutes"}},
        {"hat minute", "Way5", {"ID_Hat"}},
        {"hat minute from the task view", "Way7", {"ID_Gestionnairedeposte", "ID_Hat"}},
        {"hat minute, then the task's", "Way6", {"ID_Hat", "ID_Gestionnairedeposte", "ID_Minutes"}},
    };
    const char* const lineTools[] = {
        "ID_InsererAvant", "ID_Inserer_minutes_Button", "ID_Detruireligne_Minutes", "ID_EditSelection",
        "ID_AdjustQty",    "ID_Grouperal'impression",   "ID_Separeral'impression"};
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    for (const WayBack& way : ways) {
        SCOPED_TRACE(way.name);
        QString key;
        estimatewindow::Poste& w = openWithLines(QString::fromLatin1(way.archive), "L", 3, key);
        w.Options.FourthEnvirWord |= 0x1000; // the estimate has a hat minute
        toolbars::UpdateMenusForCurrentView(0);
        for (const char* id : way.clicks) {
            ASSERT_TRUE(tools.tool(id)->enabled()) << id;
            EXPECT_TRUE(tools.clickTool(id)) << id;
        }
        ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
        for (const char* id : lineTools)
            EXPECT_TRUE(tools.tool(id)->enabled() && tools.tool(id)->visible()) << id;

        const QString open = w.Minute.TaskCurrentlyOpen;
        const QStringList before = descriptions(w.WPRObject, open);
        ASSERT_FALSE(before.isEmpty());
        const int row = rowOf(w, open, 1);
        ASSERT_GT(row, 0);
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        s.setActiveCell(row, 5);
        s.setSelection(sheet::Range{row, 1, row, sheet::MaxCols});
        EXPECT_TRUE(tools.clickTool("ID_InsererAvant"));
        EXPECT_EQ(descriptions(w.WPRObject, open), QStringList{QString()} + before);
        EXPECT_TRUE(w.NeedToSave);
        // The task view offers its pricing tool again, whichever minute was shown.
        EXPECT_TRUE(tools.clickTool("ID_Gestionnairedeposte"));
        EXPECT_TRUE(tools.tool("ID_Total_Unite")->enabled());
        qint16 close = 3;
        w.NeedToSave = false;
        static_cast<startup::EstimateWindowBase&>(w).MnuFileItem_Click(close);
        ASSERT_EQ(OpenCount(), 0);
    }
}

// The print-group mark (FreeField position 3) of each line of `key`, a blank for none.
QString PrintGroupMarks(const dao::Database& db, const QString& key)
{
    QString marks;
    dao::Recordset r =
        db.OpenRecordset("SELECT FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber",
                         {key}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        marks += r(0).Value().toString().leftJustified(3, u' ').at(2);
    return marks;
}

TEST_F(MinuteEditCommands, GroupAndSeparateForPrintingMarkTheSelectedLines)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("First", "S", 8, key);
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const auto select = [&](int first, int last) {
        s.setActiveCell(rowOf(w, key, first), 5);
        s.setSelection(sheet::Range{rowOf(w, key, first), 1, rowOf(w, key, last), sheet::MaxCols});
    };
    select(3, 6);
    for (const char* id : {"ID_Grouperal'impression", "ID_Separeral'impression", "ID_AdjustQty"})
        EXPECT_TRUE(mainwindow::CommandAvailable(QString::fromLatin1(id))) << id;
    frame->SSToolBarsMDITR_ToolClick("ID_Grouperal'impression");
    EXPECT_EQ(PrintGroupMarks(w.WPRObject, key), QStringLiteral("  FGGG  "));
    EXPECT_TRUE(w.NeedToSave);

    // Separating the group's first lines makes the next remaining line its first.
    select(3, 4);
    frame->SSToolBarsMDITR_ToolClick("ID_Separeral'impression");
    EXPECT_EQ(PrintGroupMarks(w.WPRObject, key), QStringLiteral("    FG  "));
    EXPECT_TRUE(tools.clickTool("ID_Annuler"));
    EXPECT_EQ(PrintGroupMarks(w.WPRObject, key), QStringLiteral("  FGGG  "));

    // One line makes a group of one; without whole lines selected nothing changes.
    select(8, 8);
    frame->SSToolBarsMDITR_ToolClick("ID_Grouperal'impression");
    EXPECT_EQ(PrintGroupMarks(w.WPRObject, key), QStringLiteral("  FGGG F"));
    s.setSelection(sheet::Range::cell(rowOf(w, key, 2), 5));
    testsupport::Ui().expectBox(startup::Text(1420));
    frame->SSToolBarsMDITR_ToolClick("ID_Separeral'impression");
    EXPECT_EQ(PrintGroupMarks(w.WPRObject, key), QStringLiteral("  FGGG F"));
}

// The font tools in the minute view: only their own style of the selected lines, undone by the undo tool.
TEST_F(MinuteEditCommands, TheFontToolsStyleTheSelectedLinesAndCanBeUndone)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("Job", "L", 3, key);
    w.WPRObject.Execute("UPDATE Minute SET FreeField = '    X     ' WHERE TaskIndex = ? AND LineNumber = 1", {key});
    const auto styles = [&](int line) {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT FreeField FROM Minute WHERE TaskIndex = ? AND LineNumber = ?", {key, line}, dao::dbOpenSnapshot);
        return (r(0).Value().toString() + QString(10, ' ')).mid(4, 3);
    };
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& minute = w.MinuteView().MinuteBook().sheet(1);
    sheet::Selection lines;
    lines.areas = {{rowOf(w, key, 1), 1, rowOf(w, key, 2), sheet::MaxCols}};
    lines.active = {rowOf(w, key, 1), 4};
    minute.setSelection(lines);
    tools.tool("ID_Bold")->setState(0);
    ASSERT_TRUE(tools.tool("ID_Bold")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Bold"));
    EXPECT_EQ(styles(1), "XX ");
    EXPECT_EQ(styles(2), " X ");
    EXPECT_EQ(styles(3), "   ");
    const int description = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    EXPECT_TRUE(minute.format(rowOf(w, key, 2), description).font.bold);
    EXPECT_TRUE(w.NeedToSave);

    ASSERT_TRUE(tools.tool("ID_Annuler")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Annuler"));
    EXPECT_EQ(styles(1), "X  ");
    EXPECT_EQ(styles(2), "   ");
}

// The grid tool of the minute view: pressed, the minute's lines are laid out with their grid lines.
TEST_F(MinuteEditCommands, TheGridToolLaysTheMinuteOutWithOrWithoutItsGrid)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("Job", "L", 2, key);
    w.Options.ShowMinGrid = false;
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_TRUE(tools.tool("ID_Afficherlagrille")->enabled());
    ASSERT_EQ(tools.tool("ID_Afficherlagrille")->state(), 0);
    const auto topLine = [&] {
        return w.MinuteView().MinuteBook().sheet(1).format(rowOf(w, key, 1), 4).borders.top.style;
    };
    EXPECT_EQ(topLine(), sheet::LineStyle::None);
    EXPECT_TRUE(tools.clickTool("ID_Afficherlagrille"));
    EXPECT_TRUE(w.Options.ShowMinGrid);
    EXPECT_EQ(topLine(), sheet::LineStyle::Hair);
    EXPECT_EQ(tools.tool("ID_Afficherlagrille")->state(), 1);
    EXPECT_TRUE(tools.clickTool("ID_Afficherlagrille"));
    EXPECT_FALSE(w.Options.ShowMinGrid);
    EXPECT_EQ(topLine(), sheet::LineStyle::None);

    // In the task view the tool shows the task sheet's grid, kept in X1 of the bordereau;
    // back in the minute it is the minute's switch again.
    w.MenuStrip("A");
    ASSERT_TRUE(tools.tool("ID_Afficherlagrille")->enabled());
    sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    const bool shown = tasks.showGrid();
    tools.tool("ID_Afficherlagrille")->setState(shown ? 1 : 0);
    EXPECT_TRUE(tools.clickTool("ID_Afficherlagrille"));
    EXPECT_EQ(tasks.showGrid(), !shown);
    EXPECT_EQ(w.EstimateBook().sheet(2).number(1, 24), shown ? 0 : -1);
    EXPECT_FALSE(w.Options.ShowMinGrid);
    w.MenuStrip("M");
    EXPECT_TRUE(tools.tool("ID_Afficherlagrille")->enabled());
    EXPECT_EQ(tools.tool("ID_Afficherlagrille")->state(), 0);
}

// The tool hides the minute's lines without quantity while pressed; the label shown meanwhile shows them again.
TEST_F(MinuteEditCommands, LinesWithoutQuantityHiddenWhileTheToolIsPressed)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("Job", "L", 3, key);
    w.WPRObject.Execute("UPDATE Minute SET Quantity = 2 WHERE TaskIndex = ? AND LineNumber = 2", {key});
    w.MenuStrip("A");
    w.MenuStrip("M");
    const sheet::Sheet& minuteSheet = w.MinuteView().MinuteBook().sheet(1);
    const auto hidden = [&] {
        QList<bool> rows;
        for (int line = 1; line <= 3; ++line)
            rows << minuteSheet.rowHidden(rowOf(w, key, line));
        return rows;
    };
    ASSERT_TRUE(tools.tool("ID_HideNonQtyRows")->enabled());
    ASSERT_EQ(hidden(), (QList<bool>{false, false, false}));
    EXPECT_TRUE(tools.clickTool("ID_HideNonQtyRows"));
    EXPECT_TRUE(w.Minute.HideNonQtyRows);
    EXPECT_EQ(hidden(), (QList<bool>{true, false, true}));
    ASSERT_TRUE(tools.tool("ID_HiddenRows")->visible());
    EXPECT_TRUE(tools.clickTool("ID_HiddenRows"));
    EXPECT_FALSE(tools.tool("ID_HiddenRows")->visible());
    EXPECT_EQ(tools.tool("ID_HideNonQtyRows")->state(), 0);
    EXPECT_FALSE(w.Minute.HideNonQtyRows);
    EXPECT_EQ(hidden(), (QList<bool>{false, false, false}));
}

// The first-line tool shows the bordereau's first line in full while pressed, and keeps its state.
TEST_F(MinuteEditCommands, TheFirstLineToolFollowsTheMinutesSwitch)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("Job", "L", 2, key);
    ASSERT_TRUE(tools.tool("ID_PremiereLigne")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_PremiereLigne"));
    EXPECT_TRUE(w.Minute.DisplayFullBord);
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(tools.tool("ID_PremiereLigne")->state(), 1) << "the tool follows the switch";
    EXPECT_TRUE(tools.clickTool("ID_PremiereLigne"));
    EXPECT_FALSE(w.Minute.DisplayFullBord);
    EXPECT_EQ(descriptions(w.WPRObject, key), (QStringList{"L1", "L2"}));
}

// Select all in the minute view selects the whole rows of the active row's block of lines.
TEST_F(MinuteEditCommands, SelectAllTakesTheWholeRowsOfTheActiveTasksBlock)
{
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("First", "S", 5, key);
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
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

// Types `text` into the minute cell of line `line` of `key`, in the column of `slot`.
void TypeInMinute(estimatewindow::Poste& w, const QString& key, int line, int slot, const QString& text)
{
    sheet::SheetView& view = *w.F1Book1(2);
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    int row = 1;
    while (row < s.rowCount() && !(s.text(row, 2) == key && s.number(row, 3) == line))
        ++row;
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(row, w.Minute.Map.GetTheColFromField(slot));
    ASSERT_TRUE(view.beginEdit(true));
    view.cellEditor()->setText(text);
    view.finishEdit();
}

// The hat tool of an estimate with a hat minute opens it from the task view; the
// lines typed there are saved with the estimate, which closes the hat minute into
// its header line, and come back when the estimate is opened again.
// The database access tool of the minute proposes the base the current line came from, with
// the line's keys for the look-up; a line from no base, or naming a path outside its
// directory, gets the plain chooser.
TEST_F(MinuteEditCommands, DatabaseAccessProposesTheBaseOfTheCurrentLine)
{
    startup::Globals& g = startup::G();
    g.DatabaseDirectories[3] = testsupport::Home() + "Bases/03/";
    QDir().mkpath(g.DatabaseDirectories[3]);
    ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[3], "Catalogue.trb", {}));
    QString key;
    estimatewindow::Poste& w = openWithLines("Access", "L", 3, key);
    w.WPRObject.Execute("UPDATE Minute SET DatabaseSource = ?, Reference = 'PR-16' WHERE TaskIndex = ? AND "
                        "LineNumber = 2",
                        {"03 - Catalogue.trb", key});
    w.WPRObject.Execute("UPDATE Minute SET DatabaseSource = '03 - ../Catalogue.trb' WHERE TaskIndex = ? AND "
                        "LineNumber = 3",
                        {key});
    toolbars::UpdateMenusForCurrentView(0);
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    ASSERT_TRUE(tools.tool("ID_AccessData")->enabled());
    struct Case {
        int line;
        QString proposed;
        QString description;
        QString reference;
    };
    const Case cases[] = {
        {2, "03 - Catalogue.trb", "L2", "PR-16"},
        {1, "", "", ""}, // no base
        {3, "", "", ""}, // a path outside its directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QStringList shown;
        database::G().RunModal = [&](QDialog& dialog) {
            shown << QString(dialog.metaObject()->className()) << g.DialogParam8 << g.DialogParam3 << g.DialogParam4;
            dialog.reject();
        };
        w.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(w, key, c.line), 5);
        EXPECT_TRUE(tools.clickTool("ID_AccessData"));
        EXPECT_EQ(shown, (QStringList{"database::GetDataF", c.proposed, c.description, c.reference}));
    }
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(MinuteEditCommands, TheHatMinuteTypedIntoIsSavedAndFoundAgain)
{
    startup::BuildMinuteFieldTable();
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    const QString archive = Archive("Hat");
    const QString hat = minute::OwnMinuteKey;
    const auto openWithHat = [&] {
        Open(archive);
        estimatewindow::Poste* window = CurrentWindow();
        window->Options.FourthEnvirWord |= 0x1000; // the estimate has a hat minute
        toolbars::UpdateMenusForCurrentView(0);
        return window;
    };
    estimatewindow::Poste* w = openWithHat();
    ASSERT_EQ(w->TheWhereAmIString, QStringLiteral("A"));
    ASSERT_TRUE(tools.tool("ID_Hat")->visible());
    ASSERT_TRUE(tools.tool("ID_Hat")->enabled());
    EXPECT_TRUE(tools.clickTool("ID_Hat"));
    EXPECT_EQ(w->TheWhereAmIString, QStringLiteral("M"));
    EXPECT_EQ(w->Minute.TaskCurrentlyOpen, hat);
    EXPECT_GT(rowOf(*w, hat, 1), 0); // an empty hat minute gets its first line

    TypeInMinute(*w, hat, 1, minute::SlotDescription, "Installation de chantier");
    TypeInMinute(*w, hat, 1, minute::SlotQuantity, "2");
    TypeInMinute(*w, hat, 1, minute::SlotPricePerUnit, "150");
    w->MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(*w, hat, 1),
                                                        w->Minute.Map.GetTheColFromField(minute::SlotQuantity));
    w->MinuteView().MMnuEditItem_Click(70); // an empty line after line 1
    TypeInMinute(*w, hat, 2, minute::SlotDescription, "Nettoyage");
    TypeInMinute(*w, hat, 2, minute::SlotQuantity, "1");
    TypeInMinute(*w, hat, 2, minute::SlotPricePerUnit, "80");
    EXPECT_DOUBLE_EQ(w->Minute.PRtotal, 380);
    EXPECT_TRUE(tools.clickTool("ID_Save"));
    EXPECT_FALSE(w->NeedToSave);
    EXPECT_EQ(descriptions(w->WPRObject, hat), (QStringList{"Installation de chantier", "Nettoyage"}));
    qint16 close = 3;
    static_cast<startup::EstimateWindowBase&>(*w).MnuFileItem_Click(close);
    ASSERT_EQ(OpenCount(), 0);

    w = openWithHat();
    dao::Recordset header = w->WPRObject.OpenRecordset(
        "SELECT Familly, TotalCost FROM Minute WHERE TaskIndex = ? AND LineNumber = 0", {hat}, dao::dbOpenSnapshot);
    EXPECT_EQ(header(0).Value().toString(), "+");
    EXPECT_DOUBLE_EQ(header(1).Value().toDouble(), 380);
    header.Close();
    EXPECT_TRUE(tools.clickTool("ID_Hat"));
    EXPECT_EQ(w->Minute.TaskCurrentlyOpen, hat);
    EXPECT_EQ(descriptions(w->WPRObject, hat), (QStringList{"Installation de chantier", "Nettoyage"}));
    EXPECT_EQ(w->MinuteView().MinuteBook().sheet(1).text(rowOf(*w, hat, 2),
                                                         w->Minute.Map.GetTheColFromField(minute::SlotDescription)),
              "Nettoyage");
    EXPECT_DOUBLE_EQ(w->Minute.PRtotal, 380);
    EXPECT_FALSE(w->Minute.MinuteInErrorCalc);
}

// The bookmark stamp (FreeUSERNumField60) of line `line` of `key`.
double BookmarkMark(const dao::Database& db, const QString& key, int line)
{
    dao::Recordset r = db.OpenRecordset("SELECT FreeUSERNumField60 FROM Minute WHERE TaskIndex = ? AND LineNumber = ?",
                                        {key, line}, dao::dbOpenSnapshot);
    return r.EOF_() ? -1 : r(0).Value().toDouble();
}

QString TaskLabel(const dao::Database& db, const QString& key)
{
    dao::Recordset r = db.OpenRecordset("SELECT WPRLabel FROM WordProc WHERE WPRIndex = ?", {key}, dao::dbOpenSnapshot);
    return r(0).Value().toString().trimmed();
}

class MinuteBookmarks : public MinuteEditCommands {
protected:
    estimatewindow::Poste& openMarked(QString& key)
    {
        estimatewindow::Poste& w = openWithLines("First", "line ", 5, key);
        w.WPRObject.Execute("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = 4",
                            {QString(41, u'x'), key});
        w.WPRObject.Execute("UPDATE Minute SET Description = ? WHERE TaskIndex = ? AND LineNumber = 5",
                            {QString(40, u'y'), key});
        w.MenuStrip("A");
        w.MenuStrip("M");
        activate(w);
        toolbars::UpdateMenusForCurrentView(0);
        return w;
    }
    void addOn(estimatewindow::Poste& w, const QString& key, int line)
    {
        w.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(w, key, line), 5);
        ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_AddBookmark")->enabled());
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_AddBookmark"));
    }
    // Chooses entry `index` of the toolbar box and waits for the window's Timer12.
    void choose(estimatewindow::Poste& w, int index)
    {
        ASSERT_TRUE(frame->SSToolBarsMDITR->chooseComboEntry("ID_Bookmark", index));
        EXPECT_TRUE(w.Bookmarks().Timer12.isActive()); // not yet: the toolbar finishes its change first
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Bookmarks().Timer12.isActive(); }, 2000));
    }
    toolbar::Tool& box() { return *frame->SSToolBarsMDITR->tool("ID_Bookmark"); }
};

TEST_F(MinuteBookmarks, AddedBookmarksMarkTheirLinesAndFillTheBox)
{
    QString key;
    estimatewindow::Poste& w = openMarked(key);
    EXPECT_FALSE(box().enabled()); // the sample keeps no bookmark
    const QString label = TaskLabel(w.WPRObject, key);

    addOn(w, key, 2);
    addOn(w, key, 4);
    addOn(w, key, 5);
    const double firstMark = BookmarkMark(w.WPRObject, key, 2);
    EXPECT_GT(firstMark, 0);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(box().enabled());
    EXPECT_EQ(box().items(), (QStringList{startup::ProperCase("line 2 [" + label + "]"),
                                          startup::ProperCase(QString(37, u'x') + "... [" + label + "]"),
                                          startup::ProperCase(QString(40, u'y') + " [" + label + "]")}));
    EXPECT_EQ(box().listIndex(), 2); // the new one is selected
    EXPECT_EQ(tasks::StampOfBookmark(w.Options.Bookmarks[0]), firstMark);
    EXPECT_EQ(w.Options.Bookmarks[0].section('|', 0, 0), tasks::BookmarkStamp(firstMark));

    // A line bookmarked again keeps one entry, the new one, in the place of the old.
    QTest::qWait(20);
    addOn(w, key, 2);
    const double secondMark = BookmarkMark(w.WPRObject, key, 2);
    EXPECT_NE(secondMark, firstMark);
    EXPECT_EQ(box().itemCount(), 3);
    EXPECT_EQ(tasks::StampOfBookmark(w.Options.Bookmarks[0]), secondMark);
    EXPECT_TRUE(box().item(0).startsWith("Line 2"));
    EXPECT_EQ(box().listIndex(), 0);
    EXPECT_TRUE(w.Options.Bookmarks[3].isEmpty());

    // The header line of a task takes none.
    testsupport::Ui().expectBox(startup::Text(5317));
    w.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(w, key, 1) - 1, 5);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_AddBookmark"));
    EXPECT_EQ(box().itemCount(), 3);

    // Saved with the estimate, as estimate text options.
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Save"));
    dao::Recordset saved = w.WPRObject.OpenRecordset(
        "SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel = 'Bookmark02'", {}, dao::dbOpenSnapshot);
    ASSERT_FALSE(saved.EOF_());
    EXPECT_EQ(saved(0).Value().toString(), w.Options.Bookmarks[2]);
}

TEST_F(MinuteBookmarks, FullListRefusesAnotherBookmark)
{
    QString key;
    estimatewindow::Poste& w = openMarked(key);
    for (QString& entry : w.Options.Bookmarks)
        entry = "1.5|taken";
    testsupport::Ui().expectBox(startup::Text(6842));
    addOn(w, key, 3);
    EXPECT_EQ(BookmarkMark(w.WPRObject, key, 3), 0);
    EXPECT_FALSE(w.NeedToSave);
}

TEST_F(MinuteBookmarks, ChoosingABookmarkGoesToItsLineInAnyTask)
{
    QString key;
    estimatewindow::Poste& w = openMarked(key);
    addOn(w, key, 2);
    // A line of another task, marked with a stamp saved with a comma.
    dao::Recordset other = w.WPRObject.OpenRecordset(
        "SELECT TaskIndex FROM Minute WHERE LineNumber = 1 AND TaskIndex <> ? ORDER BY TaskIndex", {key},
        dao::dbOpenSnapshot);
    ASSERT_FALSE(other.EOF_());
    const QString otherKey = other(0).Value().toString();
    other.Close();
    w.WPRObject.Execute("UPDATE Minute SET FreeUSERNumField60 = 4321.25 WHERE TaskIndex = ? AND LineNumber = 1",
                        {otherKey});
    w.Options.Bookmarks[1] = "4321,250000|loin [autre]";
    w.Options.Bookmarks[2] = "999.5|disparu [autre]";
    w.Bookmarks().FillTheBookmarkBox();
    ASSERT_EQ(box().itemCount(), 3);

    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    s.setActiveCell(rowOf(w, key, 5), 5);
    choose(w, 0);
    EXPECT_EQ(s.activeCell().row, rowOf(w, key, 2));
    EXPECT_EQ(s.activeCell().col, 5);

    choose(w, 1);
    ASSERT_GT(rowOf(w, otherKey, 1), 0); // the sheet shows the other task now
    EXPECT_EQ(s.activeCell().row, rowOf(w, otherKey, 1));
    EXPECT_EQ(startup::G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text(), otherKey);

    // A bookmark whose line has gone is removed.
    testsupport::Ui().expectBox(startup::Text(4281));
    choose(w, 2);
    EXPECT_EQ(box().itemCount(), 2);
    EXPECT_TRUE(w.Options.Bookmarks[2].isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(MinuteBookmarks, ReachingALineNearTheEndBringsTheTopRowBackToFillTheView)
{
    QString key;
    estimatewindow::Poste& w = openWithLines("Long", "line ", 80, key);
    activate(w);
    toolbars::UpdateMenusForCurrentView(0);
    w.F1Book1(2)->resize(600, 400);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int last = std::min(s.rowCount(), s.lastRow());
    int lineRow = last; // the last minute line of the sheet
    while (lineRow > 1 && s.number(lineRow, 3) < 1)
        --lineRow;
    ASSERT_GT(lineRow, last - 5);
    addOn(w, s.text(lineRow, 2), int(s.number(lineRow, 3)));
    const auto heightFrom = [&](int top) {
        int sum = 0;
        for (int row = top; row <= last; ++row)
            sum += s.rowHeight(row) * s.zoom() / 100;
        return sum;
    };

    // Rows of one height, scrolled to the last row: the view is mostly empty.
    s.setRowHeight(1, last, 255);
    s.setTopLeft(last, 1);
    const int height = w.F1Book1(2)->Height();
    ASSERT_GT(height, 10 * 255) << "the view shows ten rows at least";
    ASSERT_GT(heightFrom(1), height) << "the lines overflow the view";
    choose(w, 0);
    ASSERT_EQ(w.F1Book1(2)->Height(), height);
    EXPECT_EQ(s.activeCell().row, lineRow);
    EXPECT_GE(heightFrom(s.topRow()), height) << "the rows fill the view";
    EXPECT_LT(heightFrom(s.topRow() + 1), height) << "and no more than needed";
}

TEST_F(MinuteBookmarks, RemovalDialogRemovesOneOrAll)
{
    QString key;
    estimatewindow::Poste& w = openMarked(key);
    for (int line : {1, 2, 3})
        addOn(w, key, line);
    const QString third = w.Options.Bookmarks[2];
    w.NeedToSave = false;

    QStringList shown;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& removal = dynamic_cast<tasks::RemoveBookmark&>(dialog);
        EXPECT_FALSE(removal.Command1->isEnabled());
        removal.Timer1_Timer();
        for (int i = 0; i < removal.List1->count(); ++i)
            shown << removal.List1->item(i)->text();
        removal.List1->setCurrentRow(1);
        removal.Command1->click();
    };
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_RemoveBookmark")->enabled());
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RemoveBookmark"));
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(w.Options.Bookmarks[1], third); // the third moved up
    EXPECT_TRUE(w.Options.Bookmarks[2].isEmpty());
    EXPECT_EQ(box().items(), (QStringList{shown[0], shown[2]}));
    EXPECT_GT(BookmarkMark(w.WPRObject, key, 2), 0); // the line keeps its stamp
    EXPECT_FALSE(w.NeedToSave);

    database::G().RunModal = [](QDialog& dialog) {
        auto& removal = dynamic_cast<tasks::RemoveBookmark&>(dialog);
        removal.Timer1_Timer();
        removal.Command3->click();
    };
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RemoveBookmark"));
    EXPECT_EQ(box().itemCount(), 0);
    EXPECT_FALSE(box().enabled());

    // With none left the dialog says so and closes.
    testsupport::Ui().expectBox(startup::Text(1345));
    bool closed = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& removal = dynamic_cast<tasks::RemoveBookmark&>(dialog);
        removal.Timer1_Timer();
        closed = removal.result() == QDialog::Rejected;
    };
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_RemoveBookmark"));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    database::G().RunModal = nullptr;
}

TEST(BookmarkEntries, CaptionsAndStamps)
{
    EXPECT_EQ(tasks::BookmarkCaption("  " + QString(41, u'a') + " ", " T1 "), QString(37, u'a') + "... [T1]");
    EXPECT_EQ(tasks::BookmarkCaption(QString(40, u'a'), "T1"), QString(40, u'a') + " [T1]");
    EXPECT_EQ(tasks::StampOfBookmark("12,5|x"), 12.5);
    EXPECT_EQ(tasks::StampOfBookmark("0|x"), 0);
    EXPECT_EQ(tasks::StampOfBookmark("no stamp"), 0);
    EXPECT_EQ(tasks::CaptionOfBookmark("1.5|MUR EN BRIQUE [LOT 1]"), "Mur En Brique [lot 1]");
}

} // namespace

namespace {

// "Mettre à jour ligne(s)" on the two selected lines: the price comes again from each
// line's base, the estimate is marked changed, and the undo tool takes it back.
TEST_F(MinuteEditCommands, SelectedLinesAreRefreshedFromTheirBasesAndUndone)
{
    startup::Globals& g = startup::G();
    g.DatabaseDirectories[1] = testsupport::Home() + "Bases1/";
    QDir().mkpath(g.DatabaseDirectories[1]);
    ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[1], "Maison.trb", {}));
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(g.DatabaseDirectories[1] + "Maison.trb");
    base.Execute("INSERT INTO Articles (Description, Reference, HardPrice, Unit) VALUES ('Prise', 'P1', 9, 'U')");
    base.Close();
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    QString key;
    estimatewindow::Poste& w = openWithLines("Refresh", "L", 3, key);
    w.WPRObject.Execute("UPDATE Minute SET Reference = 'P1', DatabaseSource = '01 - Maison.trb', PricePerUnit = 1, "
                        "Unit = 'U' WHERE TaskIndex = ? AND LineNumber > 0",
                        {key});
    w.MenuStrip("A");
    w.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    s.setActiveCell(rowOf(w, key, 1), 5);
    s.setSelection(sheet::Range{rowOf(w, key, 1), 1, rowOf(w, key, 2), sheet::MaxCols});
    w.NeedToSave = false;
    database::G().RunModal = [](QDialog& dialog) {
        auto& d = dynamic_cast<transfer::SUdtLines&>(dialog);
        d.SSRecon[1]->click();  // the reference as key
        d.SSCheck1[0]->click(); // the price
        d.Command1->click();
    };
    const auto prices = [&] {
        QList<double> found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT PricePerUnit FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber", {key},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toDouble();
        return found;
    };
    ASSERT_TRUE(mainwindow::CommandAvailable("ID_Mettreajourligne(s)"));
    frame->SSToolBarsMDITR_ToolClick("ID_Mettreajourligne(s)");
    database::G().RunModal = nullptr;
    EXPECT_EQ(prices(), (QList<double>{9, 9, 1}));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(tools.clickTool("ID_Annuler"));
    EXPECT_EQ(prices(), (QList<double>{1, 1, 1}));
}

} // namespace
