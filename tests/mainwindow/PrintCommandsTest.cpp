#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimatefile/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/printing/Printing.h"
#include "platform/printing/TwipsCanvas.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPages.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "printing/BreakdownLayout.h"
#include "printing/EraseMarkers.h"
#include "printing/FramePrint.h"
#include "printing/PriceBreakdown.h"
#include "printing/PrintingGlobals.h"
#include "printing/ReportGenerator.h"
#include "printing/SheetPrinting.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "startup/TextFiles.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace mainwindowtest;

namespace {

using startup::Text;

class PrintCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        reports::ResetPrintingGlobals();
        estimatefile::G().BordereauPrintArea.clear();
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    estimatewindow::Poste& open(const QString& path, const char* view)
    {
        Open(path);
        estimatewindow::Poste* window = CurrentWindow();
        EXPECT_NE(window, nullptr);
        window->MenuStrip(view);
        startup::G().MenusReady = true;
        toolbars::UpdateMenusForCurrentView(0);
        return *window;
    }
    bool click(const char* id)
    {
        toolbar::Tool* tool = frame->SSToolBarsMDITR->tool(id);
        EXPECT_TRUE(tool && tool->enabled()) << id;
        return frame->SSToolBarsMDITR->clickTool(id);
    }
    void closeAndReopen(const QString& path, const char* view)
    {
        CurrentWindow()->MenuStrip("A");
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_TRUE(click("ID_Save"));
        frame->SSToolBarsMDITR_ToolClick("ID_Fermerdevis");
        ASSERT_EQ(OpenCount(), 0);
        estimatefile::G().BordereauPrintArea.clear();
        open(path, view);
    }
    static QString pdf(const char* name) { return testsupport::Home() + name + ".pdf"; }
};

// The Print tool of the bordereau opens the print dialog; the second document prints the
// bill lines into the printer (a PDF file here) with rows 1 and 2 on every page, and the
// dialog stays open for another print until it is closed.
TEST_F(PrintCommands, TheBordereauPrintsThroughThePrintDialogWithTitlesOnEveryPage)
{
    // An estimate of the sample's tasks whose prices were never calculated.
    const QString path = testsupport::Home() + "jobs/Unpriced.dvz";
    ASSERT_TRUE(mainwindow::WriteLargeSample(path, 20));
    estimatewindow::Poste& window = open(path, "B");
    sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    ASSERT_EQ(window.EstimateBook().currentSheet(), 2);
    bordereau.setRowHeight(3, bordereau.lastRow(), 2000);
    const sheet::PageSetup kept = bordereau.pageSetup();
    QStringList entries;
    sheet::Pagination pages;
    sheet::PageSetup whilePrinting;
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<reports::FramePrint*>(&dialog)) {
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                print->grab().save("/tmp/FramePrint.png");
            for (int row = 0; row < print->List1->count(); ++row)
                entries << print->List1->item(row)->text();
            EXPECT_TRUE(window.Prices().Flags().PrintDialogOpen);
            print->List1->setCurrentRow(1);
            EXPECT_FALSE(print->Command4->isEnabled()) << "page set-up on the first entry only";
            print->Button[0]->click();
            print->Command2->click();
            return;
        }
        whilePrinting = bordereau.pageSetup();
        pages = sheet::Paginate(bordereau);
        auto& printDialog = dynamic_cast<QPrintDialog&>(dialog);
        printDialog.done(QDialog::Accepted);
        printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog.printer()->setOutputFileName(pdf("bordereau"));
    };
    // The prices are not calculated: the first click only warns and marks the selling
    // price wrong; the second prints without checking them again.
    testsupport::Ui().expectBox(Text(1111)).expectBox(Text(4208));
    EXPECT_TRUE(click("ID_Imprimer"));
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_TRUE(window.GlobalPVIsWrong);
    EXPECT_TRUE(click("ID_Imprimer"));

    EXPECT_EQ(entries, (QStringList{Text(1283), Text(1276), Text(1277), Text(1278), Text(1977)}));
    EXPECT_FALSE(window.Prices().Flags().PrintDialogOpen);
    const int lastBillLine = int(bordereau.value(1, 13).asNumber());
    const int last = reports::BordereauLastPrintedRow(int(bordereau.value(1, 11).asNumber()), lastBillLine,
                                                      window.Options.FreeBottomLines);
    EXPECT_EQ(whilePrinting.printArea, (sheet::Range{1, 1, last, 9}));
    EXPECT_TRUE(whilePrinting.header.endsWith(QFileInfo(UserFile(0)).fileName()) ||
                whilePrinting.header.endsWith(QFileInfo(Working(0)).fileName()))
        << qPrintable(whilePrinting.header);
    ASSERT_GT(pages.pages.size(), 1u);
    for (std::size_t p = 1; p < pages.pages.size(); ++p)
        EXPECT_EQ(pages.pages[p].titleRows, (sheet::LineBand{1, 2})) << p;
    EXPECT_EQ(testsupport::PdfPageCount(pdf("bordereau")), int(pages.pages.size()));
    EXPECT_EQ(bordereau.pageSetup(), kept);
    EXPECT_FALSE(window.RunningRecall);
    EXPECT_FALSE(startup::G().WindowsDisabled);
}

