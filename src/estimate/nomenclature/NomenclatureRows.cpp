/*
 * Turns the minute lines into sheet rows and closes their groups with totals. A line row gathers
 * its cell values and writes them in one go, with amounts worked out here as plain numbers, while
 * the total rows hold SUM formulas over the rows above them. The totals lean on each other:
 * article totals add lines, key subtotals halve a sum that meets each amount twice, and the grand
 * total takes a third. Rows are therefore written from top to bottom, and those not to be seen are
 * hidden at the end rather than left out.
 */
#include "estimate/nomenclature/NomenclatureRows.h"

#include "discounts/NoPriceMarker.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnFormulas.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/NomenclatureLockColours.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <algorithm>
#include <exception>

namespace nomview {

using namespace minute; // the field slots

namespace {

constexpr int KeySubtotalText = 6316;
// Both bounds are inclusive: a list column whose SummarySheet lies outside 20 to 37 is treated as
// an ordinary column.
constexpr int ListSheetFirst = 20;
constexpr int ListSheetLast = 37;
// Row heading that tags a key subtotal while the view is being built; HideRows blanks it again.
const QString SubtotalMark = QStringLiteral(".");
constexpr sheet::Color Black = 0;
constexpr sheet::Color White = 0xFFFFFF;

// Runs one step and drops any std::exception it throws, so a formula the sheet refuses costs that
// one cell and the build goes on. Exceptions of other types still pass through.
template <typename Step> void Quietly(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

const startup::ColumnDefinition& Definition(int slot, int field)
{
    return startup::G().Estimates.ViewColumnDefs[size_t(slot)][size_t(field)];
}

// A coefficient of 1 is shown as 0 (no coefficient).
double ShownCoefficient(double value)
{
    return value == 1 ? 0 : value;
}

// Counterpart of ShownCoefficient for the arithmetic: a stored 0 means no coefficient and must
// multiply by 1, or the line's amounts would drop to nothing.
double Multiplier(double coefficient)
{
    return coefficient == 0 || coefficient == 1 ? 1 : coefficient;
}

// A text as setText writes it: an empty one empties the cell.
sheet::Value TextValue(const QString& text)
{
    return text.isEmpty() ? sheet::Value() : sheet::Value::text(text);
}

// A line value's number as QVariant::toDouble gives it, read straight from the nulls and
// numbers the lines hold.
double NumberOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Double: return *static_cast<const double*>(value.constData());
    case QMetaType::Float: return *static_cast<const float*>(value.constData());
    case QMetaType::Int: return *static_cast<const int*>(value.constData());
    default: return value.toDouble();
    }
}

} // namespace

bool IsListColumn(const startup::ColumnDefinition& d)
{
    return d.ListBox && d.SummarySheet >= ListSheetFirst && d.SummarySheet <= ListSheetLast;
}

// Takes the bare key value out of a subtotal label. With a colon, what follows the first one is
// kept: "Subtotal: Copper" gives "Copper". Without one, the language table's prefix is cut
// instead, so "Subtotal Copper" gives the same.
QString HeadingTextOf(const QString& subtotalDescription)
{
    QString text = subtotalDescription;
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0)
        text = text.mid(colon + 1).trimmed();
    const QString prefix = startup::Text(KeySubtotalText);
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text = text.mid(prefix.size());
    return text.trimmed();
}

RowWriter::RowWriter(sheet::Sheet& sheet, const RowContext& context)
    : sheet_(sheet), c_(context), forcedZero_(minute::ForcedZeroText(context.sharedRoundedMinute))
{
    // Never less than the first field column, so the ranges from FirstFieldColumn to lastColumn_
    // cannot run backwards when the map has built fewer columns.
    lastColumn_ = std::max(int(c_.map->LastBuiltColumn), FirstFieldColumn);
    // The average coefficient is worked out only when totals are on, the view is grouped by keys
    // only and both columns its formula uses are shown. AverageCoefficient relies on this and does
    // not test the columns again.
    coefficients_ =
        c_.grouping == GroupKeysOnly && Column(SlotCoeffOnPrice) >= 1 && Column(SlotTotalSupply) >= 1 && c_.totals;
}

