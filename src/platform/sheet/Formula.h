// Formulas: tokenizer, parser and the compiled form that the evaluator runs.
// Formula text is A1 syntax without the leading "=". References written relative are
// compiled as offsets from the formula's cell, so that the same text copied down a
// column compiles once and is shared.
#pragma once

#include "platform/sheet/References.h"
#include "platform/sheet/Value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sheet {

class Sheet;
class Workbook;
struct NumberCode;

// One reference as written in a formula, in absolute coordinates.
struct RefInfo {
    enum class Kind : std::uint8_t { Cell, Area, Rows, Cols };
    Kind kind = Kind::Cell;
    Sheet* sheet = nullptr; // the sheet named by the prefix; nullptr without prefix
    bool badSheet = false;  // the prefix names no sheet of the workbook
    QString prefix;         // "Sheet2!" or "'My sheet'!" as written; empty without prefix
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool absRow1 = false, absCol1 = false, absRow2 = false, absCol2 = false;

    Range range() const { return Range{row1, col1, row2, col2}.normalized(); }
};
// The reference's text ("$A$1:B2", "A:C", "3:5") with its prefix.
QString RenderRef(const RefInfo& ref);
// The prefix for a sheet name: quoted when it needs quotes.
QString SheetPrefix(const QString& sheetName);

// A reference compiled for evaluation: relative parts are offsets from the formula's cell.
struct CompiledRef {
    Sheet* sheet = nullptr; // nullptr: the sheet the formula is evaluated on
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    std::uint8_t absFlags = 0; // 1 row1, 2 col1, 4 row2, 8 col2
    bool bad = false;          // #REF!
    // The range for a formula at (row, col); false when it falls outside the sheet.
    bool resolve(int row, int col, Range& out) const
    {
        out.row1 = (absFlags & 1) ? r1 : row + r1;
        out.col1 = (absFlags & 2) ? c1 : col + c1;
        out.row2 = (absFlags & 4) ? r2 : row + r2;
        out.col2 = (absFlags & 8) ? c2 : col + c2;
        if (bad)
            return false;
        out = out.normalized();
        return out.isValid();
    }
};

enum class Op : std::uint8_t {
    Number,
    String,
    Boolean,
    Error,
    Ref,
    Name,
    Array,
    Missing,
    Neg,
    Pos,
    Percent,
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    RangeOp,
    Intersect,
    Func,
};

struct Node {
    Op op = Op::Number;
    std::uint8_t argc = 0;
    std::int16_t func = -1; // function id (Func); -1 unknown function
    std::int32_t index = 0; // strings / refs / arrays index; first kid for operators and functions
    double number = 0;      // Number, Boolean (1/0), Error (CellError)
};

struct ArrayConstant {
    int rows = 0;
    int cols = 0;
    std::vector<Value> values; // row by row
};

// A code's parts but its references and name scopes, which a workbook taking over sheets
// changes in place, are implicitly shared by its copies: a copy with other rows (a code of
// the same shape) is one block, with its one reference in place.
struct CompiledFormula {
    QList<Node> nodes;
    QList<std::int32_t> kids;
    QList<QString> strings; // string literals and upper-cased names
    QVarLengthArray<CompiledRef, 1> refs;
    std::vector<Sheet*> nameScopes; // per Name node (by strings index): the sheet of a "Sheet!Name" prefix
    QList<ArrayConstant> arrays;
    int root = 0;
    bool isVolatile = false; // TODAY, NOW, INDIRECT, OFFSET
    // ROW, COLUMN, SUMIF, range and intersection operators: the value may change when cells
    // move together with all the references written
    bool isPositional = false;
    bool usesNames = false;
    // A range operator or SUMIF's sum range: cells read past those the references name
    bool readsSpans = false;
    // Its plain arithmetic over numbers, made at its first calculation (NumberCodeOf)
    mutable std::shared_ptr<const NumberCode> numberCode;
    mutable bool numberCodeMade = false;
};

