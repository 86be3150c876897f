/*
 * Drives cell copy and paste, clear all, the bordereau line and the jump to a master task by
 * clicking toolbar tools on an estimate opened from the sample archive. A test opens a window,
 * picks a view and a cell, then clicks through a helper that refreshes the tools first. Results
 * are read back from the database, the sheets or the shared minute clipboard. Message boxes a
 * command will show must be announced before the click, and an empty pending list at the end
 * proves they appeared.
 */
#include "EstimateFilesFixture.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QTreeWidget>

namespace mainwindowtest {

using startup::Text;
using testsupport::Ui;

namespace {

const QString EditCableKey = QStringLiteral("0103010000000000"); // task 3.1: line 1 a cable, line 2 a socket
// Field numbers, not sheet columns: selectMinuteCell turns them into columns through the minute's
// map.
constexpr int EditDescriptionField = 2;
constexpr int EditSupplyKindField = 7;

// The cell and bordereau commands through the tools of the main window, on the shipped sample.
class EditTaskCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
        database::G().BufferDatabase = database::OpenBufferDatabase();
        startup::G().MenusReady = true;
    }
    estimatewindow::Poste& open()
    {
        return OpenWindow(Archive());
    }
    // The minute of task 3.1 in view M.
    estimatewindow::Poste& openCableMinute()
    {
        estimatewindow::Poste& window = open();
        const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
        // Tasks start at sheet row 3 while the tree search counts from 0, hence the offset: row 3
        // is item 0, row 8 is item 5. Without a match the current item simply stays as it was.
        for (int row = 3; row <= tasks.lastRow(); ++row)
            if (tasks.text(row, 10) == EditCableKey)
                window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), row - 3));
        // The catalogue item has to be current before this switch, since view M shows the minute
        // of the current task.
        window.MenuStrip("M");
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(window.TheWhereAmIString, "M");
        return window;
    }
    bool click(const char* id)
    {
        // Enabled states depend on the view and the selection, which the caller has just changed,
        // so they are refreshed before being checked.
        toolbars::UpdateMenusForCurrentView(0);
        toolbar::Tool* tool = frame->SSToolBarsMDITR->tool(QLatin1String(id));
        EXPECT_TRUE(tool && tool->enabled()) << id;
        // True means that the click reached the tool, not that the command did its work: a command
        // that refuses with a box still gives true here.
        return frame->SSToolBarsMDITR->clickTool(QLatin1String(id));
    }
    // Selects the minute cell of `field` on line `line` of task 3.1.
    static void selectMinuteCell(estimatewindow::Poste& window, int line, int field)
    {
        sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
        // The row is searched by task key (column 2) and line number (column 3), so the tests do
        // not depend on where the line is displayed.
        for (int row = 1; row <= s.lastRow(); ++row)
            if (s.text(row, 2) == EditCableKey && s.number(row, 3) == line) {
                s.setSelection(sheet::Range::cell(row, window.Minute.Map.GetTheColFromField(field)));
                return;
            }
        // The failure is not fatal: the test goes on with the previous selection.
        ADD_FAILURE() << "no row for line " << line;
    }
    static QVariant stored(const estimatewindow::Poste& window, int line, const char* field)
    {
        // A column name cannot be a bound parameter, so it is put into the text in brackets; the
        // key and line number are bound.
        dao::Recordset r = window.WPRObject.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(QLatin1String(field)),
            {EditCableKey, line}, dao::dbOpenSnapshot);
        // A missing line gives an invalid QVariant, which reads as "" or 0 and so fails the
        // comparisons made with it.
        return r.EOF_() ? QVariant() : r(0).Value();
    }
};

