// Decoded pictures as the library's host frames.
#pragma once

#include <cstdint>

#include <Lumenpane/platform/FK/IVideoFrame.h>

#include "PictureWriter.h"

namespace play {

// Carried attribute B of the player's own frames (A is the picture number).
constexpr FK::CarriedAttribute kPlayerFrameTag = 0x6C70706C;

// A new host frame of plan.target's format holding picture (described by
// source), with its pixel aspect and field type; index is kept as the
// frame's carried attribute A, kPlayerFrameTag as B. Null when no frame can be made or filled.
ZL::InterfaceRef<FK::IVideoFrame> MakeHostFrame(const AVFrame& picture,
                                                const PictureDescription& source,
                                                const FramePlan& plan, std::int64_t index,
                                                PictureWriter& writer);

// Picture number of a frame made by MakeHostFrame.
std::int64_t PictureIndexOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame);

}  // namespace play
