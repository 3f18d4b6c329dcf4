// The families of frames the display draws with GLSL programs, one row each:
// the capability bit that admits the family, the bit's names, and the
// family's programs. The probe's shader check, its report, the capability
// names of records and lumenpane-info, and the shader tests walk this table;
// a family is added by adding a row here, its texts to ShaderTexts.h and
// the textures of its formats to display/FrameLayouts.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "programs/CapabilityBits.h"
#include "programs/ConstantList.h"
#include "programs/ShaderSources.h"
#include "programs/ShaderTexts.h"
#include "qrvmediatypes/PixelFormats.h"

namespace LP {

// What a program draws.
enum class ProgramRole {
    // Converts its formats for every quad: the display's shader table.
    kConversion,
    // Converts its formats in place of their conversion program when the
    // quad shows the whole frame at its own size.
    kUnscaledConversion,
    // Draws formats that need no conversion, in place of fixed-function
    // texturing.
    kCopy,
    // Converts its formats in place of their conversion program from
    // kRenderQuality_High up: chroma read linearly at its siting.
    kBilinearChroma,
};

// One program: its texts, concatenated in order into one shader per stage.
struct FrameProgram {
    const char* name;
    ConstantList<const ShaderText*, 8> texts;
    // The pixel formats the program draws.
    ConstantList<qrvmediatypes::PixelFormat, 8> formats;
    ProgramRole role = ProgramRole::kConversion;

