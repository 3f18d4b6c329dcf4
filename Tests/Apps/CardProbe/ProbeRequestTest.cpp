// The probe executable's command line and its answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ProbeRequest.h"

namespace {

TEST(ProbeExecutableTest, CommandLinesAreReadAsFlags) {
    using cardprobe::ParseProbeRequest;
    const struct {
        std::vector<const char*> argv;
        bool valid;
        std::uint32_t flags;
        bool report;
    } cases[] = {
        {{"CardProbe", "~"}, true, 126, false},
        {{"CardProbe", "\x01"}, true, 1, false},
        {{"CardProbe", "@"}, true, 64, false},
        {{"CardProbe", "\xC8"}, true, 200, false},
        {{"CardProbe", "--report"}, true, 126, true},
        {{"CardProbe", "--report", "14"}, true, 14, true},
        {{"CardProbe"}, false, 0, false},
        {{"CardProbe", "~~"}, false, 0, false},
        {{"CardProbe", "~", "~"}, false, 0, false},
        {{"CardProbe", "--report", "x"}, false, 0, false},
        {{"CardProbe", "--report", "-1"}, false, 0, false},
    };
    for (const auto& c : cases) {
        const auto request = ParseProbeRequest(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(request.has_value(), c.valid) << c.argv.size() << " arguments";
        if (!request) continue;
        EXPECT_EQ(request->flags, c.flags);
        EXPECT_EQ(request->report, c.report);
    }
}

TEST(ProbeExecutableTest, ExitCodeKeepsBitSixOnlyInTheSoftwareOnlyAnswer) {
    const struct {
        std::uint32_t mask;
        int code;
    } cases[] = {{126, 62}, {64, 64}, {65, 1}, {110, 46}, {14, 14}, {1, 1}, {0, 0}, {96, 32}};
    for (const auto& c : cases) EXPECT_EQ(cardprobe::ProbeExitCode(c.mask), c.code) << c.mask;
    EXPECT_TRUE(cardprobe::WantsSoftwareRenderer(1));
    EXPECT_TRUE(cardprobe::WantsSoftwareRenderer(64));
    EXPECT_FALSE(cardprobe::WantsSoftwareRenderer(65));
    EXPECT_FALSE(cardprobe::WantsSoftwareRenderer(126));
}

}  // namespace
