/*
 * Draws the price breakdown of one task after another on a canvas, page by page. StartTask must
 * come first: it keeps the task's header and opens a page with frame, headings, task block and
 * footer. AddRow then fills the page downwards and opens the next one when it is full, and EndTask
 * puts the totals at the foot of the current page. Positions are measured from the frame's top
 * left corner, which is worked out again for each page; the drawing helpers at the end add it.
 */
#include "printing/BreakdownPages.h"

#include "platform/printing/TwipsCanvas.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QLocale>

#include <cmath>

namespace reports {

using printing::TwipsFont;

namespace {

constexpr double FrameWidth = 15000;
constexpr double FrameHeight = 10000;
constexpr double FirstRowY = 2400;
// Row n, counted from 0, starts at 2400 + 200 * n. Row 35 starts at 9400, the last start above the
// totals rule at 9580, so a page has room for at most 36 rows.
constexpr double RowHeight = 200;
constexpr double TotalsRowY = 9705;
constexpr double FooterY = 10030;
constexpr double DescriptionX = 50;
constexpr double DescriptionWidth = 3400;
constexpr double ThirdLinesWidth = 4000;
constexpr int FooterNameLength = 60;

constexpr TwipsFont SmallItalic{6, false, true, false};
constexpr TwipsFont TitleFont{12, true, false, false};
constexpr TwipsFont CaptionFont{10, true, false, false};
constexpr TwipsFont ValueFont{10, false, false, false};
constexpr TwipsFont HeadingFont{8, false, true, false};
constexpr TwipsFont PercentFont{8, true, true, false};
constexpr TwipsFont RowFont{8, false, false, false};

// The right edges of the nine value columns.
constexpr std::array<double, BreakdownColumnCount> ValueRightEdges{5800,  6930,  8050,  9150, 10260,
                                                                   11390, 12485, 13610, 14930};

struct Placed {
    // The number handed to startup::Text, which supplies the wording.
    int text;
    double x, y;
};

constexpr std::array<Placed, 6> TaskCaptions{
    {{4891, 500, 200}, {2083, 500, 600}, {5572, 6200, 200}, {5532, 6200, 600}, {6610, 11000, 200}, {5531, 11000, 600}}};

constexpr std::array<Placed, 25> Headings{
    {{2325, 1137, 1110},  {4441, 1620, 1740},  {768, 6050, 1110},   {1610, 11400, 1110}, {5894, 4960, 1640},
     {3554, 4950, 1810},  {1516, 6105, 1640},  {6033, 6115, 1810},  {4609, 7100, 1640},  {1722, 7000, 1810},
     {6119, 8410, 1640},  {6380, 8300, 1810},  {4611, 9390, 1740},  {1205, 10540, 1410}, {2976, 10500, 1580},
     {1943, 10700, 1980}, {1292, 11500, 1410}, {6241, 11450, 1580}, {1943, 11750, 1980}, {5883, 12650, 1410},
     {1263, 12700, 1580}, {1944, 12700, 1980}, {5455, 14120, 1210}, {1941, 14190, 1510}, {6656, 14040, 1810}}};

// Two opposite corners of a filled rectangle, not a position and a size; a rule is a rectangle 20
// twips thick.
struct Edge {
    double x1, y1, x2, y2;
};

// The rule at 1380 stops at 13653, the last thick rule, so the heading of the last column runs on
// without a line through it.
constexpr std::array<Edge, 7> FrameEdges{{{0, 0, 20, 10000},
                                          {14979, 0, 14999, 10000},
                                          {0, 0, 15000, 20},
                                          {0, 9980, 15000, 10000},
                                          {0, 980, 15000, 1000},
                                          {0, 1380, 13653, 1400},
                                          {0, 2180, 15000, 2200}}};
// Thin rules start at 1400, below the upper heading band, and thick ones at 1000, so only the
// thick ones divide that band.
constexpr std::array<double, 8> ThinRules{3500, 3983, 5848, 6963, 8078, 9193, 11423, 12538};
constexpr std::array<double, 3> ThickRules{4733, 10308, 13653};
// The quantity column, between its thin rule and the thick one; its heading is centred in it.
constexpr double QuantityLeft = 3985;
constexpr double QuantityRight = 4733;
constexpr int QuantityHeadingText = 5546;
constexpr Edge TotalsRule{0, 9580, 15000, 9600};

QString Cents(double value)
{
    return startup::FormatShownNumber(value, QStringLiteral("0.00"));
}

QString Percent(double value)
{
    return startup::FormatShownNumber(value, QStringLiteral("0.000")) + QLatin1Char('%');
}

// "#,##0.00", a blank and the currency's name for one or for several.
QString Amount(double value, const BreakdownPageSettings& settings)
{
    // Both ends count as single: 1.00 and -0.50 take the one name, 1.01 the other.
    const bool single = value >= -1 && value <= 1;
    return startup::FormatShownNumber(value, QStringLiteral("#,##0.00")) + QLatin1Char(' ') +
           (single ? settings.SingleCur : settings.MultipleCur);
}

// Positions count from 0. A free field too short to reach the position counts as not marked.
bool Marked(const QString& freeField, qsizetype position)
{
    return freeField.size() > position && freeField[position] != QLatin1Char(' ');
}

} // namespace

double BreakdownFrameLeft(double pageWidth)
{
    // A page 16838 twips wide gives (16838 - 15000) / 2 = 919, less 190 = 729.
    return std::nearbyint((pageWidth - FrameWidth) / 2) - 190;
}

double BreakdownFrameTop(double pageHeight)
{
    // A page 11906 twips high gives 953 - 70 = 883, less 150 = 733; the title, 450 above the
    // frame, then starts at 283.
    return std::nearbyint((pageHeight - FrameHeight) / 2 - 70) - 150;
}

QString TaskBlockThirdLines(const QString& thirdLines)
{
    // Trimming first drops leading line breaks, which would otherwise make the cut below leave
    // nothing.
    QString text = thirdLines.trimmed();
    if (text.isEmpty())
        return text;
    // The dots go on before the cut, so they stay only on a text without a line break: "Wall"
    // gives "Wall...", "Wall", a line break and "Roof" give "Wall".
    text += QStringLiteral("...");
    for (const QChar end : {QLatin1Char('\r'), QLatin1Char('\n')})
        if (const qsizetype at = text.indexOf(end); at >= 0)
            text.truncate(at);
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return text.trimmed();
}

QString FooterFileName(const QString& path)
{
    const QString name = path.trimmed();
    if (name.size() <= FooterNameLength)
        return name;
    // Keeps the end of the path, where the file name is: three dots and the last 57 characters
    // make 60.
    return QStringLiteral("...") + name.right(FooterNameLength - 3);
}

BreakdownPages::BreakdownPages(printing::TwipsCanvas& canvas, const BreakdownPageSettings& settings)
    : canvas_(canvas), settings_(settings)
{
}

bool BreakdownPages::StartTask(const BreakdownTaskHeader& header, int page)
{
    // Kept because each further page of the task draws the header again.
    header_ = header;
    page_ = page;
    return OpenPage();
}

bool BreakdownPages::AddRow(const BreakdownRowText& row, const BreakdownValues& values)
{
    const double y = FirstRowY + RowHeight * rowsOnPage_;
    // The sixth character of the free field sets the font's second value, the fifth its third
    // (italic) and the seventh its fourth. The font is set before shortening, as the width is
    // measured on the canvas.
    canvas_.SetFont({RowFont.Points, Marked(row.FreeField, 5), Marked(row.FreeField, 4), Marked(row.FreeField, 6)});
    Write(DescriptionX, y, printing::ShortenToWidth(canvas_, row.Description, DescriptionWidth));
    canvas_.SetFont(RowFont);
    const QString unit = row.Unit.trimmed().isEmpty() && row.Group ? startup::Text(2410) : row.Unit;
    // Centres the unit in the 500 twips from 3490, about the width between the rules at 3500 and
    // 3983.
    Write(3490 + (500 - canvas_.TextWidth(unit)) / 2, y, unit);
    // A group without a quantity shows 1 with two decimals; another row without one leaves the
    // column blank.
    if (row.Quantity != 0)
        WriteRight(4700, y, Cents(row.Quantity));
    else if (row.Group)
        WriteRight(4700, y, QLatin1Char('1') + startup::G().DecimalSeparator + QStringLiteral("00"));
    for (std::size_t c = 0; c < BreakdownColumnCount; ++c)
        DrawValue(values[c], c, y, false);
    // The next page opens as soon as this one is full, not when another row arrives, so totals
    // that follow directly stand on a page without rows. On false this row is already drawn, but
    // there is no page for the next.
    if (++rowsOnPage_ < BreakdownRowsPerPage)
        return true;
    ++page_;
    return OpenPage();
}

void BreakdownPages::EndTask(const BreakdownValues& totals)
{
    canvas_.SetFont(RowFont);
    Write(1450, TotalsRowY, startup::Text(6329));
    for (std::size_t c = 0; c < BreakdownColumnCount; ++c)
        DrawValue(totals[c], c, TotalsRowY, true);
    Rect(TotalsRule.x1, TotalsRule.y1, TotalsRule.x2, TotalsRule.y2);
    pageEnded_ = true;
}

// Ends the page drawn before, if any, and draws the frame of the next.
bool BreakdownPages::OpenPage()
{
    // The first page uses the canvas as it stands; later ones ask for a new page. On failure the
    // row count is not reset, so a caller that went on would draw below the last row.
    if ((pageEnded_ || anyPage_) && !canvas_.NewPage())
        return false;
    anyPage_ = true;
    pageEnded_ = false;
    rowsOnPage_ = 0;
    left_ = BreakdownFrameLeft(canvas_.PageWidth());
    top_ = BreakdownFrameTop(canvas_.PageHeight());
    DrawPage();
    return true;
}

void BreakdownPages::DrawPage()
{
    DrawFrame();
    DrawTitles();
    DrawHeadings();
    DrawTaskBlock();
    DrawFooter();
}

void BreakdownPages::DrawFrame()
{
    for (const Edge& e : FrameEdges)
        Rect(e.x1, e.y1, e.x2, e.y2);
    for (const double x : ThinRules)
        Rect(x, 1400, x + 2, FrameHeight);
    for (const double x : ThickRules)
        Rect(x, 1000, x + 20, FrameHeight);
}

void BreakdownPages::DrawTitles()
{
    if (settings_.Banner) {
        canvas_.SetFont(SmallItalic);
        Write(0, -160, QStringLiteral("Zeraderu Z6"));
    }
    canvas_.SetFont(TitleFont);
    const QString title = startup::Text(1978);
    Write((FrameWidth - canvas_.TextWidth(title)) / 2, -450, title);
    canvas_.SetFont(CaptionFont);
    for (const Placed& p : TaskCaptions)
        Write(p.x, p.y, startup::Text(p.text));
}

void BreakdownPages::DrawHeadings()
{
    canvas_.SetFont(HeadingFont);
    for (const Placed& p : Headings)
        Write(p.x, p.y, startup::Text(p.text));
    Write(3635, 1740, QStringLiteral("U."));
    // Shortened to the 748 twips between the rules, so that the centring below cannot push it over
    // the left one.
    const QString quantity =
        printing::ShortenToWidth(canvas_, startup::Text(QuantityHeadingText), QuantityRight - QuantityLeft);
    Write(QuantityLeft + (QuantityRight - QuantityLeft - canvas_.TextWidth(quantity)) / 2, 1740, quantity);
    canvas_.SetFont(PercentFont);
    Write(10660, 1780, Percent(settings_.AddOnPercent1));
    Write(11710, 1780, Percent(settings_.AddOnPercent2));
    Write(12800, 1780, Percent(settings_.MarkupPercent));
}

void BreakdownPages::DrawTaskBlock()
{
    canvas_.SetFont(ValueFont);
    Write(1650, 200, header_.Label.trimmed());
    Write(1900, 600, printing::ShortenToWidth(canvas_, TaskBlockThirdLines(header_.ThirdLines), ThirdLinesWidth));
    Write(7900, 200, Cents(header_.InternalQuantity));
    Write(7405, 600, Amount(header_.UnitPrice, settings_));
    Write(12420, 200, header_.Unit.trimmed());
    // Both factors are rounded before multiplying, so the total agrees with the printed figures:
    // 2.004 times 3.004 gives 2.00 * 3.00 = 6.00, not 6.02.
    const double total =
        startup::RoundToDecimals(header_.UnitPrice, 2) * startup::RoundToDecimals(header_.InternalQuantity, 2);
    Write(11925, 600, Amount(total, settings_));
}

void BreakdownPages::DrawFooter()
{
    canvas_.SetFont(SmallItalic);
    const QLocale locale = QLocale::system();
    const QString separator = startup::G().TimeSeparator;
    // The one argument replaces both "%1" marks: ":" gives "HH:mm:ss".
    const QString time = QStringLiteral("HH%1mm%1ss").arg(separator);
    const QString footer = startup::Text(2302) + QLatin1Char(' ') +
                           locale.toString(settings_.Started.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                           startup::Text(767) + QLatin1Char(' ') + settings_.Started.time().toString(time) +
                           QLatin1Char(' ') + startup::Text(549) + QLatin1Char(' ') + FooterFileName(settings_.FileName);
    Write(0, FooterY, footer);
    WriteRight(FrameWidth, FooterY, startup::Text(5200) + QLatin1Char(' ') + QString::number(page_));
}

// A value right-aligned in its column: the row value when not 0, the others (and every
// total) when not 0 in cents.
void BreakdownPages::DrawValue(double value, std::size_t column, double y, bool total)
{
    // A row value of 0.004 is printed as 0.00 in the row value column and left blank in the
    // others; as a total it is blank in that column too.
    const bool shown = column == RowValueColumn && !total ? value != 0 : startup::RoundToDecimals(value, 2) != 0;
    if (shown)
        WriteRight(ValueRightEdges[column], y, Cents(value));
}

void BreakdownPages::Write(double x, double y, const QString& text)
{
    canvas_.DrawText(left_ + x, top_ + y, text);
}

void BreakdownPages::WriteRight(double right, double y, const QString& text)
{
    // The width depends on the font in force, so the font must be set before the call.
    Write(right - canvas_.TextWidth(text), y, text);
}

void BreakdownPages::Rect(double x1, double y1, double x2, double y2)
{
    canvas_.FillRect(left_ + x1, top_ + y1, left_ + x2, top_ + y2);
}

} // namespace reports
