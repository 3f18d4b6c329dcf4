// Decoded pictures as the library's host frames, in frames the player
// fills again once nobody else holds them.
#pragma once

#include <cstdint>
#include <vector>

#include <Lumenpane/platform/FK/HostFrameLayout.h>
#include <Lumenpane/platform/FK/IVideoFrame.h>

#include "PictureWriter.h"

namespace play {

// Carried attribute B of the player's own frames (A is the picture number).
constexpr FK::CarriedAttribute kPlayerFrameTag = 0x6C70706C;

// Host frames kept for filling again.
class HostFramePool {
public:
    // Frames kept: the pictures kept for stepping back, the one waiting and
    // the ones being drawn, and a few to spare.
    static constexpr std::size_t kKeptFrames = 16;

    // A frame of the format, size and aspect that nobody else holds (a kept
    // one, else a new one, kept while fewer than kKeptFrames are), so it may
    // be written; null when none can be made.
    ZL::InterfaceRef<FK::IVideoFrame> Take(qrvmediatypes::PixelFormat format, int width, int height,
                                           qrvmediatypes::PixelAspectRatio aspect);
    // Frames made so far (kept ones count once).
    std::size_t FramesCreated() const { return mCreated; }

private:
    std::vector<ZL::InterfaceRef<FK::IVideoFrame>> mKept;
    std::size_t mCreated = 0;
};

// Gives picture the memory of frame, a host frame of the picture's format
// and size laid out as layout says: its planes point into the frame's
// pixels (top row first), its buffer holds a reference to the frame, and
// AttachedHostFrame finds the frame again. False when out of memory.
bool AttachHostFrame(AVFrame& picture, const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                     const FK::HostFrameLayout& layout);
// The host frame picture's memory belongs to, or null.
ZL::InterfaceRef<FK::IVideoFrame> AttachedHostFrame(const AVFrame& picture);

// Where the planes of a host frame's pixels start, top row first.
PlaneView ViewOf(std::uint8_t* pixels, const FK::HostFrameLayout& layout);

class HostFrameMaker {
public:
    // A host frame of plan.target's format holding picture (described by
    // source), with its pixel aspect and field type; index is its carried
    // attribute A, kPlayerFrameTag its B. A kept frame of the same format,
    // size and aspect that only this maker holds is filled again; else a new
    // one is made. A picture already in a host frame of the plan's format
    // (AttachHostFrame) is that frame, not copied. Null when no frame can be
    // made or filled.
    ZL::InterfaceRef<FK::IVideoFrame> Make(const AVFrame& picture, const PictureDescription& source,
                                           const FramePlan& plan, std::int64_t index);

    // Frames made so far (kept ones count once).
    std::size_t FramesCreated() const { return mPool.FramesCreated(); }

private:
    PictureWriter mWriter;
    HostFramePool mPool;
};

}  // namespace play
