#include "discounts/DiscountContext.h"

#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

namespace discounts {

DiscountContextWindow* ActiveDiscountContextWindow()
{
    return dynamic_cast<DiscountContextWindow*>(startup::ActiveEstimateWindow());
}

DiscountContext ActiveDiscountContext()
{
    const DiscountContextWindow* window = ActiveDiscountContextWindow();
    return window ? window->CurrentDiscountContext() : DiscountContext{};
}

} // namespace discounts
