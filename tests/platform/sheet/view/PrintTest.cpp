/*
 * Checks how a sheet is split into pages and put on paper, from the arithmetic up to finished PDF
 * files. The first tests call Paginate on a tiny page, so that the expected bands can be worked
 * out by hand. Later ones send a sheet through PrintSheet or PreviewSheet and compare the outcome
 * with Paginate's own count, or read the text colours back from the inflated streams of the PDF.
 * Sheets are built anew in the tests that need them, and the PDF files go under
 * testsupport::Home().
 */
#include "../SheetTestSupport.h"

#include "platform/sheet/SheetPages.h"
#include "platform/sheet/view/SheetPrint.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

using namespace sheet;

inline void PrintTo(const LineBand& band, std::ostream* os)
{
    *os << band.first << '-' << band.last;
}

namespace {

using Bands = std::vector<LineBand>;

// Ten rows (255 twips) and two columns (960 twips) fill this page.
const QSizeF SmallPage(2550, 2550);

// Values in A1:E25.
void FillSmallSheet(Sheet& s)
{
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 5; ++c)
            s.setNumber(r, c, r * 10 + c);
}

// Writes a page as number:rows/columns, so page 3 with rows 1 to 10 and columns 1 to 2 reads
// 3:1-10/1-2. One string then holds both the order of the pages and their numbers.
QString PageList(const Pagination& p)
{
    QStringList pages;
    for (const SheetPage& page : p.pages)
        pages << QStringLiteral("%1:%2-%3/%4-%5")
                     .arg(page.number)
                     .arg(page.rows.first)
                     .arg(page.rows.last)
                     .arg(page.cols.first)
                     .arg(page.cols.last);
    return pages.join(QLatin1Char(' '));
}

} // namespace

// A third column of 960 twips would reach 2880, past the 2550 of the page. A break stands before
// its line: rowBreaks {5} ends the first page at row 4. Hidden rows 2 to 6 add no height, so rows
// 1 to 15 still count as ten. Two title rows leave room for eight others, hence 11 to 18 on the
// second page.
TEST(PrintTest, PagesFollowAreaBreaksScaleAndCounts)
{
    struct Case {
        const char* what;
        std::function<void(Sheet&)> setup;
        Bands rows, cols;
        // When fitting, the tighter side decides: A1:E25 is 4800 by 6375 twips, and 2550 / 6375
        // gives 0.4. With the width alone asked for, 2550 / 4800 = 0.53125 comes out as 0.53; a
        // row then takes 135.15 twips and 18 of them fit.
        double scale;
    } cases[] = {
        {"used range", [](Sheet&) {}, {{1, 10}, {11, 20}, {21, 25}}, {{1, 2}, {3, 4}, {5, 5}}, 1},
        {"manual breaks",
         [](Sheet& s) {
             s.pageSetup().rowBreaks = {5};
             s.pageSetup().colBreaks = {2, 3};
         },
         {{1, 4}, {5, 14}, {15, 24}, {25, 25}},
         {{1, 1}, {2, 2}, {3, 4}, {5, 5}},
         1},
        {"print area",
         [](Sheet& s) {
             s.pageSetup().printArea = Range{3, 2, 14, 3};
         },
         {{3, 12}, {13, 14}},
         {{2, 3}},
         1},
        {"hidden rows take no room",
         [](Sheet& s) { s.setRowHidden(2, 6, true); },
         {{1, 15}, {16, 25}},
         {{1, 2}, {3, 4}, {5, 5}},
         1},
        {"scale", [](Sheet& s) { s.pageSetup().scale = 50; }, {{1, 20}, {21, 25}}, {{1, 5}}, 0.5},
        {"row and column counts",
         [](Sheet& s) {
             s.setRowCount(12);
             s.setColCount(3);
         },
         {{1, 10}, {11, 12}},
         {{1, 2}, {3, 3}},
         1},
        {"title rows take room past the first page",
         [](Sheet& s) {
             s.pageSetup().titleRow1 = 1;
             s.pageSetup().titleRow2 = 2;
         },
         {{1, 10}, {11, 18}, {19, 25}},
         {{1, 2}, {3, 4}, {5, 5}},
         1},
        {"fit to one page ignores breaks",
         [](Sheet& s) {
             s.pageSetup().fitToPages = true;
             s.pageSetup().fitWidth = 1;
             s.pageSetup().fitHeight = 1;
             s.pageSetup().rowBreaks = {5};
         },
         {{1, 25}},
         {{1, 5}},
         0.4},
        {"fit to one page wide",
         [](Sheet& s) {
             s.pageSetup().fitToPages = true;
             s.pageSetup().fitWidth = 1;
         },
         {{1, 18}, {19, 25}},
         {{1, 5}},
         0.53},
    };
    for (const Case& c : cases) {
        Workbook wb;
        FillSmallSheet(wb.sheet(1));
        c.setup(wb.sheet(1));
        const Pagination p = Paginate(wb.sheet(1), SmallPage);
        EXPECT_EQ(p.rowBands, c.rows) << c.what;
        EXPECT_EQ(p.colBands, c.cols) << c.what;
        EXPECT_DOUBLE_EQ(p.scale, c.scale) << c.what;
        // Row bands and column bands are crossed in full, so the manual breaks make 4 x 4 = 16
        // pages.
        EXPECT_EQ(p.pages.size(), c.rows.size() * c.cols.size()) << c.what;
    }

    Workbook empty;
    EXPECT_TRUE(Paginate(empty.sheet(1), SmallPage).pages.empty());
}

