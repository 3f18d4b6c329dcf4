// Safe-area guides: the fills for each guide and their pixels on the screen.
#include "api/SafeAreas.h"

#include <gtest/gtest.h>

#include "api/StartedLibrary.h"
#include "api/UniformFrame.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/DrawPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using Colour = ZL::ParamColor<unsigned long>;
using IntRect = ZL::ParamRect<CRect>;
using UnitRect = ZL::ParamRect<float>;

// Guides are checked in two stages. The fill tests call ComputeSafeAreaFills without a window,
// paint the result onto a Canvas in memory and probe single pixels, or compare the list entry by
// entry. The drawing tests then send the same guides through a DrawingSession on the display
// thread, wait with Settle and read the pixels back from a real window. Both stages use a 1920 x
// 1080 surface for the main case, so their expected coordinates agree.
constexpr UnitRect kFull{0.0f, 0.0f, 1.0f, 1.0f};
constexpr IntRect kHd{0, 0, 1920, 1080};

// The fills painted in order onto a surface-sized canvas.
class Canvas {
public:
    // Fills must lie within the display, since the index y * width + x is not clipped. A later
    // fill overwrites an earlier one, which lets the probes check painting order as well as
    // position.
    Canvas(IntRect display, const std::vector<LP::SafeAreaFill>& fills)
        : mWidth(display.Width()),
          mHeight(display.Height()),
          mPixels(static_cast<size_t>(mWidth) * mHeight) {
        for (const LP::SafeAreaFill& fill : fills) {
            // Right and bottom are exclusive: a rect from 192 to 193 paints column 192 alone.
            for (int y = fill.rect.top; y < fill.rect.bottom; ++y)
                for (int x = fill.rect.left; x < fill.rect.right; ++x)
                    mPixels[static_cast<size_t>(y) * mWidth + x] = fill.colour;
        }
    }
    std::optional<Colour> At(int x, int y) const {
        return mPixels[static_cast<size_t>(y) * mWidth + x];
    }

private:
    // Width and height must stay declared before mPixels, because members are initialised in
    // declaration order and its size is computed from them.
    int mWidth;
    int mHeight;
    std::vector<std::optional<Colour>> mPixels;
};

const std::optional<Colour> kLight = LP::kSafeAreaLight;
const std::optional<Colour> kMid = LP::kSafeAreaMid;
const std::optional<Colour> kDark = LP::kSafeAreaDark;
// An empty optional means that no fill touched the pixel, which differs from a pixel painted with
// a default Colour.
const std::optional<Colour> kNothing;

struct Probe {
    int x;
    int y;
    std::optional<Colour> expected;
};

struct SafeAreaCase {
    const char* name;
    IntRect display;
    // The visible part of the frame as fractions; 0.25 to 0.75 on both axes is a zoom of 2.
    UnitRect source;
    LP::SafeAreaGuides guides;
    // The part of the display that the picture fills, also as fractions.
    UnitRect dest;
    // An outline takes 8 fills, 4 edges and 4 shadows. The title guide adds 4 ticks with shadows,
    // another 8, so title and action together give 8 + 8 + 8 = 24.
    size_t fillCount;
    std::vector<Probe> probes;
};

// Turns a colour into a word so that a failed probe reads "light" against "dark". Unknown colours
// all become the same word, so expected values should be one of the three guide colours or
// nothing.
std::string Describe(const std::optional<Colour>& colour) {
    if (!colour) return "nothing";
    if (*colour == LP::kSafeAreaLight) return "light";
    if (*colour == LP::kSafeAreaMid) return "mid";
    if (*colour == LP::kSafeAreaDark) return "dark";
    return "another colour";
}

// The sizes are the total share cut from an axis, half on each side: 0.2 of 1920 puts the title
// edge at 192, and 0.1 puts the action edge at 96.
constexpr LP::SafeAreaGuides kTitleAndAction{true, 0.2f, 0.2f, true, 0.1f, 0.1f, false};
// With the centre cut, a 4:3 area 1440 wide sits centred from 240 to 1680. Its title lines fall at
// 240 + 144 = 384 and 1536, its action lines at 240 + 72 = 312 and 1608.
constexpr LP::SafeAreaGuides kAllGuides{true, 0.2f, 0.2f, true, 0.1f, 0.1f, true};

