/*
 * Computes the formula fields of minute lines by putting a line's values into row 2 of a buffer
 * sheet, setting the column formulas there and reading the results back. CalcMinuteFormulaColumns
 * drives this for the whole estimate: it reads a record into LineValues, has EvaluationRow write
 * and then evaluate it, and stores the slots reported as changed. The write must come before the
 * evaluation, since the formulas read the cells of that row. EvaluationRow carries state between
 * lines: once its first evaluation finds that the formulas can stay in the row, later lines
 * replace the values around them and their results are just read.
 */
#include "estimate/calc/LineFormulas.h"

#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/SpreadsheetServices.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace calc {

namespace {

using startup::Text;

constexpr int kEvaluationRow = 2;
constexpr int kLastClearedRow = 3;
constexpr int kBufferColumns = 256;
constexpr int kFirstPlacedColumn = 4;
constexpr int kLastPlacedColumn = 255;
constexpr int kLastPosition = 255;
constexpr int kFormulaLength = 255;
constexpr int kFirstListSheet = 20, kLastListSheet = 37;
constexpr int kLastListValue = 499;
constexpr int kListItemRowOffset = 4;
constexpr int kMaxVisitedRecords = 500002;
constexpr qint16 kSupplyGroupCode = 1000;
constexpr qint16 kLabourGroupCode = 1100;
// The fields shown by a supply kind's group of columns and by a labour kind's, in column order.
constexpr int kSupplyGroupSlots[] = {minute::SlotPricePerUnit, minute::SlotLocalDouble, minute::SlotPriceOff,
                                     minute::SlotCoeffOnPrice};
constexpr int kLabourGroupSlots[] = {minute::SlotTimePerUnit, minute::SlotTimeUnit, minute::SlotCoeffOnTime};

bool IsNumberSlot(int slot)
{
    static const std::vector<int> numbers{1, 4, 5, 8, 9, 10, 11, 14, 15, 16, 17, 22, 23, 26, 27, 28, 30};
    return std::find(numbers.begin(), numbers.end(), slot) != numbers.end();
}

bool IsTextSlot(int slot)
{
    return (slot >= 2 && slot <= 3) || slot == minute::SlotTimeUnit || (slot >= 18 && slot <= 21) || slot == 24 ||
           slot == 25;
}

// With a lowest slot among the standard fields, four of them can carry a formula besides the user
// columns; with the first user slot as the lowest, a standard field is never evaluated.
bool IsFormulaSlot(int slot, int lowestSlot)
{
    if (slot >= startup::FirstUserColumnSlot)
        return true;
    return lowestSlot < startup::FirstUserColumnSlot &&
           (slot == minute::SlotQuantity || slot == minute::SlotPricePerUnit || slot == minute::SlotTimePerUnit ||
            slot == minute::SlotFreeDouble2);
}

// A date field as its day serial (days since 1899-12-30).
double DayNumber(const QVariant& value)
{
    // The time of day becomes the fraction: 1899-12-31 12:00 lies 129,600,000 ms after the origin,
    // which gives 1.5.
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
        static const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
        const QDateTime when = value.toDateTime();
        return double(origin.msecsTo(when)) / 86400000.0;
    }
    return value.toDouble();
}

QString PlainText(double value)
{
    return QString::number(value, 'g', 15);
}

// A text as a cell holds it: none when empty.
sheet::Value TextValue(const QString& text)
{
    return text.isEmpty() ? sheet::Value() : sheet::Value::text(text);
}

bool Shown(const startup::ColumnDefinition& definition)
{
    return definition.PositionOfField >= 1 && definition.PositionOfField <= kLastPosition;
}

// The text a result of the evaluation row is judged by (a "#" in it fails, a leading ". 0" forces
// zero): what its cell shows, or nothing for a number of the default format, shown as General
// without either.
QString JudgedText(const sheet::Sheet& row, int column)
{
    if (row.value(kEvaluationRow, column).isNumber() && row.formatIndex(kEvaluationRow, column) == 0)
        return {};
    return row.text(kEvaluationRow, column);
}

} // namespace

