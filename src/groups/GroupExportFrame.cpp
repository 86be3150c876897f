/*
 * Hands out the format for each cell the export writes and frames the cells it leaves empty.
 * Moving to a later row in Cell closes the rows before it: rows with lines of their own get framed
 * blanks at once, runs of plain rows are gathered as ranges. Finish closes what is left and writes
 * the last ranges, so it has to come after the last cell.
 */
#include "groups/GroupExportFrame.h"

#include <algorithm>

namespace groups {

namespace {

// The writer library takes lists of ranges shorter than this.
constexpr std::size_t MaxRangesLength = 2080;

} // namespace

// The column is capped at 255 because written_ has one bit for each of 256 columns.
FramedRows::FramedRows(lxw_workbook* book, lxw_worksheet* ws, int firstRow, lxw_col_t lastCol)
    : book_(book), ws_(ws), lastCol_(std::min<lxw_col_t>(lastCol, MaxColumns - 1)), row_(firstRow)
{
}

// Earlier rows are completed before the new row's first cell is written, since the writer cannot
// go back. A cell beyond the frame's columns, even a total, does not make its row a ruled one.
lxw_format* FramedRows::Cell(int row, lxw_col_t col, CellLook look)
{
    if (row > row_)
        CompleteRowsBefore(row);
    if (row < row_ || col > lastCol_)
        return Format(look, Unframed);
    written_.set(col);
    ruled_ = ruled_ || look == CellLook::Total || look == CellLook::TotalLabel;
    return Format(look, row == lastRow_ ? SidesAndBottom : Sides);
}

// Needs SetLastRow before it: with lastRow_ at 0 no row is completed here.
void FramedRows::Finish()
{
    if (lastRow_ >= row_)
        CompleteRowsBefore(lastRow_ + 1);
    if (!ranges_.empty())
        WriteRangeFormat();
}

lxw_format* FramedRows::Format(CellLook look, Edge edge)
{
    lxw_format*& made = formats_[std::size_t(look)][edge];
    if (made || (look == CellLook::Plain && edge == Unframed))
        return made; // a plain cell outside the frame keeps the file's default
    made = workbook_add_format(book_);
    if (look != CellLook::Plain)
        format_set_bold(made);
    if (look == CellLook::Total || look == CellLook::TotalLabel) {
        format_set_top(made, LXW_BORDER_HAIR);
        format_set_bottom(made, LXW_BORDER_THIN);
    }
    if (look == CellLook::TotalLabel) {
        format_set_align(made, LXW_ALIGN_RIGHT);
        format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
    }
    if (edge != Unframed) {
        format_set_left(made, LXW_BORDER_THIN);
        format_set_right(made, LXW_BORDER_THIN);
    }
    if (edge == SidesAndBottom)
        format_set_bottom(made, LXW_BORDER_THIN);
    return made;
}

void FramedRows::CompleteRowsBefore(int row)
{
    // With rows 10 to 14 plain and 15 a total, plainFrom_ stays 10 until row 15 closes the run as
    // 10 to 14 and gets its own blanks. Rows past the last one are passed over unframed.
    for (; row_ < row; ++row_) {
        if (lastRow_ == 0 || row_ <= lastRow_) {
            if (ruled_ || row_ == lastRow_) {
                if (plainFrom_ != 0)
                    AddPlainRows(row_ - 1);
                CompleteRow();
            } else if (plainFrom_ == 0) {
                plainFrom_ = row_;
            }
        }
        written_.reset();
        ruled_ = false;
    }
}

void FramedRows::CompleteRow()
{
    lxw_format* blank = Format(CellLook::Plain, row_ == lastRow_ ? SidesAndBottom : Sides);
    const auto row = lxw_row_t(row_ - 1);
    // Written cells are skipped, as a blank would replace their value.
    for (lxw_col_t col = 0; col <= lastCol_; ++col)
        if (!written_.test(col))
            worksheet_write_blank(ws_, row, col, blank);
}

void FramedRows::AddPlainRows(int last)
{
    char range[LXW_MAX_CELL_RANGE_LENGTH];
    lxw_rowcol_to_range(range, lxw_row_t(plainFrom_ - 1), 0, lxw_row_t(last - 1), lastCol_);
    // The list, a space and the new range must stay below the limit together; otherwise the list
    // is written out and a new one begun.
    if (!ranges_.empty() && ranges_.size() + 1 + std::char_traits<char>::length(range) >= MaxRangesLength)
        WriteRangeFormat();
    // The library call wants the rows of the first range besides the whole list.
    if (ranges_.empty())
        firstRange_ = {plainFrom_, last};
    else
        ranges_ += ' ';
    ranges_ += range;
    plainFrom_ = 0;
}

void FramedRows::WriteRangeFormat()
{
    lxw_conditional_format always{};
    always.type = LXW_CONDITIONAL_TYPE_FORMULA;
    always.value_string = const_cast<char*>("TRUE");
    always.format = Format(CellLook::Plain, Sides);
    always.multi_range = ranges_.data();
    worksheet_conditional_format_range(ws_, lxw_row_t(firstRange_[0] - 1), 0, lxw_row_t(firstRange_[1] - 1), lastCol_,
                                       &always);
    ranges_.clear();
}

} // namespace groups
