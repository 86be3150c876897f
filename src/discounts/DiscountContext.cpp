/*
 * Reaches the discount context through the active estimate window, looked up afresh on each call;
 * without such a window the context is empty with date 0.
 */
#include "discounts/DiscountContext.h"

#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace discounts {

DiscountContextWindow* ActiveDiscountContextWindow()
{
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    return window ? window->Find<DiscountContextWindow>() : nullptr;
}

DiscountContext ActiveDiscountContext()
{
    const DiscountContextWindow* window = ActiveDiscountContextWindow();
    return window ? window->CurrentDiscountContext() : DiscountContext{};
}

} // namespace discounts