QString FormulaSetup::FormulaOf(int slot) const
{
    const startup::ColumnDefinition& d = Definitions[std::size_t(slot)];
    if (!Shown(d) || d.ColumnFormula.isEmpty())
        return {};
    QString formula = d.ColumnFormula;
    // A single leading mark is dropped with the blanks around the rest, so "# =A2*2" becomes
    // "=A2*2". The emptiness check above has to come first, as front() needs a character to
    // return. A formula made of the mark alone comes out empty and is skipped by EvaluateFormulas.
    if (formula.front() == QLatin1Char('@') || formula.front() == QLatin1Char('#'))
        formula = formula.mid(1).trimmed();
    return formula.left(kFormulaLength);
}

int FormulaSetup::ColumnOf(int slot) const
{
    return slot >= 0 && std::size_t(slot) < FieldColumns.size() ? FieldColumns[std::size_t(slot)] : -1;
}

std::vector<int> FormulaSetup::ReadSlots() const
{
    std::vector<int> slots;
    for (int slot = 0; slot < startup::MinuteFieldCount; ++slot)
        if (Shown(Definitions[std::size_t(slot)]))
            slots.push_back(slot);
    if (RowInColsShown) {
        slots.insert(slots.end(), std::begin(kSupplyGroupSlots), std::end(kSupplyGroupSlots));
        slots.insert(slots.end(), std::begin(kLabourGroupSlots), std::end(kLabourGroupSlots));
        slots.insert(slots.end(), {minute::SlotSupplyKind, minute::SlotTimeKind});
    }
    return slots;
}

QString ZeroMarker(qint16 sharedRoundedMinute, const QString& decimalSeparator)
{
    // With "." as separator the marker is ". 0.00" for 0, ". 0.0" for 1 and ". 0" otherwise. Each
    // form keeps the leading ". 0", by which TakeResult knows a forced zero again.
    const QString marker = QStringLiteral(". 0");
    if (sharedRoundedMinute == 0)
        return marker + decimalSeparator + QStringLiteral("00");
    if (sharedRoundedMinute == 1)
        return marker + decimalSeparator + QLatin1Char('0');
    return marker;
}

EvaluationRow::EvaluationRow(const FormulaSetup& setup, sheet::Workbook& buffer)
    : setup_(setup), buffer_(buffer), zeroMarker_(ZeroMarker(setup.SharedRoundedMinute, setup.DecimalSeparator))
{
    // A result is read right after its formula is set.
    buffer_.setAutoRecalc(true);
}

void EvaluationRow::Place(int column, sheet::Value value)
{
    // outside the sheet: refused at once, as a single write is
    if (column < 1 || column > sheet::MaxCols)
        buffer_.sheet(1).setValue(kEvaluationRow, column, value);
    placed_.emplace_back(column, std::move(value));
}

void EvaluationRow::Put(int column, const QVariant& value, bool asText)
{
    if (asText)
        Place(column, TextValue(value.toString()));
    else if (value.isNull())
        left_.push_back(column);
    else
        Place(column, sheet::Value::number(value.toDouble()));
}

void EvaluationRow::WriteMinuteLineToBufferRow(LineValues& values, Placing placing, std::vector<int>& changed)
{
    placed_.clear();
    left_.clear();
    PlaceLine(values, placing, changed);
    // a column left empty goes first: a value placed there as well is written over it
    for (const int column : left_)
        cells_.emplace_back(column, sheet::Value());
    std::move(placed_.begin(), placed_.end(), std::back_inserter(cells_));
    sheet::Sheet& row = buffer_.sheet(1);
    // Clearing would take the kept formulas out too, so the rows are emptied only while none are
    // kept.
    if (kept_.empty()) {
        row.clear({1, 1, kLastClearedRow, kBufferColumns}, sheet::ClearKind::Contents);
    } else {
        held_.clear();
        // Cells that fall on a kept formula are set aside in held_, because writing them would
        // replace the formula by the stored value. GiveUpKeptFormulas needs them to put the line's
        // own values back.
        std::erase_if(cells_, [&](std::pair<int, sheet::Value>& cell) {
            const bool kept =
                std::any_of(kept_.begin(), kept_.end(), [&](const FormulaColumn& f) { return f.Column == cell.first; });
            if (kept)
                held_.push_back(std::move(cell));
            return kept;
        });
    }
    row.setRowValues(kEvaluationRow, cells_);
}

