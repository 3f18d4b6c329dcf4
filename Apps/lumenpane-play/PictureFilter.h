// What is done to a stream's pictures before they are handed over (turned
// by the display matrix, tone-mapped, converted to BT.709 by their colour
// tags), and a source that does it with FFmpeg's filters.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <memory>
#include <optional>
#include <string>

#include "FrameSource.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace play {

// The facts of a stream that decide its filters.
struct PictureFacts {
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int height = 0;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
    // Quarter turns clockwise (0, 90, 180, 270) the display matrix asks for,
    // and whether it mirrors the turned picture left to right.
    int clockwise = 0;
    bool mirrored = false;
};

// The tone curve HDR pictures are mapped with: linear below its knee, so
// mid-tones and shadows keep their level, and applied to the largest of
// R, G and B with the others scaled alike (desat=0), so hues stay.
inline constexpr const char* kToneCurve = "mobius";

struct FilterPlan {
    // A libavfilter graph description ("transpose=clock,zscale=..."), empty
    // when pictures pass as decoded.
    std::string graph;
    // What the stream is in colour ("BT.2020 PQ"), empty when it is SDR
    // BT.709 or BT.601 as the library shows it.
    std::string colour;
    // What is done to the pictures ("turned 90° clockwise, tone-mapped to
    // BT.709 SDR (mobius)"), empty when nothing is.
    std::string done;
    // Where the filtered pictures' 4:2:0 chroma lies when the filters move
    // it (a quarter turn puts the chroma of a left siting between two
    // columns, which the filters do not tag); unspecified: as tagged.
    AVChromaLocation siting = AVCHROMA_LOC_UNSPECIFIED;
};

// The filters for pictures with facts. HDR (PQ or HLG transfer) is
// tone-mapped to SDR BT.709; BT.2020 primaries are gamut-mapped to BT.709 by
// clipping; other transfers, primaries and matrices FFmpeg's zscale knows
// and the library does not draw are converted to BT.709 by their tags.
// Untagged facts are read as the library reads them (BT.709 from 720 lines,
// BT.601 below).
FilterPlan PlanPictureFilters(const PictureFacts& facts);

// The facts of a decoded picture, with the display matrix's turn.
PictureFacts FactsOf(const AVFrame& picture, int clockwise, bool mirrored);

// The pictures of another source through a filter graph.
class FilteredSource : public FrameSource {
public:
    // Feeds first (the inner source's first picture, already read) through
    // plan's graph and replaces it with the first filtered picture; every
    // picture takes plan's siting when it has one. Null with error set when
    // the graph cannot be built or yields no picture.
    static std::unique_ptr<FilteredSource> Make(std::unique_ptr<FrameSource> inner,
                                                const FilterPlan& plan, FramePtr& first,
                                                std::string& error);
    ~FilteredSource() override;

    AVRational FrameRate() const override { return mInner->FrameRate(); }
    AVRational TimeBase() const override { return mInner->TimeBase(); }
    std::int64_t StartTimestamp() const override { return mInner->StartTimestamp(); }
    std::optional<double> Duration() const override { return mInner->Duration(); }
    // Seeks the inner source and starts the filters afresh.
    bool Seek(std::int64_t timestamp) override;
    // Rewinds the inner source and starts the filters afresh.
    bool Rewind() override;
    int Width() const override { return mWidth; }
    int Height() const override { return mHeight; }
    ReadStatus Read(FramePtr& frame) override;
    std::string ErrorText() const override;
    std::string Name() const override { return mInner->Name(); }
    std::string Details() const override { return mInner->Details(); }
    std::string DamageSummary() const override { return mInner->DamageSummary(); }

private:
    explicit FilteredSource(std::unique_ptr<FrameSource> inner) : mInner(std::move(inner)) {}
    bool Build(const AVFrame& first);
    // A new graph for the pictures after a seek.
    bool Restart();
    // Pushes the inner source's next picture (or the end) into the graph.
    ReadStatus Feed();

    std::unique_ptr<FrameSource> mInner;
    std::string mDescription;
    AVChromaLocation mSiting = AVCHROMA_LOC_UNSPECIFIED;
    // What the graph's input was built for.
    FramePtr mShape = MakeFrame();
    AVFilterGraph* mGraph = nullptr;
    AVFilterContext* mInput = nullptr;
    AVFilterContext* mOutput = nullptr;
    FramePtr mDecoded = MakeFrame();
    int mWidth = 0;
    int mHeight = 0;
    bool mInnerEnded = false;
    ReadStatus mInnerStatus = ReadStatus::kEnd;
    std::string mError;
};

}  // namespace play
