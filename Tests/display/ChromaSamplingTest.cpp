// Chroma of subsampled host frames on the real GL: planar 4:2:0 frame and
// field pictures read back against an independent upsampler at their
// family's siting, flat areas that keep their colour, and enlarged 4:2:2
// pictures whose edges repeat the edge pixels.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FK/FrameInterfaces.h"
#include "display/ChromaSampling.h"
#include "display/FrameDisplay.h"
#include "display/FrameLayouts.h"
#include "display/HostFramePainter.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/BytesFrame.h"
#include "support/DrawPath.h"
#include "support/FrameDisplayOnEachPath.h"
#include "support/GLTestContext.h"
#include "support/ReferenceChroma.h"
#include "support/ReferenceColour.h"

namespace {

using namespace qrvmediatypes;
using lptest::HostFramePainter;
using lptest::RGBA;
using Normalised = ZL::ParamRect<float>;

constexpr Normalised kWhole(0, 0, 1, 1);

// Where a luma sample's centre reads chroma, in chroma texels (texel i
// spans i to i + 1), by the coordinates planned for its set and sizes.
struct ChromaSampleCase {
    const char* name;
    PixelFormat format;
    bool fieldShownAlone;
    LP::TexelSize lumaTexture, chromaPicture, chromaTexture;
    int x, y;
    double chromaX, chromaY;
};

TEST(ChromaCoordinates, LumaCentresReadChromaAtTheFamilysSitingWithinTheirField) {
    const PixelFormat mpeg2 = kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601;
    const PixelFormat mpeg4 = kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709;
    const PixelFormat fields = kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601;
    const LP::TexelSize luma{16, 8}, chroma{8, 4}, fieldChroma{8, 2};
    const ChromaSampleCase cases[] = {
        {"MPEG-2: an even column on its sample", mpeg2, false, luma, chroma, chroma, 4, 0, 2.5,
         0.25},
        {"MPEG-2: an odd column midway, an odd row a quarter on", mpeg2, false, luma, chroma,
         chroma, 5, 3, 3.0, 1.75},
        {"MPEG-4: columns a quarter each side of the sample", mpeg4, false, luma, chroma, chroma, 4,
         2, 2.25, 1.25},
        {"MPEG-4: the last column beyond the last sample", mpeg4, false, luma, chroma, chroma, 15,
         7, 7.75, 3.75},
        {"a padded texture: texels count in the texture's own size",
         mpeg2,
         false,
         {32, 8},
         chroma,
         {16, 4},
         5,
         0,
         3.0,
         0.25},
        {"a field picture's first field: row 2 is its row 1", fields, false, luma, fieldChroma,
         fieldChroma, 0, 2, 0.5, 0.75},
        {"a field picture's second field: row 1 is its row 0", fields, false, luma, fieldChroma,
         fieldChroma, 0, 1, 0.5, 0.25},
        {"a field picture's second field: row 7 is its row 3", fields, false, luma, fieldChroma,
         fieldChroma, 0, 7, 0.5, 1.75},
        {"a field of a field picture shown alone is a picture of its own",
         fields,
         true,
         {16, 4},
         fieldChroma,
         fieldChroma,
         0,
         3,
         0.5,
         1.75},
        {"a field of a frame picture shown alone takes its row's chroma row",
         mpeg2,
         true,
         {16, 4},
         chroma,
         chroma,
         0,
         3,
         0.5,
         3.5},
    };
    for (const ChromaSampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LP::FrameLayout* layout = LP::FindFrameLayout(c.format);
        ASSERT_NE(layout, nullptr);
        const LP::TextureSet& set = c.fieldShownAlone ? layout->field : layout->picture;
        const LP::ChromaCoordinates coordinates = LP::PlanChromaCoordinates(
            c.format, set, c.lumaTexture, c.chromaPicture, c.chromaTexture);
        // The quad's picture coordinates of the sample's centre.
        const double px = (c.x + 0.5) / c.lumaTexture.width;
        const double py = (c.y + 0.5) / c.lumaTexture.height;
        const double rowOffset = c.y % 2 == 1 ? coordinates.offset[2] : coordinates.offset[1];
        EXPECT_NEAR(px * coordinates.scale[0] + coordinates.offset[0], c.chromaX, 1e-5);
        EXPECT_NEAR(py * coordinates.scale[1] + rowOffset, c.chromaY, 1e-5);
        EXPECT_FLOAT_EQ(coordinates.limit[0], c.chromaPicture.width - 0.5f);
        EXPECT_FLOAT_EQ(coordinates.limit[1], c.chromaPicture.height - 0.5f);
        EXPECT_FLOAT_EQ(coordinates.texel[0], 1.0f / c.chromaTexture.width);
    }
}

// Every read-back runs on both drawing paths of host frames.
class ChromaReadBackTest : public lptest::FrameDisplayOnEachPath {
protected:
    // The frame drawn whole over a target of width x height at quality.
    std::vector<RGBA> Draw(const ZL::InterfaceRef<FK::IVideoFrame>& frame, int width, int height,
                           RenderQuality quality) {
        LP::FrameDrawRequest request;
        request.frame = frame;
        request.sourceRect = kWhole;
        request.destRect = kWhole;
        request.fieldDisplay = LP::kFieldDisplay_BothFields;
        request.quality = quality;
        std::vector<LP::FrameDrawRequest> requests{request};
        lptest::Target target(width, height, {0, 0, 0, 255});
        mDisplay->DrawFrames(requests, target.Viewport());
        std::vector<RGBA> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(target.At(x, y));
        return pixels;
    }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, ChromaReadBackTest, lptest::kBothDrawPaths,
                         lptest::DrawPathName);

// 8-bit R, G, B of Y, U, V on 0..255 that need not be whole codes.
RGBA ReferenceRGB(double y, double u, double v, PixelFormat format) {
    const lptest::DerivedMatrix m = lptest::DeriveMatrix(IsBT709(format), IsVideoRange(format));
    const double yuv[3] = {y / 255.0 + m.bias[0], u / 255.0 + m.bias[1], v / 255.0 + m.bias[2]};
    RGBA rgb{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c) {
        double value = 0.0;
        for (int k = 0; k < 3; ++k) value += m.weights[c][k] * yuv[k];
        rgb[c] = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    }
    return rgb;
}

// Luma over the whole code range; chroma that changes by a different step
// along each axis, saturated and out-of-gamut pairs included.
int PatternY(int x, int y) {
    return (x * 11 + y * 64) % 256;
}
int PatternU(int cx, int cy) {
    return (cx * 37 + cy * 91) % 256;
}
int PatternV(int cx, int cy) {
    return (cx * 53 + cy * 29 + 128) % 256;
}

// The rows each chroma plane of a planar frame of this size stores.
int ChromaRows(PixelFormat format, int height) {
    return IsFieldPicture(format) ? 2 * ((height + 3) / 4) : (height + 1) / 2;
}

void PaintPlanar(HostFramePainter& painter, PixelFormat format, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            painter.Row(0, y)[x] = static_cast<unsigned char>(PatternY(x, y));
    for (int cy = 0; cy < ChromaRows(format, height); ++cy) {
        for (int cx = 0; cx < (width + 1) / 2; ++cx) {
            painter.Row(1, cy)[cx] = static_cast<unsigned char>(PatternU(cx, cy));
            painter.Row(2, cy)[cx] = static_cast<unsigned char>(PatternV(cx, cy));
        }
    }
}

std::vector<RGBA> ExpectedPlanar(PixelFormat format, int width, int height) {
    const lptest::ChromaOffsets offsets =
        IsMPEG4Planar(format) ? lptest::kMPEG4Chroma : lptest::kMPEG2Chroma;
    const int chromaWidth = (width + 1) / 2, chromaRows = ChromaRows(format, height);
    std::vector<RGBA> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto at = [&](const std::function<int(int, int)>& plane) {
                return lptest::Upsample420([&](int cx, int cy) { return plane(cx, cy); },
                                           chromaWidth, chromaRows, offsets, IsFieldPicture(format),
                                           x, y);
            };
            pixels.push_back(ReferenceRGB(PatternY(x, y), at(PatternU), at(PatternV), format));
        }
    }
    return pixels;
}

