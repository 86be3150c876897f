// The pages of the price-breakdown listing: a frame of 15000 x 10000 twips centred on A4
// landscape, the task block and column headings on every page, 34 rows a page, the task's
// totals row and the footer.
#pragma once

#include "printing/BreakdownValues.h"

#include <QDateTime>
#include <QString>

namespace printing {
class TwipsCanvas;
}

namespace reports {

constexpr int BreakdownRowsPerPage = 34;

// What every page of the listing shows besides the task.
struct BreakdownPageSettings {
    double AddOnPercent1 = 0;
    double AddOnPercent2 = 0;
    double MarkupPercent = 0;
    bool Banner = true; // the program's name above the frame
    QString SingleCur;
    QString MultipleCur;
    QDateTime Started; // the listing's start, in the footer
    QString FileName;  // the estimate's file, in the footer
};

// The task block of every page of a task.
struct BreakdownTaskHeader {
    QString Label;
    QString ThirdLines;
    QString Unit;
    double InternalQuantity = 0;
    double UnitPrice = 0;
};

// The first line of a row: what its text columns show.
struct BreakdownRowText {
    QString Description;
    QString Unit;
    double Quantity = 0;
    QString FreeField;
    bool Group = false;
};

// The frame's top-left corner on a page of that size, in twips.
double BreakdownFrameLeft(double pageWidth);
double BreakdownFrameTop(double pageHeight);
// The task's further text as the task block shows it: its first line, and "..." when it
// has one line only.
QString TaskBlockThirdLines(const QString& thirdLines);
// The estimate's file name, its last 57 characters after "..." when longer than 60.
QString FooterFileName(const QString& path);

// Draws the pages of the listing. A page is ended only when something follows it, so
// that the document ends on its last drawn page; each false means the printer failed.
class BreakdownPages {
public:
    BreakdownPages(printing::TwipsCanvas& canvas, const BreakdownPageSettings& settings);

    // A new page for the task; `page` is its number.
    bool StartTask(const BreakdownTaskHeader& header, int page);
    // One row; the 34th of a page ends it and draws the next one.
    bool AddRow(const BreakdownRowText& row, const BreakdownValues& values);
    // The totals row and its rule; the next task starts on a new page.
    void EndTask(const BreakdownValues& totals);
    // The page counter, increased at each page break inside a task.
    int Page() const { return page_; }

private:
    bool OpenPage();
    void DrawPage();
    void DrawFrame();
    void DrawTitles();
    void DrawHeadings();
    void DrawTaskBlock();
    void DrawFooter();
    void DrawValue(double value, std::size_t column, double y, bool total);
    // `text` at (x, y) of the frame; right-aligned on `right`.
    void Write(double x, double y, const QString& text);
    void WriteRight(double right, double y, const QString& text);
    void Rect(double x1, double y1, double x2, double y2);

    printing::TwipsCanvas& canvas_;
    BreakdownPageSettings settings_;
    BreakdownTaskHeader header_;
    double left_ = 0;
    double top_ = 0;
    int page_ = 0;
    int rowsOnPage_ = 0;
    bool pageEnded_ = false; // the next drawing starts a new page
    bool anyPage_ = false;
};

} // namespace reports
