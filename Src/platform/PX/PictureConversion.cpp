// Implements picture conversion and scaling on libswscale.
#include "PX/PictureConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "FK/HostFrameLayout.h"
#include "FK/IVideoFrame.h"
#include "PX/ColourMatrix.h"

namespace PX {

namespace {

// Chroma positions in libswscale's unit: 1/256 of a luma sample.
constexpr int kChromaOnFirstSample = 0;
constexpr int kChromaBetweenSamples = 128;
constexpr std::uint8_t kOpaque = 255;
constexpr int kVUYABytes = 4;

// The planes of each layout: how many, and each one's samples a row and
// rows as divisors of the picture's width and height (rounded up).
struct LayoutInfo {
    SampleLayout layout;
    AVPixelFormat swsFormat;
    int planeCount;
    int bytesPerSample[4];
    int widthDivisor[4];
    int heightDivisor[4];
};

constexpr LayoutInfo kLayouts[] = {
    {SampleLayout::kBGRA, AV_PIX_FMT_BGRA, 1, {4}, {1}, {1}},
    {SampleLayout::kBGRX, AV_PIX_FMT_BGR0, 1, {4}, {1}, {1}},
    {SampleLayout::kARGB, AV_PIX_FMT_ARGB, 1, {4}, {1}, {1}},
    {SampleLayout::kXRGB, AV_PIX_FMT_0RGB, 1, {4}, {1}, {1}},
    {SampleLayout::kVUYA, AV_PIX_FMT_NONE, 1, {4}, {1}, {1}},
    {SampleLayout::kVUYX, AV_PIX_FMT_NONE, 1, {4}, {1}, {1}},
    // Two bytes a pixel over whole pairs.
    {SampleLayout::kUYVY, AV_PIX_FMT_UYVY422, 1, {4}, {2}, {1}},
    {SampleLayout::kYUYV, AV_PIX_FMT_YUYV422, 1, {4}, {2}, {1}},
    {SampleLayout::kPlanar420, AV_PIX_FMT_YUV420P, 3, {1, 1, 1}, {1, 2, 2}, {1, 2, 2}},
    {SampleLayout::kPlanar422, AV_PIX_FMT_YUV422P, 3, {1, 1, 1}, {1, 2, 2}, {1, 1, 1}},
    {SampleLayout::kPlanar444Alpha,
     AV_PIX_FMT_YUVA444P,
     4,
     {1, 1, 1, 1},
     {1, 1, 1, 1},
     {1, 1, 1, 1}},
};

const LayoutInfo& InfoOf(SampleLayout layout) {
    for (const LayoutInfo& info : kLayouts)
        if (info.layout == layout) return info;
    return kLayouts[0];
}

bool IsVUYA(SampleLayout layout) {
    return layout == SampleLayout::kVUYA || layout == SampleLayout::kVUYX;
}
bool IsPacked422(SampleLayout layout) {
    return layout == SampleLayout::kUYVY || layout == SampleLayout::kYUYV;
}
bool IsSubsampled(SampleLayout layout) {
    return IsPacked422(layout) || layout == SampleLayout::kPlanar420 ||
           layout == SampleLayout::kPlanar422;
}

std::int32_t DivideUp(std::int32_t value, std::int32_t divisor) {
    return (value + divisor - 1) / divisor;
}

void CopyRows(const PlaneView& from, const PlaneView& to) {
    for (std::int32_t r = 0; r < from.rows; ++r)
        std::memcpy(to.top + r * to.stride, from.top + r * from.stride, from.usedBytes);
}

// ---- libswscale -----------------------------------------------------------

struct ContextKey {
    AVPixelFormat srcFormat, dstFormat;
    std::int32_t srcWidth, srcHeight, dstWidth, dstHeight;
    int flags;
    int srcHChroma, srcVChroma, dstHChroma, dstVChroma;
    bool srcBT709, srcFull, dstBT709, dstFull;

