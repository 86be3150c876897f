// The macro window and the macro tools of the main toolbar on an open estimate: a macro
// defined through the window runs again from its tool, writes the view's data file and
// starts the office program (a script standing in for it) on the working copy.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "exchange/excel/Macro.h"
#include "exchange/excel/MacroDefinitions.h"
#include "exchange/excel/MacroParms.h"
#include "exchange/excel/MacroWindow.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/ColumnDefinition.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace mainwindowtest;

namespace {

using startup::Text;

// Adds to the estimate fixture a folder holding a macro workbook and an executable script that the
// settings name as the office program. A macro run leaves its data file, working copy and the
// script's record there for the test to read back.
class MacroCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
        folder = testsupport::Home() + QStringLiteral("macros/");
        QDir().mkpath(folder);
        testsupport::WriteFile(folder + "macro.xlsm", "classeur de macro");
        // The office program: a script that records its arguments.
        const QString program = folder + "tableur";
        // The shell's printf repeats its format for each argument, so the record has one argument
        // per line, the form StartedWith splits. The redirection creates the record as soon as the
        // script runs, before any text is in it.
        testsupport::WriteFile(program, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder + "arguments'\n").toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testsupport::WriteFile(startup::G().UserSettingsFolder + "TRAPPPaths.INI",
                               ("MS EXCEL\r\n" + program + "\r\n").toUtf8());
    }
    void TearDown() override
    {
        // Callbacks given to OnDialogs may refer to locals of the test body, which are gone by
        // now, so the handler must not stay installed.
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    // Dialogs shown modally go to `use`, by their kind.
    void OnDialogs(std::function<void(excel::Macro&)> window, std::function<void(excel::MacroParms&)> parms = {})
    {
        // Both callbacks are copied, as the handler outlives this call. It is entered again while
        // `window` runs, when a click there opens the definition dialog. `window` must be
        // callable; without `parms`, a definition dialog counts as unexpected and fails the test.
        database::G().RunModal = [window, parms](QDialog& dialog) {
            if (auto* macro = dynamic_cast<excel::Macro*>(&dialog))
                window(*macro);
            else if (auto* definition = dynamic_cast<excel::MacroParms*>(&dialog); definition && parms)
                parms(*definition);
            else
                ADD_FAILURE() << "unexpected dialog";
        };
    }
    // Every macro tool shown.
    void ShowMacroTools()
    {
        // Ten bits set, one for each of ID_Macro1 to ID_Macro10: bit 0 (value 1) shows ID_Macro1,
        // bit 9 (value 512) ID_Macro10.
        startup::G().MacroToolbarMask = 1023;
        toolbars::UpdateMenusForCurrentView(0);
    }
    // The arguments the office program was started with, once it has written them.
    QStringList StartedWith()
    {
        // The program runs apart from the test, so its record is polled for, at most 100 times 50
        // ms, or 5 seconds. Nothing here removes the record: a second call in one test could
        // return the first start's arguments.
        const QString path = folder + "arguments";
        for (int i = 0; i < 100 && !QFileInfo::exists(path); ++i)
            QTest::qWait(50);
        // The file exists before printf has filled it; this extra wait covers the gap.
        QTest::qWait(50);
        return QString::fromUtf8(testsupport::ReadFile(path)).split('\n', Qt::SkipEmptyParts);
    }
    // Reads the first sheet from disk row by row, empty cells included. A caller using contains()
    // must first check that its text is not empty, or a blank cell would match.
    static QStringList CellTexts(const QString& workbookFile)
    {
        sheet::Workbook book;
        book.read(workbookFile);
        QStringList texts;
        const sheet::Sheet& s = book.sheet(1);
        for (int row = 1; row <= s.lastRow(); ++row)
            for (int col = 1; col <= s.lastCol(); ++col)
                texts << s.text(row, col);
        return texts;
    }

    QString folder;
};

