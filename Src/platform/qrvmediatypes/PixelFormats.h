// The pixel-format constants.
//
// Host formats of 8-bit samples: packed 4:4:4 (BGRA, BGRX, ARGB, XRGB,
// VUYA, VUYX; rows stored bottom-up), packed 4:2:2 (UYVY, YUYV) and planar
// 4:2:0 (Y, U, V planes; MPEG-2 or MPEG-4 chroma siting, frame or field
// pictures). YUV names without "_709" are BT.601; names without
// "_FullRange" are video range.
//
// Device formats (GPU compute memory): float BGRA/BGRX, a two-channel float
// UV map and RGB with PQ or HLG transfer.
//
// kPixelFormat_Any stands for "any format" in lists of accepted formats.
#pragma once

#include "qrvmediatypes/PixelFormat.h"
#include "qrvmediatypes/PixelFormatFlags.h"

namespace qrvmediatypes {

namespace formatbits {

namespace fw = flagword;

// Builds the format constants at compile time from two parts: a four-character code and a word of
// flags. The fragments in formatbits are OR-ed into the flag word, so each format states its
// storage, chroma, alpha, matrix and range in bits that other code can test without a table.
// Neither part identifies a format alone: some formats share a code and others share a flag word,
// but the pair differs for each constant. As namespace-scope constexpr objects they exist once per
// including source, so compare them by value, not by address.
constexpr std::uint32_t kPackedRGB =
    fw::Store(Storage::kPackedHost) | fw::Subsampling(ChromaSubsampling::k444);
// Built on kPackedRGB, so a change to the RGB bits also reaches the VUYA and VUYX formats. kYUV is
// the only difference; matrix and range are added by each constant.
constexpr std::uint32_t kPackedYUV444 = kPackedRGB | fw::kYUV;
// Sets no alpha code, unlike the 4:4:4 formats, which add kWithAlpha or kWithFiller themselves.
constexpr std::uint32_t kPackedYUV422 =
    fw::Store(Storage::kPackedHost) | fw::Subsampling(ChromaSubsampling::k422) | fw::kYUV;
constexpr std::uint32_t kWithAlpha = fw::Alpha(AlphaCode::kStraight);
// The fourth component takes up space but its value carries no alpha. BGRX therefore has the same
// layout as BGRA and differs in its code and its alpha bits.
constexpr std::uint32_t kWithFiller = fw::Alpha(AlphaCode::kIgnored);

// The two flags are neighbouring bools, so swapping them still compiles and gives another valid
// format: (code, false, true) is BT.601 in video range, while (code, true, false) is BT.709 in
// full range. BT.601 and full range have no bit of their own; they are the absence of kBT709 and
// kVideoRange.
constexpr std::uint32_t Planar420(PlanarCode code, bool bt709, bool videoRange) {
    return fw::Store(Storage::kPlanarHost) | fw::Subsampling(ChromaSubsampling::k420) |
           fw::Planar(code) | fw::kYUV | (bt709 ? fw::kBT709 : 0u) |
           (videoRange ? fw::kVideoRange : 0u);
}

// Leaves chroma subsampling, matrix and range unset, so those fields read as zero on device
// formats even where the name says 444. In exchange it sets the component type, which the host
// formats leave at zero.
constexpr std::uint32_t Device(ComponentType type, AlphaCode alpha) {
    return fw::Store(Storage::kDevice) | fw::Component(type) | fw::Alpha(alpha);
}

}  // namespace formatbits

// Packed 4:4:4 RGB.
constexpr PixelFormat kPixelFormat_BGRA_4444_8u{FourCC("BGRA"),
                                                formatbits::kPackedRGB | formatbits::kWithAlpha};
// RGB formats leave out kYUV, kBT709 and kVideoRange. A missing kVideoRange is thus no sign of a
// full-range YUV format unless kYUV is set too.
constexpr PixelFormat kPixelFormat_BGRX_4444_8u{FourCC("BGRX"),
                                                formatbits::kPackedRGB | formatbits::kWithFiller};
// Has the same flag word as BGRA. The byte order is told by the code alone, so a comparison of
// flags would take the two for one format.
constexpr PixelFormat kPixelFormat_ARGB_4444_8u{FourCC("ARGB"),
                                                formatbits::kPackedRGB | formatbits::kWithAlpha};
constexpr PixelFormat kPixelFormat_XRGB_4444_8u{FourCC("XRGB"),
                                                formatbits::kPackedRGB | formatbits::kWithFiller};

// Packed 4:4:4 YUV (bytes V, U, Y, A).
constexpr PixelFormat kPixelFormat_VUYA_4444_8u{
    FourCC("VUYA"), formatbits::kPackedYUV444 | formatbits::kWithAlpha | flagword::kVideoRange};
// Shares its code with the BT.601 format above; kBT709 is the sole difference. Code that looks
// only at the four characters would pick the wrong matrix.
constexpr PixelFormat kPixelFormat_VUYA_4444_8u_709{
    FourCC("VUYA"),
    formatbits::kPackedYUV444 | formatbits::kWithAlpha | flagword::kVideoRange | flagword::kBT709};
constexpr PixelFormat kPixelFormat_VUYX_4444_8u{
    FourCC("VUYX"), formatbits::kPackedYUV444 | formatbits::kWithFiller | flagword::kVideoRange};
constexpr PixelFormat kPixelFormat_VUYX_4444_8u_709{
    FourCC("VUYX"),
    formatbits::kPackedYUV444 | formatbits::kWithFiller | flagword::kVideoRange | flagword::kBT709};

// Packed 4:2:2 YUV.
constexpr PixelFormat kPixelFormat_UYVY_422_8u{FourCC("UYVY"),
                                               formatbits::kPackedYUV422 | flagword::kVideoRange};
// UYVY and YUYV with the same matrix have equal flag words, so the code is needed to tell where
// luma and chroma bytes lie.
constexpr PixelFormat kPixelFormat_UYVY_422_8u_709{
    FourCC("UYVY"), formatbits::kPackedYUV422 | flagword::kVideoRange | flagword::kBT709};
constexpr PixelFormat kPixelFormat_YUYV_422_8u{FourCC("YUYV"),
                                               formatbits::kPackedYUV422 | flagword::kVideoRange};
constexpr PixelFormat kPixelFormat_YUYV_422_8u_709{
    FourCC("YUYV"), formatbits::kPackedYUV422 | flagword::kVideoRange | flagword::kBT709};

// Planar 4:2:0 YUV.
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FieldPicture, false, true)};
// All sixteen planar formats carry the code Y420. Siting, picture structure, matrix and range are
// found only in the flags; here the last argument false leaves out kVideoRange, which makes it
// full range.
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FieldPicture, false, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FieldPicture, true, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FieldPicture, true, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FramePicture, false, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FramePicture, false, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FramePicture, true, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG2FramePicture, true, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FieldPicture, false, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FieldPicture, false, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FieldPicture, true, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FieldPicture, true, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FramePicture, false, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FramePicture, false, false)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FramePicture, true, true)};
constexpr PixelFormat kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange{
    FourCC("Y420"), formatbits::Planar420(PlanarCode::kMPEG4FramePicture, true, false)};