    // The texts' sources by stage in order, as OpenGLShader takes them.
    ShaderSources Sources() const {
        ShaderSources sources;
        for (const ShaderText* text : texts) {
            auto& stage = text->stage == ShaderStage::kVertex ? sources.vertex : sources.fragment;
            stage.push_back(text->source);
        }
        return sources;
    }
    // Every uniform the texts declare, in text order.
    std::vector<ShaderUniform> Uniforms() const {
        std::vector<ShaderUniform> uniforms;
        for (const ShaderText* text : texts)
            uniforms.insert(uniforms.end(), text->uniforms.begin(), text->uniforms.end());
        return uniforms;
    }
};

struct FrameFamily {
    std::uint32_t capabilityBit;
    // The bit's key in the GPU configuration record and lumenpane-info.
    const char* bitName;
    // The bit's line in the probe report.
    const char* reportLabel;
    // When the probe's program of this family fails, no family is drawn:
    // every shader bit goes and the probe answers cpu_only.
    bool gatesEveryFamily;
    // The family's programs; the probe builds every one to test the bit.
    ConstantList<FrameProgram, 4> programs;
};

// The planar 4:2:0 formats of frame pictures: both chroma sitings, both
// matrices, both ranges.
inline constexpr ConstantList<qrvmediatypes::PixelFormat, 8> kPlanar420FrameFormats = {
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange,
};
// The same formats of field pictures.
inline constexpr ConstantList<qrvmediatypes::PixelFormat, 8> kPlanar420FieldFormats = {
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601_FullRange,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709,
    qrvmediatypes::kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange,
};

inline constexpr FrameFamily kFrameFamilies[] = {
    {kCapabilityShaders444,
     "shaders_444",
     "Shaders 444",
     true,
     {{"VUYA",
       {&kYUVVertexText, &kNoFormatUniformsText, &kVUYAText, &kColourMatrixText},
       {qrvmediatypes::kPixelFormat_VUYA_4444_8u, qrvmediatypes::kPixelFormat_VUYX_4444_8u,
        qrvmediatypes::kPixelFormat_VUYA_4444_8u_709,
        qrvmediatypes::kPixelFormat_VUYX_4444_8u_709}},
      {"ARGB",
       {&kARGBText},
       {qrvmediatypes::kPixelFormat_ARGB_4444_8u, qrvmediatypes::kPixelFormat_XRGB_4444_8u}},
      {"BGRA",
       {&kBGRAText},
       {qrvmediatypes::kPixelFormat_BGRA_4444_8u, qrvmediatypes::kPixelFormat_BGRX_4444_8u},
       ProgramRole::kCopy}}},
    {kCapabilityShaders422,
     "shaders_422",
     "Shaders 422",
     false,
     {{"YUYV",
       {&kYUVVertexText, &k422ConversionVertexText, &kYUYVByteOrderText, &kColourMatrixText,
        &kPictureCoordinatesText, &k422ConversionText},
       {qrvmediatypes::kPixelFormat_YUYV_422_8u, qrvmediatypes::kPixelFormat_YUYV_422_8u_709}},
      {"UYVY",
       {&kYUVVertexText, &k422ConversionVertexText, &kUYVYByteOrderText, &kColourMatrixText,
        &kPictureCoordinatesText, &k422ConversionText},
       {qrvmediatypes::kPixelFormat_UYVY_422_8u, qrvmediatypes::kPixelFormat_UYVY_422_8u_709}},
      {"YUYV 1:1",
       {&kYUVVertexText, &k422UnscaledVertexText, &kYUYVByteOrderText, &kColourMatrixText,
        &kPictureCoordinatesText, &k422UnscaledText},
       {qrvmediatypes::kPixelFormat_YUYV_422_8u, qrvmediatypes::kPixelFormat_YUYV_422_8u_709},
       ProgramRole::kUnscaledConversion},
      {"UYVY 1:1",
       {&kYUVVertexText, &k422UnscaledVertexText, &kUYVYByteOrderText, &kColourMatrixText,
        &kPictureCoordinatesText, &k422UnscaledText},
       {qrvmediatypes::kPixelFormat_UYVY_422_8u, qrvmediatypes::kPixelFormat_UYVY_422_8u_709},
       ProgramRole::kUnscaledConversion}}},
    {kCapabilityShaders420,
     "shaders_420",
     "Shaders 420",
     false,
     {{"planar",
       {&kYUVVertexText, &kPlanarVertexText, &kChromaCoordinatesVertexText, &kColourMatrixText,
        &kPlanesText, &kPictureCoordinatesText, &kPlanarText},
       kPlanar420FrameFormats},
      {"alternate-field planar",
       {&kYUVVertexText, &kAltFieldPlanarVertexText, &kChromaCoordinatesVertexText,
        &kColourMatrixText, &kPlanesText, &kPictureCoordinatesText, &kAltFieldPlanarText},
       kPlanar420FieldFormats},
      {"planar, bilinear chroma",
       {&kYUVVertexText, &kBilinearChromaVertexText, &kBilinearChromaFrameVertexText,
        &kColourMatrixText, &kPlanesText, &kPictureCoordinatesText, &kBilinearChromaText,
        &kBilinearChromaPlanarText},
       kPlanar420FrameFormats,
       ProgramRole::kBilinearChroma},
      {"alternate-field planar, bilinear chroma",
       {&kYUVVertexText, &kBilinearChromaVertexText, &kBilinearChromaFieldVertexText,
        &kColourMatrixText, &kPlanesText, &kPictureCoordinatesText, &kBilinearChromaText,
        &kBilinearChromaAltFieldPlanarText},
       kPlanar420FieldFormats,
       ProgramRole::kBilinearChroma}}},
};

// Every family's capability bit.
constexpr std::uint32_t FrameFamilyBits() {
    std::uint32_t bits = 0;
    for (const FrameFamily& family : kFrameFamilies) bits |= family.capabilityBit;
    return bits;
}
inline constexpr std::uint32_t kCapabilityShaders = FrameFamilyBits();

// The program called name in any family; null when there is none.
inline const FrameProgram* FindFrameProgram(std::string_view name) {
    for (const FrameFamily& family : kFrameFamilies) {
        for (const FrameProgram& program : family.programs) {
            if (name == program.name) return &program;
        }
    }
    return nullptr;
}

}  // namespace LP
