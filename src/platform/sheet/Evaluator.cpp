/*
 * Computes a formula by walking its compiled tree of nodes from the root. Two mutually recursive
 * methods do the walk: value reduces a node to one value, while operand keeps references and
 * arrays whole for the functions and range operators that need them. The code, the sheet, the
 * depth of names and the array mode are members that the walk changes and puts back, so a node
 * index means something only with the code that is current. Errors travel as ordinary values. The
 * first part of the code writes numbers as text of at most 15 significant digits, trying quick
 * ways before the general one.
 */
#include "platform/sheet/Evaluator.h"

#include "platform/sheet/Entry.h"
#include "platform/sheet/Functions.h"
#include "platform/sheet/NumberDigits.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace sheet {

namespace {
// Lives as long as the program because cellValue returns a reference, also for a cell that does
// not exist.
const Value kEmpty{};

Value Fail(CellError e)
{
    return Value::error(e);
}

// The digits of a number that is n / 10^k as a division gives it, n of 15 digits at most and k
// up to 4 (most numbers of a sheet): that decimal rounds to the number and back, so it is its
// rounding to 15 digits. Null for any other number.
char* FewDecimals(double number, char* to)
{
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
    for (int k = 0; k < int(std::size(kScales)); ++k) {
        const double scaled = std::round(number * kScales[k]);
        // Keeps the scaled number within 15 digits; a larger scale would only make it longer, so
        // the search ends.
        if (std::fabs(scaled) >= 1e15)
            return nullptr;
        // The smallest scale that fits wins, which leaves no trailing zeros: 1.5 fits at 10 and is
        // never tried at 100.
        if (scaled / kScales[k] != number)
            continue;
        // its digits from the last, with a zero before the point at least
        char digits[20];
        int count = 0;
        // Going on while count <= k pads with zeros up to one digit before the point: 0.05 has k =
        // 2 and scaled 5, so the digits 5, 0, 0 are stored and come out reversed as 0.05.
        for (auto n = std::uint64_t(std::fabs(scaled)); n > 0 || count <= k; n /= 10)
            digits[count++] = char('0' + n % 10);
        char* out = to;
        if (number < 0)
            *out++ = '-';
        while (count > k)
            *out++ = digits[--count];
        if (k > 0)
            *out++ = '.';
        while (count > 0)
            *out++ = digits[--count];
        return out;
    }
    return nullptr;
}

// The digits of a normal number rounded to 15 from its shortest form that reads back as the same
// number, laid out as "%.15g" does; null when that form cannot tell the rounding. The number lies
// within 1.2 units of that form's 16th digit: a form of 15 digits or fewer is the rounding itself,
// and one of 16 or 17 rounds as the number does unless its digits past the 15th are near a half.
char* ShortDigits(double number, char* to)
{
    char shortest[NumberDigitsRoom];
    char* const end = std::to_chars(shortest, shortest + NumberDigitsRoom, number, std::chars_format::scientific).ptr;
    char* const e = std::find(shortest, end, 'e');
    char digits[17];
    int count = 0;
    for (const char* p = shortest; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
    int exponent = 0;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    if (count > 15) {
        // the digits past the 15th in hundredths of its unit
        const int past = (digits[15] - '0') * 10 + (count > 16 ? digits[16] - '0' : 0);
        // Too near a half to trust the shortest form, which may lie on the other side of it from
        // the number itself; NumberDigits then rounds the exact number. A 16th digit alone counts
        // as tens, so 4, 5 and 6 are refused.
        if (past > 37 && past < 63)
            return nullptr;
        count = 15;
        // 0.1 + 0.2 has the 17 digits 30000000000000004: past is 04, nothing is carried, and once
        // the zeros are dropped a single 3 is left, written as 0.3.
        if (past >= 63) {
            int i = count - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0)
                ++digits[i];
            else {
                // All fifteen digits were nines and are now zeros, so the number becomes a 1 one
                // place higher.
                digits[0] = '1';
                ++exponent;
            }
        }
        // Rounding may leave zeros at the end, which the layout must not show; the first digit
        // stays.
        while (count > 1 && digits[count - 1] == '0')
            --count;
    }
    char* out = to;
    if (number < 0)
        *out++ = '-';
    if (exponent < -4 || exponent >= 15) {
        // 1.5E+20: an exponent of two digits at least
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude >= 100)
            *out++ = char('0' + magnitude / 100);
        *out++ = char('0' + magnitude / 10 % 10);
        *out++ = char('0' + magnitude % 10);
        return out;
    }
    // For 0.00012 the exponent is -4, so three zeros go between the point and the digits 12.
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    // Places of the whole part beyond the digits kept are zeros, those dropped after rounding
    // among them.
    for (int i = 0; i <= exponent; ++i)
        *out++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *out++ = '.';
        out = std::copy(digits + exponent + 1, digits + count, out);
    }
    return out;
}

} // namespace

