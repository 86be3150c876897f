/*
 * Drives the styles dialog from the main toolbar on an open estimate, then checks the fonts on the
 * sheet, the styles kept by depth and the flag for unsaved changes. Task rows, keys and depths are
 * read from sheet 1, and the fonts are checked on sheet 2 at the row each task points to. A
 * handler put in database::G().RunModal works the dialog while the tool click is still running, so
 * the handler, the selection and any expected message box must be set before clickTool.
 */
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/sheet/Police.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "sheetdialogs/CharColor.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <vector>

using namespace mainwindowtest;

namespace {

constexpr int DepthTestKeyColumn = 10;       // J of the task sheet
constexpr int DepthTestBordereauColumn = 13; // M: the task's first bordereau row

// The styles dialog of the task depths, through the main toolbar on an estimate.
class DepthStylesCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }

    // Links one task's two rows: taskRow counts on sheet 1, bordereauRow on sheet 2. The depth
    // starts at 1, while the stored styles and the dialog's labels are indexed from 0, hence the
    // depth - 1 throughout.
    struct Task {
        int taskRow = 0;
        int bordereauRow = 0;
        int depth = 0;
    };
    // The tasks of the task sheet with a full key, in sheet order.
    static std::vector<Task> Tasks(const estimatewindow::Poste& w)
    {
        const sheet::Sheet& taskSheet = w.EstimateBook().sheet(1);
        std::vector<Task> tasks;
        // Task rows start at 3 and the first blank key ends the scan. A key that is not 16
        // characters long is passed over without ending it.
        for (int row = 3; !taskSheet.text(row, DepthTestKeyColumn).trimmed().isEmpty(); ++row) {
            const QString key = taskSheet.text(row, DepthTestKeyColumn).trimmed();
            if (key.size() == 16)
                tasks.push_back({row, int(taskSheet.number(row, DepthTestBordereauColumn)),
                                 std::max(startup::GetTaskIndexDepth(key), 1)});
        }
        return tasks;
    }
    static void Choose(QComboBox* box, const QString& text)
    {
        // Selecting the old text first makes the typed text replace it instead of joining it;
        // Return then commits the entry. The box must be editable, since otherwise it has no line
        // edit.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    // Scripts the dialog: depth `depth` becomes Courier New 14, bold, italic, red and
    // centred, then OK (or Cancel).
    void scriptStyle(int depth, bool ok = true)
    {
        // Captured by value, because the handler runs after scriptStyle has returned. It serves
        // two dialogs: the colour tool clicked further down brings up the palette, which comes
        // back through this same handler and takes the first branch.
        database::G().RunModal = [depth, ok](QDialog& dialog) {
            if (auto* palette = dynamic_cast<sheetcommands::CharColor*>(&dialog)) {
                palette->Color[9]->click(); // red
                return;
            }
            auto* police = dynamic_cast<sheetcommands::Police*>(&dialog);
            ASSERT_NE(police, nullptr);
            // The depth is picked before any tool or box is used, so that the changes go to that
            // depth. Depth 1 is label 0.
            QTest::mouseClick(police->Label34[std::size_t(depth - 1)], Qt::LeftButton);
            police->Tool(QStringLiteral("ID_Bold"))->click();
            police->Tool(QStringLiteral("ID_Italic"))->click();
            police->Tool(QStringLiteral("ID_Center"))->click();
            Choose(police->FontBox, QStringLiteral("Courier New"));
            Choose(police->SizeBox, QStringLiteral("14"));
            police->Tool(QStringLiteral("ID_Couleurdecaracteres"))->click();
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                police->grab().save(QStringLiteral("/tmp/Police.png"));
            (ok ? police->Command3 : police->Command2)->click();
        };
    }
    static void ExpectStamped(const sheet::Font& font)
    {
        EXPECT_EQ(font.name, QStringLiteral("Courier New"));
        // Sheet fonts count in twentieths of a point: the 14 typed in the dialog gives 14 * 20 =
        // 280.
        EXPECT_EQ(font.size, 280);
        EXPECT_TRUE(font.bold);
        EXPECT_TRUE(font.italic);
        // Red sits in the low byte of the colour value.
        EXPECT_EQ(font.color, sheet::Color(0x0000FF));
    }
};

