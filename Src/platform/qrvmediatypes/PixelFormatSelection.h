// Choosing the format a frame is converted to.
#pragma once

#include <vector>

#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/RenderQuality.h"

namespace qrvmediatypes {

// The candidate nearest to format:
//  1. format itself, when it is a candidate;
//  2. with useSourceFormats, the first of sourceFormats that is a candidate
//     (the frame already exists in those, so no conversion is needed);
//  3. otherwise the candidate of least conversion cost, the earliest of
//     equal ones. Dropping blended alpha costs more than anything else. The
//     other losses (fewer bits per component, coarser chroma) outweigh
//     extra work (a YUV/RGB change, another matrix or range, a repack) at
//     kRenderQuality_High and above; below it, work outweighs them. Among
//     lossless choices the smallest wins: every added bit of precision,
//     chroma resolution or blended alpha costs a little.
// With no candidates the answer is format.
PixelFormat SelectNearestPixelFormat(const std::vector<PixelFormat>& sourceFormats,
                                     PixelFormat format, const std::vector<PixelFormat>& candidates,
                                     RenderQuality quality, bool useSourceFormats);

// A packed 4:4:4 host format for a frame that is about to be scaled or
// deinterlaced: a packed 4:4:4 format stays as it is; anything else becomes
// kPixelFormat_BGRA_4444_8u when it carries blended alpha, else
// kPixelFormat_BGRX_4444_8u (the two formats every display draws). All
// packed 4:4:4 host formats have 8-bit components, so the quality does not
// change the choice.
PixelFormat Select4444PixelFormat(PixelFormat format, RenderQuality quality);

}  // namespace qrvmediatypes
