/*
 * Checks and stores a value typed into an ordinary column of the minute. StoreTypedFixedValue
 * sends it to the source, text or number routine according to the rule field, and
 * StoreTypedGroupLevel handles the group level on its own. They all work on the window's current
 * cell edit, write the table through the shared recordset and use `text` to hand back what the
 * cell keeps. Numbers are fully checked before anything is written, while a text that is too long
 * is cut and stored. Texts and sources are also repeated on the companion rows of a head row.
 */
#include "estimate/minute/MinuteFixedColumns.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteWindow.h"
#include "estimatefile/CalculationMarks.h"
#include "platform/dao/Types.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QDateTime>

#include <cmath>

namespace minute {

using startup::Text;

namespace {

constexpr int HighestGroupLevel = 9;
// Upper bound of the walk over companion rows, which otherwise ends at the first row with another
// status.
constexpr int MostCompanionRowsOfHead = 1001;
// The fill of a source cell that the line's state protects (blue).
constexpr sheet::Color ProtectedSourceFill = 0xFF0000;
// Position in FreeField of the mode of an attached workbook; "2" lets typed prices through.
constexpr int WorkbookModeFlag = 9;
constexpr QChar WorkbookLetsPricesThrough = QLatin1Char('2');
constexpr QChar FixedColumnHeadStatus = QLatin1Char('C');
constexpr QChar FixedColumnCompanionStatus = QLatin1Char('H');

// Only the first letter of the status counts. A hidden status column or an empty cell gives a null
// character, which equals neither status.
QChar FixedColumnRowStatus(const sheet::Sheet& sheet, const ColumnMap& map, int row)
{
    if (map.TheIndexForGroupedStatus < 1)
        return {};
    const QString status = sheet.text(row, map.TheIndexForGroupedStatus);
    return status.isEmpty() ? QChar() : status.front();
}

// On a head row of the rows-in-columns display the edited cell's text goes
// into the same field of its companion lines and their rows.
void CopyToCompanionLines(MinuteStoreWindow& window, int field)
{
    MinuteSheetState& state = window.MinuteState();
    if (!state.Map.ThereAreRowInColsShown || window.MinuteSettings().ViewLetter == QLatin1String("N"))
        return;
    const MinuteCellEdit& edit = window.MinuteEdit();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    if (FixedColumnRowStatus(sheet, state.Map, edit.Row) != FixedColumnHeadStatus)
        return;
    // The value comes from the sheet, so the caller must have set the cell before this call.
    const QString value = sheet.text(edit.Row, edit.Column);
    for (int i = 1; i <= MostCompanionRowsOfHead &&
                    FixedColumnRowStatus(sheet, state.Map, edit.Row + i) == FixedColumnCompanionStatus;
         ++i) {
        // A fresh copy for each line, so that whatever the write does to its argument reaches
        // neither the sheet nor the next line.
        QString copy = value;
        WriteFieldInMinuteLine(state.TableRecordset, edit.TaskKey, edit.LineNumber + i, field, copy);
        sheet.setText(edit.Row + i, edit.Column, value);
    }
}

// A changed identification of the line is dated; there is nothing to recalculate.
void StampAlterDate(MinuteStoreWindow& window)
{
    const MinuteCellEdit& edit = window.MinuteEdit();
    dao::Recordset& table = window.MinuteState().TableRecordset;
    if (table.Seek("=", {edit.TaskKey, edit.LineNumber}); table.NoMatch())
        return;
    // Taken once, so that the table and the sheet show the same moment; the sheet gets it as a
    // serial number.
    const QDateTime now = QDateTime::currentDateTime();
    table.Edit();
    table(SlotAlterDate).setValue(now);
    table.Update();
    if (const int column = window.MinuteState().Map.GetTheColFromField(SlotAlterDate); column > 0)
        window.MinuteBook().sheet(1).setNumber(edit.Row, column, dao::DateToSerial(now));
}

void StoreTypedText(MinuteStoreWindow& window, int field, QString& text)
{
    const MinuteCellEdit& edit = window.MinuteEdit();
    // Replacing and trimming come before the length check, since the limit applies to the text as
    // stored.
    text = startup::ReplaceQuotesWithApostrophes(text);
    // Relies on the slots from SlotSupplier to SlotUserDefinedField being numbered without a gap;
    // the same range decides below between dating the line and recalculating it.
    if (field >= SlotSupplier && field <= SlotUserDefinedField)
        text = text.trimmed();
    const TextColumnRule rule = FindTextColumnRule(field, startup::G().ChineseLanguage);
    if (text.size() > rule.limit) {
        ui::MsgBox(Text(rule.message), ui::vbExclamation);
        text = text.left(rule.limit);
    }
    WriteFieldInMinuteLine(window.MinuteState().TableRecordset, edit.TaskKey, edit.LineNumber, field, text);
    window.MinuteBook().sheet(1).setText(edit.Row, edit.Column, text);
    if (!window.MinuteState().Map.ThereAreRowInColsShown) {
        if (field >= SlotSupplier && field <= SlotUserDefinedField)
            StampAlterDate(window);
        else
            window.RecalculateCurrentMinuteLine();
    }
    // `edit` refers to the window's own state, so the flag is read as it stands after the
    // recalculation above.
    if (edit.EditWasCancelled)
        text = edit.PreviousText;
    // The free user text belongs to its own line and is not repeated on the companions.
    if (field != SlotFreeUSERTextField)
        CopyToCompanionLines(window, field);
}

// The source of a line can only be erased, and not where the line's state protects it.
void StoreTypedSource(MinuteStoreWindow& window, QString& text)
{
    const MinuteCellEdit& edit = window.MinuteEdit();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    if (sheet.format(edit.Row, edit.Column).fill.foreground == ProtectedSourceFill) {
        ui::MsgBox(Text(2304), ui::vbExclamation);
        window.GiveFocusTOActiveControl();
        return;
    }
    if (!text.isEmpty()) {
        ui::MsgBox(Text(1336), ui::vbExclamation);
        text = edit.PreviousText;
    } else {
        WriteFieldInMinuteLine(window.MinuteState().TableRecordset, edit.TaskKey, edit.LineNumber, SlotDatabaseSource,
                               text);
        sheet.setText(edit.Row, edit.Column, text);
    }
    if (edit.EditWasCancelled)
        text = edit.PreviousText;
    CopyToCompanionLines(window, SlotDatabaseSource);
}

// A price, a discount or a time of a line driven by its calculation workbook is
// refused, unless the workbook lets typed prices through.
bool WorkbookRefusesTypedValue(MinuteStoreWindow& window)
{
    const MinuteCellEdit& edit = window.MinuteEdit();
    const QString flags = FreeFieldFlags(
        ReadMinuteLineField(window.MinuteState().TableRecordset, edit.TaskKey, edit.LineNumber, SlotFreeField));
    const QChar attachment = flags.at(AttachmentFlag);
    // Only the attachments V and Y can refuse. Position 9 counts from 0, so for these the flags
    // must be at least ten characters long.
    if ((attachment != QLatin1Char('V') && attachment != QLatin1Char('Y')) ||
        flags.at(WorkbookModeFlag) == WorkbookLetsPricesThrough)
        return false;
    ui::MsgBox(Text(7397), ui::vbExclamation, Text(7396));
    estimatefile::MarkWorkbooksToBeCalculated(window.MinuteDatabase(),
                                              window.MinuteBook().sheet(1).text(edit.Row, TaskKeyColumn));
    return true;
}

// `ruleField` selects the checks and the rounding, `field` is the one written; the two may differ.
// Returns true only when the number was stored.
bool StoreTypedNumber(MinuteStoreWindow& window, int field, int ruleField, QString& text)
{
    const MinuteCellEdit& edit = window.MinuteEdit();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    const std::optional<double> typed = CheckTypedMinuteNumber(sheet, text);
    if (!typed) {
        text = edit.PreviousText;
        return false;
    }
    // Not null here: StoreTypedFixedValue looks the rule up before it calls.
    const NumberColumnRule* rule = FindNumberColumnRule(ruleField);
    const bool coefficient = ruleField == SlotCoeffOnPrice || ruleField == SlotCoeffOnTime;
    // A coefficient of 0 becomes 1 before the range check, so typing 0 resets it instead of being
    // judged as 0.
    const double value = coefficient && *typed == 0 ? 1 : *typed;
    if (value < rule->low || value > rule->high) {
        ui::MsgBox(Text(rule->message), ui::vbExclamation);
        text = edit.PreviousText;
        return false;
    }
    const bool workbookRule =
        ruleField == SlotPricePerUnit || ruleField == SlotPriceOff || ruleField == SlotTimePerUnit;
    // Comes after the number and range checks, so that its message and its marking of workbooks
    // happen only for a value that would otherwise be stored.
    if (workbookRule && WorkbookRefusesTypedValue(window)) {
        text = edit.PreviousText;
        return false;
    }
    const double rounded = startup::RoundToDecimals(value, rule->digits);
    // This text is what goes into the table. A coefficient is compared after rounding, so with
    // four digits 1.00001 is stored as "1".
    text = coefficient && rounded == 1 ? QStringLiteral("1") : InUserNotation(rounded).trimmed();
    WriteFieldInMinuteLine(window.MinuteState().TableRecordset, edit.TaskKey, edit.LineNumber, field, text);
    // The line's recalculation brings the default currency and kinds into a first
    // price or time, and shows the line.
    window.RecalculateCurrentMinuteLine();
    // Read back from the sheet, because the recalculation may have changed what the cell holds.
    text = edit.EditWasCancelled ? edit.PreviousText : sheet.entryText(edit.Row, edit.Column);
    return true;
}

} // namespace

bool StoreTypedFixedValue(MinuteStoreWindow& window, int field, int ruleField, QString& text)
{
    if (ruleField == SlotDatabaseSource) {
        StoreTypedSource(window, text);
        return true;
    }
    // A limit above 0 is the sign of a text column. The language does not matter for that
    // question; StoreTypedText looks up the limit that applies.
    if (FindTextColumnRule(ruleField, false).limit > 0) {
        StoreTypedText(window, field, text);
        return true;
    }
    // A field with neither a text rule nor a number rule gives false and leaves `text` as typed.
    // The source and text branches return true even when their routine refused or cut the input.
    return FindNumberColumnRule(ruleField) && StoreTypedNumber(window, field, ruleField, text);
}

void StoreTypedGroupLevel(MinuteStoreWindow& window, int field, QString& text)
{
    const MinuteCellEdit& edit = window.MinuteEdit();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    const std::optional<double> typed = CheckTypedMinuteNumber(sheet, text);
    if (!typed) {
        text = edit.PreviousText;
        return;
    }
    // Rounded before the range check: 9.4 becomes level 9, 9.5 becomes 10 and is refused, and -0.4
    // counts as 0.
    const double level = std::round(*typed);
    if (level < 0 || level > HighestGroupLevel) {
        ui::MsgBox(Text(8179), ui::vbExclamation);
        text = edit.PreviousText;
        return;
    }
    text = QString::number(int(level));
    WriteFieldInMinuteLine(window.MinuteState().TableRecordset, edit.TaskKey, edit.LineNumber, field, text);
    sheet.setNumber(edit.Row, edit.Column, level);
    // The line is not recalculated here; the group structure timer is started and
    // MinuteInErrorCalc raised instead.
    window.StartGroupStructureTimer();
    window.MinuteState().MinuteInErrorCalc = true;
}

} // namespace minute
