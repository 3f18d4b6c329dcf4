// Safe-area guides: title-safe and action-safe outlines, edge ticks and the
// 4:3 centre-cut lines, clipped to the visible part of the frame, and
// their drawing through a session.
#include "api/SafeAreas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "api/Lumenpane.h"
#include "geometry/ViewportGeometry.h"

namespace LP {
namespace {

// Turns title-safe and action-safe settings into an ordered list of coloured rectangles, then
// draws that list through a session. ComputeSafeAreaFills resolves the source and destination
// rectangles and hands them to a FramePainter, which works out the size the whole frame would have
// on screen. Guides are laid out in that frame space; the painter's Fill clips each piece to the
// visible part, moves it to surface pixels and appends it. Later fills paint over earlier ones, so
// the order of the drawing calls decides which line shows where two cross.
constexpr double kWideAspect = 16.0 / 9.0;
constexpr double kWideAspectTolerance = 0.1;
constexpr std::int32_t kTickHalfLength = 6;
constexpr std::int32_t kTickThickness = 2;
// The centre-cut lines: title-safe at 20 % and 80 % of the frame width,
// action-safe at 16.25 % and 83.75 %, each written as the frame width
// times these factors.
constexpr float kTitleCutLeft = 0.4f * 0.5f;
constexpr float kTitleCutRight = 0.8f;
constexpr float kActionCutLeft = 0.325f * 0.5f;
constexpr float kActionCutRight = 0.8375f;

using Rect = ZL::ParamRect<CRect>;
using Colour = ZL::ParamColor<unsigned long>;

// Guide coordinates are integers in the frame's on-screen size, origin at
// its top left; this places them on the surface and clips them to what of
// the frame is visible.
class FramePainter {
public:
    // The destination's pixel size over the source's fraction gives the whole frame's size: 1920
    // pixels showing 0.25 to 0.75 make a frame 3840 wide, visible from 960 to 2880. The source's
    // width and height are divisors, so neither may be zero.
    FramePainter(ZL::ParamRect<CRect> displaySize, ZL::ParamRect<float> sourceRect,
                 ZL::ParamRect<float> destRect)
        : mView(displaySize) {
        // The scales below read mView's size, so it must be reduced to the destination first.
        ScaleToDestination(destRect, mView);
        const float scaleX = static_cast<float>(mView.Width()) / sourceRect.Width();
        const float scaleY = static_cast<float>(mView.Height()) / sourceRect.Height();
        mFrameWidth = RoundToNearest(scaleX);
        mFrameHeight = RoundToNearest(scaleY);
        mVisibleLeft = RoundToNearest(sourceRect.left * scaleX);
        mVisibleRight = RoundToNearest(sourceRect.right * scaleX);
        mVisibleTop = RoundToNearest(sourceRect.top * scaleY);
        mVisibleBottom = RoundToNearest(sourceRect.bottom * scaleY);
    }

    std::int32_t FrameWidth() const { return mFrameWidth; }
    std::int32_t FrameHeight() const { return mFrameHeight; }
    std::vector<SafeAreaFill> TakeFills() { return std::move(mFills); }

    void Fill(Colour colour, Rect rect) {
        // Both edges are clamped to the visible range, so a rectangle wholly outside it collapses
        // to zero size and is dropped below. With columns 960 to 2880 visible, a line at column
        // 384 becomes 960 to 960.
        const std::int32_t x0 = std::min(mVisibleRight, std::max(rect.left, mVisibleLeft));
        const std::int32_t x1 = std::min(mVisibleRight, std::max(rect.right, mVisibleLeft));
        const std::int32_t y0 = std::min(mVisibleBottom, std::max(rect.top, mVisibleTop));
        const std::int32_t y1 = std::min(mVisibleBottom, std::max(rect.bottom, mVisibleTop));
        if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
        // Shifts frame coordinates so that the visible part's top left lands on the view's; this
        // follows the clipping, whose limits are in frame coordinates.
        const std::int32_t dx = mView.left - mVisibleLeft;
        const std::int32_t dy = mView.top - mVisibleTop;
        mFills.push_back({colour, Rect(x0 + dx, y0 + dy, x1 + dx, y1 + dy)});
    }

