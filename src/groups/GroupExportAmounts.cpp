/*
 * Computes supply, labour and line totals in the order the spreadsheet formulas would.
 * ExportAmounts reads the rate sheets once at construction and keeps each rate as a number or an
 * error value; the amount methods multiply these, and an error travels on as the result instead of
 * stopping the export. The results can then be fed to ExportColumnSum, which is emptied by Take
 * before the next group.
 */
#include "groups/GroupExportAmounts.h"

#include "groups/GroupExportRateSheets.h"
#include "platform/sheet/Evaluator.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"

#include <optional>

namespace groups {

using sheet::CellError;
using sheet::Value;

namespace {

// Rows 4 to 103 make 100 kinds; rates_ holds two entries for each and must keep that size.
constexpr int KindRows = LastRateRow - FirstRateRow + 1;

// A referenced cell in arithmetic, as the engine reads it: empty counts 0, a text that is no number is a #VALUE!.
Value Operand(const sheet::Sheet& sheet, const Value& cell)
{
    CellError error = CellError::None;
    const std::optional<double> number = sheet::Evaluator::ToNumber(cell, sheet.workbook().formatSettings(), error);
    return number ? Value::number(*number) : Value::error(error);
}

// Operands must be numbers or errors, as Operand gives them. With two errors the left one wins.
Value Times(const Value& left, const Value& right)
{
    if (left.isError())
        return left;
    if (right.isError())
        return right;
    return Value::number(left.asNumber() * right.asNumber());
}

} // namespace

// Kind i fills entries 2i (value) and 2i + 1 (units): kind 3, on row 7, has entries 6 and 7. The
// labour sheet is kept by reference and must outlive this object.
ExportAmounts::ExportAmounts(const sheet::Sheet& labour, const sheet::Sheet& currencies) : labour_(labour)
{
    for (int i = 0; i < KindRows; ++i) {
        rates_[std::size_t(2 * i)] = Operand(labour, labour.value(FirstRateRow + i, RateValueColumn));
        rates_[std::size_t(2 * i + 1)] = Operand(labour, labour.value(FirstRateRow + i, RateUnitsColumn));
    }
    for (int row = FirstRateRow; row <= LastRateRow; ++row) {
        const Value code = currencies.value(row, RateCodeColumn);
        const QString key = code.asText().toUpper();
        if (!key.isEmpty() && !currencies_.contains(key)) // the lookup stops at a code's first row
            currencies_.insert(key, Operand(currencies, currencies.value(row, RateValueColumn)));
    }
}

// Kinds 0 to 99 come from rates_. Other kinds go to the sheet: -2 reads row 2, while -5 would be
// row -1 and gives #REF!.
Value ExportAmounts::LabourRate(double kind, int col) const
{
    const double row = kind + FirstRateRow;
    if (row >= FirstRateRow && row <= LastRateRow && row == double(int(row)))
        return rates_[std::size_t(2 * (int(row) - FirstRateRow) + (col == RateUnitsColumn ? 1 : 0))];
    if (row < 1 || row >= sheet::MaxRows + 1)
        return Value::error(CellError::Ref);
    return Operand(labour_, labour_.value(int(row), col));
}

// Price 200, discount 10, quantity 3 and rate 2 give 180 * 3 * 2 = 1080. An unlisted or empty
// currency gives #N/A.
Value ExportAmounts::Supply(double price, double discount, double quantity, const QString& currency) const
{
    const auto rate = currencies_.constFind(currency.toUpper());
    if (rate == currencies_.cend())
        return Value::error(CellError::NA);
    return Times(Value::number((price * (1 - discount / 100)) * quantity), *rate);
}

Value ExportAmounts::Labour(double time, double quantity, double kind) const
{
    return Times(Value::number(time * quantity), LabourRate(kind, RateUnitsColumn));
}

// Errors are taken in the order labour, rate, supply. Labour 6 at rate 50 with supply 1080 gives
// 1380.
Value ExportAmounts::LineTotal(const Value& labour, double kind, const Value& supply) const
{
    const Value product = Times(labour, LabourRate(kind, RateValueColumn));
    if (product.isError())
        return product;
    const Value added = Operand(labour_, supply);
    return added.isError() ? added : Value::number(product.asNumber() + added.asNumber());
}

// Texts and empty cells are neither error nor number and leave the sum as it is.
void ExportColumnSum::Add(const Value& value)
{
    if (error_ != CellError::None)
        return;
    if (value.isError())
        error_ = value.asError();
    else if (value.isNumber())
        sum_ += value.asNumber();
}

Value ExportColumnSum::Take()
{
    const Value result = error_ != CellError::None ? Value::error(error_) : Value::number(sum_);
    sum_ = 0;
    error_ = CellError::None;
    return result;
}

} // namespace groups
