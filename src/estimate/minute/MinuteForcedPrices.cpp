/*
 * Checks a price typed into the forced price column, stores it in the line's record and cell, and
 * spreads its effect to dependent lines. StoreTypedForcedPrice drives the rest: it validates the
 * text, lets the members of a heading follow, then writes and recalculates the edited line, and
 * turns to the companion rows last, once the recalculation was not cancelled. A forced zero is -1
 * in the record but a text in the cell, so the two must not be compared directly.
 */
#include "estimate/minute/MinuteForcedPrices.h"

#include "estimate/minute/LineCosting.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteWindow.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

namespace minute {

using startup::Text;

namespace {

constexpr double HighestForcedPrice = 9999999999999.0;
// A marker and not a price: typed negatives are refused, so -1 cannot be confused with a price
// from the user.
constexpr double ForcedToZero = -1;
// Bounds the walk over companion rows, which otherwise ends at the first row whose status is not
// H.
constexpr int MaxForcedCompanions = 1001;
constexpr int TaskKeyLength = 16;
constexpr int QuantityDigitsForPrices = 3;

// The members of the group headed by the edited row take the heading line's
// forcing (-1 or 0), after a question when one of them differs.
void ForceGroupMembers(MinuteStoreWindow& window, double forcing)
{
    MinuteSheetState& state = window.MinuteState();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    dao::Recordset& table = state.TableRecordset;
    const int headRow = window.MinuteEdit().Row;
    // The block ends at the last sheet row or at the first row whose key is not 16 characters
    // long.
    const auto memberRow = [&](int row) {
        return row <= sheet.lastRow() && sheet.text(row, TaskKeyColumn).size() == TaskKeyLength;
    };
    // Flags come from the record, so the walk does not depend on the flags column being shown.
    const auto flagsOf = [&](int row) {
        return FreeFieldFlags(ReadMinuteLineField(table, sheet.text(row, TaskKeyColumn),
                                                  int(sheet.number(row, LineNumberSheetColumn)), SlotFreeField));
    };
    // Looks before writing, so that nothing is asked when the members already carry this forcing.
    // A missing or null price counts as different, even when the forcing is 0.
    bool differs = false;
    for (int row = headRow + 1; memberRow(row) && !differs; ++row) {
        if (flagsOf(row).at(GroupMarkFlag) != GroupMemberMark)
            continue;
        const QVariant price = ReadMinuteLineField(table, sheet.text(row, TaskKeyColumn),
                                                   int(sheet.number(row, LineNumberSheetColumn)), SlotFreeDouble2);
        differs = !price.isValid() || price.isNull() || price.toDouble() != forcing;
    }
    const bool grouped = state.Map.TheRowsAreShownGrouped;
    // In the grouped display the members follow without a question; otherwise No is the default
    // button and leaves them as they are.
    if (differs && !grouped &&
        ui::MsgBox(Text(forcing == ForcedToZero ? 7795 : 7790), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2) !=
            ui::vbYes)
        return;
    // The members are not recalculated here, so the minute is flagged and its totals shown again.
    // While the flag is set, RecomputeCompanionPrices leaves prices alone.
    if (differs || grouped) {
        state.MinuteInErrorCalc = true;
        window.ShowMinuteTotals();
    }
    if (!differs)
        return;
    const int priceColumn = state.Map.GetTheColFromField(SlotFreeDouble2);
    const QString zeroText = ForcedZeroText(window.MinuteSettings().SharedRoundedMinute);
    // Stops at the first row that is not a member, so a following group keeps its own forcing.
    for (int row = headRow + 1; memberRow(row) && flagsOf(row).at(GroupMarkFlag) == GroupMemberMark; ++row) {
        QString written = InUserNotation(forcing);
        WriteFieldInMinuteLine(table, sheet.text(row, TaskKeyColumn), int(sheet.number(row, LineNumberSheetColumn)),
                               SlotFreeDouble2, written);
        if (grouped || priceColumn <= 0)
            continue;
        if (forcing == ForcedToZero)
            sheet.setText(row, priceColumn, zeroText);
        else
            sheet.setNumber(row, priceColumn, 0);
    }
}

// The selling prices of a companion line whose forcing was removed, from the
// kind coefficients of the estimate.
void RecomputeCompanionPrices(MinuteStoreWindow& window, const QString& key, int line, int row, int priceDigits)
{
    MinuteSheetState& state = window.MinuteState();
    dao::Recordset& table = state.TableRecordset;
    const auto read = [&](int field) { return ReadMinuteLineField(table, key, line, field); };
    // A null in either field leaves nothing to price from. The return below also applies when the
    // flag was already set before this line.
    if (read(SlotKSPForSupply).isNull() || read(SlotKSPForTime).isNull())
        state.MinuteInErrorCalc = true;
    if (state.MinuteInErrorCalc)
        return;
    const auto& estimates = startup::G().Estimates;
    const auto slot = std::size_t(window.MinuteSlot());
    // A kind outside the table counts with coefficient 0 instead of reading past its end.
    const auto coefficient = [](const auto& table, int kind) {
        return kind >= 0 && std::size_t(kind) < table.size() ? table[std::size_t(kind)] : 0.0;
    };
    const double kS = coefficient(estimates.SupplyKindCoeffs[slot], read(SlotSupplyKind).toInt());
    const double kT = coefficient(estimates.TimeKindCoeffs[slot], read(SlotTimeKind).toInt());
    const double quantity = startup::RoundToDecimals(read(SlotQuantity).toDouble(), QuantityDigitsForPrices);
    double total = startup::RoundToDecimals(
        kS * read(SlotTotalSupply).toDouble() + kT * read(SlotTotalAmountForTime).toDouble(), priceDigits);
    double unit = 0;
    // A zero quantity has no unit price: both values become 0 and the division is avoided.
    if (quantity == 0) {
        total = 0;
    } else {
        // The total is rebuilt from the rounded unit price, so that unit times quantity agrees
        // with it. A total of 180 for quantity 7 with 2 price digits gives unit 25.71 and total
        // 179.97.
        unit = startup::RoundToDecimals(total / quantity, priceDigits);
        total = startup::RoundToDecimals(unit * quantity, 2);
    }
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    for (const auto& [field, value] : {std::pair{int(SlotFreeDouble1), unit}, {int(SlotLineSellingPrice), total}}) {
        if (const int column = state.Map.GetTheColFromField(field); column > 0)
            sheet.setNumber(row, column, value);
        QString written = InUserNotation(value);
        WriteFieldInMinuteLine(table, key, line, field, written);
    }
}

// The forcing of a head row carried to its companion lines: removed (each
// companion priced again from its kinds) or forced to zero.
void ForceCompanionLines(MinuteStoreWindow& window, int field, bool removed, int priceDigits)
{
    MinuteSheetState& state = window.MinuteState();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    const MinuteCellEdit& edit = window.MinuteEdit();
    dao::Recordset& table = state.TableRecordset;
    const int status = state.Map.TheIndexForGroupedStatus;
    const QString zeroText = ForcedZeroText(window.MinuteSettings().SharedRoundedMinute);
    // Removal starts at the head row itself, which is priced again too; forcing to zero starts one
    // row below, since StoreTypedForcedPrice already wrote the head.
    for (int i = removed ? 0 : 1; i <= MaxForcedCompanions; ++i) {
        const int row = edit.Row + i;
        if (i > 0 && (status <= 0 || sheet.text(row, status) != QLatin1String("H")))
            break;
        // Rows and lines run in step from the head: the row i below it holds the line number i
        // higher.
        const int line = edit.LineNumber + i;
        QString forcing = removed ? QStringLiteral("0") : QStringLiteral("-1");
        WriteFieldInMinuteLine(table, edit.TaskKey, line, field, forcing);
        const int column = state.Map.GetTheColFromField(field);
        if (removed) {
            if (column > 0)
                sheet.setNumber(row, column, 0);
            RecomputeCompanionPrices(window, edit.TaskKey, line, row, priceDigits);
            continue;
        }
        if (column > 0)
            sheet.setText(row, column, zeroText);
        // A line forced to zero gets its line price and unit price zeroed directly, without a
        // recalculation.
        for (const int priced : {int(SlotLineSellingPrice), int(SlotFreeDouble1)}) {
            QString zero = QStringLiteral("0");
            WriteFieldInMinuteLine(table, edit.TaskKey, line, priced, zero);
            if (const int c = state.Map.GetTheColFromField(priced); c > 0)
                sheet.setNumber(row, c, 0);
        }
    }
}

} // namespace

void StoreTypedForcedPrice(MinuteStoreWindow& window, int field, QString& text)
{
    MinuteCellEdit& edit = window.MinuteEdit();
    MinuteSheetState& state = window.MinuteState();
    const MinuteDisplaySettings settings = window.MinuteSettings();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    // Both are read from the raw text, before the check receives it. Members take -1 for any text
    // that is not blank: a heading priced at 12.5 forces its members to zero, and a blanked one
    // gives them 0.
    const bool forcedZero = text == QLatin1String("0");
    const double headingForcing = text.trimmed().isEmpty() ? 0 : ForcedToZero;
    const std::optional<double> typed = CheckTypedMinuteNumber(sheet, text);
    if (!typed) {
        text = edit.PreviousText;
        return;
    }
    if (*typed > HighestForcedPrice || *typed < 0) {
        ui::MsgBox(Text(5474), ui::vbExclamation);
        text = edit.PreviousText;
        return;
    }
    // Members follow their heading line only once its price is known to be sound.
    const QString flags =
        FreeFieldFlags(ReadMinuteLineField(state.TableRecordset, edit.TaskKey, edit.LineNumber, SlotFreeField));
    // Answering No in there spares the members but does not stop the heading's own price from
    // being stored.
    if (flags.at(GroupMarkFlag) == GroupHeadingMark)
        ForceGroupMembers(window, headingForcing);
    const int priceDigits = GetNbDecRoundedPriceInMinutes(settings.SharedRoundedMinute);
    // With 2 digits 12.346 is kept as 12.35. A typed 0 becomes the -1 marker, which tells it apart
    // from a removed forcing, stored as 0.
    text = forcedZero ? QStringLiteral("-1") : InUserNotation(startup::RoundToDecimals(*typed, priceDigits));
    QString written = text;
    WriteFieldInMinuteLine(state.TableRecordset, edit.TaskKey, edit.LineNumber, field, written);
    sheet.setNumber(edit.Row, edit.Column, ReadUserNumber(text));
    window.RecalculateCurrentMinuteLine();
    // A cancelled recalculation ends here, before any companion line is touched.
    if (edit.EditWasCancelled) {
        text = edit.PreviousText;
        return;
    }
    const int status = state.Map.TheIndexForGroupedStatus;
    // Any text but "0" passes removed as false, so a head priced at 12.35 also forces its
    // companions to zero.
    if (state.Map.ThereAreRowInColsShown && settings.ViewLetter != QLatin1String("N") && status > 0 &&
        sheet.text(edit.Row, status) == QLatin1String("C"))
        ForceCompanionLines(window, field, text == QLatin1String("0"), priceDigits);
    // Done last, because the companion test above still needs the number text.
    if (forcedZero)
        text = ForcedZeroText(settings.SharedRoundedMinute);
}

} // namespace minute
