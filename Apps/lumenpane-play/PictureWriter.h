// Writes decoded pictures into the memory of host frames, copying when the
// layouts match and converting with libswscale when they do not.
#pragma once

#include <cstdint>

#include "FrameSource.h"
#include "PictureFormat.h"

struct SwsContext;

namespace play {

// Where the rows of a frame's planes start, top row first: a bottom-up
// frame has its first row last in memory and a negative stride.
struct PlaneView {
    std::uint8_t* data[3] = {nullptr, nullptr, nullptr};
    int stride[3] = {0, 0, 0};
};

class PictureWriter {
public:
    PictureWriter() = default;
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Writes picture, described by source, into planes in the layout of
    // plan.target at the picture's size. False when libswscale cannot make
    // the conversion.
    bool Write(const AVFrame& picture, const PictureDescription& source, const FramePlan& plan,
               const PlaneView& planes);

private:
    const AVFrame* Convert(const AVFrame& picture, const PictureDescription& source,
                           const DrawableFormat& target, AVPixelFormat layout);
    static void PackVUY(const AVFrame& planar, bool hasAlpha, const PlaneView& planes);

    SwsContext* mScaler = nullptr;
    FramePtr mConverted;
};

}  // namespace play
