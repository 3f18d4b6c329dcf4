// The player's pictures, each drawn with the overlays its settings ask for in
// a drawing pass of the player's own on the display thread, and counted as
// they are drawn. Like the library's own requests, only the newest waiting
// picture of the queue is drawn.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <Lumenpane/Lumenpane.h>

#include "DrawTimes.h"

namespace play {

// Every picture is shown whole, in the whole surface, over black.
inline const ZL::ParamRect<float> kWholeRect(0.0f, 0.0f, 1.0f, 1.0f);
inline const ZL::ParamColor<unsigned long> kBlack(0);
constexpr qrvmediatypes::RenderQuality kQuality = qrvmediatypes::kRenderQuality_High;

// What the player draws besides the picture, and which fields.
struct ViewSettings {
    LP::FieldDisplay field = LP::kFieldDisplay_BothFields;
    bool safeAreas = false;
    // The checkerboard, instead of black, under a picture with alpha.
    bool grid = false;
    bool debugText = false;

    bool DrawsOverlays() const { return safeAreas || grid || debugText; }
};

// The pictures presented so far, and the picture number (the frame's
// carried attribute A) of the last one.
struct DrawCounter {
    std::atomic<std::int64_t> drawn{0};
    std::atomic<std::int64_t> lastDrawn{-1};
};

struct OverlayRequest {
    ZL::InterfaceRef<ISurface> target;
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    ViewSettings settings;
    std::string debugText;
};

class OverlayQueue : public std::enable_shared_from_this<OverlayQueue> {
public:
    // Counts into counter, and records each presentation in times when
    // given; a task that draws after the player has gone still counts into
    // live memory, as the queue holds both.
    explicit OverlayQueue(std::shared_ptr<DrawCounter> counter,
                          std::shared_ptr<DrawTimes> times = nullptr)
        : mCounter(std::move(counter)), mTimes(std::move(times)) {}

    // Replaces the waiting request; posts a drawing task to the target's
    // display thread when none is waiting. The task keeps the queue alive.
    void Post(OverlayRequest request);
    // True while a posted request waits for the display thread to take it.
    bool IsWaiting() const;

private:
    void DrawWaiting();

    const std::shared_ptr<DrawCounter> mCounter;
    const std::shared_ptr<DrawTimes> mTimes;
    mutable std::mutex mMutex;
    std::optional<OverlayRequest> mWaiting;
};

}  // namespace play
