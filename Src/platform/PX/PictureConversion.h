// Converting and scaling one picture into another: libswscale scales,
// resamples chroma and converts RGB into YUV; our own steps repack the VUYA
// and VUYX layouts, which it lacks (they are scaled and converted as planar
// 4:4:4 with alpha), and turn YUV into RGB or into another YUV coding.
#pragma once

#include <cstdint>

#include "PX/PictureView.h"
#include "qrvmediatypes/RenderQuality.h"

namespace PX {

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
