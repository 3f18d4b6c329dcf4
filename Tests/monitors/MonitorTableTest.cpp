// The monitor table over a scripted display source: which devices become
// monitors, their rectangles and frame durations, and the queries' answers
// for indexes outside the table.
#include <gtest/gtest.h>

#include <climits>

#include "api/Lumenpane.h"
#include "monitors/Monitors.h"
#include "monitors/ScriptedDisplaySource.h"

namespace {

using lptest::Device;
using lptest::Monitor;
using Rect = ZL::ParamRect<CRect>;

// The tick rate is 254016000000 per second, as the 1 Hz case shows. At 59 Hz the quotient
// 4305355932.2 loses its fraction, and at the largest rate 59.14 becomes 59. A rate of 0 cannot be
// divided by and gives INT64_MAX, the mark for an unknown duration.
TEST(FrameDuration, IsTheTickRateDividedByTheRefreshRateTruncated) {
    const struct {
        std::uint32_t hertz;
        std::int64_t duration;
    } cases[] = {
        {60, 4233600000},  {59, 4305355932}, {50, 5080320000}, {144, 1764000000},
        {1, 254016000000}, {0, INT64_MAX},   {7, 36288000000}, {4294967295u, 59},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LP::FrameDurationForRefreshRate(c.hertz), c.duration) << c.hertz << " Hz";
}

// A device counts when its attached bit is set and its mirroring bit is clear. The bits are tested
// singly, so the extra flag 4 does not exclude the last device. Of five devices the first and the
// last remain, in source order.
TEST(EnumerateMonitors, KeepsAttachedNonMirroringDevicesInOrder) {
    lptest::InstalledDisplaySource source;
    source->SetDevices({
        Device(LP::kDisplayDeviceAttachedToDesktop, 0, 0, 1920, 1080, 60),
        Device(0, 0, 0, 800, 600),  // detached
        Device(LP::kDisplayDeviceAttachedToDesktop | LP::kDisplayDeviceMirroringDriver, 0, 0, 1920,
               1080),
        Device(LP::kDisplayDeviceMirroringDriver, 0, 0, 1024, 768),
        Device(LP::kDisplayDeviceAttachedToDesktop | 4, -1280, 100, 1280, 1024,
               59),  // other flags too
    });
    std::vector<LP::MonitorEntry> list;
    LP::EnumerateMonitors(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].rect, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(list[0].frameDuration, 4233600000);
    // Right and bottom are position plus size: -1280 + 1280 = 0 and 100 + 1024 = 1124.
    EXPECT_EQ(list[1].rect, Rect(-1280, 100, 0, 1124));
    EXPECT_EQ(list[1].frameDuration, 4305355932);
}

TEST(EnumerateMonitors, AppendsToTheGivenList) {
    lptest::InstalledDisplaySource source;
    source->SetDevices({Monitor(0, 0, 640, 480)});
    // The list starts with one default entry. It must survive, so the monitor found lands at index
    // 1; a caller wanting a fresh table has to pass an empty list.
    std::vector<LP::MonitorEntry> list(1);
    LP::EnumerateMonitors(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].rect, Rect(0, 0, 640, 480));
}

TEST(EnumerateMonitors, UnreadableSettingsGiveAnEmptyRectAndTheUnknownDuration) {
    lptest::InstalledDisplaySource source;
    // Only the state flags are filled in, so the device is attached but has no readable mode.
    LP::DisplayDevice device;
    device.stateFlags = LP::kDisplayDeviceAttachedToDesktop;
    source->SetDevices({device});
    std::vector<LP::MonitorEntry> list;
    LP::EnumerateMonitors(list);
    // The device still takes a place in the list despite its empty rectangle, so the monitors
    // after such a device keep their indexes.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rect, Rect());
    EXPECT_EQ(list[0].frameDuration, INT64_MAX);
}

TEST(MonitorQueries, AnswerFromTheTableThatInitializeMonitorsFilled) {
    lptest::InstalledDisplaySource source;
    source->SetDevices({Monitor(0, 0, 1920, 1080, 60), Monitor(1920, 0, 1920, 1200, 0)});
    LP::InitializeMonitors();
    ASSERT_EQ(LP::MonitorCount(), 2);
    EXPECT_EQ(LP::GetMonitorSize(0), Rect(0, 0, 1920, 1080));
    EXPECT_EQ(LP::GetMonitorSize(1), Rect(1920, 0, 3840, 1200));
    EXPECT_EQ(LP::GetMonitorFrameRate(0), qrvmediatypes::FrameRate(4233600000));
    // A refresh rate of 0 is passed on as the unknown duration, which differs from the zero rate
    // given for an index outside the table.
    EXPECT_EQ(LP::GetMonitorFrameRate(1), qrvmediatypes::FrameRate(INT64_MAX));

    source->SetDevices({Monitor(100, 200, 1280, 1024, 59)});
    // Initializing again replaces the table instead of appending to it, so the count goes from 2
    // to 1. The rectangle ends at 100 + 1280 = 1380 and 200 + 1024 = 1224.
    LP::InitializeMonitors();
    ASSERT_EQ(LP::MonitorCount(), 1);
    EXPECT_EQ(LP::GetMonitorSize(0), Rect(100, 200, 1380, 1224));
    EXPECT_EQ(LP::GetMonitorFrameRate(0), qrvmediatypes::FrameRate(4305355932));
}

TEST(MonitorQueries, IndexesOutsideTheTableGiveZeros) {
    lptest::InstalledDisplaySource source;
    source->SetDevices({Monitor(0, 0, 1920, 1080), Monitor(1920, 0, 1920, 1080)});
    LP::InitializeMonitors();
    // With two monitors, 2 is the first index past the end. The extreme values check that the
    // range test itself does not overflow or wrap.
    for (int index : {-1, 2, 3, INT_MIN, INT_MAX}) {
        EXPECT_EQ(LP::GetMonitorSize(index), Rect()) << index;
        EXPECT_EQ(LP::GetMonitorFrameRate(index), qrvmediatypes::kFrameRate_Zero) << index;
    }
}

TEST(MonitorQueries, AnEmptyTableHasNoMonitors) {
    lptest::InstalledDisplaySource source;
    // The source was given no devices, so even index 0 is outside the table and gets the same zero
    // answers.
    LP::InitializeMonitors();
    EXPECT_EQ(LP::MonitorCount(), 0);
    EXPECT_EQ(LP::GetMonitorSize(0), Rect());
    EXPECT_EQ(LP::GetMonitorFrameRate(0), qrvmediatypes::kFrameRate_Zero);
}

// Repeated calls must return equal IDs, since a listener and a broadcaster each ask for the ID on
// their own and meet only if the values match. The two stations must differ, or their messages
// would mix.
TEST(Stations, AreRegisteredDistinctAndStable) {
    const qrvcore::utility::ImmutableString display = LP::GetDisplayConfigurationChangedStationID();
    const qrvcore::utility::ImmutableString fullScreen = LP::GetFullScreenWindowStationID();
    EXPECT_FALSE(display.IsEmpty());
    EXPECT_NE(display, fullScreen);
    EXPECT_EQ(display, LP::GetDisplayConfigurationChangedStationID());
    EXPECT_EQ(fullScreen, LP::GetFullScreenWindowStationID());
    EXPECT_TRUE(ZL::StationRegistry::IsRegistered(display));
    EXPECT_TRUE(ZL::StationRegistry::IsRegistered(fullScreen));
}

}  // namespace
