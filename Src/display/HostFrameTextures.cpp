// Texture uploads of host frames: packed, planar and single-field.
#include "display/HostFrameTextures.h"

#include <array>
#include <optional>

#include "FK/FrameInterfaces.h"
#include "PX/RCPixelFormat.h"
#include "RC/RasterCore.h"
#include "ZL/Exception.h"
#include "display/FieldSelection.h"
#include "display/PipelineResult.h"
#include "display/TextureFormats.h"
#include "display/TextureUpload.h"
#include "qrvmediatypes/PixelFormatFlags.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

// The rows of one texture: its first stored row and the step to the next.
struct Rows {
    const unsigned char* start = nullptr;
    std::int64_t rowBytes = 0;

    Rows Skip(int rows) const { return {start + rows * rowBytes, rowBytes}; }
    Rows EveryOther() const { return {start, rowBytes * 2}; }
};

template <typename Interface>
ZL::InterfaceRef<Interface> Require(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    ZL::InterfaceRef<Interface> answer(frame);
    if (!answer) throw ZL::NullInterfaceException();
    return answer;
}

std::optional<std::array<Rows, 3>> PlanesOf(void* pixels, PixelFormat format, int width,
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

// The frame's rows as the chosen field shows them: every other stored row,
// from the first one of the field.
Rows FieldRows(Rows rows, int field, bool bottomUp) {
    const bool startsOneLater = (field == kUpperField) == bottomUp;
    return (startsOneLater ? rows.Skip(1) : rows).EveryOther();
}

// Appends a texture of rows to the list.
void Add(HostTextures& list, Rows rows, int width, int height, GLenum format) {
    list.textures[list.count++] = {rows.start, rows.rowBytes, width, height, format};
}

void ListPlanar(HostTextures& list, std::array<Rows, 3> planes, PixelFormat format, int width,
                int height) {
    Add(list, planes[0], width, height, GL_LUMINANCE);
    if (!qrvmediatypes::IsFieldPicture(format)) {
        for (int plane = 1; plane < 3; ++plane)
            Add(list, planes[plane], width / 2, height / 2, GL_LUMINANCE);
        return;
    }
    // Even chroma rows belong to the first field, odd ones to the second.
    const Rows fieldChroma[] = {planes[1].EveryOther(), planes[2].EveryOther(),
                                planes[1].Skip(1).EveryOther(), planes[2].Skip(1).EveryOther()};
    for (const Rows& rows : fieldChroma) Add(list, rows, width / 2, height / 4, GL_LUMINANCE);
}

}  // namespace

void RequireHostFrameInterfaces(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    if (!frame) throw ZL::NullInterfaceException();
    Require<FK::IHostPixelBuffer>(frame);
    if (!qrvmediatypes::IsPlanar420(frame->GetPixelFormat()))
        Require<FK::IPixelBufferLayout>(frame);
}

std::int32_t ListHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame, int fieldDisplay,
                                   HostTextures& list) {
    if (!frame) throw ZL::NullInterfaceException();
    void* pixels = Require<FK::IHostPixelBuffer>(frame)->GetPixels();
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const PixelFormat format = frame->GetPixelFormat();
    const int width = bounds.Width();
    int height = bounds.Height();
    const bool planar = qrvmediatypes::IsPlanar420(format);

    std::array<Rows, 3> planes{};
    if (planar) {
        if (!pixels || width <= 0 || height <= 0) return kPipelineFailure;
        const auto found = PlanesOf(pixels, format, width, height);
        if (!found) return kPipelineFailure;
        planes = *found;
    } else {
        const std::int32_t rowBytes = Require<FK::IPixelBufferLayout>(frame)->GetRowBytes();
        if (!pixels || width <= 0 || height <= 0) return kPipelineFailure;
        planes[0] = {static_cast<const unsigned char*>(pixels), rowBytes};
    }

    if (const auto field = SelectedField(frame->GetFieldType(), fieldDisplay)) {
        height /= 2;
        const bool bottomUp = qrvmediatypes::IsPacked444BottomUp(format);
        for (Rows& rows : planes) rows = FieldRows(rows, *field, bottomUp);
    }

    list = HostTextures();
    list.planar = planar;
    if (planar) {
        ListPlanar(list, planes, format, width, height);
    } else if (qrvmediatypes::IsPacked422(format)) {
        Add(list, planes[0], Packed422RowPairs(width), height, GL_BGRA);
    } else if (qrvmediatypes::IsPacked444BottomUp(format)) {
        Add(list, planes[0], width, height, GL_BGRA);
    } else {
        return kPipelineFailure;
    }
    return 0;
}

std::int32_t UploadHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     int fieldDisplay, DrawState& state,
                                     const TextureTargets& targets) {
    HostTextures list;
    std::int32_t result = ListHostFrameTextures(frame, fieldDisplay, list);
    const TextureSource& source = list.planar ? targets.planes : targets.packed;
    for (int i = 0; i < list.count && result >= 0; ++i) {
        const HostTexture& texture = list.textures[i];
        const UploadSource pixels{nullptr, texture.start, texture.rowBytes};
        result = UploadTexture(state, targets.device, targets.context, source, pixels,
                               ZL::ParamRect<CRect>(0, 0, texture.width, texture.height),
                               texture.format, GL_UNSIGNED_BYTE);
    }
    return result;
}

}  // namespace LP
