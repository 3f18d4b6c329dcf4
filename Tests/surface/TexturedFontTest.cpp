// GoogleTest and GLEW before the X headers.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/HostDisplay.h"
#include "surface/BuiltInFont.h"
#include "surface/OpenGLContext.h"
#include "surface/TexturedFont.h"
#include "surface/TexturedFontDebugText.h"
#include "surface/TexturedFontLayout.h"
#include "surface/TxfFixture.h"
#include "system/XConnection.h"

namespace {

// Draws text into a real GL context and judges it by the pixels read back. The fixture opens a
// window, makes a context for it and clears it to a known background. A test then draws with a
// font, copies the buffer into a Picture and compares pixels with the places where glyphs should
// lie, some of them worked out from the layout and the glyph tables. Drawing and reading both act
// on the current context, so they must happen between SetUp and TearDown, with the drawing first.
constexpr unsigned kShaderMask = 2 | 4 | 8;
constexpr int kWidth = 256;
constexpr int kHeight = 1024;
// The built-in font's advance and ascent, in texels.
constexpr float kAdvanceInAscents = 28.0f / 37.0f;
// Every channel lies between the limits of IsDark (8) and IsWhite (250), so an untouched pixel
// cannot be taken for text or shadow.
constexpr std::uint8_t kBackground[3] = {32, 96, 160};

struct Rgb {
    std::uint8_t red, green, blue;
    bool IsBackground() const {
        return red == kBackground[0] && green == kBackground[1] && blue == kBackground[2];
    }
    // Pixels where a glyph's edge blends with what lies below it usually fall in neither the white
    // nor the dark class, so they are not counted as either.
    bool IsWhite() const { return red >= 250 && green >= 250 && blue >= 250; }
    bool IsDark() const { return red <= 8 && green <= 8 && blue <= 8; }
};

// A rectangle in GL pixels (rows counted upwards).
struct Box {
    float left, bottom, right, top;
    // The pixel's centre lies in the box grown by a pixel for filtering.
    bool Holds(int x, int y) const {
        const float cx = x + 0.5f;
        const float cy = y + 0.5f;
        // For a box from x 10 to 50 the limits become 9 and 51: pixel 9 (centre 9.5) and pixel 50
        // (centre 50.5) are held, pixels 8 and 51 are not.
        return cx >= left - 1 && cx <= right + 1 && cy >= bottom - 1 && cy <= top + 1;
    }
};

bool AnyHolds(const std::vector<Box>& boxes, int x, int y) {
    for (const Box& box : boxes)
        if (box.Holds(x, y)) return true;
    return false;
}

class Picture {
public:
    // The back buffer of the current context, rows bottom first.
    static Picture ReadBack(int width, int height) {
        Picture picture(width, height);
        // The default alignment of 4 pads each row whose width * 3 is not a multiple of 4, and the
        // read would then run past mPixels, which has no room for padding.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, picture.mPixels.data());
        return picture;
    }
    Rgb At(int x, int y) const {
        // Three bytes per pixel: in a picture 256 wide, (1, 2) starts at (2 * 256 + 1) * 3 = 1539.
        // There is no range check, so x and y must lie inside the picture.
        const size_t i = (static_cast<size_t>(y) * mWidth + x) * 3;
        return {mPixels[i], mPixels[i + 1], mPixels[i + 2]};
    }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

private:
    Picture(int width, int height)
        : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height * 3) {}
    int mWidth;
    int mHeight;
    std::vector<std::uint8_t> mPixels;
};

class TexturedFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        mWindow = mHost.CreateWindow(0, 0, kWidth, kHeight);
        mContext = std::make_unique<LP::OpenGLContext>(mWindow, 0, nullptr, kShaderMask);
        // On failure this leaves SetUp before the first GL call, which needs a current context.
        // GoogleTest then skips the test body but still runs TearDown.
        ASSERT_TRUE(mContext->IsValid());
        glViewport(0, 0, kWidth, kHeight);
        // In a buffer with eight bits per channel, 32 / 255 is stored as 32 again, which lets
        // IsBackground compare for equality.
        glClearColor(kBackground[0] / 255.0f, kBackground[1] / 255.0f, kBackground[2] / 255.0f,
                     1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        // The context draws into the window, so it goes first. Fonts are locals of the test bodies
        // and have by then deleted their textures with the context still there.
        mContext.reset();
        mHost.Destroy(mWindow);
    }

    // Where the glyph of code with its pen at (penX, penY) lies at size.
    static Box GlyphBox(const LP::GlyphTables& glyphs, unsigned char code, float penX, float penY,
                        float size) {
        // The tables hold each edge relative to the pen, as a fraction of the size: with the pen
        // at 10, a size of 40 and a quadLeft of 0.25 the left edge is at 20.
        return {penX + size * glyphs.quadLeft[code], penY + size * glyphs.quadBottom[code],
                penX + size * glyphs.quadRight[code], penY + size * glyphs.quadTop[code]};
    }

    // Members are destroyed in reverse order, so this use of the X connection ends last, after the
    // context and the host display.
    lpsys::XConnectionUse mConnection;
    lptest::HostDisplay mHost;
    Window mWindow = 0;
    std::unique_ptr<LP::OpenGLContext> mContext;
};

