// Pagination of a sheet for printing: which rows and columns go on which page, at which
// scale, and the header and footer texts. Works in twips, without a printer.
#pragma once

#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/References.h"
#include "platform/sheet/SheetObjects.h"

#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <vector>

namespace sheet {

class Sheet;

// Paper of a paper code (9 A4, 1 Letter, 5 Legal, 8 A3, 11 A5; others A4), portrait, in twips.
QSizeF PaperSizeTwips(int paperSize);
// The part of the page the cells may use: paper (turned in landscape) less the margins.
QSizeF PrintableSizeTwips(const PageSetup& setup);

struct LineBand {
    int first = 0;
    int last = 0;
    bool operator==(const LineBand&) const = default;
};

struct SheetPage {
    int number = 0;     // as printed: from the setup's first page number
    LineBand rows;      // body rows
    LineBand cols;      // body columns
    LineBand titleRows; // repeated above the body; first 0 when none on this page
    LineBand titleCols; // repeated left of the body
};

struct Pagination {
    Range area;                     // what is printed; row1 0 when nothing
    double scale = 1;               // applied to row heights and column widths
    std::vector<LineBand> rowBands; // rows of each page, top to bottom
    std::vector<LineBand> colBands; // columns of each page, left to right
    std::vector<SheetPage> pages;   // in printing order
};

// The pages of a sheet for its page setup on a printable area of `printable` twips: the
// print area (else the used range) within the sheet's row and column counts, cut at the
// manual breaks and where the page is full; title rows and columns repeat on pages that
// start past them. Fit to pages shrinks the scale (not below 10%) and ignores manual breaks.
Pagination Paginate(const Sheet& sheet, const QSizeF& printable);
Pagination Paginate(const Sheet& sheet); // on the setup's paper and margins

// The three sections of a header or footer, codes replaced.
struct HeaderFooterText {
    QString left, center, right;
};
struct HeaderFooterContext {
    int page = 1;
    int pages = 1;
    QDateTime now;
    QString fileName;  // &F
    QString sheetName; // &A
    FormatSettings settings;
};
// Codes: &L &C &R start a section (text before any goes to the centre), &P page, &N pages,
// &D date, &T time, &F file, &A sheet, && an ampersand; font codes (&B &I &U &S &"font" &12)
// are dropped.
HeaderFooterText ExpandHeaderFooter(const QString& codes, const HeaderFooterContext& context);

} // namespace sheet
