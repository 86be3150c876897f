/*
 * Folds runs of minute lines onto one sheet row. For a task block the calls go StartBlock, then
 * ShowLine for the line rows in order, then WriteKindFormulas. ShowLine decides from the run code
 * and the line's kinds whether a row opens a merged row, joins the open one or closes it; Join
 * carries a joining line's values over. Between calls the object keeps the open merged row, the
 * kinds it already holds and the rows still to get formulas. The records are only read; the
 * changes go to the sheet. A separate function stretches a whole-row selection over hidden rows.
 */
#include "estimate/minute/MinuteKindColumns.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace minute {

namespace {

constexpr int RunFieldSlot = 33; // EncodingFreeNumField: 1 first line of a run, 2 a following line
constexpr int RunStart = 1;
constexpr int RunFollower = 2;
// Index into KindsShownInColumns: group 0 lists the supply kinds shown in columns, group 1 the
// labour kinds.
constexpr int SupplyGroup = 0;
constexpr int HourGroup = 1;
constexpr int RowTotals[] = {SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost};

double NumberOf(const dao::Recordset& line, int slot)
{
    return line(slot).Value().toDouble();
}

} // namespace

void ReextendMinuteSelection(sheet::Sheet& sheet, bool rowsShownInColumns, int visibleRows)
{
    // The first area alone is examined and changed; front() needs the selection to hold at least
    // one.
    const sheet::Range area = sheet.selection().areas.front();
    if (!rowsShownInColumns || area.col1 != 1 || area.col2 != sheet::MaxCols || visibleRows <= 0 ||
        area.row2 - area.row1 + 1 == visibleRows)
        return;
    // With visibleRows 3, start row 10 and rows 11 and 12 hidden, rows 10, 13 and 14 are counted
    // and the selection ends at 14. If the sheet runs out first, end stays 0 and the selection is
    // kept.
    int counted = 0;
    int end = 0;
    for (int row = area.row1; row <= sheet.lastRow() && end == 0; ++row) {
        if (sheet.text(row, WholeIndexColumn).isEmpty())
            continue;
        if (!sheet.rowHidden(row) && sheet.rowHeight(row) > 0 && ++counted == visibleRows)
            end = row;
    }
    if (end == 0 || end == area.row2)
        return;
    sheet::Selection selection = sheet.selection();
    selection.areas.front().row2 = end;
    sheet.setSelection(selection);
}

// Holds references to the sheet, the map and both text arrays, so they must outlive this object.
MinuteKindRows::MinuteKindRows(sheet::Sheet& sheet, const ColumnMap& map, const std::array<QString, 100>& currencyTexts,
                               const std::array<QString, 100>& timeUnits, bool debugMode)
    : sheet_(sheet), map_(map), currencyTexts_(currencyTexts), timeUnits_(timeUnits), debugMode_(debugMode)
{
}

// The arrays of kinds already shown are not reset here: they matter only while a merged row is
// open, and ShowLine refills them when it opens one.
void MinuteKindRows::StartBlock()
{
    merged_ = 0;
    rows_.clear();
}

bool MinuteKindRows::Shown(int kind, int group) const
{
    const auto& shown = map_.KindsShownInColumns[std::size_t(group)];
    return std::find(shown.begin(), shown.end(), qint16(kind)) != shown.end();
}

int MinuteKindRows::Column(int slot) const
{
    return map_.GetTheColFromField(slot);
}

void MinuteKindRows::Add(int row, int column, double value)
{
    if (column > 0)
        sheet_.setNumber(row, column, sheet_.number(row, column) + value);
}

void MinuteKindRows::ShowLine(int row, const dao::Recordset& line)
{
    // The merge decision: a line whose supply or labour has no kind column shows on its own row.
    bool candidate = true;
    LineKinds kinds{row, 0, 0};
    const int supply = int(NumberOf(line, SlotSupplyKind));
    const double coeffOnPrice = NumberOf(line, SlotCoeffOnPrice);
    // The line has a supply part when any of these is set; a coefficient of 1 or 0 counts as none.
    const bool anySupply = NumberOf(line, SlotPricePerUnit) != 0 || NumberOf(line, SlotLocalDouble) != 0 ||
                           NumberOf(line, SlotPriceOff) != 0 || (coeffOnPrice != 1 && coeffOnPrice != 0);
    // Supply values of a kind without columns would have nowhere to go in a merged row, so they
    // rule the merge out. A line without such values can still merge for its labour.
    if (!Shown(supply, SupplyGroup))
        candidate = !anySupply;
    else if (supply > 0 && NumberOf(line, SlotPricePerUnit) != 0)
        kinds.supplyKind = supply;
    const int hours = int(NumberOf(line, SlotTimeKind));
    const double coeffOnTime = NumberOf(line, SlotCoeffOnTime);
    const bool anyLabour = NumberOf(line, SlotTimePerUnit) != 0 || (coeffOnTime != 1 && coeffOnTime != 0);
    if (candidate && !Shown(hours, HourGroup))
        candidate = !anyLabour;
    else if (candidate && hours > 0 && NumberOf(line, SlotTimePerUnit) != 0)
        kinds.hourKind = hours;
    // At least one part must have a shown kind and a price or time other than 0: supply kind 3 at
    // price 0, with no labour, stays an ordinary row.
    candidate = candidate && (kinds.supplyKind > 0 || kinds.hourKind > 0);

    const int code = int(NumberOf(line, RunFieldSlot));
    // Each kind has a single column group in the merged row, so a second line of the same kind
    // would overwrite the first one's values.
    const bool kindTaken = (kinds.supplyKind > 0 && suppliesShown_[std::size_t(kinds.supplyKind)]) ||
                           (kinds.hourKind > 0 && hoursShown_[std::size_t(kinds.hourKind)]);
    const int status = map_.TheIndexForGroupedStatus;
    if (candidate && code == RunStart) {
        merged_ = row;
        suppliesShown_.fill(false);
        hoursShown_.fill(false);
        suppliesShown_[std::size_t(kinds.supplyKind)] = kinds.supplyKind > 0;
        hoursShown_[std::size_t(kinds.hourKind)] = kinds.hourKind > 0;
        sheet_.setText(row, status, QStringLiteral("C"));
    } else if (candidate && code == RunFollower && !kindTaken && merged_ > 0) {
        Join(row, line, kinds);
        return;
    } else {
        // Closing the run also keeps later followers out until the next run start: codes 1, 2, 2
        // with priced supply kinds 4, 4, 5 give three shown rows, as the second line finds kind 4
        // taken and the third finds no open row.
        merged_ = 0;
    }
    // Joined rows have returned above. A row that could not merge may still carry the supply kind
    // found earlier, and gets formulas for it.
    rows_.push_back(kinds);
}

