// Cell addresses and ranges in A1 notation. Rows and columns count from 1.
#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace sheet {

constexpr int MaxRows = 1048576;
constexpr int MaxCols = 256;

struct CellRef {
    int row = 0;
    int col = 0;
    bool operator==(const CellRef&) const = default;
    bool isValid() const { return row >= 1 && row <= MaxRows && col >= 1 && col <= MaxCols; }
};

struct Range {
    int row1 = 0;
    int col1 = 0;
    int row2 = 0;
    int col2 = 0;

    static Range cell(int row, int col) { return {row, col, row, col}; }
    static Range wholeSheet() { return {1, 1, MaxRows, MaxCols}; }
    static Range rows(int first, int last) { return {first, 1, last, MaxCols}; }
    static Range cols(int first, int last) { return {1, first, MaxRows, last}; }

    bool operator==(const Range&) const = default;
    bool isValid() const
    {
        return row1 >= 1 && col1 >= 1 && row2 <= MaxRows && col2 <= MaxCols && row1 <= row2 && col1 <= col2;
    }
    bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
    bool contains(const Range& r) const { return contains(r.row1, r.col1) && contains(r.row2, r.col2); }
    bool intersects(const Range& r) const
    {
        return r.row1 <= row2 && r.row2 >= row1 && r.col1 <= col2 && r.col2 >= col1;
    }
    Range intersected(const Range& r) const
    {
        return {std::max(row1, r.row1), std::max(col1, r.col1), std::min(row2, r.row2), std::min(col2, r.col2)};
    }
    Range united(const Range& r) const
    {
        return {std::min(row1, r.row1), std::min(col1, r.col1), std::max(row2, r.row2), std::max(col2, r.col2)};
    }
    Range normalized() const
    {
        return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
    }
    int rowCount() const { return row2 - row1 + 1; }
    int colCount() const { return col2 - col1 + 1; }
    bool isWholeRows() const { return col1 == 1 && col2 == MaxCols; }
    bool isWholeCols() const { return row1 == 1 && row2 == MaxRows; }
};

// "A".."IV" for 1..256; empty outside.
QString ColumnName(int col);
// 1..256 for "A".."IV" (any case); 0 when not a column name.
int ColumnNumber(QStringView letters);
// "B3", "$B$3" ...
QString CellName(int row, int col, bool absRow = false, bool absCol = false);
// "B3", "B3:C5", "A:C" (whole columns), "2:4" (whole rows), "A1:IV1048576" never shortened otherwise.
QString RangeText(const Range& range);
// Parses "B3", "$B$3:C5", "A:C", "2:4" (no sheet name); nothing when malformed or out of bounds.
std::optional<Range> ParseRange(QStringView text);

// Failure numbers of the spreadsheet engine, carried by sheet::Error.
enum ErrorNumber {
    ErrBadFormula = 20001,     // formula text cannot be parsed
    ErrBadReference = 20002,   // row, column or range out of bounds
    ErrBadSheet = 20003,       // no such sheet, or an invalid or duplicate sheet name
    ErrBadName = 20004,        // invalid defined name
    ErrBadArgument = 20005,    // any other invalid argument
    ErrFileNotFound = 20010,   // the file to read does not exist
    ErrFileUnreadable = 20011, // the file cannot be read or is not in the expected format
    ErrFileUnwritable = 20012, // the file cannot be written
    ErrFileTooNew = 20013,     // the file was written by a newer version of the format
    ErrNoConverter = 20014,    // the program converting the file (LibreOffice for .xls) is missing
    ErrLastSheet = 20020,      // a workbook keeps at least one sheet
    ErrProtected = 20021,      // the operation would change locked cells of a protected sheet
    ErrNotANumber = 20022,     // a text typed into a cell whose format shows only numbers
};

class Error : public std::runtime_error {
public:
    Error(int number, const QString& message) : std::runtime_error(message.toStdString()), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

} // namespace sheet
