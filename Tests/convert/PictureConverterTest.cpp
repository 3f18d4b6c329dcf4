// The CPU conversion against independently computed pictures: regular row
// patterns against the general gather, reductions, field chroma, clipping,
// neutral greys and the opacity answer.
#include "convert/PictureConverter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ReferenceColour.h"

namespace {

using namespace LP::convert;

// The transform of the derived matrix, with chroma zero at code 128.
ColourTransform Derived(bool bt709, bool videoRange) {
    // The matrix comes from the test support code rather than from the converter, so an error in
    // the converter's arithmetic is not repeated in the expectation.
    const lptest::DerivedMatrix m = lptest::DeriveMatrix(bt709, videoRange);
    ColourTransform colour;
    colour.identity = false;
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) colour.weights[c][k] = static_cast<float>(m.weights[c][k]);
    }
    // Offsets are added to the samples before the weights apply, in units of 8-bit codes, hence
    // the factor 255 on the luma bias. The chroma offset is a whole -128, so code 128 becomes
    // exactly zero and adds nothing to any channel.
    colour.offsets = {static_cast<float>(m.bias[0] * 255.0), -128.0f, -128.0f};
    return colour;
}

// 8-bit R, G, B of (possibly fractional) samples under Derived's transform.
std::array<int, 3> Expected(double y, double u, double v, bool bt709, bool videoRange) {
    const lptest::DerivedMatrix m = lptest::DeriveMatrix(bt709, videoRange);
    // The same steps as the transform above, but in double and from unrounded samples, so that an
    // average such as 37.25 can be passed in as it is.
    const double yuv[3] = {y + m.bias[0] * 255.0, u - 128.0, v - 128.0};
    std::array<int, 3> rgb{};
    for (int c = 0; c < 3; ++c) {
        double value = 0;
        for (int k = 0; k < 3; ++k) value += m.weights[c][k] * yuv[k];
        // Clamping comes before rounding, so results outside the range end at 0 or 255 and do not
        // wrap when stored in a byte.
        rgb[c] = static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
    }
    return rgb;
}

// A planar 4:2:0 picture of known samples.
struct Planar {
    int width, height;
    std::vector<std::uint8_t> y, u, v;

    // Width and height must be even: each chroma plane holds half the columns and half the rows,
    // and an odd size would lose its last one.
    Planar(int w, int h) : width(w), height(h), y(w * h), u(w / 2 * (h / 2)), v(w / 2 * (h / 2)) {
        // Luma runs from 16 to 235 and differs between neighbours: (0,0) is 16, (1,0) is 29 and
        // (0,1) is 45. A read from the wrong column or row therefore changes the result.
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                y[r * w + c] = static_cast<std::uint8_t>((c * 13 + r * 29) % 220 + 16);
        // U and V follow different patterns, so swapped planes show as well.
        for (int r = 0; r < h / 2; ++r) {
            for (int c = 0; c < w / 2; ++c) {
                u[r * (w / 2) + c] = static_cast<std::uint8_t>((c * 41 + r * 7) % 200 + 20);
                v[r * (w / 2) + c] = static_cast<std::uint8_t>((c * 17 + r * 53) % 200 + 30);
            }
        }
    }
    int Y(int c, int r) const { return y[r * width + c]; }
    // Column and row count chroma samples, not pixels: the pixel at (6, 4) uses U(3, 2).
    int U(int c, int r) const { return u[r * (width / 2) + c]; }
    int V(int c, int r) const { return v[r * (width / 2) + c]; }

    // The job points into this picture's vectors, so the picture must outlive each conversion that
    // uses it.
    ConversionJob Job(int outWidth, int outHeight, Filter filter) const {
        ConversionJob job;
        job.kind = PictureKind::kPlanar420;
        // A plane is given as its first byte, the bytes from row to row, width, height, the bytes
        // per sample and whether its rows are stored bottom-up.
        job.planes[0] = {y.data(), width, width, height, 1, false};
        job.planes[1] = {u.data(), width / 2, width / 2, height / 2, 1, false};
        job.planes[2] = {v.data(), width / 2, width / 2, height / 2, 1, false};
        job.pictureWidth = width;
        job.pictureHeight = height;
        job.colour = Derived(true, true);
        job.outputWidth = outWidth;
        job.outputHeight = outHeight;
        job.clipRight = outWidth;
        job.clipBottom = outHeight;
        job.filter = filter;
        return job;
    }
};