// Sheet column of a field, or -1 when the map places it before the first field column. Callers
// test for at least 1 before they write, which is how fields without a column are skipped.
int RowWriter::Column(int field) const
{
    const int c = c_.map->GetTheColFromField(field);
    return c >= FirstFieldColumn ? c : -1;
}

QString RowWriter::Letters(int column) const
{
    return startup::ColumnNumberToLetters(column);
}

// Gives equal lines a shared cell value instead of a new one each time. The field's last value is
// tried first, then the table keyed by character address and length, and only then is a value
// made. Equal text at another address merely gets an entry of its own; an empty text gives an
// empty cell.
sheet::Value RowWriter::LineText(int field, const QVariant& value)
{
    const QString text =
        value.typeId() == QMetaType::QString ? *static_cast<const QString*>(value.constData()) : value.toString();
    if (text.isEmpty())
        return {};
    // Found by where its characters are, which the value kept holds: no other text takes their
    // place meanwhile, and the lines share the strings of their texts met again. Lines in order
    // mostly repeat the field's text of the line before.
    sheet::Value& last = lastTexts_[size_t(field)];
    if (last.asText().constData() == text.constData() && last.asText().size() == text.size())
        return last;
    const std::pair<const QChar*, qsizetype> key{text.constData(), text.size()};
    auto it = lineTexts_.find(key);
    if (it == lineTexts_.end())
        it = lineTexts_.insert(key, sheet::Value::text(text));
    last = *it;
    return last;
}

QString RowWriter::CodedText(int code, const QString& name, int digits) const
{
    return minute::CodeText(code, name, c_.nameFirst, digits);
}

