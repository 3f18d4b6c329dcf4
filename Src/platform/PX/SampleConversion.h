// The per-sample steps that are ours: repacking VUYA and VUYX, which
// libswscale lacks, and YUV into RGB or into another YUV coding by the
// equations of ColourMatrix.h (libswscale's 8-bit RGB output wraps around
// instead of clipping for codes far outside the video range, and it keeps
// the matrix between YUV formats).
#pragma once

#include "PX/PictureView.h"

namespace PX {

// VUYA or VUYX bytes (V, U, Y, fourth) into the Y, U, V, alpha planes of a
// planar 4:4:4 picture of the same size; VUYX gives opaque alpha.
void UnpackVUYA(const PictureView& packed, const PictureView& planar);
// Back into VUYA or VUYX bytes; VUYX gets an opaque fourth byte.
void PackVUYA(const PictureView& planar, const PictureView& packed);

// The second luma sample of an odd-width 4:2:2 row's last pair lies outside
// the picture; it is set to the last pixel's luma so the pair is defined.
// Other layouts and even widths are left alone.
void RepeatLastLumaOfOddRows(const PictureView& view);

// True for BGRA, BGRX, ARGB and XRGB.
bool IsPackedRGBLayout(SampleLayout layout);
// Planar 4:4:4 YUV with alpha, or VUYA / VUYX, into packed RGB of the same
// size (BGRX and XRGB get an opaque fourth byte), clipping to 0..255.
void WriteRGB(const PictureView& yuv, const PictureView& rgb);
// Planar 4:4:4 YUV of yuv.coding recoded in place into the coding to.
void RecodeYUV(const PictureView& yuv, ColourCoding to);

}  // namespace PX
