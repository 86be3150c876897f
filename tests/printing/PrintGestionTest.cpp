/*
 * Checks the printing of a quotation record at three depths: which pages a choice selects, what is
 * drawn on them, and what the user's dialog delivers as a PDF. GestionPageSequence() reads the
 * form, stepping its revisions, and returns a list of pages; DrawGestionPages() then draws that
 * list through a page sink, here one that records texts and rectangles with their positions. The
 * dialog tests run the whole chain from an option and the OK button. Besides the output, the tests
 * check the tab and the revision on which the form is left.
 */
#include "GestionFixture.h"
#include "PrintWindowFixture.h"

#include "platform/printing/Printing.h"
#include "platform/printing/TwipsCanvas.h"
#include "printing/GestionListing.h"
#include "printing/PrintGestion.h"

#include <QDateTime>
#include <QPushButton>
#include <QRadioButton>

using namespace printingtest;

namespace {

using printing::RecordingCanvas;
using reports::GestionPageKind;
using startup::Text;

// Sizes are in twips, 1440 to the inch: 11906 by 16838 is 8.27 by 11.69 inches.
constexpr double PortraitA4Width = 11906;
constexpr double PortraitA4Height = 16838;
constexpr double Left = 576; // (11906 - 10275) / 2 rounded to even, less 240
constexpr double Top = 769;  // (16838 - 15000) / 2, less 150

// Pages drawn one after the other on one recorder.
class RecordingPages : public reports::GestionPageSink {
public:
    printing::TwipsCanvas* BeginPage() override
    {
        // The canvas starts on page 0, so only later calls break the page; a break before the
        // first would leave a blank sheet in front. A failed break is passed on as a null canvas.
        if (started_ && !canvas.NewPage())
            return nullptr;
        started_ = true;
        return &canvas;
    }
    bool EndPage() override { return true; }
    bool Finish() override { return canvas.EndDocument(); }