    auto Tie() const {
        return std::tie(srcFormat, dstFormat, srcWidth, srcHeight, dstWidth, dstHeight, flags,
                        srcHChroma, srcVChroma, dstHChroma, dstVChroma, srcBT709, srcFull, dstBT709,
                        dstFull);
    }
    friend bool operator==(const ContextKey& a, const ContextKey& b) { return a.Tie() == b.Tie(); }
};

struct FreeContext {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using ContextPtr = std::unique_ptr<SwsContext, FreeContext>;

int ScalingFlags(qrvmediatypes::RenderQuality quality) {
    const int filter = quality < qrvmediatypes::kRenderQuality_High ? SWS_BILINEAR : SWS_BICUBIC;
    return filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
}

std::pair<int, int> ChromaPosition(const PictureView& view) {
    if (!IsSubsampled(view.layout)) return {-513, -513};  // libswscale's "unset"
    const int horizontal = view.centredChroma ? kChromaBetweenSamples : kChromaOnFirstSample;
    const int vertical =
        view.layout == SampleLayout::kPlanar420 ? kChromaBetweenSamples : kChromaOnFirstSample;
    return {horizontal, vertical};
}

ContextKey KeyFor(const PictureView& src, const PictureView& dst,
                  qrvmediatypes::RenderQuality quality) {
    const auto [srcH, srcV] = ChromaPosition(src);
    const auto [dstH, dstV] = ChromaPosition(dst);
    // RGB is always full range.
    return {InfoOf(src.layout).swsFormat,
            InfoOf(dst.layout).swsFormat,
            src.width,
            src.height,
            dst.width,
            dst.height,
            ScalingFlags(quality),
            srcH,
            srcV,
            dstH,
            dstV,
            src.coding.bt709,
            !src.coding.yuv || !src.coding.videoRange,
            dst.coding.bt709,
            !dst.coding.yuv || !dst.coding.videoRange};
}

ContextPtr CreateContext(const ContextKey& key) {
    ContextPtr context(sws_alloc_context());
    if (!context) return nullptr;
    const std::pair<const char*, std::int64_t> options[] = {
        {"srcw", key.srcWidth},
        {"srch", key.srcHeight},
        {"src_format", key.srcFormat},
        {"dstw", key.dstWidth},
        {"dsth", key.dstHeight},
        {"dst_format", key.dstFormat},
        {"sws_flags", key.flags},
        {"src_h_chr_pos", key.srcHChroma},
        {"src_v_chr_pos", key.srcVChroma},
        {"dst_h_chr_pos", key.dstHChroma},
        {"dst_v_chr_pos", key.dstVChroma},
        {"src_range", key.srcFull},
        {"dst_range", key.dstFull},
    };
    for (const auto& [name, value] : options)
        if (av_opt_set_int(context.get(), name, value, 0) < 0) return nullptr;
    if (sws_init_context(context.get(), nullptr, nullptr) < 0) return nullptr;
    const int* srcMatrix = sws_getCoefficients(key.srcBT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    const int* dstMatrix = sws_getCoefficients(key.dstBT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    constexpr int kUnity = 1 << 16;
    sws_setColorspaceDetails(context.get(), srcMatrix, key.srcFull, dstMatrix, key.dstFull, 0,
                             kUnity, kUnity);
    return context;
}

// A few recent contexts per thread: field-by-field copies and streams of
// equal frames ask for the same one again.
SwsContext* CachedContext(const ContextKey& key) {
    constexpr std::size_t kCachedContexts = 8;
    thread_local std::vector<std::pair<ContextKey, ContextPtr>> cache;
    for (auto& [cachedKey, context] : cache)
        if (cachedKey == key) return context.get();
    ContextPtr context = CreateContext(key);
    if (!context) return nullptr;
    if (cache.size() == kCachedContexts) cache.erase(cache.begin());
    cache.emplace_back(key, std::move(context));
    return cache.back().second.get();
}

std::int32_t Scale(const PictureView& src, const PictureView& dst,
                   qrvmediatypes::RenderQuality quality) {
    SwsContext* context = CachedContext(KeyFor(src, dst, quality));
    if (!context) return FK::kResultFailure;
    const std::uint8_t* srcPlanes[4] = {};
    int srcStrides[4] = {};
    std::uint8_t* dstPlanes[4] = {};
    int dstStrides[4] = {};
    for (int i = 0; i < src.planeCount; ++i) {
        srcPlanes[i] = src.planes[i].top;
        srcStrides[i] = static_cast<int>(src.planes[i].stride);
    }
    for (int i = 0; i < dst.planeCount; ++i) {
        dstPlanes[i] = dst.planes[i].top;
        dstStrides[i] = static_cast<int>(dst.planes[i].stride);
    }
    const int rows =
        sws_scale(context, srcPlanes, srcStrides, 0, src.height, dstPlanes, dstStrides);
    return rows == dst.height ? FK::kResultOK : FK::kResultFailure;
}

// ---- VUYA repacking -------------------------------------------------------

// VUYA bytes V, U, Y, A into the Y, U, V, A planes; VUYX gets opaque alpha.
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
            out[3][x] = hasAlpha ? in[3] : kOpaque;
        }
    }
}

// The planes back into VUYA bytes; VUYX gets an opaque fourth byte.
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
            out[3] = hasAlpha ? in[3][x] : kOpaque;
        }
    }
}

