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
    if (formula.front() == QLatin1Char('@') || formula.front() == QLatin1Char('#'))
        formula = formula.mid(1).trimmed();
    return formula.left(kFormulaLength);
}

int FormulaSetup::ColumnOf(int slot) const
{
    return slot >= 0 && std::size_t(slot) < FieldColumns.size() ? FieldColumns[std::size_t(slot)] : -1;
}

QString ZeroMarker(qint16 sharedRoundedMinute, const QString& decimalSeparator)
{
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

void EvaluationRow::Put(int column, const QVariant& value, bool asText)
{
    sheet::Sheet& row = buffer_.sheet(1);
    if (asText)
        row.setText(kEvaluationRow, column, value.toString());
    else if (!value.isNull())
        row.setNumber(kEvaluationRow, column, value.toDouble());
}

void EvaluationRow::WriteMinuteLineToBufferRow(LineValues& values, Placing placing, std::vector<int>& changed)
{
    sheet::Sheet& row = buffer_.sheet(1);
    row.clear({1, 1, kLastClearedRow, kBufferColumns}, sheet::ClearKind::Contents);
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
            if (!value.isNull())
                row.setNumber(kEvaluationRow, c, DayNumber(value));
        } else if (IsNumberSlot(p)) {
            Put(c, value, false);
        } else if (IsTextSlot(p)) {
            Put(c, value, true);
        } else if (p == minute::SlotLocalDouble || p == minute::SlotSupplyKind || p == minute::SlotTimeKind) {
            const int number = value.toInt();
            if (number > 0 && number < startup::KindCount) {
                const auto& names = p == minute::SlotLocalDouble  ? setup_.CurrencyCodes
                                    : p == minute::SlotSupplyKind ? setup_.SupplyKindNames
                                                                  : setup_.HoursRateNames;
                row.setText(kEvaluationRow, c, kindText(number, names[std::size_t(number)], 2));
            }
        } else if (p == minute::SlotFreeDouble2) {
            if (!value.isNull() && value.toDouble() == kForcedToZero)
                row.setText(kEvaluationRow, c, zeroMarker_);
            else
                Put(c, value, false);
        } else if (p >= startup::FirstUserColumnSlot) {
            if (placing == Placing::WholeEstimate) {
                Put(c, value, false);
                continue;
            }
            const bool list = d.ListBox && d.SummarySheet >= kFirstListSheet && d.SummarySheet <= kLastListSheet;
            if (!list) {
                row.setNumber(kEvaluationRow, c, value.toDouble());
                continue;
            }
            const double stored = value.toDouble();
            const double clamped = std::clamp(stored, 0.0, double(kLastListValue));
            if (clamped != stored) {
                values[std::size_t(p)] = clamped;
                changed.push_back(p);
            }
            const int item = int(clamped);
            const QString name =
                setup_.ListItem ? setup_.ListItem(d.SummarySheet, item + kListItemRowOffset) : QString();
            row.setText(kEvaluationRow, c, item > 0 ? kindText(item, name, 3) : QString());
        }
    }
    if (!setup_.RowInColsShown)
        return;
    const auto text = [&](int slot) {
        const QVariant& v = values[std::size_t(slot)];
        return v.typeId() == QMetaType::QString ? v.toString() : PlainText(v.toDouble());
    };
    const int supplyCode = kSupplyGroupCode + values[minute::SlotSupplyKind].toInt();
    const int labourCode = kLabourGroupCode + values[minute::SlotTimeKind].toInt();
    const int last = int(setup_.ColumnKinds.size()) - 1;
    for (int c = 1; c <= last; ++c) {
        if (setup_.ColumnKinds[std::size_t(c)] == supplyCode) {
            int k = 0;
            for (int slot :
                 {minute::SlotPricePerUnit, minute::SlotLocalDouble, minute::SlotPriceOff, minute::SlotCoeffOnPrice})
                row.setText(kEvaluationRow, c + k++, text(slot));
            c += 3;
        }
        if (c <= last && setup_.ColumnKinds[std::size_t(c)] == labourCode) {
            int k = 0;
            for (int slot : {minute::SlotTimePerUnit, minute::SlotTimeUnit, minute::SlotCoeffOnTime})
                row.setText(kEvaluationRow, c + k++, text(slot));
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
    namesDefined_ = true;
    const auto define = [&](const QString& name, const QString& value) {
        try {
            buffer_.defineName(name, value);
        } catch (const std::exception&) {
        }
    };
    for (int n = 1; n < startup::KindCount; ++n)
        define(QStringLiteral("VALUE") + Text(4713) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')),
               QString::number(setup_.HoursRateBaseValues[std::size_t(n)], 'f', 6));
    for (const auto& [name, value] : setup_.Variables)
        define(name, value);
}

void EvaluationRow::EvaluateFormulas(LineValues& values, int lowestSlot, std::vector<int>& changed,
                                     std::vector<int>* failed)
{
    sheet::Sheet& row = buffer_.sheet(1);
    for (int slot = lowestSlot; slot < startup::MinuteFieldCount; ++slot) {
        if (!IsFormulaSlot(slot, lowestSlot))
            continue;
        const QString formula = setup_.FormulaOf(slot);
        const int c = setup_.ColumnOf(slot);
        if (formula.isEmpty() || c < 1 || c > kLastPlacedColumn)
            continue;
        DefineNamesFor(formula);
        QString shown = QStringLiteral("#");
        try {
            row.setFormula(kEvaluationRow, c, formula);
            shown = JudgedText(row, c);
        } catch (const std::exception&) {
        }
        QVariant& stored = values[std::size_t(slot)];
        double result = kFormulaError;
        if (shown.contains(QLatin1Char('#'))) {
            if (failed)
                failed->push_back(slot);
        } else {
            result = row.number(kEvaluationRow, c);
            if (slot == minute::SlotFreeDouble2 && (shown.startsWith(QLatin1String(". 0")) || result < 0))
                result = kForcedToZero;
        }
        const bool always = slot == minute::SlotFreeDouble2 || result == kFormulaError;
        if (always || stored.isNull() || stored.toDouble() != result) {
            stored = result;
            changed.push_back(slot);
        }
    }
}

void WriteLineFields(const dao::Database& estimate, const QStringList& names, const QString& key, int lineNumber,
                     const LineValues& values, std::vector<int> slots)
{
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
            if (changed.empty())
                continue;
            minutes.Edit();
            for (int slot : changed)
                fields[std::size_t(slot)].setValue(values[std::size_t(slot)]);
            minutes.Update();
        }
    });
}

} // namespace calc