// A print into a PDF file that cannot be written says so, naming the file; the print dialog
// is ready for another try and the bordereau is as it was.
TEST_F(PrintCommands, AnUnwritablePdfSaysThatNothingWasPrinted)
{
    estimatewindow::Poste& window = open(Archive(), "B");
    window.GlobalPVIsWrong = true;
    const sheet::PageSetup kept = window.EstimateBook().sheet(2).pageSetup();
    const QString target = testsupport::Home() + "no such folder/Bordereau.pdf";
    bool readyAgain = false;
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<reports::FramePrint*>(&dialog)) {
            print->List1->setCurrentRow(1);
            print->Button[0]->click();
            readyAgain = print->Button[0]->isEnabled() && print->List1->isEnabled();
            print->Command2->click();
            return;
        }
        auto& printDialog = dynamic_cast<QPrintDialog&>(dialog);
        printDialog.done(QDialog::Accepted);
        printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog.printer()->setOutputFileName(target);
    };
    testsupport::Ui().expectBox(Text(6677) + "\r" + target + Text(559));
    EXPECT_TRUE(click("ID_Imprimer"));
    EXPECT_TRUE(readyAgain);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(window.EstimateBook().sheet(2).pageSetup(), kept);
    EXPECT_FALSE(window.RunningRecall);
}

// In the task view the print dialog offers three sheet documents and the price breakdown;
// the preview of the third shows the sheet without its price columns, which come back
// afterwards.
TEST_F(PrintCommands, TheTaskViewPreviewSqueezesThePriceColumnsOnlyWhileShown)
{
    estimatewindow::Poste& window = open(Archive(), "A");
    sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    std::vector<std::pair<int, bool>> columns;
    for (int c = 1; c <= 9; ++c)
        columns.emplace_back(tasks.colWidthSetting(c), tasks.colHidden(c));
    int entries = 0;
    bool hiddenSeven = false;
    int widthFive = 0, widthEight = -1;
    QString header;
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<reports::FramePrint*>(&dialog)) {
            entries = print->List1->count();
            print->List1->setCurrentRow(1);
            print->Button[2]->click();
            print->Command2->click();
            return;
        }
        ASSERT_NE(qobject_cast<QPrintPreviewDialog*>(&dialog), nullptr);
        hiddenSeven = tasks.colHidden(7);
        widthFive = tasks.colWidthChars256(5);
        widthEight = tasks.colWidth(8);
        header = tasks.pageSetup().header;
    };
    window.GlobalPVIsWrong = true;
    EXPECT_TRUE(click("ID_Imprimer"));
    EXPECT_EQ(entries, 4);
    EXPECT_TRUE(hiddenSeven);
    EXPECT_EQ(widthFive, 2560);
    EXPECT_EQ(widthEight, 0);
    EXPECT_TRUE(header.contains(Text(2293)));
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(tasks.colWidthSetting(c), columns[std::size_t(c - 1)].first) << c;
        EXPECT_EQ(tasks.colHidden(c), columns[std::size_t(c - 1)].second) << c;
    }
}

