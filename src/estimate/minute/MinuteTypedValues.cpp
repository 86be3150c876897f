/*
 * Turns text typed into a minute cell into a value a line can store, and reads or writes single
 * fields of a line. Typed numbers pass through CheckTypedNumberOrFormula, which shows its own
 * refusal messages; CheckTypedMinuteNumber wraps it with the sheet's protection lifted. The text
 * travels by reference and is rewritten into the user's notation, whose decimal separator comes
 * from the global startup settings. Ranges and limits are only looked up here, and applying them
 * is left to the caller.
 */
#include "estimate/minute/MinuteTypedValues.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/dao/Error.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCoreApplication>

#include <array>

namespace minute {

using startup::Text;

namespace {

constexpr int FormulaLength = 255;
constexpr double HighestAmount = 9999999999999.0;

constexpr std::array<NumberColumnRule, 8> NumberRules{{
    {SlotPricePerUnit, 0, HighestAmount, 5485, 4},
    {SlotLocalDouble, 0, 99, 4763, 0},
    {SlotSupplyKind, 0, 99, 6451, 0},
    {SlotPriceOff, 0, 99.99, 3963, 3},
    {SlotCoeffOnPrice, 0.1, 5, 1605, 4},
    {SlotTimePerUnit, 0, HighestAmount, 6278, 4},
    {SlotTimeKind, 0, 99, 6457, 0},
    {SlotCoeffOnTime, 0.1, 5, 1605, 4},
}};

constexpr std::array<TextColumnRule, 7> TextRules{{
    {SlotDescription, 250, 3853},
    {SlotUnit, 10, 3746},
    {SlotSupplier, 20, 4108},
    {SlotReference, 50, 3938},
    {SlotFamilly, 20, 3869},
    {SlotUserDefinedField, 20, 4024},
    {SlotFreeUSERTextField, 250, 4019},
}};

// Decides how WriteFieldInMinuteLine stores a field. SlotTimeKind counts as text here although it
// also has a number rule, so its digits are written as a string.
bool IsTextField(int field)
{
    return field == SlotDescription || field == SlotUnit || field == SlotTimeKind ||
           (field >= SlotSupplier && field <= SlotUserDefinedField) || field == SlotDatabaseSource ||
           field == SlotEncodingFreeTextField || field == SlotFreeUSERTextField;
}

// The user's decimal separator in place of the first "." or ",".
QString TextInUserNotation(QString text)
{
    const QString separator = startup::G().DecimalSeparator;
    // A point is looked for before a comma, and only one mark is replaced: with "," as separator,
    // "1.5" becomes "1,5" and "1.2.3" becomes "1,2.3", which leaves the second point in place.
    for (const QChar mark : {QLatin1Char('.'), QLatin1Char(',')})
        if (const qsizetype at = text.indexOf(mark); at >= 0) {
            text.replace(at, 1, separator);
            break;
        }
    return text;
}

// A finite number written in the user's notation; ok false (and 0) when it is none.
double ParseUserNumber(const QString& text, bool* ok)
{
    double value = 0;
    const bool read = startup::ReadTypedNumber(text, value);
    if (ok)
        *ok = read;
    return read ? value : 0;
}

} // namespace

// Both branches end with the number in the user's notation in `text`, so a caller can read it back
// the same way for a typed number and a formula. The sheet is changed only for a formula, which
// needs a writable active cell.
int CheckTypedNumberOrFormula(sheet::Sheet& sheet, QString& text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('='))) {
        const sheet::CellRef at = sheet.activeCell();
        bool ok = false;
        try {
            // The formula goes in without its "=" and cut to 255 characters. It stays in the cell
            // afterwards; the former content is not put back here.
            sheet.setFormula(at.row, at.col, trimmed.mid(1).left(FormulaLength));
            sheet.workbook().recalc();
            QCoreApplication::processEvents();
            const QString shown = sheet.text(at.row, at.col).trimmed();
            const sheet::Value value = sheet.value(at.row, at.col);
            // Both tests must pass: a cell that displays "#" is refused even when its value is a
            // number.
            ok = !shown.contains(QLatin1Char('#')) && value.isNumber();
            if (ok)
                text = TextInUserNotation(QString::number(value.asNumber(), 'g', 15));
        } catch (const std::exception&) {
            // An exception from the sheet is treated like a formula without a number, so the user
            // gets the same message.
            ok = false;
        }
        if (ok)
            return TypedFormulaValue;
        ui::MsgBox(Text(2473), ui::vbExclamation);
        return TypedRefused;
    }
    // An emptied cell counts as a typed 0 and is accepted.
    if (trimmed.isEmpty())
        text = QStringLiteral("0");
    const QString number = TextInUserNotation(trimmed.isEmpty() ? QStringLiteral("0") : trimmed);
    bool converted = false;
    ParseUserNumber(number, &converted);
    if (!converted) {
        // The message shows the text before its separator is converted; only afterwards does
        // `text` take the user's notation.
        ui::MsgBox(text + QLatin1Char(' ') + Text(4866), ui::vbExclamation);
        text = number;
        return TypedRefused;
    }
    text = number;
    return TypedNumberValue;
}

