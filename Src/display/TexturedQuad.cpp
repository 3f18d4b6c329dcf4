// Placement, filtering, blending and drawing of the textured quad.
#include "display/TexturedQuad.h"

#include <GL/glew.h>

#include <vector>

#include "display/DevicePixelFormats.h"
#include "display/FrameLayouts.h"
#include "display/FrameUniforms.h"
#include "display/Magnification.h"
#include "geometry/ViewportGeometry.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "surface/OpenGLContext.h"
#include "surface/QuadState.h"

namespace LP {
namespace {

// The destination rectangle in GL pixels of a viewport w x h pixels.
ZL::ParamRect<CRect> DestinationPixels(ZL::ParamRect<float> destRect, int width, int height) {
    // destRect holds fractions measured from the top, while GL counts up from the bottom, so the
    // result's top is the lower edge. In a viewport 100 high, top 0 and bottom 0.5 become 50 and
    // 100, the upper half. Edges are rounded rather than sizes, so rectangles that share an edge
    // still meet.
    return {RoundToNearest(destRect.left * width),
            RoundToNearest((1.0f - destRect.bottom) * height),
            RoundToNearest(destRect.right * width), RoundToNearest((1.0f - destRect.top) * height)};
}

void FlipVertically(ZL::ParamRect<float>& rect) {
    rect.top = 1.0f - rect.top;
    rect.bottom = 1.0f - rect.bottom;
}

// Every texture of state with the plan's filter, except that a texture
// whose texels land one on each pixel is read nearest: linear filtering
// would give the same pixels at a higher cost (the chroma planes of a
// picture reduced by two, for one); and that the bilinear-chroma programs
// read every texture after the luma at texel centres, nearest.
std::vector<QuadTexture> FilteredTextures(const DrawState& state, const QuadPlan& plan) {
    std::vector<QuadTexture> textures;
    for (const boost::shared_ptr<Texture>& texture : state.textures) {
        const bool chroma = !textures.empty() && plan.bilinearChroma;
        const bool nearest = plan.nearest || chroma ||
                             MapsTexelToPixel(texture->width, texture->height, plan.texture,
                                              plan.viewport.Width(), plan.viewport.Height());
        textures.push_back({texture->name, nearest ? GL_NEAREST : GL_LINEAR});
    }
    return textures;
}

// The quad's state: GL units one to one on the pixels of a viewport width x
// height, mapped onto the plan's viewport.
QuadDescription QuadStateOf(const QuadPlan& plan, int width, int height, GLuint program,
                            const DrawState& state) {
    QuadDescription description;
    description.projectionWidth = width;
    description.projectionHeight = height;
    description.viewport = {plan.viewport.left, plan.viewport.top, plan.viewport.Width(),
                            plan.viewport.Height()};
    description.program = program;
    description.textures = FilteredTextures(state, plan);
    description.blend = plan.blend;
    return description;
}

// t.top goes to y = height, the upper edge on screen, so a flipped picture needs only swapped
// texture coordinates and never other vertices.
void DrawQuad(const ZL::ParamRect<float>& t, int width, int height) {
    glBegin(GL_QUADS);
    glTexCoord2f(t.left, t.top);
    glVertex2i(0, height);
    glTexCoord2f(t.left, t.bottom);
    glVertex2i(0, 0);
    glTexCoord2f(t.right, t.bottom);
    glVertex2i(width, 0);
    glTexCoord2f(t.right, t.top);
    glVertex2i(width, height);
    glEnd();
}

const FrameShader* Find(const ShaderTable& table, qrvmediatypes::PixelFormat format) {
    const auto entry = table.find(format);
    return entry == table.end() ? nullptr : entry->second.get();
}

}  // namespace

QuadPlan PlanTexturedQuad(ZL::ParamRect<CRect> bounds, qrvmediatypes::PixelAspectRatio aspect,
                          qrvmediatypes::PixelFormat format, ZL::ParamRect<CRect> viewport,
                          ZL::ParamRect<float> sourceRect, ZL::ParamRect<float> destRect,
                          qrvmediatypes::RenderQuality quality, bool converted,
                          const OpenGLContext& context) {
    const int width = viewport.Width(), height = viewport.Height();
    const ZL::ParamRect<CRect> destination = DestinationPixels(destRect, width, height);
    QuadPlan plan;
    plan.viewport = FitFrameInView(bounds, aspect, destination, sourceRect);
    // A frame shown whole at its own size maps texel to pixel; anything
    // else (a crop even at the frame's size included) shows sourceRect.
    plan.texture = kFullRectangle;
    if (bounds != destination || !IsFullRectangle(sourceRect)) {
        plan.texture = sourceRect;
        plan.nearest = IsMagnified(sourceRect, bounds, aspect, destination);
    }
    plan.unscaled = IsFullRectangle(sourceRect) && plan.viewport.Width() == bounds.Width() &&
                    plan.viewport.Height() == bounds.Height();
    plan.blend = qrvmediatypes::IsBlended(format) && !IsDevicePixelFormat(format);
    const FrameLayout* layout = FindFrameLayout(format);
    const bool chromaPlanes = layout && layout->picture.chromaColumns != 0;
    plan.bilinearChroma = chromaPlanes && quality >= qrvmediatypes::kRenderQuality_High;
    const bool bottomUp = layout && layout->order == StorageOrder::kBottomUp;
    if (converted || bottomUp) FlipVertically(plan.texture);
    if (!layout || !layout->texelPerPair) {
        const ZL::ParamRect<CRect> texture = context.GetTextureRect(bounds);
        const float usedX = static_cast<float>(bounds.Width()) / texture.Width();
        const float usedY = static_cast<float>(bounds.Height()) / texture.Height();
        plan.texture = {plan.texture.left * usedX, plan.texture.top * usedY,
                        plan.texture.right * usedX, plan.texture.bottom * usedY};
    }
    return plan;
}

void DrawTexturedQuad(const ZL::InterfaceRef<FK::IVideoFrame>& frame, ZL::ParamRect<CRect> viewport,
                      ZL::ParamRect<float> sourceRect, qrvmediatypes::RenderQuality quality,
                      const DrawState& state, ZL::ParamRect<float> destRect,
                      const ShaderTables& shaders, const OpenGLContext& context) {
    const ZL::ParamRect<CRect> bounds = frame->GetBounds();
    const qrvmediatypes::PixelFormat format = frame->GetPixelFormat();
    const FrameShader* conversion = Find(shaders.conversions, format);
    const bool converted = conversion != nullptr;
    QuadPlan plan = PlanTexturedQuad(bounds, frame->GetPixelAspectRatio(), format, viewport,
                                     sourceRect, destRect, quality, converted, context);
    const FrameShader* bilinear =
        plan.bilinearChroma ? Find(shaders.bilinearChroma, format) : nullptr;
    plan.bilinearChroma = bilinear != nullptr;
    const FrameShader* unscaled = plan.unscaled ? Find(shaders.unscaled, format) : nullptr;
    const FrameShader* shader = bilinear    ? bilinear
                                : unscaled  ? unscaled
                                : converted ? conversion
                                            : Find(shaders.copies, format);
    const int width = viewport.Width(), height = viewport.Height();
    const GLuint program = shader ? shader->Shader().GetProgram() : 0;
    const ScopedQuadState quadState(QuadStateOf(plan, width, height, program, state));
    if (shader) SetFrameUniforms(*shader, {format, bounds, state, context});
    DrawQuad(plan.texture, width, height);
}

}  // namespace LP