// Every document printed from the task view, the breakdown with it, leaves the task
// sheet's columns as the user had them, their widths and their hidden state.
TEST_F(PrintCommands, PrintingLeavesTheTaskSheetColumnsAsTheyWere)
{
    estimatewindow::Poste& window = open(Archive(), "A");
    const auto columns = [&window] {
        std::vector<std::tuple<int, int, int, bool>> shown;
        for (int s = 1; s <= 2; ++s) {
            const sheet::Sheet& sheet = window.EstimateBook().sheet(s);
            for (int c = 1; c <= std::max(sheet.lastCol(), 30); ++c)
                shown.emplace_back(s, c, sheet.colWidth(c), sheet.colHidden(c));
        }
        return shown;
    };
    const auto before = columns();
    int entry = 0;
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<reports::FramePrint*>(&dialog)) {
            print->List1->setCurrentRow(entry);
            print->Button[0]->click();
            print->Command2->click();
            return;
        }
        if (auto* printDialog = qobject_cast<QPrintDialog*>(&dialog)) {
            printDialog->done(QDialog::Accepted);
            printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog->printer()->setOutputFileName(pdf("tasks"));
            return;
        }
        dialog.exec(); // the recalculation window runs and closes itself
    };
    for (const auto& [view, breakdown] : {std::pair{"A", 3}, std::pair{"B", 4}}) {
        window.MenuStrip(view);
        toolbars::UpdateMenusForCurrentView(0);
        for (entry = 0; entry <= breakdown; ++entry) {
            SCOPED_TRACE(std::string(view) + std::to_string(entry));
            window.GlobalPVIsWrong = true;
            if (entry == breakdown)
                testsupport::Ui().expectBox(Text(6776), ui::vbYes);
            EXPECT_TRUE(click("ID_Imprimer"));
            EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
            EXPECT_EQ(columns(), before);
        }
    }
}

// In the task view the breakdown entry of the print dialog brings stale prices up to date,
// then prints the current task's breakdown into the printer (a PDF file here): supply 100
// in list 3 and labour 50 in list 0 with the default settings.
TEST_F(PrintCommands, TheBreakdownEntryRecalculatesStalePricesThenPrintsTheTask)
{
    // The sample's coefficient is 1.25: supply 80 and one hour at 40 are 100 and 50. The
    // line's amounts are stale (0) and the first task is marked for recalculation.
    const QString path = Database("Breakdown");
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        const QString key = "0101010000000000";
        db.Execute("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 1", {key});
        db.Execute("UPDATE Minute SET Description = 'Cloison', Quantity = 1, PricePerUnit = 80, PriceOff = 0, "
                   "SupplyKind = 1, TimePerUnit = 1, TimeKind = 1, TotalSupply = 0, TotalAmountForTime = 0, "
                   "TotalCost = 0, FreeField = '' WHERE TaskIndex = ? AND LineNumber = 1",
                   {key});
        db.Execute("UPDATE HoursRates SET HoursRatesValue = 40, HoursRatesInBasisDouble = 40 "
                   "WHERE LineNumberHoursRates = 1");
        db.Execute("UPDATE Minute SET Unit = 'RECALC!' WHERE TaskIndex = ? AND LineNumber = 0", {key});
        db.Execute("UPDATE WordProc SET WPRDataIsWrong = -1");
        db.Close();
    }
    estimatewindow::Poste& window = open(path, "A");
    ASSERT_TRUE(reports::WriteBreakdownLayout(reports::BreakdownSettingsFile(), reports::DefaultBreakdownLayout()));
    window.EstimateBook().sheet(1).setSelection(sheet::Range{5, 2, 5, 2}); // the task at position 2
    bool previewEnabled = true, optionsShown = false;
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<reports::FramePrint*>(&dialog)) {
            print->List1->setCurrentRow(3);
            previewEnabled = print->Button[2]->isEnabled();
            optionsShown = !print->Command3->isHidden();
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                print->grab().save("/tmp/FramePrintBreakdown.png");
            print->Button[0]->click();
            print->Command2->click();
            return;
        }
        if (qobject_cast<QPrintDialog*>(&dialog)) {
            auto& printDialog = dynamic_cast<QPrintDialog&>(dialog);
            printDialog.done(QDialog::Accepted);
            printDialog.printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog.printer()->setOutputFileName(pdf("breakdown"));
            return;
        }
        dialog.exec(); // the recalculation window runs and closes itself
    };
    window.GlobalPVIsWrong = true;
    testsupport::Ui().expectBox(Text(6776), ui::vbNo);
    EXPECT_TRUE(click("ID_Imprimer"));
    EXPECT_FALSE(previewEnabled);
    EXPECT_TRUE(optionsShown);
    EXPECT_FALSE(window.GlobalPVIsWrong);
    EXPECT_EQ(testsupport::PdfPageCount(pdf("breakdown")), 1);
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        QFile::copy(pdf("breakdown"), "/tmp/breakdown.pdf");

    // The same listing on a recorder: the values the PDF holds.
    dao::Recordset& tasks = window.Printing().PrintTaskRecords();
    tasks.setIndex("ScreenIndex");
    tasks.Seek(">=", {2});
    reports::BreakdownRun run;
    printing::RecordingCanvas canvas(16838, 11906);
    ASSERT_TRUE(reports::ListPriceBreakdown(window.Printing(), run, canvas, reports::DefaultBreakdownLayout(), 1));
    QStringList shown;
    for (const printing::RecordingCanvas::Text& text : canvas.Texts)
        shown << text.Value;
    for (const char* value : {"150.00", "22.35", "18.29", "81.27", "12.19", "6.10", "9.81"})
        EXPECT_TRUE(shown.contains(QString(value).replace(".", startup::G().DecimalSeparator)))
            << value << " in " << qPrintable(shown.join("|"));
    EXPECT_TRUE(shown.contains("Cloison"));
}

