// Where the glyphs of a string and the lines of debug text go, computed
// without GL.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "surface/TexturedFontFile.h"

namespace LP {

// Added to every glyph advance, in units of the size.
constexpr float kGlyphSpacing = 0.1f;

struct GlyphVertex {
    float s;
    float t;
    float x;
    float y;
};

// One glyph as a triangle strip: bottom left, top left, bottom right, top
// right.
struct GlyphQuad {
    unsigned char code;
    std::array<GlyphVertex, 4> strip;
};

// The glyphs of text (up to its terminating zero) drawn from (x, y), one
// size per ascent. A line feed returns the pen to x one size lower; a tab
// moves it four sizes right. A code without a glyph is tried in the other
// letter case; the space, which never counts as a glyph, advances half a
// size; any other code without a glyph, 255 included, is skipped without
// moving the pen. skew is added to the horizontal offsets of each glyph's
// top vertices.
std::vector<GlyphQuad> LayOutString(const GlyphTables& glyphs, float spacing, float x, float y,
                                    float size, float skew, const char* text);

// Debug text in an area of width x height pixels, GL orientation (y up).
struct DebugTextLayout {
    float size;
    float textX;
    float textY;
    float shadowX;
    float shadowY;
};

// The size makes the widest line fill the width at 0.8 size per character
// and at least 21 lines fit the height at 1.1 size per line; the first line
// starts 5 pixels from the left, one size below the top, its shadow a tenth
// of a size right of and below it. nullopt for an empty text or an area
// under 1 pixel.
std::optional<DebugTextLayout> ComputeDebugTextLayout(const std::string& text, int width,
                                                      int height);

}  // namespace LP
