// The colour markers and their recap on a real estimate opened by the main window: the
// marker dialog colours a branch, the statistics tool shows what the lines of a colour
// are made of, as one block or as a sheet per sub-position, printed and exported.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/view/SheetViewLayout.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/toolbar/ToolBarModel.h"
#include "printing/EraseMarkers.h"
#include "printing/Recaps.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace mainwindowtest {
namespace {

using startup::Text;

// Root; 1 with the leaf 1.1 and the branch 1.2 (leaves 1.2.1 and 1.2.2); 2.
struct RecapTaskSpec {
    const char* key;
    const char* label;
    double quantity;
};
const RecapTaskSpec RecapTasks[] = {
    {"0100000000000000", "", 1},    {"0101000000000000", "1", 1},     {"0101010000000000", "1.1", 2},
    {"0101020000000000", "1.2", 1}, {"0101020100000000", "1.2.1", 3}, {"0101020200000000", "1.2.2", 1},
    {"0102000000000000", "2", 1},
};
constexpr int Branch1 = 1, Branch12 = 3;

// A minute line: its task, quantity, unit price, supply kind, discount, time of labour kind 1.
struct RecapLine {
    int task;
    double quantity;
    double price;
    int supplyKind;
    double discount;
    double time;
};
const RecapLine RecapLines[] = {
    {2, 2, 10, 1, 0, 0},   {2, 1, 5, 2, 0, 1},   {2, 1, 999999999.99, 1, 0, 0}, // 1.1, an unpriced line
    {4, 1, 100, 1, 10, 0}, {4, 4, 0, 0, 0, 0.5},                                // 1.2.1
    {5, 1, 7, 2, 0, 0},                                                         // 1.2.2
    {6, 1, 1000, 1, 0, 0},                                                      // 2
};
constexpr double LabourRate = 40;
// Rows of a block: a supply kind k at 5 + k, labour kind 1 at 110, the grand total at 211.
constexpr int SupplyKind1 = 6, SupplyKind2 = 7, LabourKind1 = 110, GrandTotal = 211;

class RecapCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        frame->show();
        const QString opener = testsupport::Home() + "opener.sh";
        testsupport::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell::SetDesktopOpener(opener);
    }
    void TearDown() override
    {
        shell::SetDesktopOpener({});
        EstimateFilesTest::TearDown();
    }
    // The estimate; `prepare` may change its records.
    QString Make(const std::function<void(dao::Database&)>& prepare = {})
    {
        return MakeEstimateDatabase("Recaps", [&](dao::Database& db) {
            int position = 0;
            for (const RecapTaskSpec& task : RecapTasks)
                db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                           "VALUES (?, ?, ?, 'U', ?)",
                           {task.key, position++, task.label, task.quantity});
            int number[std::size(RecapTasks)] = {};
            for (const RecapLine& l : RecapLines) {
                const QString key = RecapTasks[l.task].key;
                if (number[l.task] == 0)
                    db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity) VALUES (?, 0, 0)", {key});
                db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity, PricePerUnit, SupplyKind, PriceOff, "
                           "TimePerUnit, TimeKind, CoeffOnPrice, CoeffOnTime) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1, 1)",
                           {key, ++number[l.task], l.quantity, l.price, l.supplyKind, l.discount, l.time});
            }
            if (prepare)
                prepare(db);
        });
    }
    estimatewindow::Poste& OpenInA(const QString& path)
    {
        estimatewindow::Poste& window = OpenWindowIn(path, "A");
        auto& e = startup::G().Estimates;
        const auto slot = std::size_t(window.QuotationID);
        e.HoursRateUnitsPerHour[slot][1] = 1;
        e.HoursRateBaseValues[slot][1] = LabourRate;
        e.SupplyKindNames[slot][1] = "matériel";
        return window;
    }
    bool Click(const char* id) { return frame->SSToolBarsMDITR->clickTool(id); }
    // The task of `position` chosen as a user does: a click on its row of the task sheet.
    static void ChooseTask(estimatewindow::Poste& w, int position)
    {
        sheet::SheetView& view = *w.F1Book1(0);
        const int row = position + 3;
        view.sheet().setTopLeft(1, 1);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.layout().cellRect(row, 2, row, 2).center());
        ASSERT_EQ(view.sheet().activeCell().row, row);
    }
    // The marker dialog gives `colour` to the chosen position.
    void Colour(const char* colour)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            auto& markers = dynamic_cast<reports::EraseMarkers&>(dialog);
            markers.ClickColourTool(colour);
            markers.Command2->click();
        };
        EXPECT_TRUE(Click("ID_ColorMarkers"));
        database::G().RunModal = nullptr;
    }
    // The statistics tool; `use` works in the recap window once it is built.
    void Recap(const std::function<void(reports::Recaps&)>& use, const std::function<void(QDialog&)>& inner = {})
    {
        bool shown = false;
        database::G().RunModal = [&](QDialog& dialog) {
            auto* recaps = qobject_cast<reports::Recaps*>(&dialog);
            if (!recaps) {
                ASSERT_TRUE(inner) << dialog.metaObject()->className();
                inner(dialog);
                return;
            }
            shown = true;
            EXPECT_TRUE(QTest::qWaitFor([&] { return Enabled(*recaps, "ID_Exit"); }, 5000));
            use(*recaps);
        };
        ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Statistiques")->enabled());
        EXPECT_TRUE(Click("ID_Statistiques"));
        database::G().RunModal = nullptr;
        EXPECT_TRUE(shown);
    }
    static bool Enabled(reports::Recaps& r, const char* id) { return r.SSActiveToolBars1->tool(id)->enabled(); }
    static double Value(const sheet::Sheet& s, int row, int col) { return s.number(row, col); }
};

