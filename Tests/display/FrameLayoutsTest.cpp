// The layout table without GL: a row for every format the display can
// list, rows that agree with the formats' flag words and with the frame
// library's stored planes at every size, field rows, and chroma
// coordinates that put chroma sample i over picture samples 2i and 2i + 1.
#include "display/FrameLayouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FK/HostFrameLayout.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormatFlags.h"

namespace {

using namespace qrvmediatypes;
using LP::FrameLayout;
using LP::RowSelection;
using LP::StorageOrder;
using LP::TextureRule;
using LP::TextureSet;

std::string Name(PixelFormat format) {
    return std::to_string(format.layout) + "/" + std::to_string(format.flags);
}

// Every format a display can list: the two it always lists and every
// format of a program.
std::set<PixelFormat> ListableFormats() {
    std::set<PixelFormat> formats = {kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRX_4444_8u};
    for (const LP::FrameFamily& family : LP::kFrameFamilies) {
        for (const LP::FrameProgram& program : family.programs)
            formats.insert(program.formats.begin(), program.formats.end());
    }
    return formats;
}

TEST(FrameLayouts, EveryFormatADisplayCanListHasExactlyOneRowAndNoRowListsMore) {
    const std::set<PixelFormat> listable = ListableFormats();
    std::size_t listed = 0;
    for (const FrameLayout& layout : LP::kFrameLayouts) {
        for (const PixelFormat format : layout.formats) {
            SCOPED_TRACE(std::string(layout.name) + " " + Name(format));
            EXPECT_EQ(listable.count(format), 1u) << "a row for a format no display lists";
            EXPECT_EQ(LP::FindFrameLayout(format), &layout) << "listed by two rows";
            ++listed;
        }
    }
    EXPECT_EQ(listed, listable.size());
    for (const PixelFormat format : listable) {
        SCOPED_TRACE(Name(format));
        EXPECT_NE(LP::FindFrameLayout(format), nullptr);
    }
    EXPECT_EQ(LP::FindFrameLayout(kPixelFormat_GPU_BGRA_4444_16f), nullptr);
}

TEST(FrameLayouts, RowsAgreeWithTheLayoutTheFlagWordsDescribe) {
    for (const FrameLayout& layout : LP::kFrameLayouts) {
        for (const PixelFormat format : layout.formats) {
            SCOPED_TRACE(std::string(layout.name) + " " + Name(format));
            EXPECT_EQ(layout.source == LP::PixelSource::kRasterPlanes, IsPlanar420(format));
            EXPECT_EQ(layout.order == StorageOrder::kBottomUp, IsPacked444BottomUp(format));
            EXPECT_EQ(layout.texelPerPair, IsPacked422(format));
            const bool fieldChroma = std::any_of(
                layout.picture.textures.begin(), layout.picture.textures.end(),
                [](const TextureRule& rule) { return rule.rows == RowSelection::kOdd; });
            EXPECT_EQ(fieldChroma, IsFieldPicture(format));
            // MPEG-2 chroma lies on even columns, MPEG-4 chroma between
            // two; both between two rows.
            EXPECT_EQ(layout.siting.x, IsMPEG4Planar(format) ? 0.5f : 0.0f);
            EXPECT_EQ(layout.siting.y, IsPlanar420(format) ? 0.5f : 0.0f);
            EXPECT_EQ(layout.picture.textures.size(), IsFieldPicture(format) ? 5u
                                                      : IsPlanar420(format)  ? 3u
                                                                             : 1u);
        }
    }
}

int BytesPerTexel(const TextureRule& rule) {
    return rule.format == GL_BGRA ? 4 : 1;
}

// The textures of each set take every stored row and byte of the frame
// library's planes, and no more, at every size; a field shown alone gets
// rows of its own from every plane.
TEST(FrameLayouts, TexturesCoverTheStoredPlanesAtEverySize) {
    for (const FrameLayout& layout : LP::kFrameLayouts) {
        const PixelFormat format = layout.formats.front();
        for (int width = 1; width <= 21; ++width) {
            for (int height = 1; height <= 21; ++height) {
                SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(width) + "x" +
                             std::to_string(height));
                const auto stored = FK::GetHostFrameLayout(format, width, height);
                ASSERT_TRUE(stored);
                std::vector<int> rowsTaken(3, 0);
                for (const TextureRule& rule : layout.picture.textures) {
                    const FK::PlaneLayout& plane = stored->planes[rule.plane];
                    EXPECT_EQ(rule.columns.Of(width) * BytesPerTexel(rule), plane.usedRowBytes);
                    EXPECT_EQ(rule.planeRows.Of(height), plane.rows);
                    rowsTaken[rule.plane] +=
                        LP::SelectRows(rule.rows, plane.rows, 0, layout.order).count;
                }
                ASSERT_EQ(LP::PlaneCount(layout), stored->planeCount);
                for (int plane = 0; plane < stored->planeCount; ++plane) {
                    EXPECT_EQ(rowsTaken[plane], stored->planes[plane].rows) << "plane " << plane;
                    EXPECT_EQ(LP::StoredPlaneRows(layout, plane, height),
                              stored->planes[plane].rows)
                        << "plane " << plane;
                }
                for (const int field : {0, 1}) {
                    for (const TextureRule& rule : layout.field.textures) {
                        const int rows = rule.planeRows.Of(height);
                        const int count =
                            LP::SelectRows(rule.rows, rows, field, layout.order).count;
                        EXPECT_GE(count, height == 1 && field == 1 ? 0 : 1);
                        EXPECT_LE(count, rows);
                    }
                }
            }
        }
    }
}

