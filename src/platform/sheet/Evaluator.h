// Evaluation of compiled formulas: operators, references, names, arrays; functions
// (Functions.cpp) get the evaluator to read their arguments.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sheet {

class Sheet;
class Workbook;
struct Cell;
struct FormulaCell;

struct Area {
    Sheet* sheet = nullptr;
    Range range;
};

struct Matrix {
    int rows = 0;
    int cols = 0;
    std::vector<Value> values; // row by row
    const Value& at(int r, int c) const { return values[size_t(r) * size_t(cols) + size_t(c)]; }
};

// What an expression gives: a value, a reference, or an array.
struct Operand {
    enum class Kind : std::uint8_t { Value, Ref, Array };
    Kind kind = Kind::Value;
    Value value;
    Area area;
    std::shared_ptr<const Matrix> array;

    Operand() = default;
    Operand(const Value& v) : value(v) {}
    static Operand ref(const Area& a)
    {
        Operand o;
        o.kind = Kind::Ref;
        o.area = a;
        return o;
    }
    static Operand ofArray(std::shared_ptr<const Matrix> m)
    {
        Operand o;
        o.kind = Kind::Array;
        o.array = std::move(m);
        return o;
    }
    bool isError() const { return kind == Kind::Value && value.isError(); }
};

class Evaluator {
public:
    Evaluator(Workbook& workbook, const FormulaCell& formula);

    // The value of a formula for its cell (arrays give their first element).
    Value run(const CompiledFormula& code);
    // What a formula whose expression gives `v` holds: 0 for an empty value, #NUM! for no finite number.
    static Value ForCell(Value v);

    // For functions.
    Workbook& workbook() const { return wb_; }
    Sheet* sheet() const { return sheet_; }
    int row() const { return row_; }
    int col() const { return col_; }
    const FormatSettings& settings() const;
    const Node& node(int index) const { return code_->nodes[size_t(index)]; }
    bool isMissing(int node) const { return code_->nodes[size_t(node)].op == Op::Missing; }

    Operand operand(int node);              // references kept as references
    Value value(int node);                  // one value: references through implicit intersection
    Operand arrayOperand(int node);         // evaluated with arrays element by element
    Value deref(const Operand& operand);    // one value of an operand
    std::shared_ptr<const Matrix> toMatrix(const Operand& operand);
    const Value& cellValue(Sheet* sheet, int row, int col);
    // Calls fn(row, col, value) for each non-empty cell of an area, row by row.
    void forEachCell(const Area& area, const std::function<void(int, int, const Value&)>& fn);
    template <class F>
    void visit(const Area& area, F&& fn);
    // The sheet a reference without prefix means.
    Sheet* hostSheet() const { return sheet_; }

    // Conversions with the spreadsheet's rules.
    static std::optional<double> ToNumber(const Value& v, const FormatSettings& settings, CellError& error);
    static QString ToText(const Value& v, const FormatSettings& settings);
    // -1, 0, 1 with the spreadsheet's ordering of types and case-blind texts.
    static int Compare(const Value& a, const Value& b, bool caseSensitive = false);

private:
    Value binary(Op op, const Value& a, const Value& b);
    bool resolve(const CompiledRef& ref, Range& out) const;
    Operand nameOperand(const Node& node);
    Operand elementwise(const Node& node);

    Workbook& wb_;
    Sheet* sheet_;
    int row_;
    int col_;
    int codeRow_; // where the formula's relative references count from
    int codeCol_;
    const CompiledFormula* code_ = nullptr;
    bool arrayMode_ = false;
    int nameDepth_ = 0;
};

template <class F>
void Evaluator::visit(const Area& area, F&& fn)
{
    area.sheet->visitCells(area.range, [&](int row, const Cell& cell) {
        const Value& v = cell.formula ? wb_.valueForEvaluation(area.sheet, cell) : cell.value;
        if (!v.isEmpty())
            fn(row, cell.col, v);
    });
}

// Text of a number as formulas see it (concatenation, text functions): up to 15 significant digits.
QString NumberToText(double number, const FormatSettings& settings);

} // namespace sheet