void EvaluationRow::PlaceLine(LineValues& values, Placing placing, std::vector<int>& changed)
{
    const auto kindText = [&](int number, const QString& name, int digits) {
        return minute::CodeText(number, name, setup_.KindNameFirst, digits);
    };
    for (int p = 0; p < startup::MinuteFieldCount; ++p) {
        const startup::ColumnDefinition& d = setup_.Definitions[std::size_t(p)];
        const int c = setup_.ColumnOf(p);
        if (!Shown(d) || c < kFirstPlacedColumn || c > kLastPlacedColumn)
            continue;
        const QVariant& value = values[std::size_t(p)];
        if (p == minute::SlotArticleDate || p == minute::SlotAlterDate) {
            if (value.isNull())
                left_.push_back(c);
            else
                Place(c, sheet::Value::number(DayNumber(value)));
        } else if (IsNumberSlot(p)) {
            Put(c, value, false);
        } else if (IsTextSlot(p)) {
            Put(c, value, true);
        } else if (p == minute::SlotLocalDouble || p == minute::SlotSupplyKind || p == minute::SlotTimeKind) {
            const int number = value.toInt();
            // The test also guards the name arrays, which are indexed by this number; a kind of 0
            // or one out of range leaves the cell empty.
            if (number > 0 && number < startup::KindCount) {
                const auto& names = p == minute::SlotLocalDouble  ? setup_.CurrencyCodes
                                    : p == minute::SlotSupplyKind ? setup_.SupplyKindNames
                                                                  : setup_.HoursRateNames;
                Place(c, TextValue(kindText(number, names[std::size_t(number)], 2)));
            } else {
                left_.push_back(c);
            }
        } else if (p == minute::SlotFreeDouble2) {
            if (!value.isNull() && value.toDouble() == kForcedToZero)
                Place(c, TextValue(zeroMarker_));
            else
                Put(c, value, false);
        } else if (p >= startup::FirstUserColumnSlot) {
            if (placing == Placing::WholeEstimate) {
                Put(c, value, false);
                continue;
            }
            const bool list = d.ListBox && d.SummarySheet >= kFirstListSheet && d.SummarySheet <= kLastListSheet;
            if (!list) {
                Place(c, sheet::Value::number(value.toDouble()));
                continue;
            }
            const double stored = value.toDouble();
            // A list value of 612 becomes 499 and one of -3 becomes 0; the corrected value goes
            // back into the line and its slot into `changed`, so that the caller can store it.
            const double clamped = std::clamp(stored, 0.0, double(kLastListValue));
            if (clamped != stored) {
                values[std::size_t(p)] = clamped;
                changed.push_back(p);
            }
            // The fraction is dropped for the lookup alone: 2.7 shows item 2 but stays 2.7 in the
            // line. Item 12 is read from row 16 of the list sheet, and item 0 gives an empty cell.
            const int item = int(clamped);
            const QString name =
                setup_.ListItem ? setup_.ListItem(d.SummarySheet, item + kListItemRowOffset) : QString();
            Place(c, item > 0 ? TextValue(kindText(item, name, 3)) : sheet::Value());
        }
    }
    if (!setup_.RowInColsShown)
        return;
    const auto text = [&](int slot) {
        const QVariant& v = values[std::size_t(slot)];
        return v.typeId() == QMetaType::QString ? v.toString() : PlainText(v.toDouble());
    };
    // The column code carries the kind: supply kind 7 looks for 1007 and labour kind 7 for 1107,
    // so a line fills just the groups of its own two kinds.
    const int supplyCode = kSupplyGroupCode + values[minute::SlotSupplyKind].toInt();
    const int labourCode = kLabourGroupCode + values[minute::SlotTimeKind].toInt();
    const int last = int(setup_.ColumnKinds.size()) - 1;
    for (int c = 1; c <= last; ++c) {
        if (setup_.ColumnKinds[std::size_t(c)] == supplyCode) {
            int k = 0;
            for (int slot : kSupplyGroupSlots)
                Place(c + k++, TextValue(text(slot)));
            // A supply group found at column 10 fills 10 to 13; c moves to 13 and the loop goes on
            // at 14.
            c += 3;
        }
        if (c <= last && setup_.ColumnKinds[std::size_t(c)] == labourCode) {
            int k = 0;
            for (int slot : kLabourGroupSlots)
                Place(c + k++, TextValue(text(slot)));
            c += 2;
        }
    }
}