TEST_F(TexturedFontTest, TheBuiltInFontHasAFullMipChainAndDeletesItsTexture) {
    // Kept outside the inner scope so that the name can still be tested once the font is
    // destroyed.
    GLuint texture = 0;
    {
        const auto font = LP::CreateBuiltInFont();
        EXPECT_TRUE(font->LoadError().empty());
        texture = font->GetTexture();
        ASSERT_NE(texture, 0u);
        EXPECT_TRUE(glIsTexture(texture));
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0;
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(width, 256);
        EXPECT_EQ(format, GL_LUMINANCE8_ALPHA8);
        // 256 halved eight times is 1, so level 8 is the last of a full chain. A level that was
        // never defined would report a width of 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    EXPECT_FALSE(glIsTexture(texture));
    // GL keeps an error until it is asked for, so this also covers the queries above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TexturedFontTest, DebugTextIsWhiteOverItsShadowWhereTheLayoutPutsItAndNowhereElse) {
    // A character without a glyph takes no room; the space takes half a size.
    const std::string text = "A-B\n C";
    const auto font = LP::CreateBuiltInFont();
    LP::DrawDebugTextInArea({0, 0, kWidth, kHeight}, kHeight, text, *font);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Picture picture = Picture::ReadBack(kWidth, kHeight);

    const auto layout = LP::ComputeDebugTextLayout(text, kWidth, kHeight);
    ASSERT_TRUE(layout);
    const float size = layout->size;
    // About 0.757 + 0.1 = 0.857 of the size from one pen position to the next: 85.7 pixels at a
    // size of 100.
    const float step = (kAdvanceInAscents + 0.1f) * size;
    const LP::GlyphTables& glyphs = font->GetGlyphs();
    struct Placed {
        unsigned char code;
        float penX;
        float penY;
    };
    // With a size of 100 and the first pen at (10, 500), A is at (10, 500), B one step on at
    // (95.7, 500) because '-' takes no room, and C one line down and half a size in at (60, 400).
    const auto place = [&](float x, float y) {
        return std::vector<Placed>{
            {'A', x, y}, {'B', x + step, y}, {'C', x + 0.5f * size, y - size}};
    };
    std::vector<Box> textBoxes;
    std::vector<Box> shadowBoxes;
    for (const Placed& p : place(layout->textX, layout->textY))
        textBoxes.push_back(GlyphBox(glyphs, p.code, p.penX, p.penY, size));
    for (const Placed& p : place(layout->shadowX, layout->shadowY))
        shadowBoxes.push_back(GlyphBox(glyphs, p.code, p.penX, p.penY, size));

    std::vector<int> whiteInGlyph(textBoxes.size(), 0);
    std::vector<int> darkInShadow(shadowBoxes.size(), 0);
    int strayPixels = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgb pixel = picture.At(x, y);
            const bool inText = AnyHolds(textBoxes, x, y);
            const bool inShadow = AnyHolds(shadowBoxes, x, y);
            // A pixel is stray when it is coloured outside all boxes, white outside the text or
            // dark outside the shadow. Blended colours pass inside either kind of box, and where
            // both overlap each colour passes.
            if ((!inText && !inShadow && !pixel.IsBackground()) || (pixel.IsWhite() && !inText) ||
                (pixel.IsDark() && !inShadow)) {
                ++strayPixels;
            }
            for (size_t i = 0; i < textBoxes.size(); ++i)
                whiteInGlyph[i] += pixel.IsWhite() && textBoxes[i].Holds(x, y);
            for (size_t i = 0; i < shadowBoxes.size(); ++i)
                darkInShadow[i] += pixel.IsDark() && shadowBoxes[i].Holds(x, y);
        }
    }
    EXPECT_EQ(strayPixels, 0);
    // A picture with nothing drawn has no stray pixels, so each glyph must also show a minimum of
    // its own colour. The shadow's minimum is lower because the text covers part of it.
    for (size_t i = 0; i < textBoxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(whiteInGlyph[i], 100);
        EXPECT_GT(darkInShadow[i], 10);
    }
}

