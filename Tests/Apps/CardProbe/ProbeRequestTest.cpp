// The probe executable's command line and its answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ProbeRequest.h"
#include "probe/CapabilityMask.h"

namespace {

using namespace LP;

// Checks the two conversions at the edges of the probe by calling them directly, without starting
// a process: a command line becomes request flags, and a capability mask becomes an exit code.
// Both tests walk a table of inputs and expected results. The flag argument is a single raw
// character whose code is the number, so "~" (126) must equal kProbeRequestEverything, while
// --report takes decimal text.
TEST(ProbeExecutableTest, CommandLinesAreReadAsFlags) {
    using cardprobe::ParseProbeRequest;
    // The "\xC8" row guards against sign extension: where char is signed, a plain conversion of
    // that byte to 32 bits gives 0xFFFFFFC8 instead of 200.
    const struct {
        std::vector<const char*> argv;
        bool valid;
        std::uint32_t flags;
        bool report;
    } cases[] = {
        {{"CardProbe", "~"}, true, kProbeRequestEverything, false},
        {{"CardProbe", "\x01"}, true, kProbeRequestCpuOnly, false},
        {{"CardProbe", "@"}, true, kProbeRequestSoftwareRendererOnly, false},
        {{"CardProbe", "\xC8"}, true, 200, false},
        {{"CardProbe", "--report"}, true, kProbeRequestEverything, true},
        {{"CardProbe", "--report", "14"}, true, kProbeRequestShaders, true},
        {{"CardProbe"}, false, 0, false},
        {{"CardProbe", "~~"}, false, 0, false},
        {{"CardProbe", "~", "~"}, false, 0, false},
        {{"CardProbe", "--report", "x"}, false, 0, false},
        {{"CardProbe", "--report", "-1"}, false, 0, false},
    };
    for (const auto& c : cases) {
        const auto request = ParseProbeRequest(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(request.has_value(), c.valid) << c.argv.size() << " arguments";
        // Rejected rows have no request to read, so their flags and report columns are only
        // fillers.
        if (!request) continue;
        EXPECT_EQ(request->flags, c.flags);
        EXPECT_EQ(request->report, c.report);
    }
}

// Bit 6 survives only when it is the whole mask. Everything is 126, so its code is 126 - 64 = 62,
// while 64 alone stays 64.
TEST(ProbeExecutableTest, ExitCodeKeepsBitSixOnlyInTheSoftwareOnlyAnswer) {
    const struct {
        std::uint32_t mask;
        int code;
    } cases[] = {
        {kProbeRequestEverything, kProbeRequestEverything & ~kCapabilityHasMetal},
        {kCapabilityHasMetal, kCapabilityHasMetal},
        {kCapabilityHasMetal | kCapabilityCpuOnly, kCapabilityCpuOnly},
        {kCapabilityHasMetal | kCapabilityHasOpenCL | kCapabilityShaders444 |
             kCapabilityShaders422 | kCapabilityShaders420,
         kCapabilityHasOpenCL | kCapabilityShaders444 | kCapabilityShaders422 |
             kCapabilityShaders420},
        {kCapabilityShaders, kCapabilityShaders},
        {kCapabilityCpuOnly, kCapabilityCpuOnly},
        {0, 0},
        {kCapabilityHasMetal | kCapabilityHasOpenCL, kCapabilityHasOpenCL},
    };
    for (const auto& c : cases) EXPECT_EQ(cardprobe::ProbeExitCode(c.mask), c.code) << c.mask;
    EXPECT_TRUE(cardprobe::WantsSoftwareRenderer(kProbeRequestCpuOnly));
    EXPECT_TRUE(cardprobe::WantsSoftwareRenderer(kProbeRequestSoftwareRendererOnly));
    // The request is compared as a whole, not bit by bit: a mask that merely contains bit 6 does
    // not ask for the software renderer.
    EXPECT_FALSE(cardprobe::WantsSoftwareRenderer(kCapabilityHasMetal | kCapabilityCpuOnly));
    EXPECT_FALSE(cardprobe::WantsSoftwareRenderer(kProbeRequestEverything));
}

}  // namespace
