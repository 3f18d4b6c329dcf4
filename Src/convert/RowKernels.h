// The per-row steps of a CPU conversion, vectorised: widening and
// blending source rows, picking channels out of packed texels, resampling
// along the row and the colour step into BGRA.
#pragma once

#include <cstdint>

#include "convert/PictureSampling.h"

namespace LP::convert {

// How an output row reads a resampled source row.
enum class RowPattern {
    // Output i is source base + i.
    kCopy,
    // Output i is the mean of source base + 2i and base + 2i + 1.
    kHalve,
    // Output 2i and 2i + 1 are source base + i (base + i and its mean with
    // base + i + 1 for kDoubleBlend), the last source standing in for the
    // one after it.
    kDouble,
    kDoubleBlend,
    // Output i blends first[i] and second[i] by weight[i].
    kGeneral,
};

// out[i] = a[i], or a[i] blended towards b[i] by weight, for n samples.
void BlendRows(const std::uint8_t* a, const std::uint8_t* b, float weight, int n, float* out);

// out[i] = in[i * stride + byte] for n texels.
void PickChannel(const std::uint8_t* in, int stride, int byte, int n, std::uint8_t* out);

// Resamples in into n outputs by pattern (base for the regular patterns,
// whose source holds at least last + 1 texels; the tap arrays for
// kGeneral).
void ResampleRow(const float* in, RowPattern pattern, int base, int last, const int* first,
                 const int* second, const float* weight, int n, float* out);

// Packs n pixels of channels c0, c1, c2 (colour transform applied) and
// alpha (255 when null) as BGRA bytes.
void StoreBGRA(const float* c0, const float* c1, const float* c2, const float* alpha,
               const ColourTransform& colour, int n, std::uint8_t* out);

// Every one of the n BGRA pixels from row has alpha 255.
bool IsOpaque(const std::uint8_t* row, int n);

}  // namespace LP::convert
