// Per-sheet settings kept beside the cells: row and column lines, selection, print
// settings and drawing objects.
#pragma once

#include "platform/sheet/CellFormat.h"
#include "platform/sheet/References.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace sheet {

// One row or column: size in twips (-1 the sheet's default), hidden flag, the format of
// its empty cells (-1 none) and a heading text replacing "A" or "1" (empty: standard).
struct LineInfo {
    int size = -1;
    bool hidden = false;
    int format = -1;
    QString heading;
    bool operator==(const LineInfo&) const = default;
    bool isDefault() const { return *this == LineInfo{}; }
};

// A row's or column's number as the key of its settings. A row or column edit shifts the
// numbers from the edit on in place: that keeps their order, so no node moves.
struct LineKey {
    // implicit both ways: the key reads and compares as its number
    LineKey(int n) : number(n) {}
    operator int() const { return number; }
    mutable int number;
};

// The settings of the rows or columns that have some, by number.
using LineInfos = std::map<LineKey, LineInfo>;

struct Selection {
    std::vector<Range> areas{Range::cell(1, 1)};
    CellRef active{1, 1};
    bool operator==(const Selection&) const = default;
};

struct PageSetup {
    bool landscape = false;
    int paperSize = 9; // 9 A4, 1 Letter ... (the usual paper codes)
    double marginLeft = 0.75, marginRight = 0.75, marginTop = 1.0, marginBottom = 1.0; // inches
    double marginHeader = 0.5, marginFooter = 0.5;
    int scale = 100;                  // percent
    int fitWidth = 0, fitHeight = 0;  // pages; 0 with fitToPages false: use scale
    bool fitToPages = false;
    bool centerHorizontally = false, centerVertically = false;
    bool printGridLines = false, printHeadings = false, blackAndWhite = false;
    bool leftToRight = false; // page order: across then down
    int firstPageNumber = 1;
    QString header, footer;   // with the codes &P &N &D &T &F &A &L &C &R ...
    Range printArea;          // row1 0: none
    int titleRow1 = 0, titleRow2 = 0; // rows repeated on each page; 0 none
    int titleCol1 = 0, titleCol2 = 0;
    std::vector<int> rowBreaks; // a page starts at each of these rows
    std::vector<int> colBreaks;
    bool operator==(const PageSetup&) const = default;
};

// Drawn objects are placed in sheet units: x = c - 1 is the left edge of column c,
// y = r - 1 the top edge of row r (fractions go into the cell).
struct DrawingObject {
    enum class Kind {
        Line = 1,
        Rectangle = 2,
        Ellipse = 3,
        TextBox = 4,
        CheckBox = 5,
        ListBox = 6,
        Picture = 7,
        Chart = 8
    };
    enum class ChartType { Columns = 1, Lines = 2 };
    int id = 0;
    Kind kind = Kind::Rectangle;
    QString name;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;                // text box, check box caption, chart title
    Color lineColor = AutoColor;
    int lineStyle = 1;           // 0 none, 1 solid, 2 dash, 3 dot
    int lineWeight = 15;         // twips
    Color fillColor = AutoColor; // AutoColor: not filled
    int checked = 0;             // check box: 0 off, 1 on, 2 grey
    QStringList items;           // list box entries
    int selectedItem = 0;        // list box: 1.., 0 none
    QByteArray picture;          // image file bytes (PNG, JPEG ...)
    Range source;                // chart: its values, a series per column, a category per row
    ChartType chartType = ChartType::Columns;
    Font font;
    bool visible = true;
    bool operator==(const DrawingObject&) const = default;
};

} // namespace sheet
