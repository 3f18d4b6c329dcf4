// Texture uploads of host frames, as the layout table describes them.
#include "display/HostFrameTextures.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "FK/FrameInterfaces.h"
#include "PX/RCPixelFormat.h"
#include "RC/RasterCore.h"
#include "ZL/Exception.h"
#include "display/FieldSelection.h"
#include "display/FrameLayouts.h"
#include "display/PipelineResult.h"
#include "display/TextureUpload.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

// The stored rows of one plane: its first row and the step to the next.
struct Rows {
    // Points into the frame's own pixels and owns nothing, so the frame must outlive the upload.
    const unsigned char* start = nullptr;
    // Kept in 64 bits so that doubling the step or multiplying it by a row count does not
    // overflow.
    std::int64_t rowBytes = 0;

    Rows Skip(int rows) const { return {start + rows * rowBytes, rowBytes}; }
    Rows Select(const RowSpan& span) const {
        return {Skip(span.first).start, rowBytes * span.step};
    }
};

// Asks the frame for another of its interfaces and throws when it has none, so callers can use the
// answer without testing it.
template <typename Interface>
ZL::InterfaceRef<Interface> Require(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    ZL::InterfaceRef<Interface> answer(frame);
    if (!answer) throw ZL::NullInterfaceException();
    return answer;
}

std::optional<std::array<Rows, 3>> RasterPlanes(void* pixels, PixelFormat format, int width,
                                                int height) {
    std::array<void*, 3> planes{};
    std::array<std::int32_t, 3> rowBytes{};
    if (RC_GetPlanarBuffers(pixels, PX::BEPixelFormatToRCPixelFormat(format), width, height,
                            planes.data(), rowBytes.data()) < 0)
        return std::nullopt;
    std::array<Rows, 3> rows;
    for (int i = 0; i < 3; ++i) {
        if (!planes[i]) return std::nullopt;
        rows[i] = {static_cast<const unsigned char*>(planes[i]), rowBytes[i]};
    }
    return rows;
}

// The frame's planes by the layout's source; empty when the frame has no
// picture or its pixels cannot be found.
std::optional<std::array<Rows, 3>> PlanesOf(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                            const FrameLayout& layout) {
    void* pixels = Require<FK::IHostPixelBuffer>(frame)->GetPixels();
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    std::int32_t rowBytes = 0;
    if (layout.source == PixelSource::kRows)
        rowBytes = Require<FK::IPixelBufferLayout>(frame)->GetRowBytes();
    if (!pixels || bounds.Width() <= 0 || bounds.Height() <= 0) return std::nullopt;
    if (layout.source == PixelSource::kRasterPlanes)
        return RasterPlanes(pixels, frame->GetPixelFormat(), bounds.Width(), bounds.Height());
    std::array<Rows, 3> planes{};
    planes[0] = {static_cast<const unsigned char*>(pixels), rowBytes};
    for (int plane = 1; plane < PlaneCount(layout); ++plane)
        planes[plane] = planes[plane - 1].Skip(StoredPlaneRows(layout, plane - 1, bounds.Height()));
    return planes;
}

constexpr int kPairBytes = 4;
constexpr int kPixelBytes = 2;
constexpr unsigned char kZeroChroma = 128;

// Where a pair's samples lie among its four bytes.
struct PairOrder {
    int firstLuma, u, secondLuma, v;
};
constexpr PairOrder kUYVYOrder{1, 0, 3, 2};
constexpr PairOrder kYUYVOrder{0, 1, 2, 3};

// count rows of a packed 4:2:2 picture width pixels (pairs pairs) wide,
// copied into rows of whole pairs in memory: an odd width stored in exactly two bytes
// a pixel ends each row with half a pair (its first luma and U), which is
// completed with the V of the pair before (zero chroma when there is
// none) and its own luma as the second.
Rows WholePairRows(const Rows& rows, int width, int pairs, int count, PairOrder order,
                   std::vector<unsigned char>& memory) {
    const std::size_t rowBytes = static_cast<std::size_t>(pairs) * kPairBytes;
    memory.resize(rowBytes * static_cast<std::size_t>(count));
    const std::size_t stored = static_cast<std::size_t>(width) * kPixelBytes;
    for (int y = 0; y < count; ++y) {
        const unsigned char* from = rows.start + y * rows.rowBytes;
        unsigned char* to = memory.data() + rowBytes * static_cast<std::size_t>(y);
        std::copy(from, from + stored, to);
        if (width % 2 == 0) continue;
        unsigned char* last = to + (pairs - 1) * kPairBytes;
        last[order.v] = pairs > 1 ? last[order.v - kPairBytes] : kZeroChroma;
        last[order.secondLuma] = last[order.firstLuma];
    }
    return {memory.data(), static_cast<std::int64_t>(rowBytes)};
}