// The bordereau's print area chosen with the tool is stored with the estimate and found
// again when it is opened anew.
TEST_F(PrintCommands, TheBordereauPrintAreaIsKeptWithTheEstimate)
{
    const QString path = Archive();
    estimatewindow::Poste& window = open(path, "B");
    window.NeedToSave = false;
    window.EstimateBook().sheet(2).setSelection(sheet::Range{1, 1, 12, 9});
    EXPECT_TRUE(click("ID_Zoned'impression"));
    EXPECT_EQ(window.EstimateBook().sheet(2).pageSetup().printArea, (sheet::Range{1, 1, 12, 9}));
    EXPECT_EQ(estimatefile::G().BordereauPrintArea, "A1:I12");
    EXPECT_TRUE(window.NeedToSave) << "closing asks to save the new area";
    closeAndReopen(path, "B");
    EXPECT_EQ(estimatefile::G().BordereauPrintArea, "A1:I12");

    // Print titles need whole rows.
    CurrentWindow()->EstimateBook().sheet(2).setSelection(sheet::Range{4, 2, 5, 3});
    testsupport::Ui().expectBox(Text(6866));
    EXPECT_TRUE(click("ID_Impressiondestitres"));
}

// A page break put on a whole row of the environment's free page is saved with it.
TEST_F(PrintCommands, AnEnvironmentPageBreakIsSavedWithTheEstimate)
{
    const QString path = Archive();
    estimatewindow::Poste& window = open(path, "E");
    sheet::Workbook& environ = window.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    environ.setCurrentSheet(1);
    toolbars::UpdateMenusForCurrentView(0);
    environ.current().setSelection(sheet::Range::rows(9, 9));
    EXPECT_TRUE(click("ID_InsertPageBreak"));
    environ.current().setSelection(sheet::Range::rows(20, 20));
    EXPECT_TRUE(click("ID_InsertPageBreak"));
    EXPECT_EQ(environ.sheet(1).pageSetup().rowBreaks, (std::vector<int>{9, 20}));
    environ.current().setSelection(sheet::Range::rows(9, 9));
    EXPECT_TRUE(click("ID_RemovePageBreak"));
    environ.current().setSelection(sheet::Range{3, 3, 3, 3});
    testsupport::Ui().expectBox("Sélectionnez une ligne entière ou une colonne entière SVP !");
    EXPECT_TRUE(click("ID_InsertPageBreak"));

    closeAndReopen(path, "E");
    EXPECT_EQ(
        (*CurrentWindow()).Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(1).pageSetup().rowBreaks,
        (std::vector<int>{20}));
}

