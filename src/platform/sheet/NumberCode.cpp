#include "platform/sheet/NumberCode.h"

#include "platform/sheet/Functions.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <cmath>

namespace sheet {

namespace {

using Kind = NumberCode::Kind;

// Whether a reference names one cell wherever its formula sits: its corners alike, both
// absolute or both relative.
bool NamesOneCell(const CompiledRef& ref)
{
    return ref.r1 == ref.r2 && ref.c1 == ref.c2 && (ref.absFlags & 1) == (ref.absFlags >> 2 & 1) &&
           (ref.absFlags & 2) == (ref.absFlags >> 2 & 2);
}

// Writes the steps of an expression, each leaving one number on the stack; false for
// anything but plain arithmetic.
class Builder {
public:
    explicit Builder(const CompiledFormula& code) : code_(code) {}

    bool number(int index)
    {
        const Node& n = code_.nodes[size_t(index)];
        switch (n.op) {
        case Op::Number: return std::isfinite(n.number) && emit(Kind::Const, 1, 0, n.number);
        case Op::Ref: return NamesOneCell(code_.refs[size_t(n.index)]) && emit(Kind::Cell, 1, n.index);
        case Op::Pos: return number(kid(n, 0));
        case Op::Neg: return number(kid(n, 0)) && emit(Kind::Neg, 0);
        case Op::Percent: return number(kid(n, 0)) && emit(Kind::Percent, 0);
        case Op::Add: return binary(n, Kind::Add);
        case Op::Sub: return binary(n, Kind::Sub);
        case Op::Mul: return binary(n, Kind::Mul);
        case Op::Div: return binary(n, Kind::Div);
        case Op::Pow: return binary(n, Kind::Pow);
        case Op::Func: return function(n);
        default: return false;
        }
    }

    std::vector<NumberCode::Step> steps;

private:
    int kid(const Node& n, int i) const { return code_.kids[size_t(n.index) + size_t(i)]; }
    bool isMissing(const Node& n, int i) const { return code_.nodes[size_t(kid(n, i))].op == Op::Missing; }

    bool emit(Kind kind, int depthChange, int arg = 0, double number = 0)
    {
        depth_ += depthChange;
        if (depth_ > NumberCode::MaxDepth)
            return false;
        steps.push_back({kind, arg, number});
        return true;
    }
    bool binary(const Node& n, Kind kind) { return number(kid(n, 0)) && number(kid(n, 1)) && emit(kind, -1); }

    // A number whose test is whether it is not 0: a comparison gives 1 or 0.
    bool condition(int index)
    {
        static constexpr Kind kComparisons[] = {Kind::Eq, Kind::Ne, Kind::Lt, Kind::Le, Kind::Gt, Kind::Ge};
        const Node& n = code_.nodes[size_t(index)];
        if (n.op >= Op::Eq && n.op <= Op::Ge)
            return binary(n, kComparisons[int(n.op) - int(Op::Eq)]);
        return number(index);
    }

    bool function(const Node& n)
    {
        static const int ifId = FindFunction(u"IF");
        static const int roundId = FindFunction(u"ROUND");
        static const int sumId = FindFunction(u"SUM");
        for (int i = 0; i < n.argc; ++i)
            if (isMissing(n, i) && n.func != sumId)
                return false;
        if (n.func == ifId && n.argc == 3)
            return choice(n);
        if (n.func == roundId && n.argc == 2)
            return number(kid(n, 0)) && number(kid(n, 1)) && emit(Kind::Round, -1);
        if (n.func == sumId && n.argc >= 1)
            return sum(n);
        return false;
    }

    bool choice(const Node& n)
    {
        if (!condition(kid(n, 0)) || !emit(Kind::JumpIfZero, -1))
            return false;
        const size_t toElse = steps.size() - 1;
        if (!number(kid(n, 1)) || !emit(Kind::Jump, -1))
            return false;
        const size_t toEnd = steps.size() - 1;
        steps[toElse].arg = std::int32_t(steps.size());
        if (!number(kid(n, 2)))
            return false;
        steps[toEnd].arg = std::int32_t(steps.size());
        return true;
    }

    // References add their numbers only, other arguments their value; the sum in argument order.
    bool sum(const Node& n)
    {
        if (!emit(Kind::SumStart, 1))
            return false;
        for (int i = 0; i < n.argc; ++i) {
            const Node& arg = code_.nodes[size_t(kid(n, i))];
            if (arg.op == Op::Missing)
                continue;
            const bool added =
                arg.op == Op::Ref ? emit(Kind::SumRange, 0, arg.index) : number(kid(n, i)) && emit(Kind::SumValue, -1);
            if (!added)
                return false;
        }
        return true;
    }

