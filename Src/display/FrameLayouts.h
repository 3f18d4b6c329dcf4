// How the pixels of each host format the display lists become textures:
// one row per layout, naming its formats, the interfaces its pixels come
// through, its row order and the textures made of them, for the whole
// picture and for one field shown alone. The uploads, the quad and the
// frame uniforms walk this table; nothing else in the display reads a
// format's layout.
#pragma once

#include <GL/glew.h>

#include <array>

#include "programs/ConstantList.h"
#include "programs/ShaderTexts.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {

// Where a frame's pixels are found.
enum class PixelSource {
    // One block of rows: FK::IHostPixelBuffer and FK::IPixelBufferLayout.
    // Planes follow each other in it, all at its row size.
    kRows,
    // Y, U and V planes: FK::IHostPixelBuffer and RC_GetPlanarBuffers.
    kRasterPlanes,
};

// The order in which a frame stores its picture rows.
enum class StorageOrder { kTopDown, kBottomUp };

// A size in a texture as a rule of the picture's: size / divisor rounded
// up, times multiple.
struct SizeRule {
    int divisor = 1;
    int multiple = 1;

    constexpr int Of(int size) const { return (size + divisor - 1) / divisor * multiple; }
};

// Which of a plane's stored rows a texture holds.
enum class RowSelection {
    kAll,
    // Rows 0, 2, 4 ... and rows 1, 3, 5 ...: the chroma rows of the first
    // and second field of a field picture.
    kEven,
    kOdd,
    // The rows of the field shown alone, in the frame's storage order.
    kShownField,
};

// One texture of a layout, bound to the next texture unit.
struct TextureRule {
    // The frame's plane its rows come from, in the frame's order: 0 the
    // only one of packed frames, else Y; then the chroma planes (U, V).
    int plane = 0;
    GLenum format = GL_LUMINANCE;
    GLenum type = GL_UNSIGNED_BYTE;
    // Texels of a row, of the picture's width.
    SizeRule columns;
    // Rows the plane stores, of the picture's height.
    SizeRule planeRows;
    RowSelection rows = RowSelection::kAll;
    // The sampler sources that read this texture's unit.
    ConstantList<UniformSource, 2> samplers = {UniformSource::kPictureTexture};
};

// The textures of a picture, in unit order, and how its chroma lines up.
struct TextureSet {
    ConstantList<TextureRule, 5> textures;
    // Picture samples per chroma sample across and down, counted in the
    // rows this set's first texture holds; 0 when no texture is chroma.
    // Texture 1 is then the first chroma plane.
    int chromaColumns = 0;
    int chromaRows = 0;
};

// The position of a layout's chroma sample (0, 0) in luma samples (luma
// sample n at n, of the field's own rows for field pictures); chroma
// sample (i, j) then sits two luma samples per index further on each
// subsampled axis.
struct ChromaSiting {
    float x = 0.0f;
    float y = 0.0f;
};

// One layout: the formats stored so, and how their textures are made.
struct FrameLayout {
    const char* name;
    ConstantList<qrvmediatypes::PixelFormat, 8> formats;
    PixelSource source;
    StorageOrder order;
    // A texel holds a pixel pair; the program finds the pixels in it, so
    // the quad's texture rectangle is not scaled for padded textures.
    bool texelPerPair;
    TextureSet picture;
    // When one field of an interlaced frame is shown alone.
    TextureSet field;
    // Where chroma sample (0, 0) lies; (0, 0) for layouts without chroma
    // planes.
    ChromaSiting siting{};
};

namespace layout {

using qrvmediatypes::PixelFormat;
constexpr SizeRule kWhole{1, 1};
constexpr SizeRule kHalf{2, 1};
// Each field's chroma rows of a field picture, both fields stored.
constexpr SizeRule kFieldChroma{4, 2};

constexpr TextureRule Plane(int plane, GLenum format, SizeRule columns, SizeRule rows,
                            RowSelection selection, ConstantList<UniformSource, 2> samplers) {
    return {plane, format, GL_UNSIGNED_BYTE, columns, rows, selection, samplers};
}

constexpr TextureRule kPacked444{
    Plane(0, GL_BGRA, kWhole, kWhole, RowSelection::kAll, {UniformSource::kPictureTexture})};
constexpr TextureRule kPacked422{
    Plane(0, GL_BGRA, kHalf, kWhole, RowSelection::kAll, {UniformSource::kPictureTexture})};
constexpr TextureRule kLuma{
    Plane(0, GL_LUMINANCE, kWhole, kWhole, RowSelection::kAll, {UniformSource::kPictureTexture})};

constexpr TextureRule ShownField(TextureRule rule) {
    rule.rows = RowSelection::kShownField;
    return rule;
}

constexpr TextureRule FrameChroma(int plane, UniformSource sampler) {
    return Plane(plane, GL_LUMINANCE, kHalf, kHalf, RowSelection::kAll, {sampler});
}

// Planar frame pictures: chroma row j covers picture rows 2j and 2j + 1,
// of both fields, so a field shown alone takes chroma row k for its row k.
constexpr TextureSet kFramePicture{
    {kLuma, FrameChroma(1, UniformSource::kUTexture), FrameChroma(2, UniformSource::kVTexture)},
    2,
    2};
constexpr TextureSet kFramePictureField{
    {ShownField(kLuma), FrameChroma(1, UniformSource::kUTexture),
     FrameChroma(2, UniformSource::kVTexture)},
    2,
    1};

// Planar field pictures: even chroma rows belong to the first field, odd
// ones to the second, each covering two rows of its field. A field shown
// alone reads its own chroma rows through both pairs of samplers.
constexpr TextureRule FieldChroma(int plane, RowSelection rows,
                                  ConstantList<UniformSource, 2> samplers) {
    return Plane(plane, GL_LUMINANCE, kHalf, kFieldChroma, rows, samplers);
}
constexpr TextureSet kFieldPicture{
    {kLuma, FieldChroma(1, RowSelection::kEven, {UniformSource::kUTexture}),
     FieldChroma(2, RowSelection::kEven, {UniformSource::kVTexture}),
     FieldChroma(1, RowSelection::kOdd, {UniformSource::kAltFieldUTexture}),
     FieldChroma(2, RowSelection::kOdd, {UniformSource::kAltFieldVTexture})},
    2,
    4};
constexpr TextureSet kFieldPictureField{
    {ShownField(kLuma),
     FieldChroma(1, RowSelection::kShownField,
                 {UniformSource::kUTexture, UniformSource::kAltFieldUTexture}),
     FieldChroma(2, RowSelection::kShownField,
                 {UniformSource::kVTexture, UniformSource::kAltFieldVTexture})},
    2,
    2};

// MPEG-2 puts chroma sample 0 on the first luma column and midway between
// the first two rows (of the field's rows for field pictures); MPEG-4
// centres it between two luma samples both ways.
constexpr ChromaSiting kMPEG2Siting{0.0f, 0.5f};
constexpr ChromaSiting kMPEG4Siting{0.5f, 0.5f};

}  // namespace layout

