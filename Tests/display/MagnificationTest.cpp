// The magnification test that picks nearest or linear filtering.
#include "display/Magnification.h"

#include <gtest/gtest.h>

namespace {

// A full source is expected to count as unmagnified even where 100x100 is stretched to 1920x1080.
// For crops one axis is enough: in the "taller only" row the width stays 1920, but 250 source rows
// fill 1080. Half of 1920 is 960 columns, and the two rows whose targets end at 961 and 962 pin
// the tolerance between them.
TEST(MagnificationTest, ZoomedSourcesCountAsMagnifiedReducedOnesDoNot) {
    using Rect = ZL::ParamRect<CRect>;
    using Source = ZL::ParamRect<float>;
    const Rect hd(0, 0, 1920, 1080);
    const struct {
        const char* name;
        Source source;
        Rect frame;
        // Pixel width to height, which has to widen the source before it is compared: half of 720
        // columns at 2:1 counts as 720, the target's width.
        qrvmediatypes::PixelAspectRatio aspect;
        Rect target;
        bool magnified;
    } cases[] = {
        {"full source, even when stretched", {0, 0, 1, 1}, {0, 0, 100, 100}, {1, 1}, hd, false},
        {"left half of a frame over the whole view", {0, 0, 0.5f, 1}, hd, {1, 1}, hd, true},
        {"a quarter shown at its own size",
         {0, 0, 0.5f, 0.5f},
         hd,
         {1, 1},
         {0, 0, 960, 540},
         false},
        {"two pixels of slack still 1:1", {0, 0, 0.5f, 1}, hd, {1, 1}, {0, 0, 961, 1080}, false},
        {"three pixels over is magnified", {0, 0, 0.5f, 1}, hd, {1, 1}, {0, 0, 962, 1080}, true},
        {"taller only", {0, 0.25f, 1, 0.75f}, {0, 0, 1920, 500}, {1, 1}, hd, true},
        {"wide pixels count their aspect",
         {0, 0, 0.5f, 1},
         {0, 0, 720, 576},
         {2, 1},
         {0, 0, 720, 576},
         false},
        {"reduced crop", {0.1f, 0.1f, 0.9f, 0.9f}, hd, {1, 1}, {0, 0, 640, 360}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LP::IsMagnified(c.source, c.frame, c.aspect, c.target), c.magnified);
    }
}

TEST(MagnificationTest, OnlyTexturesDrawnTexelForPixelCountAsMappingTexelToPixel) {
    using Coordinates = ZL::ParamRect<float>;
    const struct {
        const char* name;
        int textureWidth, textureHeight;
        // Edges as fractions of the texture, swapped for a flipped draw. Matching sizes are not
        // enough, the start must also fall on a texel edge: 0.25 * 1920 is 480, but 0.1003 * 1920
        // is about 192.6, so that crop fails although it is 960 wide.
        Coordinates texture;
        int drawnWidth, drawnHeight;
        bool maps;
    } cases[] = {
        {"chroma of a 2160p picture drawn into 1080p", 1920, 1080, {0, 0, 1, 1}, 1920, 1080, true},
        {"flipped rows", 1920, 1080, {0, 1, 1, 0}, 1920, 1080, true},
        {"luma of the same picture is reduced", 3840, 2160, {0, 0, 1, 1}, 1920, 1080, false},
        {"a crop at its own size", 1920, 1080, {0.25f, 0.25f, 0.75f, 0.75f}, 960, 540, true},
        {"a crop starting between texels", 1920, 1080, {0.1003f, 0, 0.6003f, 1}, 960, 1080, false},
        {"one pixel short", 1920, 1080, {0, 0, 1, 1}, 1919, 1080, false},
        {"magnified", 960, 540, {0, 0, 1, 1}, 1920, 1080, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LP::MapsTexelToPixel(c.textureWidth, c.textureHeight, c.texture, c.drawnWidth,
                                       c.drawnHeight),
                  c.maps);
    }
}

}  // namespace