TEST(PrintTest, PagesGoDownThenAcrossOrAcrossThenDownWithTitlesAndNumbers)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    FillSmallSheet(s);
    s.pageSetup().printArea = Range{1, 1, 20, 4};
    s.pageSetup().firstPageNumber = 3;
    s.pageSetup().titleRow1 = s.pageSetup().titleRow2 = 1;
    s.pageSetup().titleCol1 = s.pageSetup().titleCol2 = 1;
    // The repeated title row leaves nine rows on the second page (11 to 19), and the repeated
    // title column leaves room for one more column, so 3 and 4 stand apart. Three row bands by
    // three column bands, counted from 3, end at page 11.
    EXPECT_EQ(PageList(Paginate(s, SmallPage)), QStringLiteral("3:1-10/1-2 4:11-19/1-2 5:20-20/1-2 "
                                                               "6:1-10/3-3 7:11-19/3-3 8:20-20/3-3 "
                                                               "9:1-10/4-4 10:11-19/4-4 11:20-20/4-4"));
    s.pageSetup().leftToRight = true;
    const Pagination p = Paginate(s, SmallPage);
    EXPECT_EQ(PageList(p), QStringLiteral("3:1-10/1-2 4:1-10/3-3 5:1-10/4-4 6:11-19/1-2 7:11-19/3-3 8:11-19/4-4 "
                                          "9:20-20/1-2 10:20-20/3-3 11:20-20/4-4"));
    // titles repeat only on pages that start past them
    EXPECT_EQ(p.pages[0].titleRows, LineBand{});
    EXPECT_EQ(p.pages[0].titleCols, LineBand{});
    EXPECT_EQ(p.pages[1].titleRows, LineBand{});
    EXPECT_EQ(p.pages[1].titleCols, (LineBand{1, 1}));
    EXPECT_EQ(p.pages[4].titleRows, (LineBand{1, 1}));
}

// Text ahead of a section code belongs to the centre, and sections may come in a different order
// from left to right. Font, bold, italic and size codes leave no text behind, && gives one
// ampersand, and a lone & at the end stays as typed.
TEST(PrintTest, HeaderAndFooterCodesFillTheirSections)
{
    HeaderFooterContext context;
    context.page = 2;
    context.pages = 7;
    context.now = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
    context.fileName = QStringLiteral("Devis.vts");
    context.sheetName = QStringLiteral("Prix");
    struct Case {
        const char* codes;
        const char* left;
        const char* center;
        const char* right;
    } cases[] = {
        {"Page &P / &N", "", "Page 2 / 7", ""},
        {"&L&F&C&A&RLe &D à &T", "Devis.vts", "Prix", "Le 04/03/2026 à 09:05"},
        {"&R&P&Lgauche&Ccentre", "gauche", "centre", "2"},
        {"&\"Arial,Gras\"&B&12Total && taxes&I", "", "Total & taxes", ""},
        {"fin &", "", "fin &", ""},
    };
    for (const Case& c : cases) {
        const HeaderFooterText t = ExpandHeaderFooter(QString::fromUtf8(c.codes), context);
        EXPECT_EQ(t.left, QString::fromUtf8(c.left)) << c.codes;
        EXPECT_EQ(t.center, QString::fromUtf8(c.center)) << c.codes;
        EXPECT_EQ(t.right, QString::fromUtf8(c.right)) << c.codes;
    }
}

