// The host application's kind and type as the host declares them.
#include <gtest/gtest.h>

#include "HST/Application.h"

namespace {

TEST(HostApplication, StartsAsAnInteractiveHostOfTypeZeroUntilTheHostSaysOtherwise) {
    EXPECT_EQ(HST::GetApplicationType(), 0);
    EXPECT_FALSE(HST::GetIsHeadless());

    HST::SetApplicationType(4);
    HST::SetIsHeadless(true);
    EXPECT_EQ(HST::GetApplicationType(), 4);
    EXPECT_TRUE(HST::GetIsHeadless());

    HST::SetApplicationType(0);
    HST::SetIsHeadless(false);
}

}  // namespace