struct Output {
    int width, height;
    std::vector<std::uint8_t> bytes;
    // Rows are packed without padding, so callers pass 4 times the width as the row stride.
    Output(int w, int h) : width(w), height(h), bytes(4 * w * h) {}
    std::array<int, 3> RGB(int x, int y) const {
        const std::uint8_t* p = &bytes[4 * (y * width + x)];
        // Pixels are stored as B, G, R, A and are turned round here to match the order of
        // Expected.
        return {p[2], p[1], p[0]};
    }
};

// A failed assertion leaves only this function; the caller's loop goes on to the next pixel.
void ExpectNear(std::array<int, 3> actual, std::array<int, 3> expected, int tolerance,
                const std::string& where) {
    for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(actual[c], expected[c], tolerance) << where << " channel "
                                                       << "RGB"[c];
}

TEST(PictureConverterTest, RegularRowPatternsReadWhatTheGeneralGatherReads) {
    // The pattern depends on the exact step between outputs. An odd row of 39 pixels has 20 stored
    // chroma samples: counted as 20 the step is 20/39 and needs the general gather, counted as
    // 19.5 it is exactly one half and the quick pattern still fits. Halving puts output i midway
    // between texels 2i and 2i + 1, so both weigh the same.
    const struct {
        const char* name;
        AxisSampling axis;
        int size, from, n;
        RowPattern pattern;
    } cases[] = {
        {"one texel a pixel", {40, 40, 0.5, Filter::kLinear}, 40, 0, 40, RowPattern::kCopy},
        {"a clipped run of one texel a pixel",
         {40, 40, 0.5, Filter::kNearest},
         40,
         7,
         20,
         RowPattern::kCopy},
        {"two texels a pixel, linear",
         {40, 40, 0.5, Filter::kLinear},
         20,
         0,
         20,
         RowPattern::kHalve},
        {"half-size chroma, nearest",
         {20, 20, 0.5, Filter::kNearest},
         40,
         0,
         40,
         RowPattern::kDouble},
        {"half-size chroma of an odd row, nearest",
         {20, 20, 0.5, Filter::kNearest},
         39,
         0,
         39,
         RowPattern::kGeneral},
        {"co-sited pair chroma, even width",
         {20, 20, 0.25, Filter::kLinear},
         40,
         0,
         40,
         RowPattern::kDoubleBlend},
        {"co-sited pair chroma, odd width",
         {20, 19.5, 0.25, Filter::kLinear},
         39,
         0,
         39,
         RowPattern::kDoubleBlend},
        {"co-sited pair chroma, a clipped run",
         {20, 20, 0.25, Filter::kLinear},
         40,
         10,
         16,
         RowPattern::kDoubleBlend},
        {"three texels over two pixels",
         {30, 30, 0.5, Filter::kLinear},
         20,
         0,
         20,
         RowPattern::kGeneral},
    };
    // 64 samples cover the longest axis, 40, and all differ, so reading a wrong neighbour cannot
    // give the right value by chance.
    std::vector<float> source(64);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>((i * 37) % 251);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RowTable table;
        BuildRowTable(c.axis, 0.0, 1.0, c.size, c.from, c.n, table);
        EXPECT_EQ(table.pattern, c.pattern);
        std::vector<float> fast(c.n), general(c.n);
        ResampleRow(source.data(), table.pattern, table.base, table.last, table.first.data(),
                    table.second.data(), table.weight.data(), c.n, fast.data());
        // The same table is read again with only the pattern replaced. BuildRowTable must
        // therefore fill the indices and weights of the general gather even when it picks a
        // quicker pattern.
        ResampleRow(source.data(), RowPattern::kGeneral, table.base, table.last, table.first.data(),
                    table.second.data(), table.weight.data(), c.n, general.data());
        for (int i = 0; i < c.n; ++i) ASSERT_FLOAT_EQ(fast[i], general[i]) << "output " << i;
    }
}

