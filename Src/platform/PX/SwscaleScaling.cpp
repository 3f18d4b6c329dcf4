// Implements picture scaling and conversion on libswscale.
#include "PX/SwscaleScaling.h"

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "FK/IVideoFrame.h"

namespace PX {

namespace {

// Chroma positions in libswscale's unit: 1/256 of a luma sample.
constexpr int kChromaOnFirstSample = 0;
constexpr int kChromaBetweenSamples = 128;
// Given for layouts whose chroma is as dense as their luma, where there is no siting to state.
constexpr int kChromaPositionUnset = -513;

struct SwsName {
    SampleLayout layout;
    AVPixelFormat format;
};

// VUYA and VUYX have no row here, so they get no libswscale name. BGR0 and 0RGB name the fourth
// byte as padding, not as alpha.
constexpr SwsName kSwsNames[] = {
    {SampleLayout::kBGRA, AV_PIX_FMT_BGRA},
    {SampleLayout::kBGRX, AV_PIX_FMT_BGR0},
    {SampleLayout::kARGB, AV_PIX_FMT_ARGB},
    {SampleLayout::kXRGB, AV_PIX_FMT_0RGB},
    {SampleLayout::kUYVY, AV_PIX_FMT_UYVY422},
    {SampleLayout::kYUYV, AV_PIX_FMT_YUYV422},
    {SampleLayout::kPlanar420, AV_PIX_FMT_YUV420P},
    {SampleLayout::kPlanar422, AV_PIX_FMT_YUV422P},
    {SampleLayout::kPlanar444Alpha, AV_PIX_FMT_YUVA444P},
};

AVPixelFormat SwsFormatOf(SampleLayout layout) {
    for (const SwsName& name : kSwsNames)
        if (name.layout == layout) return name.format;
    // Not a usable format: context creation is refused with it, and ScaleWithSwscale then reports
    // failure.
    return AV_PIX_FMT_NONE;
}

// Everything CreateContext reads. A new setting that shapes a context must be added here and to
// Tie as well, or the cache would hand out a context built for other settings.
struct ContextKey {
    AVPixelFormat srcFormat, dstFormat;
    std::int32_t srcWidth, srcHeight, dstWidth, dstHeight;
    int flags;
    int srcHChroma, srcVChroma, dstHChroma, dstVChroma;
    qrvmediatypes::ColourStandard srcStandard;
    bool srcFull;
    qrvmediatypes::ColourStandard dstStandard;
    bool dstFull;

