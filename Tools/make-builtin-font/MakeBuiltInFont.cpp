// Renders the built-in debug-text font: one-bit glyphs of a TrueType font
// packed into a 256 x 256 TXF file (little-endian producer, format 1).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The characters of the built-in font, in the order of their records.
const std::string kCharacters =
    " !\"#$%&()*+,./0123456789:;?@ABCDEFGHIJKLMNOPQRSTUVWXYZ^abcdefghijklmnopqrstuvwxyz";
constexpr int kTextureSide = 256;
// Line metrics the file declares; every inked glyph must fit inside them.
constexpr int kDeclaredAscent = 37;
constexpr int kDeclaredDescent = 12;
constexpr int kAdvance = 28;
// The smallest size at which the hinted monospaced advance rounds to 28.
constexpr double kPixelSize = 45.5;
constexpr std::uint32_t kFormatBitmap = 1;
constexpr std::uint32_t kEndiannessWord = 0x12345678;
// Texture coordinates reach the texel centre one past a glyph's right and
// top edge, so each glyph keeps one empty column and row there.
constexpr int kGap = 1;
constexpr int kPackingAttempts = 20000;

// left and bottom place the ink relative to the pen position on the baseline, and bottom is
// negative for descenders. x and y are the glyph's lower left texel in the texture, set by the
// packing and left at 0 for blank glyphs.
struct Glyph {
    unsigned char code = 0;
    int width = 0;
    int height = 0;
    int left = 0;
    int bottom = 0;
    // Rows top first, one byte per texel (0 or 1).
    std::vector<std::uint8_t> texels;
    int x = 0;
    int y = 0;
};