// Writes one minute line at row r. Values are collected in rowValues_ as column and value pairs,
// in an order that matters: where a column is put twice, as a code and then its text, the later
// one is the one to be shown. The amounts are computed from the line's stored values, not read
// back from cells.
void RowWriter::LineRow(int r, const LineValues& line, double factor, bool taskFound)
{
    const auto& e = startup::G().Estimates;
    const auto s = size_t(c_.slot);
    const auto value = [&](int field) -> const QVariant& { return line[size_t(field)]; };
    const auto number = [&](int field) { return NumberOf(line[size_t(field)]); };
    const auto putNumber = [&](int field, double v) {
        if (const int col = Column(field); col >= 1)
            rowValues_.emplace_back(col, sheet::Value::number(v));
    };
    const auto putText = [&](int field, const QString& v) {
        if (const int col = Column(field); col >= 1)
            rowValues_.emplace_back(col, TextValue(v));
    };
    const auto putLineText = [&](int field) {
        if (const int col = Column(field); col >= 1)
            rowValues_.emplace_back(col, LineText(field, value(field)));
    };
    // With totals the stored quantity is multiplied by the factor: 3 with a factor of 2 gives 6. A
    // line whose task was not found counts as 0 in the amounts. Without totals the stored quantity
    // stands as it is.
    const double q = c_.totals ? (taskFound ? number(SlotQuantity) * factor : 0) : number(SlotQuantity);
    const int currency = value(SlotLocalDouble).toInt();
    // A currency code outside the rate table counts at rate 1, which also keeps the index within
    // the array.
    const double rate = currency >= 1 && currency < startup::KindCount ? e.CurrencyRates[s][size_t(currency)] : 1;
    double price = number(SlotPricePerUnit);
    // An article without a price in the discount context adds nothing to the amounts.
    const double pricedUnit = discounts::IsNoPriceMarker(price) ? 0 : price;
    // The discount is a percentage: 20 gives a factor of 0.8.
    const double off = 1 - number(SlotPriceOff) / 100;

    if (c_.totals && !taskFound) {
        // The quantity shows as not available instead of 0, so that a missing task is not mistaken
        // for an empty quantity.
        if (const int col = Column(SlotQuantity); col >= 1)
            Quietly([&] { sheet_.setFormula(r, col, QStringLiteral("NA()")); });
    } else {
        putNumber(SlotQuantity, q);
    }
    // The task key also marks the row as a line: HideRows reads this cell to hide the lines when
    // the view is not grouped by lines.
    rowValues_.emplace_back(TaskKeyColumn, LineText(SlotTaskIndex, value(SlotTaskIndex)));
    rowValues_.emplace_back(LineNumberColumn, sheet::Value::number(number(SlotLineNumber)));
    // The line's supply amount before its coefficient. Summed in the total rows, it becomes the
    // divisor of the average coefficient.
    if (coefficients_)
        rowValues_.emplace_back(AverageCoefficientColumn, sheet::Value::number(q * rate * pricedUnit * off));
    putNumber(SlotLineNumber, number(SlotLineNumber));
    putLineText(SlotDescription);
    putLineText(SlotUnit);
    // Kept by row number, trimmed, so that OneUnit can tell whether the quantities of a range may
    // be added. Total rows get no entry here.
    lineUnits_[r] = value(SlotUnit).toString().trimmed();
    putNumber(SlotPricePerUnit, price);
    putNumber(SlotLocalDouble, currency);
    // Codes 1 to 99 replace the number just put with code and name; any other code stays a bare
    // number. Supply kind and time kind follow the same pattern.
    if (currency >= 1 && currency <= 99)
        putText(SlotLocalDouble, CodedText(currency, e.CurrencyCodes[s][size_t(currency)].text()));
    const int supplyKind = value(SlotSupplyKind).toInt();
    putNumber(SlotSupplyKind, supplyKind);
    if (supplyKind >= 1 && supplyKind <= 99)
        putText(SlotSupplyKind, CodedText(supplyKind, e.SupplyKindNames[s][size_t(supplyKind)]));
    putNumber(SlotPriceOff, number(SlotPriceOff));
    putNumber(SlotCoeffOnPrice, ShownCoefficient(number(SlotCoeffOnPrice)));
    putNumber(SlotTimePerUnit, number(SlotTimePerUnit));
    const int timeKind = value(SlotTimeKind).toInt();
    const bool labourKind = timeKind >= 1 && timeKind <= 99;
    QString timeUnit;
    if (labourKind) {
        const QString& name = e.HoursRateNames[s][size_t(timeKind)];
        // The unit stands in brackets at the start of the rate's name: in "[min] Fitting" the
        // closing bracket is at index 4, so the 3 characters from index 1 give "min". An index
        // below 2 leaves nothing between the brackets, and the unit stays empty.
        if (const qsizetype bracket = name.indexOf(QLatin1Char(']')); bracket >= 2)
            timeUnit = name.mid(1, bracket - 1).trimmed();
    }
    putText(SlotTimeUnit, timeUnit);
    putNumber(SlotTimeKind, timeKind);
    if (labourKind)
        putText(SlotTimeKind, CodedText(timeKind, e.HoursRateNames[s][size_t(timeKind)]));
    putNumber(SlotCoeffOnTime, ShownCoefficient(number(SlotCoeffOnTime)));
    // Without totals the amounts are those stored with the line; with totals the block further
    // down computes them instead.
    if (!c_.totals)
        for (int field : {SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost, SlotTotalSupply, SlotLineSellingPrice})
            putNumber(field, number(field));
    for (int field :
         {SlotSupplier, SlotReference, SlotFamilly, SlotUserDefinedField, SlotDatabaseSource, SlotFreeField})
        putLineText(field);
    for (int field : {SlotArticleDate, SlotAlterDate, SlotKSPForSupply, SlotKSPForTime, SlotFreeDouble1})
        putNumber(field, number(field));
    // Three cases: null leaves the cell alone, -1 shows the forced zero text in place of the
    // number, and any other value is shown as it is. The selling price below makes the same
    // distinction.
    const QVariant forced = value(SlotFreeDouble2);
    if (!forced.isNull())
        putNumber(SlotFreeDouble2, NumberOf(forced));
    if (!forced.isNull() && NumberOf(forced) == -1)
        putText(SlotFreeDouble2, forcedZero_);
    const QVariant userText = value(startup::FirstUserColumnSlot - 2);
    if (!userText.isNull())
        putText(startup::FirstUserColumnSlot - 2, userText.toString());
    // The cell only flags that the line holds data; the data itself is not put into the sheet.
    if (const QVariant data = value(startup::DataTextStringSlot); !data.isNull() && !data.toString().isEmpty())
        putText(startup::DataTextStringSlot, QStringLiteral("X"));

    // Values shown through lists and column formulas.
    const auto special = [&](int field) {
        // Picks the first case that fits: a list entry, a column formula, or a non-zero number in
        // a user column. It runs after the plain values, so that its result replaces what was put
        // for the same column.
        const int col = Column(field);
        if (col < 1)
            return;
        const auto& d = Definition(c_.slot, field);
        const QVariant v = value(field);
        if (IsListColumn(d)) {
            const double n = v.isNull() ? 0 : v.toDouble();
            if (n < 1) {
                rowValues_.emplace_back(col, sheet::Value::number(0));
            } else {
                // Entries beyond the last are held to LastListEntry. The names start after four
                // other positions of the list sheet, so entry 7 is looked up at 11; without lists
                // the code is shown with an empty name.
                const int entry = n > LastListEntry ? LastListEntry : int(n);
                const QString text = c_.lists ? c_.lists->text(entry + 4, d.SummarySheet) : QString();
                rowValues_.emplace_back(col, TextValue(CodedText(entry, text, 3)));
            }
        } else if (!d.ColumnFormula.isEmpty() && field != SlotQuantity) {
            // The leading @ or # tells UserTotals how to total the column and is no part of the
            // formula, so it is cut before the row markers are rewritten. The quantity is kept out
            // of this branch because its cell already holds the multiplied quantity or NA().
            QString formula = d.ColumnFormula;
            if (formula.startsWith(QLatin1Char('@')) || formula.startsWith(QLatin1Char('#')))
                formula = formula.mid(1);
            // the values before the formula go first, as written one by one
            sheet_.setRowValues(r, rowValues_, lastColumn_);
            Quietly([&] { sheet_.setFormula(r, col, minute::RewriteRowMarkers(formula, r).trimmed()); });
            // The cell is locked because a typed value would replace the formula.
            sheet_.modifyFormat(sheet::Range::cell(r, col), [](sheet::CellFormat& f) { f.locked = true; });
        } else if (field >= startup::FirstUserColumnSlot && !v.isNull() && v.toDouble() != 0) {
            rowValues_.emplace_back(col, sheet::Value::number(v.toDouble()));
        }
    };
    for (int field : {SlotQuantity, SlotPricePerUnit, SlotTimePerUnit, SlotFreeDouble2})
        special(field);
    if (c_.map->ThereAreAddedColsInODBC)
        for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field)
            special(field);

    if (c_.totals) {
        // A price of 10, quantity 4, 20 percent off and a coefficient of 1.5 at rate 1 give 10 * 4
        // * 0.8 * 1.5 = 48. A coefficient of 0 or 1 changes nothing.
        const double supply = rate * pricedUnit * q * off * Multiplier(number(SlotCoeffOnPrice));
        const bool hours = timeKind >= 1 && timeKind < startup::KindCount;
        // A time kind outside the rate tables gives no time and no labour. With a table factor of
        // 1, 0.5 per unit and quantity 4 the time is 2, and a base value of 30 makes the labour
        // 60.
        const double time = (hours ? e.HoursRateUnitsPerHour[s][size_t(timeKind)] : 0) * number(SlotTimePerUnit) * q *
                            Multiplier(number(SlotCoeffOnTime));
        const double labour = time * (hours ? e.HoursRateBaseValues[s][size_t(timeKind)] : 0);
        putNumber(SlotTotalSupply, supply);
        putNumber(SlotTotalTime, time);
        putNumber(SlotTotalAmountForTime, labour);
        putNumber(SlotTotalCost, supply + labour);
        // A forced value other than 0 and -1 takes the place of SlotFreeDouble1: for quantity 3,
        // 10 there and 8 forced, the result is 24 instead of 30. Null or 0 gives 30, and -1 gives
        // 0.
        const double selling = forced.isNull() || NumberOf(forced) == 0
                                   ? q * number(SlotFreeDouble1)
                                   : (NumberOf(forced) == -1 ? 0 : q * NumberOf(forced));
        putNumber(SlotLineSellingPrice, selling);
    }
    // The row's room: the frame gives it a cell in each of its columns at the end.
    sheet_.setRowValues(r, rowValues_, lastColumn_);
    minute::PaintRowLockColours(sheet_, *c_.map, c_.protection, r, value(SlotFreeField).toString());
}