// Device-resident formats.
constexpr PixelFormat kPixelFormat_GPU_BGRA_4444_16f{
    FourCC("BGAh"), formatbits::Device(ComponentType::k16f, AlphaCode::kStraight)};
// The 16f and 32f variants differ in both the code and the component bits, so either part tells
// them apart.
constexpr PixelFormat kPixelFormat_GPU_BGRX_4444_16f{
    FourCC("BGXh"), formatbits::Device(ComponentType::k16f, AlphaCode::kIgnored)};
constexpr PixelFormat kPixelFormat_GPU_BGRA_4444_32f{
    FourCC("BGAf"), formatbits::Device(ComponentType::k32f, AlphaCode::kStraight)};
constexpr PixelFormat kPixelFormat_GPU_BGRX_4444_32f{
    FourCC("BGXf"), formatbits::Device(ComponentType::k32f, AlphaCode::kIgnored)};
// Has no alpha and does not set kYUV: the two channels are map coordinates, not chroma, and a test
// for kYUV must not catch it.
constexpr PixelFormat kPixelFormat_GPU_UV_32f{
    FourCC("UV2f"), formatbits::Device(ComponentType::k32f, AlphaCode::kNone)};
// The one device format with kBT709, here without kYUV. A test for kBT709 alone therefore does not
// prove that a format is YUV.
constexpr PixelFormat kPixelFormat_RGB_444_12u_PQ_709{
    FourCC("PQ79"), formatbits::Device(ComponentType::k12u, AlphaCode::kNone) | flagword::kBT709};
// The P3, 2020 and 12-bit HLG formats have equal flag words, since no bit here records their
// primaries or transfer. Only the code separates them.
constexpr PixelFormat kPixelFormat_RGB_444_12u_PQ_P3{
    FourCC("PQP3"), formatbits::Device(ComponentType::k12u, AlphaCode::kNone)};
constexpr PixelFormat kPixelFormat_RGB_444_12u_PQ_2020{
    FourCC("PQ20"), formatbits::Device(ComponentType::k12u, AlphaCode::kNone)};
constexpr PixelFormat kPixelFormat_RGB_444_10u_HLG{
    FourCC("HL10"), formatbits::Device(ComponentType::k10u, AlphaCode::kNone)};
constexpr PixelFormat kPixelFormat_RGB_444_12u_HLG{
    FourCC("HL12"), formatbits::Device(ComponentType::k12u, AlphaCode::kNone)};

// The flag word is zero, so a test for a single set bit fails on it and it has to be recognised as
// a value of its own. The trailing space fills the code up to four characters.
constexpr PixelFormat kPixelFormat_Any{FourCC("ANY "), 0};

}  // namespace qrvmediatypes