// The second luma sample of an odd-width row's last pair lies outside the
// picture; it repeats the last pixel's luma so the pair is well defined.
void RepeatLastLumaOfOddRows(const PictureView& view) {
    if (!IsPacked422(view.layout) || view.width % 2 == 0) return;
    const int lumaOffset = view.layout == SampleLayout::kUYVY ? 1 : 0;
    const std::int32_t lastPair = (view.width - 1) / 2 * 4;
    for (std::int32_t r = 0; r < view.height; ++r) {
        std::uint8_t* pair = view.planes[0].top + r * view.planes[0].stride + lastPair;
        pair[lumaOffset + 2] = pair[lumaOffset];
    }
}

// ---- YUV to RGB and between YUV codings ----------------------------------
//
// libswscale's 8-bit RGB output wraps around instead of clipping for codes
// far outside the video range (white luma with saturated chroma), and it
// keeps the matrix between YUV formats; these steps are ours. libswscale
// still does the resampling, into planar 4:4:4 of the source's coding.

// The transform in 16.16 fixed point as one table of products per output
// and input, rounding and offsets folded into the first input's table.
class FixedTransform {
public:
    explicit FixedTransform(const ColourTransform& t) {
        for (int i = 0; i < 3; ++i) {
            double offset = t.outOffset[i];
            for (int j = 0; j < 3; ++j) offset -= t.matrix[i][j] * t.inOffset[j];
            for (int j = 0; j < 3; ++j)
                for (int code = 0; code < kCodes; ++code) {
                    const double bias = j == 0 ? offset * kFixedOne + kFixedHalf : 0.0;
                    mProducts[i][j][code] =
                        static_cast<int>(std::lround(t.matrix[i][j] * code * kFixedOne + bias));
                }
        }
    }

