// Set-up of the minute view when an estimate loads: its recordsets on table
// Minute, an older Minute table brought up to date; the layout of the view and
// the range of its line scroll bar.
#pragma once

#include "platform/dao/Dao.h"

#include <QRect>

#include <utility>

namespace sheet {
class Sheet;
}

namespace minute {

struct MinuteSheetState;

// Fields that older Minute tables lack, appended by the set-up.
constexpr int UpgradedMinuteFieldCount = 28;

// Opens MinuteRecordset, MCloneRecordset and TableRecordset on table Minute with
// the index on (task, line). A table with fewer than 28 fields first gets
// KSPForSupply, KSPForTime and LineSellingPrice after the message of text 1338.
void OpenMinuteRecordsets(const dao::Database& estimate, MinuteSheetState& state);

// True when the recordset has been opened and not closed since.
bool IsOpen(const dao::Recordset& records);

// Closes the clone, then the minute recordset, ignoring failures.
void CloseMinuteForQuit(MinuteSheetState& state);

// The minute state of a window being unloaded: selected lines, last line, totals and
// their error flag back to zero, the open task kept as the last one, MinuteRecordset
// closed ignoring failures (ResetMinuteAsUnload).
void ResetMinuteAsUnload(MinuteSheetState& state);

// Where the minute view's controls stand inside its panel (SSPanel2), in twips.
struct MinuteViewGeometry {
    QRect Frame; // MinuteFrame1, the task header
    bool FrameShown = false;
    QRect Sheet;
    QRect VScroll1; // line scroll bar
    QRect VScroll2; // page scroll bar, just below it
    // The window's scroll bars are shown; else the sheet shows its own.
    bool ScrollBarsShown = false;
    QPoint Check; // SSCheck1, which shows the task header
    // Widths in the task header: the description's, and that of the reference, the
    // time kind and the price mode, 0 when the header is too narrow to set it.
    int DescriptionWidth = 0;
    int InfoWidth = 0;
};
constexpr int MinuteScrollBarWidth = 240;
constexpr int MinuteCheckSize = 225;

// The layout of the minute view for a panel of that size (ReEvaluateMinuteSize):
// the header under the sheet when `headerShown`, the window's scroll bars at
// the sheet's right outside the nomenclature view.
MinuteViewGeometry ReEvaluateMinuteSize(int panelWidth, int panelHeight, int frameHeight, bool headerShown,
                                        bool nomenclature);

// The rows over which the line scroll bar moves from `row` of the minute sheet:
// the block of the row's task (SetMinuteScrollRange), low and high ends.
std::pair<int, int> MinuteScrollRange(const sheet::Sheet& sheet, int row);

} // namespace minute
