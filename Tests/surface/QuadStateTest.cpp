// The quad state owner on the real GL: a draw finds its described state set
// whatever was left before, and leaves every piece of state as it found it.
#include "surface/QuadState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "programs/OpenGLShader.h"
#include "programs/ShaderTexts.h"
#include "support/GLTestContext.h"

namespace {

// Width and height differ so that swapping them anywhere would show.
constexpr int kW = 32, kH = 24;
constexpr std::size_t kUnits = LP::kQuadTextureUnits;

// Everything ScopedQuadState may touch, read straight from GL.
struct Snapshot {
    GLint matrixMode = 0;
    std::array<GLfloat, 16> projection{};
    std::array<GLfloat, 16> modelView{};
    std::array<GLint, 4> viewport{};
    GLint program = 0;
    GLint activeUnit = 0;
    std::array<GLint, kUnits> bindings{};
    std::array<GLboolean, kUnits> texturing{};
    GLboolean blend = GL_FALSE;
    std::array<GLint, 4> blendFunction{};
    GLboolean alphaTest = GL_FALSE;
    GLint alphaFunction = 0;
    GLfloat alphaReference = 0;
    std::array<GLfloat, 4> colour{};
};

// Reading must not disturb what it reads. The texture binding and the texturing switch belong to
// the active unit, so the loop has to change units; the unit found first is noted beforehand and
// made active again afterwards.
Snapshot Read() {
    Snapshot s;
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    // The matrices are asked for by name, so the current matrix mode does not matter and need not
    // be changed.
    glGetFloatv(GL_PROJECTION_MATRIX, s.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.modelView.data());
    glGetIntegerv(GL_VIEWPORT, s.viewport.data());
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
    for (std::size_t unit = 0; unit < kUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.bindings[unit]);
        s.texturing[unit] = glIsEnabled(GL_TEXTURE_2D);
    }
    glActiveTexture(static_cast<GLenum>(s.activeUnit));
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendFunction[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendFunction[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendFunction[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendFunction[3]);
    s.alphaTest = glIsEnabled(GL_ALPHA_TEST);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &s.alphaFunction);
    glGetFloatv(GL_ALPHA_TEST_REF, &s.alphaReference);
    glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
    return s;
}

// The names of the pieces of state that differ.
std::vector<std::string> Differences(const Snapshot& a, const Snapshot& b) {
    // Returning names instead of one yes or no lets a failed test print which pieces of state were
    // not put back.
    std::vector<std::string> names;
    // Floats are compared exactly, which is right here because restored values are the saved ones
    // and not results of new arithmetic.
    const auto check = [&](bool same, const char* name) {
        if (!same) names.push_back(name);
    };
    check(a.matrixMode == b.matrixMode, "matrix mode");
    check(a.projection == b.projection, "projection");
    check(a.modelView == b.modelView, "model-view");
    check(a.viewport == b.viewport, "viewport");
    check(a.program == b.program, "program");
    check(a.activeUnit == b.activeUnit, "active unit");
    check(a.bindings == b.bindings, "bindings");
    check(a.texturing == b.texturing, "texturing");
    check(a.blend == b.blend, "blend");
    check(a.blendFunction == b.blendFunction, "blend function");
    check(a.alphaTest == b.alphaTest, "alpha test");
    check(a.alphaFunction == b.alphaFunction, "alpha function");
    check(a.alphaReference == b.alphaReference, "alpha reference");
    check(a.colour == b.colour, "colour");
    return names;
}

// Each test starts from LeaveUnusualState or plain textures, creates a ScopedQuadState from a
// description and looks at GL while that object lives or after it has gone. The textures need a
// current context, so they are made after the base class's SetUp and deleted before its TearDown.
class QuadStateTest : public lptest::GLContextTest<0> {
protected:
    void SetUp() override {
        lptest::GLContextTest<0>::SetUp();
        glGenTextures(kUnits, mTextures.data());
        // Two by two texels of four bytes each make 16 bytes.
        const std::array<unsigned char, 16> transparentBlack{};
        for (GLuint texture : mTextures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         transparentBlack.data());
            // This filter asks for mipmaps, but only level 0 is uploaded, so the texture is
            // incomplete and fixed-function texturing ignores it. It is also not GL's default, so
            // a test can tell whether a draw has changed it.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        glDeleteTextures(kUnits, mTextures.data());
        lptest::GLContextTest<0>::TearDown();
    }

