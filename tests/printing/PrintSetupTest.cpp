/*
 * Checks how the printing code keeps a printer's orientation and paper, turns a selection into
 * print areas, titles and page breaks, and prints or previews a sheet of the environ workbook. The
 * tests call the reports functions directly on a fake window and then read the page setup back
 * from its workbooks. Three aliases name one fixture, so the suites differ in name only and share
 * its set-up and clean-up. A message box or a dialog answer must be registered before the call
 * that needs it, because that call runs straight through.
 */
#include "PrintWindowFixture.h"

#include "estimatefile/Globals.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPages.h"
#include "printing/PortraitLanscape.h"
#include "printing/PrintModule.h"
#include "printing/PrintSetup.h"

#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>

using namespace printingtest;

namespace {

using startup::Text;

using PrinterControl = PrintingTest;
using PrintSetupCommands = PrintingTest;
using EnvironPrint = PrintingTest;

TEST_F(PrinterControl, KeepsTheValidOrientationAndPaperAndFallsBackToPortraitA4)
{
    struct Case {
        int orientation, paper, wantOrientation, wantPaper;
    };
    // Orientations 1 and 2 are kept, and 5 and 0 become 1. Papers 8, 9 and 41 are kept, while 0
    // and 42 become 9, so 41 and 42 stand on either side of the upper limit. The two values are
    // judged apart: orientation 2 survives beside the refused paper 0.
    for (const Case& c :
         {Case{2, 0, 2, 9}, Case{5, 9, 1, 9}, Case{1, 41, 1, 41}, Case{2, 42, 2, 9}, Case{0, 8, 1, 8}}) {
        // The result is true even when a value was replaced; false is kept for the marker file of
        // the next test.
        EXPECT_TRUE(reports::SetPrinterOrientationAndPaper(c.orientation, c.paper));
        // Zero is not an expected value in the table, so a getter that wrote nothing would fail.
        int orientation = 0, paper = 0;
        reports::GetPrinterOrientationAndPaper(orientation, paper);
        EXPECT_EQ(orientation, c.wantOrientation) << c.orientation << " " << c.paper;
        EXPECT_EQ(paper, c.wantPaper) << c.orientation << " " << c.paper;
    }
}

TEST_F(PrinterControl, TheNoNewPrintMarkerLeavesThePrinterAlone)
{
    // These values differ from the 1 and 9 asked for below, which lets the last checks tell an
    // untouched printer from a changed one.
    reports::SetPrinterOrientationAndPaper(2, 8);
    // The marker is an empty file, so its presence alone counts. It goes into the program folder
    // that the fixture sets up under the test home.
    testsupport::WriteFile(startup::G().ProgramFolder + "NoNewPrint.INI", "");
    EXPECT_FALSE(reports::SetPrinterOrientationAndPaper(1, 9));
    int orientation = 0, paper = 0;
    reports::GetPrinterOrientationAndPaper(orientation, paper);
    // The getter answers 1 and 9 here, not the 2 and 8 that the printer settings still hold.
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(paper, 9);
    EXPECT_EQ(reports::G().Printer.Orientation, 2) << "the printer keeps its own values";
    EXPECT_EQ(reports::G().Printer.PaperSize, 8);
}

TEST_F(PrinterControl, ThePrinterPaperGoesIntoTheCurrentSheetOnlyWithTheOptionAndAKnownPaper)
{
    struct Case {
        bool option;
        int printerPaper, wantSheetPaper;
    };
    // With the option off, paper 8 is not passed on and the sheet stays at 9. With it on, 8 is
    // taken over, but 37 and 29 still leave 9, so the paper number is checked as well as the
    // option.
    for (const Case& c : {Case{false, 8, 9}, Case{true, 8, 8}, Case{true, 37, 9}, Case{true, 29, 9}}) {
        startup::G().ApplyEstimatePageSetup = c.option;
        reports::G().Printer.PaperSize = c.printerPaper;
        // A new book for each case starts again at paper 9; otherwise the 8 written by the second
        // case would still be there in the third.
        sheet::Workbook book;
        book.insertSheets(1, 1);
        book.setCurrentSheet(2);
        reports::ApplyPrinterPaperSizeToSheet(book);
        EXPECT_EQ(book.sheet(2).pageSetup().paperSize, c.wantSheetPaper) << c.option << " " << c.printerPaper;
        EXPECT_EQ(book.sheet(1).pageSetup().paperSize, 9) << "only the sheet at hand";
    }
}

TEST_F(PrintSetupCommands, ThePrintAreaStopsAtTheLastRowAndTravelsAsTheBordereauArea)
{
    FakePrintWindow window;
    sheet::Sheet& bordereau = window.estimate.sheet(2);
    window.estimate.setCurrentSheet(2);
    bordereau.setRowCount(65536);
    // The selection runs past the 65536 rows set above, so both the print area and the selection
    // itself must come back cut to row 65536.
    bordereau.setSelection(sheet::Range{5, 1, 70000, 4});
    reports::SetPrintArea(window);
    EXPECT_EQ(bordereau.pageSetup().printArea, (sheet::Range{5, 1, 65536, 4}));
    EXPECT_EQ(bordereau.selection().areas.front().row2, 65536);
    // The area is also kept as text in the estimate's globals, and the two must agree after each
    // command.
    EXPECT_EQ(estimatefile::G().BordereauPrintArea, sheet::RangeText(bordereau.pageSetup().printArea));
    EXPECT_EQ(bordereau.pageSetup().titleRow1, 0) << "no frozen rows: no titles";
    EXPECT_FALSE(window.recall);

    // With frozen rows rows 1 and 2 become the titles, and the titles command is refused.
    bordereau.setFrozen(2, 0);
    bordereau.setSelection(sheet::Range{3, 1, 40, 9});
    reports::SetPrintArea(window);
    EXPECT_EQ(estimatefile::G().BordereauPrintArea, "A3:I40");
    EXPECT_EQ(bordereau.pageSetup().titleRow1, 1);
    EXPECT_EQ(bordereau.pageSetup().titleRow2, 2);
    // Whole rows are a valid choice for titles, as the next test shows, so the refusal here can
    // only come from the frozen rows.
    bordereau.setSelection(sheet::Range::rows(4, 5));
    testsupport::Ui().expectBox(Text(4462));
    reports::SetPrintTitles(window);
    // Row 1 rather than 4 shows that the refused command left the earlier titles in place.
    EXPECT_EQ(bordereau.pageSetup().titleRow1, 1);
}

TEST_F(PrintSetupCommands, PrintTitlesTakeWholeRowsOrColumnsOnly)
{
    FakePrintWindow window;
    window.estimate.setCurrentSheet(2);
    sheet::Sheet& bordereau = window.estimate.sheet(2);
    // The block B2:C3 covers neither whole rows nor whole columns, so it gets a message and no
    // title is set.
    bordereau.setSelection(sheet::Range{2, 2, 3, 3});
    testsupport::Ui().expectBox(Text(6866));
    reports::SetPrintTitles(window);
    EXPECT_EQ(bordereau.pageSetup().titleRow1, 0);

    bordereau.setSelection(sheet::Range::rows(1, 3));
    reports::SetPrintTitles(window);
    EXPECT_EQ(bordereau.pageSetup().titleRow1, 1);
    EXPECT_EQ(bordereau.pageSetup().titleRow2, 3);
    bordereau.setSelection(sheet::Range::cols(1, 2));
    reports::SetPrintTitles(window);
    EXPECT_EQ(bordereau.pageSetup().titleCol2, 2);
}

TEST_F(PrintSetupCommands, PageBreaksGoAtTheSelectedWholeRowOrColumnOnly)
{
    FakePrintWindow window;
    window.environ.setCurrentSheet(1);
    sheet::Sheet& page = window.environ.sheet(1);
    // Row 12 goes in before row 5, and row 5 is inserted twice. The expected list {5, 12}
    // therefore proves both that breaks are kept in ascending order and that a repeat adds
    // nothing.
    page.setSelection(sheet::Range::rows(12, 12));
    reports::EInsertPB(window);
    page.setSelection(sheet::Range::rows(5, 5));
    reports::EInsertPB(window);
    reports::EInsertPB(window);
    page.setSelection(sheet::Range::cols(3, 3));
    reports::EInsertPB(window);
    EXPECT_EQ(page.pageSetup().rowBreaks, (std::vector<int>{5, 12}));
    EXPECT_EQ(page.pageSetup().colBreaks, (std::vector<int>{3}));

    // A single cell, two rows and two columns are each refused. The last two include row 5 and
    // column 3, which do hold breaks, so a removal that accepted them would show in the final
    // lists.
    for (const sheet::Range& wrong : {sheet::Range{2, 2, 2, 2}, sheet::Range::rows(5, 6), sheet::Range::cols(3, 4)}) {
        page.setSelection(wrong);
        testsupport::Ui().expectBox("Sélectionnez une ligne entière ou une colonne entière SVP !");
        reports::ERemovePB(window);
    }
    page.setSelection(sheet::Range::rows(12, 12));
    reports::ERemovePB(window);
    EXPECT_EQ(page.pageSetup().rowBreaks, (std::vector<int>{5}));
    EXPECT_EQ(page.pageSetup().colBreaks, (std::vector<int>{3}));
    EXPECT_EQ(window.environChanges, 0) << "page breaks do not mark the estimate";
}

// A user page prints without any question, with the file name in its footer while it
// prints and its own codes afterwards; its page breaks make the pages.
TEST_F(EnvironPrint, AUserPagePrintsWithoutQuestionAndKeepsItsFooterCodes)
{
    FakePrintWindow window;
    window.environ.setCurrentSheet(25);
    sheet::Sheet& page = window.environ.sheet(25);
    for (int row = 1; row <= 30; ++row)
        page.setValue(row, 1, sheet::Value::number(row));
    // A break stands before the row it names: 30 rows with breaks at 11 and 21 give rows 1 to 10,
    // 11 to 20 and 21 to 30, hence the three pages counted below.
    page.pageSetup().rowBreaks = {11, 21};
    page.pageSetup().footer = "Devis &F &P";
    page.pageSetup().header = "Entreprise V5";
    QString footerWhilePrinting;
    // The runner is called while the print dialog is up, which is the one moment when the test can
    // see the temporary footer; the sheet has its own codes back once the call returns.
    database::G().RunModal = [&](QDialog& dialog) {
        footerWhilePrinting = page.pageSetup().footer;
        AcceptPrintDialogInto(dialog, Pdf("environ"));
    };
    reports::EmPrintEnviron(window, false);
    EXPECT_EQ(PdfPageCount(Pdf("environ")), 3);
    EXPECT_EQ(footerWhilePrinting, "Devis  &P") << "the estimate's name (none here) in place of &F";
    EXPECT_EQ(page.pageSetup().footer, "Devis &F &P");
    EXPECT_EQ(page.pageSetup().header, "Zeraderu Z6") << "the old header is upgraded for good";
    EXPECT_TRUE(window.needToSave);
}

// The program's own pages ask the orientation, portrait preselected; a cancel prints
// nothing; an answer lays the page out one page wide with its titles.
TEST_F(EnvironPrint, AProgramPageAsksItsOrientationAndKeepsTheLayout)
{
    FakePrintWindow window;
    window.environ.setCurrentSheet(5);
    sheet::Sheet& page = window.environ.sheet(5);
    for (int row = 1; row <= 8; ++row)
        for (int col = 1; col <= 30; ++col)
            page.setValue(row, col, sheet::Value::number(row * col));
    bool portraitPreselected = false;
    database::G().RunModal = [&](QDialog& dialog) {
        // The cast to a reference throws if another kind of dialog comes up, so a wrong dialog
        // cannot pass unnoticed.
        auto& asked = dynamic_cast<reports::PortraitLanscape&>(dialog);
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            asked.grab().save("/tmp/PortraitLanscape.png");
        portraitPreselected = asked.Option1[0]->isChecked();
        asked.Command2->click();
    };
    reports::EmPrintEnviron(window, false);
    EXPECT_TRUE(portraitPreselected);
    EXPECT_FALSE(window.needToSave) << "nothing printed";
    // The reply is empty again after a cancel, and the same holds after an accepted answer at the
    // end, so no old answer waits for the next dialog.
    EXPECT_EQ(startup::G().DialogReply, "");

    bool previewed = false;
    // This runner is called twice in one command: first for the orientation, which it answers with
    // landscape, then for the preview, which it only recognises and leaves.
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* asked = qobject_cast<reports::PortraitLanscape*>(&dialog)) {
            asked->Option1[1]->setChecked(true);
            asked->Command1->click();
            return;
        }
        previewed = qobject_cast<QPrintPreviewDialog*>(&dialog) != nullptr;
    };
    reports::EmPrintEnviron(window, true);
    EXPECT_TRUE(previewed);
    const sheet::PageSetup& setup = page.pageSetup();
    EXPECT_TRUE(setup.landscape);
    // The area is the filled block, 8 rows by 30 columns, worked out from the cells because the
    // test set none.
    EXPECT_EQ(setup.printArea, (sheet::Range{1, 1, 8, 30}));
    EXPECT_EQ(setup.titleRow2, 2);
    EXPECT_TRUE(setup.fitToPages);
    EXPECT_EQ(setup.fitWidth, 1);
    // One column band means that all 30 columns share a page width, which confirms the effect of
    // the fit settings and not just their values.
    EXPECT_EQ(sheet::Paginate(page).colBands.size(), 1u);
    EXPECT_EQ(startup::G().DialogReply, "");
}

} // namespace
