// Decoded pictures as the library's host frames, in frames the player
// fills again once nobody else holds them.
#pragma once

#include <cstdint>
#include <vector>

#include <Lumenpane/platform/FK/IVideoFrame.h>

#include "PictureWriter.h"

namespace play {

// Carried attribute B of the player's own frames (A is the picture number).
constexpr FK::CarriedAttribute kPlayerFrameTag = 0x6C70706C;

class HostFrameMaker {
public:
    // Frames kept for filling again: the pictures kept for stepping back,
    // the one waiting and the ones being drawn, and a few to spare.
    static constexpr std::size_t kKeptFrames = 16;

    // A host frame of plan.target's format holding picture (described by
    // source), with its pixel aspect and field type; index is its carried
    // attribute A, kPlayerFrameTag its B. A kept frame of the same format,
    // size and aspect that only this maker holds is filled again; else a new
    // one is made. Null when no frame can be made or filled.
    ZL::InterfaceRef<FK::IVideoFrame> Make(const AVFrame& picture, const PictureDescription& source,
                                           const FramePlan& plan, std::int64_t index);

    // Frames made so far (kept ones count once).
    std::size_t FramesCreated() const { return mCreated; }

private:
    ZL::InterfaceRef<FK::IVideoFrame> Reusable(qrvmediatypes::PixelFormat format, int width,
                                               int height,
                                               qrvmediatypes::PixelAspectRatio aspect) const;

    PictureWriter mWriter;
    std::vector<ZL::InterfaceRef<FK::IVideoFrame>> mKept;
    std::size_t mCreated = 0;
};

}  // namespace play