    // State no draw of the library leaves: odd matrices in texture-matrix
    // mode, a part viewport, a program, textures on two units with
    // texturing on one, a blend that keeps the drawable, the alpha test off
    // with a function set, and a colour.
    void LeaveUnusualState(GLuint program) {
        // The matrices are loaded first and the mode is switched to texture last, because the mode
        // left behind is itself part of the state to be restored.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 7, -3, 9, -2, 2);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.0f, 2.0f, 0.0f);
        glMatrixMode(GL_TEXTURE);
        glViewport(3, 4, 20, 10);
        glUseProgram(program);
        // Unit 0 gets a texture with texturing untouched, unit 1 a texture with texturing on, and
        // unit 2 stays active. A draw that assumes unit 0 is active, or that the other units are
        // off, goes wrong from here.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mTextures[2]);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, mTextures[0]);
        glEnable(GL_TEXTURE_2D);
        glActiveTexture(GL_TEXTURE2);
        glEnable(GL_BLEND);
        // The source colour counts zero and the destination one, so anything drawn under this
        // blend leaves the colours as they were.
        glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_DST_ALPHA, GL_ONE);
        glDisable(GL_ALPHA_TEST);
        // Set although the test is off, so that a restore which puts back only the switch is
        // noticed.
        glAlphaFunc(GL_LESS, 0.25f);
        glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    }

    std::array<GLuint, kUnits> mTextures{};
};

