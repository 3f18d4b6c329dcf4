// An independent chroma upsampler for read-back tests, written from where
// the sampling conventions put chroma samples, not from the display's
// programs: linear interpolation between the two nearest samples, and the
// edge sample beyond the first and last.
//
// Positions are in luma samples (luma sample n at n). On a subsampled axis
// chroma sample i lies at 2i + offset:
// - MPEG-2 4:2:0: offset 0 horizontally (co-sited with the even luma
//   samples) and 0.5 vertically (midway between two rows);
// - MPEG-4 4:2:0: offset 0.5 in both directions (centred);
// - packed 4:2:2: offset 0 horizontally (the pair's first luma sample).
// A field picture's fields are pictures of their own: field f holds the
// picture rows of parity f and the chroma rows of parity f.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>

namespace lptest {

// Where chroma sample 0 lies on each axis, in luma samples.
struct ChromaOffsets {
    double x = 0.0;
    double y = 0.0;
};

inline constexpr ChromaOffsets kMPEG2Chroma{0.0, 0.5};
inline constexpr ChromaOffsets kMPEG4Chroma{0.5, 0.5};

// Samples 0..count-1 on a line, sample i at spacing * i + origin, read at
// position: linear between neighbours, the edge sample beyond either end.
inline double LinearAt(const std::function<double(int)>& sample, int count, double origin,
                       double spacing, double position) {
    const double t = std::clamp((position - origin) / spacing, 0.0, count - 1.0);
    const int first = static_cast<int>(std::floor(t));
    const int second = std::min(first + 1, count - 1);
    const double blend = t - first;
    return sample(first) * (1.0 - blend) + sample(second) * blend;
}

// A planar 4:2:0 chroma plane of width x height samples read at luma
// sample (x, y) of a picture: a frame picture, or with fieldPicture the
// row of its field.
inline double Upsample420(const std::function<double(int, int)>& plane, int width, int height,
                          ChromaOffsets offsets, bool fieldPicture, int x, int y) {
    const int field = fieldPicture ? y % 2 : 0;
    const int rowStep = fieldPicture ? 2 : 1;
    const int fieldRows = fieldPicture ? (height - field + 1) / 2 : height;
    const double row = fieldPicture ? y / 2 : y;
    const auto column = [&](int chromaRow) {
        const int stored = chromaRow * rowStep + field;
        return LinearAt([&](int i) { return plane(i, stored); }, width, offsets.x, 2.0, x);
    };
    return LinearAt(column, fieldRows, offsets.y, 2.0, row);
}

}  // namespace lptest
