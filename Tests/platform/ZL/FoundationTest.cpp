// The foundation and messaging libraries' counted starts and stops.
#include <gtest/gtest.h>

#include "ZL/Foundation.h"

// Checks that starts and stops nest by count: two messaging starts need two stops, a third stop
// leaves the count at 0, and the foundation count ends at whatever value it had on entry.
TEST(Foundation, StartsAndStopsAreCountedInPairs) {
    const int foundation = ZL::Foundation::InitializeCount();
    ZL::Foundation::Initialize();
    ZL::Messaging::Initialize();
    ZL::Messaging::Initialize();
    EXPECT_TRUE(ZL::Foundation::IsInitialized());
    EXPECT_EQ(ZL::Messaging::InitializeCount(), 2);
    ZL::Messaging::Terminate();
    ZL::Messaging::Terminate();
    ZL::Messaging::Terminate();  // unpaired: ignored
    ZL::Foundation::Terminate();
    EXPECT_FALSE(ZL::Messaging::IsInitialized());
    EXPECT_EQ(ZL::Messaging::InitializeCount(), 0);
    EXPECT_EQ(ZL::Foundation::InitializeCount(), foundation);
}