void EvaluationRow::DefineNamesFor(const QString& formula)
{
    if (namesDefined_)
        return;
    if (!formula.contains(QStringLiteral("VALUE") + Text(4713)) && !formula.contains(Text(2425)))
        return;
    // Set before the names are defined, so a name the workbook refuses is not tried again at each
    // later formula.
    namesDefined_ = true;
    const auto define = [&](const QString& name, const QString& value) {
        try {
            buffer_.defineName(name, value);
        } catch (const std::exception&) {
        }
    };
    // Rate 7 is defined as the prefix followed by "07", and a value of 12.5 as "12.500000": this
    // number format has a "." and no exponent whatever the locale.
    for (int n = 1; n < startup::KindCount; ++n)
        define(QStringLiteral("VALUE") + Text(4713) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
               QString::number(setup_.HoursRateBaseValues[std::size_t(n)], 'f', 6));
    for (const auto& [name, value] : setup_.Variables)
        define(name, value);
}

void EvaluationRow::EvaluateFormulas(LineValues& values, int lowestSlot, std::vector<int>& changed,
                                     std::vector<int>* failed)
{
    // Kept formulas hold for one starting slot; a call with another one gives them up and sets its
    // formulas anew.
    if (!kept_.empty() && keptFrom_ == lowestSlot) {
        // calculated as the line was written
        for (const FormulaColumn& f : kept_)
            TakeResult(values, f.Slot, f.Column, true, changed, failed);
        return;
    }
    if (!kept_.empty())
        GiveUpKeptFormulas();
    sheet::Sheet& row = buffer_.sheet(1);
    std::vector<FormulaColumn> set;
    // The order matters: a formula reads the fresh results of the fields before it, which stay in
    // the row, and still the stored values of the fields after it, whose cells have not been
    // replaced yet.
    for (int slot = lowestSlot; slot < startup::MinuteFieldCount; ++slot) {
        if (!IsFormulaSlot(slot, lowestSlot))
            continue;
        const QString formula = setup_.FormulaOf(slot);
        const int c = setup_.ColumnOf(slot);
        if (formula.isEmpty() || c < 1 || c > kLastPlacedColumn)
            continue;
        DefineNamesFor(formula);
        bool placed = true;
        try {
            row.setFormula(kEvaluationRow, c, formula);
        } catch (const std::exception&) {
            placed = false;
        }
        TakeResult(values, slot, c, placed, changed, failed);
        set.push_back({slot, c});
    }
    if (keepingTried_)
        return;
    // Decided once, at the first evaluation. After a refusal, or after the kept formulas were
    // given up, each line sets its formulas itself.
    keepingTried_ = true;
    if (MayKeep(set)) {
        kept_ = std::move(set);
        keptFrom_ = lowestSlot;
    }
}

void EvaluationRow::TakeResult(LineValues& values, int slot, int column, bool placed, std::vector<int>& changed,
                               std::vector<int>* failed)
{
    const sheet::Sheet& row = buffer_.sheet(1);
    // Starting from "#" makes an unplaced formula and a failing read take the same error path as a
    // cell that shows an error.
    QString shown = QStringLiteral("#");
    try {
        if (placed)
            shown = JudgedText(row, column);
    } catch (const std::exception&) {
    }
    QVariant& stored = values[std::size_t(slot)];
    double result = kFormulaError;
    if (shown.contains(QLatin1Char('#'))) {
        if (failed)
            failed->push_back(slot);
    } else {
        result = row.number(kEvaluationRow, column);
        // For the forced price, a marker text or a negative result means zero, so -3.2 is stored
        // as -1.
        if (slot == minute::SlotFreeDouble2 && (shown.startsWith(QLatin1String(". 0")) || result < 0))
            result = kForcedToZero;
    }
    // The forced price and errors are reported even when the value is the same. Null needs its own
    // test, since it converts to 0 and would pass as equal to a result of 0.
    const bool always = slot == minute::SlotFreeDouble2 || result == kFormulaError;
    if (always || stored.isNull() || stored.toDouble() != result) {
        stored = result;
        changed.push_back(slot);
    }
}