TEST(PrintTest, ASheetPrintsToAPdfWithItsPages)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    for (int r = 1; r <= 100; ++r) {
        s.setText(r, 1, QStringLiteral("Ligne %1").arg(r));
        s.setNumber(r, 2, r * 1.5);
    }
    s.setBorders(Range{1, 1, 100, 2}, BorderSpec{1});
    s.pageSetup().header = QStringLiteral("&LDevis&RPage &P / &N");
    s.pageSetup().footer = QStringLiteral("&C&A");
    s.pageSetup().titleRow1 = s.pageSetup().titleRow2 = 1;
    s.pageSetup().printGridLines = true;
    const int expected = int(Paginate(s).pages.size());
    ASSERT_EQ(expected, 2); // 54 rows of 255 twips on an A4 page less its margins

    const QString pdf = testsupport::Home() + QStringLiteral("sheet.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    EXPECT_EQ(PrintSheet(s, printer), expected);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), expected);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);

    s.pageSetup().fitToPages = true;
    s.pageSetup().fitWidth = s.pageSetup().fitHeight = 1;
    s.pageSetup().landscape = true;
    // A fresh printer, so that the A4 portrait setup of the first one cannot carry over; the file
    // at the same path is written again, this time with a single page.
    QPrinter one;
    one.setOutputFormat(QPrinter::PdfFormat);
    one.setOutputFileName(pdf);
    EXPECT_EQ(PrintSheet(s, one), 1);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    EXPECT_EQ(one.pageLayout().orientation(), QPageLayout::Landscape);

    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(testsupport::Home() + QStringLiteral("missing/sheet.pdf"));
    EXPECT_THROW(PrintSheet(s, nowhere), Error);
}

namespace {

// The streams of a PDF file, inflated, one after the other.
QByteArray PdfContents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    QByteArray contents;
    for (qsizetype at = 0; (at = pdf.indexOf("stream\n", at)) >= 0;) {
        // Steps over the seven characters of the keyword and its line feed, to the first byte of
        // the data.
        at += 7;
        const qsizetype end = pdf.indexOf("endstream", at);
        if (end < 0)
            break;
        if (pdf.at(at) == '\x78') { // a zlib stream; qUncompress takes its size ahead, growing one too small
            // 0x00100000 is 1 MiB, big-endian as qUncompress reads it. The length 4 is passed
            // because the bytes hold zeros, at which a plain C string would end.
            QByteArray packed("\x00\x10\x00\x00", 4);
            packed += pdf.mid(at, end - at);
            contents += qUncompress(packed);
        }
        // Skips the nine letters of "endstream"; otherwise the "stream" inside that word would be
        // found as the start of another stream.
        at = end + 9;
    }
    return contents;
}

} // namespace

TEST(PrintTest, EachTextKeepsItsColourPastTheLinesDrawnBeforeIt)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    CellFormat red;
    // The low byte is red and the high one blue, so 0x0000FF is red here and the border's 0xFF0000
    // is blue.
    red.font.color = 0x0000FF;
    s.setFormat(Range{1, 1, 2, 3}, red);
    for (int c = 1; c <= 3; ++c) {
        s.setText(1, c, QStringLiteral("Ligne"));
        s.setText(2, c, QStringLiteral("Total"));
    }
    BorderSpec blue;
    blue.outline = 3;
    blue.color = 0xFF0000;
    s.setBorders(Range{1, 2, 1, 2}, blue);

    const QString pdf = testsupport::Home() + QStringLiteral("colours.pdf");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_EQ(PrintSheet(s, printer), 1);
    const QByteArray contents = PdfContents(pdf);
    // each text is filled in the colour set last before it begins
    QList<QByteArray> fills;
    for (qsizetype at = 0; (at = contents.indexOf("BT\n", at)) >= 0; at += 3) {
        // BT opens a text object in a PDF, and scn sets the fill colour from the numbers ahead of
        // it. Searching backwards from BT finds the colour in force; in "cs 1 0 0 scn" the part
        // cut out is "1 0 0".
        const qsizetype fill = contents.lastIndexOf(" scn", at);
        ASSERT_GE(fill, 0);
        const qsizetype start = contents.lastIndexOf("cs ", fill) + 3;
        fills << contents.mid(start, fill - start);
    }
    // Two rows of three texts give six fills, and the blue border around B1 must not tint those
    // drawn after it.
    EXPECT_EQ(fills, QList<QByteArray>(6, "1 0 0"));
}

TEST(PrintTest, ThePreviewShowsThePagesOfTheSheet)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    for (int r = 1; r <= 120; ++r)
        s.setNumber(r, 1, r);
    int shown = -1;
    // Queued before PreviewSheet, because that call does not return while its modal dialog is
    // open; the timer fires inside the dialog's event loop. Rejecting the dialog ends the loop.
    // Were the dialog or its preview not found, shown would stay at -1.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        preview->updatePreview();
        shown = preview->pageCount();
        dialog->reject();
    });
    PreviewSheet(s);
    EXPECT_EQ(shown, int(Paginate(s).pages.size()));
    // 120 rows at 54 to a page make 54 + 54 + 12.
    EXPECT_EQ(shown, 3);
}