// Colouring a branch marks the estimate changed: closing asks to save, and the letters are
// there when it is opened again; the lines outside the branch keep none.
TEST_F(RecapCommands, ColouringABranchIsSavedWithTheEstimate)
{
    const QString path = Make();
    estimatewindow::Poste& window = OpenInA(path);
    ASSERT_FALSE(window.NeedToSave);
    ChooseTask(window, Branch12);
    Colour("ID_Green");
    ASSERT_TRUE(window.NeedToSave);

    testsupport::Ui().expectBox(Text(6789), ui::vbYes);
    EXPECT_TRUE(Click("ID_Fermerdevis"));
    ASSERT_EQ(OpenCount(), 0);
    estimatewindow::Poste& again = OpenWindowIn(estimatefile::SiblingPath(path, ".DVZ"), "A");
    dao::Recordset lines = again.WPRObject.OpenRecordset("SELECT TaskIndex, FreeField FROM Minute WHERE LineNumber > 0",
                                                         {}, dao::dbOpenSnapshot);
    int green = 0;
    for (; !lines.EOF_(); lines.MoveNext()) {
        const bool inBranch = lines(0).Value().toString().startsWith("010102");
        const QString marker = lines(1).Value().toString().leftJustified(10).mid(7, 1);
        EXPECT_EQ(marker, inBranch ? "G" : " ") << qPrintable(lines(0).Value().toString());
        green += inBranch;
    }
    EXPECT_EQ(green, 3);
}

// A task of the eighth level is its own branch: its lines take the colour.
TEST_F(RecapCommands, ATaskOfTheEighthLevelTakesTheColour)
{
    const QString deepest = "0101010101010101";
    const QString path = MakeEstimateDatabase("Deep", [&](dao::Database& db) {
        for (int depth = 1; depth <= 8; ++depth) {
            const QString key = deepest.left(2 * depth).leftJustified(16, '0');
            db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                       "VALUES (?, ?, ?, 'U', 1)",
                       {key, depth - 1, QString::number(depth)});
        }
        for (int line = 0; line <= 2; ++line)
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity) VALUES (?, ?, 1)", {deepest, line});
    });
    estimatewindow::Poste& window = OpenInA(path);
    ChooseTask(window, 7);
    Colour("ID_Purple");
    dao::Recordset lines = window.WPRObject.OpenRecordset(
        "SELECT LineNumber, FreeField FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber", {deepest},
        dao::dbOpenSnapshot);
    QStringList markers;
    for (; !lines.EOF_(); lines.MoveNext())
        markers << lines(1).Value().toString().leftJustified(10).mid(7, 1);
    EXPECT_EQ(markers, QStringList({" ", "R", "R"}));
    EXPECT_TRUE(window.NeedToSave);
}

