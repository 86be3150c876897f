/*
 * Draws breakdown pages on a canvas that records texts and rectangles instead of printing, then
 * checks what landed where. Each drawing test builds the pages from a canvas and settings and
 * starts a task, which already draws the headings, the task block and the footer; rows and totals
 * follow in the longest test. Positions are in twips and are written as offsets from the frame's
 * corner, so a moved frame changes only two constants. The text-shortening helpers are checked
 * separately at the end.
 */
#include "TestSupport.h"

#include "platform/printing/TwipsCanvas.h"
#include "printing/BreakdownPages.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace {

using namespace reports;
using printing::RecordingCanvas;
using startup::Text;

constexpr double A4Width = 16838;
constexpr double A4Height = 11906;
// The left margin: 16838 - 2 * 729 leaves 15380 twips for a frame centred across the page.
constexpr double L = 729;
constexpr double T = 733;

std::vector<RecordingCanvas::Text> TextsOn(const RecordingCanvas& canvas, int page)
{
    std::vector<RecordingCanvas::Text> texts;
    for (const RecordingCanvas::Text& text : canvas.Texts)
        if (text.Page == page)
            texts.push_back(text);
    return texts;
}

// Returns the first exact match, or null when the page has no such text. The pointer refers into
// the canvas's own list, so use it before anything more is drawn.
const RecordingCanvas::Text* Find(const RecordingCanvas& canvas, int page, const QString& value)
{
    for (const RecordingCanvas::Text& text : canvas.Texts)
        if (text.Page == page && text.Value == value)
            return &text;
    return nullptr;
}

// The two currency names let a test tell singular from plural, and the fixed start time keeps the
// output the same on each run.
BreakdownPageSettings Settings()
{
    BreakdownPageSettings settings;
    settings.SingleCur = "euro";
    settings.MultipleCur = "euros";
    settings.FileName = "/home/devis/Chantier.dvz";
    settings.Started = QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5));
    return settings;
}

TEST(BreakdownPages, TheFrameIsCentredOnALandscapeA4)
{
    EXPECT_EQ(BreakdownFrameLeft(A4Width), L);
    EXPECT_EQ(BreakdownFrameTop(A4Height), T);
}

// 34 rows fill the first page; the totals row goes on a second page with the frame, the
// headings and the footer but no row.
TEST(BreakdownPages, ThirtyFourRowsLeaveTheTotalsRowAPageOfItsOwn)
{
    RecordingCanvas canvas(A4Width, A4Height);
    BreakdownPages pages(canvas, Settings());
    // The last argument is the number printed on the task's first page; the canvas counts its own
    // pages from 0.
    ASSERT_TRUE(pages.StartTask({"Tâche", "", "u", 2, 10}, 1));
    BreakdownValues values{};
    values[RowValueColumn] = 1;
    // The break comes with the 34th row itself, not with the next one, so the canvas is already on
    // its second page before the totals are drawn.
    for (int r = 0; r < BreakdownRowsPerPage; ++r)
        ASSERT_TRUE(pages.AddRow({QStringLiteral("Ligne %1").arg(r), "m", 1, "", false}, values));
    EXPECT_EQ(canvas.Page, 1) << "the 34th row ends the page";
    values[RowValueColumn] = 34;
    pages.EndTask(values);
    EXPECT_EQ(canvas.Page, 1);
    EXPECT_EQ(pages.Page(), 2);

    const RecordingCanvas::Text* last = Find(canvas, 0, "Ligne 33");
    ASSERT_NE(last, nullptr);
    // Rows are 200 twips apart: row 0 stands at 2400, and row 33 at 2400 + 33 * 200 = 9000.
    EXPECT_EQ(last->Y, T + 9000);
    EXPECT_EQ(Find(canvas, 0, "Ligne 0")->Y, T + 2400);
    EXPECT_EQ(Find(canvas, 0, "Ligne 0")->X, L + 50);
    for (const RecordingCanvas::Text& text : TextsOn(canvas, 1))
        EXPECT_FALSE(text.Value.startsWith("Ligne")) << qPrintable(text.Value);
    const RecordingCanvas::Text* totals = Find(canvas, 1, Text(6329));
    ASSERT_NE(totals, nullptr);
    EXPECT_EQ(totals->X, L + 1450);
    EXPECT_EQ(totals->Y, T + 9705);
    const RecordingCanvas::Text* total = Find(canvas, 1, "34.00");
    ASSERT_NE(total, nullptr);
    // Amounts are aligned on the right, so the check adds the text's width to its left edge
    // instead of comparing X.
    EXPECT_NEAR(total->X + printing::TextWidthInTwips(total->Font, total->Value), L + 14930, 0.01);
    EXPECT_NE(Find(canvas, 1, Text(1978)), nullptr) << "the title on every page";
    EXPECT_NE(Find(canvas, 1, Text(5200) + " 2"), nullptr);
    int framesOnSecondPage = 0, totalsRules = 0;
    for (const RecordingCanvas::Rect& rect : canvas.Rects) {
        // Adds 1 for a rectangle that starts at the frame's corner and is 20 twips wide, which is
        // the left rule.
        framesOnSecondPage += rect.Page == 1 && rect.X1 == L && rect.Y1 == T && rect.X2 == L + 20;
        // Counted over both pages: the rule above the totals must be missing from the page that is
        // full of rows.
        totalsRules += rect.Y1 == T + 9580;
    }
    EXPECT_EQ(framesOnSecondPage, 1);
    EXPECT_EQ(totalsRules, 1);
    // Ending a task leaves the document open on the canvas.
    EXPECT_FALSE(canvas.Ended);
}