// Formats and locks a title or total row over the field columns. The alignment goes to the
// description cell alone, and a hidden description is skipped.
void RowWriter::Band(int r, sheet::Color colour, bool bold, sheet::HAlign descriptionAlign)
{
    sheet_.modifyFormat({r, FirstFieldColumn, r, lastColumn_}, [&](sheet::CellFormat& f) {
        f.fill = {1, colour, colour};
        f.font.bold = bold;
        f.font.color = Black;
        f.locked = true;
    });
    if (const int description = Column(SlotDescription); description >= 1)
        sheet_.modifyFormat(sheet::Range::cell(r, description), [&](sheet::CellFormat& f) {
            f.alignment.horizontal = descriptionAlign;
            f.alignment.wrap = true;
            f.alignment.vertical = sheet::VAlign::Center;
        });
}

void RowWriter::Outline(int first, int last, sheet::LineStyle style)
{
    // Edge by edge: the inner cells are neither visited nor made (the frame makes them at the end).
    const int line = int(style);
    sheet::BorderSpec top, bottom, left, right;
    top.top = bottom.bottom = left.left = right.right = line;
    sheet_.setBorders({first, FirstFieldColumn, first, lastColumn_}, top);
    sheet_.setBorders({last, FirstFieldColumn, last, lastColumn_}, bottom);
    sheet_.setBorders({first, FirstFieldColumn, last, FirstFieldColumn}, left);
    sheet_.setBorders({first, lastColumn_, last, lastColumn_}, right);
}

