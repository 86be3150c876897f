/*
 * Checks the price breakdown listing from the task and line records up to the finished pages, and
 * the print dialog that starts it. Each test fills a fresh estimate database, opens its two tables
 * as the fake window's record sets, then runs the listing on a recording canvas or prints it into
 * a PDF file whose pages are counted. Message boxes are announced before the call that raises
 * them, and modal dialogs are answered through the RunModal hook. The global state ties these
 * parts together: it holds the pointer to the window, the output file and the coefficients, so
 * set-up and tear-down must mirror each other.
 */
#include "PrintWindowFixture.h"

#include "database/EstimateDatabase.h"
#include "platform/printing/Printing.h"
#include "platform/printing/TwipsCanvas.h"
#include "printing/BreakdownLayout.h"
#include "printing/FramePrint.h"
#include "printing/PriceBreakdown.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

using namespace printingtest;

namespace {

using printing::RecordingCanvas;
using startup::Text;

// The fake window as the active estimate window of slot 0, over an estimate database.
class ActiveWindow : public QWidget, public FakePrintWindow {};

// Owns the window, the database and its path for one test. Tests add tasks and lines first and
// call openRecords() last, since the listing reads through the window's record sets.
class PriceBreakdown : public PrintingTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the estimate arrays are sized before slot 0 is filled
        // in.
        PrintingTest::SetUp();
        startup::Globals& g = startup::G();
        g.TempFolder = testsupport::Home() + "Temp/";
        QDir().mkpath(g.TempFolder);
        g.Estimates.resize(1);
        g.Estimates.EstimateSlotInUse[0] = true;
        g.Estimates.EstimateWindows[0] = &window;
        // With all coefficients of both kinds at 1, the amounts expected by the tests depend only
        // on the lines and the layout.
        g.Estimates.SupplyKindCoeffs[0].fill(1);
        g.Estimates.TimeKindCoeffs[0].fill(1);
        g.CurrentQuotationID = 0;
        window.QuotationID = 0;
        window.TheWhereAmIString = "A";
        path = testsupport::Home() + "breakdown.dev";
        database::CreateEstimateDatabase(path, true, true, true);
        db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Writes the default layout as the settings file, so that PrintPriceBreakdown() finds one;
        // the test about missing settings has to remove it again.
        ASSERT_TRUE(reports::WriteBreakdownLayout(reports::BreakdownSettingsFile(), reports::DefaultBreakdownLayout()));
    }
    void TearDown() override
    {
        // Both record sets are let go before their database closes.
        window.tasks = {};
        window.lines = {};
        db.Close();
        startup::G().Estimates.EstimateSlotInUse[0] = false;
        // The window is a member of the fixture and dies with it, so the global pointer to it must
        // not outlive the test.
        startup::G().Estimates.EstimateWindows[0] = nullptr;
        printing::G().OutputPdf.clear();
        PrintingTest::TearDown();
    }
    void addTask(const QString& key, int position, const QString& label, bool minute = true, bool forced = false)
    {
        // Flags are stored as -1 for true and 0 for false, the Access convention. Both quantities
        // are 1, so a price per unit is also the price of the task.
        db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRIsAMinute, WPRForcedMode, "
                   "WPRQuantity, WPRInternalQuantity) VALUES (?, ?, ?, ?, ?, 1, 1)",
                   {key, position, label, minute ? -1 : 0, forced ? -1 : 0});
    }
    void addLine(const QString& key, int number, double supply, double labour, const QString& freeField = "",
                 const QString& description = "Ligne")
    {
        // The quantity follows from the amounts: 100 + 50 gives quantity 1 and a total cost of
        // 150, while 0 + 0 gives quantity 0, which with a blank description makes an empty line.
        // PricePerUnit is not filled in here.
        db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, TotalSupply, "
                   "TotalAmountForTime, TotalCost, SupplyKind, TimeKind, FreeField) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1, ?)",
                   {key, number, description, supply + labour == 0 ? 0 : 1, supply, labour, supply + labour, freeField});
    }
    void openRecords()
    {
        window.tasks = db.OpenRecordset("WordProc", dao::dbOpenTable);
        window.lines = db.OpenRecordset("Minute", dao::dbOpenTable);
        // Lines are ordered by task and line number, tasks by screen position, so a Seek on the
        // tasks takes a position as its key. MoveFirst() leaves the root as the current record.
        // Tests that change rows by SQL after the tables were opened call this again.
        window.lines.setIndex("IndexOnTaskAndLine");
        window.tasks.setIndex("ScreenIndex");
        window.tasks.MoveFirst();
    }
    // The root, a task of the worked case, two forced tasks, a task without minute and a
    // task of a group, a plain line and two trailing empty lines.
    void addEstimate()
    {
        addTask("0100000000000000", 0, "Devis");
        addLine("0100000000000000", 1, 7, 7);
        addTask("0101000000000000", 1, "Cloisons");
        addLine("0101000000000000", 1, 100, 50);
        addTask("0102000000000000", 2, "Forcée 1", true, true);
        addLine("0102000000000000", 1, 1, 1);
        addTask("0103000000000000", 3, "Forcée 2", true, true);
        addLine("0103000000000000", 1, 1, 1);
        addTask("0104000000000000", 4, "Sans minute", false);
        addLine("0104000000000000", 1, 1, 1);
        addTask("0105000000000000", 5, "Prises");
        // The first four lines cost 10 + 20 + 30 + 5 = 65, the figure expected in the totals row.
        // The second and third share the mark G, and the last two have neither amount nor
        // description.
        addLine("0105000000000000", 1, 10, 0, "  F");
        addLine("0105000000000000", 2, 20, 0, "  G");
        addLine("0105000000000000", 3, 30, 0, "  G");
        addLine("0105000000000000", 4, 5, 0);
        addLine("0105000000000000", 5, 0, 0, "", "");
        addLine("0105000000000000", 6, 0, 0, "", "");
        openRecords();
    }
    // Expected amounts are written with a point and converted here, so the tests hold whatever
    // decimal separator is set.
    static QString Cents(const char* text) { return QString(text).replace(".", startup::G().DecimalSeparator); }

    ActiveWindow window;
    QString path;
    dao::Database db;
};

