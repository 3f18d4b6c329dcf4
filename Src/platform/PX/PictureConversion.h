// Converting and scaling one picture into another: libswscale for every
// layout it knows, and a repacking step of our own for the VUYA and VUYX
// layouts, which it lacks (they are scaled and converted as planar 4:4:4
// with alpha).
#pragma once

#include <cstdint>
#include <memory>

#include "PX/PictureView.h"
#include "qrvmediatypes/RenderQuality.h"

namespace PX {

// A picture in memory of its own (rows 64-byte aligned, zeroed).
class OwnedPicture {
public:
    // Fails (IsValid false) for sizes below 1.
    OwnedPicture(SampleLayout layout, ColourCoding coding, std::int32_t width, std::int32_t height);

    bool IsValid() const { return mStorage != nullptr; }
    const PictureView& View() const { return mView; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, Free> mStorage;
    PictureView mView;
};

// True when the two pictures hold samples of the same layout, meaning and
// size, so that copying their rows copies the picture.
bool HaveSameShape(const PictureView& a, const PictureView& b);

// Copies every row of every plane of src into dst, which must have the same
// shape.
void CopyPicture(const PictureView& src, const PictureView& dst);

// Converts src into dst, scaling to dst's size. Same layout, colour coding
// and size: the rows are copied exactly. YUV into RGB, and YUV into YUV of
// another matrix or range, is resampled by libswscale into planar 4:4:4 and
// then converted by the equations of ColourMatrix.h (libswscale's own 8-bit
// RGB output wraps around for codes far outside the video range). Quality
// below kRenderQuality_High scales bilinearly, from it up bicubically.
// Returns 0, or FK::kResultFailure when libswscale refuses the pair
// (nothing is then promised about dst).
std::int32_t ConvertPicture(const PictureView& src, const PictureView& dst,
                            qrvmediatypes::RenderQuality quality);

}  // namespace PX