// A description is copied as it stands, a supply kind as its code; the paste is
// checked and stored like a typed value, and Undo takes it back.
TEST_F(EditTaskCommands, OneMinuteCellCopiedAndPastedIntoAnotherLineUndoable)
{
    estimatewindow::Poste& window = openCableMinute();
    selectMinuteCell(window, 1, EditDescriptionField);
    EXPECT_TRUE(click("ID_CopyCell"));
    EXPECT_EQ(minute::G().MinuteCellClipboard, QString::fromUtf8("Câble U-1000 R2V 3G2,5"));
    selectMinuteCell(window, 2, EditDescriptionField);
    EXPECT_TRUE(click("ID_PasteCell"));
    EXPECT_EQ(stored(window, 2, "Description").toString(), QString::fromUtf8("Câble U-1000 R2V 3G2,5"));
    EXPECT_TRUE(window.NeedToSave);
    // Pasting leaves the clipboard filled, so the same value can be pasted again.
    EXPECT_EQ(minute::G().MinuteCellClipboard, QString::fromUtf8("Câble U-1000 R2V 3G2,5"));

    EXPECT_TRUE(click("ID_Annuler"));
    EXPECT_EQ(stored(window, 2, "Description").toString(), "Prise 2P+T 16 A");

    // The two codes must differ at the start, otherwise the paste below would prove nothing.
    ASSERT_EQ(stored(window, 1, "SupplyKind").toInt(), 1);
    ASSERT_EQ(stored(window, 2, "SupplyKind").toInt(), 2);
    selectMinuteCell(window, 1, EditSupplyKindField);
    EXPECT_TRUE(click("ID_CopyCell"));
    // The code travels as two-digit text, and the paste turns "01" back into the number 1.
    EXPECT_EQ(minute::G().MinuteCellClipboard, "01");
    selectMinuteCell(window, 2, EditSupplyKindField);
    EXPECT_TRUE(click("ID_PasteCell"));
    EXPECT_EQ(stored(window, 2, "SupplyKind").toInt(), 1);
}