// Writes the digits without a terminating zero and returns their end; the buffer needs
// NumberDigitsRoom characters. Negative zero compares equal to 0 and so loses its sign.
char* NumberDigits(double number, char* to)
{
    if (number == 0) {
        *to = '0';
        return to + 1;
    }
    if (char* const end = FewDecimals(number, to))
        return end;
    // Subnormal numbers carry fewer significant bits, so the closeness that ShortDigits relies on
    // does not hold for them; they go straight to the general conversion.
    if (std::fabs(number) >= std::numeric_limits<double>::min())
        if (char* const end = ShortDigits(number, to))
            return end;
    char* const end = std::to_chars(to, to + NumberDigitsRoom, number, std::chars_format::general, 15).ptr;
    char* const e = std::find(to, end, 'e');
    if (e == end)
        return end;
    // 1.5e+20 -> 1.5E+20, the exponent of two digits at least
    *e = 'E';
    // Past the E and the sign, which is written for positive exponents too.
    char* const digits = e + 2;
    const char* first = digits;
    while (end - first > 2 && *first == '0')
        ++first;
    return std::copy(first, static_cast<const char*>(end), digits);
}

// The digits are always made with a point, which is then replaced by the separator of the
// settings. A number that is not finite shows as the Num error.
QString NumberToText(double number, const FormatSettings& settings)
{
    if (!std::isfinite(number))
        return ErrorText(CellError::Num);
    char buf[NumberDigitsRoom];
    QString s = QString::fromLatin1(buf, NumberDigits(number, buf) - buf);
    if (settings.decimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), settings.decimalSeparator);
    return s;
}

// Keeps the formula's own cell apart from the cell its code counts from; resolve chooses between
// them. There is no code to evaluate until run is called.
Evaluator::Evaluator(Workbook& workbook, const FormulaCell& formula)
    : wb_(workbook), sheet_(formula.sheet), row_(formula.row), col_(formula.col), codeRow_(formula.codeRow),
      codeCol_(formula.codeCol)
{
}

const FormatSettings& Evaluator::settings() const
{
    return wb_.formatSettings();
}

Value Evaluator::run(const CompiledFormula& code)
{
    code_ = &code;
    return ForCell(value(code.root));
}

// Last step for a formula's result: a reference to an empty cell shows 0 rather than nothing, and
// an infinite or undefined number that a function returned becomes an error.
Value Evaluator::ForCell(Value v)
{
    if (v.isEmpty())
        return Value::number(0);
    if (v.isNumber() && !std::isfinite(v.asNumber()))
        return Fail(CellError::Num);
    return v;
}