// Rows are recognised by position alone: X must be exactly 779 and Y run from 3133 up to, but not
// including, 10438. A layout that moves the description column or the table needs these numbers
// changed too.
std::vector<QString> RowDescriptions(const RecordingCanvas& canvas, int page)
{
    std::vector<QString> rows;
    for (const RecordingCanvas::Text& text : canvas.Texts)
        if (text.Page == page && text.X == 729 + 50 && text.Y >= 733 + 2400 && text.Y < 733 + 9705)
            rows.push_back(text.Value);
    return rows;
}

// Compares whole texts, so "50.00" is not found inside "150.00".
bool Shows(const RecordingCanvas& canvas, int page, const QString& value)
{
    for (const RecordingCanvas::Text& text : canvas.Texts)
        if (text.Page == page && text.Value == value)
            return true;
    return false;
}

// The whole estimate: the first record and the tasks not priced by their minute are left
// out, the forced ones with one warning; groups are one row, trailing empty lines none.
TEST_F(PriceBreakdown, TheWholeEstimateListsTheMinuteTasksWithTheirValues)
{
    addEstimate();
    reports::BreakdownRun run;
    run.WholeEstimateListing = true;
    RecordingCanvas canvas(16838, 11906);
    // One box is announced although two forced tasks are passed over; a second warning would not
    // have been announced.
    testsupport::Ui().expectBox(Text(3154));
    ASSERT_TRUE(reports::ListPriceBreakdown(window, run, canvas, reports::DefaultBreakdownLayout(), 2));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The canvas counts pages from 0, so two tasks in two copies end on page 3, while CurPage
    // gives 4, the number of pages.
    EXPECT_EQ(canvas.Page, 3) << "two tasks, two copies each";
    EXPECT_EQ(run.CurPage, 4);
    // Copies of one task follow each other: pages 0 and 1 are both Cloisons, and Prises starts on
    // page 2.
    for (const int page : {0, 1})
        for (const char* value : {"150.00", "22.35", "18.29", "81.27", "12.19", "6.10", "9.81"})
            EXPECT_TRUE(Shows(canvas, page, Cents(value))) << page << " " << value;
    EXPECT_EQ(RowDescriptions(canvas, 0), std::vector<QString>{"Ligne"});
    EXPECT_EQ(RowDescriptions(canvas, 2), (std::vector<QString>{"Ligne", "Ligne"}));
    EXPECT_TRUE(Shows(canvas, 2, Cents("65.00"))) << "the totals row";
    EXPECT_FALSE(Shows(canvas, 0, "Devis"));
    EXPECT_TRUE(Shows(canvas, 0, "Cloisons"));
    EXPECT_TRUE(Shows(canvas, 2, "Prises"));
}

