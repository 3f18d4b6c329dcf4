// OpenGL decisions made without GL: texture sizes, swap interval, monitor and ten-bit attempts.
#include "surface/GLDecisions.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// One row for SupportsNonPowerOfTwoTextures. Each of the three strings may be null, which stands
// for a string the renderer did not give and is a case of its own, apart from an unhelpful value.
struct NonPowerOfTwoCase {
    const char* extensions;
    const char* vendor;
    const char* version;
    bool expected;
};

// The wanted name stands between two others, so a row passes only if it is found inside the list,
// not just at its start or end.
constexpr char kNpotExtensions[] =
    "GL_ARB_multitexture GL_ARB_texture_non_power_of_two GL_EXT_bgra";
// The same list less that one name, so rows using the two lists differ in nothing else about
// extensions.
constexpr char kPlainExtensions[] = "GL_ARB_multitexture GL_EXT_bgra";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the case
// type; without it a failing row is shown as raw bytes. Null is tested before each string is used,
// since neither streaming a null char pointer nor building a std::string from one is defined. The
// extension list is compared by its text with kNpotExtensions, so a row with any third list would
// be described as "not listed" whatever it holds.
void PrintTo(const NonPowerOfTwoCase& c, std::ostream* out) {
    *out << (c.vendor ? c.vendor : "(no vendor)") << " " << (c.version ? c.version : "(no version)")
         << (!c.extensions                                  ? ", no extension string"
             : std::string(c.extensions) == kNpotExtensions ? ", extension listed"
                                                            : ", extension not listed");
}

class NonPowerOfTwoDecision : public ::testing::TestWithParam<NonPowerOfTwoCase> {};

TEST_P(NonPowerOfTwoDecision, FollowsExtensionVendorAndVersion) {
    const NonPowerOfTwoCase& c = GetParam();
    EXPECT_EQ(LP::SupportsNonPowerOfTwoTextures(c.extensions, c.vendor, c.version), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, NonPowerOfTwoDecision,
    ::testing::Values(
        // The extension decides, whatever the vendor and version.
        NonPowerOfTwoCase{kNpotExtensions, "NVIDIA Corporation", "1.5.0", true},
        NonPowerOfTwoCase{kNpotExtensions, nullptr, nullptr, true},
        // Without it an NVIDIA renderer never gets it, even at 4.5.
        NonPowerOfTwoCase{kPlainExtensions, "NVIDIA Corporation", "4.5.0 NVIDIA 535.54", false},
        NonPowerOfTwoCase{nullptr, "NVIDIA Corporation", "4.5", false},
        // Any other vendor: the version's leading number above 2.0.
        NonPowerOfTwoCase{kPlainExtensions, "ATI Technologies Inc.", "2.1.8787", true},
        NonPowerOfTwoCase{kPlainExtensions, "Intel", "2.0 Build 8.15", false},
        NonPowerOfTwoCase{kPlainExtensions, "Intel", "2.01", true},
        NonPowerOfTwoCase{kPlainExtensions, "Mesa", "4.5 (Compatibility Profile) Mesa 22.3.6",
                          true},
        NonPowerOfTwoCase{kPlainExtensions, "Microsoft Corporation", "1.1.0", false},
        // Missing strings contain nothing; a missing or odd version is not above 2.0.
        NonPowerOfTwoCase{nullptr, nullptr, "3.0", true},
        NonPowerOfTwoCase{nullptr, "Intel", nullptr, false},
        NonPowerOfTwoCase{kPlainExtensions, "Intel", "OpenGL ES 3.2", false},
        NonPowerOfTwoCase{nullptr, nullptr, nullptr, false}));

struct TextureSizeCase {
    unsigned queried;
    bool nonPowerOfTwo;
    unsigned expected;
};

void PrintTo(const TextureSizeCase& c, std::ostream* out) {
    *out << c.queried << (c.nonPowerOfTwo ? " with" : " without") << " non-power-of-two";
}

class TextureSizeLimit : public ::testing::TestWithParam<TextureSizeCase> {};

TEST_P(TextureSizeLimit, RoundsDownOnlyWithoutNonPowerOfTwo) {
    const TextureSizeCase& c = GetParam();
    EXPECT_EQ(LP::UsableMaxTextureSize(c.queried, c.nonPowerOfTwo), c.expected);
}

// Without the capability the expected size is the largest power of two not above the queried one:
// 3000 lies between 2048 and 4096 and gives 2048, and 8191, one short of 8192, gives 4096. Exact
// powers stay as they are, and so does 0, which has no power of two below it.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextureSizeLimit,
    ::testing::Values(TextureSizeCase{3000, false, 2048}, TextureSizeCase{3000, true, 3000},
                      TextureSizeCase{4096, false, 4096}, TextureSizeCase{4096, true, 4096},
                      TextureSizeCase{4097, false, 4096}, TextureSizeCase{8191, false, 4096},
                      TextureSizeCase{16384, false, 16384}, TextureSizeCase{1, false, 1},
                      TextureSizeCase{0, false, 0}));

