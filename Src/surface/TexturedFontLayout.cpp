// Pen movement of textured-font strings and the debug-text layout.
#include "surface/TexturedFontLayout.h"

#include <algorithm>
#include <cstddef>

namespace LP {
namespace {

// Does the arithmetic of textured text without calling GL. ComputeDebugTextLayout fits a text into
// an area and gives a size and start positions; LayOutString walks a string with a pen and gives
// one quad per drawable character. The first estimates with a fixed character width, while the
// second moves by the font's real advances, so the fit is approximate. Both take y as growing
// upwards, so lines descend by subtraction.
constexpr unsigned char kLineFeed = 10;
constexpr unsigned char kTab = 9;
constexpr unsigned char kSpace = 32;
constexpr float kTabAdvance = 4.0f;
constexpr float kSpaceAdvance = 0.5f;
constexpr float kCharacterWidth = 0.8f;
constexpr float kLineHeight = 1.1f;
constexpr std::size_t kMinimumRows = 21;
constexpr float kLeftMargin = 5.0f;
// The shadow lies size / 10 right of and below the text.
constexpr float kShadowDivisor = 10.0f;

// The range test must come first, since code 255 lies just past the end of the table.
bool HasGlyph(const GlyphTables& glyphs, unsigned code) {
    return code < static_cast<unsigned>(kGlyphTableSize) && glyphs.present[code] != 0;
}

// Swaps ASCII letters only. Other codes come back unchanged, which LayOutString needs to recognise
// a space after calling this.
unsigned OtherCase(unsigned code) {
    if (code >= 'A' && code <= 'Z') return code - 'A' + 'a';
    if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
    return code;
}

GlyphQuad MakeQuad(const GlyphTables& glyphs, unsigned code, float penX, float penY, float size,
                   float skew) {
    const float left = penX + size * glyphs.quadLeft[code];
    const float right = penX + size * glyphs.quadRight[code];
    const float bottom = penY + size * glyphs.quadBottom[code];
    const float top = penY + size * glyphs.quadTop[code];
    // Skew moves only the top corners: size 20 and skew 0.25 shift them 5 units to the right.
    const float topLeft = penX + size * (glyphs.quadLeft[code] + skew);
    const float topRight = penX + size * (glyphs.quadRight[code] + skew);
    GlyphQuad quad;
    quad.code = static_cast<unsigned char>(code);
    quad.strip = {GlyphVertex{glyphs.texLeft[code], glyphs.texBottom[code], left, bottom},
                  GlyphVertex{glyphs.texLeft[code], glyphs.texTop[code], topLeft, top},
                  GlyphVertex{glyphs.texRight[code], glyphs.texBottom[code], right, bottom},
                  GlyphVertex{glyphs.texRight[code], glyphs.texTop[code], topRight, top}};
    return quad;
}

// The widest line in characters; a line after the first counts its line
// feed too.
std::size_t WidestLine(const std::string& text) {
    // For "ab", a line feed and "cdef", the first line gives 2 and the last 7 - 2 = 5, so the
    // result is 5.
    const std::size_t firstLineFeed = text.find('\n');
    if (firstLineFeed == std::string::npos) return text.size();
    std::size_t widest = firstLineFeed;
    std::size_t previous = firstLineFeed;
    for (std::size_t next = text.find('\n', previous + 1); next != std::string::npos;
         next = text.find('\n', previous + 1)) {
        widest = std::max(widest, next - previous);
        previous = next;
    }
    // A last line without its line feed is measured as if it had one.
    if (previous + 1 < text.size()) widest = std::max(widest, text.size() - previous);
    return widest;
}

}  // namespace

std::vector<GlyphQuad> LayOutString(const GlyphTables& glyphs, float spacing, float x, float y,
                                    float size, float skew, const char* text) {
    std::vector<GlyphQuad> quads;
    float penX = x;
    float penY = y;
    for (const char* cursor = text; *cursor; ++cursor) {
        unsigned code = static_cast<unsigned char>(*cursor);
        if (code == kLineFeed) {
            penX = x;
            penY -= size;
            continue;
        }
        if (code == kTab) {
            // A tab is a fixed step, not a jump to a tab stop: 80 units at size 20.
            penX += kTabAdvance * size;
            continue;
        }
        if (!HasGlyph(glyphs, code)) {
            code = OtherCase(code);
            if (code == kSpace) {
                penX += kSpaceAdvance * size;
                continue;
            }
            // A character without a glyph in either case is dropped and leaves the pen where it
            // was.
            if (!HasGlyph(glyphs, code)) continue;
        }
        quads.push_back(MakeQuad(glyphs, code, penX, penY, size, skew));
        penX += (glyphs.advance[code] + spacing) * size;
    }
    return quads;
}

std::optional<DebugTextLayout> ComputeDebugTextLayout(const std::string& text, int width,
                                                      int height) {
    if (text.empty() || width < 1 || height < 1) return std::nullopt;
    const std::size_t lineFeeds =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    const std::size_t rows = std::max(lineFeeds, kMinimumRows);
    const float widest = static_cast<float>(WidestLine(text));
    // The tighter of the two limits wins. Ten characters in 640 x 480 allow 640 / 8 = 80 by width
    // but 480 / 23.1, about 20.8, by height. The minimum of 21 rows is what keeps short texts
    // small.
    const float size =
        std::min(static_cast<float>(width) / (widest * kCharacterWidth),
                 static_cast<float>(height) / (static_cast<float>(rows) * kLineHeight));
    // The pen marks the baseline, so the first line starts one size below the upper edge to leave
    // room for the ascent: about 459.2 in that example, with the shadow near 457.1.
    const float top = std::max(0.0f, static_cast<float>(height) - size);
    return DebugTextLayout{size, kLeftMargin, top, size / kShadowDivisor + kLeftMargin,
                           top - size / kShadowDivisor};
}

}  // namespace LP
