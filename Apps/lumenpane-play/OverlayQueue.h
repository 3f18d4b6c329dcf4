// Pictures drawn with the player's overlays, in a drawing pass of the
// player's own on the display thread. Like the library's own requests, only
// the newest waiting picture of the queue is drawn.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <Lumenpane/Lumenpane.h>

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

struct OverlayRequest {
    ZL::InterfaceRef<ISurface> target;
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    ViewSettings settings;
    std::string debugText;
};

class OverlayQueue : public std::enable_shared_from_this<OverlayQueue> {
public:
    // Replaces the waiting request; posts a drawing task to the target's
    // display thread when none is waiting. The task keeps the queue alive.
    void Post(OverlayRequest request);

private:
    void DrawWaiting();

    std::mutex mMutex;
    std::optional<OverlayRequest> mWaiting;
};

}  // namespace play
