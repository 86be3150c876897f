/*
 * Prints a table of texts on a printer or into a PDF file, split into pages that each open with
 * the headings. PrintTable sets up the printer, shows the print dialog unless a PDF path is set,
 * and then measures, paginates and draws in the printer's own pixels. Column widths come from the
 * whole table, so the columns line up from page to page. The shared Globals choose between dialog
 * and PDF and can replace the system's list of printers.
 */
#include "platform/printing/Printing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace printing {

namespace {

constexpr double PrintMarginMillimetres = 10;
constexpr int PrintFontPoints = 8;
constexpr int PrintCellPadding = 4; // device pixels between two columns

// The width of each column: its widest text, scaled down together to fit `available`.
std::vector<int> PrintColumnWidths(const std::vector<QStringList>& rows, const QFontMetrics& metrics, int available)
{
    std::vector<int> widths;
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Rows may differ in length; the list grows to the longest one.
            if (std::size_t(c) >= widths.size())
                widths.resize(std::size_t(c) + 1, 0);
            widths[std::size_t(c)] =
                std::max(widths[std::size_t(c)], metrics.horizontalAdvance(row[c]) + PrintCellPadding);
        }
    int total = 0;
    for (int width : widths)
        total += width;
    // Integer division rounds down, so the scaled widths never add up to more than the space: 300
    // and 100 in 200 become 150 and 50. The 64-bit product keeps large pixel counts from
    // overflowing.
    if (total > available && total > 0)
        for (int& width : widths)
            width = int(qint64(width) * available / total);
    return widths;
}

} // namespace

Globals& G()
{
    static Globals globals;
    return globals;
}

void ResetGlobals()
{
    G() = Globals();
}

std::vector<std::vector<QStringList>> PaginateRows(const std::vector<QStringList>& rows, int rowsPerPage)
{
    std::vector<std::vector<QStringList>> pages;
    if (rows.empty())
        return pages;
    // The headings open every page.
    const int bodyPerPage = std::max(rowsPerPage - 1, 1);
    // Row 0 is the headings, so the body starts at 1; the empty check still gives headings alone
    // one page. Six rows at three per page put rows 1-2, 3-4 and 5 on three pages.
    for (std::size_t next = 1; next < rows.size() || pages.empty(); next += std::size_t(bodyPerPage)) {
        std::vector<QStringList> page{rows.front()};
        for (std::size_t r = next; r < std::min(rows.size(), next + std::size_t(bodyPerPage)); ++r)
            page.push_back(rows[r]);
        pages.push_back(std::move(page));
    }
    return pages;
}

int PrintTable(const PrintedTable& table, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(table.Title);
    printer.setPageOrientation(table.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(
        QMarginsF(PrintMarginMillimetres, PrintMarginMillimetres, PrintMarginMillimetres, PrintMarginMillimetres),
        QPageLayout::Millimeter);
    if (!G().OutputPdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(G().OutputPdf);
    } else {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(PrintFontPoints);
    painter.setFont(font);
    // Measured for the printer, not the screen, to match the pixels of the page rectangle.
    const QFontMetrics metrics(font, &printer);
    // Read after the dialog, where the user may have changed the paper.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    const int rowsPerPage = std::max(page.height() / lineHeight - 2, 2); // the header and a blank line
    const std::vector<int> widths = PrintColumnWidths(table.Rows, metrics, page.width());
    const std::vector<std::vector<QStringList>> pages = PaginateRows(table.Rows, rowsPerPage);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Starting the painter has already opened the first page.
        if (p > 0)
            printer.newPage();
        painter.drawText(QRect(0, 0, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, table.Header);
        int y = 2 * lineHeight;
        for (const QStringList& row : pages[p]) {
            int x = 0;
            for (qsizetype c = 0; c < row.size(); ++c) {
                const int width = widths[std::size_t(c)];
                // Leaving the padding out of the rectangle keeps a gap before the next column;
                // text still too wide ends in an ellipsis.
                painter.drawText(QRect(x, y, width - PrintCellPadding, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 metrics.elidedText(row[c], Qt::ElideRight, width - PrintCellPadding));
                x += width;
            }
            y += lineHeight;
        }
    }
    painter.end();
    return int(pages.size());
}

QStringList InstalledPrinterNames()
{
    return G().PrinterNames ? G().PrinterNames() : QPrinterInfo::availablePrinterNames();
}

} // namespace printing
