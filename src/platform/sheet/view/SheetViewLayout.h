// Where the rows and columns of a sheet stand in a SheetView's cell area, in
// pixels: the heading bands, the frozen panes, the scrolled panes, and the
// other way round, the row and column under a point.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace sheet {

class Sheet;

// One row or column shown: its number, where it starts and its size in pixels.
struct Band {
    int index = 0;
    int pos = 0;
    int size = 0;
};

class ViewLayout {
public:
    // Lays the sheet out in an area of `area` pixels; heading sizes in pixels (0: not shown),
    // `pixelsPerTwip` the zoomed scale of row heights and column widths.
    void update(const Sheet& sheet, QSize area, int headerWidth, int headerHeight, double pixelsPerTwip);

    int headerWidth() const { return headerWidth_; }
    int headerHeight() const { return headerHeight_; }
    // Frozen rows and columns, and the first row and column of the scrolled panes.
    int frozenRows() const { return frozenRows_; }
    int frozenCols() const { return frozenCols_; }
    int topRow() const { return topRow_; }
    int leftCol() const { return leftCol_; }
    // Where the scrolled panes begin (just past the headings and the frozen panes).
    int scrollX() const { return scrollX_; }
    int scrollY() const { return scrollY_; }
    QSize area() const { return area_; }

    // Rows and columns shown, frozen ones first, in screen order.
    const std::vector<Band>& rows() const { return rows_; }
    const std::vector<Band>& cols() const { return cols_; }
    // Rows and columns wholly inside the area, past the frozen panes.
    int fullRowsShown() const;
    int fullColsShown() const;
    int lastRowShown() const { return rows_.empty() ? 0 : rows_.back().index; }
    int lastColShown() const { return cols_.empty() ? 0 : cols_.back().index; }

    // Size in pixels of a row or column (0 when hidden).
    int rowSize(int row) const;
    int colSize(int col) const;
    // Top of any row, left of any column, in the area's pixels (outside the area when
    // scrolled away: negative above or left of the scrolled panes).
    int rowTop(int row) const;
    int colLeft(int col) const;
    QRect cellRect(int row1, int col1, int row2, int col2) const;

    // The row (column) at a point: 0 on the heading band, -1 past the sheet's end.
    int rowAt(int y) const;
    int colAt(int x) const;
    // The row (column) whose lower (right) edge lies within `slack` pixels of the point, on
    // a heading; 0 when none.
    int rowEdgeAt(int y, int slack) const;
    int colEdgeAt(int x, int slack) const;

    // The frozen-pane or scrolled-pane rectangle that shows a cell.
    QRect paneRectFor(int row, int col) const;

private:
    const Sheet* sheet_ = nullptr;
    QSize area_;
    int headerWidth_ = 0;
    int headerHeight_ = 0;
    double scale_ = 1.0 / 15;
    int frozenRows_ = 0;
    int frozenCols_ = 0;
    int topRow_ = 1;
    int leftCol_ = 1;
    int scrollX_ = 0;
    int scrollY_ = 0;
    std::vector<Band> rows_;
    std::vector<Band> cols_;
};

} // namespace sheet
