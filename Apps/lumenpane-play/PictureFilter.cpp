// PictureFilter: the choice of a stream's filters and the libavfilter graph
// that runs them.
#include "PictureFilter.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <vector>

namespace play {
namespace {

// Pictures this tall or taller are HD: untagged, they are BT.709.
constexpr int kFirstHDHeight = 720;
// The light level SDR white is given in linear light, in cd/m².
constexpr int kNominalPeak = 100;

// PQ and HLG. PlanColour asks this first, because these two go through tone mapping and neither of
// the transfer lists below holds them.
bool IsHDR(AVColorTransferCharacteristic transfer) {
    return transfer == AVCOL_TRC_SMPTE2084 || transfer == AVCOL_TRC_ARIB_STD_B67;
}

// Transfers shown as they are: the BT.709 curve and those equal to it in
// the picture's range of levels.
bool IsShownTransfer(AVColorTransferCharacteristic transfer) {
    switch (transfer) {
        case AVCOL_TRC_UNSPECIFIED:
        case AVCOL_TRC_RESERVED0:
        case AVCOL_TRC_RESERVED:
        case AVCOL_TRC_BT709:
        case AVCOL_TRC_SMPTE170M:
        case AVCOL_TRC_BT2020_10:
        case AVCOL_TRC_BT2020_12:
            return true;
        default:
            return false;
    }
}

// Transfers zscale converts from.
bool IsConvertibleTransfer(AVColorTransferCharacteristic transfer) {
    // A transfer that is neither here, nor shown as it is, nor HDR gets no conversion of its own;
    // PlanColour only names it in the plan's colour text.
    switch (transfer) {
        case AVCOL_TRC_GAMMA22:
        case AVCOL_TRC_GAMMA28:
        case AVCOL_TRC_LINEAR:
        case AVCOL_TRC_LOG:
        case AVCOL_TRC_LOG_SQRT:
        case AVCOL_TRC_IEC61966_2_4:
        case AVCOL_TRC_IEC61966_2_1:
            return true;
        default:
            return false;
    }
}

// Primaries shown as they are: BT.709's, and the standard-definition ones
// that video is shown with unconverted.
bool IsShownPrimaries(AVColorPrimaries primaries) {
    switch (primaries) {
        case AVCOL_PRI_UNSPECIFIED:
        case AVCOL_PRI_RESERVED0:
        case AVCOL_PRI_RESERVED:
        case AVCOL_PRI_BT709:
        case AVCOL_PRI_BT470BG:
        case AVCOL_PRI_SMPTE170M:
        case AVCOL_PRI_SMPTE240M:
            return true;
        default:
            return false;
    }
}

// Matrices the player draws or converts with libswscale.
bool IsShownMatrix(AVColorSpace matrix) {
    // The BT.2020 matrices fall to the default, so a BT.2020 stream is converted even when its
    // transfer is an SDR one.
    switch (matrix) {
        case AVCOL_SPC_UNSPECIFIED:
        case AVCOL_SPC_RESERVED:
        case AVCOL_SPC_RGB:
        case AVCOL_SPC_BT709:
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
        case AVCOL_SPC_FCC:
        case AVCOL_SPC_SMPTE240M:
            return true;
        default:
            return false;
    }
}

// libavutil's name functions return null for values they do not know, and a std::string must not
// be built from null.
std::string Name(const char* name) {
    return name ? name : "unknown";
}

// zscale's description of the input, every tag resolved: its own reading
// of frame properties knows no "unspecified".
std::string InputTags(const PictureFacts& facts) {
    const bool hd = facts.height >= kFirstHDHeight;
    const AVColorPrimaries primaries = IsShownPrimaries(facts.primaries) && facts.primaries <= 2
                                           ? (hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M)
                                           : facts.primaries;
    // The values up to AVCOL_TRC_RESERVED are the two reserved ones, BT.709 itself and
    // unspecified, so all of them can be read as BT.709.
    const AVColorTransferCharacteristic transfer =
        facts.transfer <= AVCOL_TRC_RESERVED ? AVCOL_TRC_BT709 : facts.transfer;
    const AVColorSpace matrix =
        facts.matrix == AVCOL_SPC_UNSPECIFIED || facts.matrix == AVCOL_SPC_RESERVED
            ? (hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M)
            : facts.matrix;
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(facts.format);
    // RGB pictures have no luma matrix and are taken as full range whatever their tags say; for
    // the rest only the JPEG range tag means full, and an untagged range is limited.
    const bool rgb = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_RGB);
    const bool full = rgb || facts.range == AVCOL_RANGE_JPEG;
    // A limited-range BT.2020 PQ picture with the non-constant-luminance matrix gives
    // "zscale=pin=9:tin=16:min=9:rin=limited". The text has no closing comma, as PlanColour
    // appends further options to this same filter.
    return "zscale=pin=" + std::to_string(primaries) + ":tin=" + std::to_string(transfer) +
           ":min=" + std::to_string(rgb ? AVCOL_SPC_RGB : matrix) +
           ":rin=" + (full ? "full" : "limited");
}

// The 8-bit format of the source's family the converted pictures take.
std::string OutputFormat(AVPixelFormat format) {
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (!descriptor) return "yuv420p";
    const bool alpha = descriptor->flags & AV_PIX_FMT_FLAG_ALPHA;
    if (descriptor->flags & AV_PIX_FMT_FLAG_RGB) return alpha ? "gbrap" : "gbrp";
    // The shifts are log2 of the chroma subsampling: 1 and 1 is 4:2:0, 1 across only is 4:2:2.
    // Other layouts, such as 4:1:1 (2 and 0) or grey, take 4:4:4, which loses no chroma
    // resolution.
    if (descriptor->log2_chroma_w == 1 && descriptor->log2_chroma_h == 1)
        return alpha ? "yuva420p" : "yuv420p";
    if (descriptor->log2_chroma_w == 1) return alpha ? "yuva422p" : "yuv422p";
    return alpha ? "yuva444p" : "yuv444p";
}

// The filters that show a picture turned clockwise and then mirrored left
// to right; a mirror after a turn is one flip or transpose of its own.
std::string TurnFilters(int clockwise, bool mirrored) {
    switch (clockwise) {
        case 90:
            // A clockwise turn takes the top left corner to the top right and the mirror brings it
            // back, so rows simply become columns: the plain transpose, which FFmpeg calls
            // cclock_flip.
            return mirrored ? "transpose=cclock_flip" : "transpose=clock";
        case 180:
            return mirrored ? "vflip" : "hflip,vflip";
        case 270:
            return mirrored ? "transpose=clock_flip" : "transpose=cclock";
        default:
            return mirrored ? "hflip" : "";
    }
}

// The filters that turn the picture, and what they do.
void PlanTurn(const PictureFacts& facts, FilterPlan& plan, std::vector<std::string>& filters,
              std::vector<std::string>& done) {
    if (const std::string turn = TurnFilters(facts.clockwise, facts.mirrored); !turn.empty())
        filters.push_back(turn);
    // Make copies this siting into the source, and Read then stamps it on the pictures that leave
    // the graph.
    if (facts.clockwise == 90 || facts.clockwise == 270) plan.siting = AVCHROMA_LOC_CENTER;
    if (facts.clockwise != 0)
        done.push_back("turned " + std::to_string(facts.clockwise) + "° clockwise");
    if (facts.mirrored) done.push_back("mirrored");
}

// Adds at most one chain to filters, with its description in done. HDR returns early with the
// tone-mapping chain; otherwise transfer, primaries and matrix are judged separately, and one that
// needs converting is enough to add the BT.709 chain.
void PlanColour(const PictureFacts& facts, FilterPlan& plan, std::vector<std::string>& filters,
                std::vector<std::string>& done) {
    const std::string primaries = Name(av_color_primaries_name(facts.primaries));
    const std::string transfer = Name(av_color_transfer_name(facts.transfer));
    // Shared tail of both chains. It starts with a comma because it follows a zscale or tonemap
    // filter whose options are already written.
    const std::string output = ",zscale=t=709:m=709:r=limited,format=" + OutputFormat(facts.format);
    if (IsHDR(facts.transfer)) {
        const char* curve = facts.transfer == AVCOL_TRC_SMPTE2084 ? "PQ" : "HLG";
        plan.colour = (facts.primaries == AVCOL_PRI_BT2020 ? "BT.2020 " : primaries + " ") + curve;
        // Primaries and tone curve have to be worked out in linear light, and tonemap takes float
        // RGB, hence the linear step and gbrpf32le first. With npl=100, a PQ level of 1000 cd/m²
        // becomes 10.0, which the curve brings down towards 1.0 before the tail applies the BT.709
        // transfer.
        filters.push_back(InputTags(facts) + ":t=linear:npl=" + std::to_string(kNominalPeak) +
                          ",format=gbrpf32le,zscale=p=709,tonemap=tonemap=" + kToneCurve +
                          ":desat=0" + output);
        done.push_back(std::string("tone-mapped to BT.709 SDR (") + kToneCurve + ")");
        return;
    }
    const bool transferConverted = IsConvertibleTransfer(facts.transfer);
    const bool primariesConverted = !IsShownPrimaries(facts.primaries);
    const bool matrixConverted = !IsShownMatrix(facts.matrix);
    if (!IsShownTransfer(facts.transfer) && !transferConverted)
        plan.colour =
            "transfer " + transfer + " (shown as BT.709, which zscale cannot convert it to)";
    // A transfer that can be neither shown nor converted does not by itself add a filter, but its
    // note in plan.colour stays.
    if (!transferConverted && !primariesConverted && !matrixConverted) return;
    std::vector<std::string> what;
    if (primariesConverted) what.push_back(primaries + " primaries");
    if (transferConverted) what.push_back(transfer + " transfer");
    if (matrixConverted) what.push_back(Name(av_color_space_name(facts.matrix)) + " matrix");
    // Appends to a transfer note set above, if there is one. An SDR BT.2020 stream reads "bt2020
    // primaries, bt2020nc matrix".
    for (const std::string& part : what) plan.colour += (plan.colour.empty() ? "" : ", ") + part;
    filters.push_back(InputTags(facts) + ":p=709" + output);
    // BT.2020 primaries are not among the shown ones, so reaching this line with them means they
    // were converted.
    done.push_back(facts.primaries == AVCOL_PRI_BT2020 ? "gamut-mapped to BT.709 (clipped)"
                                                       : "converted to BT.709 by its tags");
}

}  // namespace