    RecordingCanvas canvas{PortraitA4Width, PortraitA4Height};

private:
    bool started_ = false;
};

// The texts of `page` drawn in `font` size, in drawing order.
QStringList TextsOfSize(const RecordingCanvas& canvas, int page, int points)
{
    // Size tells the kind of text in these pages: 16 for section titles, 12 for the heading, 10
    // for labels and values, 6 for the small print.
    QStringList texts;
    for (const RecordingCanvas::Text& text : canvas.Texts)
        if (text.Page == page && text.Font.Points == points)
            texts << text.Value;
    return texts;
}

// The values drawn on `page` from `y` (from the frame's top) down, at the value column.
QStringList ValuesFrom(const RecordingCanvas& canvas, int page, double y)
{
    QStringList values;
    // Values start at exactly X 2796, and a text lying on the limit `y` itself is included.
    for (const RecordingCanvas::Text& text : canvas.Texts)
        if (text.Page == page && text.X == Left + 2220 && text.Y >= Top + y)
            values << text.Value;
    return values;
}

// The page titles (section titles at the top) of a sequence, with the revision letters.
QStringList Titles(const std::vector<reports::GestionPage>& pages)
{
    QStringList titles;
    for (const reports::GestionPage& page : pages) {
        // Each revision page carries its letter, giving sequences such as "A BA BB C". A page kind
        // without a case here would add nothing and go unnoticed.
        switch (page.Kind) {
        case GestionPageKind::Quotation: titles << "A"; break;
        case GestionPageKind::Revision: titles << "B" + page.Revision.Label5; break;
        case GestionPageKind::Outcome: titles << "C"; break;
        }
    }
    return titles;
}

// Lines(3, "x ") gives "x 1", "x 2" and "x 3" joined by CR LF, with no break after the last.
QString Lines(int count, const QString& prefix)
{
    QStringList lines;
    for (int k = 1; k <= count; ++k)
        lines << prefix + QString::number(k);
    return lines.join("\r\n");
}

using PrintGestionTest = PrintingTest;

TEST_F(PrintGestionTest, EachChoicePicksItsPagesAndLeavesTheFormWhereTheRunStops)
{
    // The pages are written as Titles() gives them, so "BB" is one page, that of revision B. The
    // last two fields are the tab and revision index expected afterwards.
    struct Case {
        int choice, state, revisions, shown, tab;
        bool recordEnabled;
        const char* pages;
        int tabAfter, shownAfter;
    };
    for (const Case& c : {
             // Choice 0 follows the tab, and tab 3 has no page. Choice 2 stops at B for state 3
             // with three revisions; at state 9999 it takes both revisions and adds the outcome,
             // unless the record button is enabled, which drops that page and moves to tab 2.
             // Choice 3 takes revisions up to the smaller of state and count: state 3 with five
             // revisions ends on C, index 2, and with two on B.
             Case{0, 3, 3, 1, 0, false, "A", 0, 1},
             Case{0, 3, 3, 1, 1, false, "BB", 1, 1},
             Case{0, 3, 3, 1, 2, false, "C", 2, 1},
             Case{0, 3, 3, 1, 3, false, "", 3, 1},
             Case{1, 3, 3, 2, 0, false, "A C", 0, 2},
             Case{2, 1, 1, 0, 0, false, "A", 0, 0},
             Case{2, 3, 3, 2, 0, false, "A BA BB", 0, 2},
             Case{2, 9999, 2, 1, 0, false, "A BA BB C", 0, 1},
             Case{2, 9999, 2, 1, 0, true, "A BA BB", 2, 1},
             Case{3, 0, 1, 0, 2, false, "A", 2, 0},
             Case{3, 3, 3, 2, 2, false, "A BA BB BC C", 2, 2},
             Case{3, 3, 5, 4, 0, false, "A BA BB BC C", 0, 2},
             Case{3, 3, 2, 1, 0, false, "A BA BB C", 0, 1},
         }) {
        FakeGestionWindow form(c.revisions);
        // Must follow the constructor, which sets the state to the number of revisions and shows
        // the last one.
        form.record.CurrentGestionState = c.state;
        form.ShowRevision(c.shown);
        form.tab = c.tab;
        form.recordEnabled = c.recordEnabled;
        const auto pages = reports::GestionPageSequence(form, c.choice);
        const QString where =
            QStringLiteral("choice %1 state %2 revisions %3").arg(c.choice).arg(c.state).arg(c.revisions);
        EXPECT_EQ(Titles(pages).join(' '), QString::fromLatin1(c.pages)) << qPrintable(where);
        EXPECT_EQ(form.tab, c.tabAfter) << qPrintable(where);
        EXPECT_EQ(form.RevisionShown(), c.shownAfter) << qPrintable(where);
    }
}

TEST_F(PrintGestionTest, PagesAreFramedTitledAndNumberedAcrossTheClick)
{
    FakeGestionWindow form(3);
    form.record.Tab3Singular = QStringLiteral("Kind of work");
    const auto pages = reports::GestionPageSequence(form, reports::AllPages);
    // The path is 77 characters long, so the footer shows "..." and its last 57.
    const QString estimateFile =
        QStringLiteral("/home/estimator/Estimates 2026/Town of Lurette/School, electrical fitting.dvz");
    RecordingPages out;
    ASSERT_TRUE(reports::DrawGestionPages(pages, form.record, estimateFile, 1, out));
    const RecordingCanvas& canvas = out.canvas;
    EXPECT_TRUE(canvas.Ended);
    // Five pages are due: the quotation, revisions A to C and the outcome. The loops below index
    // by page, hence an assertion.
    ASSERT_EQ(canvas.Page, 4);

    const QStringList sections = {Text(3579), Text(3577) + " A", Text(3577) + " B", Text(3577) + " C", Text(5864)};
    for (int page = 0; page <= 4; ++page) {
        EXPECT_EQ(TextsOfSize(canvas, page, 16).first(), sections[page]) << page;
        const QStringList small = TextsOfSize(canvas, page, 6);
        ASSERT_EQ(small.size(), 3) << page;
        EXPECT_EQ(small[0], Text(5625));
        EXPECT_EQ(small[1], Text(5200) + " " + QString::number(page + 1));
        EXPECT_TRUE(small[2].startsWith(Text(2302) + " ")) << qPrintable(small[2]);
        EXPECT_TRUE(small[2].endsWith(" " + Text(549) + " ..." + estimateFile.right(57))) << qPrintable(small[2]);
        EXPECT_EQ(TextsOfSize(canvas, page, 12), QStringList{Text(3025)});
        int frameBars = 0;
        // Counts the bars 20 twips thick, in either direction, which make up the four sides. The
        // one lying 9350 below the top is also that thin but divides the page, so it is excluded.
        for (const RecordingCanvas::Rect& rect : canvas.Rects)
            frameBars +=
                rect.Page == page && (rect.X2 - rect.X1 == 20 || rect.Y2 - rect.Y1 == 20) && rect.Y1 != Top + 9350;
        EXPECT_EQ(frameBars, 4) << page;
    }

    // Positions on page A: the frame, labels ending at L + 2100, values from L + 2220.
    const RecordingCanvas::Rect& leftBar = canvas.Rects.front();
    EXPECT_EQ(leftBar.X1, Left);
    EXPECT_EQ(leftBar.Y1, Top);
    EXPECT_EQ(leftBar.Y2, Top + 15000);
    for (const RecordingCanvas::Text& text : canvas.Texts) {
        if (text.Page != 0 || text.Font.Points != 10)
            continue;
        // Bold labels are right-aligned, so their end is computed from the text width and compared
        // with a small tolerance; values are left-aligned 120 twips further on and compared
        // exactly.
        const double end = text.X + printing::TextWidthInTwips(text.Font, text.Value);
        EXPECT_TRUE(text.Font.Bold ? std::abs(end - (Left + 2100)) < 0.01 : text.X == Left + 2220)
            << qPrintable(text.Value);
        EXPECT_GT(text.X, Left + 20) << "inside the frame: " << qPrintable(text.Value);
        // A label and its value must sit on the same row, so both texts are held to one height.
        if (text.Value == "Q-2026-017" || text.Value == Text(5090)) {
            EXPECT_EQ(text.Y, Top + 825);
        }
        if (text.Value == "C042" || text.Value == Text(5088)) {
            EXPECT_EQ(text.Y, Top + 10095);
        }
        EXPECT_NE(text.Value, Text(5277)) << "a recorded quotation shows its creation";
    }
    const auto pageNumber = std::find_if(canvas.Texts.begin(), canvas.Texts.end(),
                                         [](const RecordingCanvas::Text& t) { return t.Value == Text(5200) + " 1"; });
    // The page number ends flush with the right side of the frame, at 576 + 10275 = 10851.
    EXPECT_NEAR(pageNumber->X + printing::TextWidthInTwips(pageNumber->Font, pageNumber->Value), Left + 10275, 0.01);
}

TEST_F(PrintGestionTest, QuotationDatesOutcomeAndCopies)
{
    FakeGestionWindow form(1);
    form.record.GestionDevisNumber = 46006.5; // 15.12.2025 12:00
    // The four boxes are not in reading order: 1 and 3 hold the date and time of the first
    // appointment, 2 and 0 those of the second.
    form.record.MaskEdBox = {QStringLiteral("  :  "), QStringLiteral("20.01.2026"), QStringLiteral("19.01.2026"),
                             QStringLiteral("17:30")};
    form.record.Option1 = 1;
    // The trailing blank must not show up as a double space before the currency.
    form.record.WinPrice = QStringLiteral("14500,00 ");
    form.record.Currency2 = QStringLiteral("EUR");
    form.record.AttribDate = QStringLiteral("02.02.2026");
    RecordingPages out;
    ASSERT_TRUE(reports::DrawGestionPages({{GestionPageKind::Quotation, {}}, {GestionPageKind::Outcome, {}}},
                                          form.record, QString(), 2, out));
    // Two pages in two copies make pages 0 to 3. Copies of a page follow each other and share its
    // number, so page 1 is numbered 1 again and the outcome starts on page 2.
    EXPECT_EQ(out.canvas.Page, 3) << "two copies of each page";
    const QString at = " " + Text(767) + " ";
    const QStringList a = ValuesFrom(out.canvas, 0, 2475);
    EXPECT_EQ(a.mid(0, 2), (QStringList{"15.12.2025" + at + "12:00", "20.01.2026" + at + "17:30"}))
        << "the second date, earlier than the first, is left out";
    EXPECT_EQ(TextsOfSize(out.canvas, 1, 6)[1], Text(5200) + " 1");
    EXPECT_EQ(ValuesFrom(out.canvas, 2, 1925).mid(0, 2), (QStringList{Text(2970) + " 14500,00 EUR", "02.02.2026"}));

    struct Case {
        QString first, firstTime, second, secondTime;
        QStringList shown;
    };
    // A valid date without a time is shown at 00:00. An impossible date such as 31.02, an
    // impossible time such as 25:00 or a blank date drops the whole entry. Two entries on the same
    // day both appear when the second is later, as with 08:00 and 09:15.
    for (const Case& c : {Case{"  .  .    ", "  :  ", "01.03.2026", "  :  ", {"01.03.2026" + at + "00:00"}},
                          Case{"31.02.2026", "10:00", "  .  .    ", "08:00", {}},
                          Case{"01.03.2026", "25:00", "02.03.2026", "09:15", {"02.03.2026" + at + "09:15"}},
                          Case{"01.03.2026",
                               "08:00",
                               "01.03.2026",
                               "09:15",
                               {"01.03.2026" + at + "08:00", "01.03.2026" + at + "09:15"}}}) {
        // State 0 stands for a quotation never recorded: the first row shows a fixed text in place
        // of the creation date.
        form.record.CurrentGestionState = 0;
        form.record.MaskEdBox = {c.secondTime, c.first, c.second, c.firstTime};
        RecordingPages page;
        reports::DrawGestionPages({{GestionPageKind::Quotation, {}}}, form.record, QString(), 1, page);
        EXPECT_EQ(ValuesFrom(page.canvas, 0, 2475).first(), Text(5277));
        // Takes one value more than the dates expected. The note must come right after them, which
        // shows that a dropped date leaves no other value behind.
        EXPECT_EQ(ValuesFrom(page.canvas, 0, 2750).mid(0, c.shown.size() + 1),
                  c.shown + QStringList{"Second floor first"})
            << qPrintable(c.first);
    }
}

TEST_F(PrintGestionTest, WrappedFieldsKeepToTheirLineLimits)
{
    FakeGestionWindow form(1);
    const QString longLine = QStringLiteral("The electrical fitting of the school and its yard");
    // Four lines go into a field with room for three, and the notes get thirty lines each to reach
    // their own limits.
    form.record.Devis[0] = QStringList{longLine, longLine, longLine, longLine}.join("\r\n");
    form.record.Devis[3] = Lines(30, "Quotation note ");
    form.RevisionAt(0).Comments = Lines(30, "Revision note ");
    form.record.LastComments = Lines(30, "Outcome note ");
    const auto pages = reports::GestionPageSequence(form, reports::AllPages);
    RecordingPages out;
    ASSERT_TRUE(reports::DrawGestionPages(pages, form.record, QString(), 1, out));

    for (int page = 0; page <= 2; ++page) {
        QStringList title;
        // The title field spans 825 twips, three rows of 275, and has the same place on all three
        // pages.
        for (const RecordingCanvas::Text& text : out.canvas.Texts)
            if (text.Page == page && text.X == Left + 2220 && text.Y >= Top + 1100 && text.Y < Top + 1925)
                title << text.Value;
        EXPECT_EQ(title.size(), 3) << page;
        EXPECT_EQ(title.first(), longLine.trimmed()) << page;
    }
    const auto notes = [&](int page, const char* prefix) {
        return ValuesFrom(out.canvas, page, 0).filter(QString::fromLatin1(prefix));
    };
    // The limits differ by page: 21 lines for the quotation, 26 for a revision, while the outcome
    // prints all 30.
    EXPECT_EQ(notes(0, "Quotation note ").size(), 21);
    EXPECT_EQ(notes(1, "Revision note ").size(), 26);
    EXPECT_EQ(notes(1, "Revision note ").last(), "Revision note 26");
    EXPECT_EQ(notes(2, "Outcome note "), Lines(30, "Outcome note ").split("\r\n"));
}

TEST_F(PrintGestionTest, LongLinesAreCutBeforeALateBlankElseCharByCharWithNoCharacterLost)
{
    const auto width = [](const QString& text) { return printing::TextWidthInTwips({10}, text); };
    struct Case {
        QString text;
        QString cut; // what a cut leaves out
    };
    // Text without blanks is cut between characters and loses nothing. A blank that comes only
    // near the start is not used for the cut, since the line would be left almost empty. Ordinary
    // words are cut at a blank, and that blank is dropped.
    for (const Case& c :
         {Case{QString("Ab0").repeated(300), ""}, Case{"Short start " + QString("Ab0").repeated(300), ""},
          Case{"Short start" + QString(" word").repeated(300), " "}}) {
        const std::vector<QString> lines = reports::WrapGestionField(c.text, 100);
        ASSERT_GT(lines.size(), 2u);
        QString printed = lines.front();
        for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
            const QString next = lines[k + 1];
            // The least that could still have been added to the line: one character, or the blank
            // and the whole next word. Adding it must exceed the 8000 twips of the field.
            const QString nextPiece = c.cut.isEmpty() ? next.left(1) : next.section(' ', 0, 0);
            EXPECT_LE(width(lines[k]), 8000) << k;
            EXPECT_GT(width(lines[k] + c.cut + nextPiece), 8000) << "the line takes all that fits, " << k;
            printed += c.cut + next;
        }
        // Joining the pieces again with what the cuts dropped must give back the exact text.
        EXPECT_EQ(printed, c.text);
    }
    // CR LF alone ends a line: an empty line between two breaks is kept, and a lone CR stays
    // inside its line.
    EXPECT_EQ(reports::WrapGestionField("one\r\n\r\ntwo\rthree", 10), (std::vector<QString>{"one", "", "two\rthree"}));
}

