/*
 * Ties an estimate window to its slot in the program's registry, and answers a window without
 * minute lists with one shared do-nothing object, never a null.
 */
#include "estimate/environment/EnvironmentWindow.h"

#include "startup/Globals.h"
#include "startup/WindowSlots.h"

namespace environment {

startup::EstimateSlotArrays& EnvironmentWindow::SlotArrays()
{
    return startup::G().Estimates;
}

std::size_t EnvironmentWindow::Slot()
{
    return startup::SlotIndex(Base().QuotationID);
}

MinuteKindLists& MinuteKindListsOf(EnvironmentWindow& window)
{
    static MinuteKindLists none;
    auto* lists = window.Base().Find<MinuteKindLists>();
    return lists ? *lists : none;
}

} // namespace environment