std::string Describe(PixelFormat format, int width, int height) {
    return std::string(IsMPEG4Planar(format) ? "MPEG-4 " : "MPEG-2 ") +
           (IsFieldPicture(format) ? "field" : "frame") + " picture " + std::to_string(width) +
           "x" + std::to_string(height);
}

// One format of each family and arrangement, the four matrices among them.
const PixelFormat kPlanarFormats[] = {
    kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_709,
    kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_601_FullRange,
    kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601,
    kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange,
};

struct Size {
    int width, height;
};

TEST_P(ChromaReadBackTest, PlanarPicturesAtHighQualityMatchTheReferenceUpsamplerAtTheirSiting) {
    const Size sizes[] = {{1, 1},  {2, 1},   {1, 2},   {3, 3},     {17, 9},
                          {16, 9}, {17, 10}, {48, 32}, {853, 480}, {854, 479}};
    for (const PixelFormat format : kPlanarFormats) {
        for (const Size size : sizes) {
            SCOPED_TRACE(Describe(format, size.width, size.height));
            HostFramePainter painter(format, size.width, size.height);
            PaintPlanar(painter, format, size.width, size.height);
            for (const RenderQuality quality : {kRenderQuality_High, kRenderQuality_Max}) {
                SCOPED_TRACE("quality " + std::to_string(quality));
                lptest::ExpectWithinOneStep(Draw(painter.Frame(), size.width, size.height, quality),
                                            ExpectedPlanar(format, size.width, size.height),
                                            size.width);
            }
        }
    }
}