// The recap of branch 1 weights each task by its quantity: 1.1 twice, 1.2.1 three times;
// the unpriced line is left out and said so; with green pressed only the coloured lines
// of 1.2 count. The task that was current is current again afterwards.
TEST_F(RecapCommands, TheRecapSumsTheLinesOfTheChosenColour)
{
    estimatewindow::Poste& window = OpenInA(Make());
    ChooseTask(window, Branch12);
    Colour("ID_Green");
    ChooseTask(window, Branch1);
    const QByteArray current = window.WPRCloneRecordset.Bookmark();
    struct Expected {
        const char* colour;
        double kind1, kind2, hours;
        bool unpricedNote;
    };
    const Expected cases[] = {
        {"ID_White", 2 * 20 + 3 * 90, 2 * 5 + 7, 2 * 1 + 3 * 2, true},
        {"ID_Green", 3 * 90, 7, 3 * 2, false},
        {"ID_Yellow", 0, 0, 0, false},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.colour);
        Recap([&](reports::Recaps& recaps) {
            if (std::string(c.colour) != "ID_White") {
                EXPECT_TRUE(recaps.SSActiveToolBars1->clickTool(c.colour));
            }
            const sheet::Sheet& s = recaps.RecapBook->sheet(1);
            EXPECT_TRUE(s.text(1, 1).contains(Text(1488))) << qPrintable(s.text(1, 1));
            EXPECT_EQ(Value(s, SupplyKind1, 2), c.kind1);
            EXPECT_EQ(s.rowHidden(SupplyKind1), c.kind1 == 0);
            EXPECT_EQ(Value(s, SupplyKind2, 2), c.kind2);
            EXPECT_EQ(Value(s, LabourKind1, 3), c.hours);
            EXPECT_EQ(Value(s, LabourKind1, 2), c.hours * LabourRate);
            EXPECT_EQ(Value(s, GrandTotal, 2), c.kind1 + c.kind2 + c.hours * LabourRate);
            EXPECT_EQ(s.text(106, 1).contains(Text(9861).arg(1)), c.unpricedNote) << qPrintable(s.text(106, 1));
            if (c.kind1 != 0) {
                EXPECT_EQ(s.text(SupplyKind1, 1), "Matériel - 01");
            }
            EXPECT_TRUE(Enabled(recaps, "ID_What")) << "branch 1 has sub-positions";
            EXPECT_TRUE(recaps.F1Book1->isEnabled()) << "the estimate windows are disabled, not the recap";
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
                recaps.show();
                QTest::qWait(50);
                recaps.grab().save(QStringLiteral("/tmp/Recaps-%1.png").arg(c.colour));
            }
            EXPECT_TRUE(recaps.SSActiveToolBars1->clickTool("ID_Exit"));
        });
    }
    EXPECT_EQ(window.WPRCloneRecordset.Bookmark(), current);
}

// In view B the recap is of the task of the bordereau's active row: a task without
// sub-tasks, read alone; the scope list stays disabled.
TEST_F(RecapCommands, InTheBordereauTheRecapIsOfTheTaskOfTheActiveRow)
{
    estimatewindow::Poste& window = OpenInA(Make());
    window.MenuStrip("B");
    toolbars::UpdateMenusForCurrentView(0);
    sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    int row = 3;
    while (row <= bordereau.lastRow() && bordereau.text(row, 10) != RecapTasks[4].key)
        ++row;
    ASSERT_LE(row, bordereau.lastRow());
    bordereau.setActiveCell(row, 2);
    Recap([&](reports::Recaps& recaps) {
        const sheet::Sheet& s = recaps.RecapBook->sheet(1);
        EXPECT_TRUE(s.text(1, 1).contains(Text(5350) + " : 1\\1.2\\1.2.1")) << qPrintable(s.text(1, 1));
        EXPECT_EQ(Value(s, SupplyKind1, 2), 90);
        EXPECT_EQ(Value(s, LabourKind1, 3), 2);
        EXPECT_FALSE(Enabled(recaps, "ID_What"));
        recaps.SSActiveToolBars1->clickTool("ID_Exit");
    });
}

