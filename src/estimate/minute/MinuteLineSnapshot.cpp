/*
 * Keeps a copy of a minute line and of the minute totals, and puts both back on request. Text
 * fields and numeric fields go into two arrays indexed by the same slot number, and
 * IsMinuteTextField decides which array holds a slot, both when saving and when restoring. The
 * bookmark leads back to the record even if the recordset has moved since.
 */
#include "estimate/minute/MinuteLineSnapshot.h"

#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "startup/MinuteFieldDictionary.h"

namespace minute {

namespace {

constexpr int FirstKeptField = SlotDescription;
// Slots above this one are remembered but not written back.
constexpr int LastRestoredField = SlotFreeDouble2;
constexpr std::array<int, 4> LineTotalSlots = {SlotTotalSupply, SlotTotalTime, SlotTotalAmountForTime, SlotTotalCost};

// Saving and restoring share this test, so a slot that was never read is not written back with a
// default value.
bool IsKeptField(int slot)
{
    return slot >= FirstKeptField && slot < startup::MinuteFieldCount && slot != SlotIndexForWholeMinute &&
           slot != startup::DataTextStringSlot;
}

} // namespace

bool IsMinuteTextField(int slot)
{
    switch (slot) {
    case SlotDescription:
    case SlotUnit:
    case SlotTimeUnit:
    case SlotSupplier:
    case SlotReference:
    case SlotFamilly:
    case SlotUserDefinedField:
    case SlotDatabaseSource:
    case SlotFreeField:
    case SlotEncodingFreeTextField:
    case SlotFreeUSERTextField: return true;
    default: return false;
    }
}

void RememberCurrentLineValues(const dao::Recordset& table, const MinuteSheetState& state, MinuteLineSnapshot& snapshot)
{
    // The flag is cleared first and set last, so an exception while reading leaves a snapshot that
    // RestoreCurrentLineValues refuses.
    snapshot.Taken = false;
    snapshot.KeptLineBookmark = table.Bookmark();
    const int fields = std::min(table.Fields().Count(), startup::MinuteFieldCount);
    for (int slot = FirstKeptField; slot < fields; ++slot) {
        if (!IsKeptField(slot))
            continue;
        // A null is kept as empty text or 0, so restoring writes that value where the null stood.
        const QVariant value = table(slot).Value();
        if (IsMinuteTextField(slot))
            snapshot.MinuteLineTexts[std::size_t(slot)] = value.isNull() ? QString() : value.toString();
        else
            snapshot.MinuteLineNumbers[std::size_t(slot)] = value.isNull() ? 0 : value.toDouble();
    }
    // The totals are picked from the array just filled, so this must follow the loop.
    for (std::size_t i = 0; i < LineTotalSlots.size(); ++i)
        snapshot.KeptLineTotals[i] = snapshot.MinuteLineNumbers[std::size_t(LineTotalSlots[i])];
    snapshot.KeptMinuteTotals = {state.PxTotalFo, state.NbHrsTotal, state.PxTotalMo, state.PRtotal};
    snapshot.Taken = true;
}

bool RestoreCurrentLineValues(dao::Recordset& table, MinuteSheetState& state, const MinuteLineSnapshot& snapshot)
{
    if (!snapshot.Taken)
        return false;
    // A bookmark that can no longer be reached ends the restore before the record or `state` is
    // changed.
    try {
        table.setBookmark(snapshot.KeptLineBookmark);
    } catch (const std::exception&) {
        return false;
    }
    table.Edit();
    for (int slot = FirstKeptField; slot <= LastRestoredField; ++slot) {
        if (!IsKeptField(slot))
            continue;
        if (IsMinuteTextField(slot))
            table(slot).setValue(snapshot.MinuteLineTexts[std::size_t(slot)]);
        else
            table(slot).setValue(snapshot.MinuteLineNumbers[std::size_t(slot)]);
    }
    table.Update();
    // The order is the one RememberCurrentLineValues stored. These lines follow Update, so a write
    // that throws leaves the totals in `state` as they were.
    state.PxTotalFo = snapshot.KeptMinuteTotals[0];
    state.NbHrsTotal = snapshot.KeptMinuteTotals[1];
    state.PxTotalMo = snapshot.KeptMinuteTotals[2];
    state.PRtotal = snapshot.KeptMinuteTotals[3];
    return true;
}

} // namespace minute
