// The checkerboard program on the real GL: light top-left cell, cell size
// and alternation for rectangles anywhere on the display.
#include "display/CheckerQuad.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/XConnection.h"

namespace {

using Rect = ZL::ParamRect<CRect>;
using Colour = ZL::ParamColor<unsigned long>;

constexpr int kW = 64, kH = 48;
constexpr Colour kFore = Colour::FromBytes(255, 255, 255, 0);
constexpr Colour kBack = Colour::FromBytes(204, 204, 204, 0);

TEST(CheckerQuadTest, OffsetsAreNonNegativeAndPutCellEdgesOnTheRectangle) {
    const struct {
        Rect rect;
        int cell;
        float x, y;
    } cases[] = {
        {{0, 0, 8, 8}, 8, 0, (8 - kH) % 16 + 16},
        {{5, 3, 20, 20}, 8, 11, (8 + 3 - kH) % 16 + 16},
        {{-3, 0, 8, 8}, 8, 3, (8 - kH) % 16 + 16},
    };
    for (const auto& c : cases) {
        const auto offset = LP::CheckerOffset(c.rect, c.cell, c.cell, kH);
        EXPECT_EQ(offset[0], c.x);
        EXPECT_EQ(offset[1], c.y);
    }
}

TEST(CheckerQuadTest, PaintsCellsFromALightTopLeftCellInsideTheRectangleOnly) {
    lpsys::XConnectionUse connection;
    LP::InitializeGLEntryPoints();
    LP::OpenGLContext context(0, 0, nullptr, 0);
    ASSERT_TRUE(context.IsValid());
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    const Rect rect(5, 3, 45, 35);
    LP::DrawCheckerQuad({0, 0, kW, kH}, rect, 8, 8, kFore, kBack);
    std::vector<unsigned char> pixels(4 * kW * kH);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const auto red = [&](int x, int y) {
        return pixels[4 * ((kH - 1 - y) * kW + x)];
    };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            const bool light = ((x - rect.left) / 8 + (y - rect.top) / 8) % 2 == 0;
            ASSERT_EQ(red(x, y), !inside ? 0 : light ? 255 : 204) << x << "," << y;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
