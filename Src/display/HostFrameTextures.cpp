// Texture uploads of host frames: packed, planar and single-field.
#include "display/HostFrameTextures.h"

#include <algorithm>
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
#include "qrvmediatypes/PixelFormats.h"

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

class Uploader {
public:
    Uploader(DrawState& state, const TextureTargets& targets, const TextureSource& source)
        : mState(state), mTargets(targets), mSource(source) {}

    std::int32_t operator()(Rows rows, int width, int height, GLenum format) {
        const UploadSource pixels{nullptr, rows.start, rows.rowBytes};
        return UploadTexture(mState, mTargets.device, mTargets.context, mSource, pixels,
                             ZL::ParamRect<CRect>(0, 0, width, height), format, GL_UNSIGNED_BYTE);
    }

private:
    DrawState& mState;
    const TextureTargets& mTargets;
    const TextureSource& mSource;
};

std::int32_t UploadPlanar(Uploader& upload, std::array<Rows, 3> planes, PixelFormat format,
                          int width, int height) {
    std::int32_t result = upload(planes[0], width, height, GL_LUMINANCE);
    if (result < 0) return result;
    if (!qrvmediatypes::IsFieldPicture(format)) {
        for (int plane = 1; plane < 3 && result >= 0; ++plane)
            result = upload(planes[plane], width / 2, height / 2, GL_LUMINANCE);
        return result;
    }
    // Even chroma rows belong to the first field, odd ones to the second.
    const Rows fieldChroma[] = {planes[1].EveryOther(), planes[2].EveryOther(),
                                planes[1].Skip(1).EveryOther(), planes[2].Skip(1).EveryOther()};
    for (const Rows& rows : fieldChroma) {
        if (result < 0) break;
        result = upload(rows, width / 2, height / 4, GL_LUMINANCE);
    }
    return result;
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

// Packed 4:2:2 rows whose step texel uploads cannot express, copied into
// rows of whole pairs in memory: an odd width stored in exactly two bytes
// a pixel ends each row with half a pair (its first luma and U), which is
// completed with the V of the pair before (zero chroma when there is
// none) and its own luma as the second.
Rows WholePairRows(Rows rows, int width, int height, PairOrder order,
                   std::vector<unsigned char>& memory) {
    const int pairs = Packed422RowPairs(width);
    const std::size_t rowBytes = static_cast<std::size_t>(pairs) * kPairBytes;
    memory.resize(rowBytes * static_cast<std::size_t>(height));
    const std::size_t stored = static_cast<std::size_t>(width) * kPixelBytes;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = rows.Skip(y).start;
        unsigned char* to = memory.data() + rowBytes * static_cast<std::size_t>(y);
        std::copy(from, from + stored, to);
        if (width % 2 == 0) continue;
        unsigned char* last = to + (pairs - 1) * kPairBytes;
        last[order.v] = pairs > 1 ? last[order.v - kPairBytes] : kZeroChroma;
        last[order.secondLuma] = last[order.firstLuma];
    }
    return {memory.data(), static_cast<std::int64_t>(rowBytes)};
}

// The rows texel uploads take from a packed 4:2:2 frame whose stored rows
// are storedRowBytes long: its own when they hold whole pairs and the step
// is a whole number of pairs, else copied into whole pairs when pairRows
// is given and every pixel is stored.
std::optional<Rows> PairRows(Rows rows, std::int64_t storedRowBytes, int width, int height,
                             PixelFormat format, std::vector<unsigned char>* pairRows) {
    const std::int64_t whole = static_cast<std::int64_t>(Packed422RowPairs(width)) * kPairBytes;
    if (rows.rowBytes % kPairBytes == 0 && storedRowBytes >= whole) return rows;
    if (!pairRows || storedRowBytes < static_cast<std::int64_t>(width) * kPixelBytes)
        return std::nullopt;
    const bool uyvy = format.layout == qrvmediatypes::kPixelFormat_UYVY_422_8u.layout;
    return WholePairRows(rows, width, height, uyvy ? kUYVYOrder : kYUYVOrder, *pairRows);
}

}  // namespace

void RequireHostFrameInterfaces(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    if (!frame) throw ZL::NullInterfaceException();
    Require<FK::IHostPixelBuffer>(frame);
    if (!qrvmediatypes::IsPlanar420(frame->GetPixelFormat()))
        Require<FK::IPixelBufferLayout>(frame);
}

std::int32_t UploadHostFrameTextures(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                     int fieldDisplay, DrawState& state,
                                     const TextureTargets& targets) {
    if (!frame) throw ZL::NullInterfaceException();
    void* pixels = Require<FK::IHostPixelBuffer>(frame)->GetPixels();
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const PixelFormat format = frame->GetPixelFormat();
    const int width = bounds.Width();
    int height = bounds.Height();
    const bool planar = qrvmediatypes::IsPlanar420(format);

    std::array<Rows, 3> planes{};
    std::int64_t storedRowBytes = 0;
    if (planar) {
        if (!pixels || width <= 0 || height <= 0) return kPipelineFailure;
        const auto found = PlanesOf(pixels, format, width, height);
        if (!found) return kPipelineFailure;
        planes = *found;
    } else {
        const std::int32_t rowBytes = Require<FK::IPixelBufferLayout>(frame)->GetRowBytes();
        if (!pixels || width <= 0 || height <= 0) return kPipelineFailure;
        planes[0] = {static_cast<const unsigned char*>(pixels), rowBytes};
        storedRowBytes = rowBytes;
    }

    if (const auto field = SelectedField(frame->GetFieldType(), fieldDisplay)) {
        height /= 2;
        const bool bottomUp = qrvmediatypes::IsPacked444BottomUp(format);
        for (Rows& rows : planes) rows = FieldRows(rows, *field, bottomUp);
    }

    if (planar) {
        Uploader upload(state, targets, targets.planes);
        return UploadPlanar(upload, planes, format, width, height);
    }
    Uploader upload(state, targets, targets.packed);
    if (qrvmediatypes::IsPacked422(format)) {
        const auto rows =
            PairRows(planes[0], storedRowBytes, width, height, format, targets.pairRows);
        if (!rows) return kPipelineFailure;
        return upload(*rows, Packed422RowPairs(width), height, GL_BGRA);
    }
    if (qrvmediatypes::IsPacked444BottomUp(format))
        return upload(planes[0], width, height, GL_BGRA);
    return kPipelineFailure;
}

}  // namespace LP
