// The frame families' programs on the real GL: they build, declare the
// uniforms the frame display sets, and convert known pixels as the colour
// matrix says.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "programs/FrameFamilies.h"
#include "programs/OpenGLShader.h"
#include "support/GLTestContext.h"
#include "support/ReferenceColour.h"

namespace {

using LP::OpenGLShader;

// The program of that name in the frame-family table; the test stops when
// the table has none.
const LP::FrameProgram& Program(const char* name) {
    const LP::FrameProgram* program = LP::FindFrameProgram(name);
    // GoogleTest reports the exception as a failure of the running test, so a renamed program
    // shows up by name and no null pointer is dereferenced.
    if (!program) throw std::runtime_error(std::string("no frame program ") + name);
    return *program;
}

LP::ShaderSources Sources(const char* name) {
    return Program(name).Sources();
}

// The names of the uniforms the linked program uses.
std::vector<std::string> ActiveUniforms(GLuint program) {
    GLint count = 0;
    // Counts only uniforms that take part in the result; the linker may drop one that is declared
    // but never used.
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    std::vector<std::string> names;
    for (GLint index = 0; index < count; ++index) {
        // Room for 63 characters and the closing zero. The GL cuts a longer name short, and it
        // would then no longer match its entry in the table.
        char name[64] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(index), sizeof name, nullptr, &size, &type,
                           name);
        names.push_back(name);
    }
    return names;
}

using RGBA = std::array<int, 4>;

// The reference's BT.601 video-range matrix, as the frame display sets it
// for SD frames.
void SetBT601VideoRange(GLuint program) {
    // These two flags must match those given to ReferenceRGB in ExpectedBT601, or the shader and
    // the expected colours would use different matrices.
    const lptest::DerivedMatrix m = lptest::DeriveMatrix(false, true);
    // glUniform3f writes to the program in use and not to the one passed in, so the caller must
    // call glUseProgram with the same program first. A name the program lacks gives location -1,
    // which the GL ignores without an error.
    const char* rows[] = {"stdR", "stdG", "stdB"};
    for (int c = 0; c < 3; ++c)
        glUniform3f(glGetUniformLocation(program, rows[c]), static_cast<float>(m.weights[c][0]),
                    static_cast<float>(m.weights[c][1]), static_cast<float>(m.weights[c][2]));
    glUniform3f(glGetUniformLocation(program, "stdBias"), static_cast<float>(m.bias[0]),
                static_cast<float>(m.bias[1]), static_cast<float>(m.bias[2]));
}

// The same conversion of 8-bit Y, U, V, clamped to 8-bit RGB.
RGBA ExpectedBT601(int y, int u, int v, int alpha = 255) {
    // For example Y 81, U 90, V 240 gives about 254, 0, 0: the luma adds 1.164 * 65 = 76 and V
    // adds 1.596 * 112 = 179 to red, while green and blue come out near or below 0 and are
    // clamped.
    const std::array<int, 3> rgb = lptest::ReferenceRGB(y, u, v, false, true);
    return {rgb[0], rgb[1], rgb[2], alpha};
}

void ExpectNear(const RGBA& actual, const RGBA& expected, const std::string& where) {
    for (int c = 0; c < 4; ++c) {
        // Two steps of 255 leave room for rounding in the shader's arithmetic and in the 8-bit
        // target.
        EXPECT_NEAR(actual[c], expected[c], 2) << where << ", channel " << c;
    }
}

// Every text a program of the display is made of, each once: the frame
// programs' and the checkerboard's.
std::vector<const LP::ShaderText*> EveryText() {
    std::vector<const LP::ShaderText*> texts = {&LP::kCheckerText};
    for (const LP::FrameFamily& family : LP::kFrameFamilies) {
        for (const LP::FrameProgram& program : family.programs) {
            for (const LP::ShaderText* text : program.texts) {
                // Repeats are found by address, so a text shared by several programs stays once,
                // while two equal texts in separate objects would both be kept.
                if (std::find(texts.begin(), texts.end(), text) == texts.end())
                    texts.push_back(text);
            }
        }
    }
    return texts;
}