// Writes the totals of rows first to last into row r. The tail is appended to each SUM to undo
// repeated counting: nothing for an article, "/2" for a key, "/3" for the whole view.
void RowWriter::Sums(int r, int first, int last, const QString& tail)
{
    for (int field : SummedFields)
        if (const int col = Column(field); col >= 1) {
            // An empty range gets a plain 0: with last below first, the reversed range could take
            // in the total's own row.
            if (last < first) {
                sheet_.setNumber(r, col, 0);
                continue;
            }
            // Quantities in different units cannot be added, so the cell is emptied. If the whole
            // range has one unit, so has each article in it, and no article total is missing from
            // the sum that the tail divides.
            if (field == SlotQuantity && !OneUnit(first, last)) {
                sheet_.clear(sheet::Range::cell(r, col), sheet::ClearKind::Contents);
                continue;
            }
            const QString l = Letters(col);
            Quietly([&] {
                sheet_.setFormula(r, col, QStringLiteral("SUM(%1%2:%1%3)").arg(l).arg(first).arg(last) + tail);
            });
        }
    UserTotals(r, first, last, tail);
    if (!coefficients_)
        return;
    if (last >= first)
        Quietly([&] {
            sheet_.setFormula(
                r, AverageCoefficientColumn,
                QStringLiteral("SUM(%1%2:%1%3)").arg(Letters(AverageCoefficientColumn)).arg(first).arg(last) + tail);
        });
    AverageCoefficient(r);
}

// Compares each line's unit with the one before it, ignoring case, which is enough to prove them
// all equal. Rows without an entry are passed over, and a range without lines counts as one unit.
bool RowWriter::OneUnit(int first, int last) const
{
    const QString* unit = nullptr;
    for (auto it = lineUnits_.lower_bound(first); it != lineUnits_.end() && it->first <= last; ++it) {
        if (unit && it->second.compare(*unit, Qt::CaseInsensitive) != 0)
            return false;
        unit = &it->second;
    }
    return true;
}

// Weighted average of the coefficients: supply amount divided by the amount before coefficients.
// Nets of 100 and 100 with coefficients 2 and 1 give 300 / 200 = 1.5. A net of 0 gives 0 instead
// of a division error.
void RowWriter::AverageCoefficient(int r)
{
    const QString supply = Letters(Column(SlotTotalSupply)) + QString::number(r);
    const QString net = Letters(AverageCoefficientColumn) + QString::number(r);
    Quietly(
        [&] { sheet_.setFormula(r, Column(SlotCoeffOnPrice), QStringLiteral("IF(%1=0,0,%2/%1)").arg(net, supply)); });
}