void MinuteKindRows::Join(int row, const dao::Recordset& line, const LineKinds& kinds)
{
    sheet_.setText(row, map_.TheIndexForGroupedStatus, QStringLiteral("H"));
    if (!debugMode_)
        sheet_.setRowHidden(row, row, true);
    if (kinds.supplyKind > 0) {
        suppliesShown_[std::size_t(kinds.supplyKind)] = true;
        // The group runs from c to c + 3: price, currency text, price off, coefficient. A first
        // column not beyond the line number column means the group is not placed.
        if (const int c = map_.SupplyKindFirstColumn[std::size_t(kinds.supplyKind)]; c > LineNumberSheetColumn) {
            sheet_.setNumber(merged_, c, NumberOf(line, SlotPricePerUnit));
            const int currency = int(NumberOf(line, SlotLocalDouble));
            // The range test also keeps the index within the 100 texts.
            sheet_.setText(merged_, c + 1,
                           currency >= 1 && currency <= 99 ? currencyTexts_[std::size_t(currency)] : QString());
            sheet_.setNumber(merged_, c + 2, NumberOf(line, SlotPriceOff));
            if (NumberOf(line, SlotCoeffOnPrice) != 1)
                sheet_.setNumber(merged_, c + 3, NumberOf(line, SlotCoeffOnPrice));
        }
    }
    if (kinds.hourKind > 0) {
        hoursShown_[std::size_t(kinds.hourKind)] = true;
        if (const int c = map_.HourKindFirstColumn[std::size_t(kinds.hourKind)]; c > LineNumberSheetColumn) {
            sheet_.setNumber(merged_, c, NumberOf(line, SlotTimePerUnit));
            sheet_.setText(merged_, c + 1, timeUnits_[std::size_t(kinds.hourKind)]);
            if (NumberOf(line, SlotCoeffOnTime) != 1)
                sheet_.setNumber(merged_, c + 2, NumberOf(line, SlotCoeffOnTime));
        }
    }
    // The hidden row's totals and user values move into the merged row.
    if (debugMode_)
        return;
    // Moving the totals keeps each amount in its column once: a merged row at 100 joined by a line
    // at 40 shows 140, and the hidden cell is emptied.
    std::vector<int> moved(std::begin(RowTotals), std::end(RowTotals));
    // Adding a null would write a number into the merged row's cell even where that was blank.
    if (!line(SlotLineSellingPrice).Value().isNull())
        moved.push_back(SlotLineSellingPrice);
    // A user field that is 0, or a text that is no number, is not moved and keeps its cell.
    for (int slot = startup::FirstUserColumnSlot; slot < startup::MinuteFieldCount; ++slot)
        if (Column(slot) > 0 && NumberOf(line, slot) != 0)
            moved.push_back(slot);
    for (int slot : moved)
        if (const int c = Column(slot); c > 0) {
            Add(merged_, c, NumberOf(line, slot));
            sheet_.clear(sheet::Range::cell(row, c), sheet::ClearKind::Contents);
        }
}

void MinuteKindRows::WriteKindFormulas()
{
    const auto letters = [](int column) { return startup::ColumnNumberToLetters(column); };
    // The formula is just the address of the source cell in the same row: a source in column L of
    // row 7 gives L7.
    const auto refer = [&](int row, int target, int slot) {
        if (const int c = Column(slot); c > 0 && target > 0)
            sheet_.setFormula(row, target, letters(c) + QString::number(row));
    };
    for (const LineKinds& k : rows_) {
        if (sheet_.text(k.row, map_.TheIndexForGroupedStatus) == QLatin1String("H"))
            continue;
        // In a merged row this covers the kinds of its first line; those of the joined lines were
        // written as values by Join.
        if (k.supplyKind > 0)
            if (const int c = map_.SupplyKindFirstColumn[std::size_t(k.supplyKind)]; c > LineNumberSheetColumn) {
                refer(k.row, c, SlotPricePerUnit);
                refer(k.row, c + 1, SlotLocalDouble);
                refer(k.row, c + 2, SlotPriceOff);
                refer(k.row, c + 3, SlotCoeffOnPrice);
            }
        if (k.hourKind > 0)
            if (const int c = map_.HourKindFirstColumn[std::size_t(k.hourKind)]; c > LineNumberSheetColumn) {
                refer(k.row, c, SlotTimePerUnit);
                refer(k.row, c + 1, SlotTimeUnit);
                refer(k.row, c + 2, SlotCoeffOnTime);
            }
    }
}

} // namespace minute
