// The one rounding rule for turning real coordinates and sizes into integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace qrvcore {
namespace utility {

// floor(x + 0.5) computed in x's own precision, so halves go up (2.5 -> 3,
// -2.5 -> -2). Values beyond the 32-bit range saturate at its ends; NaN
// gives 0.
template <typename Real>
std::int32_t RoundToNearest(Real x) {
    static_assert(std::is_floating_point_v<Real>, "rounds floating-point values");
    const Real rounded = std::floor(x + Real(0.5));
    if (std::isnan(rounded)) return 0;
    if (rounded <= static_cast<Real>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= static_cast<Real>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace utility
}  // namespace qrvcore
