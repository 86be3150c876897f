/*
 * Draws a sheet onto a QPrinter page by page, measuring in twips. PrintSheet sets the paper, asks
 * Paginate for the pages, scales the painter from twips to printer dots and calls PrintPage for
 * each page. PrintPage puts the header and footer in the margins, lays the title lines before the
 * body lines with LayLines and draws the cells where they cross with PrintCell, sharing a TextInk
 * so that the same font and pen are not set again. PreviewSheet runs PrintSheet whenever the
 * preview dialog asks for a painting.
 */
#include "platform/sheet/view/SheetPrint.h"

#include "platform/sheet/SheetPages.h"
#include "platform/sheet/Workbook.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrintPreviewDialog>

#include <optional>
#include <utility>

namespace sheet {

namespace {

constexpr double PrintTwipsPerInch = 1440;
const QColor PrintGridColor(192, 192, 192);

// One line laid on a page, in unscaled twips from the cell area's edge.
struct PrintLine {
    int index;
    double pos;
    double size;
};

// A band whose first line is 0 is absent, and lines of size 0 take no place. Title row 1 of 300
// twips before body rows 10 to 12 of 255, with row 11 of size 0, gives the positions 0, 300 and
// 555.
std::vector<PrintLine> LayLines(const LineBand& titles, const LineBand& body, const std::function<int(int)>& sizeOf)
{
    std::vector<PrintLine> lines;
    double pos = 0;
    for (const LineBand& band : {titles, body})
        for (int i = band.first; band.first > 0 && i <= band.last; ++i)
            if (const int size = sizeOf(i); size > 0) {
                lines.push_back({i, pos, double(size)});
                pos += size;
            }
    return lines;
}

QFont PrintFont(const Font& f)
{
    QFont font(f.name);
    // Pixels here are the painter's units, which are twips before the page's scale: a size of 200,
    // or 10 points, is set as 200. Qt refuses pixel sizes below 1.
    font.setPixelSize(std::max(1, f.size)); // twentieths of a point are twips
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    return font;
}

// False when the line has no border to draw.
bool PrintBorder(QPainter& painter, const BorderLine& line, const QLineF& where)
{
    if (line.style == LineStyle::None)
        return false;
    // In twips: 45, 30 and 15 are 2.25, 1.5 and 0.75 points before the page's scale.
    const double width = line.style == LineStyle::Thick ? 45 : line.style == LineStyle::Medium ? 30 : 15;
    QPen pen(ToQColor(line.color), width);
    if (line.style == LineStyle::Dashed)
        pen.setStyle(Qt::DashLine);
    else if (line.style == LineStyle::Dotted || line.style == LineStyle::Hair)
        pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawLine(where);
    return true;
}

// The font and text colour last set on the painter for a cell's text: a page's cells mostly
// share them, and each font set anew is looked up again.
struct TextInk {
    std::optional<Font> font;
    std::optional<QColor> color; // none once a line was drawn