// Totals the user columns that have a formula and no list. With @ the column is summed like the
// amounts; with # the formula is applied to the total row's own cells, as a ratio needs, and takes
// no tail. Other formulas get no total.
void RowWriter::UserTotals(int r, int first, int last, const QString& tail)
{
    if (!c_.map->ThereAreAddedColsInODBC)
        return;
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field) {
        const int col = Column(field);
        const auto& d = Definition(c_.slot, field);
        if (col < 1 || d.ColumnFormula.isEmpty() || d.ListBox)
            continue;
        Quietly([&] {
            if (d.ColumnFormula.startsWith(QLatin1Char('@')) && last >= first)
                sheet_.setFormula(r, col,
                                  QStringLiteral("SUM(%1%2:%1%3)").arg(Letters(col)).arg(first).arg(last) + tail);
            else if (d.ColumnFormula.startsWith(QLatin1Char('#')))
                sheet_.setFormula(r, col, minute::RewriteRowMarkers(d.ColumnFormula.mid(1), r).trimmed());
        });
    }
}

// Closes the article whose lines run from first to r - 1; at least one line must stand above r,
// since the other groupings copy row r - 1.
void RowWriter::ArticleTotal(int r, int first)
{
    const int description = Column(SlotDescription);
    if (c_.grouping == GroupLines) {
        if (description >= 1)
            sheet_.setText(r, description, startup::Text(ArticleTotalText));
        Band(r, c_.totalColour, true, sheet::HAlign::Right);
    } else {
        // The article's row repeats its last line, its amounts summed.
        const sheet::Range above{r - 1, FirstFieldColumn, r - 1, lastColumn_};
        sheet::PasteRange(sheet_, sheet::CopyRange(sheet_, above), r, FirstFieldColumn);
        // Each cell that exists above becomes a reference to it, so the article's row follows
        // later changes of its last line. Sums must come after this, because it replaces the
        // references in the summed columns.
        for (int col = FirstFieldColumn; col <= lastColumn_; ++col)
            if (sheet_.cellAt(r - 1, col))
                Quietly([&] { sheet_.setFormula(r, col, Letters(col) + QString::number(r - 1)); });
        if (const int number = Column(SlotLineNumber); number >= 1)
            sheet_.setText(r, number, QString());
    }
    Sums(r, first, r - 1, QString());
    if (c_.grouping != GroupLines)
        return;
    Outline(first, r, sheet::LineStyle::Thin);
    // The total of a single line would only repeat it, so it is hidden. It is still written,
    // because the halves and thirds of the higher totals count on every article having one, and
    // the mark lets HideRows keep it hidden.
    if (first == r - 1) {
        sheet_.setRowHidden(r, r, true);
        sheet_.setText(r, TaskKeyColumn, HiddenTotalMark);
    }
}

void RowWriter::KeyTitle(int r, const QString& value)
{
    if (const int description = Column(SlotDescription); description >= 1)
        sheet_.setText(r, description, value);
    Band(r, c_.titleColour, true, sheet::HAlign::Center);
    Outline(1, r, sheet::LineStyle::Thin);
}

// Closes a key group that starts at row first. The range holds lines and article totals alike, so
// lines of 10 and 20 with their total of 30 add up to 60, and "/2" brings back 30.
void RowWriter::KeySubtotal(int r, int first, const QString& value)
{
    const QString label = c_.grouping == GroupKeysOnly ? QStringLiteral(" ") + value
                                                       : startup::Text(KeySubtotalText) + QLatin1Char(' ') + value;
    if (const int description = Column(SlotDescription); description >= 1)
        sheet_.setText(r, description, label);
    sheet_.setRowHeading(r, SubtotalMark);
    if (c_.grouping != GroupKeysOnly)
        Band(r, c_.titleColour, true, sheet::HAlign::Right);
    sheet_.modifyFormat({r, FirstFieldColumn, r, lastColumn_}, [](sheet::CellFormat& f) { f.locked = true; });
    Sums(r, first, r - 1, QStringLiteral("/2"));
    Outline(r, r, sheet::LineStyle::Thin);
}

