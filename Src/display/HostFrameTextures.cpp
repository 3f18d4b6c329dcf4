// Texture uploads of host frames, as the layout table describes them.
#include "display/HostFrameTextures.h"

#include <array>
#include <optional>

#include "FK/FrameInterfaces.h"
#include "PX/RCPixelFormat.h"
#include "RC/RasterCore.h"
#include "ZL/Exception.h"
#include "display/FieldSelection.h"
#include "display/FrameLayouts.h"
#include "display/PipelineResult.h"
#include "display/TextureUpload.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

// The stored rows of one plane: its first row and the step to the next.
struct Rows {
    const unsigned char* start = nullptr;
    std::int64_t rowBytes = 0;

    Rows Select(const RowSpan& span) const {
        return {start + span.first * rowBytes, rowBytes * span.step};
    }
};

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
    for (int plane = 1; plane < PlaneCount(layout); ++plane) {
        const int above = StoredPlaneRows(layout, plane - 1, bounds.Height());
        planes[plane] = planes[plane - 1].Select({above, 1, 0});
        planes[plane].rowBytes = rowBytes;
    }
    return planes;
}

std::int32_t UploadRule(const TextureRule& rule, const Rows& plane, int width, int height,
                        int field, StorageOrder order, DrawState& state,
                        const TextureTargets& targets, const TextureSource& source) {
    const RowSpan span = SelectRows(rule.rows, rule.planeRows.Of(height), field, order);
    const Rows rows = plane.Select(span);
    const UploadSource pixels{nullptr, rows.start, rows.rowBytes};
    return UploadTexture(state, targets.device, targets.context, source, pixels,
                         ZL::ParamRect<CRect>(0, 0, rule.columns.Of(width), span.count),
                         rule.format, rule.type);
}

}  // namespace

void RequireHostFrameInterfaces(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    if (!frame) throw ZL::NullInterfaceException();
    Require<FK::IHostPixelBuffer>(frame);
    const FrameLayout* layout = FindFrameLayout(frame->GetPixelFormat());
    if (!layout || layout->source == PixelSource::kRows) Require<FK::IPixelBufferLayout>(frame);
}

std::int32_t UploadHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     int fieldDisplay, DrawState& state,
                                     const TextureTargets& targets) {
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
    const TextureSource& source =
        layout->source == PixelSource::kRasterPlanes ? targets.planes : targets.packed;
    state.textureSet = &set;
    for (const TextureRule& rule : set.textures) {
        const std::int32_t result =
            UploadRule(rule, (*planes)[rule.plane], bounds.Width(), bounds.Height(), field,
                       layout->order, state, targets, source);
        if (result < 0) return result;
    }
    return kPipelineSuccess;
}

}  // namespace LP
