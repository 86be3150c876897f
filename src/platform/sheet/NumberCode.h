// Formulas of plain arithmetic (cells and constants with + - * / ^, comparisons in IF, SUM,
// ROUND) run over doubles, without the values and operands of the evaluator. A run gives
// up as soon as it meets anything else (a text, a boolean, an error, a division by zero, a
// number out of range); the evaluator then calculates the formula as usual, so that every
// result is the one it gives.
#pragma once

#include "platform/sheet/Formula.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sheet {

struct FormulaCell;
class Workbook;

struct NumberCode {
    enum class Kind : std::uint8_t {
        Const,    // push `number`
        Cell,     // push the number of the one cell of reference `arg`
        SumStart, // push 0
        SumRange, // add the numbers of the cells of reference `arg` to the top
        SumValue, // pop a number and add it to the top
        Add,
        Sub,
        Mul,
        Div,
        Pow,
        Neg,
        Percent,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        Round,      // pop the digits, round the top
        JumpIfZero, // pop; when 0 go on at step `arg`
        Jump,       // go on at step `arg`
    };
    struct Step {
        Kind kind = Kind::Const;
        std::int32_t arg = 0;
        double number = 0;
    };
    static constexpr int MaxDepth = 32;
    std::vector<Step> steps;
};

// Makes the code of `formula` and keeps it there.
const NumberCode* MakeNumberCode(const CompiledFormula& formula);

// The code for `formula`, made once and kept with it; null when it is not plain arithmetic.
inline const NumberCode* NumberCodeOf(const CompiledFormula& formula)
{
    return formula.numberCodeMade ? formula.numberCode.get() : MakeNumberCode(formula);
}

// Runs the code of formula `f` (NumberCodeOf) in `workbook`; false when it gave up.
bool RunNumberCode(const NumberCode& code, Workbook& workbook, const FormulaCell& f, double& result);

} // namespace sheet
