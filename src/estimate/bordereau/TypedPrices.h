// The price branch of the typed values: forced prices, selling prices and
// coefficients of a leaf, and a price spread over the leaves of a parent.
#pragma once

#include "estimate/bordereau/PricingWindow.h"

#include <QString>

#include <optional>

namespace bordereau {

constexpr int TaskSheetNumber = 1, BordereauSheetNumber = 2, FirstTaskSheetRow = 3;

// The cell of a typed value.
struct TypedCell {
    int sheet = 0; // TaskSheetNumber or BordereauSheetNumber
    int row = 0;   // on that sheet
    int col = 0;
    int taskRow = 0; // the task's row on the task sheet
};

// Puts the task records on the task of a task-sheet row; false when it is not found.
bool SeekTaskOfRow(PricingWindow& w, int taskRow);

// The task-sheet row of the task on the active row: on the bordereau, the
// first row of the task's block (a description's continuation rows have no key).
int ActiveTaskRow(sheet::Workbook& book);

// A number written with `decimals` decimals and the decimal separator.
QString TypedNumberText(double value, int decimals);

// Stores a price typed into E to I; `empty` when the cell was emptied or the
// text was no number. Sets `text` (the cell's content) and `cancel` (parent
// rows); returns the number handed to the linked rows when a price was stored.
std::optional<double> StoreTypedPrice(PricingWindow& w, const TypedCell& cell, double number, bool empty, QString& text,
                                      int& cancel);

// Releases what column `col` (E to I) holds forced in every leaf of the branch under the
// parent task-sheet row, then recalculates all tasks once; the estimate windows are
// disabled meanwhile.
void ReleaseBranchLeaves(PricingWindow& w, int parentRow, int col);

} // namespace bordereau
