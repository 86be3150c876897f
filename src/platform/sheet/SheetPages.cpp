/*
 * Cuts a sheet's print area into numbered pages and fills in header and footer codes. Rows and
 * columns are cut into bands independently of each other, and each pairing of a row band with a
 * column band is one page. The paper size less the margins gives the room, line sizes are
 * multiplied by the scale, and in fit mode the whole cut is repeated at different scales until the
 * largest fitting one is found. Nothing is kept between calls: the result depends on the sheet,
 * its page setup and the printable size passed in. Header and footer expansion stands apart and
 * works on its context alone.
 */
#include "platform/sheet/SheetPages.h"

#include "platform/sheet/Sheet.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sheet {

namespace {

constexpr double TwipsPerInch = 1440;
// Percent. Fit mode returns this scale even when the pages still exceed the limits.
constexpr int MinFitScale = 10;

// Cuts lines first..last into bands of at most room(first line of the band) twips (a line
// larger than the room stands alone); `breaks` start a band wherever they fall.
std::vector<LineBand> CutIntoBands(int first, int last, const std::function<double(int)>& room,
                                   const std::function<double(int)>& sizeOf, const std::vector<int>& breaks)
{
    std::vector<LineBand> bands;
    if (first < 1 || last < first)
        return bands;
    LineBand band{first, first};
    double used = 0;
    for (int i = first; i <= last; ++i) {
        const double size = sizeOf(i);
        // A break on the band's own first line is ignored, so a break at the start of the area
        // makes no empty band.
        const bool manual = i > band.first && std::find(breaks.begin(), breaks.end(), i) != breaks.end();
        if (i > band.first && (manual || used + size > room(band.first))) {
            band.last = i - 1;
            bands.push_back(band);
            band = {i, i};
            used = 0;
        }
        used += size;
    }
    band.last = last;
    bands.push_back(band);
    return bands;
}

double LinesSize(int first, int last, const std::function<double(int)>& sizeOf)
{
    double size = 0;
    for (int i = first; first > 0 && i <= last; ++i)
        size += sizeOf(i);
    return size;
}

// Title lines repeated on a band: those of the setup, when the band starts past them.
LineBand TitlesFor(const LineBand& band, int title1, int title2)
{
    // A band starting inside the titles already prints them as body lines. With titles 1-2, a band
    // from row 1 gets none and one from row 41 gets both.
    return title1 > 0 && title2 >= title1 && band.first > title2 ? LineBand{title1, title2} : LineBand{};
}

Pagination PaginateAt(const Sheet& sheet, const Range& area, const QSizeF& printable, double scale, bool manualBreaks)
{
    const PageSetup& setup = sheet.pageSetup();
    const auto rowSize = [&](int row) { return sheet.rowHeight(row) * scale; };
    const auto colSize = [&](int col) { return sheet.colWidth(col) * scale; };
    Pagination p;
    p.area = area;
    p.scale = scale;
    const bool titleRows = setup.titleRow1 > 0 && setup.titleRow2 >= setup.titleRow1;
    const bool titleCols = setup.titleCol1 > 0 && setup.titleCol2 >= setup.titleCol1;
    // room left on a page beside its repeated titles (pages starting within them keep it all)
    const double rowTitles = titleRows ? LinesSize(setup.titleRow1, setup.titleRow2, rowSize) : 0;
    const double colTitles = titleCols ? LinesSize(setup.titleCol1, setup.titleCol2, colSize) : 0;
    const auto rowRoom = [&](int first) {
        // This test must match the one in TitlesFor, or space would be reserved for titles that
        // are not repeated. The minimum of 1 keeps the room positive when titles fill the page.
        return std::max(1.0, printable.height() - (titleRows && first > setup.titleRow2 ? rowTitles : 0));
    };
    const auto colRoom = [&](int first) {
        return std::max(1.0, printable.width() - (titleCols && first > setup.titleCol2 ? colTitles : 0));
    };
    const std::vector<int> none;
    p.rowBands = CutIntoBands(area.row1, area.row2, rowRoom, rowSize, manualBreaks ? setup.rowBreaks : none);
    p.colBands = CutIntoBands(area.col1, area.col2, colRoom, colSize, manualBreaks ? setup.colBreaks : none);
    const auto add = [&](const LineBand& rows, const LineBand& cols) {
        SheetPage page;
        // The count is read before the page is added, so the first page gets firstPageNumber
        // itself.
        page.number = setup.firstPageNumber + int(p.pages.size());
        page.rows = rows;
        page.cols = cols;
        page.titleRows = TitlesFor(rows, setup.titleRow1, setup.titleRow2);
        page.titleCols = TitlesFor(cols, setup.titleCol1, setup.titleCol2);
        p.pages.push_back(page);
    };
    // With row bands A, B and column bands 1, 2, this gives A1, A2, B1, B2; the other branch gives
    // A1, B1, A2, B2. Numbers follow this order.
    if (setup.leftToRight) {
        for (const LineBand& rows : p.rowBands)
            for (const LineBand& cols : p.colBands)
                add(rows, cols);
    } else {
        for (const LineBand& cols : p.colBands)
            for (const LineBand& rows : p.rowBands)
                add(rows, cols);
    }
    return p;
}

bool FitsPages(const Pagination& p, const PageSetup& setup)
{
    // A limit of 0 or less leaves that direction free.
    return (setup.fitWidth <= 0 || int(p.colBands.size()) <= setup.fitWidth) &&
           (setup.fitHeight <= 0 || int(p.rowBands.size()) <= setup.fitHeight);
}

} // namespace

