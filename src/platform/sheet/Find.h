// Find and replace in the cells of a sheet, and formulas entered again from their texts.
#pragma once

#include "platform/sheet/References.h"

#include <QString>

#include <optional>

namespace sheet {

class Sheet;
class Workbook;

struct FindOptions {
    bool inFormulas = true; // look in what an edit shows ("=formula", constants as typed), else in texts shown
    bool wholeCell = false; // the whole text, else any part of it
    bool matchCase = false;
    bool byColumns = false; // search order: down each column, else along each row
    Range within;           // row1 0: the whole sheet
};

// The next cell after (row, col) in the search order whose text holds `what`, going round the
// area once (the start cell last); nothing when no cell does. Cells with nothing to show are skipped.
std::optional<CellRef> FindNext(const Sheet& sheet, const QString& what, int row, int col, const FindOptions& options);
// Replaces `what` by `with` in the text an edit of the cell shows (formulas and constants), and
// enters the result as typed; answers false when the cell does not match, may not be changed
// (protection) or refuses the new text. `options.inFormulas` does not apply.
bool ReplaceInCell(Sheet& sheet, int row, int col, const QString& what, const QString& with,
                   const FindOptions& options);
// ReplaceInCell over every cell of the area; answers how many changed.
int ReplaceAll(Sheet& sheet, const QString& what, const QString& with, const FindOptions& options);

// Enters every formula again from its text, as if typed (after names or sheets changed), then
// recalculates when the workbook calculates automatically; answers how many were entered.
int ReenterFormulas(Sheet& sheet);
int ReenterFormulas(Workbook& workbook);

} // namespace sheet