    // The tuple holds references into this key, so it may only be used while the key lives.
    auto Tie() const {
        return std::tie(srcFormat, dstFormat, srcWidth, srcHeight, dstWidth, dstHeight, flags,
                        srcHChroma, srcVChroma, dstHChroma, dstVChroma, srcStandard, srcFull,
                        dstStandard, dstFull);
    }
    friend bool operator==(const ContextKey& a, const ContextKey& b) { return a.Tie() == b.Tie(); }
};

struct FreeContext {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using ContextPtr = std::unique_ptr<SwsContext, FreeContext>;

int ScalingFlags(qrvmediatypes::RenderQuality quality) {
    const int filter = quality < qrvmediatypes::kRenderQuality_High ? SWS_BILINEAR : SWS_BICUBIC;
    // Accurate rounding and full horizontal chroma resolution, on the input and the output side,
    // cost speed but avoid rounding drift and coarse colour edges.
    return filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
}

std::pair<int, int> ChromaPosition(const PictureView& view) {
    if (!IsSubsampledLayout(view.layout)) return {kChromaPositionUnset, kChromaPositionUnset};
    const int horizontal = view.centredChroma ? kChromaBetweenSamples : kChromaOnFirstSample;
    // A 4:2:0 chroma row lies midway between two luma rows, hence 128 of 256. The 4:2:2 layouts
    // have a chroma row for each luma row, so theirs is 0.
    const int vertical =
        view.layout == SampleLayout::kPlanar420 ? kChromaBetweenSamples : kChromaOnFirstSample;
    return {horizontal, vertical};
}

ContextKey KeyFor(const PictureView& src, const PictureView& dst,
                  qrvmediatypes::RenderQuality quality) {
    const auto [srcH, srcV] = ChromaPosition(src);
    const auto [dstH, dstV] = ChromaPosition(dst);
    // RGB is always full range.
    return {SwsFormatOf(src.layout),
            SwsFormatOf(dst.layout),
            src.width,
            src.height,
            dst.width,
            dst.height,
            ScalingFlags(quality),
            srcH,
            srcV,
            dstH,
            dstV,
            src.coding.standard,
            !src.coding.yuv || !src.coding.videoRange,
            dst.coding.standard,
            !dst.coding.yuv || !dst.coding.videoRange};
}

int SwsColourSpaceOf(qrvmediatypes::ColourStandard standard) {
    // BT.601 leaves the switch for the return below, which also catches a value outside the
    // enumeration.
    switch (standard) {
        case qrvmediatypes::ColourStandard::kBT709:
            return SWS_CS_ITU709;
        case qrvmediatypes::ColourStandard::kBT2020NonConstant:
            return SWS_CS_BT2020;
        case qrvmediatypes::ColourStandard::kBT601:
            break;
    }
    return SWS_CS_ITU601;
}

// The order matters: sizes, formats, flags and siting are set as options first, because
// sws_init_context builds its scaler from them; the matrices follow on the initialised context.
// The smart pointer frees a half-made context on each early return.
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
    // The two nulls mean no extra source or destination filter.
    if (sws_init_context(context.get(), nullptr, nullptr) < 0) return nullptr;
    const int* srcMatrix = sws_getCoefficients(SwsColourSpaceOf(key.srcStandard));
    const int* dstMatrix = sws_getCoefficients(SwsColourSpaceOf(key.dstStandard));
    // Contrast and saturation are 16.16 fixed point, so 65536 is 1.0; with brightness 0 the
    // picture is not adjusted.
    constexpr int kUnity = 1 << 16;
    sws_setColorspaceDetails(context.get(), srcMatrix, key.srcFull, dstMatrix, key.dstFull, 0,
                             kUnity, kUnity);
    return context;
}

// A few recent contexts per thread: field-by-field copies and streams of
// equal frames ask for the same one again.
SwsContext* CachedContext(const ContextKey& key) {
    constexpr std::size_t kCachedContexts = 8;
    // A context holds working state that two threads may not use at once; one cache per thread
    // avoids a lock. The contexts are freed when the thread ends.
    thread_local std::vector<std::pair<ContextKey, ContextPtr>> cache;
    for (auto& [cachedKey, context] : cache)
        if (cachedKey == key) return context.get();
    // Made before anything is evicted, so a refused key leaves the cache as it was.
    ContextPtr context = CreateContext(key);
    if (!context) return nullptr;
    // The entry added first goes, even if it was used a moment ago: a hit does not move an entry.
    if (cache.size() == kCachedContexts) cache.erase(cache.begin());
    cache.emplace_back(key, std::move(context));
    // The cache keeps ownership. The pointer holds until a later miss on this thread evicts its
    // entry, so callers use it at once and do not store it.
    return cache.back().second.get();
}

}  // namespace

std::int32_t ScaleWithSwscale(const PictureView& src, const PictureView& dst,
                              qrvmediatypes::RenderQuality quality) {
    SwsContext* context = CachedContext(KeyFor(src, dst, quality));
    if (!context) return FK::kResultFailure;
    // libswscale takes four planes a side; those beyond planeCount stay null with stride 0.
    const std::uint8_t* srcPlanes[4] = {};
    int srcStrides[4] = {};
    std::uint8_t* dstPlanes[4] = {};
    int dstStrides[4] = {};
    for (int i = 0; i < src.planeCount; ++i) {
        srcPlanes[i] = src.planes[i].top;
        // A negative stride works because top is the first picture row: bottom-up rows are walked
        // backwards through memory.
        srcStrides[i] = static_cast<int>(src.planes[i].stride);
    }
    for (int i = 0; i < dst.planeCount; ++i) {
        dstPlanes[i] = dst.planes[i].top;
        dstStrides[i] = static_cast<int>(dst.planes[i].stride);
    }
    // The whole source goes in as one slice from row 0, so a complete run returns the full
    // destination height; any other count is a failure.
    const int rows =
        sws_scale(context, srcPlanes, srcStrides, 0, src.height, dstPlanes, dstStrides);
    return rows == dst.height ? FK::kResultOK : FK::kResultFailure;
}

}  // namespace PX
