// Tests of the wake event: readable once rung from another thread, not
// before.
#include "WakeEvent.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

namespace play {
namespace {

bool IsReadable(const WakeEvent& event, int milliseconds) {
    pollfd wait{event.Descriptor(), POLLIN, 0};
    return poll(&wait, 1, milliseconds) == 1 && (wait.revents & POLLIN);
}

TEST(WakeEventTest, APollWakesOnceAnotherThreadRingsAndNotBefore) {
    const WakeEvent event;
    ASSERT_GE(event.Descriptor(), 0);
    EXPECT_FALSE(IsReadable(event, 0));
    std::thread ringer([&event] { event.Ring(); });
    EXPECT_TRUE(IsReadable(event, 5000));
    ringer.join();
    EXPECT_TRUE(IsReadable(event, 0));
}

}  // namespace
}  // namespace play
