// The review sheet of a scribe exchange file: its layout, the level codes made
// numbers, the blocks of rows that may be left out of the import and the
// marks of the rows that are. Rows start at 2 (row 1 holds the headers).
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QString>

#include <optional>

namespace sheet {
class Sheet;
class Workbook;
}

namespace scribe {

// Columns of the review sheet.
constexpr int ReviewLevelCol = 1;       // A: the level of a heading row, hidden
constexpr int ReviewFirstLevelCol = 2;  // B..J: level d lives in column d + 2
constexpr int ReviewLastLevelCol = 10;
constexpr int ReviewShownCols = 14;     // A..N: the level columns, reference, label, unit, quantity
constexpr int ReviewExcludedCol = 20;   // T: "M" on a row imported as a minute line, not a task
constexpr int ReviewBlockCol = 21;      // U: "X" on a row of a block that may be left out

constexpr sheet::Color ExcludedFill = 0x0000FF;   // red
constexpr sheet::Color IncludableFill = 0xA0A0A0; // grey
constexpr sheet::Color StructureFill = 0xC0C0C0;  // light grey
constexpr sheet::Color HeaderFill = 0xC0FFC0;     // light green

// Reads a scribe exchange file or a reviewed workbook into `workbook`, the
// format told by the content: the program's own workbooks, .xlsx or .xls
// (converted). Throws sheet::Error.
void ReadScribeWorkbook(sheet::Workbook& workbook, const QString& path);

// The scribe file's columns (level code, reference, label, unit, quantity) laid
// out as the review sheet: headers, borders, widths, the nine level columns
// inserted before the reference, everything locked and protected, column A hidden.
void LayOutReviewSheet(sheet::Sheet& sheet);

// Level codes "O" and one digit in column A become that digit as a number; any
// other code stays as it is (a heading row of level 0).
void ConvertLevelCodes(sheet::Sheet& sheet);

// The level of a row: the first positive number of its columns A to J, 0 when none.
int ReviewRowLevel(const sheet::Sheet& sheet, int row);

// Where a structure pass failed: the row it was handling and its inner counter.
struct PassFailure {
    int row = 0;
    int counter = 0;
};

// Works out the blocks that may be left out and marks them, excluded when
// `exclude`, else included. The marks made before a failure stay.
std::optional<PassFailure> RunStructurePass(sheet::Sheet& sheet, bool exclude);

// Excludes (or includes again) the block of rows around `row`: false when the
// row lies in no block, and nothing changes.
bool MarkBlock(sheet::Sheet& sheet, int row, bool exclude);

// The fill of a cell as the review paints it.
void PaintReviewCell(sheet::Sheet& sheet, int row, int col, sheet::Color color);

} // namespace scribe
