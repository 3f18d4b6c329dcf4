// Sampler, geometry and colour uniforms of the conversion programs.
#include "display/FrameUniforms.h"

#include <array>

#include "display/ColourMatrix.h"
#include "display/TextureFormats.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

using qrvmediatypes::PixelFormat;

// The texture units of the planes, in upload order.
constexpr GLint kLumaUnit = 0;
constexpr GLint kChromaUUnit = 1;
constexpr GLint kChromaVUnit = 2;
constexpr GLint kAltFieldChromaUUnit = 3;
constexpr GLint kAltFieldChromaVUnit = 4;

void SetInt(GLuint program, const char* name, GLint value) {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) glUniform1i(location, value);
}

void SetVec2(GLuint program, const char* name, float x, float y) {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) glUniform2f(location, x, y);
}

void SetVec3(GLuint program, const char* name, const std::array<float, 3>& value) {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) glUniform3fv(location, 1, value.data());
}

void SetSamplers(GLuint program, PixelFormat format) {
    SetInt(program, "videoTexture", kLumaUnit);
    if (!qrvmediatypes::IsPlanar420(format)) return;
    SetInt(program, "uTexture", kChromaUUnit);
    SetInt(program, "vTexture", kChromaVUnit);
    if (!qrvmediatypes::IsFieldPicture(format)) return;
    SetInt(program, "uAltFieldTexture", kAltFieldChromaUUnit);
    SetInt(program, "vAltFieldTexture", kAltFieldChromaVUnit);
}

bool NeedsGeometry(PixelFormat format) {
    const bool planarFrame =
        qrvmediatypes::IsPlanar420(format) && !qrvmediatypes::IsFieldPicture(format);
    return !qrvmediatypes::IsPacked444BottomUp(format) && !planarFrame;
}

void SetGeometry(GLuint program, PixelFormat format, ZL::ParamRect<CRect> bounds,
                 const OpenGLContext& context) {
    const float width = static_cast<float>(bounds.Width());
    const float height = static_cast<float>(bounds.Height());
    SetVec2(program, "inverseTextureStep", width, height);
    if (!qrvmediatypes::IsPacked422(format)) return;
    // One texel a pair, while the program's x coordinates count half pairs.
    const ZL::ParamRect<CRect> uploaded(
        bounds.left, bounds.top, bounds.left + Packed422RowPairs(bounds.Width()), bounds.bottom);
    const ZL::ParamRect<CRect> texture = context.GetTextureRect(uploaded);
    const float usedX = width / (2.0f * static_cast<float>(texture.Width()));
    const float usedY = height / static_cast<float>(texture.Height());
    SetVec2(program, "normalizedSize", usedX, usedY);
    SetVec2(program, "inverseNormalizedSize", 1.0f / usedX, 1.0f / usedY);
    SetVec2(program, "textureStep", 1.0f / width, 1.0f / height);
}

void SetColourMatrix(GLuint program, PixelFormat format) {
    const ColourMatrix matrix = GetColourMatrix(format);
    SetVec3(program, "stdR", matrix.red);
    SetVec3(program, "stdG", matrix.green);
    SetVec3(program, "stdB", matrix.blue);
    SetVec3(program, "stdBias", matrix.bias);
}

}  // namespace

void SetFrameUniforms(GLuint program, PixelFormat format, ZL::ParamRect<CRect> bounds,
                      const OpenGLContext& context) {
    SetSamplers(program, format);
    if (NeedsGeometry(format)) SetGeometry(program, format, bounds, context);
    if (qrvmediatypes::IsYUV(format)) SetColourMatrix(program, format);
}

}  // namespace LP
