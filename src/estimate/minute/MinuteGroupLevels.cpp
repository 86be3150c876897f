/*
 * Raises or lowers the group levels of the selected minute lines and makes or clears their
 * quantities per unit. ChangeMinuteGroupLevel checks that both user columns are shown, that the
 * rows are not grouped and that the selection lies in one task, then hands the rows to
 * RaiseGroupLevels or LowerGroupLevels. Each of these either shifts existing levels by one or
 * creates or dissolves a whole group. The minute is recalculated once, after all lines are
 * written.
 */
#include "estimate/minute/MinuteGroupLevels.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/minute/MinuteStoreWindow.h"
#include "estimate/minute/MinuteTypedValues.h"
#include "estimate/minute/MinuteUserColumns.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

#include <cmath>

namespace minute {

using startup::Text;

namespace {

constexpr int DeepestGroupLevel = 9;
constexpr int GroupHeadLevel = 1;
constexpr int GroupMemberLevel = 2;
constexpr int KeyLength = 16;

// The selected rows of one task and the two user columns they are grouped through.
struct GroupLevelRows {
    // Filled by position in ChangeMinuteGroupLevel, so the order of these members matters.
    sheet::Sheet& sheet;
    dao::Recordset& table;
    QString key;
    int firstRow;
    int lastRow;
    int firstLine;
    int levelField;
    int levelColumn;
    int perUnitField;
    int perUnitColumn;

    int line(int row) const { return firstLine + (row - firstRow); }
    // Reads the shown cell, whereas storedLevel reads the record, from which the shifted level is
    // computed.
    int level(int row) const { return int(std::lround(sheet.number(row, levelColumn))); }
    bool anyRow(int from, auto&& test) const
    {
        for (int row = from; row <= lastRow; ++row)
            if (test(row))
                return true;
        return false;
    }
    // Record and cell receive the same value, so a later read of either agrees.
    void write(int row, int field, int column, double value) const
    {
        QString text = InUserNotation(value);
        WriteFieldInMinuteLine(table, key, line(row), field, text);
        sheet.setNumber(row, column, value);
    }
    // The stored level of a row's line (0 when empty).
    int storedLevel(int row) const { return ReadMinuteLineField(table, key, line(row), levelField).toInt(); }
};

void RaiseGroupLevels(const GroupLevelRows& rows)
{
    // One line with a level is enough to raise the whole selection: 0, 1, 9 become 1, 2, 9.
    if (rows.anyRow(rows.firstRow, [&](int row) { return rows.level(row) > 0; })) {
        for (int row = rows.firstRow; row <= rows.lastRow; ++row)
            rows.write(row, rows.levelField, rows.levelColumn, std::min(rows.storedLevel(row) + 1, DeepestGroupLevel));
        return;
    }
    // The head row is left out because its quantity per unit is not written below.
    const bool perUnitsShown =
        rows.anyRow(rows.firstRow + 1, [&](int row) { return rows.sheet.number(row, rows.perUnitColumn) != 0; });
    // Asks only when shown values would be overwritten; No keeps them, and the levels are written
    // all the same.
    const bool writePerUnits =
        !perUnitsShown ||
        ui::MsgBox(Text(8215), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(8184)) == ui::vbYes;
    rows.write(rows.firstRow, rows.levelField, rows.levelColumn, GroupHeadLevel);
    for (int row = rows.firstRow + 1; row <= rows.lastRow; ++row) {
        rows.write(row, rows.levelField, rows.levelColumn, GroupMemberLevel);
        // The member's quantity is taken over as it stands, not divided by the head's: 6 becomes 6
        // per unit.
        if (writePerUnits)
            rows.write(row, rows.perUnitField, rows.perUnitColumn,
                       ReadMinuteLineField(rows.table, rows.key, rows.line(row), SlotQuantity).toDouble());
    }
}

void LowerGroupLevels(const GroupLevelRows& rows)
{
    // With a level above 1 present, 1, 2, 3, 0 become 0, 1, 2, 0; lines at 0 are skipped, so none
    // turns negative.
    if (rows.anyRow(rows.firstRow, [&](int row) { return rows.level(row) > GroupHeadLevel; })) {
        for (int row = rows.firstRow; row <= rows.lastRow; ++row)
            if (const int level = rows.storedLevel(row); level > 0)
                rows.write(row, rows.levelField, rows.levelColumn, level - 1);
        return;
    }
    // Includes the first row, as the clearing below does.
    const bool perUnitsShown =
        rows.anyRow(rows.firstRow, [&](int row) { return rows.sheet.number(row, rows.perUnitColumn) != 0; });
    const bool clearPerUnits =
        !perUnitsShown ||
        ui::MsgBox(Text(8216), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, Text(8217)) == ui::vbYes;
    for (int row = rows.firstRow; row <= rows.lastRow; ++row) {
        rows.write(row, rows.levelField, rows.levelColumn, 0);
        if (clearPerUnits)
            rows.write(row, rows.perUnitField, rows.perUnitColumn, 0);
    }
}

} // namespace

void ChangeMinuteGroupLevel(MinuteStoreWindow& window, bool increment)
{
    MinuteSheetState& state = window.MinuteState();
    const int slot = window.MinuteSlot();
    const int levelField = ShownUserColumnField(slot, GroupLevelCaption);
    const int perUnitField = ShownUserColumnField(slot, QuantityPerUnitCaption);
    const int levelColumn = levelField >= 0 ? state.Map.GetTheColFromField(levelField) : -1;
    const int perUnitColumn = perUnitField >= 0 ? state.Map.GetTheColFromField(perUnitField) : -1;
    if (levelColumn <= 0 || perUnitColumn <= 0) {
        ui::MsgBox(Text(8210), ui::vbExclamation);
        return;
    }
    if (state.Map.TheRowsAreShownGrouped) {
        ui::MsgBox(Text(2044), ui::vbExclamation, Text(4374));
        return;
    }
    // Comes before any use of TableRecordset; a refusal leaves the lines unchanged.
    if (!window.SetTheMinuteRecordset(false))
        return;
    sheet::Sheet& sheet = window.MinuteBook().sheet(1);
    // Of a multiple selection the first area alone counts, and its corners may come in either
    // order.
    const sheet::Range selected = sheet.selection().areas.front();
    const int firstRow = std::min(selected.row1, selected.row2);
    const int lastRow = std::max(selected.row1, selected.row2);
    const QString key = sheet.text(firstRow, TaskKeyColumn);
    // Compares the first and last rows; those between are taken to belong to the same task.
    if (key.size() != KeyLength || sheet.text(lastRow, TaskKeyColumn) != key) {
        ui::MsgBox(Text(4628), ui::vbExclamation);
        return;
    }
    const GroupLevelRows rows{sheet,        state.TableRecordset,
                              key,          firstRow,
                              lastRow,      int(sheet.number(firstRow, LineNumberSheetColumn)),
                              levelField,   levelColumn,
                              perUnitField, perUnitColumn};
    if (increment)
        RaiseGroupLevels(rows);
    else
        LowerGroupLevels(rows);
    window.RecalculateOpenMinute();
}

} // namespace minute