// The rows a pair-texel upload takes, of a packed 4:2:2 frame whose stored
// rows are storedRowBytes long: the selected rows themselves when they
// hold whole pairs and their step is a whole number of pairs, else a copy
// into whole pairs when pairRows is given and every pixel is stored.
std::optional<Rows> PairRows(const Rows& rows, std::int64_t storedRowBytes, int width, int pairs,
                             int count, PixelFormat format, std::vector<unsigned char>* pairRows) {
    const std::int64_t whole = static_cast<std::int64_t>(pairs) * kPairBytes;
    if (rows.rowBytes % kPairBytes == 0 && storedRowBytes >= whole) return rows;
    if (!pairRows || storedRowBytes < static_cast<std::int64_t>(width) * kPixelBytes)
        return std::nullopt;
    const bool uyvy = format.layout == qrvmediatypes::kPixelFormat_UYVY_422_8u.layout;
    return WholePairRows(rows, width, pairs, count, uyvy ? kUYVYOrder : kYUYVOrder, *pairRows);
}

}  // namespace

void RequireHostFrameInterfaces(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    if (!frame) throw ZL::NullInterfaceException();
    Require<FK::IHostPixelBuffer>(frame);
    const FrameLayout* layout = FindFrameLayout(frame->GetPixelFormat());
    if (!layout || layout->source == PixelSource::kRows) Require<FK::IPixelBufferLayout>(frame);
}

std::int32_t ListHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame, int fieldDisplay,
                                   std::vector<unsigned char>* pairRows, HostTextures& list) {
    if (!frame) throw ZL::NullInterfaceException();
    const FrameLayout* layout = FindFrameLayout(frame->GetPixelFormat());
    if (!layout) {
        Require<FK::IHostPixelBuffer>(frame);
        Require<FK::IPixelBufferLayout>(frame);
        return kPipelineFailure;
    }
    const auto planes = PlanesOf(frame, *layout);
    if (!planes) return kPipelineFailure;
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const std::optional<int> shown = SelectedField(frame->GetFieldType(), fieldDisplay);
    // A frame of one row has no lower field: its one row is shown.
    const int field = bounds.Height() < 2 ? kUpperField : shown.value_or(kUpperField);
    const TextureSet& set = shown ? layout->field : layout->picture;
    list = HostTextures();
    list.layout = layout;
    list.set = &set;
    for (const TextureRule& rule : set.textures) {
        const Rows& plane = (*planes)[rule.plane];
        const int width = bounds.Width(), columns = rule.columns.Of(width);
        const RowSpan span =
            SelectRows(rule.rows, rule.planeRows.Of(bounds.Height()), field, layout->order);
        std::optional<Rows> rows = plane.Select(span);
        if (layout->texelPerPair) {
            rows = PairRows(*rows, plane.rowBytes, width, columns, span.count,
                            frame->GetPixelFormat(), pairRows);
        }
        if (!rows) return kPipelineFailure;
        list.textures[list.count++] = {rows->start, rows->rowBytes, columns,
                                       span.count,  rule.format,    rule.type};
    }
    return kPipelineSuccess;
}

std::int32_t UploadHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     int fieldDisplay, DrawState& state,
                                     const TextureTargets& targets) {
    HostTextures list;
    const std::int32_t listed = ListHostFrameTextures(frame, fieldDisplay, targets.pairRows, list);
    if (listed < 0) return listed;
    // Frames of one texture take it from the single-texture pool, frames of
    // several from the plane pool.
    const TextureSource& source = list.count > 1 ? targets.planes : targets.packed;
    state.textureSet = list.set;
    for (int i = 0; i < list.count; ++i) {
        const HostTexture& texture = list.textures[i];
        const UploadSource pixels{nullptr, texture.start, texture.rowBytes};
        const std::int32_t result =
            UploadTexture(state, targets.device, targets.context, source, pixels,
                          ZL::ParamRect<CRect>(0, 0, texture.width, texture.height), texture.format,
                          texture.type);
        if (result < 0) return result;
    }
    return kPipelineSuccess;
}

}  // namespace LP
