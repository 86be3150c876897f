// Formula set files (.PFM): a whole minute column layout as a text file of
// 1,535 lines, one value a line, in sections A to J.
#pragma once

#include "estimate/columns/DefinerWork.h"

#include <QString>

namespace columns {

// Writes the layout, replacing the file through a temporary name; false with
// the error number and description in `error` on failure.
struct FormulaSetError {
    int Number = 0;
    QString Description;
};
bool WriteFormulaSet(const QString& path, const DefinerWork& work, FormulaSetError& error);

struct FormulaSetRead {
    bool LayoutFlag = false;         // the file carries sections D to J
    bool DroppedKindColumns = false; // kind columns read for the nomenclature, left out
};

// Reads a file into `work`. Sections A to C must be whole and every number in
// range; sections D to J may be cut short (what is missing reads as 0 or
// empty). Any fault leaves `work` as it was and answers false with `error`.
// For the nomenclature (`work.WereFromNoms`) the kind columns are read but
// left empty. Members the format does not carry keep their values.
bool ReadFormulaSet(const QString& path, DefinerWork& work, FormulaSetRead& read, FormulaSetError& error);

} // namespace columns