    std::uint8_t Apply(int i, int a, int b, int c) const {
        const int value =
            (mProducts[i][0][a] + mProducts[i][1][b] + mProducts[i][2][c]) >> kFixedShift;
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

const RGBOrder* OrderOf(SampleLayout layout) {
    for (const RGBOrder& order : kRGBOrders)
        if (order.layout == layout) return &order;
    return nullptr;
}

// Readers of Y, U, V and alpha, a row at a time.
class PlanarYUVReader {
public:
    explicit PlanarYUVReader(const PictureView& yuv) : mPicture(yuv) {}
    void StartRow(std::int32_t r) {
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
void WriteRGB(Reader reader, ColourCoding coding, const PictureView& rgb, const RGBOrder& order) {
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
            out[order.fourth] = order.hasAlpha ? static_cast<std::uint8_t>(samples[3]) : kOpaque;
        }
    }
}

// Recodes planar 4:4:4 YUV in place.
void Recode(const PictureView& yuv, ColourCoding to) {
    const FixedTransform transform(YUVToYUV(yuv.coding, to));
    for (std::int32_t r = 0; r < yuv.height; ++r) {
        std::uint8_t* row[3];
        for (int p = 0; p < 3; ++p) row[p] = yuv.planes[p].top + r * yuv.planes[p].stride;
        for (std::int32_t x = 0; x < yuv.width; ++x) {
            const int Y = row[0][x], U = row[1][x], V = row[2][x];
            for (int p = 0; p < 3; ++p) row[p][x] = transform.Apply(p, Y, U, V);
        }
    }
}

bool ChangesColourModelOrCoding(const PictureView& src, const PictureView& dst) {
    return src.coding.yuv && src.coding != dst.coding;
}

}  // namespace

void OwnedPicture::Free::operator()(std::uint8_t* bytes) const {
    std::free(bytes);
}

OwnedPicture::OwnedPicture(SampleLayout layout, ColourCoding coding, std::int32_t width,
                           std::int32_t height) {
    if (width < 1 || height < 1) return;
    const LayoutInfo& info = InfoOf(layout);
    mView.layout = layout;
    mView.coding = coding;
    mView.width = width;
    mView.height = height;
    mView.planeCount = info.planeCount;
    std::size_t total = 0;
    std::size_t offsets[4] = {};
    for (int p = 0; p < info.planeCount; ++p) {
        PlaneView& plane = mView.planes[p];
        plane.usedBytes = DivideUp(width, info.widthDivisor[p]) * info.bytesPerSample[p];
        plane.stride = FK::AlignRowBytes(plane.usedBytes);
        plane.rows = DivideUp(height, info.heightDivisor[p]);
        offsets[p] = total;
        total += static_cast<std::size_t>(plane.stride) * plane.rows;
    }
    // Slack after the planes for libswscale's reads past a row's end.
    total += FK::kBufferSlackBytes;
    mStorage.reset(static_cast<std::uint8_t*>(std::aligned_alloc(FK::kRowAlignment, total)));
    if (!mStorage) return;
    std::memset(mStorage.get(), 0, total);
    for (int p = 0; p < info.planeCount; ++p) mView.planes[p].top = mStorage.get() + offsets[p];
}

bool HaveSameShape(const PictureView& a, const PictureView& b) {
    return a.layout == b.layout && a.coding == b.coding && a.width == b.width &&
           a.height == b.height && a.centredChroma == b.centredChroma &&
           a.fieldPicture == b.fieldPicture;
}

void CopyPicture(const PictureView& src, const PictureView& dst) {
    for (int p = 0; p < src.planeCount; ++p) CopyRows(src.planes[p], dst.planes[p]);
}

// YUV into RGB, or into YUV of another coding: resampled into planar 4:4:4
// of the source's coding at the destination's size, then converted by our
// own equations.
std::int32_t ConvertFromYUV(const PictureView& src, const PictureView& dst,
                            qrvmediatypes::RenderQuality quality) {
    const RGBOrder* order = OrderOf(dst.layout);
    if (order && IsVUYA(src.layout) && src.width == dst.width && src.height == dst.height) {
        WriteRGB(VUYAReader(src), src.coding, dst, *order);
        return FK::kResultOK;
    }
    const OwnedPicture planar(SampleLayout::kPlanar444Alpha, src.coding, dst.width, dst.height);
    if (!planar.IsValid()) return FK::kResultFailure;
    const std::int32_t status = ConvertPicture(src, planar.View(), quality);
    if (status < 0) return status;
    if (order) {
        WriteRGB(PlanarYUVReader(planar.View()), src.coding, dst, *order);
        return FK::kResultOK;
    }
    if (!dst.coding.yuv) return FK::kResultFailure;
    Recode(planar.View(), dst.coding);
    PictureView recoded = planar.View();
    recoded.coding = dst.coding;
    return ConvertPicture(recoded, dst, quality);
}

std::int32_t ConvertPicture(const PictureView& src, const PictureView& dst,
                            qrvmediatypes::RenderQuality quality) {
    if (HaveSameShape(src, dst)) {
        CopyPicture(src, dst);
        return FK::kResultOK;
    }
    if (ChangesColourModelOrCoding(src, dst)) return ConvertFromYUV(src, dst, quality);
    if (IsVUYA(src.layout)) {
        const OwnedPicture planar(SampleLayout::kPlanar444Alpha, src.coding, src.width, src.height);
        if (!planar.IsValid()) return FK::kResultFailure;
        UnpackVUYA(src, planar.View());
        return ConvertPicture(planar.View(), dst, quality);
    }
    if (IsVUYA(dst.layout)) {
        const OwnedPicture planar(SampleLayout::kPlanar444Alpha, dst.coding, dst.width, dst.height);
        if (!planar.IsValid()) return FK::kResultFailure;
        const std::int32_t status = ConvertPicture(src, planar.View(), quality);
        if (status >= 0) PackVUYA(planar.View(), dst);
        return status;
    }
    const std::int32_t status = Scale(src, dst, quality);
    if (status >= 0) RepeatLastLumaOfOddRows(dst);
    return status;
}

}  // namespace PX