// The marker dialog on the whole estimate colours every line of every task without
// sub-tasks (a Null field included), never a header line; white takes the colour away.
TEST_F(PrintCommands, TheMarkerColourGoesOnEveryMinuteLineOfTheChosenPosition)
{
    estimatewindow::Poste& window = open(Archive(), "A");
    window.WPRObject.Execute("UPDATE Minute SET FreeField = NULL WHERE LineNumber = 1");
    const auto markers = [&] {
        std::vector<std::pair<QString, int>> found; // (marker, line) of the lines of tasks without sub-tasks
        dao::Recordset lines = window.WPRObject.OpenRecordset(
            "SELECT m.FreeField, m.LineNumber, w.WPRPosOnScreen FROM Minute m JOIN WordProc w "
            "ON m.TaskIndex = w.WPRIndex",
            {}, dao::dbOpenSnapshot);
        for (; !lines.EOF_(); lines.MoveNext())
            if (!window.Prices().HasSubTasks(lines(2).Value().toInt()))
                found.emplace_back(lines(0).Value().toString().leftJustified(10).mid(7, 1), lines(1).Value().toInt());
        return found;
    };
    const auto chooseWholeEstimate = [&] {
        window.WPRCloneRecordset.setIndex("ScreenIndex");
        window.WPRCloneRecordset.Seek("=", {0});
        ASSERT_FALSE(window.WPRCloneRecordset.NoMatch());
    };
    chooseWholeEstimate();
    QString position;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& dialogShown = dynamic_cast<reports::EraseMarkers&>(dialog);
        position = dialogShown.Label3->text();
        dialogShown.ClickColourTool("ID_Green");
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            dialogShown.grab().save("/tmp/EraseMarkers.png");
        EXPECT_EQ(dialogShown.Command2->text(), Text(8272) + " " + Text(6708));
        dialogShown.Command2->click();
    };
    EXPECT_TRUE(click("ID_ColorMarkers"));
    EXPECT_EQ(position, Text(4080));
    int coloured = 0;
    for (const auto& [marker, line] : markers()) {
        EXPECT_EQ(marker, line == 0 ? " " : "G") << line;
        coloured += line > 0;
    }
    EXPECT_GT(coloured, 1);

    chooseWholeEstimate();
    database::G().RunModal = [&](QDialog& dialog) {
        auto& dialogShown = dynamic_cast<reports::EraseMarkers&>(dialog);
        dialogShown.ClickColourTool("ID_White");
        EXPECT_EQ(dialogShown.Command2->text(), Text(8271));
        dialogShown.Command2->click();
    };
    EXPECT_TRUE(click("ID_ColorMarkers"));
    for (const auto& [marker, line] : markers())
        EXPECT_EQ(marker, " ") << line;
}

// Without a configured generator the report tool is disabled and a click does nothing.
TEST_F(PrintCommands, TheReportToolIsDisabledWithoutAGenerator)
{
    estimatewindow::Poste& window = open(Archive(), "B");
    EXPECT_FALSE(frame->SSToolBarsMDITR->tool("ID_Generateuretats")->enabled());
    const bool needToSave = window.NeedToSave;
    frame->SSToolBarsMDITR_ToolClick("ID_Generateuretats");
    EXPECT_FALSE(QFileInfo::exists(reports::ReportExchangeFile("ForReports.INI")));
    EXPECT_EQ(window.NeedToSave, needToSave);
    EXPECT_FALSE(startup::G().WindowsDisabled);
}

