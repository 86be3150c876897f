/*
 * Runs the print functions of reports against a fake window and checks what a sheet looks like
 * during and after a print. A test prepares the window's sheets and settings, puts a layout number
 * in DialogValue10 and calls PrintSpreadSheet. The RunModal hook takes the place of the modal
 * dialog: it runs in the middle of the print, so it can record the temporary page setup before it
 * answers with a PDF file. The hook, the layout number and the expected boxes are shared state and
 * must be in place before the call.
 */
#include "PrintWindowFixture.h"

#include "estimatefile/Globals.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPages.h"
#include "printing/PrintSetup.h"
#include "printing/SheetPrinting.h"

#include <QPrintPreviewDialog>

using namespace printingtest;

namespace {

using startup::Text;

using SheetPrinting = PrintingTest;

TEST(BordereauLastPrintedRow, FollowsTheFreeRowsWhenTheOptionsListIsShort)
{
    struct Case {
        int lastRow, lastBillLine, freeRows, want;
    };
    // The expected rows fit one rule: the bill line plus the free rows when freeRows + 5 >=
    // lastRow - lastBillLine, otherwise lastRow. With 60, 50, 5 the test is 10 >= 10, giving 55;
    // with 61 it is 10 >= 11, which fails and keeps 61.
    for (const Case& c : {Case{300, 250, 50, 300}, Case{300, 260, 50, 310}, Case{300, 200, 50, 300},
                          Case{60, 50, 5, 55}, Case{61, 50, 5, 61}}) {
        EXPECT_EQ(reports::BordereauLastPrintedRow(c.lastRow, c.lastBillLine, c.freeRows), c.want)
            << c.lastRow << " " << c.lastBillLine << " " << c.freeRows;
    }
}

TEST_F(SheetPrinting, APriceGapStopsThePrintWithTheWarningOfItsCase)
{
    struct Case {
        qint16 pvMode;
        bool forcedMinute;
        qint32 envirWord;
        int firstText, lastText;
    };
    // PVMode 2 and the forced-minute flag lead separately to the same pair of texts, so the two
    // first cases set one without the other. The last case has none of the three settings and gets
    // the fallback pair.
    for (const Case& c : {Case{2, false, 0, 4207, 3997}, Case{0, true, 0, 4207, 3997},
                          Case{1, false, 0x2000, 4209, 5984}, Case{0, false, 0, 4208, 6666}}) {
        FakePrintWindow window;
        window.settings.PVMode = c.pvMode;
        window.settings.SharedFlagForcedMinute = c.forcedMinute;
        window.settings.EnvirWord = c.envirWord;
        // The box count is compared around the first call because a true result alone would not
        // show that the check stayed silent.
        const qsizetype before = testsupport::Ui().shownBoxes().size();
        EXPECT_TRUE(reports::CheckPricesBeforePrinting(window));
        EXPECT_EQ(testsupport::Ui().shownBoxes().size(), before);

        window.pricesDiffer = true;
        // The box has to be announced before the call that raises it. It is matched by its first
        // text; the second text is then looked for in the recorded prompt.
        testsupport::Ui().expectBox(Text(c.firstText));
        EXPECT_FALSE(reports::CheckPricesBeforePrinting(window));
        const QString shown = testsupport::Ui().shownBoxes().last().prompt;
        EXPECT_TRUE(shown.contains(Text(c.lastText))) << qPrintable(shown);
        EXPECT_TRUE(window.GlobalPVIsWrong);
    }
}

// Layout 2 of the bordereau: the bill lines and the free rows, rows 1 and 2 on every page,
// the estimate's name in the header; afterwards the sheet is as it was.
class BordereauPrint : public SheetPrinting {
protected:
    // Gives the bordereau values and settings that differ from what layout 2 applies, so that both
    // the change and the restoration show. K1 and M1 lie beyond the nine filled columns, so the
    // loop does not touch them.
    void SetUp() override
    {
        SheetPrinting::SetUp();
        window.estimate.setCurrentSheet(2);
        sheet::Sheet& b = bordereau();
        for (int row = 1; row <= 120; ++row)
            for (int col = 1; col <= 9; ++col)
                b.setValue(row, col, sheet::Value::number(row * 10 + col));
        b.setValue(1, 11, sheet::Value::number(120)); // K1: the last row
        b.setValue(1, 13, sheet::Value::number(100)); // M1: the last bill line
        // The tall rows spread the print over more than two pages, which the check of the repeated
        // titles relies on.
        b.setRowHeight(3, 120, 600);
        b.setColWidth(7, 7, 1200);
        b.setColHidden(9, 9, true);
        window.settings.FreeBottomLines = 16;
        b.pageSetup().header = "Own header";
        b.pageSetup().printArea = sheet::Range{1, 1, 5, 5};
        // Copied last, once the header and the print area are set, as this is the state the sheet
        // must return to.
        kept = b.pageSetup();
    }
    sheet::Sheet& bordereau() { return window.estimate.sheet(2); }