    // Covers the columns left to right and the rows top to bottom, both
    // inclusive.
    void Outline(Colour colour, Rect r) {
        // The side pieces leave out the corner rows, which the top and bottom pieces cover. When
        // left equals right, both sides fall on the same column and the outline becomes a line one
        // pixel wide, which is how DrawCenterCut uses it.
        Fill(colour, Rect(r.left, r.top + 1, r.left + 1, r.bottom));
        Fill(colour, Rect(r.left, r.top, r.right + 1, r.top + 1));
        Fill(colour, Rect(r.right, r.top + 1, r.right + 1, r.bottom));
        Fill(colour, Rect(r.left, r.bottom, r.right + 1, r.bottom + 1));
    }

    void ShadowedOutline(Colour line, Colour shadow, Rect r) {
        Outline(shadow, Rect(r.left - 1, r.top - 1, r.right - 1, r.bottom - 1));
        Outline(line, r);
    }

    // Short marks across the middles of the four edges.
    void EdgeTicks(Colour colour, Rect r) {
        // For a guide with rows 108 to 972 this gives 540, so the side ticks fill rows 540 and
        // 541, reaching six pixels to either side of the edge coordinate.
        const std::int32_t midY = r.top + (r.bottom - r.top) / 2;
        const std::int32_t midX = r.left + (r.right - r.left) / 2;
        Fill(colour,
             Rect(r.left - kTickHalfLength, midY, r.left + kTickHalfLength, midY + kTickThickness));
        Fill(colour,
             Rect(midX, r.top - kTickHalfLength, midX + kTickThickness, r.top + kTickHalfLength));
        Fill(colour, Rect(r.right - kTickHalfLength, midY, r.right + kTickHalfLength,
                          midY + kTickThickness));
        Fill(colour, Rect(midX, r.bottom - kTickHalfLength, midX + kTickThickness,
                          r.bottom + kTickHalfLength));
    }

private:
    ZL::ParamRect<CRect> mView;
    std::int32_t mFrameWidth = 0;
    std::int32_t mFrameHeight = 0;
    std::int32_t mVisibleLeft = 0;
    std::int32_t mVisibleRight = 0;
    std::int32_t mVisibleTop = 0;
    std::int32_t mVisibleBottom = 0;
    std::vector<SafeAreaFill> mFills;
};

// The guide that leaves the fractions width and height of the frame
// outside it, half on each side.
Rect GuideRect(std::int32_t frameWidth, std::int32_t frameHeight, float width, float height) {
    const float w = static_cast<float>(frameWidth);
    const float h = static_cast<float>(frameHeight);
    // With 0.2 for both fractions a 1920 by 1080 frame gives left 192, top 108, right 1728 and
    // bottom 972; Outline treats the last two as inclusive.
    return Rect(RoundToNearest(w * width * 0.5f), RoundToNearest(h * height * 0.5f),
                RoundToNearest((1.0f - width * 0.5f) * w),
                RoundToNearest((1.0f - height * 0.5f) * h));
}

// Ratios within 0.1 of 1.778 count: 1.85 does, 1.333 does not. A zero height gives an infinite or
// undefined ratio, which fails the comparison.
bool IsWideFrame(std::int32_t frameWidth, std::int32_t frameHeight) {
    const double aspect = static_cast<double>(frameWidth) / static_cast<double>(frameHeight);
    return std::fabs(kWideAspect - aspect) < kWideAspectTolerance;
}

void DrawCenterCut(FramePainter& painter, const SafeAreaGuides& guides) {
    const float w = static_cast<float>(painter.FrameWidth());
    const float h = static_cast<float>(painter.FrameHeight());
    // At a height of 1080 and a fraction of 0.2 the lines run from row 109 to row 970, just inside
    // the title-safe outline at 108 and 972 and clear of its shadow at 971. The action-safe lines
    // use the same rows.
    const std::int32_t top = RoundToNearest(h * guides.titleSafeHeight * 0.5f + 1.0f);
    const std::int32_t bottom = RoundToNearest((1.0f - guides.titleSafeHeight * 0.5f) * h - 2.0f);
    const auto line = [&](float factor) {
        const std::int32_t x = RoundToNearest(w * factor);
        painter.ShadowedOutline(kSafeAreaMid, kSafeAreaDark, Rect(x, top, x, bottom));
    };
    if (guides.showTitleSafe) {
        line(kTitleCutLeft);
        line(kTitleCutRight);
    }
    if (guides.showActionSafe) {
        line(kActionCutLeft);
        line(kActionCutRight);
    }
}

}  // namespace

std::vector<SafeAreaFill> ComputeSafeAreaFills(ZL::ParamRect<CRect> displaySize,
                                               ZL::ParamRect<float> sourceRect,
                                               const SafeAreaGuides& guides,
                                               ZL::ParamRect<float> destRect) {
    if (!guides.showTitleSafe && !guides.showActionSafe) return {};
    const std::optional<ZL::ParamRect<float>> source = SaturatedNormalisedRect(sourceRect);
    const std::optional<ZL::ParamRect<float>> dest = SaturatedNormalisedRect(destRect);
    if (!source || !dest) return {};
    FramePainter painter(SaturatedPixelRect(displaySize), *source, *dest);
    const std::int32_t frameWidth = painter.FrameWidth();
    const std::int32_t frameHeight = painter.FrameHeight();
    // Drawn first, so that the outlines and ticks paint over the cut lines where they meet.
    if (guides.markCenterCut && IsWideFrame(frameWidth, frameHeight))
        DrawCenterCut(painter, guides);
    if (guides.showTitleSafe) {
        const Rect title =
            GuideRect(frameWidth, frameHeight, SaturatedNormalised(guides.titleSafeWidth),
                      SaturatedNormalised(guides.titleSafeHeight));
        // The dark ticks go down before the outline, so that they do not break its light line; the
        // light ticks come last and cover it.
        painter.EdgeTicks(kSafeAreaDark,
                          Rect(title.left - 1, title.top - 1, title.right - 1, title.bottom - 1));
        painter.ShadowedOutline(kSafeAreaLight, kSafeAreaDark, title);
        painter.EdgeTicks(kSafeAreaLight, title);
    }
    if (guides.showActionSafe) {
        painter.ShadowedOutline(
            kSafeAreaLight, kSafeAreaDark,
            GuideRect(frameWidth, frameHeight, SaturatedNormalised(guides.actionSafeWidth),
                      SaturatedNormalised(guides.actionSafeHeight)));
    }
    return painter.TakeFills();
}

void DrawSafeAreas(DrawingSession& scope, ZL::ParamRect<float> sourceRect, bool showTitleSafe,
                   float titleSafeWidth, float titleSafeHeight, bool showActionSafe,
                   float actionSafeWidth, float actionSafeHeight, bool markCenterCut,
                   ZL::ParamRect<float> destRect) {
    const SafeAreaGuides guides{showTitleSafe,   titleSafeWidth,   titleSafeHeight, showActionSafe,
                                actionSafeWidth, actionSafeHeight, markCenterCut};
    if (!guides.showTitleSafe && !guides.showActionSafe) return;
    const ZL::ParamRect<CRect> display = scope.GetSurface()->GetDisplaySize();
    for (const SafeAreaFill& fill : ComputeSafeAreaFills(display, sourceRect, guides, destRect))
        scope.DrawFilledRectangle(fill.colour, fill.rect);
}

}  // namespace LP
