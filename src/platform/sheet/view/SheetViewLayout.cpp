/*
 * Turns a sheet's row heights, column widths, frozen counts and scroll position into pixel bands,
 * and answers position questions from them. update has to run first: it stores the sheet pointer,
 * the scale and the pane origins that the other methods read, so the sheet must stay alive as long
 * as the layout is queried. The band lists hold lines that start inside the area; hit tests search
 * just those, while rowTop and colLeft also add up sizes for lines outside them. Rows and columns
 * are handled by mirrored code, so a change to one side usually needs its twin.
 */
#include "platform/sheet/view/SheetViewLayout.h"

#include "platform/sheet/Sheet.h"

#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

int Scaled(int twips, double scale)
{
    // A line with some height keeps at least one pixel: 5 twips at a scale of 1/15 round to 0 and
    // become 1. Zero or less gives 0, which LayOut takes as hidden.
    return twips > 0 ? std::max(1, int(std::lround(twips * scale))) : 0;
}

// Lays out the frozen lines 1..`frozen` from `begin`, then the scrolled ones from `scrollStart`
// on, starting with `start`, as far as `extent`.
template <class SizeOf>
void LayOut(std::vector<Band>& bands, int begin, int frozen, int scrollStart, int start, int max, int extent,
            SizeOf sizeOf)
{
    bands.clear();
    int pos = begin;
    // Testing a line's start lets the last band run past the extent, which is why fullRowsShown
    // checks the end as well. Lines of size 0 get no band, so hidden ones leave no gap.
    for (int i = 1; i <= frozen && pos < extent; ++i)
        if (const int size = sizeOf(i); size > 0) {
            bands.push_back({i, pos, size});
            pos += size;
        }
    pos = scrollStart;
    for (int i = start; i <= max && pos < extent; ++i)
        if (const int size = sizeOf(i); size > 0) {
            bands.push_back({i, pos, size});
            pos += size;
        }
}

const Band* BandAt(const std::vector<Band>& bands, int pos)
{
    // Bands are half-open: with bands of size 20 at 20 and 40, pixel 40 belongs to the second.
    for (const Band& b : bands)
        if (pos >= b.pos && pos < b.pos + b.size)
            return &b;
    return nullptr;
}

} // namespace

void ViewLayout::update(const Sheet& sheet, QSize area, int headerWidth, int headerHeight, double pixelsPerTwip)
{
    sheet_ = &sheet;
    area_ = area;
    headerWidth_ = headerWidth;
    headerHeight_ = headerHeight;
    scale_ = pixelsPerTwip;
    // Stopping one short of the maximum leaves at least one line for the scrolled pane.
    frozenRows_ = std::clamp(sheet.frozenRows(), 0, MaxRows - 1);
    frozenCols_ = std::clamp(sheet.frozenCols(), 0, MaxCols - 1);
    topRow_ = std::max(sheet.topRow(), frozenRows_ + 1);
    while (topRow_ < sheet.rowCount() && sheet.rowHidden(topRow_))
        ++topRow_;
    leftCol_ = std::max(sheet.leftCol(), frozenCols_ + 1);
    while (leftCol_ < sheet.colCount() && sheet.colHidden(leftCol_))
        ++leftCol_;

    // frozen lines past the area still push the scrolled panes away
    const auto extent = [](int begin, int count, auto sizeOf) {
        for (int i = 1; i <= count; ++i)
            begin += sizeOf(i);
        return begin;
    };
    const auto rowSizeOf = [this](int row) { return rowSize(row); };
    const auto colSizeOf = [this](int col) { return colSize(col); };
    scrollY_ = extent(headerHeight_, frozenRows_, rowSizeOf);
    scrollX_ = extent(headerWidth_, frozenCols_, colSizeOf);
    LayOut(rows_, headerHeight_, frozenRows_, scrollY_, topRow_, sheet.rowCount(), area.height(), rowSizeOf);
    LayOut(cols_, headerWidth_, frozenCols_, scrollX_, leftCol_, sheet.colCount(), area.width(), colSizeOf);
}