class FreeTypeFace {
public:
    FreeTypeFace(const char* path) {
        // On failure mFace stays null, which is how the caller learns of it; the destructor copes
        // with either handle being null.
        if (FT_Init_FreeType(&mLibrary) != 0) return;
        if (FT_New_Face(mLibrary, path, 0, &mFace) != 0) mFace = nullptr;
    }
    ~FreeTypeFace() {
        // The face goes first, because FT_Done_FreeType also destroys the faces that still belong
        // to the library.
        if (mFace) FT_Done_Face(mFace);
        if (mLibrary) FT_Done_FreeType(mLibrary);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
    FT_Face Get() const { return mFace; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// Copies what it needs out of the face's glyph slot, since the next FT_Load_Char overwrites that
// slot.
bool RenderGlyph(FT_Face face, unsigned char code, Glyph& glyph) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.code = code;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    // bitmap_top is the height of the top row above the baseline: a top of 30 with 40 rows gives a
    // bottom of -10.
    glyph.bottom = slot->bitmap_top - glyph.height;
    // The advance is in 64ths of a pixel and is rounded to the nearest whole one: 1760 to 1823 all
    // give 28.
    if (((slot->advance.x + 32) >> 6) != kAdvance) {
        std::fprintf(stderr, "'%c' advances %ld, not %d\n", code, slot->advance.x >> 6, kAdvance);
        return false;
    }
    glyph.texels.assign(static_cast<size_t>(glyph.width * glyph.height), 0);
    for (int row = 0; row < glyph.height; ++row) {
        // Rows are stepped by pitch, not by width, because FreeType may pad them.
        const unsigned char* bits = bitmap.buffer + row * bitmap.pitch;
        for (int column = 0; column < glyph.width; ++column) {
            // FreeType's one-bit rows start at the high bit: column 10 is bit 5 of byte 1.
            const bool on = (bits[column / 8] >> (7 - column % 8)) & 1;
            glyph.texels[static_cast<size_t>(row * glyph.width + column)] = on ? 1 : 0;
        }
    }
    return true;
}

bool FitsDeclaredMetrics(const std::vector<Glyph>& glyphs) {
    for (const Glyph& glyph : glyphs) {
        // A glyph without ink, such as the space, has nothing that could reach outside.
        if (glyph.height == 0) continue;
        // Both limits are inclusive: a top of 37 and a bottom of -12 pass, 38 or -13 fail.
        if (glyph.bottom + glyph.height > kDeclaredAscent || -glyph.bottom > kDeclaredDescent) {
            std::fprintf(stderr, "'%c' reaches outside the declared ascent and descent\n",
                         glyph.code);
            return false;
        }
    }
    return true;
}

// Places glyphs in the given order on a skyline, each at the lowest top it
// can reach (least wasted space below it on ties). False when one does not
// fit under the texture's top.
bool PlaceOnSkyline(std::vector<Glyph*>& order) {
    // Holds the first free row of each column, counted from the texture's bottom.
    std::vector<int> skyline(kTextureSide, 0);
    for (Glyph* glyph : order) {
        const int width = glyph->width + kGap;
        const int height = glyph->height + kGap;
        int bestX = -1;
        int bestBase = 0;
        long bestScore = 0;
        for (int x = 0; x + width <= kTextureSide; ++x) {
            // The glyph comes to rest on the highest column beneath it.
            const int base = *std::max_element(skyline.begin() + x, skyline.begin() + x + width);
            long waste = 0;
            for (int i = x; i < x + width; ++i) waste += base - skyline[static_cast<size_t>(i)];
            // The top is weighted by 65536. The waste stays below that, at most 255 columns of 256
            // rows, so it decides only between equal tops.
            const long score =
                static_cast<long>(base + height) * kTextureSide * kTextureSide + waste;
            // The strict comparison keeps the leftmost position on a full tie.
            if (bestX < 0 || score < bestScore) {
                bestX = x;
                bestBase = base;
                bestScore = score;
            }
        }
        // bestX is still -1 when the glyph with its gap is wider than the texture.
        if (bestX < 0 || bestBase + height > kTextureSide) return false;
        glyph->x = bestX;
        glyph->y = bestBase;
        // Raises the whole span to one level, so holes left under the glyph are not used again.
        std::fill(skyline.begin() + bestX, skyline.begin() + bestX + width, bestBase + height);
    }
    return true;
}

// Tallest first, then orders perturbed from it by a fixed-seed generator,
// so the same font always gives the same file.
bool Pack(std::vector<Glyph>& glyphs) {
    // The pointers go into glyphs, so the vector must not be resized while packing; positions are
    // written straight into its elements. Glyphs without ink are left out.
    std::vector<Glyph*> order;
    for (Glyph& glyph : glyphs)
        if (glyph.width > 0 && glyph.height > 0) order.push_back(&glyph);
    std::sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        return a->height != b->height ? a->height > b->height : a->width > b->width;
    });
    // The standard fixes the output sequence of mt19937, and plain modulo is used below because
    // the library distributions may differ between implementations.
    std::mt19937 random(1);
    for (int attempt = 0; attempt < kPackingAttempts; ++attempt) {
        // Each attempt starts again from the sorted order, so the perturbations do not pile up.
        std::vector<Glyph*> trial = order;
        // The first attempt takes the sorted order as it is. An empty order succeeds there, so the
        // modulo below never sees a size of zero.
        if (attempt > 0) {
            for (int swap = 0; swap < 10; ++swap) {
                const size_t i = random() % trial.size();
                // The partner is at most seven places further on, clamped to the last element, so
                // the order stays close to tallest first.
                const size_t j = std::min(trial.size() - 1, i + random() % 8);
                std::swap(trial[i], trial[j]);
            }
        }
        // A failed attempt leaves some positions written; a later successful one overwrites them
        // all.
        if (PlaceOnSkyline(trial)) return true;
    }
    return false;
}

