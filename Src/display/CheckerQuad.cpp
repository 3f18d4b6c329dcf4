// The checkerboard program's offsets and the quad that paints it.
#include "display/CheckerQuad.h"

#include <GL/glew.h>

#include "programs/ShaderTexts.h"
#include "surface/QuadState.h"

namespace LP {
namespace {

// a mod m in 0 .. m - 1 for m > 0.
int NonNegativeModulo(int a, int m) {
    // C++ gives the remainder the sign of a: -10 % 16 is -10, which the next line turns into 6.
    const int remainder = a % m;
    return remainder < 0 ? remainder + m : remainder;
}

// The checkerboard's values, one per uniform source of its text.
struct CheckerValues {
    std::array<float, 2> offset;
    std::array<float, 2> scale;
    ZL::ParamColor<unsigned long> fore;
    ZL::ParamColor<unsigned long> back;
};

// Scales 0 .. 255 channels to 0 .. 1, with alpha fixed at opaque.
void SetColour(GLint location, ZL::ParamColor<unsigned long> colour) {
    glUniform4f(location, colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f,
                1.0f);
}

// Sets every uniform kCheckerText declares on program, from its source.
void SetCheckerUniforms(GLuint program, const CheckerValues& values) {
    for (const ShaderUniform& uniform : kCheckerText.uniforms) {
        // A uniform the linker dropped gives -1, which glUniform ignores.
        const GLint location = glGetUniformLocation(program, uniform.name);
        switch (uniform.source) {
            case UniformSource::kCheckerOffset:
                glUniform2f(location, values.offset[0], values.offset[1]);
                break;
            case UniformSource::kCheckerScale:
                glUniform2f(location, values.scale[0], values.scale[1]);
                break;
            case UniformSource::kCheckerForeColour:
                SetColour(location, values.fore);
                break;
            case UniformSource::kCheckerBackColour:
                SetColour(location, values.back);
                break;
            default:
                // Frame sources: display/FrameUniforms.cpp sets those.
                break;
        }
    }
}

}  // namespace

// The pattern repeats every two cells, hence the modulus 2 * cell; cells must be positive. With
// cells of 8, left 10, top 5 and height 100, x gives -10 mod 16 = 6 and y gives -87 mod 16 = 9.
// The left edge then lands on 10 + 6 = 16, and the top edge, at GL height 95, on 95 + 9 = 104,
// both multiples of 8. Adding cellY makes the cell below the top edge an even one (12), like the
// column (2).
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
    // Has to come before the uniforms, which go to the program in use, and to stay a named local
    // so that it lasts until the quad is drawn.
    const ScopedQuadState state(description);
    SetCheckerUniforms(
        program,
        {CheckerOffset(rect, cellX, cellY, height), {1.0f / cellX, 1.0f / cellY}, fore, back});
    // The projection is in display pixels with y upwards, so rows are flipped: on a height of 100,
    // top 5 and bottom 25 become 95 and 75.
    glBegin(GL_QUADS);
    glVertex2i(rect.left, height - rect.bottom);
    glVertex2i(rect.left, height - rect.top);
    glVertex2i(rect.right, height - rect.top);
    glVertex2i(rect.right, height - rect.bottom);
    glEnd();
}

}  // namespace LP
