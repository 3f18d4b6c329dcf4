// Implements qrvmediatypes/PixelFormatSelection.h.
#include "qrvmediatypes/PixelFormatSelection.h"

#include <algorithm>
#include <limits>

#include "qrvmediatypes/ColourStandards.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"

namespace qrvmediatypes {

namespace {

// Larger than all the other costs together, so a candidate that keeps blended alpha beats every
// one that drops it.
constexpr int kAlphaLossCost = 10000;
constexpr int kLossPerStep = 6;
constexpr int kHighQualityLossFactor = 3;
constexpr int kColourModelChangeCost = 8;
constexpr int kMatrixChangeCost = 3;
constexpr int kRangeChangeCost = 2;
constexpr int kRepackCost = 1;
constexpr int kGainPerStep = 1;
constexpr int kAlphaGainCost = 1;

bool Contains(const std::vector<PixelFormat>& formats, PixelFormat format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// Chroma samples per luma sample, as a rank: 4:4:4 2, 4:2:2 1, 4:2:0 0.
int ChromaRank(PixelFormat pf) {
    switch (static_cast<ChromaSubsampling>(GetChromaSubsampling(pf))) {
        case ChromaSubsampling::k444:
            return 2;
        case ChromaSubsampling::k422:
            return 1;
        // Takes 4:2:0 and also the code 2, which has no enumerator.
        default:
            return 0;
    }
}

// Component types are numbered from least to most precise.
int PrecisionRank(PixelFormat pf) {
    return static_cast<int>(GetComponentType(pf));
}

// Lower is nearer, and direction matters: losing a step costs far more than gaining one. Going
// from 10-bit 4:2:2 to 8-bit 4:2:0 loses two steps, so with all else equal it costs 1 + 2 · 6 =
// 13, or 1 + 2 · 6 · 3 = 37 from high quality up.
int Cost(PixelFormat from, PixelFormat to, RenderQuality quality) {
    if (from == to) return 0;
    const int precision = PrecisionRank(to) - PrecisionRank(from);
    const int chroma = ChromaRank(to) - ChromaRank(from);
    const int lostSteps = std::max(0, -precision) + std::max(0, -chroma);
    const int gainedSteps = std::max(0, precision) + std::max(0, chroma);
    const int lossFactor = quality >= kRenderQuality_High ? kHighQualityLossFactor : 1;

    int cost = kRepackCost + lostSteps * kLossPerStep * lossFactor + gainedSteps * kGainPerStep;
    if (IsBlended(from) != IsBlended(to)) cost += IsBlended(from) ? kAlphaLossCost : kAlphaGainCost;

    // Matrix and range are compared only between two YUV formats. A change of colour model pays
    // its one flat cost instead, and two RGB formats pay nothing here.
    if (IsYUV(from) != IsYUV(to)) {
        cost += kColourModelChangeCost;
    } else if (IsYUV(from)) {
        if (ColourStandardOf(from) != ColourStandardOf(to)) cost += kMatrixChangeCost;
        if (IsVideoRange(from) != IsVideoRange(to)) cost += kRangeChangeCost;
    }
    return cost;
}

}  // namespace

PixelFormat SelectNearestPixelFormat(const std::vector<PixelFormat>& sourceFormats,
                                     PixelFormat format, const std::vector<PixelFormat>& candidates,
                                     RenderQuality quality, bool useSourceFormats) {
    // An empty list returns the request unchanged, which also guarantees that front() below has an
    // element.
    if (candidates.empty() || Contains(candidates, format)) return format;
    if (useSourceFormats) {
        // The order of sourceFormats decides here; no costs are compared, so an early source
        // format wins even over a cheaper candidate.
        for (PixelFormat source : sourceFormats)
            if (Contains(candidates, source)) return source;
    }
    PixelFormat best = candidates.front();
    int bestCost = std::numeric_limits<int>::max();
    for (PixelFormat candidate : candidates) {
        const int cost = Cost(format, candidate, quality);
        // The strict comparison keeps the earliest candidate on a tie, so the order of candidates
        // matters.
        if (cost < bestCost) {
            best = candidate;
            bestCost = cost;
        }
    }
    return best;
}

PixelFormat Select4444PixelFormat(PixelFormat format, RenderQuality quality) {
    // Packed host 4:4:4 formats with a nonzero alpha code are kept whatever their precision or
    // colour model; the rest fall back to 8-bit, with alpha only when the format is blended.
    if (IsPacked444BottomUp(format)) return format;
    return IsBlended(format) ? kPixelFormat_BGRA_4444_8u : kPixelFormat_BGRX_4444_8u;
}

}  // namespace qrvmediatypes