// The user's path: the dialog shown by the management window, an option, OK.
class PrintGestionDialog : public PrintingTest {
protected:
    // Shows PrintGestion, takes `option` and clicks OK; `whilePrinting` answers the print dialog.
    void PrintThrough(int option, const std::function<void(QDialog&)>& whilePrinting = {})
    {
        // Answers two dialogs. PrintGestion comes first, and clicking its OK button may call this
        // handler again, from within that click, for the print dialog.
        database::G().RunModal = [&](QDialog& dialog) {
            if (auto* gestion = dynamic_cast<reports::PrintGestion*>(&dialog)) {
                shownTitle = gestion->windowTitle();
                gestion->show();
                gestion->Options[std::size_t(option)]->click();
                gestion->Command1->click();
                closedAfter = gestion->result() == QDialog::Accepted;
                return;
            }
            printDialogs++;
            // Calling an empty function would throw, so a test that passes no answer must set
            // OutputPdf, which keeps the print dialog from opening.
            whilePrinting(dialog);
        };
        reports::ShowPrintGestion(form);
    }

    void TearDown() override
    {
        // Tests set OutputPdf in the printing globals; they are reset so that the next test does
        // not print into that file.
        printing::ResetGlobals();
        PrintingTest::TearDown();
    }

    // Three revisions, state 3 and revision C shown, unless a test changes them.
    FakeGestionWindow form{3};
    QString shownTitle;
    bool closedAfter = false;
    int printDialogs = 0;
};

