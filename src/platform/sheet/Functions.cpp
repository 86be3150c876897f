/*
 * Holds the code of the worksheet functions and the table that gives each a name, its argument
 * limits and its flags. FindFunction turns a name into a position in that table, the id a Func
 * node keeps, and FunctionAt turns the id back into the entry with the function to call. A
 * function gets its arguments as handles and asks the Evaluator for them one by one, so it decides
 * itself which are evaluated and whether a reference stays a reference. Errors travel as returned
 * operands, and computed numbers mostly leave through Num, which turns infinities into errors. The
 * argument macros return from the function that uses them when a value does not convert.
 */
#include "platform/sheet/Functions.h"

#include "platform/sheet/Entry.h"
#include "platform/sheet/Formula.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace sheet {

namespace {

using Args = const std::int32_t*;

// The Value becomes an Operand on return, as it does wherever a function here returns a Value
// directly.
Operand OperandError(CellError e)
{
    return Value::error(e);
}

// Reads argument `i` as a number into `var`, returning the error from the function when it is none.
#define NUM(var, i)                                                                                                    \
    double var = 0;                                                                                                    \
    {                                                                                                                  \
        const Value v_ = e.value(args[i]);                                                                             \
        CellError err_ = CellError::Value;                                                                             \
        const auto n_ = Evaluator::ToNumber(v_, e.settings(), err_);                                                   \
        if (!n_)                                                                                                       \
            return OperandError(err_);                                                                                         \
        var = *n_;                                                                                                     \
    }
// The default stands both for an argument beyond argc and for one left blank between separators.
// Like the other macros it relies on locals named e, args and argc, and an argument that does not
// convert ends the enclosing function.
#define NUM_OPT(var, i, def)                                                                                           \
    double var = (def);                                                                                                \
    if (argc > (i) && !e.isMissing(args[i])) {                                                                         \
        const Value v_ = e.value(args[i]);                                                                             \
        CellError err_ = CellError::Value;                                                                             \
        const auto n_ = Evaluator::ToNumber(v_, e.settings(), err_);                                                   \
        if (!n_)                                                                                                       \
            return OperandError(err_);                                                                                         \
        var = *n_;                                                                                                     \
    }
// An error argument is returned as it is and not turned into its text. Numbers are converted, so
// LEN(125) gives 3.
#define TEXT(var, i)                                                                                                   \
    QString var;                                                                                                       \
    {                                                                                                                  \
        const Value v_ = e.value(args[i]);                                                                             \
        if (v_.isError())                                                                                              \
            return v_;                                                                                                 \
        var = Evaluator::ToText(v_, e.settings());                                                                     \
    }
// An error argument keeps its own code; a text that is neither TRUE nor FALSE gives #VALUE!.
#define BOOL_OPT(var, i, def)                                                                                          \
    bool var = (def);                                                                                                  \
    if (argc > (i) && !e.isMissing(args[i])) {                                                                         \
        const Value v_ = e.value(args[i]);                                                                             \
        const auto b_ = ToBool(v_, e.settings());                                                                      \
        if (!b_)                                                                                                       \
            return OperandError(v_.isError() ? v_.asError() : CellError::Value);                                               \
        var = *b_;                                                                                                     \
    }

// nullopt covers both error values and texts that name no truth value, so a caller that must pass
// an error on has to test isError() itself.
std::optional<bool> ToBool(const Value& v, const FormatSettings&)
{
    switch (v.type()) {
    case Value::Type::Empty: return false;
    case Value::Type::Number:
    case Value::Type::Boolean: return v.asNumber() != 0;
    case Value::Type::Text:
        // The whole text must match: "true" converts, while "1" or " TRUE" does not.
        if (v.asText().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (v.asText().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return false;
        return std::nullopt;
    case Value::Type::Error: return std::nullopt;
    }
    return std::nullopt;
}

// Overflow and undefined results are caught here in one place: EXP(1000) is infinite as a double
// and comes out as #NUM!.
Operand Num(double d)
{
    if (!std::isfinite(d))
        return OperandError(CellError::Num);
    return Value::number(d);
}

// Round15 of a number too large or too small for the exact scaling below.
double Round15Printed(double x)
{
    // A sign, 15 digits, a point and an exponent of up to three digits take 22 characters, so the
    // buffer cannot run out and the error code of to_chars needs no check. Precision 14 counts the
    // digits after the point, which makes 15 in all.
    char buf[40];
    const char* const end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14).ptr;
    // from_chars leaves its target alone when the result is out of range. The largest double
    // prints as 1.79769313486232e+308, which lies above it, so x itself is returned then.
    double rounded = x;
    std::from_chars(buf, end, rounded);
    return rounded;
}

// floor(log10(a)) for a finite a > 0, as std::log10 gives it. Between 1e-8 and 1e15, away from
// the powers of ten (where the two could differ), it comes from the binary exponent and the powers.
int FloorLog10(double a)
{
    static constexpr double kPowers[] = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,
                                         1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kLeast = -8; // the power at kPowers[0]
    // The highest power that still has a next one in the table to compare with: -8 + 24 - 2 = 14.
    constexpr int kMost = kLeast + int(std::size(kPowers)) - 2;
    constexpr double kHair = 1e-12;
    // The eleven exponent bits of the double without their bias. A subnormal number reads as -1023
    // here, far below the table, and ends at std::log10.
    const int exponent = int(std::bit_cast<std::uint64_t>(a) >> 52 & 0x7FF) - 1023;
    // Multiplies the binary exponent by log10(2). For 1001 the exponent is 9 and 9 * 0.30103 = 2.7
    // gives 2; the comparison with 1e3 below then raises it to 3.
    int power = int(std::floor(exponent * 0.30102999566398119521)); // the answer or one less
    // The bounds keep the index inside the table: power -9 looks at its first entry, power 13 at
    // the one for 1e14.
    if (power >= kLeast - 1 && power < kMost && a >= kPowers[power + 1 - kLeast])
        ++power;
    // A number within a hair of a power of ten is left to std::log10, whose rounding may go either
    // way there, so that both routes give the same answer.
    if (power >= kLeast && power <= kMost && a >= kPowers[power - kLeast] * (1 + kHair) &&
        a < kPowers[power + 1 - kLeast] * (1 - kHair))
        return power;
    return int(std::floor(std::log10(a)));
}

// The number rounded to 15 significant digits, as the spreadsheet keeps them: the exact
// binary value rounded half to even, as printing it to 15 digits would.
double Round15(double x)
{
    // Zero has no logarithm, and infinities and NaN have no digits to round.
    if (x == 0 || !std::isfinite(x))
        return x;
    const double a = std::fabs(x);
    // A whole number below 1e15 has at most 15 digits already. This spares the common integers the
    // work below.
    if (a < 1e15 && a == std::trunc(a))
        return x;
    // 1e22 is the largest power of ten a double holds exactly. The product and the quotient below
    // are only right to the last bit with an exact scale.
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMaxShift = int(std::size(kTens)) - 1; // the powers of ten held exactly
    // the power of ten that brings the digits to [1e14, 1e15]; log10 may be one off
    int shift = 14 - FloorLog10(a);
    // Corrects an estimate that is one off: a product of 1e15 or more has 16 digits before the
    // point, one below 1e14 only 14.
    if (shift >= 0 && shift <= kMaxShift && a * kTens[shift] >= 1e15)
        --shift;
    else if (shift >= 0 && shift <= kMaxShift && a * kTens[shift] < 1e14)
        ++shift;
    // Reached for numbers from about 1e15 up and for those below about 1e-8, whose scale would
    // have a negative power or one that is not exact.
    if (shift < 0 || shift > kMaxShift)
        return Round15Printed(x);
    const double scale = kTens[shift];
    // For 2/3 the shift is 15 and `high` is 666666666666666.625, so `digits` is 666666666666666,
    // `past` is 0.125 and the digits go up to 666666666666667.
    const double high = a * scale;                // the scaled value, rounded
    const double low = std::fma(a, scale, -high); // and what the rounding lost, exactly
    double digits = std::floor(high);
    // `high` keeps a few bits after the point and |low| is under half of its last one
    const double past = (high - digits) - 0.5;
    // When `high` ends in exactly one half, `low` tells on which side of the half the true product
    // lies. Only when `low` is zero too is it a real tie, and then an odd last digit is raised to
    // the even one.
    if (past > 0 || (past == 0 && (low > 0 || (low == 0 && std::fmod(digits, 2) != 0))))
        digits += 1;
    // Whole digits divided by an exact power give the double nearest to that decimal. The work was
    // done on the magnitude, so the sign is put back here.
    return std::copysign(digits / scale, x);
}

// Each number of the arguments: references and arrays give their numbers only; values
// given directly count when they convert. Returns the first error met, if any.
template <class F>
CellError ForEachNumber(Evaluator& e, Args args, int argc, F&& fn)
{
    // Shared with the cell visitor below. Once it is set, the visitor passes over the cells left
    // and the loop ends before the next argument, so the first error wins.
    CellError err = CellError::None;
    for (int i = 0; i < argc && err == CellError::None; ++i) {
        if (e.isMissing(args[i]))
            continue;
        // Where a value stands decides how it is read: SUM("3", 2) takes the text as the number 3,
        // but a cell holding the text 3 adds nothing.
        const Operand o = e.operand(args[i]);
        if (o.kind == Operand::Kind::Ref) {
            // A reference operand without a sheet has no cells to visit.
            if (!o.area.sheet)
                return CellError::Ref;
            e.visit(o.area, [&](int, int, const Value& v) {
                if (err != CellError::None)
                    return;
                if (v.isNumber())
                    fn(v.asNumber());
                else if (v.isError())
                    err = v.asError();
            });
        } else if (o.kind == Operand::Kind::Array) {
            for (const Value& v : o.array->values) {
                if (v.isNumber())
                    fn(v.asNumber());
                else if (v.isError()) {
                    err = v.asError();
                    break;
                }
            }
        } else {
            CellError ce = CellError::Value;
            const auto n = Evaluator::ToNumber(o.value, e.settings(), ce);
            if (!n)
                return ce;
            fn(*n);
        }
    }
    return err;
}

// With no numbers at all the sum stays 0, which is a valid result and no error.
Operand Sum(Evaluator& e, Args args, int argc)
{
    double s = 0;
    const CellError err = ForEachNumber(e, args, argc, [&](double d) { s += d; });
    return err != CellError::None ? OperandError(err) : Num(s);
}

// The count tells an empty product from a real one: without any number the result is 0 and not the
// starting 1.
Operand Product(Evaluator& e, Args args, int argc)
{
    double p = 1;
    int n = 0;
    const CellError err = ForEachNumber(e, args, argc, [&](double d) {
        p *= d;
        ++n;
    });
    return err != CellError::None ? OperandError(err) : Num(n ? p : 0);
}

// The mean of no numbers is #DIV/0!, so a range of texts and blanks gives that error.
Operand Average(Evaluator& e, Args args, int argc)
{
    double s = 0;
    int n = 0;
    const CellError err = ForEachNumber(e, args, argc, [&](double d) {
        s += d;
        ++n;
    });
    if (err != CellError::None)
        return OperandError(err);
    return n ? Num(s / n) : OperandError(CellError::Div0);
}

// The start value is the infinity that any number replaces. It must not reach Num, which would
// make it #NUM!, so without numbers the count switches the result to 0.
Operand MinMax(Evaluator& e, Args args, int argc, bool max)
{
    double r = max ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    int n = 0;
    const CellError err = ForEachNumber(e, args, argc, [&](double d) {
        r = max ? std::max(r, d) : std::min(r, d);
        ++n;
    });
    if (err != CellError::None)
        return OperandError(err);
    return Num(n ? r : 0);
}
Operand Min(Evaluator& e, Args a, int n) { return MinMax(e, a, n, false); }
Operand Max(Evaluator& e, Args a, int n) { return MinMax(e, a, n, true); }

// Unlike the functions built on ForEachNumber, this passes over errors and returns none. Among
// cells only numbers count; among values written directly, booleans and texts that read as numbers
// count too.
Operand Count(Evaluator& e, Args args, int argc)
{
    double n = 0;
    for (int i = 0; i < argc; ++i) {
        if (e.isMissing(args[i]))
            continue;
        const Operand o = e.operand(args[i]);
        if (o.kind == Operand::Kind::Ref)
            e.forEachCell(o.area, [&](int, int, const Value& v) { n += v.isNumber(); });
        else if (o.kind == Operand::Kind::Array)
            for (const Value& v : o.array->values)
                n += v.isNumber();
        else {
            CellError ce;
            n += (o.value.isNumber() || o.value.isBoolean() ||
                  (o.value.isText() && Evaluator::ToNumber(o.value, e.settings(), ce)));
        }
    }
    return Value::number(n);
}

Operand CountA(Evaluator& e, Args args, int argc)
{
    double n = 0;
    for (int i = 0; i < argc; ++i) {
        if (e.isMissing(args[i]))
            continue;
        const Operand o = e.operand(args[i]);
        // The value is not looked at: each cell visited counts, whether it holds an error or an
        // empty text.
        if (o.kind == Operand::Kind::Ref)
            e.forEachCell(o.area, [&](int, int, const Value&) { ++n; });
        else if (o.kind == Operand::Kind::Array)
            for (const Value& v : o.array->values)
                n += !v.isEmpty();
        else
            n += !o.value.isEmpty() || true;
    }
    return Value::number(n);
}

// The product of two ints can pass the range of int when a range spans whole columns; a double
// holds such a count exactly.
double CellCount(const Range& r)
{
    return double(r.rowCount()) * double(r.colCount());
}

// Counts the cells that are filled and subtracts them from the size of the range, so cells that
// are not visited are blank without being walked. In A1:A10 with four filled cells, one of them an
// empty text, `filled` is 3 and the result 7.
Operand CountBlank(Evaluator& e, Args args, int)
{
    const Operand o = e.operand(args[0]);
    if (o.kind != Operand::Kind::Ref)
        return o.isError() ? o : OperandError(CellError::Value);
    double filled = 0;
    e.forEachCell(o.area, [&](int, int, const Value& v) { filled += !(v.isText() && v.asText().isEmpty()); });
    return Value::number(CellCount(o.area.range) - filled);
}

// Criteria of COUNTIF and SUMIF: "5", ">5", "<>x", "a*", TRUE ...
struct Criteria {
    // Eq applies when the criterion has no operator in front.
    enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge } cmp = Cmp::Eq;
    // Stays empty when nothing follows the operator, which asks about blank cells.
    Value target;
    // Set only for a text target with wildcards; `re` holds a usable expression only then.
    bool pattern = false;
    QRegularExpression re;

    // The tests go from special to general: blank target, blank cell, differing kinds, and only
    // then a comparison of like with like. A value of another kind satisfies "<>" and nothing
    // else, so ">5" passes over texts while "<>5" counts them.
    bool matches(const Value& v) const
    {
        // "=" matches blank cells and those with an empty text, "<>" the others, and a bare "<" or
        // ">" nothing.
        if (target.isEmpty()) {
            const bool blank = v.isEmpty() || (v.isText() && v.asText().isEmpty());
            return cmp == Cmp::Eq ? blank : cmp == Cmp::Ne ? !blank : false;
        }
        // A blank cell differs from whatever the target is, so "<>x" counts blanks as well.
        if (cmp == Cmp::Ne && v.isEmpty())
            return true;
        if (target.isNumber()) {
            if (!v.isNumber())
                return cmp == Cmp::Ne;
        } else if (target.isText()) {
            if (!v.isText())
                return cmp == Cmp::Ne;
            // With "<" or ">" the signs * and ? have no special meaning, and the texts are
            // compared as they stand below.
            if (pattern && (cmp == Cmp::Eq || cmp == Cmp::Ne)) {
                const bool m = re.match(v.asText()).hasMatch();
                return cmp == Cmp::Eq ? m : !m;
            }
        } else if (target.type() != v.type()) {
            return cmp == Cmp::Ne;
        }
        // The sign is that of the value against the target, so c > 0 means the cell is the greater
        // one. Swapping the arguments would turn the four orderings round.
        const int c = Evaluator::Compare(v, target);
        switch (cmp) {
        case Cmp::Eq: return c == 0;
        case Cmp::Ne: return c != 0;
        case Cmp::Lt: return c < 0;
        case Cmp::Le: return c <= 0;
        case Cmp::Gt: return c > 0;
        case Cmp::Ge: return c >= 0;
        }
        return false;
    }
};

// A wildcard pattern (* ? and ~ escapes) as a regular expression body.
QString WildcardBody(const QString& pattern)
{
    QString rx;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // The character after a tilde is taken literally: "a~*b" stands for the text a*b. A tilde
        // at the very end has nothing to escape and falls through to the last branch as an
        // ordinary character.
        if (c == QLatin1Char('~') && i + 1 < pattern.size()) {
            rx += QRegularExpression::escape(QString(pattern[++i]));
        } else if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else {
            // Everything else is escaped, so that dots, brackets and the like in a text do not act
            // as regular expression syntax.
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return rx;
}

// The whole text matching a wildcard pattern, case-blind.
QRegularExpression WildcardRegex(const QString& pattern)
{
    // Anchoring makes "a*" match "apple" but not "banana". The dot has to match line breaks too,
    // or * would stop at the first line of a text with several.
    return QRegularExpression(QRegularExpression::anchoredPattern(WildcardBody(pattern)),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

// A tilde counts as well: a pattern such as "~*" means one literal text, but WildcardBody still
// has to remove the tilde.
bool HasWildcards(const QString& s)
{
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')) || s.contains(QLatin1Char('~'));
}

Criteria MakeCriteria(const Value& c, const FormatSettings& st)
{
    Criteria cr;
    // A number, boolean or error is compared for equality as it is. An empty value leaves the
    // target empty and so asks for blanks.
    if (!c.isText()) {
        cr.target = c;
        return cr;
    }
    QString s = c.asText();
    // The operators of two characters stand first. With "<" ahead of them, "<=5" would be read as
    // less than the text "=5".
    static const std::pair<const char*, Criteria::Cmp> ops[] = {{"<=", Criteria::Cmp::Le}, {">=", Criteria::Cmp::Ge},
                                                                {"<>", Criteria::Cmp::Ne}, {"<", Criteria::Cmp::Lt},
                                                                {">", Criteria::Cmp::Gt},  {"=", Criteria::Cmp::Eq}};
    for (const auto& [op, cmp] : ops) {
        if (s.startsWith(QLatin1String(op))) {
            cr.cmp = cmp;
            s = s.mid(qsizetype(std::strlen(op)));
            break;
        }
    }
    // An operator alone, or an empty text, keeps the empty target that `matches` reads as a
    // question about blanks.
    if (s.isEmpty())
        return cr;
    // The rest is read as if typed into a cell, so ">5" compares with the number 5 and "=TRUE"
    // with the boolean. What does not parse as a number, boolean or error stays text.
    const Value parsed = ParseEntry(s, st);
    if (parsed.isNumber() || parsed.isBoolean() || parsed.isError()) {
        cr.target = parsed;
    } else {
        cr.target = Value::text(s);
        if (HasWildcards(s)) {
            cr.pattern = true;
            cr.re = WildcardRegex(s);
        }
    }
    return cr;
}

Operand CountIf(Evaluator& e, Args args, int)
{
    const Operand o = e.operand(args[0]);
    const Value c = e.value(args[1]);
    const Criteria cr = MakeCriteria(c, e.settings());
    // `seen` counts the cells visited, so that those passed over as blank can be added without
    // walking them.
    double n = 0, seen = 0;
    if (o.kind == Operand::Kind::Ref) {
        e.forEachCell(o.area, [&](int, int, const Value& v) {
            ++seen;
            n += cr.matches(v);
        });
        // All blank cells give the same answer, so one test stands for them all. For
        // COUNTIF(A1:A100,"<>x") with three filled cells, one of them "x", this adds 100 - 3 = 97
        // to the 2 found, which makes 99.
        if (cr.matches(Value()))
            n += CellCount(o.area.range) - seen;
    } else {
        const auto matrix = e.toMatrix(o);
        for (const Value& v : matrix->values)
            n += cr.matches(v);
    }
    return Value::number(n);
}

Operand SumIf(Evaluator& e, Args args, int argc)
{
    const Operand o = e.operand(args[0]);
    if (o.kind != Operand::Kind::Ref)
        return o.isError() ? o : OperandError(CellError::Value);
    const Criteria cr = MakeCriteria(e.value(args[1]), e.settings());
    // Without a third argument the criteria cells are summed themselves, with offsets of zero.
    Area sum = o.area;
    if (argc > 2 && !e.isMissing(args[2])) {
        const Operand s = e.operand(args[2]);
        if (s.kind != Operand::Kind::Ref)
            return s.isError() ? s : OperandError(CellError::Value);
        // Only the top left cell of the written sum range matters; its size is taken from the
        // criteria range. Near the edge of the sheet that can reach outside, hence the test below.
        sum.sheet = s.area.sheet;
        sum.range = SumIfRange(o.area.range, s.area.range);
        if (!sum.range.isValid())
            return OperandError(CellError::Ref);
    }
    // The step from a criteria cell to its sum cell. With criteria A2:A10 and a sum range from C5
    // it is 3 rows and 2 columns, so A4 decides about C7.
    const int dr = sum.range.row1 - o.area.range.row1, dc = sum.range.col1 - o.area.range.col1;
    double total = 0;
    CellError err = CellError::None;
    // Takes the coordinates of the criteria cell and not those of the sum cell. Texts and blanks
    // add nothing, and the first error met is the one reported.
    auto add = [&](int row, int col) {
        const Value& v = e.cellValue(sum.sheet, row + dr, col + dc);
        if (v.isNumber())
            total += v.asNumber();
        else if (v.isError() && err == CellError::None)
            err = v.asError();
    };
    e.forEachCell(o.area, [&](int row, int col, const Value& v) {
        if (cr.matches(v))
            add(row, col);
    });
    // The pass above sees only the criteria cells that forEachCell visits. When blanks qualify,
    // the sum range is walked instead, since a blank criteria cell matters only if something
    // stands in its sum cell.
    if (cr.matches(Value())) {
        // blank criteria cells whose sum cell holds a number
        e.forEachCell(sum, [&](int row, int col, const Value&) {
            // Tests for a truly empty cell: one with an empty text also matches a blank criterion,
            // but the first pass has added it already, and it must not count twice.
            if (e.cellValue(o.area.sheet, row - dr, col - dc).isEmpty())
                add(row - dr, col - dc);
        });
    }
    return err != CellError::None ? OperandError(err) : Num(total);
}

Operand SumProduct(Evaluator& e, Args args, int argc)
{
    std::vector<std::shared_ptr<const Matrix>> ms;
    for (int i = 0; i < argc; ++i) {
        const Operand o = e.arrayOperand(args[i]);
        if (o.isError())
            return o;
        ms.push_back(e.toMatrix(o));
        // The shapes must agree and not just the number of values: 2 by 3 with 3 by 2 is #VALUE!.
        // The table asks for at least one argument, so there is a first matrix to compare with and
        // to size the loop below.
        if (ms.back()->rows != ms.front()->rows || ms.back()->cols != ms.front()->cols)
            return OperandError(CellError::Value);
    }
    double total = 0;
    const size_t n = ms.front()->values.size();
    for (size_t k = 0; k < n; ++k) {
        double p = 1;
        for (const auto& m : ms) {
            const Value& v = m->values[k];
            if (v.isError())
                return v;
            // Anything that is not a number counts as 0 and so wipes out its product; that
            // includes booleans.
            p *= v.isNumber() ? v.asNumber() : 0;
        }
        total += p;
    }
    return Num(total);
}

// Logic
Operand If(Evaluator& e, Args args, int argc)
{
    // Only the condition is evaluated up front, then just the branch chosen, so an error in the
    // other branch does not show. The branch comes back as an operand, which lets a reference stay
    // one for the function around it.
    const Value c = e.value(args[0]);
    if (c.isError())
        return c;
    const auto b = ToBool(c, e.settings());
    if (!b)
        return OperandError(CellError::Value);
    // A branch left blank gives 0, while a third argument not written at all gives FALSE below.
    if (*b)
        return e.isMissing(args[1]) ? Operand(Value::number(0)) : e.operand(args[1]);
    if (argc < 3)
        return Value::boolean(false);
    return e.isMissing(args[2]) ? Operand(Value::number(0)) : e.operand(args[2]);
}

Operand AndOr(Evaluator& e, Args args, int argc, bool isAnd)
{
    bool result = isAnd;
    // Set once a value has taken part. Otherwise AND over a range of texts would return its
    // starting TRUE; instead it gives #VALUE!.
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        const Operand o = e.operand(args[i]);
        // `direct` marks a value written as an argument. A text there must read as TRUE or FALSE
        // or the result is #VALUE!, whereas texts in cells and arrays are passed over.
        auto take = [&](const Value& v, bool direct) -> CellError {
            if (v.isError())
                return v.asError();
            if (v.isNumber() || v.isBoolean()) {
                any = true;
                result = isAnd ? (result && v.asNumber() != 0) : (result || v.asNumber() != 0);
            } else if (direct && v.isText()) {
                const auto b = ToBool(v, e.settings());
                if (!b)
                    return CellError::Value;
                any = true;
                result = isAnd ? (result && *b) : (result || *b);
            }
            return CellError::None;
        };
        CellError err = CellError::None;
        if (o.kind == Operand::Kind::Ref)
            e.forEachCell(o.area, [&](int, int, const Value& v) {
                if (err == CellError::None)
                    err = take(v, false);
            });
        else if (o.kind == Operand::Kind::Array)
            for (const Value& v : o.array->values)
                if (err == CellError::None)
                    err = take(v, false);
        if (o.kind == Operand::Kind::Value)
            err = take(o.value, true);
        // The arguments are not cut short once the result is settled, so an error in a later one
        // still comes out: OR(TRUE, NA()) is #N/A.
        if (err != CellError::None)
            return OperandError(err);
    }
    if (!any)
        return OperandError(CellError::Value);
    return Value::boolean(result);
}
Operand And(Evaluator& e, Args a, int n) { return AndOr(e, a, n, true); }
Operand Or(Evaluator& e, Args a, int n) { return AndOr(e, a, n, false); }

Operand Not(Evaluator& e, Args args, int)
{
    const Value v = e.value(args[0]);
    if (v.isError())
        return v;
    const auto b = ToBool(v, e.settings());
    if (!b)
        return OperandError(CellError::Value);
    return Value::boolean(!*b);
}

Operand True(Evaluator&, Args, int) { return Value::boolean(true); }
Operand False(Evaluator&, Args, int) { return Value::boolean(false); }

Operand IfError(Evaluator& e, Args args, int)
{
    // The second argument is evaluated only when the first is an error, so it costs nothing and
    // cannot fail otherwise.
    const Value v = e.value(args[0]);
    if (v.isError())
        return e.operand(args[1]);
    return v;
}

Operand IsError(Evaluator& e, Args args, int) { return Value::boolean(e.value(args[0]).isError()); }
Operand IsErr(Evaluator& e, Args args, int)
{
    const Value v = e.value(args[0]);
    return Value::boolean(v.isError() && v.asError() != CellError::NA);
}
Operand IsNa(Evaluator& e, Args args, int)
{
    const Value v = e.value(args[0]);
    return Value::boolean(v.isError() && v.asError() == CellError::NA);
}
// Only a reference can be blank. A cell holding an empty text is not, because its value is a text.
Operand IsBlank(Evaluator& e, Args args, int)
{
    const Operand o = e.operand(args[0]);
    if (o.kind != Operand::Kind::Ref)
        return Value::boolean(false);
    return Value::boolean(e.deref(o).isEmpty());
}
Operand IsNumber(Evaluator& e, Args args, int) { return Value::boolean(e.value(args[0]).isNumber()); }
Operand IsText(Evaluator& e, Args args, int) { return Value::boolean(e.value(args[0]).isText()); }
Operand IsNonText(Evaluator& e, Args args, int) { return Value::boolean(!e.value(args[0]).isText()); }
Operand IsLogical(Evaluator& e, Args args, int) { return Value::boolean(e.value(args[0]).isBoolean()); }
Operand Na(Evaluator&, Args, int) { return OperandError(CellError::NA); }

// Math
Operand Round(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(d, 1);
    // Mode 0 rounds halves away from zero: ROUND(2.5, 0) is 3 and ROUND(-2.5, 0) is -3.
    return Num(RoundDigits(x, WholeArg(d), 0));
}
Operand RoundUp(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(d, 1);
    // Mode 1 moves away from zero on both sides: ROUNDUP(-1.1, 0) is -2.
    return Num(RoundDigits(x, WholeArg(d), 1));
}
Operand RoundDown(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(d, 1);
    return Num(RoundDigits(x, WholeArg(d), 2));
}
Operand Trunc(Evaluator& e, Args args, int argc)
{
    NUM(x, 0);
    NUM_OPT(d, 1, 0);
    // Mode 2 cuts toward zero, which makes this ROUNDDOWN with the digits optional.
    return Num(RoundDigits(x, WholeArg(d), 2));
}
Operand Int(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    // Rounds down and not toward zero, so -1.5 gives -2. Round15 comes first because a value such
    // as 28.999999999999996, which is 29 to 15 digits, would otherwise lose a whole unit.
    return Num(std::floor(Round15(x)));
}
Operand Abs(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    return Num(std::fabs(x));
}
Operand Mod(Evaluator& e, Args args, int)
{
    NUM(n, 0);
    NUM(d, 1);
    if (d == 0)
        return OperandError(CellError::Div0);
    // The floor gives the remainder the sign of the divisor: MOD(-3, 2) is -3 - 2 * (-2) = 1, and
    // MOD(3, -2) is 3 - (-2) * (-2) = -1.
    double r = n - d * std::floor(Round15(n / d));
    if (r != 0 && (r < 0) != (d < 0))
        r += d;
    return Num(Round15(r));
}
Operand Power(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(y, 1);
    // std::pow would return 1 for this case and infinity for the next, so both are decided
    // beforehand. A negative base with a fractional exponent gives NaN, which Num turns into
    // #NUM!.
    if (x == 0 && y == 0)
        return OperandError(CellError::Num);
    if (x == 0 && y < 0)
        return OperandError(CellError::Div0);
    return Num(std::pow(x, y));
}
Operand Sqrt(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    if (x < 0)
        return OperandError(CellError::Num);
    return Num(std::sqrt(x));
}
Operand Sign(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    return Value::number(x > 0 ? 1 : x < 0 ? -1 : 0);
}
Operand Ceiling(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(s, 1);
    // Settles a zero step before the division below.
    if (x == 0 || s == 0)
        return Value::number(0);
    // Only a positive number with a negative step is refused. With both negative the result moves
    // away from zero, as CEILING(-2.5, -2) = -4 shows; CEILING(-2.5, 2) is -2.
    if (x > 0 && s < 0)
        return OperandError(CellError::Num);
    return Num(Round15(std::ceil(Round15(x / s)) * s));
}
Operand Floor(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(s, 1);
    // Unlike CEILING, a zero step is an error here unless the number is zero as well.
    if (s == 0)
        return x == 0 ? Operand(Value::number(0)) : OperandError(CellError::Div0);
    if (x > 0 && s < 0)
        return OperandError(CellError::Num);
    // As doubles, 0.3 / 0.1 is 2.9999999999999996 and would floor to 2. Rounded to 15 digits it is
    // 3, and the outer Round15 trims 3 * 0.1 back to 0.3.
    return Num(Round15(std::floor(Round15(x / s)) * s));
}
Operand Pi(Evaluator&, Args, int) { return Value::number(M_PI); }
Operand Exp(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    return Num(std::exp(x));
}
Operand Ln(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    if (x <= 0)
        return OperandError(CellError::Num);
    return Num(std::log(x));
}
Operand Log(Evaluator& e, Args args, int argc)
{
    NUM(x, 0);
    NUM_OPT(b, 1, 10);
    if (x <= 0 || b <= 0)
        return OperandError(CellError::Num);
    // The logarithm of 1 is 0 and would be the divisor below.
    if (b == 1)
        return OperandError(CellError::Div0);
    // Base 10 has its own call because the quotient of two logarithms can miss whole answers:
    // log(1000) / log(10) comes out as 2.9999999999999996.
    return Num(b == 10 ? std::log10(x) : std::log(x) / std::log(b));
}
Operand Log10(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    if (x <= 0)
        return OperandError(CellError::Num);
    return Num(std::log10(x));
}

// Wraps a plain function of one double into the shape the table needs, with reading the argument
// and checking the result added. An instance exists for each function named in the table.
template <double (*F)(double)>
Operand Unary(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    return Num(F(x));
}
// The std functions are overloaded, so these wrappers give Unary one function of exactly the type
// it takes.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Atan(double x) { return std::atan(x); }
double Sinh(double x) { return std::sinh(x); }
double Cosh(double x) { return std::cosh(x); }
double Tanh(double x) { return std::tanh(x); }
double Degrees(double x) { return x * 180.0 / M_PI; }
double Radians(double x) { return x * M_PI / 180.0; }

Operand Asin(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    if (x < -1 || x > 1)
        return OperandError(CellError::Num);
    return Num(std::asin(x));
}
Operand Acos(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    if (x < -1 || x > 1)
        return OperandError(CellError::Num);
    return Num(std::acos(x));
}
Operand Atan2(Evaluator& e, Args args, int)
{
    NUM(x, 0);
    NUM(y, 1);
    // The origin has no angle; std::atan2 would return 0 for it.
    if (x == 0 && y == 0)
        return OperandError(CellError::Div0);
    // The worksheet function takes x first, std::atan2 takes y first.
    return Num(std::atan2(y, x));
}

// Lookup and reference
struct Table {
    Operand o;
    // Null for a reference, and `at` goes by that to choose between the matrix and the cells of
    // the sheet.
    std::shared_ptr<const Matrix> m; // for arrays
    int rows = 0, cols = 0;

    // Counts from 0 and checks no bounds, so callers keep r below `rows` and c below `cols`.
    const Value& at(Evaluator& e, int r, int c) const
    {
        if (m)
            return m->at(r, c);
        return e.cellValue(o.area.sheet, o.area.range.row1 + r, o.area.range.col1 + c);
    }
};

// Fails only for an error operand. The caller then picks the error it reports, so the original
// code is not passed on.
bool MakeTable(Evaluator& e, const Operand& o, Table& t)
{
    t.o = o;
    if (o.kind == Operand::Kind::Ref) {
        Range r = o.area.range;
        // Whole columns are cut at the sheet's lastRow(), so that a lookup in A:C does not search
        // to the bottom of the sheet. The outer max keeps at least one row when that row lies
        // above the range.
        if (r.isWholeCols())
            r.row2 = std::max(r.row1, std::min(r.row2, o.area.sheet->lastRow()));
        if (r.isWholeRows())
            r.col2 = std::max(r.col1, std::min(r.col2, o.area.sheet->lastCol()));
        t.o.area.range = r;
        t.rows = r.rowCount();
        t.cols = r.colCount();
        return true;
    }
    if (o.isError())
        return false;
    t.m = e.toMatrix(o);
    t.rows = t.m->rows;
    t.cols = t.m->cols;
    return true;
}

// Position (0-based) of `v` in a vector of n values given by get(i); -1 when not found.
// type 1: largest value <= v (sorted ascending); 0 exact; -1 smallest value >= v (sorted descending).
template <class Get>
int Find(const Value& v, int n, int type, Get get)
{
    if (type == 0) {
        // Only a text can be a pattern; its expression is built once ahead of the loop. With it
        // only text values can match, and without it the kinds must agree, so 1 does not find TRUE
        // or the text "1".
        const bool wild = v.isText() && HasWildcards(v.asText());
        const QRegularExpression re = wild ? WildcardRegex(v.asText()) : QRegularExpression();
        for (int i = 0; i < n; ++i) {
            const Value& x = get(i);
            if (wild) {
                if (x.isText() && re.match(x.asText()).hasMatch())
                    return i;
            } else if (x.type() == v.type() && Evaluator::Compare(x, v) == 0) {
                return i;
            }
        }
        return -1;
    }
    // binary search over values of the same kind
    int lo = 0, hi = n - 1, found = -1;
    // Each step keeps the best candidate so far in `found` and goes on to its right, so of equal
    // values the last is returned. Looking for 3 in 1, 3, 3, 5 finds position 1, then 2, and stops
    // after 5 proves too large.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        int probe = mid;
        // A blank has no place in the order, so the next filled value to the right is compared in
        // its stead.
        while (probe <= hi && get(probe).isEmpty())
            ++probe;
        if (probe > hi) {
            // Everything from mid to hi is blank, so only the part before mid is left.
            hi = mid - 1;
            continue;
        }
        const Value& x = get(probe);
        int c = Evaluator::Compare(x, v);
        // Where number and text meet, the number sorts first, which steers the search past the
        // values of the other kind. They never become the result, since `found` is set only for
        // the kind looked for.
        if (x.type() != v.type())
            c = x.isNumber() && v.isText() ? -1 : (x.isText() && v.isNumber() ? 1 : c);
        if (type > 0) {
            if (c <= 0) {
                if (x.type() == v.type())
                    found = probe;
                lo = probe + 1;
            } else {
                // Going to mid - 1 and not probe - 1 loses nothing, because whatever stands
                // between the two is blank.
                hi = mid - 1;
            }
        } else {
            // The mirror image for descending values: for 2 in 5, 3, 1 the search stops with
            // `found` at the 3, the smallest value that is not below it.
            if (c >= 0) {
                if (x.type() == v.type())
                    found = probe;
                lo = probe + 1;
            } else {
                hi = mid - 1;
            }
        }
    }
    return found;
}

Operand VHLookup(Evaluator& e, Args args, int argc, bool vertical)
{
    const Value v = e.value(args[0]);
    if (v.isError())
        return v;
    Table t;
    if (!MakeTable(e, e.operand(args[1]), t))
        return OperandError(CellError::Value);
    NUM(idx, 2);
    BOOL_OPT(approx, 3, true);
    const int k = WholeArg(idx);
    // An index below 1 is #VALUE!, one past the table #REF!; only after both checks is it fit for
    // `at`.
    if (k < 1)
        return OperandError(CellError::Value);
    if (k > (vertical ? t.cols : t.rows))
        return OperandError(CellError::Ref);
    const int n = vertical ? t.rows : t.cols;
    // The keys stand in the first column, or in the first row for HLOOKUP. By default the search
    // is the binary one and needs them sorted ascending; FALSE as the fourth argument asks for an
    // exact match.
    const int pos = Find(v, n, approx ? 1 : 0, [&](int i) -> const Value& {
        return vertical ? t.at(e, i, 0) : t.at(e, 0, i);
    });
    if (pos < 0)
        return OperandError(CellError::NA);
    const Value& r = vertical ? t.at(e, pos, k - 1) : t.at(e, k - 1, pos);
    // A blank result cell shows as 0 and not as an empty value.
    return r.isEmpty() ? Value::number(0) : r;
}
Operand VLookup(Evaluator& e, Args a, int n) { return VHLookup(e, a, n, true); }
Operand HLookup(Evaluator& e, Args a, int n) { return VHLookup(e, a, n, false); }

Operand Lookup(Evaluator& e, Args args, int argc)
{
    const Value v = e.value(args[0]);
    if (v.isError())
        return v;
    Table t;
    if (!MakeTable(e, e.operand(args[1]), t))
        return OperandError(CellError::Value);
    if (argc == 2) {
        // With two arguments the table is searched along its longer side, a square one down its
        // first column, and the answer comes from the opposite edge, the last row or last column.
        const bool across = t.cols > t.rows;
        const int n = across ? t.cols : t.rows;
        const int pos = Find(v, n, 1, [&](int i) -> const Value& { return across ? t.at(e, 0, i) : t.at(e, i, 0); });
        if (pos < 0)
            return OperandError(CellError::NA);
        return across ? t.at(e, t.rows - 1, pos) : t.at(e, pos, t.cols - 1);
    }
    Table res;
    if (!MakeTable(e, e.operand(args[2]), res))
        return OperandError(CellError::Value);
    // With a separate result vector, the keys run across only when the table is a single row;
    // otherwise its first column is searched.
    const bool across = t.rows == 1 && t.cols > 1;
    const int n = across ? t.cols : t.rows;
    const int pos = Find(v, n, 1, [&](int i) -> const Value& { return across ? t.at(e, 0, i) : t.at(e, i, 0); });
    if (pos < 0)
        return OperandError(CellError::NA);
    // The position carries over even if the result vector lies the other way from the keys. One
    // that is too short gives #N/A.
    if (res.rows == 1)
        return pos < res.cols ? Operand(res.at(e, 0, pos)) : OperandError(CellError::NA);
    return pos < res.rows ? Operand(res.at(e, pos, 0)) : OperandError(CellError::NA);
}

Operand Match(Evaluator& e, Args args, int argc)
{
    const Value v = e.value(args[0]);
    if (v.isError())
        return v;
    Table t;
    if (!MakeTable(e, e.arrayOperand(args[1]), t))
        return OperandError(CellError::NA);
    NUM_OPT(type, 2, 1);
    // A block of several rows and columns has no single position to return.
    if (t.rows > 1 && t.cols > 1)
        return OperandError(CellError::NA);
    const bool across = t.rows == 1;
    const int n = across ? t.cols : t.rows;
    // Only the sign of the type matters, so 5 acts like 1. MATCH(4, {1,3,5}) stops at the 3,
    // position 1 from zero, and returns 2.
    const int pos = Find(v, n, type > 0 ? 1 : type < 0 ? -1 : 0,
                         [&](int i) -> const Value& { return across ? t.at(e, 0, i) : t.at(e, i, 0); });
    if (pos < 0)
        return OperandError(CellError::NA);
    return Value::number(pos + 1);
}

Operand Index(Evaluator& e, Args args, int argc)
{
    const Operand o = e.operand(args[0]);
    if (o.isError())
        return o;
    NUM_OPT(rowArg, 1, 0);
    NUM_OPT(colArg, 2, 0);
    int r = WholeArg(rowArg), c = WholeArg(colArg);
    if (r < 0 || c < 0)
        return OperandError(CellError::Value);
    if (o.kind == Operand::Kind::Ref) {
        const Range& a = o.area.range;
        // A single index into one row counts columns, so INDEX(B2:F2, 3) is D2. For one column it
        // already means the row and falls through to the general case.
        if (argc < 3 && (a.rowCount() == 1 || a.colCount() == 1) && !(a.rowCount() == 1 && a.colCount() == 1)) {
            // one index into a single row or column
            if (a.rowCount() == 1) {
                c = r;
                r = 0;
                if (c == 0)
                    return o;
                if (c > a.colCount())
                    return OperandError(CellError::Ref);
                return Operand::ref({o.area.sheet, Range::cell(a.row1, a.col1 + c - 1)});
            }
        }
        if (r > a.rowCount() || c > a.colCount())
            return OperandError(CellError::Ref);
        // Starts from the whole area and narrows it by each index that is not zero: INDEX(A1:C5,
        // 0, 2) is B1:B5. The result remains a reference.
        Range out = a;
        if (r > 0)
            out.row1 = out.row2 = a.row1 + r - 1;
        if (c > 0)
            out.col1 = out.col2 = a.col1 + c - 1;
        return Operand::ref({o.area.sheet, out});
    }
    // From an array exactly one value is taken, so a zero index reads as 1 here.
    const auto m = e.toMatrix(o);
    if (argc < 3 && m->rows == 1) {
        c = r;
        r = 1;
    }
    if (r == 0)
        r = 1;
    if (c == 0)
        c = 1;
    if (r > m->rows || c > m->cols)
        return OperandError(CellError::Ref);
    return m->at(r - 1, c - 1);
}

Operand Choose(Evaluator& e, Args args, int argc)
{
    NUM(i, 0);
    const int k = WholeArg(i);
    // args[0] is the index itself, so choice k stands at args[k] and the last valid k is argc - 1.
    // Only the chosen argument is evaluated.
    if (k < 1 || k >= argc)
        return OperandError(CellError::Value);
    return e.operand(args[k]);
}

// A reference given as text: "B3", "Sheet2!A1:C4", "'My sheet'!B2", a defined name, or R1C1 when a1 is false.
Operand RefFromText(Evaluator& e, const QString& text0, bool a1)
{
    QString text = text0.trimmed();
    if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1);
    Sheet* sheet = e.hostSheet();
    // The last "!" is the separator, since a quoted sheet name may contain one itself.
    const qsizetype bang = text.lastIndexOf(QLatin1Char('!'));
    if (bang >= 0) {
        QString name = text.left(bang);
        // Takes off the quotes and undoubles those inside, so 'It''s'!A1 looks for the sheet It's.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
            name = name.mid(1, name.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        sheet = e.workbook().findSheet(name);
        if (!sheet)
            return OperandError(CellError::Ref);
        text = text.mid(bang + 1);
    }
    if (a1) {
        if (const auto r = ParseRange(text))
            return Operand::ref({sheet, *r});
        const DefinedName* dn = e.workbook().findName(text.toUpper(), sheet);
        // Only a name whose whole formula is one reference will do. A name for a constant or a
        // calculation gives #REF!.
        if (dn && dn->code && dn->code->nodes[size_t(dn->code->root)].op == Op::Ref) {
            Range r;
            const CompiledRef& cr = dn->code->refs[size_t(dn->code->nodes[size_t(dn->code->root)].index)];
            // Relative parts of the name's reference count from row 1, column 1. The sheet is the
            // one the reference names, else the one the name is scoped to, else the one found from
            // the text.
            if (cr.resolve(1, 1, r))
                return Operand::ref({cr.sheet ? cr.sheet : (dn->scope ? dn->scope : sheet), r});
        }
        return OperandError(CellError::Ref);
    }
    // R1C1: R2C3, R[1]C[-1], R2C3:R4C5
    static const QRegularExpression part(QStringLiteral("^[Rr](\\[-?\\d+\\]|\\d+)?[Cc](\\[-?\\d+\\]|\\d+)?$"));
    Range out;
    const QStringList halves = text.split(QLatin1Char(':'));
    if (halves.size() > 2)
        return OperandError(CellError::Ref);
    for (int h = 0; h < halves.size(); ++h) {
        const auto m = part.match(halves[h]);
        if (!m.hasMatch())
            return OperandError(CellError::Ref);
        // For a formula in row 5, column 2, "R[1]C[-1]" is row 6, column 1: a bracketed number is
        // an offset, a bare one is absolute, and none at all means the formula's own row or
        // column.
        auto coord = [](const QString& s, int base) {
            if (s.isEmpty())
                return base;
            if (s.startsWith(QLatin1Char('[')))
                return base + s.mid(1, s.size() - 2).toInt();
            return s.toInt();
        };
        const int r = coord(m.captured(1), e.row()), c = coord(m.captured(2), e.col());
        if (h == 0)
            out = Range::cell(r, c);
        else
            out = out.united(Range::cell(r, c));
    }
    // Offsets can lead outside the sheet, which shows only once both corners are joined.
    if (!out.isValid())
        return OperandError(CellError::Ref);
    return Operand::ref({sheet, out});
}

Operand Indirect(Evaluator& e, Args args, int argc)
{
    TEXT(text, 0);
    BOOL_OPT(a1, 1, true);
    return RefFromText(e, text, a1);
}

Operand Offset(Evaluator& e, Args args, int argc)
{
    const Operand o = e.operand(args[0]);
    if (o.isError())
        return o;
    if (o.kind != Operand::Kind::Ref)
        return OperandError(CellError::Value);
    NUM(dr, 1);
    NUM(dc, 2);
    // Height and width default to the size of the given reference, so OFFSET then just moves it.
    NUM_OPT(h, 3, o.area.range.rowCount());
    NUM_OPT(w, 4, o.area.range.colCount());
    const int hh = WholeArg(h), ww = WholeArg(w);
    if (hh == 0 || ww == 0)
        return OperandError(CellError::Ref);
    Range r;
    r.row1 = o.area.range.row1 + WholeArg(dr);
    r.col1 = o.area.range.col1 + WholeArg(dc);
    // A negative height reaches upward from the start cell: OFFSET(A5, 0, 0, -3) has row2 = 5 - 3
    // + 1 = 3 and becomes A3:A5 once normalized. The width works the same way to the left.
    r.row2 = r.row1 + (hh > 0 ? hh - 1 : hh + 1);
    r.col2 = r.col1 + (ww > 0 ? ww - 1 : ww + 1);
    r = r.normalized();
    if (!r.isValid())
        return OperandError(CellError::Ref);
    return Operand::ref({o.area.sheet, r});
}

Operand RowCol(Evaluator& e, Args args, int argc, bool row)
{
    // Without an argument the answer depends on where the formula stands, which is why ROW and
    // COLUMN are marked positional in the table.
    if (argc == 0 || e.isMissing(args[0]))
        return Value::number(row ? e.row() : e.col());
    const Operand o = e.operand(args[0]);
    if (o.isError())
        return o;
    if (o.kind != Operand::Kind::Ref)
        return OperandError(CellError::Value);
    return Value::number(row ? o.area.range.row1 : o.area.range.col1);
}
Operand Row(Evaluator& e, Args a, int n) { return RowCol(e, a, n, true); }
Operand Column(Evaluator& e, Args a, int n) { return RowCol(e, a, n, false); }

Operand RowsCols(Evaluator& e, Args args, bool rows)
{
    const Operand o = e.operand(args[0]);
    if (o.isError())
        return o;
    if (o.kind == Operand::Kind::Ref)
        return Value::number(rows ? o.area.range.rowCount() : o.area.range.colCount());
    if (o.kind == Operand::Kind::Array)
        return Value::number(rows ? o.array->rows : o.array->cols);
    return Value::number(1);
}
Operand Rows(Evaluator& e, Args a, int) { return RowsCols(e, a, true); }
Operand Columns(Evaluator& e, Args a, int) { return RowsCols(e, a, false); }

// Text
Operand Text(Evaluator& e, Args args, int)
{
    Value v = e.value(args[0]);
    if (v.isError())
        return v;
    TEXT(format, 1);
    // A text that reads as a number is formatted as one, so TEXT("5", "0.00") works like TEXT(5,
    // "0.00"). Other texts go to the format as they are.
    if (v.isText()) {
        CellError err;
        if (const auto n = Evaluator::ToNumber(v, e.settings(), err))
            v = Value::number(*n);
    }
    if (v.isEmpty())
        v = Value::number(0);
    return Value::text(FormatValue(v, format, e.settings()).text);
}

Operand ValueFn(Evaluator& e, Args args, int)
{
    const Value v = e.value(args[0]);
    if (v.isError())
        return v;
    if (v.isNumber())
        return v;
    if (v.isEmpty())
        return Value::number(0);
    // Only numbers, blanks and readable texts convert; a boolean ends at #VALUE!.
    if (v.isText())
        if (const auto n = ParseNumberText(v.asText(), e.settings()))
            return Value::number(*n);
    return OperandError(CellError::Value);
}

Operand Fixed(Evaluator& e, Args args, int argc)
{
    NUM(x, 0);
    NUM_OPT(d, 1, 2);
    BOOL_OPT(noCommas, 2, false);
    const int decimals = WholeArg(d);
    if (decimals > 127)
        return OperandError(CellError::Value);
    // Rounded here first, because negative decimals round to the left of the point, which a number
    // format cannot express: FIXED(1234, -2) formats 1200.
    const double r = RoundDigits(x, decimals, 0);
    QString format = noCommas ? QStringLiteral("0") : QStringLiteral("#,##0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return Value::text(FormatValue(Value::number(r), format, e.settings()).text);
}

Operand Left(Evaluator& e, Args args, int argc)
{
    TEXT(t, 0);
    NUM_OPT(n, 1, 1);
    if (n < 0)
        return OperandError(CellError::Value);
    // A count past the end of the text simply gives all of it.
    return Value::text(t.left(WholeArg(n)));
}
Operand Right(Evaluator& e, Args args, int argc)
{
    TEXT(t, 0);
    NUM_OPT(n, 1, 1);
    if (n < 0)
        return OperandError(CellError::Value);
    return Value::text(t.right(WholeArg(n)));
}
Operand Mid(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    NUM(start, 1);
    NUM(n, 2);
    if (start < 1 || n < 0)
        return OperandError(CellError::Value);
    if (start > t.size())
        return Value::text(QString());
    return Value::text(t.mid(WholeArg(start) - 1, WholeArg(n)));
}
Operand Len(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    // Counts UTF-16 units, so a character outside the basic plane, such as most emoji, counts as
    // 2.
    return Value::number(double(t.size()));
}
Operand Trim(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    QString out;
    // A space is only remembered and is written when another character follows text already put
    // out. That drops leading and trailing spaces and shortens inner runs to one: "  a  b "
    // becomes "a b". Tabs and other white space stay.
    bool space = false;
    for (QChar c : t) {
        if (c == QLatin1Char(' ')) {
            space = true;
            continue;
        }
        if (space && !out.isEmpty())
            out += QLatin1Char(' ');
        space = false;
        out += c;
    }
    return Value::text(out);
}
Operand Upper(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    return Value::text(t.toUpper());
}
Operand Lower(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    return Value::text(t.toLower());
}
Operand Proper(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    bool start = true;
    for (QChar& c : t) {
        c = start ? c.toUpper() : c.toLower();
        // Any character that is not a letter makes the next one a capital, so "it's 2nd" becomes
        // "It'S 2Nd".
        start = !c.isLetter();
    }
    return Value::text(t);
}
Operand Concatenate(Evaluator& e, Args args, int argc)
{
    QString out;
    for (int i = 0; i < argc; ++i) {
        // On an error the macro leaves the whole function and not just the loop.
        TEXT(t, i);
        out += t;
    }
    return Value::text(out);
}
Operand FindSearch(Evaluator& e, Args args, int argc, bool search)
{
    TEXT(what, 0);
    TEXT(within, 1);
    NUM_OPT(start, 2, 1);
    // One position past the end is allowed, where an empty text can still be found.
    if (start < 1 || start > within.size() + 1)
        return OperandError(CellError::Value);
    qsizetype pos = -1;
    if (search && HasWildcards(what)) {
        // The pattern is not anchored here, unlike in criteria, because it may match anywhere from
        // the start position on. The result still counts from the beginning of the text.
        const QRegularExpression re(WildcardBody(what), QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(within, WholeArg(start) - 1);
        pos = m.hasMatch() ? m.capturedStart() : -1;
    } else {
        pos = within.indexOf(what, WholeArg(start) - 1, search ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    if (pos < 0)
        return OperandError(CellError::Value);
    return Value::number(double(pos + 1));
}
Operand FindFn(Evaluator& e, Args a, int n) { return FindSearch(e, a, n, false); }
Operand Search(Evaluator& e, Args a, int n) { return FindSearch(e, a, n, true); }

Operand Substitute(Evaluator& e, Args args, int argc)
{
    TEXT(t, 0);
    TEXT(from, 1);
    TEXT(to, 2);
    NUM_OPT(inst, 3, 0);
    if (argc > 3 && inst < 1)
        return OperandError(CellError::Value);
    if (from.isEmpty())
        return Value::text(t);
    // Without an instance number every occurrence is replaced.
    if (argc <= 3)
        return Value::text(QString(t).replace(from, to));
    qsizetype pos = -1;
    for (int k = 0; k < WholeArg(inst); ++k) {
        pos = t.indexOf(from, pos + 1);
        if (pos < 0)
            return Value::text(t);
        // Moves to the last character of the occurrence, so the next search begins right behind it
        // and occurrences do not overlap: SUBSTITUTE("aaaa", "aa", "b", 2) finds 0, then 2, and
        // gives "aab". With too few occurrences the text comes back unchanged.
        if (k + 1 < WholeArg(inst))
            pos += from.size() - 1;
    }
    return Value::text(t.left(pos) + to + t.mid(pos + from.size()));
}
Operand Replace(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    NUM(start, 1);
    NUM(n, 2);
    TEXT(with, 3);
    if (start < 1 || n < 0)
        return OperandError(CellError::Value);
    // Both cuts are held within the text, so a start beyond its end appends: REPLACE("abc", 10, 1,
    // "x") is "abcx".
    const qsizetype s = std::min<qsizetype>(WholeArg(start) - 1, t.size());
    return Value::text(t.left(s) + with + t.mid(std::min<qsizetype>(s + WholeArg(n), t.size())));
}
Operand Rept(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    NUM(n, 1);
    // The length is checked before the text is built, so a huge count fails without taking the
    // memory.
    if (n < 0 || t.size() * WholeArg(n) > 32767)
        return OperandError(CellError::Value);
    return Value::text(t.repeated(WholeArg(n)));
}
Operand Exact(Evaluator& e, Args args, int)
{
    TEXT(a, 0);
    TEXT(b, 1);
    return Value::boolean(a == b);
}

Operand Char(Evaluator& e, Args args, int)
{
    NUM(n, 0);
    const int c = WholeArg(n);
    if (c < 1 || c > 255)
        return OperandError(CellError::Value);
    return Value::text(QString(Cp1252Char((unsigned char)c)));
}
Operand Code(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    if (t.isEmpty())
        return OperandError(CellError::Value);
    const int code = Cp1252Code(t[0]);
    // Only the first character is looked at; one that Cp1252Code has no code for answers with that
    // of "?", 63.
    return Value::number(code >= 0 ? code : '?');
}

// Dates
Operand Date(Evaluator& e, Args args, int)
{
    NUM(y0, 0);
    NUM(m, 1);
    NUM(d, 2);
    int y = WholeArg(y0);
    // Years below 1900 count from 1900, so DATE(108, 1, 1) is in 2008.
    if (y >= 0 && y < 1900)
        y += 1900;
    if (y < 1900 || y > 9999)
        return OperandError(CellError::Num);
    // Months and days outside their usual range carry over: DATE(2023, 14, 1) is 1 February 2024
    // and DATE(2024, 3, 0) is 29 February 2024. Months are added while the day is still 1, so a
    // short month cannot clip it.
    const QDate date = QDate(y, 1, 1).addMonths(WholeArg(m) - 1).addDays(WholeArg(d) - 1);
    const double serial = DateToSerial(date);
    if (!date.isValid() || serial < 0)
        return OperandError(CellError::Num);
    return Value::number(serial);
}
Operand Time(Evaluator& e, Args args, int)
{
    NUM(h, 0);
    NUM(m, 1);
    NUM(s, 2);
    // Each part loses its fraction on its own, and only the total must not be negative: TIME(1,
    // -30, 0) is half past midnight. Full days are dropped below, so TIME(25, 0, 0) is one
    // o'clock.
    const double total = std::trunc(h) * 3600 + std::trunc(m) * 60 + std::trunc(s);
    if (total < 0)
        return OperandError(CellError::Num);
    return Value::number(std::fmod(total, 86400.0) / 86400.0);
}

// Reads the first argument as a date serial and refuses negative ones. It expands to several
// statements and declares a variable, so it must stand by itself and not as the body of an if.
#define SERIAL(var)                                                                                                    \
    NUM(var, 0);                                                                                                       \
    if (var < 0)                                                                                                       \
        return OperandError(CellError::Num);

Operand Year(Evaluator& e, Args args, int)
{
    SERIAL(s);
    return Value::number(SerialToDate(s).year());
}
Operand Month(Evaluator& e, Args args, int)
{
    SERIAL(s);
    return Value::number(SerialToDate(s).month());
}
Operand Day(Evaluator& e, Args args, int)
{
    SERIAL(s);
    return Value::number(SerialToDate(s).day());
}
// `which` is 0 for hours, 1 for minutes and 2 for seconds.
Operand TimePart(Evaluator& e, Args args, int which)
{
    SERIAL(s);
    int h, m, se, ms;
    SerialToTime(s, h, m, se, ms);
    if (which == 2 && ms >= 500) // seconds round to the nearest
        ++se;
    // Rounded seconds do not carry into the minute, which MINUTE would not show; 12:00:59.7
    // therefore gives 59 and not 60.
    return Value::number(which == 0 ? h : which == 1 ? m : std::min(se, 59));
}
Operand Hour(Evaluator& e, Args a, int) { return TimePart(e, a, 0); }
Operand Minute(Evaluator& e, Args a, int) { return TimePart(e, a, 1); }
Operand Second(Evaluator& e, Args a, int) { return TimePart(e, a, 2); }
Operand Weekday(Evaluator& e, Args args, int argc)
{
    SERIAL(s);
    NUM_OPT(type, 1, 1);
    const int dow = SerialToDate(s).dayOfWeek(); // Monday 1 .. Sunday 7
    switch (WholeArg(type)) {
    // Turns the week to begin on Sunday: 7 % 7 + 1 = 1, and Monday becomes 2. Type 2 keeps Monday
    // as 1, and type 3 starts with Monday as 0.
    case 1: return Value::number(dow % 7 + 1);
    case 2: return Value::number(dow);
    case 3: return Value::number(dow - 1);
    default: return OperandError(CellError::Num);
    }
}
Operand Today(Evaluator&, Args, int) { return Value::number(DateToSerial(QDate::currentDate())); }
Operand Now(Evaluator&, Args, int) { return Value::number(DateTimeToSerial(QDateTime::currentDateTime())); }
Operand DateValue(Evaluator& e, Args args, int)
{
    TEXT(t, 0);
    QString format;
    // ParseEntry also hands back the number format it recognized, which is what tells a date from
    // a plain number here.
    const Value v = ParseEntry(t, e.settings(), &format);
    // A text with only a time has a format with neither day nor year and is refused.
    if (!v.isNumber() || !IsDateFormat(format) ||
        !(format.contains(QLatin1Char('d')) || format.contains(QLatin1Char('y'))))
        return OperandError(CellError::Value);
    return Value::number(std::floor(v.asNumber()));
}

// An entry gives the upper-case name, the fewest and the most arguments, flags and the function.
// The functions read their required arguments without looking at argc, so the lower limit must
// match what the code reads. An entry's position is its id, and the limit of 255 is the most
// Node::argc can hold. FnPositional and FnVolatile mark results that depend on the formula's
// place, or that can change without a change in the cells written.
const FunctionInfo kFunctions[] = {
    {"ABS", 1, 1, 0, Abs},
    {"ACOS", 1, 1, 0, Acos},
    {"AND", 1, 255, 0, And},
    {"ASIN", 1, 1, 0, Asin},
    {"ATAN", 1, 1, 0, Unary<Atan>},
    {"ATAN2", 2, 2, 0, Atan2},
    {"AVERAGE", 1, 255, 0, Average},
    {"CEILING", 2, 2, 0, Ceiling},
    {"CHAR", 1, 1, 0, Char},
    {"CHOOSE", 2, 255, 0, Choose},
    {"CODE", 1, 1, 0, Code},
    {"COLUMN", 0, 1, FnPositional, Column},
    {"COLUMNS", 1, 1, 0, Columns},
    {"CONCATENATE", 1, 255, 0, Concatenate},
    {"COS", 1, 1, 0, Unary<Cos>},
    {"COSH", 1, 1, 0, Unary<Cosh>},
    {"COUNT", 1, 255, 0, Count},
    {"COUNTA", 1, 255, 0, CountA},
    {"COUNTBLANK", 1, 1, 0, CountBlank},
    {"COUNTIF", 2, 2, 0, CountIf},
    {"DATE", 3, 3, 0, Date},
    {"DATEVALUE", 1, 1, 0, DateValue},
    {"DAY", 1, 1, 0, Day},
    {"DEGREES", 1, 1, 0, Unary<Degrees>},
    {"EXACT", 2, 2, 0, Exact},
    {"EXP", 1, 1, 0, Exp},
    {"FALSE", 0, 0, 0, False},
    {"FIND", 2, 3, 0, FindFn},
    {"FIXED", 1, 3, 0, Fixed},
    {"FLOOR", 2, 2, 0, Floor},
    {"HLOOKUP", 3, 4, 0, HLookup},
    {"HOUR", 1, 1, 0, Hour},
    {"IF", 2, 3, 0, If},
    {"IFERROR", 2, 2, 0, IfError},
    {"INDEX", 2, 3, 0, Index},
    {"INDIRECT", 1, 2, FnVolatile, Indirect},
    {"INT", 1, 1, 0, Int},
    {"ISBLANK", 1, 1, 0, IsBlank},
    {"ISERR", 1, 1, 0, IsErr},
    {"ISERROR", 1, 1, 0, IsError},
    {"ISLOGICAL", 1, 1, 0, IsLogical},
    {"ISNA", 1, 1, 0, IsNa},
    {"ISNONTEXT", 1, 1, 0, IsNonText},
    {"ISNUMBER", 1, 1, 0, IsNumber},
    {"ISTEXT", 1, 1, 0, IsText},
    {"LEFT", 1, 2, 0, Left},
    {"LEN", 1, 1, 0, Len},
    {"LN", 1, 1, 0, Ln},
    {"LOG", 1, 2, 0, Log},
    {"LOG10", 1, 1, 0, Log10},
    {"LOOKUP", 2, 3, 0, Lookup},
    {"LOWER", 1, 1, 0, Lower},
    {"MATCH", 2, 3, 0, Match},
    {"MAX", 1, 255, 0, Max},
    {"MID", 3, 3, 0, Mid},
    {"MIN", 1, 255, 0, Min},
    {"MINUTE", 1, 1, 0, Minute},
    {"MOD", 2, 2, 0, Mod},
    {"MONTH", 1, 1, 0, Month},
    {"NA", 0, 0, 0, Na},
    {"NOT", 1, 1, 0, Not},
    {"NOW", 0, 0, FnVolatile, Now},
    {"OFFSET", 3, 5, FnVolatile, Offset},
    {"OR", 1, 255, 0, Or},
    {"PI", 0, 0, 0, Pi},
    {"POWER", 2, 2, 0, Power},
    {"PRODUCT", 1, 255, 0, Product},
    {"PROPER", 1, 1, 0, Proper},
    {"RADIANS", 1, 1, 0, Unary<Radians>},
    {"REPLACE", 4, 4, 0, Replace},
    {"REPT", 2, 2, 0, Rept},
    {"RIGHT", 1, 2, 0, Right},
    {"ROUND", 2, 2, 0, Round},
    {"ROUNDDOWN", 2, 2, 0, RoundDown},
    {"ROUNDUP", 2, 2, 0, RoundUp},
    {"ROW", 0, 1, FnPositional, Row},
    {"ROWS", 1, 1, 0, Rows},
    {"SEARCH", 2, 3, 0, Search},
    {"SECOND", 1, 1, 0, Second},
    {"SIGN", 1, 1, 0, Sign},
    {"SIN", 1, 1, 0, Unary<Sin>},
    {"SINH", 1, 1, 0, Unary<Sinh>},
    {"SQRT", 1, 1, 0, Sqrt},
    {"SUBSTITUTE", 3, 4, 0, Substitute},
    {"SUM", 1, 255, 0, Sum},
    {"SUMIF", 2, 3, FnPositional, SumIf},
    {"SUMPRODUCT", 1, 255, 0, SumProduct},
    {"TAN", 1, 1, 0, Unary<Tan>},
    {"TANH", 1, 1, 0, Unary<Tanh>},
    {"TEXT", 2, 2, 0, Text},
    {"TIME", 3, 3, 0, Time},
    {"TODAY", 0, 0, FnVolatile, Today},
    {"TRIM", 1, 1, 0, Trim},
    {"TRUE", 0, 0, 0, True},
    {"TRUNC", 1, 2, 0, Trunc},
    {"UPPER", 1, 1, 0, Upper},
    {"VALUE", 1, 1, 0, ValueFn},
    {"VLOOKUP", 3, 4, 0, VLookup},
    {"WEEKDAY", 1, 2, 0, Weekday},
    {"YEAR", 1, 1, 0, Year},
};

} // namespace

// Cuts toward zero, so -2.7 gives -2. The clamp comes before the cast because converting a double
// outside the range of int is undefined, and a billion leaves room to add rows and columns to the
// result without overflow.
int WholeArg(double v)
{
    return int(std::clamp(std::trunc(v), -1e9, 1e9));
}

double RoundDigits(double x, int digits, int mode)
{
    // the powers a table holds are exact, as std::pow gives them
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
    // Negative digits and those past the table use std::pow, whose result may be inexact, so the
    // quotient at the end gets an extra Round15.
    const bool exact = digits >= 0 && digits < int(std::size(kTens));
    const double p = exact ? kTens[digits] : std::pow(10.0, digits);
    const double scaled = x * p;
    // Round15 moves a number by less than a * 5e-15: one further than twice that from where its
    // rounding turns (a half for ROUND, a whole for the others) rounds the same without it
    const double a0 = std::fabs(scaled);
    const double past = a0 - std::floor(a0);
    const double turn = mode == 0 ? std::fabs(past - 0.5) : std::min(past, 1 - past);
    // 1.005 to 2 digits scales to 100.49999999999999, closer to the half than 100.5 * 1e-14, so
    // Round15 makes it 100.5 and ROUND gives 1.01. A number well away from the turn skips that
    // step.
    const double v = a0 < 1e15 && turn > a0 * 1e-14 ? scaled : Round15(scaled);
    const double a = std::fabs(v);
    // Works on the magnitude, so that modes 0 and 1 go away from zero and mode 2 toward it for
    // negative numbers as well. The sign is put back afterwards.
    double r = mode == 0 ? std::floor(a + 0.5) : mode == 1 ? std::ceil(a) : std::floor(a);
    // a whole number of at most 15 digits over an exact power of ten: the quotient, correctly
    // rounded, is the double nearest those 15 digits already
    const bool fewDigits = r < 1e15;
    r = std::copysign(r, v);
    return exact && fewDigits ? r / p : Round15(r / p);
}

// Keeps the top left cell of the written range and takes the shape of the criteria: A1:A10 with
// C1:D2 gives C1:C10. The result may reach past the sheet, so the caller has to test isValid().
Range SumIfRange(const Range& criteria, const Range& written)
{
    return {written.row1, written.col1, written.row1 + criteria.rowCount() - 1,
            written.col1 + criteria.colCount() - 1};
}

int FindFunction(QStringView name)
{
    // Built at the first call from the table and kept, so the table needs no particular order.
    // Names are looked up in upper case, and an unknown one gives -1.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < int(std::size(kFunctions)); ++i)
            h.insert(QLatin1String(kFunctions[i].name), i);
        return h;
    }();
    return index.value(name.toString().toUpper(), -1);
}

const FunctionInfo& FunctionAt(int id)
{
    // The id is not checked: it must come from FindFunction and not be its -1 for an unknown name.
    return kFunctions[id];
}

} // namespace sheet

#undef NUM
#undef NUM_OPT
#undef TEXT
#undef BOOL_OPT
#undef SERIAL
