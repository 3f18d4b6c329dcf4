// Debug text: projection, shadow and blending around the textured font.
#include "surface/TexturedFontDebugText.h"

#include <GL/glew.h>

#include "surface/TexturedFontLayout.h"

namespace LP {
namespace {

// Draws a string twice into a rectangle of the surface, first as a black shadow, then in white
// over it. ComputeDebugTextLayout chooses size and positions; when it gives nothing, the function
// returns before touching GL state. SetAreaProjection makes one unit one pixel of the area with y
// upwards, which is what the layout's positions assume.
constexpr GLfloat kAlphaThreshold = 0.0625f;
constexpr GLfloat kPolygonOffsetUnits = -3.0f;

void SetAreaProjection(ZL::ParamRect<CRect> area, int surfaceHeight) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, area.Width(), 0.0, area.Height(), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL counts rows upwards from the bottom of the surface.
    glViewport(area.left, surfaceHeight - area.bottom, area.Width(), area.Height());
}

}  // namespace

void DrawDebugTextInArea(ZL::ParamRect<CRect> area, int surfaceHeight, const std::string& text,
                         const TexturedFont& font) {
    const auto layout = ComputeDebugTextLayout(text, area.Width(), area.Height());
    if (!layout) return;
    SetAreaProjection(area, surfaceHeight);

    GLfloat savedColour[4];
    glGetFloatv(GL_CURRENT_COLOR, savedColour);
    glEnable(GL_ALPHA_TEST);
    // Both passes use alpha 1, so this tests the texel's own alpha: of 255 steps, 15 and below are
    // dropped.
    glAlphaFunc(GL_GREATER, kAlphaThreshold);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, kPolygonOffsetUnits);

    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    font.DrawString(layout->shadowX, layout->shadowY, layout->size, 0.0f, text.c_str());
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    font.DrawString(layout->textX, layout->textY, layout->size, 0.0f, text.c_str());

    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glColor4fv(savedColour);
}

}  // namespace LP