inline constexpr FrameLayout kFrameLayouts[] = {
    {"packed 4:4:4",
     {qrvmediatypes::kPixelFormat_BGRA_4444_8u, qrvmediatypes::kPixelFormat_BGRX_4444_8u,
      qrvmediatypes::kPixelFormat_ARGB_4444_8u, qrvmediatypes::kPixelFormat_XRGB_4444_8u,
      qrvmediatypes::kPixelFormat_VUYA_4444_8u, qrvmediatypes::kPixelFormat_VUYX_4444_8u,
      qrvmediatypes::kPixelFormat_VUYA_4444_8u_709, qrvmediatypes::kPixelFormat_VUYX_4444_8u_709},
     PixelSource::kRows,
     StorageOrder::kBottomUp,
     false,
     {{layout::kPacked444}},
     {{layout::ShownField(layout::kPacked444)}}},
    {"packed 4:2:2",
     {qrvmediatypes::kPixelFormat_UYVY_422_8u, qrvmediatypes::kPixelFormat_UYVY_422_8u_709,
      qrvmediatypes::kPixelFormat_YUYV_422_8u, qrvmediatypes::kPixelFormat_YUYV_422_8u_709},
     PixelSource::kRows,
     StorageOrder::kTopDown,
     true,
     {{layout::kPacked422}},
     {{layout::ShownField(layout::kPacked422)}}},
    {"planar 4:2:0 frame picture, MPEG-2 siting",
     {qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange},
     PixelSource::kRasterPlanes,
     StorageOrder::kTopDown,
     false,
     layout::kFramePicture,
     layout::kFramePictureField,
     layout::kMPEG2Siting},
    {"planar 4:2:0 frame picture, MPEG-4 siting",
     {qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange},
     PixelSource::kRasterPlanes,
     StorageOrder::kTopDown,
     false,
     layout::kFramePicture,
     layout::kFramePictureField,
     layout::kMPEG4Siting},
    {"planar 4:2:0 field picture, MPEG-2 siting",
     {qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601_FullRange,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange},
     PixelSource::kRasterPlanes,
     StorageOrder::kTopDown,
     false,
     layout::kFieldPicture,
     layout::kFieldPictureField,
     layout::kMPEG2Siting},
    {"planar 4:2:0 field picture, MPEG-4 siting",
     {qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709,
      qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange},
     PixelSource::kRasterPlanes,
     StorageOrder::kTopDown,
     false,
     layout::kFieldPicture,
     layout::kFieldPictureField,
     layout::kMPEG4Siting},
};

// The layout of a format; null for formats no row lists (device formats
// among them).
const FrameLayout* FindFrameLayout(qrvmediatypes::PixelFormat format);

// The planes of a layout's frames, and the rows plane stores in a frame
// height rows high (the rows rule of the first texture made of it).
int PlaneCount(const FrameLayout& layout);
int StoredPlaneRows(const FrameLayout& layout, int plane, int height);

// Which stored rows of a plane of planeRows rows a texture holds: the
// first one and the step to the next, and how many (0 when the selection
// has none). field is the field shown alone for kShownField: 0 the upper
// field (picture rows 0, 2, 4 ... from the top), 1 the lower.
struct RowSpan {
    int first = 0;
    int step = 1;
    int count = 0;
};
RowSpan SelectRows(RowSelection selection, int planeRows, int field, StorageOrder order);

// The factor from picture texture coordinates to chroma texture
// coordinates for a set whose first texture is lumaWidth x lumaHeight
// texels and whose chroma textures are chromaWidth x chromaHeight (the
// sizes of the textures as made, padding included): picture texel column
// x lands on chroma column x / chromaColumns, row y on row y / chromaRows.
// (1, 1) for a set without chroma.
std::array<float, 2> ChromaScale(const TextureSet& set, int lumaWidth, int lumaHeight,
                                 int chromaWidth, int chromaHeight);

}  // namespace LP
