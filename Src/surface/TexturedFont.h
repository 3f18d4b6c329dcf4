// A bitmap font in one mip-mapped luminance-alpha texture, drawn glyph by
// glyph as textured quads.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "surface/TexturedFontFile.h"

namespace LP {

class TexturedFont {
public:
    // Loads the TXF file of size bytes at data and, when both sides of its
    // image are powers of two, makes its texture in the current context
    // (the context must be current). A refused file leaves a font without
    // glyphs and texture, which draws nothing; LoadError() says why. Sides
    // that are not powers of two leave texture 0: glyphs draw untextured.
    TexturedFont(const std::uint8_t* data, std::size_t size);
    // Deletes the texture; the context that made it must be current.
    ~TexturedFont();
    TexturedFont(const TexturedFont&) = delete;
    TexturedFont& operator=(const TexturedFont&) = delete;

    // Draws text (up to its terminating zero) from (x, y) in the current
    // projection, one size per ascent, with the glyph placement of
    // LayOutString; the caller binds GetTexture() on unit 0 with texturing
    // on (its filters are the font's own) and sets colour, blending and
    // alpha test.
    void DrawString(float x, float y, float size, float skew, const char* text) const;

    // The GL texture name; 0 while none exists.
    unsigned GetTexture() const { return mTexture; }
    const GlyphTables& GetGlyphs() const { return mGlyphs; }
    float GetSpacing() const { return mSpacing; }
    // Empty when the file was read.
    const std::string& LoadError() const { return mLoadError; }

private:
    void CreateTexture(const FontImage& image);

    unsigned mTexture = 0;
    float mSpacing;
    GlyphTables mGlyphs;
    std::string mLoadError;
};

// A new copy of the library's built-in font in the current context.
boost::shared_ptr<TexturedFont> CreateBuiltInFont();

}  // namespace LP