// Writes error only when it returns nothing. An empty cell counts as 0, but empty text is a Value
// error, and so is the text TRUE, which is read as a boolean and not as a number.
std::optional<double> Evaluator::ToNumber(const Value& v, const FormatSettings& settings, CellError& error)
{
    switch (v.type()) {
    case Value::Type::Empty: return 0.0;
    case Value::Type::Number:
    case Value::Type::Boolean: return v.asNumber();
    case Value::Type::Error: error = v.asError(); return std::nullopt;
    case Value::Type::Text: {
        if (const auto n = ParseNumberText(v.asText(), settings))
            return n;
        // "1.5" is read as a number whatever the separator
        bool ok = false;
        const double d = v.asText().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        error = CellError::Value;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QString Evaluator::ToText(const Value& v, const FormatSettings& settings)
{
    switch (v.type()) {
    case Value::Type::Empty: return {};
    case Value::Type::Number: return NumberToText(v.asNumber(), settings);
    case Value::Type::Boolean: return v.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Type::Text: return v.asText();
    case Value::Type::Error: return ErrorText(v.asError());
    }
    return {};
}

// Orders values of different types by type: numbers before text, text before booleans, whatever
// they hold. So any text is greater than any number, and the text 5 does not equal the number 5.
int Evaluator::Compare(const Value& a0, const Value& b0, bool caseSensitive)
{
    auto rank = [](const Value& v) {
        switch (v.type()) {
        case Value::Type::Number: return 1;
        case Value::Type::Text: return 2;
        case Value::Type::Boolean: return 3;
        default: return 0;
        }
    };
    Value a = a0, b = b0;
    if (a.isEmpty() && b.isEmpty())
        return 0;
    // An empty value takes the type of the other side, so it equals 0, empty text and FALSE alike.
    // Both being empty was settled above, so one side always has a type to give.
    if (a.isEmpty())
        a = b.isText() ? Value::text(QString()) : b.isBoolean() ? Value::boolean(false) : Value::number(0);
    if (b.isEmpty())
        b = a.isText() ? Value::text(QString()) : a.isBoolean() ? Value::boolean(false) : Value::number(0);
    const int ra = rank(a), rb = rank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (a.isText()) {
        const int c = a.asText().compare(b.asText(), caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    const double x = a.asNumber(), y = b.asNumber();
    return x < y ? -1 : x > y ? 1 : 0;
}

// A formula cell's value is asked of the workbook and not read from the cell directly, so that the
// workbook decides what an evaluation in progress sees.
const Value& Evaluator::cellValue(Sheet* sheet, int row, int col)
{
    const Cell* cell = sheet->cellAt(row, col);
    if (!cell)
        return kEmpty;
    if (cell->formula)
        return wb_.valueForEvaluation(sheet, *cell);
    return cell->value;
}

// Empty values are skipped, so a caller that needs every position must fill the gaps itself, as
// toMatrix does by sizing its matrix first.
void Evaluator::forEachCell(const Area& area, const std::function<void(int, int, const Value&)>& fn)
{
    area.sheet->forEachCell(area.range, [&](int row, const Cell& cell) {
        const Value& v = cell.formula ? wb_.valueForEvaluation(area.sheet, cell) : cell.value;
        if (!v.isEmpty())
            fn(row, cell.col, v);
    });
}

// Reduces an operand to one value. An array gives its first element, and a range of one column or
// row gives the cell level with the formula: B1:B10 used in row 4 gives B4. A range that does not
// cross the formula's row or column is a Value error.
Value Evaluator::deref(const Operand& o)
{
    switch (o.kind) {
    case Operand::Kind::Value: return o.value;
    case Operand::Kind::Array:
        if (o.array->values.empty())
            return Fail(CellError::Value);
        return o.array->at(0, 0);
    case Operand::Kind::Ref: {
        const Range& r = o.area.range;
        if (r.row1 == r.row2 && r.col1 == r.col2)
            return cellValue(o.area.sheet, r.row1, r.col1);
        if (r.col1 == r.col2 && row_ >= r.row1 && row_ <= r.row2)
            return cellValue(o.area.sheet, row_, r.col1);
        if (r.row1 == r.row2 && col_ >= r.col1 && col_ <= r.col2)
            return cellValue(o.area.sheet, r.row1, col_);
        return Fail(CellError::Value);
    }
    }
    return Fail(CellError::Value);
}

// An array operand is handed over without a copy, hence the const result. Cells that hold nothing
// stay as the empty values the matrix was sized with.
std::shared_ptr<const Matrix> Evaluator::toMatrix(const Operand& o)
{
    if (o.kind == Operand::Kind::Array)
        return o.array;
    auto m = std::make_shared<Matrix>();
    if (o.kind == Operand::Kind::Value) {
        m->rows = m->cols = 1;
        m->values.push_back(o.value);
        return m;
    }
    Range r = o.area.range;
    // whole rows or columns: only as far as the sheet is used
    if (r.isWholeCols() || r.isWholeRows()) {
        const int lastRow = std::max(o.area.sheet->lastRow(), 1);
        const int lastCol = std::max(o.area.sheet->lastCol(), 1);
        // On a sheet used down to row 20, a whole column becomes 20 rows instead of the full
        // height. The outer max keeps at least one row when the range starts below the used part.
        if (r.isWholeCols())
            r.row2 = std::max(r.row1, std::min(r.row2, lastRow));
        if (r.isWholeRows())
            r.col2 = std::max(r.col1, std::min(r.col2, lastCol));
    }
    m->rows = r.rowCount();
    m->cols = r.colCount();
    m->values.resize(size_t(m->rows) * size_t(m->cols));
    forEachCell({o.area.sheet, r}, [&](int row, int col, const Value& v) {
        // The matrix covers only the range as cut above; a cell past it would be written outside
        // the values.
        if (col >= r.col1 && col <= r.col2 && row <= r.row2)
            m->values[size_t(row - r.row1) * size_t(m->cols) + size_t(col - r.col1)] = v;
    });
    return m;
}

// The left error wins when both sides have one, and errors pass through comparisons and joining as
// well.
Value Evaluator::binary(Op op, const Value& a, const Value& b)
{
    if (a.isError())
        return a;
    if (b.isError())
        return b;
    if (op == Op::Concat)
        return Value::text(ToText(a, settings()) + ToText(b, settings()));
    // Relies on the six comparison operators standing together in Op, from Eq to Ge.
    if (op >= Op::Eq && op <= Op::Ge) {
        const int c = Compare(a, b);
        switch (op) {
        case Op::Eq: return Value::boolean(c == 0);
        case Op::Ne: return Value::boolean(c != 0);
        case Op::Lt: return Value::boolean(c < 0);
        case Op::Le: return Value::boolean(c <= 0);
        case Op::Gt: return Value::boolean(c > 0);
        default: return Value::boolean(c >= 0);
        }
    }
    double x, y;
    if (a.isNumber())
        x = a.asNumber();
    else {
        CellError e = CellError::Value;
        const auto n = ToNumber(a, settings(), e);
        if (!n)
            return Fail(e);
        x = *n;
    }
    if (b.isNumber())
        y = b.asNumber();
    else {
        CellError e = CellError::Value;
        const auto n = ToNumber(b, settings(), e);
        if (!n)
            return Fail(e);
        y = *n;
    }
    double r = 0;
    switch (op) {
    case Op::Add: r = x + y; break;
    case Op::Sub: r = x - y; break;
    case Op::Mul: r = x * y; break;
    case Op::Div:
        if (y == 0)
            return Fail(CellError::Div0);
        r = x / y;
        break;
    case Op::Pow:
        // Zero to the power of zero is a Num error, and zero to a negative power is a division by
        // zero.
        if (x == 0 && y == 0)
            return Fail(CellError::Num);
        if (x == 0 && y < 0)
            return Fail(CellError::Div0);
        r = std::pow(x, y);
        break;
    default: return Fail(CellError::Value);
    }
    // Catches overflow, as in 1E308*10, and undefined powers such as (-8)^0.5.
    if (!std::isfinite(r))
        return Fail(CellError::Num);
    return Value::number(r);
}

Value Evaluator::value(int index)
{
    // What n.index points into depends on the operator: strings, refs, arrays, or the first of the
    // node's entries in kids.
    const Node& n = code_->nodes[size_t(index)];
    switch (n.op) {
    case Op::Number: return Value::number(n.number);
    case Op::String: return Value::text(code_->strings[size_t(n.index)]);
    case Op::Boolean: return Value::boolean(n.number != 0);
    case Op::Error: return Fail(CellError(int(n.number)));
    case Op::Missing: return Value();
    case Op::Ref: {
        const CompiledRef& cr = code_->refs[size_t(n.index)];
        Range r;
        if (!resolve(cr, r))
            return Fail(CellError::Ref);
        Sheet* s = cr.sheet ? cr.sheet : sheet_;
        if (r.row1 == r.row2 && r.col1 == r.col2)
            return cellValue(s, r.row1, r.col1);
        return deref(Operand::ref({s, r}));
    }
    case Op::Neg:
    case Op::Pos:
    case Op::Percent: {
        // In array mode the operator is still worked out over whole operands, and only the first
        // element of the result is taken.
        if (arrayMode_)
            return deref(elementwise(n));
        const Value a = value(code_->kids[size_t(n.index)]);
        if (a.isError())
            return a;
        CellError e = CellError::Value;
        const auto x = ToNumber(a, settings(), e);
        if (!x)
            return Fail(e);
        return Value::number(n.op == Op::Neg ? -*x : n.op == Op::Pos ? *x : *x / 100);
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Pow:
    case Op::Concat:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        if (arrayMode_)
            return deref(elementwise(n));
        const Value a = value(code_->kids[size_t(n.index)]);
        const Value b = value(code_->kids[size_t(n.index) + 1]);
        return binary(n.op, a, b);
    }
    // This default and the one in operand hand over to each other, so each kind of node needs a
    // case of its own in at least one of the two; otherwise the calls would never end.
    default: return deref(operand(index));
    }
}

// Evaluates an argument with operators working element by element. The mode reaches everything
// nested in it, functions included, and the earlier mode is put back so that the arguments that
// follow are not affected.
Operand Evaluator::arrayOperand(int index)
{
    const bool saved = arrayMode_;
    arrayMode_ = true;
    Operand o = operand(index);
    arrayMode_ = saved;
    return o;
}

// Applies an operator to each pair of elements. The result takes the larger row and column counts
// of the two sides: 3 rows by 1 column with 1 row by 4 columns gives 3 by 4.
Operand Evaluator::elementwise(const Node& n)
{
    const bool unary = n.op == Op::Neg || n.op == Op::Pos || n.op == Op::Percent;
    Operand a = operand(code_->kids[size_t(n.index)]);
    Operand b = unary ? Operand() : operand(code_->kids[size_t(n.index) + 1]);
    if (a.kind == Operand::Kind::Value && b.kind == Operand::Kind::Value) {
        if (!unary)
            return binary(n.op, a.value, b.value);
    }
    const auto ma = toMatrix(a);
    const auto mb = unary ? ma : toMatrix(b);
    auto out = std::make_shared<Matrix>();
    out->rows = std::max(ma->rows, mb->rows);
    out->cols = std::max(ma->cols, mb->cols);
    out->values.reserve(size_t(out->rows) * size_t(out->cols));
    auto pick = [](const Matrix& m, int r, int c) -> Value {
        // A single row or column is repeated along the result. Otherwise positions past the
        // smaller side are NA errors: three rows plus two rows leaves an NA in the third.
        const int rr = m.rows == 1 ? 0 : r, cc = m.cols == 1 ? 0 : c;
        if (rr >= m.rows || cc >= m.cols)
            return Value::error(CellError::NA);
        return m.at(rr, cc);
    };
    for (int r = 0; r < out->rows; ++r)
        for (int c = 0; c < out->cols; ++c) {
            const Value x = pick(*ma, r, c);
            if (unary) {
                CellError e = CellError::Value;
                const auto v = x.isError() ? std::nullopt : ToNumber(x, settings(), e);
                // An error in one element stays in its place and does not spoil the others.
                if (x.isError())
                    out->values.push_back(x);
                else if (!v)
                    out->values.push_back(Fail(e));
                else
                    out->values.push_back(Value::number(n.op == Op::Neg ? -*v : n.op == Op::Pos ? *v : *v / 100));
            } else {
                out->values.push_back(binary(n.op, x, pick(*mb, r, c)));
            }
        }
    return Operand::ofArray(out);
}

// A defined name's references count from the formula's cell, the formula's own from where its code does.
bool Evaluator::resolve(const CompiledRef& ref, Range& out) const
{
    return nameDepth_ > 0 ? ref.resolve(row_, col_, out) : ref.resolve(codeRow_, codeCol_, out);
}

Operand Evaluator::nameOperand(const Node& n)
{
    if (n.number == 1)
        return Fail(CellError::Ref); // unknown sheet prefix
    const QString& name = code_->strings[size_t(n.index)];
    Sheet* scope = size_t(n.index) < code_->nameScopes.size() ? code_->nameScopes[size_t(n.index)] : nullptr;
    const DefinedName* dn = wb_.findName(name, scope ? scope : sheet_);
    // A name written for a given sheet must be defined on that very sheet; one found with another
    // scope does not count.
    if (!dn || (scope && dn->scope != scope) || !dn->code)
        return Fail(CellError::Name);
    // Stops names that refer to themselves, directly or through each other, before the recursion
    // exhausts the stack.
    if (nameDepth_ > 32)
        return Fail(CellError::Name);
    const CompiledFormula* savedCode = code_;
    Sheet* savedSheet = sheet_;
    // The name's nodes index its own tables, so its code has to be current while it is evaluated,
    // and the caller's code must be back before the caller goes on with its other operands.
    code_ = dn->code.get();
    // References without a sheet then mean the sheet the name belongs to; a name without a scope
    // keeps the current one.
    if (dn->scope)
        sheet_ = dn->scope;
    ++nameDepth_;
    Operand o = operand(code_->root);
    --nameDepth_;
    code_ = savedCode;
    sheet_ = savedSheet;
    return o;
}

// Evaluates a node without reducing it: a reference stays an area whose cells have not been read,
// so a function can walk a large range itself.
Operand Evaluator::operand(int index)
{
    const Node& n = code_->nodes[size_t(index)];
    switch (n.op) {
    case Op::Ref: {
        const CompiledRef& cr = code_->refs[size_t(n.index)];
        Range r;
        if (!resolve(cr, r))
            return Fail(CellError::Ref);
        return Operand::ref({cr.sheet ? cr.sheet : sheet_, r});
    }
    case Op::RangeOp:
    case Op::Intersect: {
        const Operand a = operand(code_->kids[size_t(n.index)]);
        const Operand b = operand(code_->kids[size_t(n.index) + 1]);
        if (a.isError())
            return a;
        if (b.isError())
            return b;
        // Both operators work on areas, so each side must be a reference, and both must lie on one
        // sheet.
        if (a.kind != Operand::Kind::Ref || b.kind != Operand::Kind::Ref || a.area.sheet != b.area.sheet)
            return Fail(CellError::Value);
        if (n.op == Op::RangeOp)
            return Operand::ref({a.area.sheet, a.area.range.united(b.area.range)});
        if (!a.area.range.intersects(b.area.range))
            return Fail(CellError::Null);
        return Operand::ref({a.area.sheet, a.area.range.intersected(b.area.range)});
    }
    case Op::Name: return nameOperand(n);
    case Op::Func: {
        if (n.func < 0)
            return Fail(CellError::Name);
        const FunctionInfo& f = FunctionAt(n.func);
        const CompiledFormula* code = code_;
        // The function receives node indexes and not values: it calls back into the evaluator for
        // each argument, in the form it needs, and may leave some unevaluated.
        return f.impl(*this, code->kids.data() + n.index, n.argc);
    }
    case Op::Array: {
        const ArrayConstant& a = code_->arrays[size_t(n.index)];
        auto m = std::make_shared<Matrix>();
        m->rows = a.rows;
        m->cols = a.cols;
        m->values = a.values;
        return Operand::ofArray(m);
    }
    case Op::Neg:
    case Op::Pos:
    case Op::Percent:
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Pow:
    case Op::Concat:
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge:
        // Outside array mode an operator gives one value, so ranges under it are reduced by deref;
        // in array mode the whole result matrix is passed on.
        if (arrayMode_)
            return elementwise(n);
        return value(index);
    default: return value(index);
    }
}

} // namespace sheet
