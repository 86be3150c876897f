// The discount context of an estimate: the project (or generic tariff) whose
// contextual prices its articles take, and the day of those prices.
#pragma once

#include <QString>

namespace discounts {

struct DiscountContext {
    QString name;    // upper case; empty for none
    double date = 0; // day serial; 0 for the day of the lookup
};

// The estimate window keeps the context in its options.
class DiscountContextWindow {
public:
    virtual ~DiscountContextWindow() = default;
    virtual DiscountContext CurrentDiscountContext() const = 0;
    // Stores the context and marks the estimate as needing a save.
    virtual void SetDiscountContext(const DiscountContext& context) = 0;
    // The context dialog; a changed context offers to update the lines from their bases.
    virtual void ContextDiscount() {}
    // Clears a context the discount base no longer lists (a warning unless `quiet`).
    virtual void GetDiscountContext(bool /*quiet*/) {}
};

// The active estimate's window as a context holder; nullptr when no estimate is open.
DiscountContextWindow* ActiveDiscountContextWindow();

// The active estimate's context; none when no estimate is open.
DiscountContext ActiveDiscountContext();

} // namespace discounts