TEST(SafeAreaFills, PutEveryGuideOnItsPixels) {
    // The expected pixels follow from mapping a frame fraction f through source, then dest. In the
    // zoomed corner, f = 0.1 becomes 0.1 / 0.5 = 0.2, column 384. In the right half it becomes 960
    // + 0.1 * 960 = 1056. At zoom 2 it becomes (0.1 - 0.25) / 0.5 = -0.3, off the surface.
    const std::vector<SafeAreaCase> cases = {
        {"title 192..1728 x 108..972 and action 96..1824 x 54..1026, shadowed up and left",
         kHd,
         kFull,
         kTitleAndAction,
         kFull,
         24,
         {
             {192, 500, kLight},
             {1728, 500, kLight},
             {500, 108, kLight},
             {500, 972, kLight},
             {191, 500, kDark},
             {1727, 500, kDark},
             {500, 107, kDark},
             {500, 971, kDark},
             {193, 500, kNothing},
             {1729, 500, kNothing},
             {500, 973, kNothing},
             // The line is drawn after its shadow where they cross.
             {1727, 108, kLight},
             {192, 971, kLight},
             {96, 500, kLight},
             {1824, 500, kLight},
             {500, 54, kLight},
             {500, 1026, kLight},
             {95, 500, kDark},
             {500, 53, kDark},
             {97, 500, kNothing},
             // Ticks across the title edges' middles (540, 960): the light
             // one over rows 540..541, its shadow a pixel up and left.
             {186, 541, kLight},
             {197, 540, kLight},
             {198, 541, kNothing},
             {185, 539, kDark},
             {185, 541, kNothing},
             {960, 102, kLight},
             {961, 113, kLight},
             {962, 110, kNothing},
             {1733, 541, kLight},
             {1734, 541, kNothing},
             {961, 977, kLight},
         }},
        {"the 4:3 centre cut at 384 and 1536 (title) and 312 and 1608 (action), rows 109..970",
         kHd,
         kFull,
         kAllGuides,
         kFull,
         56,
         {
             {384, 109, kMid},
             {384, 970, kMid},
             {384, 500, kMid},
             {1536, 500, kMid},
             {312, 500, kMid},
             {1608, 500, kMid},
             {312, 109, kMid},
             {1608, 970, kMid},
             {383, 500, kDark},
             {311, 500, kDark},
             {1607, 500, kDark},
             {1535, 969, kDark},
             {385, 500, kNothing},
             {312, 100, kNothing},
             // The title outline is drawn after the lines.
             {384, 108, kLight},
         }},
        {"a 4:3 frame gets no centre cut",
         {0, 0, 1440, 1080},
         kFull,
         kAllGuides,
         kFull,
         24,
         {{576, 500, kNothing}, {144, 500, kLight}, {1296, 500, kLight}}},
        {"zoom 2 puts the guides outside the visible part",
         kHd,
         {0.25f, 0.25f, 0.75f, 0.75f},
         kAllGuides,
         kFull,
         0,
         {}},
        {"zoom 2 with guides 30 % in lands them where zoom 1 puts those 10 % in",
         kHd,
         {0.25f, 0.25f, 0.75f, 0.75f},
         {true, 0.6f, 0.6f, false, 0.0f, 0.0f, false},
         kFull,
         16,
         {{192, 500, kLight},
          {1728, 500, kLight},
          {500, 108, kLight},
          {500, 972, kLight},
          {191, 500, kDark}}},
        {"a zoomed corner clips the guide to the visible part",
         kHd,
         {0.0f, 0.0f, 0.5f, 0.5f},
         {true, 0.2f, 0.2f, false, 0.0f, 0.0f, false},
         kFull,
         // Left and top edges with their shadows, and the shadows of the left
         // and top ticks; the light ticks start on the last visible row and
         // column and are clipped away.
         6,
         {{384, 600, kLight},
          {384, 1079, kLight},
          {1919, 216, kLight},
          {383, 1079, kDark},
          {1919, 215, kDark},
          {378, 1079, kDark},
          {1919, 210, kDark},
          {385, 600, kNothing},
          {1919, 1079, kNothing}}},
        {"the right half of the surface: guides offset by 960",
         kHd,
         kFull,
         {true, 0.2f, 0.2f, false, 0.0f, 0.0f, false},
         {0.5f, 0.0f, 1.0f, 1.0f},
         16,
         {{1056, 500, kLight},
          {1055, 500, kDark},
          {1824, 500, kLight},
          {1056, 108, kLight},
          {960, 500, kNothing}}},
        {"no guide shown: nothing even with the centre cut",
         kHd,
         kFull,
         {false, 0.2f, 0.2f, false, 0.1f, 0.1f, true},
         kFull,
         0,
         {}},
    };
    for (const SafeAreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fills = LP::ComputeSafeAreaFills(c.display, c.source, c.guides, c.dest);
        // Not an assertion that stops the test, so a wrong count still lets the probes show which
        // pixels are wrong.
        EXPECT_EQ(fills.size(), c.fillCount);
        for (const LP::SafeAreaFill& fill : fills) {
            EXPECT_GE(fill.rect.left, 0);
            EXPECT_GE(fill.rect.top, 0);
            // May equal the display's edge because right and bottom are exclusive.
            EXPECT_LE(fill.rect.right, c.display.right);
            EXPECT_LE(fill.rect.bottom, c.display.bottom);
            // A guide clipped away entirely must add no fill, rather than an empty one; the zoom 2
            // case therefore expects a count of 0.
            EXPECT_FALSE(fill.rect.IsEmpty());
        }
        const Canvas canvas(c.display, fills);
        for (const Probe& probe : c.probes) {
            SCOPED_TRACE(testing::Message() << "pixel " << probe.x << ", " << probe.y);
            EXPECT_EQ(Describe(canvas.At(probe.x, probe.y)), Describe(probe.expected));
        }
    }
}

