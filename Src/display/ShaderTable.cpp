// The shader table: format families by capability bit, their programs and
// the formats each program converts.
#include "display/ShaderTable.h"

#include "display/ShaderPrograms.h"
#include "qrvmediatypes/PixelFormats.h"
#include "surface/CapabilityBits.h"

namespace LP {
namespace {

using namespace qrvmediatypes;

struct ProgramFormats {
    std::uint32_t capabilityBit;
    std::vector<const char*> sources;
    std::vector<PixelFormat> formats;
};

const std::vector<ProgramFormats>& ProgramsByFormat() {
    static const std::vector<ProgramFormats> programs = {
        {kCapabilityShaders444,
         {kARGBProgram},
         {kPixelFormat_ARGB_4444_8u, kPixelFormat_XRGB_4444_8u}},
        {kCapabilityShaders444,
         {kVUYAProgram},
         {kPixelFormat_VUYA_4444_8u, kPixelFormat_VUYX_4444_8u, kPixelFormat_VUYA_4444_8u_709,
          kPixelFormat_VUYX_4444_8u_709}},
        {kCapabilityShaders422,
         {kUYVYChromaLumaProgram, k422ConversionProgram},
         {kPixelFormat_UYVY_422_8u, kPixelFormat_UYVY_422_8u_709}},
        {kCapabilityShaders422,
         {kYUYVChromaLumaProgram, k422ConversionProgram},
         {kPixelFormat_YUYV_422_8u, kPixelFormat_YUYV_422_8u_709}},
        {kCapabilityShaders420,
         {kPlanarProgram},
         {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
          kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601_FullRange,
          kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
          kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709_FullRange,
          kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601,
          kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange,
          kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709,
          kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709_FullRange}},
        {kCapabilityShaders420,
         {kAltFieldPlanarProgram},
         {kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601,
          kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601_FullRange,
          kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709,
          kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_709_FullRange,
          kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601,
          kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_601_FullRange,
          kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709,
          kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange}},
    };
    return programs;
}

}  // namespace

ShaderTable BuildShaderTable(std::uint32_t capabilities) {
    ShaderTable table;
    for (const ProgramFormats& program : ProgramsByFormat()) {
        if ((capabilities & program.capabilityBit) == 0) continue;
        const boost::shared_ptr<OpenGLShader> shader(new OpenGLShader(program.sources));
        for (PixelFormat format : program.formats) table[format] = shader;
    }
    return table;
}

}  // namespace LP