TEST_F(PrintGestionDialog, AllPagesOfElementThreeGoIntoOnePdf)
{
    form.tab = 2;
    printing::G().OutputPdf = Pdf("record");
    PrintThrough(reports::AllPages);
    EXPECT_EQ(shownTitle, Text(3549));
    EXPECT_EQ(printDialogs, 0);
    // One quotation page, three revision pages and one outcome page make five.
    EXPECT_EQ(PdfPageCount(Pdf("record")), 5) << "A, B for revisions A to C, C";
    EXPECT_TRUE(closedAfter);
    EXPECT_EQ(form.tab, 2);
    EXPECT_EQ(form.RevisionShown(), 2);
    EXPECT_EQ(reports::G().Printer.PaperSize, 9);
    EXPECT_EQ(reports::G().Printer.Orientation, 1);
}

TEST_F(PrintGestionDialog, RefusesToCloseWhilePrintingAndACancelPrintsNothing)
{
    form.ShowRevision(0);
    bool closedWhilePrinting = true;
    // Runs while the print dialog is open. Its parent is the PrintGestion dialog, which must
    // refuse both ways out: close() has to return false, and reject() has to leave it on screen.
    PrintThrough(reports::AllPages, [&](QDialog& dialog) {
        auto* gestion = dynamic_cast<reports::PrintGestion*>(dialog.parentWidget());
        ASSERT_NE(gestion, nullptr);
        EXPECT_FALSE(gestion->Command2->isEnabled());
        closedWhilePrinting = gestion->close();
        gestion->reject();
        closedWhilePrinting = closedWhilePrinting || gestion->isHidden();
        dialog.done(QDialog::Rejected);
    });
    EXPECT_EQ(printDialogs, 1);
    EXPECT_FALSE(closedWhilePrinting);
    EXPECT_TRUE(closedAfter);
    // Printing all pages would have ended on index 2. Index 0 shows that the print dialog is
    // answered before the form is stepped.
    EXPECT_EQ(form.RevisionShown(), 0) << "nothing stepped";
    EXPECT_TRUE(testsupport::Files(testsupport::Home()).filter(".pdf").isEmpty());
}