TEST(ShaderTextUniforms, EveryDeclaredUniformNamesASourceAndEverySourceIsDeclared) {
    std::set<LP::UniformSource> declared;
    for (const LP::ShaderText* text : EveryText()) {
        for (const LP::ShaderUniform& uniform : text->uniforms) {
            SCOPED_TRACE(uniform.name);
            EXPECT_NE(uniform.source, LP::UniformSource::kNone) << "a uniform without a source";
            declared.insert(uniform.source);
        }
    }
    // Walks the enumerators by number up to kUniformSourceCount, so a source added to the enum
    // fails here until some text declares a uniform for it.
    for (int source = 1; source < LP::kUniformSourceCount; ++source) {
        EXPECT_EQ(declared.count(static_cast<LP::UniformSource>(source)), 1u)
            << "source " << source << " is declared by no text";
    }
}

// The names a text's GLSL declares as uniforms ("uniform <type> <name>;").
std::set<std::string> DeclaredInSource(const char* source) {
    // Takes the last word before the semicolon: a line declaring a vec3 called stdR yields stdR.
    // Arrays and several names in one declaration do not match, so each uniform needs a plain
    // declaration of its own.
    static const std::regex declaration(R"(\buniform\s+\w+\s+(\w+)\s*;)");
    std::set<std::string> names;
    // The regex iterators point into this string, so it has to be a named object that outlives the
    // loop.
    const std::string text(source);
    for (auto match = std::sregex_iterator(text.begin(), text.end(), declaration);
         match != std::sregex_iterator(); ++match)
        names.insert((*match)[1]);
    return names;
}

// A name misspelt in a list or in a text shows here, before any program is
// built or drawn.
TEST(ShaderTextUniforms, EachTextListsExactlyTheUniformsItsSourceDeclares) {
    for (const LP::ShaderText* text : EveryText()) {
        std::set<std::string> listed;
        for (const LP::ShaderUniform& uniform : text->uniforms) listed.insert(uniform.name);
        SCOPED_TRACE(text->source);
        EXPECT_EQ(listed, DeclaredInSource(text->source));
        // The set above has already merged repeated names, so only a difference in size reveals
        // them.
        EXPECT_EQ(listed.size(), text->uniforms.size()) << "a uniform listed twice";
    }
}

class ShaderProgramGLTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void TearDown() override {
        // Deleting textures needs the GL context, so it happens before the base class tears its
        // part down.
        for (GLuint texture : mTextures) glDeleteTextures(1, &texture);
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

    // A texture on unit `unit` holding bytes of the given layout.
    void AddTexture(int unit, GLenum format, int width, int height,
                    const std::vector<unsigned char>& bytes) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        mTextures.push_back(texture);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete and not sample its bytes. Nearest also keeps the GL from blending
        // neighbours, so any mixing seen in a test was done by the shader.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The default is to repeat, which would bring in the texel of the opposite edge when a
        // program reads past the border.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // By default the GL expects each row to start at a multiple of 4 bytes. A 1 x 4 luminance
        // picture has rows of one byte, so it would read at offsets 0, 4, 8 and 12 of a 4-byte
        // vector.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // GL_BGRA describes the order of the bytes handed over and is no internal format, so such
        // textures are stored as GL_RGBA8; the first byte then arrives in the blue channel.
        const GLint internal = format == GL_BGRA ? GL_RGBA8 : static_cast<GLint>(format);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, GL_UNSIGNED_BYTE,
                     bytes.data());
        glActiveTexture(GL_TEXTURE0);
    }

    // Draws one quad with the program over a width x height target, texture
    // coordinates 0..1, and reads the target back (bottom row first).
    std::vector<RGBA> Render(const OpenGLShader& shader, int width, int height) {
        GLuint target = 0, framebuffer = 0;
        glGenTextures(1, &target);
        // A unit of its own, so the program's textures stay bound.
        glActiveTexture(GL_TEXTURE0 + kTargetUnit);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glActiveTexture(GL_TEXTURE0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        // The tests check alpha as well, and blending would mix the result with a target whose
        // contents were never set.
        glDisable(GL_BLEND);
        // Uniform values are kept in the program object, so those set by the test before this call
        // still hold.
        glUseProgram(shader.GetProgram());
        // The corners span the whole viewport, so each pixel samples at its centre: for a width of
        // 4 the coordinates are 0.125, 0.375, 0.625 and 0.875.
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glEnd();
        glUseProgram(0);
        // Four bytes a pixel make every row a multiple of 4, so the default pack alignment adds no
        // padding and the rows lie end to end.
        std::vector<unsigned char> bytes(static_cast<size_t>(width * height * 4));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &target);
        // The GL holds an error until it is asked, so this also catches one raised by the test's
        // own texture and uniform calls.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::vector<RGBA> pixels;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        }
        return pixels;
    }

    // Above units 0 to 4, the highest range a test here fills with textures.
    static constexpr int kTargetUnit = 7;
    std::vector<GLuint> mTextures;
};

