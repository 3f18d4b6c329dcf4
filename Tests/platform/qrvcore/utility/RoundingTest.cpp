// The rounding rule: halves up in the value's own precision, saturation, NaN.
#include "qrvcore/utility/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using qrvcore::utility::RoundToNearest;

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

TEST(RoundToNearest, HalvesGoUpInTheValuesOwnPrecision) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    const Case cases[] = {{2.5, 3},     {-2.5, -2}, {-0.5, 0},         {0.4999, 0},
                          {562.5, 563}, {-1.5, -1}, {1e10, kInt32Max}, {-1e10, kInt32Min}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundToNearest(c.value), c.expected);
        EXPECT_EQ(RoundToNearest(static_cast<float>(c.value)), c.expected);
    }
    // The largest float below 0.5 plus 0.5 rounds to 1 in single precision
    // but stays below 1 in double precision.
    const float belowHalf = std::nextafter(0.5f, 0.0f);
    EXPECT_EQ(RoundToNearest(belowHalf), 1);
    EXPECT_EQ(RoundToNearest(static_cast<double>(belowHalf)), 0);
    EXPECT_EQ(RoundToNearest(std::nan("")), 0);
}

}  // namespace