TEST_F(PrintGestionDialog, TheTabShownPrintsItsPageIntoTheChosenFile)
{
    // OutputPdf is left unset here, so the file comes from the print dialog; tab 1 gives the
    // single page of the revision shown.
    form.tab = 1;
    PrintThrough(reports::TabShownPage, [&](QDialog& dialog) { AcceptPrintDialogInto(dialog, Pdf("tab")); });
    EXPECT_EQ(PdfPageCount(Pdf("tab")), 1);
}

TEST_F(PrintGestionDialog, AnUnwritablePdfIsReportedNotPrinted)
{
    const QString pdf = testsupport::Home() + "missing/record.pdf";
    printing::G().OutputPdf = pdf;
    // The folder does not exist. The whole message is compared, path included, and the dialog
    // still closes as accepted.
    testsupport::Ui().expectBox(Text(6677) + "\r" + pdf + Text(559));
    PrintThrough(reports::QuotationAndOutcome);
    EXPECT_TRUE(closedAfter);
}

TEST_F(PrintGestionDialog, ElementTwoOnAQuotationNeverRecordedWarnsAndPrintsNothing)
{
    // Replaces the 3 set by the constructor. In state 0 this choice only warns, whereas choice 3
    // still prints the quotation page.
    form.record.CurrentGestionState = 0;
    printing::G().OutputPdf = Pdf("none");
    testsupport::Ui().expectBox(Text(1167));
    PrintThrough(reports::QuotationAndRevisions);
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().icon(), ui::vbExclamation);
    EXPECT_FALSE(QFile::exists(Pdf("none")));
}

} // namespace