// A linked task is totalled from the minute of its source task.
TEST_F(RecapCommands, ALinkedTaskIsTotalledFromItsSource)
{
    estimatewindow::Poste& window = OpenInA(Make([](dao::Database& db) {
        // 1.1 the master of the link, 2 linked to it.
        db.Execute("UPDATE WordProc SET WPRBordValue01 = 1, WPRBordText01 = ?, WPRBordText02 = 'LINKED' "
                   "WHERE WPRPosOnScreen IN (2, 6)",
                   {RecapTasks[2].key});
    }));
    ChooseTask(window, 6);
    Recap([&](reports::Recaps& recaps) {
        const sheet::Sheet& s = recaps.RecapBook->sheet(1);
        EXPECT_EQ(Value(s, SupplyKind1, 2), 20) << "the lines of 1.1, not its own";
        EXPECT_EQ(Value(s, SupplyKind2, 2), 5);
        recaps.SSActiveToolBars1->clickTool("ID_Exit");
    });
}

// With the hat option, the recap of the whole estimate adds the hat minute while the hat
// tool is pressed, weighted as the last task read.
TEST_F(RecapCommands, TheHatMinuteIsAddedToTheWholeEstimateOnDemand)
{
    estimatewindow::Poste& window = OpenInA(Make());
    const QString hat(16, 'Z');
    window.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity) VALUES (?, 0, 0)", {hat});
    window.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity, PricePerUnit, SupplyKind, "
                             "CoeffOnPrice) VALUES (?, 1, 1, 50, 2, 1)",
                             {hat});
    window.Options.FourthEnvirWord |= reports::RecapHatBit;
    ChooseTask(window, 0);
    Recap([&](reports::Recaps& recaps) {
        const sheet::Sheet& s = recaps.RecapBook->sheet(1);
        EXPECT_TRUE(s.text(1, 1).endsWith(Text(8163))) << qPrintable(s.text(1, 1));
        EXPECT_EQ(Value(s, SupplyKind2, 2), 2 * 5 + 7);
        ASSERT_TRUE(Enabled(recaps, "ID_Hat"));
        EXPECT_TRUE(recaps.SSActiveToolBars1->clickTool("ID_Hat"));
        EXPECT_TRUE(s.text(1, 1).endsWith(Text(8164))) << qPrintable(s.text(1, 1));
        EXPECT_EQ(Value(s, SupplyKind2, 2), 2 * 5 + 7 + 50);
        ASSERT_TRUE(recaps.SSActiveToolBars1->chooseComboEntry("ID_What", 1));
        EXPECT_FALSE(Enabled(recaps, "ID_Hat"));
        EXPECT_EQ(recaps.SSActiveToolBars1->tool("ID_Hat")->state(), 0);
        recaps.SSActiveToolBars1->clickTool("ID_Exit");
    });
}

// One sheet per sub-position: 1.1 alone, 1.2 with a block for each of its own tasks below
// its block, each block totalled on its own rows.
TEST_F(RecapCommands, OneSheetPerSubPositionGivesEachBlockItsOwnTotals)
{
    estimatewindow::Poste& window = OpenInA(Make());
    ChooseTask(window, Branch1);
    Recap([&](reports::Recaps& recaps) {
        toolbar::Tool* what = recaps.SSActiveToolBars1->tool("ID_What");
        ASSERT_TRUE(recaps.SSActiveToolBars1->chooseComboEntry("ID_What", 1));
        EXPECT_EQ(what->listIndex(), 1);
        sheet::Workbook& book = *recaps.RecapBook;
        ASSERT_EQ(book.sheetCount(), 2);
        EXPECT_EQ(book.sheet(1).name(), "1.1");
        EXPECT_EQ(book.sheet(2).name(), "1.2");
        EXPECT_EQ(Value(book.sheet(1), SupplyKind1, 2), 20);
        EXPECT_EQ(Value(book.sheet(1), SupplyKind2, 2), 5);
        const sheet::Sheet& s = book.sheet(2);
        struct Block {
            int offset;
            double kind1, kind2, hours;
        };
        for (const Block& b : {Block{0, 270, 7, 6}, Block{317, 90, 0, 2}, Block{634, 0, 7, 0}}) {
            SCOPED_TRACE(b.offset);
            EXPECT_EQ(Value(s, b.offset + SupplyKind1, 2), b.kind1);
            EXPECT_EQ(Value(s, b.offset + SupplyKind2, 2), b.kind2);
            EXPECT_EQ(Value(s, b.offset + LabourKind1, 3), b.hours);
            const double total = b.kind1 + b.kind2 + b.hours * LabourRate;
            EXPECT_EQ(Value(s, b.offset + GrandTotal, 2), total);
            EXPECT_DOUBLE_EQ(Value(s, b.offset + GrandTotal, 3), (b.kind1 + b.kind2) / total);
            EXPECT_EQ(s.format(b.offset + GrandTotal, 3).numberFormat, "0.00% \"FO\"");
            EXPECT_EQ(s.format(b.offset + GrandTotal, 4).numberFormat, "0.00% \"MO\"");
            EXPECT_EQ(s.text(b.offset + 3, 1), Text(2953));
        }
        EXPECT_EQ(s.pageSetup().printArea.row2, 634 + 320);
        recaps.SSActiveToolBars1->clickTool("ID_Exit");
    });
}

