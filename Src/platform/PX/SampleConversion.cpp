// Implements the converter's own per-sample steps.
#include "PX/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "PX/ColourMatrix.h"

namespace PX {

namespace {

// Repacks and recodes 8-bit YUV samples and turns them into packed RGB, row by row through each
// view's signed stride. WriteRGB chooses a reader for the source and a byte order for the target;
// WriteRGBRows then calls StartRow once a row before reading its pixels. The colour equations go
// through FixedTransform, whose tables are built once per call and then only looked up. Sizes are
// not compared here, so the caller must pass views whose dimensions and planes match.
constexpr std::uint8_t kOpaque = 255;
constexpr int kVUYABytes = 4;

// The transform in 16.16 fixed point as one table of products per output
// and input, rounding and offsets folded into the first input's table.
class FixedTransform {
public:
    explicit FixedTransform(const ColourTransform& t) {
        for (int i = 0; i < 3; ++i) {
            double offset = t.outOffset[i];
            // Expands matrix * (code - inOffset) + outOffset so that the constant part is added
            // only once. For one input with factor 1.5, inOffset 16 and outOffset 0 the offset is
            // -24, and code 16 gives 24 - 24 = 0.
            for (int j = 0; j < 3; ++j) offset -= t.matrix[i][j] * t.inOffset[j];
            for (int j = 0; j < 3; ++j)
                for (int code = 0; code < kCodes; ++code) {
                    // Each sum in Apply takes exactly one entry from the first input's table, so
                    // the offset and the half are counted once. The half makes the later shift
                    // round to nearest: 10.6 becomes 11.1 and is cut to 11.
                    const double bias = j == 0 ? offset * kFixedOne + kFixedHalf : 0.0;
                    mProducts[i][j][code] =
                        static_cast<int>(std::lround(t.matrix[i][j] * code * kFixedOne + bias));
                }
        }
    }