// No column heading runs over a rule of the frame, which would cut it on paper.
TEST(BreakdownPages, ColumnHeadingsStayBetweenTheirRules)
{
    RecordingCanvas canvas(A4Width, A4Height);
    BreakdownPages pages(canvas, Settings());
    ASSERT_TRUE(pages.StartTask({"Tâche", "", "u", 2, 10}, 1));
    const RecordingCanvas::Text* quantity = Find(canvas, 0, Text(5546));
    ASSERT_NE(quantity, nullptr);
    EXPECT_GE(quantity->X, L + 3985);
    EXPECT_LE(quantity->X + printing::TextWidthInTwips(quantity->Font, quantity->Value), L + 4733);
    for (const RecordingCanvas::Text& text : TextsOn(canvas, 0)) {
        // Only texts that start in the heading band, from 1000 up to but not including 2180 below
        // the frame's top, are compared with the rules.
        if (text.Y < T + 1000 || text.Y >= T + 2180)
            continue;
        const double right = text.X + printing::TextWidthInTwips(text.Font, text.Value);
        const double bottom = text.Y + printing::TextHeightInTwips(text.Font);
        for (const RecordingCanvas::Rect& rule : canvas.Rects) {
            // Picks the vertical rules, at most 20 twips wide, that share some height with the
            // text.
            if (rule.Y1 < bottom && rule.Y2 > text.Y && rule.X2 - rule.X1 <= 20) {
                EXPECT_FALSE(text.X < rule.X2 && right > rule.X1)
                    << qPrintable(text.Value) << " crosses the rule at " << rule.X1 - L;
            }
        }
    }
}

TEST(BreakdownPages, TheTaskBlockAndFooterShowTheTaskTheEstimateAndTheCurrencyName)
{
    struct Case {
        double unitPrice;
        QString shown;
    };
    // The singular name goes with 1 and with -1, while 1.01 already takes the plural.
    for (const Case& c : {Case{1, "1.00 euro"}, Case{1.01, "1.01 euros"}, Case{-1, "-1.00 euro"}}) {
        RecordingCanvas canvas(A4Width, A4Height);
        BreakdownPageSettings settings = Settings();
        // With the slash the name has 61 characters, one more than the footer shows whole, so the
        // slash and three letters give way to dots.
        settings.FileName = "/" + QString(60, 'x');
        BreakdownPages pages(canvas, settings);
        ASSERT_TRUE(pages.StartTask({"  Cloison  ", "Première ligne", "m2", 1, c.unitPrice}, 7));
        const RecordingCanvas::Text* price = Find(canvas, 0, c.shown);
        ASSERT_NE(price, nullptr) << qPrintable(c.shown);
        EXPECT_EQ(price->X, L + 7405);
        EXPECT_NE(Find(canvas, 0, "Cloison"), nullptr);
        EXPECT_NE(Find(canvas, 0, "Première ligne..."), nullptr);
        EXPECT_NE(Find(canvas, 0, Text(5200) + " 7"), nullptr);
        bool footer = false;
        for (const RecordingCanvas::Text& text : canvas.Texts)
            footer |= text.Y == T + 10030 && text.Value.endsWith(" ..." + QString(57, 'x'));
        EXPECT_TRUE(footer);
    }
}

TEST(BreakdownPages, LongTextsAreShortenedToTheirWidth)
{
    RecordingCanvas canvas(A4Width, A4Height);
    canvas.SetFont({8, false, false, false});
    const QString longText = QString("Fourniture et pose ").repeated(10);
    const QString shortened = printing::ShortenToWidth(canvas, longText, 3400);
    EXPECT_TRUE(shortened.endsWith("..."));
    EXPECT_LE(canvas.TextWidth(shortened), 3400);
    // Guards against cutting too much: two more characters must bring the text to within the width
    // of the dots of the limit.
    EXPECT_GT(canvas.TextWidth(shortened + "xx"), 3400 - canvas.TextWidth("..."));
    EXPECT_EQ(printing::ShortenToWidth(canvas, "Prise 16 A", 3400), "Prise 16 A");

    struct Case {
        QString thirdLines, shown;
    };
    // Tabs and outer spaces are tidied before the dots are added, and an empty text gets no dots.
    for (const Case& c : {Case{"Une ligne", "Une ligne..."}, Case{"Première\r\nSeconde", "Première"},
                          Case{"", ""}, Case{"  tab\there  ", "tab here..."}})
        EXPECT_EQ(TaskBlockThirdLines(c.thirdLines), c.shown) << qPrintable(c.thirdLines);
    EXPECT_EQ(FooterFileName(QString(60, 'a')), QString(60, 'a'));
    // Three dots and the last 57 characters make 60 again.
    EXPECT_EQ(FooterFileName(QString(61, 'a')), "..." + QString(57, 'a'));
}

} // namespace