// Compiled formulas shared between cells, by a key equal for all formulas that compile
// to the same code (same text up to references relative to their cell). `shapes`: plain
// formula texts that differ only by the rows of their cell references, by their key without
// those rows; the first code of a shape is copied with other rows instead of parsing the
// text. Entries whose code no cell holds any more are dropped when the cache has doubled
// since the last sweep.
struct FormulaCache {
    // The codes of one shape by a hash of the rows of their references, relative to their
    // cell: a code is taken after checking its own rows, and one whose hash is taken goes
    // under the next free number.
    struct Shape {
        std::weak_ptr<const CompiledFormula> first;
        QHash<std::uint64_t, std::weak_ptr<const CompiledFormula>> codes;
    };
    QHash<QString, std::weak_ptr<const CompiledFormula>> codes;
    QHash<QString, std::shared_ptr<Shape>> shapes; // held by the row formulas of a shape too
    qsizetype shapeCodes = 0;                      // entries of the shapes' codes
    qsizetype sweepAt = 65536;
    // Never the same twice, from one cache to another either: what was compiled with the
    // entries of one stamp (the sheets that prefixes named) holds for that stamp only.
    std::uint64_t stamp = NewStamp();
    // The last code a RowFormula gave with other rows than the code of its shape, and that
    // code: the cells of one row that show one row elsewhere find it without a key. Held,
    // it stays the entry of its rows.
    std::shared_ptr<const CompiledFormula> movedFrom;
    std::shared_ptr<const CompiledFormula> moved;

    void clear()
    {
        codes.clear();
        shapes.clear();
        shapeCodes = 0;
        sweepAt = 65536;
        stamp = NewStamp();
        movedFrom.reset();
        moved.reset();
    }
    static std::uint64_t NewStamp();
};

// Compiles `text` for a formula at (row, col). Throws Error(ErrBadFormula).
std::shared_ptr<const CompiledFormula> CompileFormula(const QString& text, Workbook& workbook, int row, int col,
                                                      FormulaCache* cache = nullptr);

// A formula written on many cells whose texts differ by one number only, the row of one of
// its cell references: the text before that number and after it ("Edition!B" and "" for
// Edition!B7). A cell given it with a number takes that text and the code CompileFormula
// makes of it: after the first cell of a column, the code of the first one with other rows,
// found in the cache by a key made without reading the text; or the first code itself, counted
// from another row, when the number's reference is the only one relative in row. Any other text
// (the number not such a row, or the formula not plain) is compiled as written, cell by cell.
class RowFormula {
public:
    explicit RowFormula(QString before, QString after = {});
    RowFormula(RowFormula&&) noexcept;
    ~RowFormula();

    // A code and the row its relative references count from.
    struct Code {
        std::shared_ptr<const CompiledFormula> code;
        int codeRow = 0;
    };

    // The text with `number`.
    const QString& text(int number);
    // The code of text(number) for a formula at (row, col), shared through the workbook's `cache`.
    // Throws Error(ErrBadFormula).
    Code compile(Workbook& workbook, FormulaCache& cache, int row, int col, int number);

private:
    struct Column; // what the first text compiled in a column gives the others

    QString before_;
    QString after_;
    QString text_;            // before_, number_ and after_
    int number_ = 0;          // the number text_ holds
    std::uint64_t stamp_ = 0; // the cache stamp `columns_` were compiled with
    std::vector<Column> columns_;
};

// What to do with one reference when rewriting a formula.
struct RefEdit {
    enum class Action { Keep, Change, Delete } action = Action::Keep;
    RefInfo ref; // the new reference for Change
};
// A reference and where it stands in its formula text.
struct PlacedRef {
    qsizetype start = 0;
    qsizetype length = 0;
    RefInfo ref;
};
// Every reference of a formula text, in order, with its place: what a formula rewritten
// many times (copied down a column) parses once. Throws Error(ErrBadFormula).
std::vector<PlacedRef> PlaceReferences(const QString& text, Workbook& workbook);

// Rewrites the references of a formula text; the rest of the text stays as written.
// References that become invalid are written "#REF!". Throws Error(ErrBadFormula).
QString RewriteFormula(const QString& text, Workbook& workbook, const std::function<RefEdit(const RefInfo&)>& edit);
// The same over the references placed in `text` by PlaceReferences.
QString RewriteFormula(const QString& text, const std::vector<PlacedRef>& refs,
                       const std::function<RefEdit(const RefInfo&)>& edit);

// Every reference of a formula text, in order.
std::vector<RefInfo> FormulaReferences(const QString& text, Workbook& workbook);

// The text of a formula copied by (rows, cols).
QString OffsetFormula(Workbook& workbook, const QString& text, int rows, int cols);
// The same over its references placed once (PlaceReferences); `refLost` is set when one
// falls off the sheet and becomes "#REF!".
QString OffsetFormula(const QString& text, const std::vector<PlacedRef>& refs, int rows, int cols,
                      bool* refLost = nullptr);

// The text of a formula whose relative references all moved by (rows, cols) while its absolute
// ones stayed, as a row or column edit rewrites it: references with a relative part along a move
// are written anew, the others kept as written. Throws Error(ErrBadFormula).
QString MovedText(const QString& text, Workbook& workbook, int rows, int cols);

// Strips one leading "=" and the spaces around the formula.
QString FormulaBody(const QString& text);

} // namespace sheet