int ViewLayout::rowSize(int row) const
{
    return Scaled(sheet_->rowHeight(row), scale_);
}

int ViewLayout::colSize(int col) const
{
    return Scaled(sheet_->colWidth(col), scale_);
}

int ViewLayout::fullRowsShown() const
{
    int n = 0;
    for (const Band& b : rows_)
        if (b.index >= topRow_ && b.pos + b.size <= area_.height())
            ++n;
    return n;
}

int ViewLayout::fullColsShown() const
{
    int n = 0;
    for (const Band& b : cols_)
        if (b.index >= leftCol_ && b.pos + b.size <= area_.width())
            ++n;
    return n;
}

int ViewLayout::rowTop(int row) const
{
    for (const Band& b : rows_)
        if (b.index == row)
            return b.pos;
    if (row <= frozenRows_) {
        int y = headerHeight_;
        for (int r = 1; r < row; ++r)
            y += rowSize(r);
        return y;
    }
    // Above the scrolled pane the sizes are subtracted: with scrollY_ 40, topRow_ 10 and rows of
    // 20 pixels, row 8 stands at 0.
    if (row < topRow_) {
        int y = scrollY_;
        for (int r = row; r < topRow_; ++r)
            y -= rowSize(r);
        return y;
    }
    int y = scrollY_;
    int r = topRow_;
    // Starts from the nearest band before the row instead of from topRow_, which shortens the sum
    // for far rows. Hidden rows in between add 0, so the result is the same.
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
        if (it->index >= topRow_ && it->index < row) {
            y = it->pos + it->size;
            r = it->index + 1;
            break;
        }
    for (; r < row; ++r)
        y += rowSize(r);
    return y;
}

int ViewLayout::colLeft(int col) const
{
    for (const Band& b : cols_)
        if (b.index == col)
            return b.pos;
    if (col <= frozenCols_) {
        int x = headerWidth_;
        for (int c = 1; c < col; ++c)
            x += colSize(c);
        return x;
    }
    if (col < leftCol_) {
        int x = scrollX_;
        for (int c = col; c < leftCol_; ++c)
            x -= colSize(c);
        return x;
    }
    int x = scrollX_;
    for (int c = leftCol_; c < col; ++c)
        x += colSize(c);
    return x;
}

QRect ViewLayout::cellRect(int row1, int col1, int row2, int col2) const
{
    const int top = rowTop(row1);
    const int left = colLeft(col1);
    // The end comes from row2's own position, not from a sum starting at row1, so rows scrolled
    // away behind the frozen pane don't lengthen the rectangle.
    const int bottom = rowTop(row2) + rowSize(row2);
    const int right = colLeft(col2) + colSize(col2);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

int ViewLayout::rowAt(int y) const
{
    if (y < 0)
        return -1;
    if (y < headerHeight_)
        return 0;
    const Band* b = BandAt(rows_, y);
    return b ? b->index : -1;
}

int ViewLayout::colAt(int x) const
{
    if (x < 0)
        return -1;
    if (x < headerWidth_)
        return 0;
    const Band* b = BandAt(cols_, x);
    return b ? b->index : -1;
}

int ViewLayout::rowEdgeAt(int y, int slack) const
{
    // Where several edges lie within the slack, as with very thin lines, the first in screen order
    // wins.
    for (const Band& b : rows_)
        if (std::abs(b.pos + b.size - y) <= slack)
            return b.index;
    return 0;
}

int ViewLayout::colEdgeAt(int x, int slack) const
{
    for (const Band& b : cols_)
        if (std::abs(b.pos + b.size - x) <= slack)
            return b.index;
    return 0;
}

QRect ViewLayout::paneRectFor(int row, int col) const
{
    const int left = col <= frozenCols_ ? headerWidth_ : scrollX_;
    const int right = col <= frozenCols_ ? scrollX_ : area_.width();
    const int top = row <= frozenRows_ ? headerHeight_ : scrollY_;
    const int bottom = row <= frozenRows_ ? scrollY_ : area_.height();
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace sheet
