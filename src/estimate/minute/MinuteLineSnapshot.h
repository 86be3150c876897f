// The snapshot of the current minute line taken before it is edited: its
// field values, its totals and the minute totals, written back when the
// line's recalculation fails.
#pragma once

#include "startup/MinuteFieldDictionary.h"
#include "platform/dao/Dao.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace minute {

struct MinuteSheetState;

struct MinuteLineSnapshot {
    bool Taken = false;
    QByteArray KeptLineBookmark;
    std::array<double, startup::MinuteFieldCount> MinuteLineNumbers{};
    std::array<QString, startup::MinuteFieldCount> MinuteLineTexts;
    // TotalSupply, TotalTime, TotalAmountForTime, TotalCost of the line.
    std::array<double, 4> KeptLineTotals{};
    // PxTotalFo, NbHrsTotal, PxTotalMo, PRtotal of the minute.
    std::array<double, 4> KeptMinuteTotals{};
};

// True for the text fields of a minute line among the fields 2..95.
bool IsMinuteTextField(int slot);

// Keeps the current record of `table` and the minute totals of `state`.
void RememberCurrentLineValues(const dao::Recordset& table, const MinuteSheetState& state,
                               MinuteLineSnapshot& snapshot);

// Writes the kept line back into its record and the kept minute totals into
// `state`; false when the record cannot be found again.
bool RestoreCurrentLineValues(dao::Recordset& table, MinuteSheetState& state, const MinuteLineSnapshot& snapshot);

} // namespace minute