QSizeF PaperSizeTwips(int paperSize)
{
    switch (paperSize) {
    case 1: return {8.5 * TwipsPerInch, 11 * TwipsPerInch};
    case 5: return {8.5 * TwipsPerInch, 14 * TwipsPerInch};
    case 8: return {297 / 25.4 * TwipsPerInch, 420 / 25.4 * TwipsPerInch};
    case 11: return {148 / 25.4 * TwipsPerInch, 210 / 25.4 * TwipsPerInch};
    default: return {210 / 25.4 * TwipsPerInch, 297 / 25.4 * TwipsPerInch};
    }
}

QSizeF PrintableSizeTwips(const PageSetup& setup)
{
    QSizeF paper = PaperSizeTwips(setup.paperSize);
    if (setup.landscape)
        paper.transpose();
    // Letter with the default margins leaves 7 by 9 inches, 10080 by 12960 twips. Margins wider
    // than the paper give 0, not a negative size.
    return {std::max(0.0, paper.width() - (setup.marginLeft + setup.marginRight) * TwipsPerInch),
            std::max(0.0, paper.height() - (setup.marginTop + setup.marginBottom) * TwipsPerInch)};
}

Pagination Paginate(const Sheet& sheet, const QSizeF& printable)
{
    const PageSetup& setup = sheet.pageSetup();
    Range area = setup.printArea.row1 > 0 ? setup.printArea.normalized() : sheet.usedRange();
    area.row2 = std::min(area.row2, sheet.rowCount());
    area.col2 = std::min(area.col2, sheet.colCount());
    // Clamping only the far edge turns an area beyond the sheet inside out: rows 50-60 with a row
    // count of 40 become 50-40, so there are no pages.
    if (area.row1 < 1 || area.row1 > area.row2 || area.col1 > area.col2)
        return Pagination{};
    if (!setup.fitToPages)
        return PaginateAt(sheet, area, printable, std::clamp(setup.scale, 10, 400) / 100.0, true);
    // the largest scale up to 100% that fits (the page counts only grow with the scale)
    Pagination best = PaginateAt(sheet, area, printable, 1.0, false);
    if (FitsPages(best, setup))
        return best;
    int low = MinFitScale, high = 99;
    // From here on `best` is the pagination at `low` percent, which is why it is replaced whenever
    // `low` rises.
    best = PaginateAt(sheet, area, printable, low / 100.0, false);
    while (low < high) {
        // Rounded up so that the range shrinks: with 10 and 11 left, rounding down would try 10
        // again and `low = mid` would loop forever.
        const int mid = (low + high + 1) / 2;
        Pagination p = PaginateAt(sheet, area, printable, mid / 100.0, false);
        if (FitsPages(p, setup)) {
            low = mid;
            best = std::move(p);
        } else {
            high = mid - 1;
        }
    }
    return best;
}

Pagination Paginate(const Sheet& sheet)
{
    return Paginate(sheet, PrintableSizeTwips(sheet.pageSetup()));
}

HeaderFooterText ExpandHeaderFooter(const QString& codes, const HeaderFooterContext& context)
{
    HeaderFooterText out;
    QString* section = &out.center;
    const QString dateFormat =
        context.settings.dateOrder == FormatSettings::DateOrder::DayMonthYear   ? QStringLiteral("dd/MM/yyyy")
        : context.settings.dateOrder == FormatSettings::DateOrder::MonthDayYear ? QStringLiteral("MM/dd/yyyy")
                                                                                : QStringLiteral("yyyy-MM-dd");
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // An ampersand at the very end has no code after it and is kept as text.
        if (codes[i] != QLatin1Char('&') || i + 1 >= codes.size()) {
            *section += codes[i];
            continue;
        }
        const QChar code = codes[++i].toUpper();
        switch (code.unicode()) {
        // Switching sections only redirects the appending, so returning to one continues it:
        // "&LA&RB&LC" gives "AC" on the left.
        case 'L': section = &out.left; break;
        case 'C': section = &out.center; break;
        case 'R': section = &out.right; break;
        case 'P': *section += QString::number(context.page); break;
        case 'N': *section += QString::number(context.pages); break;
        case 'D': *section += context.now.date().toString(dateFormat); break;
        case 'T': *section += context.now.time().toString(QStringLiteral("HH:mm")); break;
        case 'F': *section += context.fileName; break;
        case 'A': *section += context.sheetName; break;
        case '&': *section += QLatin1Char('&'); break;
        case '"': // font name up to the closing quote
            // Stops on the closing quote, which the outer loop then steps over; without one, the
            // rest of the text is dropped.
            while (i + 1 < codes.size() && codes[++i] != QLatin1Char('"')) {
            }
            break;
        default:
            // Looks one character ahead so that the text after the size survives: "&12Total" gives
            // "Total". Digits directly following the size are taken as part of it.
            if (code.isDigit())
                while (i + 1 < codes.size() && codes[i + 1].isDigit())
                    ++i;
            break; // other font codes: dropped
        }
    }
    return out;
}

} // namespace sheet
