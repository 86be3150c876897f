// The streamed rows of the article form framed by thin outline and vertical lines:
// every cell of columns A to the frame's last column shows thin left and right
// borders, the frame's last row a thin bottom edge; horizontal lines inside are the
// cells' own. Written cells take the frame into their format. The empty cells of a
// row with horizontal lines of its own (a total row, the last row) get a framed blank
// when the row is done; the other rows are framed by a range format over them, an
// always-true conditional format, kept off the rows with horizontal lines because
// some programs let a conditional border replace all four lines of a cell. Rows go
// in ascending order, as a constant-memory file wants them.
#pragma once

#include <xlsxwriter.h>

#include <array>
#include <bitset>
#include <string>

namespace groups {

// What the export sets on a cell of the article form besides its value.
enum class CellLook { Plain, Bold, Total, TotalLabel, Count };

class FramedRows {
public:
    static constexpr lxw_col_t MaxColumns = 256;

    // Rows from `firstRow` (1-based) on, columns A to `lastCol` (from 0).
    FramedRows(lxw_workbook* book, lxw_worksheet* ws, int firstRow, lxw_col_t lastCol);

    // The format of the cell written at `row`, `col` with `look`: framed inside the columns.
    lxw_format* Cell(int row, lxw_col_t col, CellLook look);
    // The frame's last row, given before any of its cells is written.
    void SetLastRow(int row) { lastRow_ = row; }
    // The empty cells of the rows left, to the last row.
    void Finish();

private:
    enum Edge { Unframed, Sides, SidesAndBottom, EdgeCount };

    lxw_format* Format(CellLook look, Edge edge);
    // Frames the empty cells of the current row and of the whole rows before `row`.
    void CompleteRowsBefore(int row);
    void CompleteRow();
    // The rows from `plainFrom_` to `last` into the range format.
    void AddPlainRows(int last);
    void WriteRangeFormat();

    lxw_workbook* book_;
    lxw_worksheet* ws_;
    lxw_col_t lastCol_;
    int row_;         // the row being written
    int lastRow_ = 0; // 0 until known
    std::bitset<MaxColumns> written_;
    bool ruled_ = false;              // the row being written has horizontal lines of its own
    int plainFrom_ = 0;               // the first of the rows without them not yet in a range, 0 when none
    std::string ranges_;              // the ranges of the next range format, space-separated
    std::array<int, 2> firstRange_{}; // its first range's rows
    std::array<std::array<lxw_format*, EdgeCount>, std::size_t(CellLook::Count)> formats_{}; // made when first used
};

} // namespace groups
