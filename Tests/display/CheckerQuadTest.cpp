// The checkerboard program on the real GL: light top-left cell, cell size
// and alternation for rectangles anywhere on the display.
#include "display/CheckerQuad.h"

#include <gtest/gtest.h>

#include "programs/ShaderTexts.h"
#include "support/GLTestContext.h"

namespace {

using Rect = ZL::ParamRect<CRect>;
using Colour = ZL::ParamColor<unsigned long>;

constexpr int kW = 64, kH = 48;
constexpr Colour kFore = Colour::FromBytes(255, 255, 255, 0);
constexpr Colour kBack = Colour::FromBytes(204, 204, 204, 0);

TEST(CheckerQuadTest, OffsetsAreNonNegativeAndPutCellEdgesOnTheRectangle) {
    // The pattern repeats every two cells, 16 pixels. C++ remainders keep the sign, hence the +
    // 16: for the first row (8 - 48) % 16 is -8, giving 8. In the second, x is 16 - 5 = 11.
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

using CheckerQuadGLTest = lptest::GLContextTest<0>;

TEST_F(CheckerQuadGLTest, PaintsCellsFromALightTopLeftCellInsideTheRectangleOnly) {
    // Starts black, a value neither cell colour has, so paint outside the rectangle shows.
    lptest::Target target(kW, kH, {0, 0, 0, 255});
    const Rect rect(5, 3, 45, 35);
    const LP::OpenGLShader checker(LP::kCheckerText.source);
    LP::DrawCheckerQuad(checker, {0, 0, kW, kH}, rect, 8, 8, kFore, kBack);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            // Counted from the rectangle's corner: x 5 to 12 is light in the top row and 13 to 20
            // dark. Outside, the value is ignored.
            const bool light = ((x - rect.left) / 8 + (y - rect.top) / 8) % 2 == 0;
            // Both colours are greys, so the red channel is enough to tell them apart.
            ASSERT_EQ(target.At(x, y)[0], !inside ? 0 : light ? 255 : 204) << x << "," << y;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
