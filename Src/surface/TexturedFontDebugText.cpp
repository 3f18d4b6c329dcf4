// Debug text: the area's quad state, the shadow and the text.
#include "surface/TexturedFontDebugText.h"

#include <GL/glew.h>

#include "surface/QuadState.h"
#include "surface/TexturedFontLayout.h"

namespace LP {
namespace {

// Glyph edges fainter than this are dropped rather than blended.
constexpr GLfloat kAlphaThreshold = 0.0625f;

// Blended glyphs of the font in area; GL counts rows upwards from the
// bottom of the surface.
QuadDescription TextState(ZL::ParamRect<CRect> area, int surfaceHeight, const TexturedFont& font) {
    QuadDescription description;
    description.projectionWidth = area.Width();
    description.projectionHeight = area.Height();
    description.viewport = {area.left, surfaceHeight - area.bottom, area.Width(), area.Height()};
    description.textures = {{font.GetTexture(), 0}};
    description.blend = true;
    description.alphaAbove = kAlphaThreshold;
    return description;
}

}  // namespace

void DrawDebugTextInArea(ZL::ParamRect<CRect> area, int surfaceHeight, const std::string& text,
                         const TexturedFont& font) {
    const auto layout = ComputeDebugTextLayout(text, area.Width(), area.Height());
    if (!layout) return;
    const ScopedQuadState state(TextState(area, surfaceHeight, font));
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    font.DrawString(layout->shadowX, layout->shadowY, layout->size, 0.0f, text.c_str());
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    font.DrawString(layout->textX, layout->textY, layout->size, 0.0f, text.c_str());
}

}  // namespace LP
