// Conversion, upload and the blit or blended quad of a CPU-converted layer.
#include "display/ConvertedLayer.h"

#include <GL/glew.h>

#include "display/ConversionPlan.h"
#include "display/TextureUpload.h"
#include "display/TexturedQuad.h"
#include "surface/QuadState.h"

namespace LP {
namespace {

// A framebuffer object reading from one texture, bound for reading for the
// scope; the previous read framebuffer is bound again after.
class ScopedReadFramebuffer {
public:
    explicit ScopedReadFramebuffer(GLuint texture) {
        // Only the read binding changes, so the framebuffer bound for drawing stays the target of
        // the blit.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &mPrevious);
        glGenFramebuffers(1, &mName);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, mName);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                               0);
    }
    ~ScopedReadFramebuffer() {
        // The earlier binding returns before the name is deleted, so a bound framebuffer is never
        // deleted here.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(mPrevious));
        glDeleteFramebuffers(1, &mName);
    }
    // A copy would restore the binding and delete the same name twice.
    ScopedReadFramebuffer(const ScopedReadFramebuffer&) = delete;
    ScopedReadFramebuffer& operator=(const ScopedReadFramebuffer&) = delete;

private:
    GLint mPrevious = 0;
    GLuint mName = 0;
};

// target: left, the GL row below the picture (top), right, the GL row
// above it (bottom).
void BlitTopRowFirst(const Texture& texture, int width, int height, ZL::ParamRect<CRect> target) {
    // Lives to the end of the function, so the texture is still attached when the blit reads it.
    const ScopedReadFramebuffer read(texture.name);
    // The texture's first row lands on the target's top row: the rows are
    // flipped, which keeps the blit a plain copy into a top-down window
    // buffer.
    glBlitFramebuffer(0, 0, width, height, target.left, target.bottom, target.right, target.top,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void DrawBlended(const Texture& texture, int width, int height, ZL::ParamRect<CRect> target) {
    QuadDescription quad;
    // The projection and the viewport have the same size, so a vertex unit is one pixel and each
    // texel lands on one pixel.
    quad.projectionWidth = width;
    quad.projectionHeight = height;
    quad.viewport = {target.left, target.top, width, height};
    quad.textures = {{texture.name, GL_NEAREST}};
    quad.blend = true;
    const ScopedQuadState state(quad);
    // Fixed-function texturing shows the texels as they are.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // The texture can be larger than the picture, so coordinates stop at the used part: 1920
    // columns in a texture 2048 wide end at 0.9375.
    const float used = static_cast<float>(width) / texture.width;
    const float usedRows = static_cast<float>(height) / texture.height;
    glBegin(GL_QUADS);
    // The texture's first row is the top of the picture and goes to y = height; its last used row
    // goes to y = 0.
    glTexCoord2f(0, 0);
    glVertex2i(0, height);
    glTexCoord2f(0, usedRows);
    glVertex2i(0, 0);
    glTexCoord2f(used, usedRows);
    glVertex2i(width, 0);
    glTexCoord2f(used, 0);
    glVertex2i(width, height);
    glEnd();
}

// Rejects a stride shorter than its row of texels, which would make reads run past the row: 720
// BGRA texels need 2880 bytes, so a stride of 2800 fails.
bool RowsHoldTheirTexels(const HostTextures& textures) {
    for (int i = 0; i < textures.count; ++i) {
        const HostTexture& texture = textures.textures[i];
        const int texelBytes = texture.format == GL_BGRA ? 4 : 1;
        if (texture.rowBytes < static_cast<std::int64_t>(texture.width) * texelBytes) return false;
    }
    return true;
}

}  // namespace

// Has three outcomes: failed when the textures cannot be listed or their rows are too short, no
// plan when nothing is visible, and otherwise a plan with the quad's blend choice.
LayerConversion PlanLayerConversion(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport,
                                    const OpenGLContext& context,
                                    std::vector<unsigned char>* pairRows) {
    const ZL::InterfaceRef<FK::IVideoFrame>& frame = layer.frame;
    LayerConversion conversion;
    HostTextures textures;
    // The rows are checked only after the listing has succeeded, since textures is not filled
    // reliably before that.
    if (ListHostFrameTextures(frame, layer.fieldDisplay, pairRows, textures) < 0 ||
        !RowsHoldTheirTexels(textures)) {
        conversion.failed = true;
        return conversion;
    }
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const qrvmediatypes::PixelFormat format = frame->GetPixelFormat();
    const QuadPlan quad =
        PlanTexturedQuad(bounds, frame->GetPixelAspectRatio(), format, viewport, layer.sourceRect,
                         layer.destRect, layer.quality, false, context);
    conversion.plan = PlanConversion(format, bounds, textures, quad, layer.sourceRect, viewport);
    conversion.blend = quad.blend;
    return conversion;
}

bool ConvertedLayerDrawer::Draw(const FrameDrawRequest& layer, ZL::ParamRect<CRect> viewport,
                                const TextureTargets& targets, ConversionAhead* ahead) {
    // Planned afresh on every draw, even with a conversion ahead: Take hands out rows only if they
    // were converted by an equal plan.
    const LayerConversion conversion =
        PlanLayerConversion(layer, viewport, targets.context, targets.pairRows);
    if (conversion.failed) return false;
    // A layer with nothing visible counts as drawn, not as a failure.
    if (!conversion.plan) return true;
    const ConversionPlan& plan = *conversion.plan;
    const convert::ConversionJob& job = plan.job;
    const int width = job.clipRight - job.clipLeft, height = job.clipBottom - job.clipTop;
    // Kept until the function returns, because pixels points into its buffer during the upload.
    // Without ahead, or when Take has no matching rows, it is empty and the layer is converted
    // here.
    const ConversionAhead::Rows converted =
        ahead ? ahead->Take(layer.frame.get(), plan) : ConversionAhead::Rows();
    UploadSource pixels{nullptr, nullptr, 4 * static_cast<std::int64_t>(width)};
    // Blending a picture whose every alpha is 255 changes nothing.
    bool opaque = true;
    if (converted) {
        pixels.pixels = converted.Data();
        opaque = converted.Opaque();
    } else {
        // The staging buffer is a member, so its memory carries over from one draw to the next;
        // the rows are packed without padding.
        mStaging.resize(static_cast<std::size_t>(pixels.rowBytes * height));
        opaque = mConverter.Convert(job, mStaging.data(), pixels.rowBytes);
        pixels.pixels = mStaging.data();
    }

    DrawState state;
    // The upload takes the clipped picture only, placed at the texture's origin, where both ways
    // of drawing read it.
    if (UploadTexture(state, targets.device, targets.context, targets.packed, pixels,
                      ZL::ParamRect<CRect>(0, 0, width, height), GL_BGRA, GL_UNSIGNED_BYTE) < 0)
        return false;
    const Texture& texture = *state.textures[0];
    // Blending needs both a quad that asks for it and some alpha below 255; otherwise the plain
    // copy gives the same picture.
    if (conversion.blend && !opaque) {
        DrawBlended(texture, width, height, plan.target);
    } else {
        BlitTopRowFirst(texture, width, height, plan.target);
    }
    return true;
}

}  // namespace LP
