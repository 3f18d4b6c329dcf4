// Tests of the player window's key table.
// GoogleTest comes before Xlib, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "PlayerWindow.h"

namespace play {
namespace {

// The last three rows pin the edges of the table: 4 sits just past the field keys 1 to 3, and End
// has no action although Home does. Both q and Escape must give kQuit.
TEST(PlayerWindow, KeysMapToTheirActionsAndOthersAreIgnored) {
    const struct {
        KeySym key;
        // Empty means the key has no action. The comparison below is between optionals, so an
        // ignored key passes only if KeyForKeySym returns an empty one too.
        std::optional<PlayerKey> action;
    } kCases[] = {
        {XK_space, PlayerKey::kPause},
        {XK_Left, PlayerKey::kStepBack},
        {XK_Right, PlayerKey::kStepForward},
        {XK_Up, PlayerKey::kSeekForward},
        {XK_Down, PlayerKey::kSeekBack},
        {XK_Page_Up, PlayerKey::kSeekFarForward},
        {XK_Page_Down, PlayerKey::kSeekFarBack},
        {XK_Home, PlayerKey::kSeekStart},
        {XK_f, PlayerKey::kFullScreen},
        {XK_1, PlayerKey::kFirstField},
        {XK_2, PlayerKey::kSecondField},
        {XK_3, PlayerKey::kBothFields},
        {XK_s, PlayerKey::kSafeAreas},
        {XK_g, PlayerKey::kGrid},
        {XK_d, PlayerKey::kDebugText},
        {XK_c, PlayerKey::kSnapshot},
        {XK_q, PlayerKey::kQuit},
        {XK_Escape, PlayerKey::kQuit},
        {XK_a, std::nullopt},
        {XK_4, std::nullopt},
        {XK_End, std::nullopt},
    };
    for (const auto& testCase : kCases) {
        // Names the key in a failure, since the loop shares one EXPECT_EQ.
        SCOPED_TRACE(XKeysymToString(testCase.key));
        EXPECT_EQ(KeyForKeySym(testCase.key), testCase.action);
    }
}

}  // namespace
}  // namespace play