TEST_F(PriceBreakdown, AnUnpricedLineIsReportedAndLeftOutOfTheAmounts)
{
    addTask("0100000000000000", 0, "Devis");
    addTask("0101000000000000", 1, "Cloisons");
    addLine("0101000000000000", 1, 100, 50);
    addLine("0101000000000000", 2, 999999999.99, 0);
    // Filtering on the line number alone is enough, as a single line in this estimate has number
    // 2.
    db.Execute("UPDATE Minute SET PricePerUnit = 999999999.99 WHERE LineNumber = 2");
    openRecords();
    reports::BreakdownRun run;
    run.WholeEstimateListing = true;
    RecordingCanvas canvas(16838, 11906);
    testsupport::Ui().expectBox(Text(9476));
    reports::ListPriceBreakdown(window, run, canvas, reports::DefaultBreakdownLayout(), 1);
    // The message ends with the task's label and the number of the line left out.
    EXPECT_TRUE(testsupport::Ui().shownBoxes().last().prompt.endsWith("Cloisons : 2"));
    EXPECT_TRUE(Shows(canvas, 0, Cents("150.00")));
    // Searches inside every text on the canvas, so the huge amount is caught in a row, in a total
    // or in another number format.
    for (const RecordingCanvas::Text& text : canvas.Texts)
        EXPECT_FALSE(text.Value.contains("999")) << qPrintable(text.Value);
}

// Three rows of 1.006 each, a task sold 3.02 a unit: rounded one by one the rows would add
// up to 3.03 under that price; the rows show 1.01, 1.00, 1.01 and the totals row 3.02.
TEST_F(PriceBreakdown, TheTotalsRowAddsUpToTheTaskPriceShown)
{
    addTask("0100000000000000", 0, "Devis");
    addTask("0101000000000000", 1, "Gaines");
    for (int line = 1; line <= 3; ++line)
        addLine("0101000000000000", line, 1.006, 0);
    // Position 1 is Gaines. The quantity of 1 makes 3.02 the price of the whole task.
    db.Execute("UPDATE WordProc SET WPRForcedSellingPricePerUnit = 3.02 WHERE WPRPosOnScreen = 1");
    openRecords();
    reports::BreakdownRun run;
    run.WholeEstimateListing = true;
    RecordingCanvas canvas(16838, 11906);
    ASSERT_TRUE(reports::ListPriceBreakdown(window, run, canvas, reports::DefaultBreakdownLayout(), 1));
    EXPECT_TRUE(Shows(canvas, 0, Cents("3.02")));
    // The row of 1.00 shows how the cents are spread: the running sums 1.006, 2.012 and 3.018
    // round to 1.01, 2.01 and 3.02, which are 1.01, 1.00 and 1.01 apart.
    EXPECT_TRUE(Shows(canvas, 0, Cents("1.00")));
    EXPECT_FALSE(Shows(canvas, 0, Cents("3.03")));
}

// A printer that fails at a page break: one message, and the listing ends there.
TEST_F(PriceBreakdown, APrinterErrorEndsTheListingWithOneMessage)
{
    addEstimate();
    reports::BreakdownRun run;
    run.WholeEstimateListing = true;
    RecordingCanvas canvas(16838, 11906);
    // With one copy, the first page break comes between the two listed tasks, so the first page is
    // already drawn and the forced tasks have been reported when the break fails.
    canvas.FailNewPageAt = 1;
    testsupport::Ui().expectBox(Text(3154)).expectBox(Text(2469));
    EXPECT_FALSE(reports::ListPriceBreakdown(window, run, canvas, reports::DefaultBreakdownLayout(), 1));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(canvas.Page, 0);
}

// A chosen task without sub-tasks is listed alone, even when it has no minute.
TEST_F(PriceBreakdown, AChosenTaskWithoutSubTasksIsListedAlone)
{
    addEstimate();
    // The tasks are indexed on screen position, so this lands on "Sans minute".
    // WholeEstimateListing is not set, and the current record decides what is listed.
    window.tasks.Seek(">=", {4});
    reports::BreakdownRun run;
    RecordingCanvas canvas(16838, 11906);
    reports::ListPriceBreakdown(window, run, canvas, reports::DefaultBreakdownLayout(), 1);
    EXPECT_EQ(canvas.Page, 0);
    EXPECT_EQ(run.CurPage, 1);
    EXPECT_TRUE(Shows(canvas, 0, "Sans minute"));
}