// The colour tags are taken from the decoded picture; the turn comes from the caller, who has read
// the display matrix.
PictureFacts FactsOf(const AVFrame& picture, int clockwise, bool mirrored) {
    PictureFacts facts;
    facts.format = static_cast<AVPixelFormat>(picture.format);
    facts.height = picture.height;
    facts.primaries = picture.color_primaries;
    facts.transfer = picture.color_trc;
    facts.matrix = picture.colorspace;
    facts.range = picture.color_range;
    facts.clockwise = clockwise;
    facts.mirrored = mirrored;
    return facts;
}

FilterPlan PlanPictureFilters(const PictureFacts& facts) {
    FilterPlan plan;
    std::vector<std::string> filters, done;
    // Colour goes before the turn, in the graph and in the text alike: an HDR stream on its side
    // gives "zscale=...,transpose=clock" and "tone-mapped to BT.709 SDR (mobius), turned 90°
    // clockwise".
    PlanColour(facts, plan, filters, done);
    PlanTurn(facts, plan, filters, done);
    for (const std::string& filter : filters)
        plan.graph += (plan.graph.empty() ? "" : ",") + filter;
    for (const std::string& part : done) plan.done += (plan.done.empty() ? "" : ", ") + part;
    return plan;
}

std::unique_ptr<FilteredSource> FilteredSource::Make(std::unique_ptr<FrameSource> inner,
                                                     const FilterPlan& plan, FramePtr& first,
                                                     std::string& error) {
    const std::string& graph = plan.graph;
    // The constructor is private, so std::make_unique cannot be used here. The source owns inner
    // from now on, and a failure below destroys both.
    std::unique_ptr<FilteredSource> source(new FilteredSource(std::move(inner)));
    const std::string name = source->Name();
    source->mDescription = graph;
    source->mSiting = plan.siting;
    // The order matters: mShape keeps a reference to the first picture so that Restart can build
    // the same input later, the graph must exist before it is fed, and KEEP_REF leaves first valid
    // until Read clears it and fills it with the filtered picture.
    if (av_frame_ref(source->mShape.get(), first.get()) < 0 || !source->Build(*first) ||
        av_buffersrc_add_frame_flags(source->mInput, first.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0 ||
        source->Read(first) != ReadStatus::kFrame) {
        error = source->mError.empty() ? name + ": the filters \"" + graph + "\" give no picture"
                                       : source->mError;
        return nullptr;
    }
    // Taken from the filtered picture, since a quarter turn swaps the sides: 1920x1080 comes out
    // as 1080x1920.
    source->mWidth = first->width;
    source->mHeight = first->height;
    return source;
}

FilteredSource::~FilteredSource() {
    // Frees the filters as well, so mInput and mOutput need no freeing of their own; a null graph
    // is accepted.
    avfilter_graph_free(&mGraph);
}

bool FilteredSource::Seek(std::int64_t timestamp) {
    // If the inner seek fails, the graph is left as it was.
    return mInner->Seek(timestamp) && Restart();
}

bool FilteredSource::Rewind() {
    return mInner->Rewind() && Restart();
}

bool FilteredSource::Restart() {
    // A graph that has been told of the end takes no more pictures, and one in mid-stream may
    // still hold pictures from before the seek; a new graph solves both.
    avfilter_graph_free(&mGraph);
    mInnerEnded = false;
    mInnerStatus = ReadStatus::kEnd;
    return Build(*mShape);
}

// Builds buffer source, described filters and buffer sink into mGraph, for input shaped like
// first. On failure a partly built graph stays in mGraph for the destructor or the next Restart to
// free.
bool FilteredSource::Build(const AVFrame& first) {
    const std::string& description = mDescription;
    mGraph = avfilter_graph_alloc();
    if (!mGraph) return false;
    const AVRational rate = mInner->FrameRate();
    // The time base is the picture rate inverted: 30000/1001 gives 1001/30000. An unknown pixel
    // aspect of 0/1 is raised to 1/1.
    const std::string input =
        "video_size=" + std::to_string(first.width) + "x" + std::to_string(first.height) +
        ":pix_fmt=" + std::to_string(first.format) + ":time_base=" + std::to_string(rate.den) +
        "/" + std::to_string(rate.num) +
        ":pixel_aspect=" + std::to_string(std::max(1, first.sample_aspect_ratio.num)) + "/" +
        std::to_string(std::max(1, first.sample_aspect_ratio.den));
    if (avfilter_graph_create_filter(&mInput, avfilter_get_by_name("buffer"), "in", input.c_str(),
                                     nullptr, mGraph) < 0 ||
        avfilter_graph_create_filter(&mOutput, avfilter_get_by_name("buffersink"), "out", nullptr,
                                     nullptr, mGraph) < 0)
        return false;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return false;
    }
    // The names are seen from outside the description: the output of "in" feeds its open input,
    // and its open output feeds "out". They are duplicated because avfilter_inout_free frees them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = mInput;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = mOutput;
    const int parsed =
        avfilter_graph_parse_ptr(mGraph, description.c_str(), &inputs, &outputs, nullptr);
    // Parsing takes the lists by address and may leave entries in them, so both are freed whether
    // it succeeded or not.
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (parsed < 0 || avfilter_graph_config(mGraph, nullptr) < 0) {
        mError = Name() + ": FFmpeg cannot run the filters \"" + description + "\"";
        return false;
    }
    return true;
}