    const CompiledFormula& code_;
    int depth_ = 0;
};

std::shared_ptr<const NumberCode> Make(const CompiledFormula& formula)
{
    Builder b(formula);
    if (!b.number(formula.root))
        return nullptr;
    auto code = std::make_shared<NumberCode>();
    code->steps = std::move(b.steps);
    return code;
}

// A value the code works with: a finite number, or an empty cell as 0.
bool Plain(const Value& v, double& out)
{
    if (v.isNumber()) {
        out = v.asNumber();
        return std::isfinite(out);
    }
    out = 0;
    return v.isEmpty();
}

// The value a formula reads through one of its references, brought up to date when it is a
// formula's (not looked at when `settled`, Workbook::referencesSettled, as the run started).
const Value& ValueRead(Workbook& wb, bool settled, Sheet* sheet, const Cell& cell)
{
    return cell.formula && !settled ? wb.valueForEvaluation(sheet, cell) : cell.value;
}

// The number of the cell a reference naming one cell (NamesOneCell) reads, as
// CompiledRef::resolve finds it; false when it falls outside the sheet or holds no plain number.
bool CellNumber(Workbook& wb, bool settled, const FormulaCell& f, const CompiledRef& ref, double& out)
{
    const int row = (ref.absFlags & 1) ? ref.r1 : f.codeRow + ref.r1;
    const int col = (ref.absFlags & 2) ? ref.c1 : f.codeCol + ref.c1;
    if (ref.bad || unsigned(row - 1) >= unsigned(MaxRows) || unsigned(col - 1) >= unsigned(MaxCols))
        return false;
    Sheet* s = ref.sheet ? ref.sheet : f.sheet;
    const Cell* cell = s->cellAt(row, col);
    if (!cell) {
        out = 0; // an empty cell, or none there, reads 0
        return true;
    }
    return Plain(ValueRead(wb, settled, s, *cell), out);
}

// Adds the numbers of the cells of a reference, row by row; texts and booleans count for
// nothing, an error gives up (once every cell is read, as the evaluator reads them).
bool AddNumbers(Workbook& wb, bool settled, const FormulaCell& f, const CompiledRef& ref, double& sum)
{
    Range r;
    if (!ref.resolve(f.codeRow, f.codeCol, r))
        return false;
    Sheet* s = ref.sheet ? ref.sheet : f.sheet;
    bool plain = true;
    double total = sum; // kept in a register, not in the stack the caller passed
    s->visitCells(r, [&](int, const Cell& cell) {
        const Value& v = ValueRead(wb, settled, s, cell);
        if (v.isNumber())
            total += v.asNumber();
        else if (v.isError())
            plain = false;
    });
    sum = total;
    return plain && std::isfinite(sum);
}

bool Compare(Kind kind, double x, double y)
{
    switch (kind) {
    case Kind::Eq: return x == y;
    case Kind::Ne: return x != y;
    case Kind::Lt: return x < y;
    case Kind::Le: return x <= y;
    case Kind::Gt: return x > y;
    default: return x >= y;
    }
}

// x op y for + - * / ^, false where the evaluator gives an error.
bool Arithmetic(Kind kind, double x, double y, double& out)
{
    switch (kind) {
    case Kind::Add: out = x + y; break;
    case Kind::Sub: out = x - y; break;
    case Kind::Mul: out = x * y; break;
    case Kind::Div:
        if (y == 0)
            return false;
        out = x / y;
        break;
    default:
        if (x == 0 && y <= 0)
            return false;
        out = std::pow(x, y);
        break;
    }
    return std::isfinite(out);
}

} // namespace

const NumberCode* MakeNumberCode(const CompiledFormula& formula)
{
    formula.numberCode = Make(formula);
    formula.numberCodeMade = true;
    return formula.numberCode.get();
}

bool RunNumberCode(const NumberCode& code, Workbook& workbook, const FormulaCell& f, double& result)
{
    double stack[NumberCode::MaxDepth];
    int top = -1;
    const auto& refs = f.code->refs;
    const NumberCode::Step* const steps = code.steps.data();
    const size_t count = code.steps.size();
    // unchanged while it runs: a formula it reads is calculated only when not settled
    const bool settled = workbook.referencesSettled();
    for (size_t i = 0; i < count; ++i) {
        const NumberCode::Step& s = steps[i];
        switch (s.kind) {
        case Kind::Const: stack[++top] = s.number; break;
        case Kind::Cell:
            if (!CellNumber(workbook, settled, f, refs[s.arg], stack[++top]))
                return false;
            break;
        case Kind::SumStart: stack[++top] = 0; break;
        case Kind::SumRange:
            if (!AddNumbers(workbook, settled, f, refs[s.arg], stack[top]))
                return false;
            break;
        case Kind::SumValue:
            --top;
            stack[top] += stack[top + 1];
            if (!std::isfinite(stack[top]))
                return false;
            break;
        case Kind::Add:
        case Kind::Sub:
        case Kind::Mul:
        case Kind::Div:
        case Kind::Pow:
            --top;
            if (!Arithmetic(s.kind, stack[top], stack[top + 1], stack[top]))
                return false;
            break;
        case Kind::Neg: stack[top] = -stack[top]; break;
        case Kind::Percent: stack[top] /= 100; break;
        case Kind::Eq:
        case Kind::Ne:
        case Kind::Lt:
        case Kind::Le:
        case Kind::Gt:
        case Kind::Ge:
            --top;
            stack[top] = Compare(s.kind, stack[top], stack[top + 1]) ? 1 : 0;
            break;
        case Kind::Round:
            --top;
            stack[top] = RoundDigits(stack[top], WholeArg(stack[top + 1]), 0);
            if (!std::isfinite(stack[top]))
                return false;
            break;
        case Kind::JumpIfZero:
            if (stack[top--] == 0)
                i = size_t(s.arg) - 1;
            break;
        case Kind::Jump: i = size_t(s.arg) - 1; break;
        }
    }
    result = stack[0];
    return true;
}

} // namespace sheet