// Whether the formulas just set, in field order, may stay in the row: each was set, none reads
// a cell of its own column or of a later formula's (those hold the stored values when it is
// set), and none reads cells other than those its references name or changes by itself.
bool EvaluationRow::MayKeep(const std::vector<FormulaColumn>& formulas) const
{
    const sheet::Sheet& row = buffer_.sheet(1);
    for (auto f = formulas.begin(); f != formulas.end(); ++f) {
        const sheet::Cell* cell = row.cellAt(kEvaluationRow, f->Column);
        if (!cell || !cell->formula || !cell->formula->code)
            return false;
        const sheet::FormulaCell& placed = *cell->formula;
        const sheet::CompiledFormula& code = *placed.code;
        if (code.isVolatile || code.usesNames || code.readsSpans)
            return false;
        // Columns alone are compared, from the formula's own onwards. With formulas in columns 10
        // and 12 set in that order, the first may not read 12, while the second may read 10, whose
        // result is already there. A reference to another row of such a column is refused as well.
        for (const sheet::CompiledRef& ref : code.refs) {
            sheet::Range read;
            if (ref.resolve(placed.codeRow, placed.codeCol, read) &&
                std::any_of(f, formulas.end(), [&](const FormulaColumn& later) {
                    return later.Column >= read.col1 && later.Column <= read.col2;
                }))
                return false;
        }
        // Two fields on one column cannot both stay, as the later formula replaces the earlier
        // one.
        if (std::any_of(f + 1, formulas.end(), [&](const FormulaColumn& later) { return later.Column == f->Column; }))
            return false;
    }
    return !formulas.empty();
}

// Back to setting each formula at each line: the kept formulas' columns take the line's values.
void EvaluationRow::GiveUpKeptFormulas()
{
    sheet::Sheet& row = buffer_.sheet(1);
    // The formulas go first, then the cells set aside by the write take their columns, so that the
    // formulas set next start from the line's stored values.
    for (const FormulaColumn& f : kept_)
        row.clear(sheet::Range::cell(kEvaluationRow, f.Column), sheet::ClearKind::Contents);
    row.setRowValues(kEvaluationRow, held_);
    kept_.clear();
}

void WriteLineFields(const dao::Database& estimate, const QStringList& names, const QString& key, int lineNumber,
                     const LineValues& values, std::vector<int> slots)
{
    // A slot can be reported twice, for a list value brought into range and again for its
    // formula's result, and the statement must name a field once: {37, 5, 37} becomes 5, 37.
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    if (slots.empty())
        return;
    QStringList assignments;
    QVariantList parameters;
    for (int slot : slots) {
        // The names come from the table's own schema.
        assignments << names.at(slot) + QStringLiteral(" = ?");
        parameters << values[std::size_t(slot)];
    }
    // The parameters are bound by position: the field values in the order of the assignments, then
    // the key and the line number for the WHERE clause.
    estimate.Execute(QStringLiteral("UPDATE Minute SET ") + assignments.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE TaskIndex = ? AND LineNumber = ?"),
                     parameters << key << lineNumber);
}

QStringList MinuteFieldNames(const dao::Recordset& minutes)
{
    QStringList names;
    for (int i = 0; i < startup::MinuteFieldCount; ++i)
        names << minutes.Fields(i).Name();
    return names;
}

void CalcMinuteFormulaColumns(const dao::Database& estimate, const FormulaSetup& setup)
{
    if (!setup.AddedColumns && !setup.HandlesFormulas && !setup.BeforeExtended)
        return;
    ui::BusyCursor hourglass;
    startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
        EvaluationRow row(setup, buffer);
        dao::Recordset minutes = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        std::vector<dao::Field> fields;
        for (int i = 0; i < startup::MinuteFieldCount; ++i)
            fields.push_back(minutes.Fields(i));
        int visited = 0;
        for (; !minutes.EOF_(); minutes.MoveNext()) {
            // Header lines count too. At record 500002 the pass stops with a message; the lines
            // before it have been updated already.
            if (++visited >= kMaxVisitedRecords) {
                ui::MsgBox(Text(2493), ui::vbExclamation);
                return;
            }
            if (fields[minute::SlotLineNumber].Value().toInt() == 0)
                continue;
            LineValues values;
            for (int i = 0; i < startup::MinuteFieldCount; ++i)
                values[std::size_t(i)] = fields[std::size_t(i)].Value();
            std::vector<int> changed;
            row.WriteMinuteLineToBufferRow(values, EvaluationRow::Placing::WholeEstimate, changed);
            row.EvaluateFormulas(values, startup::FirstUserColumnSlot, changed, nullptr);
            // A line whose results equal the stored ones is not written; one with a failed formula
            // is, as TakeResult reports errors each time.
            if (changed.empty())
                continue;
            // In DAO a field is set between Edit and Update, and moving on without Update would
            // drop the changes.
            minutes.Edit();
            for (int slot : changed)
                fields[std::size_t(slot)].setValue(values[std::size_t(slot)]);
            minutes.Update();
        }
    });
}

} // namespace calc
