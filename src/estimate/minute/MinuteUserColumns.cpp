/*
 * Takes a value typed into a user column from its text to the minute table and the cell.
 * StoreTypedUserValue first turns the text into a rounded number, by the date or the number route
 * as the column's format says, and then stores it as a list entry or a plain number. The edited
 * line and cell come from the window's MinuteCellEdit, which must be set beforehand. A refusal
 * puts the previous text back and returns before anything is written to the table.
 */
#include "estimate/minute/MinuteUserColumns.h"

#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteGroupQuantities.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteWindow.h"
#include "platform/sheet/Entry.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/ColumnDefinition.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <array>
#include <cmath>

namespace minute {

using startup::ColumnDefinition;
using startup::Text;

namespace {

constexpr double HighestUserNumber = 9999999999999.0;
constexpr double LowestUserNumber = -999999999999.0;
constexpr int UserValueDigits = 4;
constexpr double LastDateNumber = 100000;
constexpr int LastListEntry = 499;
constexpr int FirstListSheet = 20;
constexpr int LastListSheet = 37;
constexpr int ListFirstRowOffset = 4;
constexpr int ListTextColumn = 2;

constexpr std::array<const char*, 8> DateFormats = {
    "dd/mm/yy hh:mm:ss", "mm/dd/yy hh:mm:ss", "dd/mm/yyyy",   "mm/dd/yyyy",
    "dd/mmmm/yy",        "mmmm/dd/yy",        "dd/mmmm/yyyy", "mmmm/dd/yyyy",
};

// The date number of a typed date as the sheet reads it; nothing for no date.
std::optional<double> ReadTypedUserDate(const sheet::Workbook& book, const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // An empty entry or "0" is accepted as date number 0, which the range test below would refuse.
    if (trimmed.isEmpty() || trimmed == QLatin1String("0"))
        return 0.0;
    const sheet::Value value = sheet::ParseEntry(trimmed, book.formatSettings());
    // The workbook's own format settings decide how the date is read. Only numbers above 0 and
    // below 100000 pass.
    if (!value.isNumber() || value.asNumber() <= 0 || value.asNumber() >= LastDateNumber)
        return std::nullopt;
    return startup::RoundToDecimals(value.asNumber(), UserValueDigits);
}

// A list entry number typed into a list column; false when refused.
bool StoreTypedListEntry(MinuteStoreWindow& window, int field, double value, QString& text)
{
    const ColumnDefinition& def = startup::G().Estimates.ViewColumnDefs[std::size_t(window.MinuteSlot())][field];
    MinuteCellEdit& edit = window.MinuteEdit();
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    dao::Recordset& table = window.MinuteState().TableRecordset;
    // Zero means no entry: the table receives "000" while the cell and `text` become empty.
    if (value == 0) {
        QString stored = QStringLiteral("000");
        WriteFieldInMinuteLine(table, edit.TaskKey, edit.LineNumber, field, stored);
        sheet.setText(edit.Row, edit.Column, QString());
        text.clear();
        return true;
    }
    if (value < 0 || value > LastListEntry) {
        ui::MsgBox(Text(7241), ui::vbExclamation);
        // The false result makes StoreTypedUserValue stop before the environment refresh, with the
        // former text back in the cell.
        text = edit.PreviousText;
        return false;
    }
    // Typing 12 reads the label from row 16, column 2 of the column's list sheet and stores "012".
    // The table keeps only the number; the cell shows the text that CodeText builds from number
    // and label.
    const int entry = int(std::lround(value));
    const QString label =
        window.EnvironWorkbook().sheet(def.SummarySheet).text(entry + ListFirstRowOffset, ListTextColumn);
    text = CodeText(
        entry, label,
        NameComesFirst(window.MinuteSettings().ThirdEnvirWord, window.MinuteState().Map.ThereAreRowInColsShown), 3);
    QString stored = QStringLiteral("%1").arg(entry, 3, 10, QLatin1Char('0'));
    WriteFieldInMinuteLine(table, edit.TaskKey, edit.LineNumber, field, stored);
    sheet.setText(edit.Row, edit.Column, text);
    return true;
}

} // namespace

int ShownUserColumnField(int slot, int caption, bool last)
{
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    const QString wanted = Text(caption).trimmed().toUpper();
    int found = -1;
    // Without `last` the scan stops at the first match; with it, later matches replace earlier
    // ones. A column with no position is passed over even if its caption fits.
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount && (last || found < 0); ++field) {
        const ColumnDefinition& d = defs[std::size_t(field)];
        if (d.PositionOfField > 0 && d.ShownFieldName.trimmed().toUpper() == wanted)
            found = field;
    }
    return found;
}