TEST_F(ShaderProgramGLTest, EveryProgramBuildsAndDeclaresItsUniforms) {
    for (const LP::FrameFamily& family : LP::kFrameFamilies) {
        for (const LP::FrameProgram& program : family.programs) {
            SCOPED_TRACE(program.name);
            OpenGLShader shader(program.Sources());
            std::string log;
            EXPECT_TRUE(shader.CheckStatus(&log));
            // A program that builds but leaves text in the log fails as well.
            EXPECT_EQ(log, "");
            const std::vector<LP::ShaderUniform> uniforms = program.Uniforms();
            for (const LP::ShaderUniform& uniform : uniforms) {
                // The location is -1 for a misspelt name, and also for a uniform that the linker
                // dropped as unused, so the table may list only uniforms with an effect.
                EXPECT_NE(glGetUniformLocation(shader.GetProgram(), uniform.name), -1)
                    << uniform.name;
            }
            // And the table lists every uniform the program uses, but for
            // the GL's own state (the reserved gl_ names).
            for (const std::string& active : ActiveUniforms(shader.GetProgram())) {
                // The position argument 0 makes rfind test for a prefix. A vertex stage that calls
                // ftransform, for example, can bring in the GL's own matrix as an active uniform.
                if (active.rfind("gl_", 0) == 0) continue;
                EXPECT_NE(
                    std::find_if(uniforms.begin(), uniforms.end(),
                                 [&](const LP::ShaderUniform& u) { return active == u.name; }),
                    uniforms.end())
                    << active << " is not in the table";
            }
        }
    }
}