    FakePrintWindow window;
    sheet::PageSetup kept;
};

TEST_F(BordereauPrint, LayoutTwoPrintsTheBillAndFreeRowsWithTitlesOnEveryPage)
{
    sheet::PageSetup whilePrinting;
    sheet::Pagination pages;
    bool recallWhilePrinting = false;
    // The print setup is in force only while the dialog is open, so the setup, the pagination and
    // the recall flag are copied here by reference capture and checked after the print has
    // returned.
    database::G().RunModal = [&](QDialog& dialog) {
        whilePrinting = bordereau().pageSetup();
        pages = sheet::Paginate(bordereau());
        recallWhilePrinting = window.recall;
        AcceptPrintDialogInto(dialog, Pdf("bordereau"));
    };
    startup::G().DialogValue10 = 2;
    reports::PrintSpreadSheet(window);

    EXPECT_EQ(whilePrinting.printArea, (sheet::Range{1, 1, 116, 9})) << "M1 + the free rows: 21 >= 120 - 100";
    EXPECT_EQ(whilePrinting.titleRow1, 1);
    EXPECT_EQ(whilePrinting.titleRow2, 2);
    EXPECT_EQ(whilePrinting.header, "&\"Arial\"&8 ");
    EXPECT_FALSE(whilePrinting.landscape);
    EXPECT_TRUE(recallWhilePrinting);
    ASSERT_GT(pages.pages.size(), 2u);
    // Starts at the second page: the area begins at row 1, so the first page already holds rows 1
    // and 2 as ordinary rows.
    for (std::size_t p = 1; p < pages.pages.size(); ++p)
        EXPECT_EQ(pages.pages[p].titleRows, (sheet::LineBand{1, 2})) << p;
    EXPECT_EQ(pages.rowBands.back().last, 116);
    EXPECT_EQ(PdfPageCount(Pdf("bordereau")), int(pages.pages.size()));

    EXPECT_EQ(bordereau().pageSetup(), kept);
    EXPECT_EQ(bordereau().colWidthSetting(7), 1200);
    EXPECT_TRUE(bordereau().colHidden(9));
    EXPECT_FALSE(window.recall);
    // Zero is neither expected value, so a getter that left its arguments alone would fail both
    // checks.
    int orientation = 0, paper = 0;
    reports::GetPrinterOrientationAndPaper(orientation, paper);
    EXPECT_EQ(orientation, 1);
    EXPECT_EQ(paper, 9);
}

TEST_F(BordereauPrint, LayoutOneKeepsTheSheetsOwnSetUpOrTheStoredArea)
{
    bordereau().pageSetup().landscape = true;
    bordereau().pageSetup().paperSize = 8;
    // The copy made in SetUp predates the two changes above and has to be taken again.
    kept = bordereau().pageSetup();
    sheet::PageSetup whilePrinting;
    QPageLayout offered;
    database::G().RunModal = [&](QDialog& dialog) {
        whilePrinting = bordereau().pageSetup();
        // The cast to a reference throws if the dialog is not a print dialog, so it also checks
        // which dialog was opened. Paper size 8 of the sheet must arrive as A3.
        offered = dynamic_cast<QPrintDialog&>(dialog).printer()->pageLayout();
        AcceptPrintDialogInto(dialog, Pdf("layout1"));
    };
    startup::G().DialogValue10 = 1;
    reports::PrintSpreadSheet(window);
    EXPECT_EQ(whilePrinting, kept);
    EXPECT_EQ(PdfPageCount(Pdf("layout1")), 1);
    EXPECT_EQ(offered.orientation(), QPageLayout::Landscape) << "the print dialog opens on the sheet's page";
    EXPECT_EQ(offered.pageSize().id(), QPageSize::A3);

    // The blanks around the stored area must be ignored. A1:C30 becomes rows 1 to 30 and columns 1
    // to 3, as Range takes row, column, row, column. The hook set above is still installed and
    // overwrites whilePrinting.
    estimatefile::G().BordereauPrintArea = " A1:C30 ";
    reports::PrintSpreadSheet(window);
    EXPECT_EQ(whilePrinting.printArea, (sheet::Range{1, 1, 30, 3}));
    EXPECT_EQ(whilePrinting.header, "Own header");
    EXPECT_EQ(bordereau().pageSetup().printArea, (sheet::Range{1, 1, 30, 3})) << "the stored area stays";
}

TEST_F(BordereauPrint, UserPicturesAreLeftOutOnNoAndShownAgainAfterwards)
{
    const int width5 = bordereau().colWidthSetting(5);
    sheet::DrawingObject picture;
    picture.kind = sheet::DrawingObject::Kind::Picture;
    std::vector<int> ids;
    for (int k = 0; k < 7; ++k)
        ids.push_back(bordereau().addObject(picture));
    // Ids start at 1 on this sheet, so the seventh picture has id 7, the one that the answer No
    // leaves out below while the first six stay visible.
    ASSERT_EQ(ids.back(), 7);
    // The same object is reused for an eighth picture, hidden before the print, to tell restoring
    // visibility from simply showing everything.
    picture.visible = false;
    const int hiddenByUser = bordereau().addObject(picture);
    std::vector<bool> visibleWhilePrinting;
    database::G().RunModal = [&](QDialog& dialog) {
        for (const int id : ids)
            visibleWhilePrinting.push_back(bordereau().object(id)->visible);
        AcceptPrintDialogInto(dialog, Pdf("pictures"));
    };
    testsupport::Ui().expectBox(Text(6819), ui::vbNo);
    startup::G().DialogValue10 = 4;
    reports::PrintSpreadSheet(window);
    EXPECT_EQ(visibleWhilePrinting, (std::vector<bool>{true, true, true, true, true, true, false}));
    EXPECT_TRUE(bordereau().object(7)->visible);
    EXPECT_FALSE(bordereau().object(hiddenByUser)->visible) << "the user's hidden picture stays hidden";
    EXPECT_EQ(bordereau().colWidthSetting(5), width5) << "layout 4 squeezed it while printing";
}

TEST_F(BordereauPrint, APreviewLeavesTheDefaultPrinterAlone)
{
    bordereau().pageSetup().landscape = true;
    bool previewed = false;
    // The cast gives null for a dialog that is not a QPrintDialog. The hook accepts nothing, so
    // the call ends with the preview closed.
    database::G().RunModal = [&](QDialog& dialog) { previewed = qobject_cast<QPrintDialog*>(&dialog) == nullptr; };
    startup::G().DialogValue10 = 11;
    reports::PrintSpreadSheet(window);
    EXPECT_TRUE(previewed);
    // The sheet is landscape, so a preview that passed its page on to the printer would change
    // this 1.
    EXPECT_EQ(reports::G().Printer.Orientation, 1);
}

// A print dialog answered with a PDF file that cannot be written: the sheet print of the
// bordereau, the environment print and a print asked from the preview each say that nothing
// was printed, naming the file.
TEST_F(SheetPrinting, AnUnwritablePdfIsReportedWithItsPath)
{
    // The folder does not exist, so the file cannot be created and the failure is the same on each
    // run.
    const QString pdf = testsupport::Home() + "no such folder/devis.pdf";
    const QString message = Text(6677) + "\r" + pdf + Text(559);
    FakePrintWindow window;
    window.estimate.setCurrentSheet(2);
    window.environ.setCurrentSheet(25);
    database::G().RunModal = [&](QDialog& dialog) { AcceptPrintDialogInto(dialog, pdf); };
    testsupport::Ui().expectBox(message);
    startup::G().DialogValue10 = 2;
    reports::PrintSpreadSheet(window);
    testsupport::Ui().expectBox(message);
    reports::EmPrintEnviron(window, false);

    // Plays a print asked from the preview: the signal is emitted with a printer aimed at the same
    // unwritable file, so the painting code meets the failure itself.
    database::G().RunModal = [&](QDialog& dialog) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        Q_EMIT dynamic_cast<QPrintPreviewDialog&>(dialog).paintRequested(&printer);
    };
    testsupport::Ui().expectBox(message);
    startup::G().DialogValue10 = 12;
    reports::PrintSpreadSheet(window);
    EXPECT_FALSE(QFile::exists(pdf));
    // A failed print must clear the recall flag just as a successful one does.
    EXPECT_FALSE(window.recall);
}

} // namespace