    // The inputs index the tables directly and must lie in 0..255, which holds for samples read
    // from bytes.
    std::uint8_t Apply(int i, int a, int b, int c) const {
        const int value =
            (mProducts[i][0][a] + mProducts[i][1][b] + mProducts[i][2][c]) >> kFixedShift;
        // The clamp must come before the narrowing: 300 becomes 255 and -5 becomes 0, where a bare
        // cast would wrap.
        return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    }

private:
    static constexpr int kCodes = 256;
    static constexpr int kFixedShift = 16;
    static constexpr double kFixedOne = 1 << kFixedShift;
    static constexpr double kFixedHalf = kFixedOne / 2;
    int mProducts[3][3][kCodes];
};

// Byte positions of red, green, blue and the fourth byte.
struct RGBOrder {
    SampleLayout layout;
    int red, green, blue, fourth;
    bool hasAlpha;
};
constexpr RGBOrder kRGBOrders[] = {
    {SampleLayout::kBGRA, 2, 1, 0, 3, true},
    {SampleLayout::kBGRX, 2, 1, 0, 3, false},
    {SampleLayout::kARGB, 1, 2, 3, 0, true},
    {SampleLayout::kXRGB, 1, 2, 3, 0, false},
};

// Null means that the layout is not packed RGB; IsPackedRGBLayout relies on this.
const RGBOrder* OrderOf(SampleLayout layout) {
    for (const RGBOrder& order : kRGBOrders)
        if (order.layout == layout) return &order;
    return nullptr;
}

// Readers of Y, U, V and alpha, a row at a time.
class PlanarYUVReader {
public:
    // The reader keeps a reference, so the view must outlive it and any copy of it.
    explicit PlanarYUVReader(const PictureView& yuv) : mPicture(yuv) {}
    void StartRow(std::int32_t r) {
        // All four planes are addressed, so the picture must have an alpha plane as well.
        for (int p = 0; p < 4; ++p)
            mRow[p] = mPicture.planes[p].top + r * mPicture.planes[p].stride;
    }
    void Read(std::int32_t x, int* samples) const {
        for (int p = 0; p < 4; ++p) samples[p] = mRow[p][x];
    }

private:
    const PictureView& mPicture;
    const std::uint8_t* mRow[4] = {};
};

class VUYAReader {
public:
    explicit VUYAReader(const PictureView& vuya)
        : mPicture(vuya), mHasAlpha(vuya.layout == SampleLayout::kVUYA) {}
    void StartRow(std::int32_t r) { mRow = mPicture.planes[0].top + r * mPicture.planes[0].stride; }
    void Read(std::int32_t x, int* samples) const {
        const std::uint8_t* in = mRow + x * kVUYABytes;
        // The bytes lie as V, U, Y; they are handed on as Y, U, V because the transform's inputs
        // come in that order.
        samples[0] = in[2];
        samples[1] = in[1];
        samples[2] = in[0];
        samples[3] = mHasAlpha ? in[3] : kOpaque;
    }

private:
    const PictureView& mPicture;
    const bool mHasAlpha;
    const std::uint8_t* mRow = nullptr;
};

// YUV with alpha into packed RGB of the same size.
template <typename Reader>
void WriteRGBRows(Reader reader, ColourCoding coding, const PictureView& rgb,
                  const RGBOrder& order) {
    // The tables depend only on the coding, so one set serves the whole picture.
    const FixedTransform transform(YUVToRGB(coding));
    int samples[4];
    for (std::int32_t r = 0; r < rgb.height; ++r) {
        reader.StartRow(r);
        std::uint8_t* out = rgb.planes[0].top + r * rgb.planes[0].stride;
        for (std::int32_t x = 0; x < rgb.width; ++x, out += 4) {
            reader.Read(x, samples);
            out[order.red] = transform.Apply(0, samples[0], samples[1], samples[2]);
            out[order.green] = transform.Apply(1, samples[0], samples[1], samples[2]);
            out[order.blue] = transform.Apply(2, samples[0], samples[1], samples[2]);
            // Alpha bypasses the colour transform and is copied unchanged.
            out[order.fourth] = order.hasAlpha ? static_cast<std::uint8_t>(samples[3]) : kOpaque;
        }
    }
}

}  // namespace

bool IsPackedRGBLayout(SampleLayout layout) {
    return OrderOf(layout) != nullptr;
}

void WriteRGB(const PictureView& yuv, const PictureView& rgb) {
    const RGBOrder* order = OrderOf(rgb.layout);
    // Any other target is left unwritten, with no status returned; IsPackedRGBLayout can be asked
    // beforehand.
    if (!order) return;
    if (IsVUYALayout(yuv.layout))
        WriteRGBRows(VUYAReader(yuv), yuv.coding, rgb, *order);
    else
        WriteRGBRows(PlanarYUVReader(yuv), yuv.coding, rgb, *order);
}

void RecodeYUV(const PictureView& yuv, ColourCoding to) {
    // Only three planes are recoded; an alpha plane keeps its values.
    const FixedTransform transform(YUVToYUV(yuv.coding, to));
    for (std::int32_t r = 0; r < yuv.height; ++r) {
        std::uint8_t* row[3];
        for (int p = 0; p < 3; ++p) row[p] = yuv.planes[p].top + r * yuv.planes[p].stride;
        for (std::int32_t x = 0; x < yuv.width; ++x) {
            // All three samples are read before any is written, because each output depends on all
            // of them and overwrites one.
            const int Y = row[0][x], U = row[1][x], V = row[2][x];
            for (int p = 0; p < 3; ++p) row[p][x] = transform.Apply(p, Y, U, V);
        }
    }
}

void UnpackVUYA(const PictureView& packed, const PictureView& planar) {
    const bool hasAlpha = packed.layout == SampleLayout::kVUYA;
    for (std::int32_t r = 0; r < packed.height; ++r) {
        const std::uint8_t* in = packed.planes[0].top + r * packed.planes[0].stride;
        std::uint8_t* out[4];
        for (int p = 0; p < 4; ++p) out[p] = planar.planes[p].top + r * planar.planes[p].stride;
        for (std::int32_t x = 0; x < packed.width; ++x, in += kVUYABytes) {
            out[0][x] = in[2];
            out[1][x] = in[1];
            out[2][x] = in[0];
            // The fourth byte of VUYX carries no alpha, so its value is ignored.
            out[3][x] = hasAlpha ? in[3] : kOpaque;
        }
    }
}

void PackVUYA(const PictureView& planar, const PictureView& packed) {
    const bool hasAlpha = packed.layout == SampleLayout::kVUYA;
    for (std::int32_t r = 0; r < packed.height; ++r) {
        std::uint8_t* out = packed.planes[0].top + r * packed.planes[0].stride;
        const std::uint8_t* in[4];
        for (int p = 0; p < 4; ++p) in[p] = planar.planes[p].top + r * planar.planes[p].stride;
        for (std::int32_t x = 0; x < packed.width; ++x, out += kVUYABytes) {
            out[0] = in[2][x];
            out[1] = in[1][x];
            out[2] = in[0][x];
            // The planar alpha is dropped for VUYX, not blended into the colour.
            out[3] = hasAlpha ? in[3][x] : kOpaque;
        }
    }
}

void RepeatLastLumaOfOddRows(const PictureView& view) {
    if (!IsPacked422Layout(view.layout) || view.width % 2 == 0) return;
    const int lumaOffset = view.layout == SampleLayout::kUYVY ? 1 : 0;
    // Byte offset of the last pair: width 5 gives (5 - 1) / 2 * 4 = 8, the pair of pixels 4 and 5.
    // For UYVY byte 9 is then copied to byte 11, for YUYV byte 8 to byte 10.
    const std::int32_t lastPair = (view.width - 1) / 2 * 4;
    for (std::int32_t r = 0; r < view.height; ++r) {
        std::uint8_t* pair = view.planes[0].top + r * view.planes[0].stride + lastPair;
        pair[lumaOffset + 2] = pair[lumaOffset];
    }
}

}  // namespace PX