TEST_F(ShaderProgramGLTest, ABrokenStageFailsTheProgramWithItsCompilerLog) {
    const char* const fine = "void main() { gl_FragColor = vec4(1.0); }\n";
    const char* const brokenFragment = "void main() { gl_FragColor = undeclaredColour; }\n";
    const char* const brokenVertex = "void main() { gl_Position = undeclaredCorner; }\n";
    const struct {
        const char* name;
        // The first list holds the fragment texts and the second the vertex texts; an empty second
        // list leaves the vertex work to the fixed pipeline.
        LP::ShaderSources sources;
        const char* undeclared;
    } cases[] = {{"fragment stage alone", {{brokenFragment}, {}}, "undeclaredColour"},
                 {"fragment stage beside a vertex stage",
                  {{brokenFragment}, {"void main() { gl_Position = ftransform(); }\n"}},
                  "undeclaredColour"},
                 {"vertex stage", {{fine}, {brokenVertex}}, "undeclaredCorner"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGLShader shader(c.sources);
        std::string log;
        EXPECT_FALSE(shader.CheckStatus(&log));
        // Finding the undeclared name shows that the log comes from the stage that broke, also
        // when the other stage compiles.
        EXPECT_NE(log.find(c.undeclared), std::string::npos) << log;
        // The log argument is optional, and asking again gives the same answer.
        EXPECT_FALSE(shader.CheckStatus());
    }
}

TEST_F(ShaderProgramGLTest, SingleTextConstructorBuildsAFragmentProgram) {
    OpenGLShader shader(LP::kCheckerText.source);
    EXPECT_TRUE(shader.CheckStatus());
}

TEST_F(ShaderProgramGLTest, ARGBProgramTurnsByteZeroIntoAlpha) {
    OpenGLShader shader(Sources("ARGB"));
    // The bytes are A, R, G, B, but uploaded as BGRA they are sampled as blue 0x40, green 0xC8,
    // red 0x64 and alpha 0x20. The program has to move them so that green becomes red, red green,
    // alpha blue, and blue alpha.
    AddTexture(0, GL_BGRA, 1, 1, {0x40, 0xC8, 0x64, 0x20});
    glUseProgram(shader.GetProgram());
    // A sampler uniform takes the number of the texture unit and not the texture's name.
    glUniform1i(glGetUniformLocation(shader.GetProgram(), "videoTexture"), 0);
    ExpectNear(Render(shader, 1, 1)[0], {0xC8, 0x64, 0x20, 0x40}, "ARGB");
}

TEST_F(ShaderProgramGLTest, VUYAProgramConvertsBlackWhiteAndRedAndKeepsAlpha) {
    OpenGLShader shader(Sources("VUYA"));
    // Bytes V, U, Y, A per pixel.
    AddTexture(0, GL_BGRA, 3, 1, {128, 128, 16, 255, 128, 128, 235, 200, 240, 90, 81, 17});
    glUseProgram(shader.GetProgram());
    glUniform1i(glGetUniformLocation(shader.GetProgram(), "videoTexture"), 0);
    SetBT601VideoRange(shader.GetProgram());
    const auto pixels = Render(shader, 3, 1);
    // The three pixels carry the alphas 255, 200 and 17, so a program that wrote a fixed alpha
    // would fail on at least two of them.
    ExpectNear(pixels[0], {0, 0, 0, 255}, "black");
    ExpectNear(pixels[1], {255, 255, 255, 200}, "white");
    ExpectNear(pixels[2], ExpectedBT601(81, 90, 240, 17), "red");
}

// A four-pixel row of two pairs; the second pair has a strong chroma so that
// interpolation and the clamp at the right edge show.
struct PackedRow {
    std::array<int, 4> luma{16, 235, 81, 145};
    std::array<int, 2> u{128, 90};
    std::array<int, 2> v{128, 240};

    // With the values above the bytes are 128, 16, 128, 235 for the first pair and 90, 81, 240,
    // 145 for the second.
    std::vector<unsigned char> UYVY() const {
        return {b(u[0]), b(luma[0]), b(v[0]), b(luma[1]), b(u[1]), b(luma[2]), b(v[1]), b(luma[3])};
    }
    // The same picture with luma first: 16, 128, 235, 128 and then 81, 90, 145, 240.
    std::vector<unsigned char> YUYV() const {
        return {b(luma[0]), b(u[0]), b(luma[1]), b(v[0]), b(luma[2]), b(u[1]), b(luma[3]), b(v[1])};
    }
    // The explicit cast is needed because a braced list does not accept an int that might not fit
    // into an unsigned char.
    static unsigned char b(int value) { return static_cast<unsigned char>(value); }
};

TEST_F(ShaderProgramGLTest, PackedProgramsResampleChromaAndClampTheLastPair) {
    const PackedRow row;
    // Each order is drawn by two programs, and at this size the 1:1 ones must give the same four
    // pixels as the others.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } orders[] = {{"UYVY", row.UYVY()},
                  {"YUYV", row.YUYV()},
                  {"UYVY 1:1", row.UYVY()},
                  {"YUYV 1:1", row.YUYV()}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        OpenGLShader shader(Sources(order.name));
        ASSERT_TRUE(shader.CheckStatus());
        // One BGRA texel holds a whole pair, so four pixels of picture make a texture only 2 wide.
        AddTexture(0, GL_BGRA, 2, 1, order.bytes);
        const GLuint program = shader.GetProgram();
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "videoTexture"), 0);
        // The steps count picture pixels and not texels: 4 across here, and 0.25 as the inverse. A
        // program without one of these uniforms ignores the call, so the same lines serve all
        // four.
        glUniform2f(glGetUniformLocation(program, "inverseTextureStep"), 4, 1);
        glUniform2f(glGetUniformLocation(program, "textureStep"), 0.25f, 1);
        glUniform2f(glGetUniformLocation(program, "normalizedSize"), 1, 1);
        glUniform2f(glGetUniformLocation(program, "inverseNormalizedSize"), 1, 1);
        SetBT601VideoRange(program);
        const auto pixels = Render(shader, 4, 1);
        // Pixel 1 lies halfway between the chroma samples of the two pairs: U is (128 + 90) / 2 =
        // 109 and V is (128 + 240) / 2 = 184.
        const int midU = (row.u[0] + row.u[1]) / 2, midV = (row.v[0] + row.v[1]) / 2;
        ExpectNear(pixels[0], ExpectedBT601(row.luma[0], row.u[0], row.v[0]), "pixel 0");
        ExpectNear(pixels[1], ExpectedBT601(row.luma[1], midU, midV),
                   "pixel 1, chroma between pairs");
        ExpectNear(pixels[2], ExpectedBT601(row.luma[2], row.u[1], row.v[1]), "pixel 2");
        // There is no third pair to mix with, so the chroma stays at 90 and 240. Wrapping round to
        // the first pair would pull it towards 128.
        ExpectNear(pixels[3], ExpectedBT601(row.luma[3], row.u[1], row.v[1]),
                   "pixel 3, last pair clamped");
    }
}