TEST_F(QuadStateTest, EveryDrawFindsItsStateSetAndLeavesTheStateItFound) {
    // Two programs from the same text still have different names, so the checks can tell the
    // program left in place from the one the draw asks for.
    const LP::OpenGLShader leftOver(LP::kCheckerText.source);
    const LP::OpenGLShader drawing(LP::kCheckerText.source);
    // Only the projection and viewport are filled in. The other two descriptions start as copies
    // of this one and change what they need.
    LP::QuadDescription fill;
    fill.projectionWidth = kW;
    fill.projectionHeight = kH;
    fill.viewport = {0, 0, kW, kH};
    LP::QuadDescription frame = fill;
    // Twice the width for the projection but a smaller viewport, so the two cannot be mistaken for
    // each other: the first matrix entry becomes 2 / 64, not 2 / 32 or 2 / 16.
    frame.projectionWidth = 2 * kW;
    frame.viewport = {4, 2, 16, 12};
    frame.program = drawing.GetProgram();
    // The third entry has texture name 0. Its unit still counts as named, so texturing is expected
    // on there with nothing bound.
    frame.textures = {{mTextures[0], GL_LINEAR}, {mTextures[1], GL_NEAREST}, {0, GL_LINEAR}};
    frame.blend = true;
    LP::QuadDescription text = fill;
    text.viewport = {1, 5, 9, 7};
    text.textures = {{mTextures[1], 0}};
    text.blend = true;
    // One sixteenth is exact in binary, so nothing is lost on the way to GL and back.
    text.alphaAbove = 0.0625f;
    const struct {
        const char* name;
        const LP::QuadDescription& description;
    } cases[] = {{"a fill", fill}, {"a frame quad", frame}, {"debug text", text}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LP::QuadDescription& d = c.description;
        // Set up again for every case, so no case depends on what the one before it left.
        LeaveUnusualState(leftOver.GetProgram());
        const Snapshot before = Read();
        {
            // The constructor sets the described state and the end of this block puts the old
            // state back, so the checks on the set state must stay inside it.
            const LP::ScopedQuadState state(d);
            const Snapshot set = Read();
            // glOrtho(0, w, 0, h, -1, 1) on an identity matrix.
            EXPECT_FLOAT_EQ(set.projection[0], 2.0f / d.projectionWidth);
            // The matrix is stored by columns, so entries 0 and 5 scale and 12 and 13 shift. With
            // a height of 24, y = 24 becomes 24 * 2 / 24 - 1 = 1, the top edge, and y = 0 becomes
            // -1.
            EXPECT_FLOAT_EQ(set.projection[5], 2.0f / d.projectionHeight);
            EXPECT_FLOAT_EQ(set.projection[12], -1.0f);
            EXPECT_FLOAT_EQ(set.projection[13], -1.0f);
            EXPECT_EQ(set.modelView,
                      (std::array<GLfloat, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
            EXPECT_EQ(set.viewport, (std::array<GLint, 4>{d.viewport.x, d.viewport.y,
                                                          d.viewport.width, d.viewport.height}));
            EXPECT_EQ(set.program, static_cast<GLint>(d.program));
            // Unit 2 was active before, so this shows that the draw is given unit 0 whatever it
            // found.
            EXPECT_EQ(set.activeUnit, GL_TEXTURE0);
            for (std::size_t unit = 0; unit < kUnits; ++unit) {
                // For units beyond the description the binding is left open, but texturing must be
                // off. Debug text names only unit 0, so unit 1, which was left on, has to be
                // switched off.
                const bool named = unit < d.textures.size();
                if (named) {
                    EXPECT_EQ(set.bindings[unit], static_cast<GLint>(d.textures[unit].name));
                }
                EXPECT_EQ(set.texturing[unit], named) << unit;
            }
            EXPECT_EQ(set.blend, d.blend);
            // Without blending the function has no effect, so it is checked only when the
            // description asks for blending.
            if (d.blend) {
                EXPECT_EQ(set.blendFunction,
                          (std::array<GLint, 4>{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                                GL_ONE_MINUS_SRC_ALPHA}));
            }
            EXPECT_EQ(set.alphaTest, d.alphaAbove.has_value());
            if (d.alphaAbove) {
                EXPECT_EQ(set.alphaFunction, GL_GREATER);
                EXPECT_FLOAT_EQ(set.alphaReference, *d.alphaAbove);
            }
            // The draw itself sets a colour.
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            // A real quad is drawn so that the restore is tested after use and not only after
            // setup.
            glBegin(GL_QUADS);
            glVertex2i(0, 0);
            glVertex2i(0, kH);
            glVertex2i(kW, kH);
            glVertex2i(kW, 0);
            glEnd();
        }
        // The colour changed inside the block is compared too, so the owner has to restore it
        // although the description has no colour.
        EXPECT_THAT(Differences(Read(), before), testing::IsEmpty());
        // GL keeps an error until it is fetched, so this one check covers all calls of the case.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(QuadStateTest, ATextureKeepsItsOwnFiltersUnlessTheDescriptionNamesOne) {
    LP::QuadDescription description;
    description.projectionWidth = kW;
    description.projectionHeight = kH;
    description.viewport = {0, 0, kW, kH};
    // A filter of 0 means leave the texture's own filters alone; a real one is applied to the
    // texture.
    description.textures = {{mTextures[0], 0}, {mTextures[1], GL_LINEAR}};
    { const LP::ScopedQuadState state(description); }
    // Filters belong to the texture object and not to the unit, so they can still be read after
    // the state owner has gone.
    const auto filters = [](GLuint texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint min = 0, mag = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        glBindTexture(GL_TEXTURE_2D, 0);
        return std::array<GLint, 2>{min, mag};
    };
    // The first value is the one from SetUp, and GL_LINEAR is GL's default for magnifying.
    EXPECT_EQ(filters(mTextures[0]), (std::array<GLint, 2>{GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR}));
    // Here only the minifying filter proves the change, as the magnifying one would be linear
    // anyway.
    EXPECT_EQ(filters(mTextures[1]), (std::array<GLint, 2>{GL_LINEAR, GL_LINEAR}));
}

TEST_F(QuadStateTest, AnOpaqueFillLandsOnItsViewportWhateverTheStateBefore) {
    lptest::Target target(kW, kH, {0, 0, 0, 255});
    // Program 0 means the fixed pipeline, where texturing, blending and the alpha test left on
    // would all affect the fill.
    LeaveUnusualState(0);
    // Unit 1's texture complete: left on, its transparent black would
    // darken the fill.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 still holds the first texture. A filter without mipmaps makes its single level
    // enough, so texturing there would really take effect.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    LP::QuadDescription description;
    // A projection of 10 by 10 on a viewport of 10 by 10 pixels makes one unit one pixel, so the
    // quad covers the viewport exactly.
    description.projectionWidth = 10;
    description.projectionHeight = 10;
    // Rows 6 .. 15 from the bottom, columns 8 .. 17.
    description.viewport = {8, 6, 10, 10};
    {
        const LP::ScopedQuadState state(description);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex2i(0, 0);
        glVertex2i(0, 10);
        glVertex2i(10, 10);
        glVertex2i(10, 0);
        glEnd();
    }
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The target is read from the top row down while GL counts from the bottom. With 24
            // rows, y = 8 is row 15 and y = 17 is row 6, the two edges of the fill.
            const int row = kH - 1 - y;
            const bool inside = x >= 8 && x < 18 && row >= 6 && row < 16;
            // Pixels outside must still be the target's opaque black, so a fill that ignores the
            // viewport fails as well.
            ASSERT_EQ(target.At(x, y), (lptest::RGBA{inside ? 255 : 0, 0, 0, 255}))
                << x << "," << y;
        }
    }
}

}  // namespace
