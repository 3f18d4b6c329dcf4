// The checkerboard program's offsets and the quad that paints it.
#include "display/CheckerQuad.h"

#include <GL/glew.h>

#include "surface/QuadState.h"

namespace LP {
namespace {

// a mod m in 0 .. m - 1 for m > 0.
int NonNegativeModulo(int a, int m) {
    const int remainder = a % m;
    return remainder < 0 ? remainder + m : remainder;
}

void SetColour(GLuint program, const char* name, ZL::ParamColor<unsigned long> colour) {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1)
        glUniform4f(location, colour.Red() / 255.0f, colour.Green() / 255.0f,
                    colour.Blue() / 255.0f, 1.0f);
}

void SetVec2(GLuint program, const char* name, float x, float y) {
    const GLint location = glGetUniformLocation(program, name);
    if (location != -1) glUniform2f(location, x, y);
}

}  // namespace

std::array<float, 2> CheckerOffset(ZL::ParamRect<CRect> rect, int cellX, int cellY,
                                   int displayHeight) {
    return {static_cast<float>(NonNegativeModulo(-rect.left, 2 * cellX)),
            static_cast<float>(NonNegativeModulo(cellY + rect.top - displayHeight, 2 * cellY))};
}

void DrawCheckerQuad(const OpenGLShader& checker, ZL::ParamRect<CRect> display,
                     ZL::ParamRect<CRect> rect, int cellX, int cellY,
                     ZL::ParamColor<unsigned long> fore, ZL::ParamColor<unsigned long> back) {
    const int width = display.Width(), height = display.Height();
    const GLuint program = checker.GetProgram();
    QuadDescription description;
    description.projectionWidth = width;
    description.projectionHeight = height;
    description.viewport = {display.left, display.top, width, height};
    description.program = program;
    const ScopedQuadState state(description);
    const std::array<float, 2> offset = CheckerOffset(rect, cellX, cellY, height);
    SetVec2(program, "inOffset", offset[0], offset[1]);
    SetVec2(program, "inScale", 1.0f / cellX, 1.0f / cellY);
    SetColour(program, "inForeColor", fore);
    SetColour(program, "inBackColor", back);
    glBegin(GL_QUADS);
    glVertex2i(rect.left, height - rect.bottom);
    glVertex2i(rect.left, height - rect.top);
    glVertex2i(rect.right, height - rect.top);
    glVertex2i(rect.right, height - rect.bottom);
    glEnd();
}

}  // namespace LP
