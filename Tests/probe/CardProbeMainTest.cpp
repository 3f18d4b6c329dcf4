// The probe's rules that need no GL: the driver version's short form and the
// fault guard.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "probe/CardProbeMain.h"
#include "support/Faults.h"

namespace {

// An expected short form is what remains of the last six characters once the dots are gone, with a
// dot after the third: "9.18.13.4174" ends in "3.4174", which gives "34174" and then "341.74". The
// 13-character version passes through unchanged, and a tail of dots alone gives an empty string.
TEST(DriverVersionFormTest, OnlyTwelveCharacterVersionsAreShortened) {
    const struct {
        const char* version;
        const char* shown;
    } cases[] = {
        {"9.18.13.4174", "341.74"},
        {"23.21.13.9135", "23.21.13.9135"},
        {"8.17.12.9573", "295.73"},
        {"535.104.05", "535.104.05"},
        {"", ""},
        {"abcdef.1.2.3", "123."},
        {"abcdef......", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LP::ReformatDriverVersion(c.version), c.shown) << c.version;
    }
}

TEST(ProbeGuardTest, CaughtFaultWritesTheNoticeWithoutLineEnd) {
    std::ostringstream out;
    bool after = false;
    EXPECT_FALSE(LP::RunProbeGuarded(out, __FILE__, __LINE__, "test", [&] {
        // The store faults, so the assignment after it must not run: the guard abandons the
        // callback instead of resuming it.
        lptest::StoreToInaccessiblePage();
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_EQ(out.str(), "Caught structured exception!");

    std::ostringstream quiet;
    EXPECT_TRUE(LP::RunProbeGuarded(quiet, __FILE__, __LINE__, "test", [] {}));
    EXPECT_EQ(quiet.str(), "");
}

}  // namespace