// Two sub-positions of one label: the second sheet takes the label and its count.
TEST_F(RecapCommands, SubPositionsOfOneLabelGetSheetsOfTheirOwn)
{
    estimatewindow::Poste& window = OpenInA(Make(
        [](dao::Database& db) { db.Execute("UPDATE WordProc SET WPRLabel = 'Lot' WHERE WPRPosOnScreen IN (2, 3)"); }));
    ChooseTask(window, Branch1);
    Recap([&](reports::Recaps& recaps) {
        ASSERT_TRUE(recaps.SSActiveToolBars1->chooseComboEntry("ID_What", 1));
        ASSERT_EQ(recaps.RecapBook->sheetCount(), 2);
        EXPECT_EQ(recaps.RecapBook->sheet(1).name(), "Lot");
        EXPECT_EQ(recaps.RecapBook->sheet(2).name(), "Lot <1>");
        recaps.SSActiveToolBars1->clickTool("ID_Exit");
    });
}

// The recap prints through the print dialog into a PDF, and exports a workbook that reads
// back the same, handed to the desktop's program; No keeps only columns A to E.
TEST_F(RecapCommands, TheRecapPrintsAndExportsAWorkbookThatReadsBackTheSame)
{
    estimatewindow::Poste& window = OpenInA(Make());
    ChooseTask(window, Branch1);
    const QString pdf = testsupport::Home() + "recap.pdf";
    const QString exported = startup::G().TempFolder + "XLStats.xlsx";
    Recap(
        [&](reports::Recaps& recaps) {
            EXPECT_TRUE(recaps.SSActiveToolBars1->clickTool("ID_Print"));
            EXPECT_GT(QFileInfo(pdf).size(), 0);

            for (const int answer : {ui::vbNo, ui::vbYes}) {
                SCOPED_TRACE(answer);
                testsupport::Ui().expectBox(Text(7864), answer);
                EXPECT_TRUE(recaps.SSActiveToolBars1->clickTool("ID_Export"));
                sheet::Workbook back;
                sheet::ReadXlsx(back, exported);
                const sheet::Sheet& shown = recaps.RecapBook->sheet(1);
                const sheet::Sheet& read = back.sheet(1);
                for (const int row : {1, SupplyKind1, SupplyKind2, 105, LabourKind1, GrandTotal})
                    for (int col = 1; col <= 5; ++col)
                        EXPECT_EQ(read.text(row, col), shown.text(row, col)) << row << "," << col;
                EXPECT_EQ(read.text(108, 8).isEmpty(), answer == ui::vbNo);
            }
            recaps.SSActiveToolBars1->clickTool("ID_Exit");
        },
        [&](QDialog& dialog) {
            auto& print = dynamic_cast<QPrintDialog&>(dialog);
            print.done(QDialog::Accepted);
            print.printer()->setOutputFormat(QPrinter::PdfFormat);
            print.printer()->setOutputFileName(pdf);
        });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testsupport::ReadFile(testsupport::Home() + "opened.log").count('\n') == 2; }, 5000));
    EXPECT_TRUE(testsupport::ReadFile(testsupport::Home() + "opened.log").startsWith(exported.toUtf8()));
}