TEST_P(ChromaReadBackTest, AFlatPlanarPictureKeepsItsColourAtEverySizeAndQuality) {
    constexpr int kW = 17, kH = 10;
    constexpr int kY = 120, kU = 90, kV = 200;
    const struct {
        const char* name;
        int width, height;
    } targets[] = {{"its own size", kW, kH}, {"enlarged", 3 * kW, 3 * kH}, {"reduced", 8, 5}};
    for (const PixelFormat format : kPlanarFormats) {
        HostFramePainter painter(format, kW, kH);
        for (int y = 0; y < kH; ++y) std::fill(painter.Row(0, y), painter.Row(0, y) + kW, kY);
        for (int cy = 0; cy < ChromaRows(format, kH); ++cy) {
            std::fill(painter.Row(1, cy), painter.Row(1, cy) + (kW + 1) / 2, kU);
            std::fill(painter.Row(2, cy), painter.Row(2, cy) + (kW + 1) / 2, kV);
        }
        const RGBA flat = ReferenceRGB(kY, kU, kV, format);
        for (const auto& target : targets) {
            for (const RenderQuality quality : {kRenderQuality_Medium, kRenderQuality_High}) {
                SCOPED_TRACE(Describe(format, kW, kH) + " " + target.name + ", quality " +
                             std::to_string(quality));
                lptest::ExpectWithinOneStep(
                    Draw(painter.Frame(), target.width, target.height, quality),
                    std::vector<RGBA>(static_cast<std::size_t>(target.width) * target.height, flat),
                    target.width);
            }
        }
    }
}

// Packed 4:2:2 frames (Make) of width x height pixels in memory of their
// own, rowBytes from one row to the next, every row the same: luma samples
// (Y) that change by large steps from pixel to pixel, and a chroma pair (U,
// V) per two.
struct Packed422Frame {
    static int Y(int x) { return (x * 53 + 16) % 256; }
    static int U(int pair) { return (pair * 71 + 30) % 256; }
    static int V(int pair) { return (pair * 97 + 200) % 256; }

