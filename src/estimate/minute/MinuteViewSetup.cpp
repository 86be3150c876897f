/*
 * Opens the recordsets on table Minute into the shared MinuteSheetState, works out the layout of
 * the view and finds the rows its line scroll bar covers. The recordsets that OpenMinuteRecordsets
 * stores are the ones the two closing functions close later, swallowing any error. The layout is
 * plain arithmetic on the sizes passed in and touches no control. The scroll range is read from
 * two sheet columns: the task key tells which task a row belongs to, and an empty whole index
 * marks a row to pass over or stop at.
 */
#include "estimate/minute/MinuteViewSetup.h"

#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <algorithm>

namespace minute {

namespace {

const QString MinuteIndex = QStringLiteral("IndexOnTaskAndLine");

// The table type is required: DAO accepts an Index only on a table-type recordset.
dao::Recordset OpenMinuteTable(const dao::Database& estimate)
{
    dao::Recordset records = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    records.setIndex(MinuteIndex);
    return records;
}

QString ScrollKeyOf(const sheet::Sheet& sheet, int row)
{
    return sheet.text(row, TaskKeyColumn);
}

bool ScrollMarkEmpty(const sheet::Sheet& sheet, int row)
{
    return sheet.text(row, WholeIndexColumn).isEmpty();
}

// Two rows below the nearest row above `row` that holds a line of another task (1 when none).
int ScrollLowEndOfKey(const sheet::Sheet& sheet, int row)
{
    const QString key = ScrollKeyOf(sheet, row);
    for (int r = row - 1; r >= 1; --r)
        if (ScrollKeyOf(sheet, r) != key && !ScrollMarkEmpty(sheet, r))
            return r + 2;
    return 1;
}

// From `row` down: past the first row with a key, the first row whose mark is empty.
int ScrollHighEndAfterKey(const sheet::Sheet& sheet, int row)
{
    const int secondLast = sheet.rowCount() - 1;
    int r = row;
    while (r < secondLast && ScrollKeyOf(sheet, r).isEmpty())
        ++r;
    for (++r; r < secondLast; ++r)
        if (ScrollMarkEmpty(sheet, r))
            return r;
    return secondLast;
}

void UpgradeMinuteTable(const dao::Database& estimate)
{
    ui::MsgBox(startup::Text(1338), ui::vbInformation);
    dao::TableDef table = estimate.TableDefs()[QStringLiteral("Minute")];
    // The fields are optional, so lines already in the table may hold Null in them. A table of 25
    // fields ends up with the 28 that OpenMinuteRecordsets asks for.
    const std::pair<const char*, dao::DataType> added[] = {
        {"KSPForSupply", dao::dbSingle}, {"KSPForTime", dao::dbSingle}, {"LineSellingPrice", dao::dbDouble}};
    for (const auto& [name, type] : added) {
        dao::Field field = table.CreateField(QLatin1String(name), type);
        field.setRequired(false);
        table.Fields().Append(field);
    }
}

} // namespace

bool IsOpen(const dao::Recordset& records)
{
    try {
        records.Fields(); // a closed recordset refuses it
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void OpenMinuteRecordsets(const dao::Database& estimate, MinuteSheetState& state)
{
    state.MinuteRecordset = OpenMinuteTable(estimate);
    if (state.MinuteRecordset.Fields().Count() < UpgradedMinuteFieldCount) {
        // DAO cannot append fields to a table that is held open, so the recordset is closed first
        // and opened again afterwards to take in the new fields.
        state.MinuteRecordset.Close();
        UpgradeMinuteTable(estimate);
        state.MinuteRecordset = OpenMinuteTable(estimate);
    }
    state.TableRecordset = OpenMinuteTable(estimate);
    // DAO does not carry the Index over to a clone, so it is set again. The clone has its own
    // current record: moving in it leaves MinuteRecordset where it stands.
    state.MCloneRecordset = state.MinuteRecordset.Clone();
    state.MCloneRecordset.setIndex(MinuteIndex);
}

void CloseMinuteForQuit(MinuteSheetState& state)
{
    // Each Close has its own try, so a failure on the clone does not keep MinuteRecordset open.
    for (dao::Recordset* records : {&state.MCloneRecordset, &state.MinuteRecordset})
        try {
            records->Close();
        } catch (const std::exception&) {
        }
}

void ResetMinuteAsUnload(MinuteSheetState& state)
{
    state.FirstSelLine = state.LastSelLine = state.LastLineInMinute = 0;
    state.MinuteInErrorCalc = false;
    state.PxTotalFo = state.NbHrsTotal = state.PxTotalMo = state.PRtotal = 0;
    state.LastTaskOpen = state.TaskCurrentlyOpen;
    try {
        state.MinuteRecordset.Close();
    } catch (const std::exception&) {
    }
}

MinuteViewGeometry ReEvaluateMinuteSize(int panelWidth, int panelHeight, int frameHeight, bool headerShown,
                                        bool nomenclature)
{
    MinuteViewGeometry g;
    g.Frame = QRect(0, panelHeight - 1560, panelWidth - 70, frameHeight);
    g.FrameShown = headerShown;
    // For a panel height of 8000 and a frame height of 1500, the sheet is 6160 high with the
    // header and 7590 without it.
    const int sheetHeight = headerShown ? panelHeight - 420 - frameHeight + 80 : panelHeight - 410;
    const int sheetWidth = nomenclature ? panelWidth - 100 : panelWidth - 320;
    g.Sheet = QRect(0, 0, sheetWidth, sheetHeight);
    g.ScrollBarsShown = !nomenclature;
    const int checkTop = sheetHeight - MinuteCheckSize;
    // The line bar stops 718 above the sheet's bottom and the check box takes the last 225, which
    // leaves the page bar 493 whatever the panel's height.
    g.VScroll1 = QRect(sheetWidth, 0, MinuteScrollBarWidth, sheetHeight - 718);
    // The page scroll bar fills the room down to the check box.
    g.VScroll2 = QRect(sheetWidth, g.VScroll1.height(), MinuteScrollBarWidth, checkTop - g.VScroll1.height());
    g.Check = QPoint(nomenclature ? sheetWidth - 190 : sheetWidth + 25, checkTop);
    g.DescriptionWidth = std::max(g.Frame.width() - 4500, 500);
    if (const int width = g.Frame.width() - 8050; width > 10)
        g.InfoWidth = width;
    return g;
}

// A row with a key runs down to the first row without one. With task A on rows 2 to 5, rows 6 and
// 7 without key or mark, task B on rows 8 to 10 and row 11 without a key, row 9 gives 7 to 11: the
// low end is row 5 plus 2.
std::pair<int, int> MinuteScrollRange(const sheet::Sheet& sheet, int row)
{
    const int secondLast = sheet.rowCount() - 1;
    if (!ScrollKeyOf(sheet, row).isEmpty()) {
        int high = row;
        while (high < secondLast && !ScrollKeyOf(sheet, high).isEmpty())
            ++high;
        return {ScrollLowEndOfKey(sheet, row), ScrollKeyOf(sheet, high).isEmpty() ? high : secondLast};
    }
    if (row < 2)
        return {1, ScrollHighEndAfterKey(sheet, row)};
    // The row just below a block still counts as that block's, and is itself the high end.
    if (!ScrollKeyOf(sheet, row - 1).isEmpty())
        return {ScrollLowEndOfKey(sheet, row - 1), row};
    // Between two blocks, the range starts two rows below the last keyed row above and runs
    // through the next block.
    int low = 1;
    for (int r = row - 1; r >= 1; --r)
        if (!ScrollKeyOf(sheet, r).isEmpty()) {
            low = r + 2;
            break;
        }
    return {low, ScrollHighEndAfterKey(sheet, row)};
}

} // namespace minute