// Low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes a 32-byte header, a 12-byte record per glyph and 8192 bytes of bitmap. The 81 characters
// of kCharacters give 32 + 972 + 8192 = 9196 bytes.
std::vector<std::uint8_t> WriteTxf(const std::vector<Glyph>& glyphs) {
    std::vector<std::uint8_t> out = {0xFF, 't', 'x', 'f'};
    PutU32(out, kEndiannessWord);
    PutU32(out, kFormatBitmap);
    PutU32(out, kTextureSide);
    PutU32(out, kTextureSide);
    PutU32(out, kDeclaredAscent);
    PutU32(out, kDeclaredDescent);
    PutU32(out, static_cast<std::uint32_t>(glyphs.size()));
    for (const Glyph& glyph : glyphs) {
        PutU16(out, glyph.code);
        out.push_back(static_cast<std::uint8_t>(glyph.width));
        out.push_back(static_cast<std::uint8_t>(glyph.height));
        // Stored as a two's complement byte, so -3 becomes 0xFD; the value has to lie within -128
        // to 127.
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(glyph.left)));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(glyph.bottom)));
        out.push_back(static_cast<std::uint8_t>(kAdvance));
        // Fills the record up to 12 bytes.
        out.push_back(0);
        PutU16(out, static_cast<std::uint16_t>(glyph.x));
        PutU16(out, static_cast<std::uint16_t>(glyph.y));
    }
    // Texture rows bottom first; a glyph's top row is its last texture row.
    const int rowBytes = (kTextureSide + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<size_t>(rowBytes * kTextureSide), 0);
    for (const Glyph& glyph : glyphs) {
        for (int row = 0; row < glyph.height; ++row) {
            // Turns the top-first row into a bottom-first one: with y 10 and height 5, row 0 lands
            // on texture row 14 and row 4 on row 10.
            const int textureRow = glyph.y + glyph.height - 1 - row;
            for (int column = 0; column < glyph.width; ++column) {
                if (!glyph.texels[static_cast<size_t>(row * glyph.width + column)]) continue;
                const int textureColumn = glyph.x + column;
                // The file's bits start at the low end, the reverse of FreeType's: column 10 is
                // bit 2 of byte 1.
                bits[static_cast<size_t>(textureRow * rowBytes + textureColumn / 8)] |=
                    static_cast<std::uint8_t>(1u << (textureColumn % 8));
            }
        }
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <font.ttf> <out.txf>\n", argv[0]);
        return 2;
    }
    FreeTypeFace face(argv[1]);
    // At 72 dpi a point equals a pixel, so the size passed is 45.5 * 64 = 2912. The null test must
    // come first, as the size is set on the face.
    if (!face.Get() ||
        FT_Set_Char_Size(face.Get(), 0, static_cast<FT_F26Dot6>(kPixelSize * 64), 72, 72) != 0) {
        std::fprintf(stderr, "cannot open %s at %.2f pixels\n", argv[1], kPixelSize);
        return 1;
    }
    // Sized up front so that glyph i belongs to character i, which keeps the records in the order
    // of kCharacters.
    std::vector<Glyph> glyphs(kCharacters.size());
    for (size_t i = 0; i < kCharacters.size(); ++i) {
        if (!RenderGlyph(face.Get(), static_cast<unsigned char>(kCharacters[i]), glyphs[i])) {
            std::fprintf(stderr, "cannot render '%c'\n", kCharacters[i]);
            return 1;
        }
    }
    if (!FitsDeclaredMetrics(glyphs)) return 1;
    if (!Pack(glyphs)) {
        std::fprintf(stderr, "the glyphs do not fit a %d x %d texture\n", kTextureSide,
                     kTextureSide);
        return 1;
    }
    const std::vector<std::uint8_t> file = WriteTxf(glyphs);
    // Opened only after rendering, metrics and packing have succeeded, so a run that fails earlier
    // leaves an existing output file alone.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // A failed open leaves the stream in its fail state and the write then does nothing, so this
    // check covers both.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%zu glyphs, %zu bytes\n", glyphs.size(), file.size());
    return 0;
}
