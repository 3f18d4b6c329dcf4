// Raster core: planar buffer pointers and field deinterlacing, with their failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RC/RasterCore.h"

namespace {

// Exercises the raster core on plain byte buffers, without any frame objects. Plane pointers are
// checked against offsets worked out by hand. Deinterlacing is checked by giving each picture row
// one value, running the call in place and reading the rows back, so an expected result is a short
// list of numbers. The failure tests fill the outputs or the picture with known values first and
// check that these survive the refused call.
TEST(RC_GetPlanarBuffers, PointsAtEachPlaneOfTheSharedLayout) {
    std::vector<std::uint8_t> buffer(4096);
    void* planes[3] = {};
    std::int32_t rowBytes[3] = {};
    // 70x5 field picture: Y rows of 128 bytes (70 padded), chroma 35
    // samples in 64-byte rows, 2 rows a field: U at 5 * 128, V 4 * 64 later.
    ASSERT_EQ(RC_GetPlanarBuffers(buffer.data(), RC_PixelFormat_Planar420_8u_FieldPicture, 70, 5,
                                  planes, rowBytes),
              RC_RESULT_OK);
    // The height of 5 separates the two planar layouts: two chroma rows for each field make 4 and
    // put V at 640 + 256 = 896, while 5 / 2 rounded up would make 3 and put it at 832.
    EXPECT_EQ(planes[0], buffer.data());
    EXPECT_EQ(planes[1], buffer.data() + 640);
    EXPECT_EQ(planes[2], buffer.data() + 896);
    EXPECT_EQ(rowBytes[0], 128);
    EXPECT_EQ(rowBytes[1], 64);
    EXPECT_EQ(rowBytes[2], 64);
}

TEST(RC_GetPlanarBuffers, FailsWithoutWritingForPackedFormatsNullPixelsAndBadSizes) {
    std::uint8_t byte = 0;
    const struct {
        const char* what;
        void* pixels;
        RC_PixelFormat format;
        std::int32_t width, height;
    } cases[] = {
        {"packed format", &byte, RC_PixelFormat_Packed422_8u, 4, 4},
        {"null pixels", nullptr, RC_PixelFormat_Planar420_8u_FramePicture, 4, 4},
        {"zero height", &byte, RC_PixelFormat_Planar420_8u_FramePicture, 4, 0},
        {"negative width", &byte, RC_PixelFormat_Planar420_8u_FramePicture, -2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Known values go in before the call, so a write made ahead of the refusal shows up in the
        // first element of either array.
        void* planes[3] = {&byte, &byte, &byte};
        std::int32_t rowBytes[3] = {7, 7, 7};
        EXPECT_EQ(RC_GetPlanarBuffers(c.pixels, c.format, c.width, c.height, planes, rowBytes),
                  RC_RESULT_FAILURE);
        EXPECT_EQ(planes[0], &byte);
        EXPECT_EQ(rowBytes[0], 7);
    }
}

// A packed frame whose picture row p holds the value rows[p] in every used
// byte, and 0xEE in the padding that ends each stored row.
struct NumberedRows {
    // usedBytes must not exceed rowBytes, or filling one row would run into the next; whatever
    // lies between the two is padding.
    std::int32_t rowBytes, usedBytes;
    bool bottomUp;
    std::vector<std::uint8_t> buffer;

    // The whole buffer starts as 0xEE and only the used bytes are overwritten, which leaves the
    // padding marked. inRowBytes must not be zero, since Height() divides by it.
    NumberedRows(const std::vector<int>& rows, std::int32_t inRowBytes, std::int32_t inUsedBytes,
                 bool inBottomUp)
        : rowBytes(inRowBytes),
          usedBytes(inUsedBytes),
          bottomUp(inBottomUp),
          buffer(rows.size() * inRowBytes, 0xEE) {
        for (std::size_t p = 0; p < rows.size(); ++p)
            for (std::int32_t i = 0; i < usedBytes; ++i)
                Stored(static_cast<int>(p))[i] = static_cast<std::uint8_t>(rows[p]);
    }
    int Height() const { return static_cast<int>(buffer.size()) / rowBytes; }
    std::uint8_t* Stored(int pictureRow) {
        // With 6 bottom-up rows of 16 bytes, picture row 0 is memory row 5 and starts at byte 80.
        const int memoryRow = bottomUp ? Height() - 1 - pictureRow : pictureRow;
        return buffer.data() + memoryRow * rowBytes;
    }
    // Each row's value, or -1 when its used bytes disagree or its padding
    // was touched.
    std::vector<int> Rows() {
        std::vector<int> values;
        for (int p = 0; p < Height(); ++p) {
            const std::uint8_t* row = Stored(p);
            // Held as an int so that -1 cannot be mistaken for a byte value, which ends at 255.
            int value = row[0];
            for (std::int32_t i = 0; i < usedBytes; ++i)
                if (row[i] != row[0]) value = -1;
            for (std::int32_t i = usedBytes; i < rowBytes; ++i)
                if (row[i] != 0xEE) value = -1;
            values.push_back(value);
        }
        return values;
    }
};

// Rows of the kept field stay as they are, and each other row becomes the mean of its two
// neighbours, or a copy of the only one at an edge. Keeping the upper field of {0, 5, 20, 45, 80,
// 125} gives row 1 = (0 + 20) / 2 = 10, row 3 = (20 + 80) / 2 = 50 and row 5 = 80. In the
// odd-width case (0 + 1) / 2 rounds up to 1. With six bottom-up rows, counting from the first
// stored row would keep picture rows 5, 3 and 1, the wrong field.
TEST(RC_Deinterlace, RebuildsTheOtherFieldFromTheKeptRowsInPictureOrder) {
    struct Case {
        const char* what;
        RC_PixelFormat format;
        std::int32_t width, rowBytes, usedBytes;
        bool bottomUp;
        RC_DeinterlaceField field;
        std::vector<int> rows, expected;
    };
    // Values p * p * 5 tell a top-down walk of a bottom-up frame from the
    // right one; the means round halves up.
    const std::vector<Case> cases = {
        {"bottom-up 4:4:4 keeping the upper field",
         RC_PixelFormat_Packed444_8u,
         3,
         16,
         12,
         true,
         RC_DeinterlaceField_Upper,
         {0, 5, 20, 45, 80, 125},
         {0, 10, 20, 50, 80, 80}},
        {"bottom-up 4:4:4 keeping the lower field",
         RC_PixelFormat_Packed444_8u,
         3,
         16,
         12,
         true,
         RC_DeinterlaceField_Lower,
         {0, 5, 20, 45, 80, 125},
         {5, 5, 25, 45, 85, 125}},
        {"top-down 4:2:2 of odd width",
         RC_PixelFormat_Packed422_8u,
         3,
         12,
         8,
         false,
         RC_DeinterlaceField_Upper,
         {0, 200, 1},
         {0, 1, 1}},
        {"one row keeps itself",
         RC_PixelFormat_Packed422_8u,
         2,
         4,
         4,
         false,
         RC_DeinterlaceField_Lower,
         {9},
         {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NumberedRows frame(c.rows, c.rowBytes, c.usedBytes, c.bottomUp);
        ASSERT_EQ(RC_Deinterlace(frame.buffer.data(), c.rowBytes, c.format, c.width,
                                 static_cast<std::int32_t>(c.rows.size()), c.field, 4),
                  RC_RESULT_OK);
        // Rows() also reports -1 for touched padding, so this fails if the call writes beyond the
        // used bytes of a row.
        EXPECT_EQ(frame.Rows(), c.expected);
    }
}

TEST(RC_Deinterlace, TreatsTheChromaRowsOfFieldPicturesByFieldAndLeavesFramePictureChroma) {
    // 2x4: Y rows of 64 bytes (4 rows), U and V one sample in 2 rows each.
    const auto run = [](RC_PixelFormat format) {
        // Four luma rows plus two chroma planes of two rows, at 64 bytes each, come to 512 bytes.
        std::vector<std::uint8_t> buffer(4 * 64 + 2 * 2 * 64, 0);
        void* planes[3];
        std::int32_t rowBytes[3];
        EXPECT_EQ(RC_GetPlanarBuffers(buffer.data(), format, 2, 4, planes, rowBytes), RC_RESULT_OK);
        const std::uint8_t luma[4] = {10, 20, 30, 40};
        for (int r = 0; r < 4; ++r) {
            static_cast<std::uint8_t*>(planes[0])[r * 64] = luma[r];
            static_cast<std::uint8_t*>(planes[0])[r * 64 + 1] = luma[r];
        }
        for (int p = 1; p < 3; ++p) {
            static_cast<std::uint8_t*>(planes[p])[0] = 100;
            static_cast<std::uint8_t*>(planes[p])[64] = 150;
        }
        // Row bytes are passed as 0 and the call must still succeed, so planar formats do not
        // depend on that argument.
        EXPECT_EQ(RC_Deinterlace(buffer.data(), 0, format, 2, 4, RC_DeinterlaceField_Lower, 0),
                  RC_RESULT_OK);
        std::vector<int> seen;
        for (int r = 0; r < 4; ++r) seen.push_back(static_cast<std::uint8_t*>(planes[0])[r * 64]);
        for (int p = 1; p < 3; ++p)
            for (int r = 0; r < 2; ++r)
                seen.push_back(static_cast<std::uint8_t*>(planes[p])[r * 64]);
        return seen;
    };
    // Keeping the lower field copies luma row 1 into row 0 and makes row 2 (20 + 40) / 2 = 30. In
    // a field picture chroma row 0 belongs to the upper field, so it is rebuilt from row 1 and
    // turns from 100 to 150.
    EXPECT_EQ(run(RC_PixelFormat_Planar420_8u_FieldPicture),
              (std::vector<int>{20, 20, 30, 40, 150, 150, 150, 150}));
    // A frame picture's chroma row serves luma rows of both fields, so 100 and 150 stay while the
    // luma changes as before.
    EXPECT_EQ(run(RC_PixelFormat_Planar420_8u_FramePicture),
              (std::vector<int>{20, 20, 30, 40, 100, 150, 100, 150}));
}

TEST(RC_Deinterlace, FailsAndChangesNothingOnBadInput) {
    // The row lengths fall just short: 4 pixels of 4:4:4 need 16 bytes, not 12, and 5 pixels of
    // 4:2:2 take 3 pairs, so 12 bytes, not 8. field is an int so that the table can hold 2, which
    // is neither field.
    const struct {
        const char* what;
        bool nullPixels;
        std::int32_t rowBytes;
        RC_PixelFormat format;
        std::int32_t width, height;
        int field;
    } cases[] = {
        {"null pixels", true, 16, RC_PixelFormat_Packed444_8u, 4, 4, 0},
        {"rows shorter than a row of pixels", false, 12, RC_PixelFormat_Packed444_8u, 4, 4, 0},
        {"4:2:2 rows shorter than the last pair", false, 8, RC_PixelFormat_Packed422_8u, 5, 4, 0},
        {"zero height", false, 16, RC_PixelFormat_Packed444_8u, 4, 0, 0},
        {"negative width", false, 16, RC_PixelFormat_Packed444_8u, -4, 4, 0},
        {"unknown format", false, 16, RC_PixelFormat_Unknown, 4, 4, 0},
        {"unknown field", false, 16, RC_PixelFormat_Packed444_8u, 4, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // These values would change under either field: keeping the upper one would give 1, 2, 3,
        // 3 and the lower one 2, 2, 3, 4. An unwanted run therefore cannot pass unnoticed.
        NumberedRows frame({1, 2, 3, 4}, 16, 16, true);
        EXPECT_EQ(RC_Deinterlace(c.nullPixels ? nullptr : frame.buffer.data(), c.rowBytes, c.format,
                                 c.width, c.height, static_cast<RC_DeinterlaceField>(c.field), 4),
                  RC_RESULT_FAILURE);
        EXPECT_EQ(frame.Rows(), (std::vector<int>{1, 2, 3, 4}));
    }
}

}  // namespace
