// Converting one picture into BGRA on the CPU, in row bands on the shared
// band pool, with every buffer kept from one picture to the next.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "convert/PictureSampling.h"
#include "convert/RowKernels.h"

namespace LP::convert {

// One picture to convert and where it lands.
struct ConversionJob {
    PictureKind kind = PictureKind::kPacked444;
    // Y, U, V (kPlanar420); Y, then each field's U and V (kPlanar420Fields);
    // the one packed texture otherwise.
    std::array<TexturePlane, 5> planes{};
    // kPacked444: the bytes of channel 0, 1, 2 (Y, U, V or red, green,
    // blue) and alpha within a texel, alpha -1 for opaque. kPacked422: the
    // bytes of the first luma, U, the second luma and V within a pair.
    std::array<int, 4> channelBytes{};
    // The picture's own width and height (kPacked422's luma width).
    int pictureWidth = 0;
    int pictureHeight = 0;
    // Planar kinds: picture samples of the first texture per chroma sample
    // across and down; chroma sample i covers samples 2i and 2i + 1 for 2.
    int chromaColumns = 2;
    int chromaRows = 2;
    // Planar kinds with chroma interpolated at its siting (set when
    // sited.on): chroma texel-centre coordinate s * scale + offset on each
    // axis, the vertical offset of each field's rows for
    // kPlanar420Fields, read linearly with exact weights and clamped to
    // the plane's samples.
    struct SitedChroma {
        bool on = false;
        double scaleX = 0, offsetX = 0, scaleY = 0;
        std::array<double, 2> offsetY{};
    } sited;
    ColourTransform colour;
    // The part of the picture shown, normalised with the top-left origin.
    double left = 0, top = 0, right = 1, bottom = 1;
    // The output showing it, and the part of it to compute (pixels from
    // its top-left corner, right and bottom exclusive).
    int outputWidth = 0;
    int outputHeight = 0;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    Filter filter = Filter::kNearest;
};

// How one output row reads one source texture along the row.
struct RowTable {
    RowPattern pattern = RowPattern::kGeneral;
    int base = 0;
    // The last texel of the axis.
    int last = 0;
    std::vector<int> first;
    std::vector<int> second;
    std::vector<float> weight;
};

// The row table of n outputs from output column `from` of an output
// `size` wide that shows the picture from `first` to `last` through axis;
// the pattern is the cheapest one that reads the same texels.
void BuildRowTable(const AxisSampling& axis, double first, double last, int size, int from, int n,
                   RowTable& table);

// The horizontal and vertical sampling of job's textures: index 0 the
// luma or packed texture, 1 the chroma textures.
std::array<AxisSampling, 2> HorizontalAxes(const ConversionJob& job);
// Index 2: the chroma rows of a field picture's second field.
std::array<AxisSampling, 3> VerticalAxes(const ConversionJob& job);

class PictureConverter {
public:
    PictureConverter() = default;
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // Writes job's clipped output, top row first, as BGRA bytes into rows
    // of outRowBytes (a multiple of 4) from out, on the shared band pool.
    // Tables and scratch rows are made again only when the geometry grows
    // or changes. True when every output pixel has alpha 255 (always for
    // jobs without alpha). Once cancel (when given) is set the rows not
    // yet begun are left as they were.
    bool Convert(const ConversionJob& job, std::uint8_t* out, std::int64_t outRowBytes,
                 const std::atomic<bool>* cancel = nullptr);

private:
    struct Scratch {
        std::array<std::vector<float>, 4> channels;
        std::vector<float> source;
        std::array<std::vector<std::uint8_t>, 8> picked;
        // Every row of the band came out with alpha 255.
        bool opaque = true;
    };
    void Prepare(const ConversionJob& job);
    // Writes one output row; false when a pixel of it has alpha below 255.
    bool ConvertRow(const ConversionJob& job, int row, Scratch& scratch, std::uint8_t* out) const;
    void PlanarRow(const ConversionJob& job, double t, Scratch& scratch) const;
    void PackedRow(const ConversionJob& job, double t, Scratch& scratch) const;
    // Blends the two rows of texture plane at tap into scratch.source and
    // resamples them with table into output.
    void PlaneRow(const TexturePlane& plane, const Tap& tap, const RowTable& table, int n,
                  Scratch& scratch, float* output) const;

    std::array<RowTable, 2> mTables;
    // Luma or packed rows, then chroma rows (of each field's rows for
    // kPlanar420Fields).
    std::array<AxisSampling, 3> mVertical;
    std::vector<Scratch> mScratch;
    // The geometry the tables were built for.
    std::array<double, 4> mShown{};
    std::array<int, 8> mGeometry{};
    std::array<AxisSampling, 2> mHorizontal;
};

}  // namespace LP::convert