// kFrame here means that the graph was given something, a picture or the end, and that Read should
// ask the sink again; it does not promise a filtered picture.
ReadStatus FilteredSource::Feed() {
    if (mInnerEnded) return ReadStatus::kEnd;
    mInnerStatus = mInner->Read(mDecoded);
    if (mInnerStatus == ReadStatus::kFrame) {
        if (av_buffersrc_add_frame_flags(mInput, mDecoded.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            mError = Name() + ": the filters refused a picture";
            return ReadStatus::kError;
        }
        return ReadStatus::kFrame;
    }
    // An inner error ends the graph just as the end of the stream does: the null frame flushes the
    // pictures the filters still hold, and mInnerStatus keeps the reason for Read to return after
    // them.
    mInnerEnded = true;
    if (av_buffersrc_add_frame(mInput, nullptr) < 0) {
        mError = Name() + ": the filters cannot end the stream";
        return ReadStatus::kError;
    }
    return ReadStatus::kFrame;
}

// Pulls from the sink first and feeds the graph only when the sink has nothing, since a filter may
// need several pictures before it gives one, or give several for one.
ReadStatus FilteredSource::Read(FramePtr& frame) {
    if (!frame) frame = MakeFrame();
    for (;;) {
        // The sink overwrites the frame without releasing what it holds, so the caller's previous
        // picture has to be let go first.
        av_frame_unref(frame.get());
        const int got = av_buffersink_get_frame(mOutput, frame.get());
        if (got >= 0) {
            if (mSiting != AVCHROMA_LOC_UNSPECIFIED) frame->chroma_location = mSiting;
            return ReadStatus::kFrame;
        }
        // The sink reports the end only once Feed has pushed it, so this is the inner source's own
        // kEnd or kError, returned after the last filtered picture.
        if (got == AVERROR_EOF) return mInnerStatus;
        if (got != AVERROR(EAGAIN)) {
            mError = Name() + ": the filters failed (" + std::to_string(got) + ")";
            return ReadStatus::kError;
        }
        // Without this a sink that still asks for input after the end would keep the loop going
        // for ever.
        if (mInnerEnded) return mInnerStatus;
        if (Feed() == ReadStatus::kError) return ReadStatus::kError;
    }
}

std::string FilteredSource::ErrorText() const {
    // Failures of the filters are known only here and come first; with none noted, the inner
    // source explains its own.
    return mError.empty() ? mInner->ErrorText() : mError;
}

}  // namespace play
