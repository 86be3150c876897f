// Set-up of the minute view when an estimate loads: its recordsets on table
// Minute, an older Minute table brought up to date, and the kind, currency and
// rate lists.
#pragma once

#include "platform/dao/Dao.h"

namespace minute {

struct MinuteSheetState;

// Fields that older Minute tables lack, appended by the set-up.
constexpr int UpgradedMinuteFieldCount = 28;

// Opens MinuteRecordset, MCloneRecordset and TableRecordset on table Minute with
// the index on (task, line). A table with fewer than 28 fields first gets
// KSPForSupply, KSPForTime and LineSellingPrice after the message of text 1338.
void OpenMinuteRecordsets(const dao::Database& estimate, MinuteSheetState& state);

// True when the recordset has been opened.
bool IsOpen(const dao::Recordset& records);

// Closes the clone, then the minute recordset, ignoring failures.
void CloseMinuteForQuit(MinuteSheetState& state);

} // namespace minute