// 720 lies above 512, so it goes up to 1024. Values with no answer come back unchanged: zero and
// negatives, and anything above 2^30, because the next power, 2^31, does not fit a signed 32-bit
// integer.
TEST(RoundUpToPowerOfTwo, GivesTheSmallestPowerNotBelow) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0},
                                                           {1, 1},
                                                           {2, 2},
                                                           {3, 4},
                                                           {720, 1024},
                                                           {1024, 1024},
                                                           {1025, 2048},
                                                           {1920, 2048},
                                                           {1 << 30, 1 << 30},
                                                           {-5, -5},
                                                           {(1 << 30) + 1, (1 << 30) + 1}};
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, each
    // with its input.
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(LP::RoundUpToPowerOfTwo(value), expected) << "for " << value;
    }
}

// An empty expected value means there is no interval to set, which is different from 0, an
// interval that does not wait.
struct SwapIntervalCase {
    bool available;
    bool compositor;
    bool forceVsync;
    std::optional<int> expected;
};

void PrintTo(const SwapIntervalCase& c, std::ostream* out) {
    *out << (c.available ? "swap control" : "no swap control")
         << (c.compositor ? ", compositor" : ", no compositor") << (c.forceVsync ? ", forced" : "");
}

class SwapIntervalChoice : public ::testing::TestWithParam<SwapIntervalCase> {};

TEST_P(SwapIntervalChoice, WaitsForRetraceUnlessACompositorDoes) {
    const SwapIntervalCase& c = GetParam();
    EXPECT_EQ(LP::ChooseSwapInterval(c.available, c.compositor, c.forceVsync), c.expected);
}

// With swap control present, only a compositor without the force switch gives 0; forcing brings
// back 1. Without swap control the result is empty, even when forced.
INSTANTIATE_TEST_SUITE_P(CompositionAndSwitch, SwapIntervalChoice,
                         ::testing::Values(SwapIntervalCase{true, false, false, 1},
                                           SwapIntervalCase{true, false, true, 1},
                                           SwapIntervalCase{true, true, false, 0},
                                           SwapIntervalCase{true, true, true, 1},
                                           SwapIntervalCase{false, false, false, std::nullopt},
                                           SwapIntervalCase{false, true, true, std::nullopt}));

// The word Mesa does not decide: "Mesa DRI swrast" is software, the Mesa Intel string is not.
// Empty and null strings count as hardware.
TEST(SoftwareRenderer, IsKnownByTheRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        // Names the row in any failure below, as the expectation itself shows only the two
        // booleans.
        SCOPED_TRACE(c.renderer ? c.renderer : "(null)");
        EXPECT_EQ(LP::IsSoftwareRenderer(c.renderer), c.software);
    }
}

// Only the upper end is limited: 33 and 40 become 32, while -1 passes through unchanged.
TEST(ContextMonitorIndex, IsCappedAt32) {
    EXPECT_EQ(LP::ContextMonitorIndex(40), 32);
    EXPECT_EQ(LP::ContextMonitorIndex(33), 32);
    EXPECT_EQ(LP::ContextMonitorIndex(32), 32);
    EXPECT_EQ(LP::ContextMonitorIndex(0), 0);
    EXPECT_EQ(LP::ContextMonitorIndex(-1), -1);
}

// Starting from the accepted call (0, true, false), the rows show what blocks the attempt: bit 1
// in the flags, alone or together with 32, a false second argument, or a true third one. The other
// bits tried, 2, 4, 8 and 32, do not block it.
TEST(TenBitAttempt, OnlyForTheCreatorsWindowWithoutCpuOnlyOrTheSwitch) {
    EXPECT_TRUE(LP::ShouldTryTenBitConfig(0, true, false));
    EXPECT_TRUE(LP::ShouldTryTenBitConfig(2 | 4 | 8 | 32, true, false));
    EXPECT_FALSE(LP::ShouldTryTenBitConfig(1, true, false));
    EXPECT_FALSE(LP::ShouldTryTenBitConfig(1 | 32, true, false));
    EXPECT_FALSE(LP::ShouldTryTenBitConfig(0, false, false));
    EXPECT_FALSE(LP::ShouldTryTenBitConfig(0, true, true));
}

}  // namespace