    static ZL::InterfaceRef<FK::IVideoFrame> Make(PixelFormat format, int width, int height,
                                                  int rowBytes) {
        // Bytes past the stored pixels are 0xFF, so a read of them shows.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(rowBytes) * height, 0xFF);
        const bool uyvy = format.layout == kPixelFormat_UYVY_422_8u.layout;
        for (int y = 0; y < height; ++y) {
            unsigned char* row = bytes.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                const int pair = x / 2;
                const int chroma = x % 2 == 0 ? U(pair) : V(pair);
                row[2 * x + (uyvy ? 1 : 0)] = static_cast<unsigned char>(Y(x));
                row[2 * x + (uyvy ? 0 : 1)] = static_cast<unsigned char>(chroma);
            }
            // An odd width's last pair, where the row has room for it: its
            // V, and its own luma again.
            if (width % 2 == 1 && rowBytes >= 2 * width + 2) {
                row[2 * width + (uyvy ? 1 : 0)] = static_cast<unsigned char>(Y(width - 1));
                row[2 * width + (uyvy ? 0 : 1)] = static_cast<unsigned char>(V(width / 2));
            }
        }
        return lptest::BytesFrame::Make(format, width, height, rowBytes, std::move(bytes));
    }
};

// The frame above shown over target pixels scale times its size: luma
// and chroma interpolated linearly at each target pixel's centre, chroma
// sample k at luma sample 2k. An odd width's last pixel stored in two
// bytes has no V of its own and takes the pair's before it (zero chroma
// without one).
std::vector<RGBA> Expected422(PixelFormat format, int width, int height, int rowBytes, int scale) {
    const int pairs = (width + 1) / 2;
    const bool lastPairStored = rowBytes >= 4 * pairs;
    const auto v = [&](int pair) {
        if (2 * pair + 1 < width || lastPairStored)
            return static_cast<double>(Packed422Frame::V(pair));
        return pair > 0 ? Packed422Frame::V(pair - 1) : 128.0;
    };
    std::vector<RGBA> row;
    for (int x = 0; x < width * scale; ++x) {
        const double at = (x + 0.5) / scale - 0.5;
        const double luma = lptest::LinearAt(Packed422Frame::Y, width, 0.0, 1.0, at);
        const double u = lptest::LinearAt(Packed422Frame::U, pairs, 0.0, 2.0, at);
        row.push_back(ReferenceRGB(luma, u, lptest::LinearAt(v, pairs, 0.0, 2.0, at), format));
    }
    std::vector<RGBA> pixels;
    for (int y = 0; y < height * scale; ++y) pixels.insert(pixels.end(), row.begin(), row.end());
    return pixels;
}

TEST_P(ChromaReadBackTest, Packed422PicturesRepeatTheirEdgePixelsAndAcceptRowsOfTwoBytesAPixel) {
    constexpr int kHeight = 2;
    const struct {
        const char* name;
        int width, rowBytes;
    } cases[] = {
        {"whole pairs", 8, 32},
        {"an odd width with its last pair stored", 7, 16},
        {"an odd width in two bytes a pixel", 7, 14},
        {"one pixel in two bytes", 1, 2},
        {"three pixels in two bytes each", 3, 6},
        {"whole pairs a step of half a pair apart", 6, 14},
    };
    for (const PixelFormat format : {kPixelFormat_UYVY_422_8u, kPixelFormat_YUYV_422_8u_709}) {
        for (const auto& c : cases) {
            // 1:1 draws with the program for unscaled quads; enlarged, the
            // first and last pixels cover more than half a pixel's width
            // beyond the outermost sample centres.
            for (const int scale : {1, 4}) {
                SCOPED_TRACE(std::string(format == kPixelFormat_UYVY_422_8u ? "UYVY " : "YUYV ") +
                             c.name + ", scale " + std::to_string(scale));
                const auto frame = Packed422Frame::Make(format, c.width, kHeight, c.rowBytes);
                lptest::ExpectWithinOneStep(
                    Draw(frame, c.width * scale, kHeight * scale, kRenderQuality_High),
                    Expected422(format, c.width, kHeight, c.rowBytes, scale), c.width * scale);
            }
        }
    }
}

}  // namespace
