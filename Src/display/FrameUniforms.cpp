// The value of every uniform source of the frame programs.
#include "display/FrameUniforms.h"

#include <algorithm>
#include <array>

#include "display/ChromaSampling.h"
#include "display/ColourMatrix.h"
#include "display/FrameLayouts.h"
#include "surface/OpenGLContext.h"

namespace LP {
namespace {

// The unit of the texture a sampler source reads; unit 0 when the frame's
// textures have none for it.
GLint UnitOf(UniformSource sampler, const DrawState& state) {
    // Without a texture set no rule names a sampler, so the sampler reads the first unit.
    if (!state.textureSet) return 0;
    GLint unit = 0;
    // A rule's position in the set is its texture's unit, because the uploads walk the same list
    // and append in that order. If the second rule lists kUTexture, the answer is 1.
    for (const TextureRule& rule : state.textureSet->textures) {
        if (std::find(rule.samplers.begin(), rule.samplers.end(), sampler) != rule.samplers.end())
            return unit;
        ++unit;
    }
    return 0;
}

// The part of the pair texture a texel-per-pair picture covers, across
// and down; the programs' x coordinates count half pairs.
std::array<float, 2> NormalizedSize(const FrameUniformInputs& in) {
    const ZL::ParamRect<CRect>& bounds = in.bounds;
    // The first rule gives the number of texels across, one per pair; without a set each pixel
    // counts as one texel.
    const int pairs = in.state.textureSet
                          ? in.state.textureSet->textures.front().columns.Of(bounds.Width())
                          : bounds.Width();
    // The context may answer with a larger rectangle than asked for, so the divisors below come
    // from its result and not from pairs.
    const ZL::ParamRect<CRect> texture = in.context.GetTextureRect(
        ZL::ParamRect<CRect>(bounds.left, bounds.top, bounds.left + pairs, bounds.bottom));
    // The 2 turns texture texels into pixels, as each texel holds two. A picture 1920 wide in a
    // texture 1024 pairs wide covers 1920 / 2048 = 0.9375 of it. An odd width of 5 in 3 texels
    // gives 5 / 6, which leaves out the second half of the last pair.
    return {static_cast<float>(bounds.Width()) / (2.0f * static_cast<float>(texture.Width())),
            static_cast<float>(bounds.Height()) / static_cast<float>(texture.Height())};
}

std::array<float, 2> FrameChromaScale(const DrawState& state) {
    // A frame drawn from a single texture has no separate chroma plane to rescale, so its scale is
    // the identity.
    if (!state.textureSet || state.textures.size() < 2) return {1.0f, 1.0f};
    const Texture& luma = *state.textures[0];
    // Only the second texture is measured, so the result holds for later chroma textures only
    // while they share its size.
    const Texture& chroma = *state.textures[1];
    return ChromaScale(*state.textureSet, luma.width, luma.height, chroma.width, chroma.height);
}

ChromaCoordinates FrameChromaCoordinates(const FrameUniformInputs& in) {
    const DrawState& state = in.state;
    // The picture list is checked as well as the textures, because pictures[1] is read below. A
    // frame without that entry gets default coordinates.
    if (!state.textureSet || state.textures.size() < 2 || state.pictures.size() < 2) return {};
    const Texture& luma = *state.textures[0];
    const Texture& chroma = *state.textures[1];
    // The chroma picture and its texture are passed separately, since the picture may fill only
    // part of the texture.
    const ZL::ParamRect<CRect>& picture = state.pictures[1];
    return PlanChromaCoordinates(in.format, *state.textureSet, {luma.width, luma.height},
                                 {picture.Width(), picture.Height()},
                                 {chroma.width, chroma.height});
}

void SetVec2(GLint location, const std::array<float, 2>& value) {
    glUniform2f(location, value[0], value[1]);
}

void SetVec3(GLint location, const std::array<float, 3>& value) {
    // The count of 1 means one vec3, not three floats.
    glUniform3fv(location, 1, value.data());
}

void SetUniform(const FrameShader::BoundUniform& uniform, const FrameUniformInputs& in) {
    const float width = static_cast<float>(in.bounds.Width());
    const float height = static_cast<float>(in.bounds.Height());
    // There is no default case, so a compiler that checks enum switches can report a source added
    // without a value here.
    switch (uniform.source) {
        case UniformSource::kPictureTexture:
        case UniformSource::kUTexture:
        case UniformSource::kVTexture:
        case UniformSource::kAltFieldUTexture:
        case UniformSource::kAltFieldVTexture:
            // Samplers take their unit through the integer call; OpenGL rejects the float calls
            // for them.
            glUniform1i(uniform.location, UnitOf(uniform.source, in.state));
            return;
        case UniformSource::kMatrixRed:
            return SetVec3(uniform.location, GetColourMatrix(in.format).red);
        case UniformSource::kMatrixGreen:
            return SetVec3(uniform.location, GetColourMatrix(in.format).green);
        case UniformSource::kMatrixBlue:
            return SetVec3(uniform.location, GetColourMatrix(in.format).blue);
        case UniformSource::kMatrixBias:
            return SetVec3(uniform.location, GetColourMatrix(in.format).bias);
        case UniformSource::kTextureStep:
            // The step is one pixel of the frame's bounds, not of the texture: 1920 x 1080 gives
            // 1/1920 and 1/1080.
            return SetVec2(uniform.location, {1.0f / width, 1.0f / height});
        case UniformSource::kInverseTextureStep:
            return SetVec2(uniform.location, {width, height});
        case UniformSource::kNormalizedSize:
            return SetVec2(uniform.location, NormalizedSize(in));
        case UniformSource::kInverseNormalizedSize: {
            const std::array<float, 2> used = NormalizedSize(in);
            // Each axis is inverted by itself, so 0.9375 becomes about 1.067. The bounds must not
            // be empty, or this divides by zero.
            return SetVec2(uniform.location, {1.0f / used[0], 1.0f / used[1]});
        }
        case UniformSource::kChromaScale:
            return SetVec2(uniform.location, FrameChromaScale(in.state));
        case UniformSource::kChromaSampleScale:
            // This and the next three cases each plan the coordinates again from the same inputs,
            // so the four values agree with one another.
            return SetVec2(uniform.location, FrameChromaCoordinates(in).scale);
        case UniformSource::kChromaSampleOffset:
            return SetVec3(uniform.location, FrameChromaCoordinates(in).offset);
        case UniformSource::kChromaLimit:
            return SetVec2(uniform.location, FrameChromaCoordinates(in).limit);
        case UniformSource::kChromaTexel:
            return SetVec2(uniform.location, FrameChromaCoordinates(in).texel);
        // Not frame sources: display/CheckerQuad.cpp sets these.
        case UniformSource::kNone:
        case UniformSource::kCheckerOffset:
        case UniformSource::kCheckerScale:
        case UniformSource::kCheckerForeColour:
        case UniformSource::kCheckerBackColour:
            return;
    }
}

}  // namespace

// The frame's textures must already be in the state, because units and chroma sizes are read from
// it. The order of the uniforms does not matter, as no value depends on another.
void SetFrameUniforms(const FrameShader& shader, const FrameUniformInputs& inputs) {
    for (const FrameShader::BoundUniform& uniform : shader.Uniforms()) SetUniform(uniform, inputs);
}

}  // namespace LP