TEST_F(DepthStylesCommands, TheStyleOfADepthIsStampedOnItsTasksLabelsAndKeptAfterReopen)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    ASSERT_TRUE(tools().tool("ID_Appliquerdespolices")->enabled());
    const std::vector<Task> tasks = Tasks(w);
    ASSERT_FALSE(tasks.empty());
    // Takes the deepest task, the first one in sheet order if several share that depth.
    const Task task =
        *std::max_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) { return a.depth < b.depth; });
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const sheet::Alignment alignment = bill.format(task.bordereauRow, 2).alignment;
    // With a single cell selected the tool asks a question first; the Yes scripted below extends
    // the stamping to all tasks, not just the selected one.
    bill.setSelection(sheet::Range::cell(task.bordereauRow, 2));
    w.NeedToSave = false;
    const bool treeShown = w.Catalog()->isVisibleTo(&w);
    scriptStyle(task.depth);
    testsupport::Ui().expectBox(startup::Text(6814), ui::vbYes);
    ASSERT_TRUE(tools().clickTool("ID_Appliquerdespolices"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    EXPECT_TRUE(w.NeedToSave);
    ExpectStamped(bill.format(task.bordereauRow, 2).font);
    // The alignment is kept with the style, not stamped.
    EXPECT_EQ(bill.format(task.bordereauRow, 2).alignment, alignment);
    EXPECT_EQ(w.SheetLayout().GetWhatFont(QStringLiteral("AlignmentX"), task.depth - 1).toInt(),
              sheetcommands::DepthAlignCenter);
    // Every task took the style of its own depth.
    for (const Task& t : tasks)
        EXPECT_EQ(bill.format(t.bordereauRow, 2).font.bold, t.depth == task.depth) << t.taskRow;
    EXPECT_EQ(w.Catalog()->isVisibleTo(&w), treeShown);

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    ExpectStamped(again.EstimateBook().sheet(2).format(task.bordereauRow, 2).font);
    const int level = task.depth - 1;
    EXPECT_EQ(again.SheetLayout().GetWhatFont(QStringLiteral("FontNameX"), level).toString(),
              QStringLiteral("Courier New"));
    // The stored style keeps the size in points, 14, unlike the 280 of the cell font.
    EXPECT_EQ(again.SheetLayout().GetWhatFont(QStringLiteral("fontsizex"), level).toInt(), 14);
    EXPECT_TRUE(again.SheetLayout().GetWhatFont(QStringLiteral("FontBoldX"), level).toBool());
    EXPECT_EQ(again.SheetLayout().GetWhatFont(QStringLiteral("ForeColorX"), level).toInt(), 0x0000FF);
    EXPECT_EQ(again.SheetLayout().GetWhatFont(QStringLiteral("AlignmentX"), level).toInt(),
              sheetcommands::DepthAlignCenter);
}

TEST_F(DepthStylesCommands, WholeRowsStampOnlyTheirTasksWithoutAsking)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    const std::vector<Task> tasks = Tasks(w);
    ASSERT_GE(tasks.size(), 3u);
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // Task-sheet rows of the first two tasks; the third is outside.
    bill.setSelection(sheet::Range::rows(tasks[0].taskRow, tasks[1].taskRow));
    // Bold is set for every depth, so a stamped task turns bold whatever its depth and the dialog
    // needs no more than OK.
    for (int depth = 1; depth <= sheetcommands::DepthCount; ++depth)
        w.SheetLayout().WriteWhatFont(QStringLiteral("FontBoldX"), depth - 1, true);
    const sheet::Font outside = bill.format(tasks[2].bordereauRow, 2).font;
    database::G().RunModal = [](QDialog& dialog) {
        auto* police = dynamic_cast<sheetcommands::Police*>(&dialog);
        ASSERT_NE(police, nullptr);
        police->Command3->click();
    };
    // No message box is scripted here: whole selected rows already say which tasks to stamp.
    ASSERT_TRUE(tools().clickTool("ID_Appliquerdespolices"));
    EXPECT_TRUE(bill.format(tasks[0].bordereauRow, 2).font.bold);
    EXPECT_TRUE(bill.format(tasks[1].bordereauRow, 2).font.bold);
    EXPECT_EQ(bill.format(tasks[2].bordereauRow, 2).font, outside);
}

TEST_F(DepthStylesCommands, CancelAnsweringNoOrAnotherViewLeaveTheSheetUntouched)
{
    struct Case {
        const char* name;
        const char* view;
        bool ok;
        int answer;        // to the question, 0: none asked
        bool stylesStored; // the depth style changed
    };
    // Answering No refuses only the stamping: the style accepted with OK stays stored and the
    // estimate counts as changed, while the cell font is as before.
    const Case cases[] = {
        {"cancel", "B", false, 0, false},
        {"answer no", "B", true, ui::vbNo, true},
        {"task view", "A", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
        const Task task = Tasks(w).front();
        sheet::Sheet& bill = w.EstimateBook().sheet(2);
        bill.setSelection(sheet::Range::cell(task.bordereauRow, 2));
        const sheet::Font before = bill.format(task.bordereauRow, 2).font;
        w.MenuStrip(QLatin1String(c.view));
        toolbars::UpdateMenusForCurrentView(0);
        w.NeedToSave = false;
        bool shown = false;
        scriptStyle(task.depth, c.ok);
        // A copy is needed: the wrapper set next replaces RunModal, and calling through the global
        // from inside it would call itself without end.
        const auto script = database::G().RunModal;
        database::G().RunModal = [&](QDialog& dialog) {
            shown = true;
            script(dialog);
        };
        if (c.answer)
            testsupport::Ui().expectBox(startup::Text(6814), c.answer);
        // The result is not asserted, since in the task view the click must not bring up the
        // dialog; the shown flag tells the cases apart.
        tools().clickTool("ID_Appliquerdespolices");
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(shown, QLatin1String(c.view) == QLatin1String("B"));
        EXPECT_EQ(bill.format(task.bordereauRow, 2).font, before);
        EXPECT_EQ(w.SheetLayout().GetWhatFont(QStringLiteral("FontBoldX"), task.depth - 1).toBool(), c.stylesStored);
        EXPECT_EQ(w.NeedToSave, c.stylesStored);
        // The No case leaves the flag set. Clearing it lets the estimate close with no changes
        // pending, as no box is scripted for the closing.
        w.NeedToSave = false;
        ASSERT_TRUE(tools().clickTool("ID_Fermerdevis"));
    }
}

} // namespace
