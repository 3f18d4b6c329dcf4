// The textured font: its texture and the drawing of strings.
#include "surface/TexturedFont.h"

#include <GL/glew.h>

#include "surface/BuiltInFont.h"
#include "surface/TexturedFontLayout.h"
#include "surface/TexturedFontMipmaps.h"

namespace LP {

TexturedFont::TexturedFont(const std::uint8_t* data, std::size_t size) : mSpacing(kGlyphSpacing) {
    TexturedFontParse parse = ParseTexturedFontFile(data, size);
    // After a refusal the glyph tables stay zeroed and mTexture stays 0, so later calls to
    // DrawString find nothing to draw.
    if (!parse.file) {
        mLoadError = parse.error;
        return;
    }
    mGlyphs = parse.file->glyphs;
    CreateTexture(parse.file->image);
}

TexturedFont::~TexturedFont() {
    // Without a texture no GL call is made.
    if (mTexture != 0) glDeleteTextures(1, &mTexture);
}

void TexturedFont::CreateTexture(const FontImage& image) {
    const std::vector<FontImage> levels = BuildFontMipChain(image);
    // Leaving before glGenTextures keeps mTexture at 0, which GetTexture() reports as no texture.
    if (levels.empty()) return;
    glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    // This filter needs every level down to 1x1; with one missing, GL treats the texture as
    // incomplete and does not sample it. The loop below uploads the whole chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // Rows are packed at two bytes per texel. Under GL's initial alignment of 4, a level one texel
    // wide would be read with a stride of 4 bytes instead of 2, running past its data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t level = 0; level < levels.size(); ++level) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_LUMINANCE8_ALPHA8,
                     levels[level].width, levels[level].height, 0, GL_LUMINANCE_ALPHA,
                     GL_UNSIGNED_BYTE, levels[level].luminanceAlpha.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TexturedFont::DrawString(float x, float y, float size, float skew, const char* text) const {
    for (const GlyphQuad& quad : LayOutString(mGlyphs, mSpacing, x, y, size, skew, text)) {
        // Each glyph gets its own strip, as a shared one would join neighbouring glyphs with stray
        // triangles.
        glBegin(GL_TRIANGLE_STRIP);
        for (const GlyphVertex& vertex : quad.strip) {
            // The texture coordinate comes first because glVertex3f emits the vertex with whatever
            // coordinate is current.
            glTexCoord2f(vertex.s, vertex.t);
            glVertex3f(vertex.x, vertex.y, 0.0f);
        }
        glEnd();
    }
}

// The last owner to let go runs the destructor, so that must happen with the creating context
// current.
boost::shared_ptr<TexturedFont> CreateBuiltInFont() {
    return boost::shared_ptr<TexturedFont>(new TexturedFont(BuiltInFontData(), BuiltInFontSize()));
}

}  // namespace LP
