/*
 * Carries values between the formulas of the minute sheet and the stored line around a
 * recalculation, and keeps the line's dates. TakeFormulaInputs copies formula results into the
 * record as inputs, CheckFormulaResults looks again at the forced price and reports negative
 * values, and DateRecalculatedLine compares the record with a snapshot taken before the edit.
 * `row` and the current record of `line` must stand for the same minute line, as nothing here
 * checks it. In FreeDouble2, 0 means no forced price and -1 a price forced to zero.
 */
#include "estimate/minute/MinuteRecalcInputs.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteLineSnapshot.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QDateTime>

#include <array>
#include <vector>

namespace minute {

namespace {

const startup::ColumnDefinition& RecalcColumnDef(int slot, int field)
{
    return startup::G().Estimates.ViewColumnDefs[std::size_t(slot)][std::size_t(field)];
}

// A formula counts only when its field has a column, because its result is read from a cell of the
// sheet.
bool HasShownFormula(const ColumnMap& map, int slot, int field)
{
    return !RecalcColumnDef(slot, field).ColumnFormula.isEmpty() && map.GetTheColFromField(field) > 0;
}

// A forced price cell: its text begins ". 0" when the price is forced to zero (-1).
double ForcedPriceCellValue(const sheet::Sheet& sheet, int row, int col)
{
    if (sheet.text(row, col).startsWith(QLatin1String(". 0")))
        return -1;
    return sheet.number(row, col);
}

QString RecalcText(const dao::Recordset& line, int field)
{
    // Null reads as empty text, just as the snapshot keeps it, so an untouched null field does not
    // look changed.
    const QVariant value = line(field).Value();
    return value.isNull() ? QString() : value.toString();
}

double RecalcNumber(const dao::Recordset& line, int field)
{
    return line(field).Value().toDouble();
}

// The fields whose change dates a line, in the order they are compared.
constexpr std::array<int, 15> DatedFields = {SlotDescription, SlotUnit,       SlotQuantity,        SlotPricePerUnit,
                                             SlotLocalDouble, SlotSupplyKind, SlotPriceOff,        SlotCoeffOnPrice,
                                             SlotTimePerUnit, SlotTimeKind,   SlotCoeffOnTime,     SlotSupplier,
                                             SlotReference,   SlotFamilly,    SlotUserDefinedField};

bool LineChangedSince(const dao::Recordset& line, const MinuteLineSnapshot& before, const ColumnMap& map)
{
    // Without a snapshot there is nothing to compare with, so the line counts as changed.
    if (!before.Taken)
        return true;
    for (const int field : DatedFields) {
        // One dated field without a column is enough to count the line as changed, whatever its
        // value.
        if (map.GetTheColFromField(field) < 1)
            return true;
        // Exact comparison of doubles works here because both sides are read from the same field
        // without any calculation.
        const bool same = IsMinuteTextField(field)
                              ? RecalcText(line, field) == before.MinuteLineTexts[std::size_t(field)]
                              : RecalcNumber(line, field) == before.MinuteLineNumbers[std::size_t(field)];
        if (!same)
            return true;
    }
    return false;
}

bool ShownFieldIsEmpty(const dao::Recordset& line, int field)
{
    // A coefficient of 1 changes nothing in a price or time, so it is as good as empty, like 0.
    if (field == SlotCoeffOnPrice || field == SlotCoeffOnTime) {
        const double coefficient = RecalcNumber(line, field);
        return coefficient == 0 || coefficient == 1;
    }
    if (field == SlotFreeDouble2)
        return line(field).Value().isNull() || RecalcNumber(line, field) == 0; // not forced
    if (IsMinuteTextField(field))
        return RecalcText(line, field).trimmed().isEmpty();
    return RecalcNumber(line, field) == 0;
}

// Every shown field of 2..21, FreeDouble2 and the user columns is empty.
bool LineIsBlank(const dao::Recordset& line, const ColumnMap& map)
{
    std::vector<int> fields;
    for (int field = SlotDescription; field <= SlotUserDefinedField; ++field)
        fields.push_back(field);
    fields.push_back(SlotFreeDouble2);
    // The record may have fewer fields than the dictionary, and reading beyond its last one must
    // be avoided.
    const int last = std::min(line.Fields().Count(), startup::MinuteFieldCount);
    for (int field = startup::FirstUserColumnSlot; field < last; ++field)
        fields.push_back(field);
    for (const int field : fields)
        if (map.GetTheColFromField(field) > 0 && !ShownFieldIsEmpty(line, field))
            return false;
    return true;
}

} // namespace

void TakeFormulaInputs(sheet::Workbook& book, int row, dao::Recordset& line, const ColumnMap& map, int slot)
{
    if (!map.ThereAreFormulasBeforeExtended)
        return;
    // The cells must be recalculated before they are read, or they would give results from before
    // the latest edit.
    book.recalc();
    const sheet::Sheet& sheet = book.sheet(1);
    // Differences are collected first so that the record is edited once, and not at all when the
    // formulas agree with it.
    std::vector<std::pair<int, double>> changes;
    for (const int field : {SlotQuantity, SlotPricePerUnit, SlotTimePerUnit, SlotFreeDouble2}) {
        if (!HasShownFormula(map, slot, field))
            continue;
        const int col = map.GetTheColFromField(field);
        const double value = field == SlotFreeDouble2 ? ForcedPriceCellValue(sheet, row, col) : sheet.number(row, col);
        if (value != RecalcNumber(line, field))
            changes.emplace_back(field, value);
    }
    if (changes.empty())
        return;
    line.Edit();
    for (const auto& [field, value] : changes)
        line(field).setValue(value);
    line.Update();
}

void DateRecalculatedLine(dao::Recordset& line, const MinuteLineSnapshot& before, const ColumnMap& map)
{
    QVariant alterDate = line(SlotAlterDate).Value();
    QVariant articleDate = line(SlotArticleDate).Value();
    QString source = RecalcText(line, SlotDatabaseSource).trimmed();
    // The comparison must come before the Edit below, while the record still holds what the
    // recalculation left.
    if (LineChangedSince(line, before, map))
        alterDate = QDateTime::currentDateTime();
    // An article date is kept only together with a source.
    if (source.isEmpty())
        articleDate = 0;
    // This comes last so that it overrides the date just set: a line that the user has emptied
    // ends with both dates 0 and no source.
    if (LineIsBlank(line, map)) {
        articleDate = alterDate = 0;
        source.clear();
    }
    line.Edit();
    line(SlotAlterDate).setValue(alterDate);
    line(SlotArticleDate).setValue(articleDate);
    // `source` is trimmed but the stored text is not, so a source with spaces around it is
    // rewritten without them.
    if (source != RecalcText(line, SlotDatabaseSource))
        line(SlotDatabaseSource).setValue(source);
    line.Update();
}

void CheckFormulaResults(sheet::Workbook& book, int row, dao::Recordset& line, const ColumnMap& map, int slot,
                         int quantityDigits, int priceDigits)
{
    if (!map.ThereAreFormulasBeforeExtended)
        return;
    sheet::Sheet& sheet = book.sheet(1);
    // The forced price is read again because its formula may depend on results that changed since
    // TakeFormulaInputs ran.
    if (HasShownFormula(map, slot, SlotFreeDouble2)) {
        book.recalc();
        const double forced = ForcedPriceCellValue(sheet, row, map.GetTheColFromField(SlotFreeDouble2));
        if (forced != RecalcNumber(line, SlotFreeDouble2)) {
            line.Edit();
            line(SlotFreeDouble2).setValue(forced);
            // A forced price of 0 leaves LineSellingPrice alone. Otherwise the quantity is rounded
            // before it is multiplied: 2.346 at 2 digits and a forced 10 give 2.35 and then 23.5,
            // while -1 gives a price of 0.
            if (forced != 0) {
                const double quantity = startup::RoundToDecimals(RecalcNumber(line, SlotQuantity), quantityDigits);
                const double price = forced == -1 ? 0 : startup::RoundToDecimals(quantity * forced, priceDigits);
                line(SlotLineSellingPrice).setValue(price);
                // The cell is set by hand to match the record, since the sheet does not follow the
                // recordset here.
                if (const int col = map.GetTheColFromField(SlotLineSellingPrice); col > 0)
                    sheet.setNumber(row, col, price);
            }
            line.Update();
        }
    }
    // Read again from the record, because the block above may have just changed it.
    const double forced = RecalcNumber(line, SlotFreeDouble2);
    const std::array<std::pair<int, bool>, 3> negatives = {{
        {SlotPricePerUnit, RecalcNumber(line, SlotPricePerUnit) < 0},
        {SlotTimePerUnit, RecalcNumber(line, SlotTimePerUnit) < 0},
        {SlotFreeDouble2, forced < 0 && forced != -1},
    }};
    // Each negative field gets its own message naming its column. The value stays in the record,
    // and the caller is not told.
    for (const auto& [field, negative] : negatives)
        if (negative)
            ui::MsgBox(startup::Text(7788) + QStringLiteral(" [") + RecalcColumnDef(slot, field).ShownFieldName +
                           QStringLiteral("]\n\n") + startup::Text(7789),
                       ui::vbCritical, QString());
}

} // namespace minute
