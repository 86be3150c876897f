// Helpers of the spreadsheet engine tests.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace sheet {

// GoogleTest finds this overload through the namespace of Value and uses it when an assertion on
// values fails; SameValue calls it too. The stream keeps its default precision of six digits, so
// 1.0000001 prints as 1.
inline void PrintTo(const Value& v, std::ostream* os)
{
    switch (v.type()) {
    case Value::Type::Empty: *os << "<empty>"; break;
    case Value::Type::Number: *os << v.asNumber(); break;
    case Value::Type::Text: *os << '"' << v.asText().toStdString() << '"'; break;
    case Value::Type::Boolean: *os << (v.asBoolean() ? "TRUE" : "FALSE"); break;
    case Value::Type::Error: *os << ErrorText(v.asError()).toStdString(); break;
    }
}

// Same value; numbers within a relative 1e-9.
inline ::testing::AssertionResult SameValue(const Value& actual, const Value& expected)
{
    bool same = actual == expected;
    if (!same && actual.isNumber() && expected.isNumber()) {
        const double a = actual.asNumber(), e = expected.asNumber();
        // The floor of 1.0 makes the tolerance absolute for small expected values: 1000 allows
        // 1e-6 either way, while 0.001 still allows 1e-9. A NaN compares false here and so is not
        // the same.
        same = std::fabs(a - e) <= 1e-9 * std::max(1.0, std::fabs(e));
    }
    if (same)
        return ::testing::AssertionSuccess();
    std::ostringstream os;
    os << "got ";
    PrintTo(actual, &os);
    os << ", expected ";
    PrintTo(expected, &os);
    return ::testing::AssertionFailure() << os.str();
}

inline Value N(double d)
{
    return Value::number(d);
}
inline Value T(const char* s)
{
    return Value::text(QString::fromUtf8(s));
}
inline Value B(bool b)
{
    return Value::boolean(b);
}
inline Value E(CellError e)
{
    return Value::error(e);
}

// The error number a step throws; 0 when it succeeds.
inline int ErrorOf(const std::function<void()>& step)
{
    // Only Error is caught; another type of exception leaves the function and fails the test.
    try {
        step();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// Every cell of the sheet: column, format, value and formula, row by row; the extent last.
inline QString Dump(const Sheet& s)
{
    QString out;
    // A cell without a formula ends its line in "=" with nothing behind it, so a constant and a
    // formula with the same result give different dumps.
    s.visitCells(Range::wholeSheet(), [&](int row, const Cell& cell) {
        out += QStringLiteral("%1,%2 f%3 %4 =%5\n")
                   .arg(row)
                   .arg(cell.col)
                   .arg(cell.format)
                   .arg(s.entryText(row, cell.col))
                   .arg(cell.formula ? cell.formula->text() : QString());
    });
    return out + QStringLiteral("extent %1x%2").arg(s.lastRow()).arg(s.lastCol());
}

} // namespace sheet