    void apply(QPainter& painter, const Font& f, const QColor& c)
    {
        if (font != f) {
            painter.setFont(PrintFont(f));
            font = f;
        }
        if (color != c) {
            painter.setPen(c);
            color = c;
        }
    }
};

void PrintCell(QPainter& painter, const Sheet& sheet, int row, int col, const QRectF& rect, bool grid, TextInk& ink)
{
    const Workbook& wb = sheet.workbook();
    const CellFormat& f = sheet.format(row, col);
    if (f.fill.pattern > 0)
        painter.fillRect(rect, ToQColor(f.fill.foreground, Qt::white));
    if (grid) {
        // Width 0 makes a cosmetic pen, one device pixel wide at any scale. It replaces the text
        // pen, so the colour remembered in ink has to be forgotten below.
        painter.setPen(QPen(PrintGridColor, 0));
        painter.drawRect(rect);
        ink.color.reset();
    }
    const FormattedText shown = sheet.displayText(row, col);
    if (!shown.text.isEmpty()) {
        const Value value = sheet.value(row, col);
        int flags = Qt::TextSingleLine;
        switch (f.alignment.horizontal) {
        case HAlign::Center:
        case HAlign::CenterAcross: flags |= Qt::AlignHCenter; break;
        case HAlign::Right: flags |= Qt::AlignRight; break;
        case HAlign::General: flags |= value.isNumber() ? Qt::AlignRight : Qt::AlignLeft; break;
        default: flags |= Qt::AlignLeft; break;
        }
        flags |= f.alignment.vertical == VAlign::Top      ? Qt::AlignTop
                 : f.alignment.vertical == VAlign::Center ? Qt::AlignVCenter
                                                          : Qt::AlignBottom;
        if (f.alignment.wrap)
            flags = (flags & ~Qt::TextSingleLine) | Qt::TextWordWrap;
        // A colour index that came with the displayed text wins over the font's colour; 0 means
        // there is none.
        ink.apply(painter, f.font,
                  shown.colorIndex ? ToQColor(wb.paletteColor(shown.colorIndex)) : ToQColor(f.font.color));
        painter.drawText(rect.adjusted(30, 0, -30, 0), flags, shown.text);
    }
    // The borders come after the fill and the text so that the cell's own fill does not cover
    // them.
    for (const auto& [line, where] : {std::pair(f.borders.left, QLineF(rect.topLeft(), rect.bottomLeft())),
                                      std::pair(f.borders.right, QLineF(rect.topRight(), rect.bottomRight())),
                                      std::pair(f.borders.top, QLineF(rect.topLeft(), rect.topRight())),
                                      std::pair(f.borders.bottom, QLineF(rect.bottomLeft(), rect.bottomRight()))})
        if (PrintBorder(painter, line, where))
            ink.color.reset();
}

void PrintHeaderFooter(QPainter& painter, const HeaderFooterText& text, const QRectF& band, int vertical)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(200);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(band, vertical | Qt::AlignLeft, text.left);
    painter.drawText(band, vertical | Qt::AlignHCenter, text.center);
    painter.drawText(band, vertical | Qt::AlignRight, text.right);
}

// One page, in twips from the paper's top-left corner.
void PrintPage(QPainter& painter, const Sheet& sheet, const Pagination& pagination, const SheetPage& page,
               const QSizeF& paper, const HeaderFooterContext& context)
{
    const PageSetup& setup = sheet.pageSetup();
    // Margins are in inches: 0.75 becomes 1080 twips.
    const double left = setup.marginLeft * PrintTwipsPerInch, top = setup.marginTop * PrintTwipsPerInch;
    const double right = paper.width() - setup.marginRight * PrintTwipsPerInch;
    const double bottom = paper.height() - setup.marginBottom * PrintTwipsPerInch;
    const QRectF headerBand(left, setup.marginHeader * PrintTwipsPerInch, right - left, top);
    PrintHeaderFooter(painter, ExpandHeaderFooter(setup.header, context), headerBand, Qt::AlignTop);
    const double footerBottom = paper.height() - setup.marginFooter * PrintTwipsPerInch;
    // The footer stands on the lower edge of its band: on paper 15840 twips high, with a bottom
    // margin of 1 inch and a footer margin of 0.5, the band runs from 14400 to 15120.
    const QRectF footerBand(left, bottom, right - left, footerBottom - bottom);
    PrintHeaderFooter(painter, ExpandHeaderFooter(setup.footer, context), footerBand, Qt::AlignBottom);

    const auto rows = LayLines(page.titleRows, page.rows, [&](int r) { return sheet.rowHeight(r); });
    const auto cols = LayLines(page.titleCols, page.cols, [&](int c) { return sheet.colWidth(c); });
    if (rows.empty() || cols.empty())
        return;
    const double width = (cols.back().pos + cols.back().size) * pagination.scale;
    const double height = (rows.back().pos + rows.back().size) * pagination.scale;
    // With left 1440, right 10800 and cells 7200 wide, 2160 twips are spare and x becomes 1440 +
    // 1080 = 2520. Cells wider than the room start at the margin, since the spare part is not let
    // below 0.
    const double x = setup.centerHorizontally ? left + std::max(0.0, (right - left - width) / 2) : left;
    const double y = setup.centerVertically ? top + std::max(0.0, (bottom - top - height) / 2) : top;
    painter.save();
    // Translating before scaling keeps x and y in paper twips. The save and restore around this
    // part keep one page's shift and scale from adding to the next page's.
    painter.translate(x, y);
    painter.scale(pagination.scale, pagination.scale);
    TextInk ink;
    for (const PrintLine& r : rows)
        for (const PrintLine& c : cols)
            PrintCell(painter, sheet, r.index, c.index, QRectF(c.pos, r.pos, c.size, r.size), setup.printGridLines,
                      ink);
    painter.restore();
}

} // namespace

void ApplyPageSetup(QPrinter& printer, const PageSetup& setup)
{
    // The paper size is given upright and the orientation turns it, while PrintSheet swaps the
    // sides of its own copy for landscape.
    const QSizeF paper = PaperSizeTwips(setup.paperSize) / PrintTwipsPerInch;
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Inch),
                                      setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

int PrintSheet(const Sheet& sheet, QPrinter& printer)
{
    const PageSetup& setup = sheet.pageSetup();
    ApplyPageSetup(printer, setup);
    const Pagination pagination = Paginate(sheet);
    QPainter painter;
    if (!painter.begin(&printer))
        throw Error(ErrFileUnwritable, QStringLiteral("The printer %1 cannot print").arg(printer.printerName()));
    QSizeF paper = PaperSizeTwips(setup.paperSize);
    if (setup.landscape)
        paper.transpose();
    // At 1200 dots per inch the factor is 0.8333, so 1440 twips span 1200 dots.
    const double dots = printer.resolution() / PrintTwipsPerInch;
    painter.scale(dots, dots);
    HeaderFooterContext context;
    context.pages = int(pagination.pages.size());
    context.now = QDateTime::currentDateTime();
    context.fileName = QFileInfo(sheet.workbook().fileName()).fileName();
    context.sheetName = sheet.name();
    context.settings = sheet.workbook().formatSettings();
    for (size_t i = 0; i < pagination.pages.size(); ++i) {
        // begin has already opened the first page; a new one is asked for between pages, so no
        // blank page follows the last.
        if (i > 0)
            printer.newPage();
        context.page = pagination.pages[i].number;
        PrintPage(painter, sheet, pagination, pagination.pages[i], paper, context);
    }
    painter.end();
    return int(pagination.pages.size());
}

void PreviewSheet(const Sheet& sheet, QWidget* parent, const std::function<void(QDialog&)>& run,
                  const std::function<void(QPrinter&)>& failed)
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPageSetup(printer, sheet.pageSetup());
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&sheet, &failed](QPrinter* target) {
        // The Error is caught here because exceptions must not travel through Qt's signal
        // delivery.
        try {
            PrintSheet(sheet, *target);
        } catch (const Error&) {
            if (failed)
                failed(*target);
        }
    });
    // The dialog lives in this function's frame, so run has to be finished with it before
    // returning.
    if (run)
        run(dialog);
    else
        dialog.exec();
}

} // namespace sheet