std::optional<double> CheckTypedMinuteNumber(sheet::Sheet& sheet, QString& text)
{
    // A formula must be set into the cell to be evaluated, so protection is lifted for the check
    // and put back before the result is looked at, on refusal as well as success.
    const bool wasProtected = sheet.isProtected();
    sheet.setProtected(false);
    const int check = CheckTypedNumberOrFormula(sheet, text);
    sheet.setProtected(wasProtected);
    if (check == TypedRefused)
        return std::nullopt;
    return ReadUserNumber(text);
}

QString InUserNotation(double value)
{
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

double ReadUserNumber(QString text)
{
    return ParseUserNumber(text, nullptr);
}

// Moves the table's current record by seeking. A failed seek or read gives the same invalid value
// as a missing line, so callers cannot tell them apart.
QVariant ReadMinuteLineField(dao::Recordset& table, const QString& key, int line, int field)
{
    try {
        table.Seek("=", {key, line});
        if (!table.NoMatch())
            return table(field).Value();
    } catch (const std::exception&) {
    }
    return {};
}

QString FreeFieldFlags(const QVariant& freeField)
{
    // Shorter values are padded but longer ones are not cut, so indexes 0 to 9 can be read without
    // a length check.
    return freeField.toString().leftJustified(10, QLatin1Char(' '));
}

bool IsAttachmentLetter(QChar letter)
{
    return QStringLiteral("XVZY").contains(letter);
}

const NumberColumnRule* FindNumberColumnRule(int field)
{
    for (const NumberColumnRule& rule : NumberRules)
        if (rule.field == field)
            return &rule;
    return nullptr;
}

TextColumnRule FindTextColumnRule(int field, bool chinese)
{
    for (TextColumnRule rule : TextRules)
        if (rule.field == field) {
            // The rule is a copy, so halving leaves the table intact: the description limit drops
            // from 250 to 125, the unit limit from 10 to 5.
            if (chinese)
                rule.limit /= 2;
            return rule;
        }
    return {field, 0, 0};
}

// Changes `text` in place before looking for the line, so the caller sees the converted text even
// when nothing is written.
void WriteFieldInMinuteLine(dao::Recordset& table, const QString& key, int line, int field, QString& text)
{
    if (IsTextField(field)) {
        text = startup::ReplaceQuotesWithApostrophes(text);
    } else {
        const QString separator = startup::G().DecimalSeparator;
        text.replace(QLatin1Char('.'), separator).replace(QLatin1Char(','), separator);
    }
    int number = 0;
    QString description;
    try {
        table.Seek("=", {key, line});
        if (!table.NoMatch()) {
            try {
                table.Edit();
                if (IsTextField(field))
                    table(field).setValue(text);
                else
                    table(field).setValue(ParseUserNumber(text, nullptr));
                table.Update();
            } catch (const std::exception&) {
            }
            return;
        }
    } catch (const dao::Error& error) {
        number = error.Number();
        description = error.Description();
    }
    // Reached when the line is missing, with the number shown as 000000, or when the seek raises a
    // database error, with that error's number padded to six digits.
    ui::MsgBox(Text(3306) + QStringLiteral("\r\r") + Text(2538) +
                   QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) + QStringLiteral("  ") + description,
               ui::vbCritical);
}

} // namespace minute