// Defines a macro in slot 1, then runs it from ID_Macro2: slots count from 0, tools from 1. The
// nomenclature settings are reset in between, so finding the chosen ones again shows that the run
// took them from the definition.
TEST_F(MacroCommands, AMacroDefinedInTheNomenclatureRunsThereAgainAndOpensTheWorkingCopy)
{
    startup::BuildMinuteFieldTable(); // as the program's start does
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "N");
    auto& settings = *w.Find<toolbars::ToolStateWindow>();
    // The test's column layout leaves every column at width 0, which the export drops: the
    // view's columns get the width a user gives them, kept by every build of the view.
    for (startup::ColumnDefinition& d : startup::G().Estimates.ViewColumnDefs[size_t(w.QuotationID)])
        d.Width = 1500;
    toolbars::NomenclatureSettings chosen = settings.ToolState().Nomenclature;
    chosen.TheKeyOne = 3;
    chosen.TheKeyTwo = 2;
    chosen.DisplayWhatInNoms = 4;
    chosen.NomGroupTheRows = 1;
    settings.SetNomenclatureSettings(chosen);
    const QString data = folder + "données.xlsx";
    const QString copy = folder + "copie.xlsm";

    // Slot 1 defined, shown with slot 3 on the toolbar (mask 10); slot 7 left off.
    OnDialogs(
        [&](excel::Macro& window) {
            EXPECT_EQ(window.Label1[1]->text(), Text(4547));
            // The click opens the definition dialog, which the second callback below works through
            // before click() returns; the new name can therefore be checked at once.
            window.Command2[1]->click();
            EXPECT_EQ(window.Label1[1]->text(), "Métré");
            // Slots 1 and 3 set bits 1 and 3 of the mask: 2 + 8 = 10.
            window.Check1[1]->click();
            window.Check1[3]->click();
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
                window.show();
                window.grab().save(QStringLiteral("/tmp/Macro.png"));
            }
            window.Command3->click();
        },
        [&](excel::MacroParms& parms) {
            EXPECT_EQ(parms.Text1->text(), Text(4547));
            parms.Text1->setText("Métré");
            // The answer is queued before the click that asks for it, here and below. An answer
            // left in the queue would show in the check of pending() once the window has closed.
            testsupport::Ui().expectSaveFile(data);
            parms.Command1->click();
            testsupport::Ui().expectOpenFiles({folder + "macro.xlsm"});
            QTest::mouseClick(parms.Label1[1], Qt::LeftButton);
            testsupport::Ui().expectSaveFile(copy);
            parms.Command3->click();
            parms.Check1->setChecked(true);
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
                parms.show();
                parms.grab().save(QStringLiteral("/tmp/MacroParms.png"));
            }
            // In the nomenclature the question comes first: No keeps the dialog and the files.
            testsupport::Ui().expectBox(Text(7785), ui::vbNo);
            parms.Command4->click();
            EXPECT_FALSE(QFileInfo::exists(startup::G().UserSettingsFolder + "TRXLMacrMain.INI"));
            testsupport::Ui().expectBox(Text(7785), ui::vbYes);
            parms.Command4->click();
        });
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Macro"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(startup::G().MacroToolbarMask, 10);
    toolbar::ToolBarModel& tools = *frame->SSToolBarsMDITR;
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(tools.tool(QStringLiteral("ID_Macro%1").arg(n))->visible(), n == 2 || n == 4) << n;
    EXPECT_EQ(tools.tool("ID_Macro2")->caption(), "Métré");
    EXPECT_EQ(tools.tool("ID_Macro8")->caption(), Text(3982));
    // The mask comes first, then the names from slot 0 on: slot 0 still has the default name, slot
    // 1 the new one.
    EXPECT_TRUE(testsupport::ReadFile(startup::G().UserSettingsFolder + "TRXLMacrMain2.INI")
                    .startsWith(" 10 \r\n" + Text(4547).toUtf8() + "\r\nMétré\r\n"));

    // Run from its tool after the settings changed: they come back, the view is built
    // again with them, and its rows go out.
    settings.SetNomenclatureSettings(toolbars::NomenclatureSettings{});
    // Cleared so that the true value checked after the run has to come from the run.
    w.NeedANomRefresh = false;
    // Taken before the run and read after it, so the view has to be rebuilt in this same sheet
    // object.
    sheet::Sheet& shown = w.F1Book1(2)->workbook().sheet(1);
    const double waited = testsupport::Ui().secondsWaited();
    ASSERT_TRUE(tools.clickTool("ID_Macro2"));
    EXPECT_EQ(StartedWith(), QStringList{copy});
    EXPECT_GE(testsupport::Ui().secondsWaited() - waited, 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const toolbars::NomenclatureSettings restored = settings.ToolState().Nomenclature;
    EXPECT_EQ(restored.TheKeyOne, 3);
    EXPECT_EQ(restored.TheKeyTwo, 2);
    EXPECT_EQ(restored.DisplayWhatInNoms, 4);
    EXPECT_EQ(restored.NomGroupTheRows, 1);
    EXPECT_TRUE(w.NeedANomRefresh);
    QString firstLine; // the first article the rebuilt view shows
    // The column is looked up by field rather than by a fixed number. The loop starts below row 1
    // and passes over hidden rows, rows with a text in column 2 and rows without a description.
    const int description = w.Find<excel::MacroMinute>()->GetTheColFromField(2);
    for (int row = 2; row <= shown.lastRow() && firstLine.isEmpty(); ++row)
        if (!shown.rowHidden(row) && shown.text(row, 2).isEmpty())
            firstLine = shown.text(row, description);
    ASSERT_FALSE(firstLine.isEmpty());
    const QStringList cells = CellTexts(data);
    EXPECT_TRUE(cells.contains(firstLine));
    EXPECT_TRUE(cells.contains(Text(6327))) << "the nomenclature's grand total";
    EXPECT_EQ(testsupport::ReadFile(copy), QByteArray("classeur de macro"));
    EXPECT_EQ(w.TheWhereAmIString, "N");
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(startup::G().WindowsDisabled);
}