TEST_F(ShaderProgramGLTest, PlanarProgramReadsThePictureTopDown) {
    OpenGLShader shader(Sources("planar"));
    // A 1x2 picture: row 0 black, row 1 red; chroma planes of 1x2 as well.
    AddTexture(0, GL_LUMINANCE, 1, 2, {16, 81});
    // U and V follow the luma's row order, so 128 belongs to the black row and 90 with 240 to the
    // red one.
    AddTexture(1, GL_LUMINANCE, 1, 2, {128, 90});
    AddTexture(2, GL_LUMINANCE, 1, 2, {128, 240});
    const GLuint program = shader.GetProgram();
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "videoTexture"), 0);
    glUniform1i(glGetUniformLocation(program, "uTexture"), 1);
    glUniform1i(glGetUniformLocation(program, "vTexture"), 2);
    glUniform2f(glGetUniformLocation(program, "chromaScale"), 1, 1);
    SetBT601VideoRange(program);
    const auto pixels = Render(shader, 1, 2);
    // Target pixel 0 has the vertical coordinate 0.25, where the texture holds picture row 0. Red
    // here shows that the program turns the picture over, reading at 0.75 instead.
    ExpectNear(pixels[0], ExpectedBT601(81, 90, 240), "bottom of the target shows picture row 1");
    ExpectNear(pixels[1], {0, 0, 0, 255}, "top of the target shows picture row 0");
}

TEST_F(ShaderProgramGLTest, AlternateFieldProgramTakesOddRowChromaFromTheSecondField) {
    OpenGLShader shader(Sources("alternate-field planar"));
    // A 1x4 picture of constant luma; the first field's chroma is grey, the
    // second field's red.
    AddTexture(0, GL_LUMINANCE, 1, 4, {81, 81, 81, 81});
    // Units 1 and 2 hold the first field's U and V, units 3 and 4 the second field's. Each plane
    // is constant, so a pixel's colour tells which field it was taken from.
    AddTexture(1, GL_LUMINANCE, 1, 4, {128, 128, 128, 128});
    AddTexture(2, GL_LUMINANCE, 1, 4, {128, 128, 128, 128});
    AddTexture(3, GL_LUMINANCE, 1, 4, {90, 90, 90, 90});
    AddTexture(4, GL_LUMINANCE, 1, 4, {240, 240, 240, 240});
    const GLuint program = shader.GetProgram();
    glUseProgram(program);
    const char* samplers[] = {"videoTexture", "uTexture", "vTexture", "uAltFieldTexture",
                              "vAltFieldTexture"};
    // The position in samplers is also the unit number, so the order of the names must match the
    // units given to AddTexture above.
    for (int unit = 0; unit < 5; ++unit)
        glUniform1i(glGetUniformLocation(program, samplers[unit]), unit);
    // The program needs the picture's height of 4 to tell odd rows from even ones.
    glUniform2f(glGetUniformLocation(program, "inverseTextureStep"), 1, 4);
    glUniform2f(glGetUniformLocation(program, "chromaScale"), 1, 1);
    SetBT601VideoRange(program);
    const auto pixels = Render(shader, 1, 4);
    // Both colours share the luma 81 and differ in chroma alone: grey is about 76 in each channel,
    // red about 254, 0, 0.
    const RGBA grey = ExpectedBT601(81, 128, 128), red = ExpectedBT601(81, 90, 240);
    // Target rows bottom first: picture rows 3, 2, 1, 0.
    ExpectNear(pixels[0], red, "picture row 3");
    // Entry i shows picture row 3 - i, so the odd rows 3 and 1 are entries 0 and 2, and the even
    // rows 2 and 0 are entries 1 and 3.
    ExpectNear(pixels[1], grey, "picture row 2");
    ExpectNear(pixels[2], red, "picture row 1");
    ExpectNear(pixels[3], grey, "picture row 0");
}

}  // namespace