bool IsDateColumnFormat(const QString& numberFormat)
{
    // The whole format must match, ignoring case: "DD/MM/YYYY" is a date format, "dd/mm/yyyy
    // hh:mm" is not.
    return std::any_of(DateFormats.begin(), DateFormats.end(), [&](const char* format) {
        return numberFormat.compare(QLatin1String(format), Qt::CaseInsensitive) == 0;
    });
}

// Table and cell are written before the environment refresh is asked for, so formulas that follow
// can read the new value.
void StoreTypedUserValue(MinuteStoreWindow& window, int field, QString& text)
{
    MinuteCellEdit& edit = window.MinuteEdit();
    // Without added columns there is nowhere to store the value, and `text` is left as typed.
    if (!window.MinuteState().Map.ThereAreAddedColsInODBC)
        return;
    const ColumnDefinition& def = startup::G().Estimates.ViewColumnDefs[std::size_t(window.MinuteSlot())][field];
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    double value = 0;
    if (IsDateColumnFormat(def.NumberFormat)) {
        const std::optional<double> date = ReadTypedUserDate(window.MinuteBook(), text);
        if (!date) {
            ui::MsgBox(QStringLiteral("Date invalide"), ui::vbCritical);
            text = edit.PreviousText;
            return;
        }
        value = *date;
    } else {
        const std::optional<double> number = CheckTypedMinuteNumber(sheet, text);
        // The check has already shown its message, so only the previous text is put back.
        if (!number) {
            text = edit.PreviousText;
            return;
        }
        if (*number > HighestUserNumber || *number < LowestUserNumber) {
            ui::MsgBox(Text(6638), ui::vbExclamation);
            text = edit.PreviousText;
            return;
        }
        value = startup::RoundToDecimals(*number, UserValueDigits);
    }
    // The text is rebuilt from the rounded value, so the table and the cell agree: 1.23456 becomes
    // 1.2346 with the user's separator. For a date it becomes the date number.
    text = InUserNotation(value).trimmed();
    // The list route needs a shown list column whose sheet is numbered 20 to 37; otherwise the
    // value is stored as a plain number.
    if (def.PositionOfField > 0 && def.ListBox && def.SummarySheet >= FirstListSheet &&
        def.SummarySheet <= LastListSheet) {
        if (!StoreTypedListEntry(window, field, value, text))
            return;
    } else {
        WriteFieldInMinuteLine(window.MinuteState().TableRecordset, edit.TaskKey, edit.LineNumber, field, text);
        sheet.setNumber(edit.Row, edit.Column, value);
    }
    window.AskEnvironmentRefresh();
    // A quantity per unit is handed over with both its number and its text, and the cancellation
    // test below is skipped for it.
    if (field == ShownUserColumnField(window.MinuteSlot(), QuantityPerUnitCaption)) {
        FollowTypedQuantityPerUnit(window, value, text);
        return;
    }
    // When the edit is flagged as cancelled, the cell keeps its earlier text instead of the value
    // formatted above.
    if (edit.EditWasCancelled)
        text = edit.PreviousText;
}

} // namespace minute