// With a generator set, the tool hands the estimate over: the files are written, the
// generator is started with the settings folder and the window's timer follows it; when it
// has finished, the next tick frees the window.
TEST_F(PrintCommands, TheReportToolStartsTheConfiguredGeneratorAndFollowsIt)
{
    const QString stub = testsupport::Home() + "bin/generator.sh";
    testsupport::WriteFile(stub, "#!/bin/sh\necho \"$1\" > \"$1/started.log\"\n: > \"$1/Finished.TMP\"\n");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    startup::WriteRegistryString(startup::HKEY_CURRENT_USER, reports::ReportGeneratorKey,
                                 reports::ReportGeneratorValue, stub);
    printing::G().PrinterNames = [] { return QStringList{QStringLiteral("Atelier")}; };
    estimatewindow::Poste& window = open(Archive(), "B");
    window.Options.EnvirWord |= 0x800; // no margin question
    EXPECT_TRUE(click("ID_Generateuretats"));
    EXPECT_EQ(startup::ReadTextLines(reports::ReportExchangeFile("ForReports.INI"))->size(),
              reports::ForReportsLineCount);
    QTimer& timer = window.MinuteTools().ConfigTimer;
    EXPECT_EQ(window.MinuteTools().MyXTRNCaller, reports::ReportGeneratorCaller);
    QElapsedTimer clock;
    clock.start();
    while ((timer.isActive() || startup::G().OperationRunning) && clock.elapsed() < 10000) {
        if (timer.isActive() && timer.interval() > 1)
            timer.start(1); // the tick without its wait
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(QFileInfo::exists(reports::ReportExchangeFile("started.log")));
    EXPECT_FALSE(QFileInfo::exists(reports::ReportExchangeFile("Finished.TMP")));
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_FALSE(window.SSPanel5()->isVisible());
    EXPECT_EQ(reports::G().OutsideProgramTaskId, 0);
    EXPECT_FALSE(startup::G().WindowsDisabled);
    printing::ResetGlobals();
}

// The printer set-up of the bordereau gives the program's printer the chosen paper and
// orientation; with the option on, the estimate's sheets take that paper. The page set-up
// changes the bordereau's own page and marks the estimate as needing a save.
TEST_F(PrintCommands, PrinterAndPageSetUpChangeThePrinterAndTheBordereauPage)
{
    startup::G().ApplyEstimatePageSetup = true;
    estimatewindow::Poste& window = open(Archive(), "B");
    const auto choose = [](QDialog& dialog, QPageSize::PageSizeId size, QPageLayout::Orientation orientation) {
        auto& setup = dynamic_cast<QPageSetupDialog&>(dialog);
        setup.done(QDialog::Accepted);
        setup.printer()->setPageSize(QPageSize(size));
        setup.printer()->setPageOrientation(orientation);
    };
    database::G().RunModal = [&](QDialog& dialog) { choose(dialog, QPageSize::A3, QPageLayout::Landscape); };
    EXPECT_TRUE(click("ID_Configurerl'imprimante"));
    EXPECT_EQ(reports::G().Printer.Orientation, 2);
    EXPECT_EQ(reports::G().Printer.PaperSize, 8);
    EXPECT_EQ(window.EstimateBook().sheet(2).pageSetup().paperSize, 8);
    EXPECT_FALSE(window.EstimateBook().sheet(2).pageSetup().landscape) << "the orientation stays the sheet's";

    window.NeedToSave = false;
    database::G().RunModal = [&](QDialog& dialog) { choose(dialog, QPageSize::Letter, QPageLayout::Landscape); };
    EXPECT_TRUE(click("ID_Miseenpage"));
    EXPECT_EQ(window.EstimateBook().sheet(2).pageSetup().paperSize, 1);
    EXPECT_TRUE(window.EstimateBook().sheet(2).pageSetup().landscape);
    EXPECT_TRUE(window.NeedToSave);

    // A cancelled set-up changes nothing.
    database::G().RunModal = [](QDialog& dialog) { dialog.reject(); };
    EXPECT_TRUE(click("ID_Configurerl'imprimante"));
    EXPECT_EQ(reports::G().Printer.PaperSize, 8);
}

// The preview tool shows the bordereau as it is set up, and the environment's current page
// with the program's footer.
TEST_F(PrintCommands, ThePreviewToolShowsTheBordereauOrTheEnvironmentPage)
{
    estimatewindow::Poste& window = open(Archive(), "B");
    int previews = 0;
    QString footer;
    sheet::Sheet* shown = &window.EstimateBook().sheet(2);
    database::G().RunModal = [&](QDialog& dialog) {
        ASSERT_NE(qobject_cast<QPrintPreviewDialog*>(&dialog), nullptr);
        ++previews;
        footer = shown->pageSetup().footer;
    };
    EXPECT_TRUE(click("ID_Apercuavantimpression"));
    EXPECT_EQ(previews, 1);

    window.MenuStrip("E");
    toolbars::UpdateMenusForCurrentView(0);
    window.Find<environment::EnvironmentWindow>()->EnvironWorkbook().setCurrentSheet(1);
    shown = &window.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(1);
    shown->pageSetup().footer.clear();
    EXPECT_TRUE(click("ID_Apercuavantimpression"));
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(footer.startsWith("&08 &B &C      ")) << qPrintable(footer);
    EXPECT_TRUE(shown->pageSetup().footer.isEmpty()) << "the footer is the user's again";
}

// A branch takes the colour on the lines of its own tasks only; with no current task the
// dialog names none and cannot colour.
TEST_F(PrintCommands, TheMarkerColourStaysInsideTheChosenBranch)
{
    estimatewindow::Poste& window = open(Archive(), "A");
    dao::Recordset& tasks = window.WPRCloneRecordset;
    tasks.setIndex("ScreenIndex");
    int branch = 1;
    for (tasks.Seek(">=", {1}); !tasks.EOF_() && !window.Prices().HasSubTasks(branch); tasks.MoveNext())
        branch = tasks("WPRPosOnScreen").Value().toInt();
    ASSERT_TRUE(window.Prices().HasSubTasks(branch)) << "the sample has a branch";
    tasks.Seek("=", {branch});
    const QString key = tasks("WPRIndex").Value().toString();
    QString prefix = key;
    for (int pair = 0; pair < 16; pair += 2)
        if (key.mid(pair, 2) == "00") {
            prefix = key.left(pair);
            break;
        }
    QString position;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& dialogShown = dynamic_cast<reports::EraseMarkers&>(dialog);
        position = dialogShown.Label3->text();
        dialogShown.ClickColourTool("ID_Blue");
        dialogShown.Command2->click();
    };
    EXPECT_TRUE(click("ID_ColorMarkers"));
    EXPECT_TRUE(position.startsWith(Text(4028) + " ")) << qPrintable(position);
    dao::Recordset lines = window.WPRObject.OpenRecordset(
        "SELECT TaskIndex, LineNumber, FreeField FROM Minute WHERE LineNumber > 0", {}, dao::dbOpenSnapshot);
    int inside = 0, outside = 0;
    for (; !lines.EOF_(); lines.MoveNext()) {
        const bool under = lines(0).Value().toString().startsWith(prefix);
        (under ? inside : outside) += 1;
        EXPECT_EQ(lines(2).Value().toString().leftJustified(10).mid(7, 1), under ? "B" : " ")
            << qPrintable(lines(0).Value().toString());
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);

    tasks.MoveLast();
    tasks.MoveNext();
    bool okEnabled = true;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& dialogShown = dynamic_cast<reports::EraseMarkers&>(dialog);
        position = dialogShown.Label3->text();
        okEnabled = dialogShown.Command2->isEnabled();
        dialogShown.Command3->click();
    };
    EXPECT_TRUE(click("ID_ColorMarkers"));
    EXPECT_EQ(position, Text(2495));
    EXPECT_FALSE(okEnabled);
}

// The print dialog's page set-up, offered on the first document, changes the bordereau's
// page without marking the estimate.
TEST_F(PrintCommands, ThePrintDialogsPageSetUpChangesTheBordereauPage)
{
    estimatewindow::Poste& window = open(Archive(), "B");
    window.GlobalPVIsWrong = true;
    window.NeedToSave = false;
    bool offered = false;
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<reports::FramePrint*>(&dialog)) {
            print->List1->setCurrentRow(0);
            offered = !print->Command4->isHidden() && print->Command4->isEnabled();
            print->Command4->click();
            print->Command2->click();
            return;
        }
        auto& setup = dynamic_cast<QPageSetupDialog&>(dialog);
        setup.done(QDialog::Accepted);
        setup.printer()->setPageOrientation(QPageLayout::Landscape);
    };
    EXPECT_TRUE(click("ID_Imprimer"));
    EXPECT_TRUE(offered);
    EXPECT_TRUE(window.EstimateBook().sheet(2).pageSetup().landscape);
    EXPECT_FALSE(window.NeedToSave);
}

} // namespace