TEST_F(TexturedFontTest, AnAreaAtTheTopLeftGetsTheTextAtTheTopLeftOfTheWindow) {
    const auto font = LP::CreateBuiltInFont();
    // The area counts rows downwards from the top of the window: its rows 0 to 511 of 1024 are GL
    // rows 1023 down to 512, which is what inArea tests.
    LP::DrawDebugTextInArea({0, 0, kWidth / 2, kHeight / 2}, kHeight, "AB", *font);
    const Picture picture = Picture::ReadBack(kWidth, kHeight);
    int whiteInArea = 0;
    int drawnOutside = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // Window row 0 is GL row kHeight - 1.
            const bool inArea = x < kWidth / 2 && y >= kHeight / 2;
            const Rgb pixel = picture.At(x, y);
            whiteInArea += inArea && pixel.IsWhite();
            drawnOutside += !inArea && !pixel.IsBackground();
        }
    }
    EXPECT_GT(whiteInArea, 50);
    EXPECT_EQ(drawnOutside, 0);
}

// One 4 x 4 glyph 'X' at the texture's corner, an ascent of 4.
lptest::TxfFile SquareGlyphFile(std::uint32_t width, std::uint32_t height) {
    lptest::TxfFile file;
    file.width = width;
    file.height = height;
    file.ascent = 4;
    file.glyphs = {lptest::TxfGlyph{'X', 4, 4, 0, 0, 4, 0, 0}};
    // Must follow the width and height, from which it works out the byte count: a 12 x 8 bitmap
    // has (12 + 7) / 8 = 2 bytes per row, 16 in all.
    file.WithBlankTexels();
    return file;
}

// Makes one GL unit one pixel with the origin at the bottom left, so positions given to DrawString
// are also Picture positions. The white colour is what IsWhite looks for in a glyph drawn without
// a texture.
void SetPixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

TEST_F(TexturedFontTest, AnImageWhoseSidesAreNotPowersOfTwoDrawsSolidGlyphs) {
    const auto bytes = SquareGlyphFile(12, 8).Bytes();
    const LP::TexturedFont font(bytes.data(), bytes.size());
    EXPECT_TRUE(font.LoadError().empty());
    EXPECT_EQ(font.GetTexture(), 0u);
    SetPixelProjection();
    // The file holds just 'X', so the lower-case letter has to fall back to the capital. A size of
    // 40 over an ascent of 4 gives 10 pixels per texel, hence 40 x 40 pixels for the 4 x 4 glyph.
    font.DrawString(10.0f, 20.0f, 40.0f, 0.0f, "x");
    const Picture picture = Picture::ReadBack(kWidth, kHeight);
    // The glyph covers x 10..50 and y 20..60 in the colour alone.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 20}, {49, 59}, {30, 40}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_TRUE(picture.At(x, y).IsWhite());
    }
    // These points lie one pixel beyond the left, right, top and bottom edges: pixel 9 has its
    // centre at 9.5, short of the edge at 10.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{9, 20}, {50, 40}, {30, 60}, {30, 19}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_TRUE(picture.At(x, y).IsBackground());
    }
}

TEST_F(TexturedFontTest, ARefusedFileGivesAFontThatDrawsNothing) {
    auto bytes = SquareGlyphFile(8, 8).Bytes();
    // An 8 x 8 bitmap needs 8 bytes of texels; this leaves 7 behind a complete header and glyph
    // record, so the error has to name the texels.
    bytes.resize(bytes.size() - 1);
    const LP::TexturedFont font(bytes.data(), bytes.size());
    EXPECT_NE(font.LoadError().find("texels"), std::string::npos) << font.LoadError();
    EXPECT_EQ(font.GetTexture(), 0u);
    SetPixelProjection();
    font.DrawString(10.0f, 20.0f, 40.0f, 0.0f, "X");
    const Picture picture = Picture::ReadBack(kWidth, kHeight);
    // The glyph would cover this point at the given pen and size, as in the test above, so
    // background here means that DrawString left the picture alone.
    EXPECT_TRUE(picture.At(30, 40).IsBackground());
}

}  // namespace