// Three runs that stop at different points. An undefined slot stops before the view changes, so
// view A stays; the other two have already moved to their view B when the message comes. Slot 0
// fails on its data file; slot 1 writes both files and stops because openInExcel is false.
TEST_F(MacroCommands, AnUndefinedSlotAReadOnlyDataFileOrTheFlagClearEndTheRunWithTheirMessage)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    const QString copy = folder + "copie.xlsm";
    const QString kept = folder + "gardé.xlsx";
    testsupport::WriteFile(kept, "ancien");
    QFile::setPermissions(kept, QFile::ReadOwner);
    const auto define = [&](int slot, const QString& data, bool open) {
        excel::MacroDefinition d;
        d.slot = slot;
        d.dataFile = data;
        d.macroWorkbook = folder + "macro.xlsm";
        d.workingCopy = copy;
        d.openInExcel = open;
        d.view = "B";
        ASSERT_TRUE(excel::WriteMacroDefinition(d));
    };
    define(0, kept, true);
    define(1, folder + "bordereau.xlsx", false);
    ShowMacroTools();

    struct Case {
        const char* tool;
        QString message;
        const char* view; // the view the run leaves
    };
    const Case cases[] = {
        {"ID_Macro6", Text(4128), "A"},
        {"ID_Macro1", Text(3303) + ' ' + kept + " !", "B"},
        {"ID_Macro2", Text(4121) + ' ' + copy + ' ' + Text(2603), "B"},
    };
    for (const Case& c : cases) {
        testsupport::Ui().expectBox(c.message);
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool(c.tool)) << c.tool;
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << c.tool;
        EXPECT_EQ(w.TheWhereAmIString, c.view) << c.tool;
        EXPECT_FALSE(startup::G().WindowsDisabled) << c.tool;
        // Back to view A, so that the next run has to change the view by itself.
        w.MenuStrip("A");
        toolbars::UpdateMenusForCurrentView(0);
    }
    EXPECT_EQ(testsupport::ReadFile(kept), QByteArray("ancien"));
    // Only the last run made the working copy, and no program was started.
    EXPECT_EQ(testsupport::ReadFile(copy), QByteArray("classeur de macro"));
    EXPECT_FALSE(QFileInfo::exists(folder + "arguments"));
    const sheet::Sheet& bordereau = w.F1Book1(0)->workbook().sheet(2);
    // The loop stops at lastRow() without testing that row, so the assertion after it covers both
    // a text in the last row and no text at all.
    int row = 3;
    while (row < bordereau.lastRow() && bordereau.text(row, 2).isEmpty())
        ++row;
    ASSERT_FALSE(bordereau.text(row, 2).isEmpty());
    EXPECT_TRUE(CellTexts(folder + "bordereau.xlsx").contains(bordereau.text(row, 2)));
}