TEST(SafeAreaFills, EachLineStartsWithItsShadow) {
    const auto fills =
        LP::ComputeSafeAreaFills(kHd, kFull, {false, 0.0f, 0.0f, true, 0.1f, 0.1f, false}, kFull);
    // Stops the test on a wrong count, because the loop below indexes fills by the size of
    // expected.
    ASSERT_EQ(fills.size(), 8u);
    // The shadow outline (95, 53, 1823, 1025), then the line (96, 54, 1824, 1026).
    const std::vector<LP::SafeAreaFill> expected = {
        {LP::kSafeAreaDark, {95, 54, 96, 1025}},      {LP::kSafeAreaDark, {95, 53, 1824, 54}},
        {LP::kSafeAreaDark, {1823, 54, 1824, 1025}},  {LP::kSafeAreaDark, {95, 1025, 1824, 1026}},
        {LP::kSafeAreaLight, {96, 55, 97, 1026}},     {LP::kSafeAreaLight, {96, 54, 1825, 55}},
        {LP::kSafeAreaLight, {1824, 55, 1825, 1026}}, {LP::kSafeAreaLight, {96, 1026, 1825, 1027}},
    };
    // Compared by position, so the order is fixed too: the whole shadow outline first, then the
    // light one, each as left, top, right, bottom. The top and bottom edges own the corners, so
    // the side edges start one row lower, at 54 under a top edge on row 53.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fills[i].colour, expected[i].colour);
        EXPECT_EQ(fills[i].rect, expected[i].rect);
    }
}

// Every test runs on both drawing paths of host frames.
class DrawSafeAreasTest : public lptest::StartedLibrary,
                          public ::testing::WithParamInterface<lptest::DrawPath> {
protected:
    DrawSafeAreasTest() : mPath(GetParam()) {}

    // Being a member, it exists before SetUp starts the library and is destroyed only after
    // TearDown has stopped it.
    lptest::ScopedDrawPath mPath;
};

INSTANTIATE_TEST_SUITE_P(BothPaths, DrawSafeAreasTest, lptest::kBothDrawPaths,
                         lptest::DrawPathName);

TEST_P(DrawSafeAreasTest, TheGuidesReachTheScreenOnTheirPixels) {
    // The window matches kHd, so one fill pixel is one screen pixel and the coordinates of the
    // fill tests can be reused.
    const Window window = MakeWindow(1920, 1080);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession session(surface);
        // Drawn first to give the pixels between the guides a known colour; the probes at (193,
        // 500) and (960, 540) expect it.
        session.DrawFilledRectangle(Colour(), IntRect());
        LP::DrawSafeAreas(session, kFull, true, 0.2f, 0.2f, true, 0.1f, 0.1f, true, kFull);
    });
    Settle(surface);
    const std::vector<Probe> probes = {
        {192, 500, kLight},   {191, 500, kDark},    {1728, 500, kLight}, {500, 108, kLight},
        {500, 107, kDark},    {96, 500, kLight},    {1824, 500, kLight}, {500, 1026, kLight},
        {384, 500, kMid},     {383, 500, kDark},    {1536, 500, kMid},   {312, 500, kMid},
        {1608, 500, kMid},    {384, 109, kMid},     {384, 970, kMid},    {186, 541, kLight},
        {193, 500, Colour()}, {960, 540, Colour()},
    };
    // Dereferences the optional, so each probe in this list needs a colour; background pixels are
    // given as Colour() and not as kNothing.
    for (const Probe& probe : probes) ExpectShown(window, probe.x, probe.y, *probe.expected);
}

// The guides are drawn over the picture queued before them, which shows
// between them.
TEST_P(DrawSafeAreasTest, TheGuidesAreDrawnOverTheFrameBeneath) {
    const Window window = MakeWindow(1920, 1080);
    const auto surface = LP::CreateLumenpane(window, nullptr);
    // As large as the window, so that the picture covers every probed pixel without scaling.
    const auto frame = lptest::UniformFrame(qrvmediatypes::kPixelFormat_BGRX_4444_8u, 1920, 1080,
                                            {40, 160, 220, 0});
    lptest::RunOn(surface->GetExecutor(), [&] {
        LP::DrawingSession session(surface);
        // Queued in the same session ahead of the guides; in the reverse order the frame would
        // cover them.
        session.DrawVideoFrame(frame, kFull, LP::kFieldDisplay_BothFields,
                               qrvmediatypes::kRenderQuality_High, kFull, Colour(), nullptr);
        LP::DrawSafeAreas(session, kFull, true, 0.2f, 0.2f, true, 0.1f, 0.1f, true, kFull);
    });
    Settle(surface);
    // The frame's bytes run blue, green, red, so {40, 160, 220} is expected back as red 220, green
    // 160, blue 40.
    const Colour picture = Colour::FromBytes(220, 160, 40, 0);
    ExpectShown(window, {{192, 500, *kLight},
                         {500, 108, *kLight},
                         {384, 500, *kMid},
                         {960, 540, picture},
                         {1000, 700, picture}});
}

}  // namespace