// The statistics of views A and B evaluate the user formula columns once after a change,
// before the recap reads them; the minute's statistics leave the other tasks' lines alone.
TEST_F(RecapCommands, TheStatisticsEvaluateTheFormulaColumnsOnceAfterEachChange)
{
    constexpr int UserColumn = 36, UserColumnRow = 215, UnitColumn = 3;
    estimatewindow::Poste& window = OpenInA(Make());
    // User column 1 shown, twice the quantity.
    auto& e = startup::G().Estimates;
    const auto slot = std::size_t(window.QuotationID);
    const auto define = [&](const std::function<void(startup::ColumnDefinition&)>& set) {
        set(e.ColumnDefs[slot][UserColumn]);
        set(e.ViewColumnDefs[slot][UserColumn]);
        calc::RebindMinuteSheet(window.MinuteView());
    };
    define([](startup::ColumnDefinition& c) {
        c.PositionOfField = 41;
        c.Width = 1200;
    });
    const QString quantity = startup::ColumnNumberToLetters(window.Minute.Map.GetTheColFromField(minute::SlotQuantity));
    define([&](startup::ColumnDefinition& c) { c.ColumnFormula = quantity + "2*2"; });
    ASSERT_TRUE(window.Minute.Map.TheMinuteHandlesFormulas);
    const auto makeStale = [&] {
        window.WPRObject.Execute("UPDATE Minute SET FreeUSERNumField01 = 999 WHERE LineNumber >= 1");
    };
    const auto stored = [&](int task) {
        dao::Recordset r = window.WPRObject.OpenRecordset(
            "SELECT SUM(FreeUSERNumField01) FROM Minute WHERE TaskIndex = ? AND LineNumber >= 1",
            {RecapTasks[task].key}, dao::dbOpenSnapshot);
        return r(0).Value().toDouble();
    };
    const auto recapOfUserColumn = [&] {
        double shown = -1;
        Recap([&](reports::Recaps& recaps) {
            shown = Value(recaps.RecapBook->sheet(1), UserColumnRow, 2);
            recaps.SSActiveToolBars1->clickTool("ID_Exit");
        });
        return shown;
    };
    ChooseTask(window, 2); // 1.1: quantities 2, 1 and 1
    makeStale();
    EXPECT_EQ(recapOfUserColumn(), 2 * (2 + 1 + 1));
    EXPECT_EQ(stored(2), 8);
    EXPECT_EQ(stored(6), 2) << "every task's lines";

    // No change since: not evaluated again; a typed unit is a change.
    const int row11 = TaskSheetRow(window, RecapTasks[2].key);
    makeStale();
    EXPECT_EQ(recapOfUserColumn(), 3 * 999);
    TypeInTaskSheet(window, row11, UnitColumn, "ml");
    ChooseTask(window, 2);
    EXPECT_EQ(recapOfUserColumn(), 8);

    // The minute's statistics evaluate the open minute only.
    makeStale();
    TypeInTaskSheet(window, row11, UnitColumn, "m2");
    ChooseTask(window, 2);
    window.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_EQ(window.TheWhereAmIString, "M");
    sheet::Sheet& minute = window.MinuteView().MinuteBook().sheet(1);
    int row = 1;
    while (row <= minute.lastRow() && minute.text(row, minute::TaskKeyColumn) != RecapTasks[2].key)
        ++row;
    ASSERT_LE(row, minute.lastRow());
    minute.setActiveCell(row, 4);
    recapOfUserColumn();
    EXPECT_EQ(stored(6), 999);
}

// Printing into a PDF that cannot be written says so.
TEST_F(RecapCommands, AFailedPrintSaysSo)
{
    estimatewindow::Poste& window = OpenInA(Make());
    ChooseTask(window, Branch1);
    const QString pdf = testsupport::Home() + "no/such/folder/recap.pdf";
    Recap(
        [&](reports::Recaps& recaps) {
            testsupport::Ui().expectBox(Text(6677) + "\r" + pdf + Text(559));
            EXPECT_TRUE(recaps.SSActiveToolBars1->clickTool("ID_Print"));
            recaps.SSActiveToolBars1->clickTool("ID_Exit");
        },
        [&](QDialog& dialog) {
            auto& print = dynamic_cast<QPrintDialog&>(dialog);
            print.done(QDialog::Accepted);
            print.printer()->setOutputFormat(QPrinter::PdfFormat);
            print.printer()->setOutputFileName(pdf);
        });
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace
} // namespace mainwindowtest