// The print dialog of the task view: three sheet entries and the breakdown, whose entry
// hides the page set-up, shows the options (which open their dialog) and disables the
// preview.
TEST_F(PriceBreakdown, TheBreakdownEntryOfThePrintDialogHasItsOwnButtons)
{
    addEstimate();
    reports::FramePrint dialog(window);
    // An assertion rather than an expectation, because item 3 is dereferenced next.
    ASSERT_EQ(dialog.List1->count(), 4);
    EXPECT_EQ(dialog.List1->item(3)->text(), Text(1977));
    EXPECT_EQ(dialog.PrintCodeOf(0), 2);
    EXPECT_TRUE(window.printDialogOpen);
    // Qt reports a child as visible only once its window is shown, so the visibility checks need
    // this call.
    dialog.show();
    EXPECT_TRUE(dialog.Command4->isVisible());
    EXPECT_TRUE(dialog.Command4->isEnabled());
    EXPECT_FALSE(dialog.Command3->isVisible());
    dialog.List1->setCurrentRow(3);
    EXPECT_FALSE(dialog.Command4->isVisible());
    EXPECT_TRUE(dialog.Command3->isVisible());
    EXPECT_FALSE(dialog.Button[2]->isEnabled());
    // Another sheet entry brings the page set-up button back but greyed out, unlike entry 0, and
    // enables the preview again.
    dialog.List1->setCurrentRow(1);
    EXPECT_TRUE(dialog.Command4->isVisible());
    EXPECT_FALSE(dialog.Command4->isEnabled());
    EXPECT_TRUE(dialog.Button[2]->isEnabled());

    dialog.List1->setCurrentRow(3);
    QString options;
    // Notes the title of the options dialog and dismisses it at once, so the click below returns
    // instead of waiting for a user.
    database::G().RunModal = [&](QDialog& shown) {
        options = shown.windowTitle();
        shown.reject();
    };
    dialog.Command3->click();
    EXPECT_EQ(options, Text(1979));
}

// Stale prices are recalculated before each listing, the selling prices redistributed
// once per dialog; a stop request during the listing ends it after the current task and
// the close box is refused meanwhile.
TEST_F(PriceBreakdown, ThePrintButtonBringsPricesUpToDateThenListsUntilStopped)
{
    addEstimate();
    // Marks the root's prices as stale; the record sets are then reopened on the changed row.
    db.Execute("UPDATE WordProc SET WPRDataIsWrong = -1 WHERE WPRPosOnScreen = 0");
    openRecords();
    window.RedispatchPV = true;
    printing::G().OutputPdf = Pdf("breakdown");
    reports::FramePrint dialog(window);
    dialog.show();
    dialog.List1->setCurrentRow(3);
    bool closeAccepted = true;
    // Queued before the click and run when the listing lets events through. The close event is
    // sent by hand so that its acceptance can be read, and the same button that stops a listing
    // here closes the idle dialog at the end of the test.
    QTimer::singleShot(0, &dialog, [&] {
        QCloseEvent close;
        QCoreApplication::sendEvent(&dialog, &close);
        closeAccepted = close.isAccepted();
        dialog.Command2->click();
    });
    // The forced-task warning is not announced: the run stops after Cloisons at position 1, before
    // the forced tasks at 2 and 3 are reached.
    testsupport::Ui().expectBox(Text(6776), ui::vbYes);
    dialog.Button[0]->click();
    EXPECT_EQ(window.calls, (QStringList{"CalculPr", "CalculGlobal", "Redistribute"}));
    EXPECT_FALSE(window.RedispatchPV);
    EXPECT_FALSE(closeAccepted);
    EXPECT_TRUE(dialog.Listing.StopRequested);
    EXPECT_FALSE(dialog.Listing.WholeEstimateListing);
    EXPECT_EQ(PdfPageCount(Pdf("breakdown")), 1) << "stopped after the first task";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.List1->isEnabled());
    EXPECT_FALSE(dialog.Button[2]->isEnabled());

    // The flag is raised again, so the missing Redistribute call below is due to the dialog
    // remembering that it has done it. The second run also lists both tasks although StopRequested
    // was left set by the first, so a run must not inherit it.
    window.RedispatchPV = true;
    window.calls.clear();
    testsupport::Ui().expectBox(Text(6776), ui::vbYes).expectBox(Text(3154));
    dialog.Button[0]->click();
    EXPECT_EQ(window.calls, (QStringList{"CalculPr", "CalculGlobal"})) << "no second redistribution";
    EXPECT_EQ(PdfPageCount(Pdf("breakdown")), 2);
    dialog.Command2->click();
    EXPECT_FALSE(dialog.isVisible());
}