// The stored rows of a shown field are exactly its picture rows, in either
// storage order and for odd heights too.
TEST(FrameLayouts, AShownFieldTakesExactlyItsPictureRows) {
    for (const StorageOrder order : {StorageOrder::kTopDown, StorageOrder::kBottomUp}) {
        for (int rows = 1; rows <= 9; ++rows) {
            for (const int field : {0, 1}) {
                SCOPED_TRACE(
                    std::string(order == StorageOrder::kTopDown ? "top-down" : "bottom-up") + ", " +
                    std::to_string(rows) + " rows, field " + std::to_string(field));
                const LP::RowSpan span =
                    LP::SelectRows(RowSelection::kShownField, rows, field, order);
                std::set<int> pictureRows;
                for (int i = 0; i < span.count; ++i) {
                    const int storedRow = span.first + i * span.step;
                    ASSERT_GE(storedRow, 0);
                    ASSERT_LT(storedRow, rows);
                    pictureRows.insert(order == StorageOrder::kTopDown ? storedRow
                                                                       : rows - 1 - storedRow);
                }
                std::set<int> expected;
                for (int row = field; row < rows; row += 2) expected.insert(row);
                EXPECT_EQ(pictureRows, expected);
            }
        }
    }
}

// The texel a nearest read at texture coordinate t of a texture `size`
// texels long lands on.
int TexelAt(double t, int size) {
    return static_cast<int>(std::floor(t * size));
}

int PowerOfTwoAtLeast(int size) {
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

// For each planar set, the chroma row that row y of the set's first
// texture must read, from the 4:2:0 structure: in a frame picture chroma
// row j covers picture rows 2j and 2j + 1; in a field picture each field's
// chroma row covers two rows of its field; a field shown alone holds rows
// of one field.
TEST(FrameLayouts, ChromaCoordinatesPutChromaSampleIOverPictureSamples2IAnd2IPlus1) {
    const FrameLayout* frame =
        LP::FindFrameLayout(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601);
    const FrameLayout* field =
        LP::FindFrameLayout(kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601);
    ASSERT_TRUE(frame && field);
    const struct {
        const char* name;
        const TextureSet& set;
        std::function<int(int)> chromaRow;
    } cases[] = {
        {"frame picture", frame->picture,
         [](int y) {
             return y / 2;
         }},
        // Row y of the interleaved picture: row y / 2 of field y % 2, whose
        // chroma texture row is (y / 2) / 2.
        {"field picture", field->picture,
         [](int y) {
             return y / 4;
         }},
        {"one field of a frame picture", frame->field,
         [](int y) {
             return y;
         }},
        {"one field of a field picture", field->field,
         [](int y) {
             return y / 2;
         }},
    };
    for (const auto& c : cases) {
        for (const bool padded : {false, true}) {
            for (int width = 1; width <= 40; ++width) {
                for (int height = 1; height <= 40; ++height) {
                    SCOPED_TRACE(std::string(c.name) + (padded ? ", power-of-two textures " : " ") +
                                 std::to_string(width) + "x" + std::to_string(height));
                    const auto size = [padded](int n) {
                        return padded ? PowerOfTwoAtLeast(n) : n;
                    };
                    const TextureRule& luma = c.set.textures.front();
                    const TextureRule& chroma = *(c.set.textures.begin() + 1);
                    const int lumaRows = LP::SelectRows(luma.rows, luma.planeRows.Of(height), 0,
                                                        StorageOrder::kTopDown)
                                             .count;
                    const int chromaColumns = chroma.columns.Of(width);
                    const int chromaRows = LP::SelectRows(chroma.rows, chroma.planeRows.Of(height),
                                                          0, StorageOrder::kTopDown)
                                               .count;
                    const int lumaW = size(width), lumaH = size(lumaRows);
                    const int chromaW = size(chromaColumns), chromaH = size(chromaRows);
                    const std::array<float, 2> scale =
                        LP::ChromaScale(c.set, lumaW, lumaH, chromaW, chromaH);
                    for (int x = 0; x < width; ++x) {
                        const double t = (x + 0.5) / lumaW;
                        ASSERT_EQ(TexelAt(t * scale[0], chromaW), x / 2) << "column " << x;
                    }
                    for (int y = 0; y < lumaRows; ++y) {
                        const double t = (y + 0.5) / lumaH;
                        ASSERT_EQ(TexelAt(t * scale[1], chromaH), c.chromaRow(y)) << "row " << y;
                        ASSERT_LT(c.chromaRow(y), chromaRows);
                    }
                }
            }
        }
    }
}

}  // namespace
