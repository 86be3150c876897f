// The public price of an article that the estimate's discount context does not price.
// Transfers write it as a line's unit price; sums and listings never count it as a price.
#pragma once

#include <cmath>

namespace discounts {

inline constexpr double NoPriceMarker = 999999999.99;

inline bool IsNoPriceMarker(double price)
{
    return std::abs(price - NoPriceMarker) < 0.005;
}

} // namespace discounts