// Settings never confirmed are the default ones; settings that cannot be read are told
// before the print dialog, and nothing is printed.
TEST_F(PriceBreakdown, WithoutSettingsTheDefaultsAreUsedAndUnreadableOnesStopBeforeThePrinter)
{
    addEstimate();
    // Takes away the settings file written by SetUp().
    QFile::remove(reports::BreakdownSettingsFile());
    reports::BreakdownRun run;
    int printDialogs = 0;
    database::G().RunModal = [&](QDialog& dialog) {
        ++printDialogs;
        AcceptPrintDialogInto(dialog, Pdf("defaults"));
    };
    testsupport::Ui().expectBox(Text(6776), ui::vbYes).expectBox(Text(3154));
    reports::PrintPriceBreakdown(window, run, nullptr);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(PdfPageCount(Pdf("defaults")), 2);

    // Creates a folder under the name of the settings file: the path exists but cannot be read as
    // a file.
    ASSERT_TRUE(QDir().mkpath(reports::BreakdownSettingsFile())) << "a settings file that cannot be read";
    testsupport::Ui().expectBox(Text(6878));
    reports::PrintPriceBreakdown(window, run, nullptr);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(printDialogs, 1) << "told before the print dialog";
}

// The print dialog starts on the PDF file of the last listing printed into one, and on the
// printer again once a listing went to the printer.
TEST_F(PriceBreakdown, ThePrintDialogRemembersTheLastPdfFile)
{
    addEstimate();
    reports::BreakdownRun run;
    QString preset;
    const auto printInto = [&](const QString& pdf) {
        // Reads the file name preset in the dialog before answering it. The path is captured by
        // value because the handler stays installed after printInto() returns.
        database::G().RunModal = [&preset, pdf](QDialog& dialog) {
            preset = dynamic_cast<QPrintDialog&>(dialog).printer()->outputFileName();
            if (pdf.isEmpty())
                dialog.done(QDialog::Rejected);
            else
                AcceptPrintDialogInto(dialog, pdf);
        };
        // A cancelled print dialog raises no box, so the question about the listing comes after
        // the printer has been chosen.
        if (!pdf.isEmpty())
            testsupport::Ui().expectBox(Text(6776), ui::vbYes).expectBox(Text(3154));
        reports::PrintPriceBreakdown(window, run, nullptr);
    };
    printInto(Pdf("first"));
    EXPECT_EQ(preset, QString());
    printInto(Pdf("second"));
    EXPECT_EQ(preset, Pdf("first"));
    printInto(QString());
    EXPECT_EQ(preset, Pdf("second"));
    // Being preset in a dialog that was then cancelled leaves the earlier PDF in place.
    EXPECT_TRUE(QFile::exists(Pdf("second")));
}

// With the forced root as current record, answering yes brings one message in place of a listing,
// and cancelling brings none. In both cases no PDF is created and the whole-estimate flag ends up
// cleared.
TEST_F(PriceBreakdown, OnAForcedFirstTaskNothingIsPrinted)
{
    addEstimate();
    printing::G().OutputPdf = Pdf("none");
    reports::BreakdownRun run;
    db.Execute("UPDATE WordProc SET WPRForcedMode = -1 WHERE WPRPosOnScreen = 0");
    openRecords();
    testsupport::Ui().expectBox(Text(6776), ui::vbYes).expectBox(Text(5373));
    reports::PrintPriceBreakdown(window, run, nullptr);
    testsupport::Ui().expectBox(Text(6776), ui::vbCancel);
    reports::PrintPriceBreakdown(window, run, nullptr);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(QFile::exists(Pdf("none")));
    EXPECT_FALSE(run.WholeEstimateListing);
}

// The folders of the output path do not exist, so the file cannot be opened. The failure takes the
// place of the forced-task warning seen in a full run, and its message names the file.
TEST_F(PriceBreakdown, APdfThatCannotBeWrittenIsToldNotPassedAsPrinted)
{
    addEstimate();
    printing::G().OutputPdf = testsupport::Home() + "missing/folder/breakdown.pdf";
    reports::BreakdownRun run;
    testsupport::Ui().expectBox(Text(6776), ui::vbYes).expectBox(Text(6677));
    reports::PrintPriceBreakdown(window, run, nullptr);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_TRUE(testsupport::Ui().shownBoxes().last().prompt.contains("breakdown.pdf"));
}

} // namespace
