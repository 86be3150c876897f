// A cell as stored in a sheet: its value (a constant, or the cached result of its
// formula), its formula when it has one, and the index of its format.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/Value.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace sheet {

class Sheet;

// The numbers of the long range a SUM reads, kept between recalculations so that the
// cells changed inside the range are patched in instead of the whole range read again.
struct RangeNumbers {
    std::vector<double> numbers; // row by row: a number as is, NaN for an error, 0 for anything else
    int errors = 0;
    std::vector<std::pair<int, int>> changed; // (row, col) changed since
};

// A formula placed in a cell; it knows where it sits so the recalculation can find it.
struct FormulaCell {
    std::shared_ptr<const CompiledFormula> code;
    QString text; // as written, without "="
    Sheet* sheet = nullptr;
    int row = 0;
    int col = 0;
    // recalculation state
    std::uint32_t visit = 0; // pass stamp of the ordering walk
    std::uint8_t walk = 0;   // 1 on the walk's stack, 2 ordered
    bool dirty = false;
    bool inProgress = false;
    std::unique_ptr<RangeNumbers> sums; // a SUM of one long range, between incremental passes
};

struct Cell {
    int col = 0;
    std::uint32_t format = 0;
    Value value;
    std::unique_ptr<FormulaCell> formula;

    bool hasFormula() const { return formula != nullptr; }
};

} // namespace sheet