void RowWriter::GrandTotal(int r)
{
    if (const int description = Column(SlotDescription); description >= 1)
        sheet_.setText(r, description, startup::Text(GrandTotalText));
    Band(r, c_.totalColour, true, sheet::HAlign::Right);
    // By now each amount stands in its line, its article total and its key subtotal: 10 + 20 + 30
    // + 30 = 90, and a third of it is 30. A level of totals left out or added would make the
    // divisor wrong.
    Sums(r, 1, r - 1, QStringLiteral("/3"));
    Outline(r, r, sheet::LineStyle::Thin);
}

// Writes a group's heading in large type. The first heading takes row r alone; a later one takes a
// white spacer at r and the heading at r + 1, so both rows must be free. Without a description
// column nothing is written.
void RowWriter::Heading(int r, const QString& value, bool first)
{
    const int description = Column(SlotDescription);
    if (description < 1)
        return;
    const QString text = HeadingTextOf(startup::Text(KeySubtotalText) + QLatin1Char(' ') + value);
    sheet::BorderSpec all;
    all.outline = all.insideVertical = int(sheet::LineStyle::Thin);
    const auto enlarge = [&](int row) {
        sheet_.setText(row, description, text);
        sheet_.modifyFormat(sheet::Range::cell(row, description), [](sheet::CellFormat& f) {
            f.font.size = f.font.size * 3 / 2;
            f.alignment.horizontal = sheet::HAlign::Center;
            f.alignment.vertical = sheet::VAlign::Center;
            f.alignment.wrap = true;
        });
    };
    if (first) {
        Band(r, c_.titleColour, true, sheet::HAlign::Center);
        sheet_.setBorders({r, 1, r, lastColumn_}, all);
        enlarge(r);
        // The height is fitted after the text, size and wrapping are set, as it depends on all
        // three.
        sheet_.autoFitRows(r, r);
        return;
    }
    sheet_.modifyFormat({r, 1, r, lastColumn_}, [](sheet::CellFormat& f) { f.fill = {1, White, White}; });
    sheet::BorderSpec lines;
    lines.top = lines.bottom = int(sheet::LineStyle::Thin);
    sheet_.setBorders({r, 1, r, lastColumn_}, lines);
    sheet_.setBorders({r + 1, 1, r + 1, lastColumn_}, all);
    enlarge(r + 1);
    sheet_.autoFitRows(r + 1, r + 1);
}

// Last pass over the view: clears the subtotal tags and hides rows by their task key cell. Grouped
// by lines, only rows with HiddenTotalMark go; in the other groupings any row with a text there
// goes, which leaves the totals.
void RowWriter::HideRows(int lastRow)
{
    // The headings and marks are read as written, texts of the build's own. Rows are hidden
    // a run at a time: each hiding lays out the sheet's rows again.
    int runFirst = 0;
    const auto hideRun = [&](int last) {
        if (runFirst > 0)
            sheet_.setRowHidden(runFirst, last, true);
        runFirst = 0;
    };
    for (int r = 1; r <= lastRow; ++r) {
        if (const sheet::LineInfo* line = sheet_.rowInfo(r); line && line->heading == SubtotalMark)
            sheet_.setRowHeading(r, QString());
        const sheet::Cell* cell = sheet_.cellAt(r, TaskKeyColumn);
        const QString& mark = cell ? cell->value.asText() : QString();
        const bool hide = !mark.isEmpty() && (c_.grouping == GroupLines ? mark == HiddenTotalMark : true);
        // A visible row ends the open run: with rows 3 to 5 marked and 6 not, row 6 hides 3 to 5.
        // runFirst is 0 while no run is open, which no row number can be.
        if (!hide)
            hideRun(r - 1);
        else if (runFirst == 0)
            runFirst = r;
    }
    // Closes a run that reaches the last row, which no visible row has ended.
    hideRun(lastRow);
}

} // namespace nomview