TEST_F(MacroCommands, AnUnknownOfficeProgramIsAskedForAndKept)
{
    OpenWindowIn(Archive(), "A");
    const QString paths = startup::G().UserSettingsFolder + "TRAPPPaths.INI";
    testsupport::WriteFile(paths, "MS EXCEL\r\n/nulle/part/tableur\r\n");
    // The slot keeps its default, which is the one ID_Macro1 runs.
    excel::MacroDefinition d;
    d.dataFile = folder + "taches.xlsx";
    d.macroWorkbook = folder + "macro.xlsm";
    d.workingCopy = folder + "copie.xlsm";
    d.openInExcel = true;
    d.view = "A";
    ASSERT_TRUE(excel::WriteMacroDefinition(d));
    ShowMacroTools();

    // Cancelled: the files are written, nothing is said and the paths file stays.
    testsupport::Ui().expectOpenFiles({});
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Macro1"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
    // Both files are made before the program is asked for, so cancelling does not undo them.
    EXPECT_TRUE(QFileInfo::exists(d.dataFile));
    EXPECT_TRUE(QFileInfo::exists(d.workingCopy));
    EXPECT_EQ(testsupport::ReadFile(paths), QByteArray("MS EXCEL\r\n/nulle/part/tableur\r\n"));

    // Chosen: kept for the next runs, and started on the working copy.
    testsupport::Ui().expectOpenFiles({folder + "tableur"});
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Macro1"));
    EXPECT_EQ(StartedWith(), QStringList{d.workingCopy});
    EXPECT_EQ(testsupport::ReadFile(paths), ("MS EXCEL\r\n" + folder + "tableur\r\n").toUtf8());
}

// The macro belongs to view E while the window is in view A, so the run has to change the view
// first. Slot 9 goes with ID_Macro10.
TEST_F(MacroCommands, AMacroOfTheEnvironmentViewWritesTheWholeEnvironmentWorkbook)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    excel::MacroDefinition d;
    d.slot = 9;
    d.dataFile = folder + "environnement.xlsx";
    d.macroWorkbook = folder + "macro.xlsm";
    d.workingCopy = folder + "copie.xlsm";
    d.openInExcel = true;
    d.view = "E";
    ASSERT_TRUE(excel::WriteMacroDefinition(d));
    ShowMacroTools();

    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Macro10"));
    EXPECT_EQ(StartedWith(), QStringList{d.workingCopy});
    EXPECT_EQ(w.TheWhereAmIString, "E");
    sheet::Workbook written;
    written.read(d.dataFile);
    const sheet::Workbook& environ = w.F1Book1(1)->workbook();
    EXPECT_EQ(written.sheetCount(), environ.sheetCount());
    EXPECT_EQ(written.sheet(1).text(1, 1), environ.sheet(1).text(1, 1));
}

} // namespace