TEST(PictureConverterTest, AHalvedPlanarPictureAveragesLumaAndKeepsEachChromaSample) {
    const Planar picture(64, 32);
    Output out(32, 16);
    PictureConverter converter;
    // The planar source carries no alpha, so the answer must be opaque.
    EXPECT_TRUE(converter.Convert(picture.Job(32, 16, Filter::kLinear), out.bytes.data(), 4 * 32));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Each output pixel covers two by two luma samples: the first averages 16, 29, 45 and
            // 58 to 37. The chroma planes are already 32 by 16, so their samples are used one for
            // one, without blending.
            const double luma = (picture.Y(2 * x, 2 * y) + picture.Y(2 * x + 1, 2 * y) +
                                 picture.Y(2 * x, 2 * y + 1) + picture.Y(2 * x + 1, 2 * y + 1)) /
                                4.0;
            ExpectNear(out.RGB(x, y), Expected(luma, picture.U(x, y), picture.V(x, y), true, true),
                       1, "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

TEST(PictureConverterTest, AClippedOutputHoldsTheSamePixelsAsTheWholeOne) {
    const Planar picture(48, 32);
    // Enlarged by 1.5 with linear filtering: every tap is a general one.
    PictureConverter converter;
    Output whole(72, 48);
    converter.Convert(picture.Job(72, 48, Filter::kLinear), whole.bytes.data(), 4 * 72);
    ConversionJob clipped = picture.Job(72, 48, Filter::kLinear);
    // The right and bottom limits are exclusive: 50 - 5 gives 45 columns and 40 - 9 gives 31 rows.
    clipped.clipLeft = 5, clipped.clipRight = 50, clipped.clipTop = 9, clipped.clipBottom = 40;
    Output part(45, 31);
    // The buffer begins at the clip's corner, not at the whole output's, and its stride is that of
    // the clipped width. The converter is used a second time, so any state it keeps must follow
    // the new clip.
    converter.Convert(clipped, part.bytes.data(), 4 * 45);
    for (int y = 0; y < 31; ++y) {
        // No difference is tolerated: positions must be worked out from the whole output, since
        // counting them from the clip's edge would shift the filter weights.
        for (int x = 0; x < 45; ++x)
            ExpectNear(part.RGB(x, y), whole.RGB(x + 5, y + 9), 0,
                       "pixel " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST(PictureConverterTest, FieldPicturesTakeEachRowsChromaFromItsOwnField) {
    constexpr int kW = 8, kH = 16;
    std::vector<std::uint8_t> luma(kW * kH, 120);
    // Chroma row r belongs to field r % 2: U 60 for the first, 200 for the
    // second.
    std::vector<std::uint8_t> u(kW / 2 * (kH / 2)), v(kW / 2 * (kH / 2), 128);
    // Luma and V are constant, so U alone tells which field a row was read from.
    for (int r = 0; r < kH / 2; ++r)
        std::fill(u.begin() + r * (kW / 2), u.begin() + (r + 1) * (kW / 2), r % 2 ? 200 : 60);
    ConversionJob job;
    job.kind = PictureKind::kPlanar420Fields;
    job.planes[0] = {luma.data(), kW, kW, kH, 1, false};
    // The eight chroma rows split into four for each field.
    const int fieldRows = kH / 4;
    // Both fields lie interleaved in one buffer: a stride of two rows skips the other field, and
    // planes 3 and 4 start one row further down.
    job.planes[1] = {u.data(), 2 * (kW / 2), kW / 2, fieldRows, 1, false};
    job.planes[2] = {v.data(), 2 * (kW / 2), kW / 2, fieldRows, 1, false};
    job.planes[3] = {u.data() + kW / 2, 2 * (kW / 2), kW / 2, fieldRows, 1, false};
    job.planes[4] = {v.data() + kW / 2, 2 * (kW / 2), kW / 2, fieldRows, 1, false};
    job.pictureWidth = kW;
    job.pictureHeight = kH;
    job.colour = Derived(false, true);
    job.outputWidth = kW, job.outputHeight = kH, job.clipRight = kW, job.clipBottom = kH;
    Output out(kW, kH);
    PictureConverter converter;
    converter.Convert(job, out.bytes.data(), 4 * kW);
    // Even output rows must show U 60 and odd ones 200; blending across fields would give a value
    // in between. One column is enough because each row is uniform.
    for (int y = 0; y < kH; ++y)
        ExpectNear(out.RGB(3, y), Expected(120, y % 2 ? 200 : 60, 128, false, true), 1,
                   "row " + std::to_string(y));
}

TEST(PictureConverterTest, GreysWithChromaAtItsZeroComeOutExactlyNeutral) {
    for (const bool bt709 : {false, true}) {
        for (const bool videoRange : {false, true}) {
            SCOPED_TRACE(std::string(bt709 ? "BT.709" : "BT.601") +
                         (videoRange ? " video" : " full"));
            // One column for each luma code, and two rows because the chroma planes need at least
            // one.
            Planar picture(256, 2);
            for (int x = 0; x < 256; ++x) picture.y[x] = picture.y[256 + x] = x;
            std::fill(picture.u.begin(), picture.u.end(), 128);
            std::fill(picture.v.begin(), picture.v.end(), 128);
            ConversionJob job = picture.Job(256, 2, Filter::kNearest);
            job.colour = Derived(bt709, videoRange);
            Output out(256, 2);
            PictureConverter converter;
            converter.Convert(job, out.bytes.data(), 4 * 256);
            for (int x = 0; x < 256; ++x) {
                const auto rgb = out.RGB(x, 0);
                // Compared exactly, since a difference of a single step between channels would
                // already tint a grey.
                ASSERT_EQ(rgb[0], rgb[1]) << "luma " << x;
                ASSERT_EQ(rgb[1], rgb[2]) << "luma " << x;
                ASSERT_EQ(rgb[0], Expected(x, 128, 128, bt709, videoRange)[0]) << "luma " << x;
            }
        }
    }
}

TEST(PictureConverterTest, TheAnswerSaysWhetherEveryPixelCameOutOpaque) {
    constexpr int kW = 16, kH = 8;
    std::vector<std::uint8_t> bgra(4 * kW * kH, 255);
    ConversionJob job;
    job.kind = PictureKind::kPacked444;
    job.planes[0] = {bgra.data(), 4 * kW, kW, kH, 4, true};
    // The places of R, G, B and A within a pixel's four bytes.
    job.channelBytes = {2, 1, 0, 3};
    job.pictureWidth = kW, job.pictureHeight = kH;
    job.outputWidth = kW, job.outputHeight = kH, job.clipRight = kW, job.clipBottom = kH;
    Output out(kW, kH);
    PictureConverter converter;
    EXPECT_TRUE(converter.Convert(job, out.bytes.data(), 4 * kW)) << "all opaque";
    // The alpha byte of column 9 in stored row 5; a value just one below opaque must already
    // change the answer.
    bgra[4 * (5 * kW + 9) + 3] = 254;
    EXPECT_FALSE(converter.Convert(job, out.bytes.data(), 4 * kW)) << "one pixel not opaque";
    // The bottom-up picture's stored row 5 is the output's row 2.
    EXPECT_EQ(out.bytes[4 * (2 * kW + 9) + 3], 254);
    // With -1 the source has no alpha channel: the 254 is still in the buffer but is no longer
    // read as alpha, and the picture counts as opaque again.
    job.channelBytes[3] = -1;
    EXPECT_TRUE(converter.Convert(job, out.bytes.data(), 4 * kW)) << "alpha not carried";
}

}  // namespace