TEST_F(EditTaskCommands, CellCopyAndPasteRefuseWhatTheyCannotTake)
{
    estimatewindow::Poste& window = openCableMinute();
    sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
    selectMinuteCell(window, 1, EditDescriptionField);
    const sheet::CellRef cell = s.activeCell();
    // Two rows of one column: copying takes a single cell, so this selection is refused and the
    // marker text set below must survive.
    s.setSelection(sheet::Range{cell.row, cell.col, cell.row + 1, cell.col});
    minute::G().MinuteCellClipboard = "kept";
    Ui().expectBox(Text(6595));
    EXPECT_TRUE(click("ID_CopyCell"));
    EXPECT_EQ(minute::G().MinuteCellClipboard, "kept");

    minute::G().MinuteCellClipboard = " ";
    selectMinuteCell(window, 2, EditDescriptionField);
    Ui().expectBox(Text(4288));
    EXPECT_TRUE(click("ID_PasteCell"));
    EXPECT_EQ(stored(window, 2, "Description").toString(), "Prise 2P+T 16 A");
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// Clear all in the bordereau empties the user's cells beyond column Z and
// refuses the columns the program fills.
TEST_F(EditTaskCommands, ClearAllEmptiesTheUserDataOfTheBordereauOnly)
{
    estimatewindow::Poste& window = open();
    window.MenuStrip("B");
    ASSERT_EQ(window.TheWhereAmIString, "B");
    sheet::Sheet& bill = window.EstimateBook().sheet(2);
    const int row = 5;
    const QString programText = bill.text(row, 2);
    // Columns 30 and 31 both lie past Z, the 26th column.
    bill.setText(row, 30, "Remarque");
    bill.setText(row + 1, 31, "Note");
    // Cleared after the set-up, so that the flag checked below reflects the command alone.
    window.NeedToSave = false;

    bill.setSelection(sheet::Range::cell(row, 2));
    Ui().expectBox(Text(3130));
    EXPECT_TRUE(click("ID_EffacerTout"));
    EXPECT_EQ(bill.text(row, 2), programText);
    EXPECT_FALSE(window.NeedToSave);

    // A block of two rows by two columns with the filled cells at opposite corners, which shows
    // that the whole selection is cleared and not just the active cell.
    bill.setSelection(sheet::Range{row, 30, row + 1, 31});
    EXPECT_TRUE(click("ID_EffacerTout"));
    EXPECT_TRUE(bill.text(row, 30).isEmpty());
    EXPECT_TRUE(bill.text(row + 1, 31).isEmpty());
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// The task's bordereau wording goes into the current minute line with quantity 1, after an undo point.
TEST_F(EditTaskCommands, BordereauLineWritesTheTaskWordingIntoTheCurrentMinuteLine)
{
    estimatewindow::Poste& window = openCableMinute();
    const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    // 0 stands for not found, as task rows start at 3; it also ends the loop at the first match.
    int taskRow = 0;
    for (int row = 3; row <= tasks.lastRow() && !taskRow; ++row)
        if (tasks.text(row, 10) == EditCableKey)
            taskRow = row;
    ASSERT_GT(taskRow, 0);
    selectMinuteCell(window, 2, EditDescriptionField);
    EXPECT_TRUE(click("ID_Premierelignedubordereau"));
    EXPECT_EQ(stored(window, 2, "Description").toString(), tasks.text(taskRow, 2));
    EXPECT_EQ(stored(window, 2, "Unit").toString(), tasks.text(taskRow, 3));
    EXPECT_EQ(stored(window, 2, "Quantity").toDouble(), 1.0);
    EXPECT_EQ(stored(window, 1, "Description").toString(), QString::fromUtf8("Câble U-1000 R2V 3G2,5"));
    // The undo caption is read directly from the tool here, without click(), so the refresh is
    // done by hand.
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(frame->SSToolBarsMDITR->tool("ID_Annuler")->caption().contains(Text(1813)));
    EXPECT_TRUE(click("ID_Annuler"));
    EXPECT_EQ(stored(window, 2, "Description").toString(), "Prise 2P+T 16 A");
}

// From a linked task's row, and from its minute, to its master task; a task
// that is not linked says so.
TEST_F(EditTaskCommands, ReachParentGoesFromALinkedTaskToItsMaster)
{
    estimatewindow::Poste& window = open();
    const QString master = "0101010000000000";
    window.WPRObject.Execute("UPDATE WordProc SET WPRBordText02 = 'LINKED', WPRBordText01 = ? WHERE WPRIndex = ?",
                             {master, EditCableKey});
    sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    const auto rowOf = [&](const QString& key) {
        for (int row = 3; row <= tasks.lastRow(); ++row)
            if (tasks.text(row, 10) == key)
                return row;
        // No task sits on row 0, so callers can test for a missing key.
        return 0;
    };
    const int cableRow = rowOf(EditCableKey);
    ASSERT_GT(cableRow, 0);
    // The link is set up in two places: the WordProc record above and column 47 of the row in the
    // open sheet.
    tasks.setNumber(cableRow, 47, 1);
    window.MenuStrip("A");
    tasks.setSelection(sheet::Range::cell(cableRow, 2));
    EXPECT_TRUE(click("ID_ReachParent"));
    EXPECT_EQ(tasks.activeCell().row, rowOf(master));

    // Relies on the jump above having left the active cell on the master's row.
    Ui().expectBox(Text(7159));
    EXPECT_TRUE(click("ID_ReachParent")); // the master is not linked
    EXPECT_EQ(tasks.activeCell().row, rowOf(master));

    // Goes back to the linked task before entering view M, so that its minute is the one opened.
    window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), cableRow - 3));
    window.MenuStrip("M");
    ASSERT_EQ(window.TheWhereAmIString, "M");
    selectMinuteCell(window, 1, EditDescriptionField);
    EXPECT_TRUE(click("ID_ReachParent"));
    EXPECT_EQ(window.Minute.TaskCurrentlyOpen, master);
    const sheet::Sheet& minuteSheet = window.MinuteView().MinuteBook().sheet(1);
    // Checks the sheet besides TaskCurrentlyOpen: at least one displayed row must carry the
    // master's key.
    bool masterLinesShown = false;
    for (int row = 1; row <= minuteSheet.lastRow(); ++row)
        masterLinesShown = masterLinesShown || minuteSheet.text(row, 2) == master;
    EXPECT_TRUE(masterLinesShown);
    EXPECT_TRUE(Ui().pending().isEmpty());
}

} // namespace

} // namespace mainwindowtest
