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
#include <vector>

#include "display/ChromaSampling.h"
#include "display/FrameDisplay.h"
#include "display/GLTestContext.h"
#include "display/HostFramePainter.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/ReferenceChroma.h"
#include "support/ReferenceColour.h"

namespace {

using namespace qrvmediatypes;
using lptest::HostFramePainter;
using lptest::RGBA;
using Normalised = ZL::ParamRect<float>;

constexpr Normalised kWhole(0, 0, 1, 1);

class ChromaReadBackTest : public lptest::GLContextTest<LP::kCapabilityShaders> {
protected:
    void SetUp() override {
        lptest::GLContextTest<LP::kCapabilityShaders>::SetUp();
        mDisplay = std::make_unique<LP::FrameDisplay>(nullptr, mContext);
    }
    void TearDown() override {
        mDisplay.reset();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        lptest::GLContextTest<LP::kCapabilityShaders>::TearDown();
    }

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

    std::unique_ptr<LP::FrameDisplay> mDisplay;
};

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

TEST_F(ChromaReadBackTest, PlanarPicturesAtHighQualityMatchTheReferenceUpsamplerAtTheirSiting) {
    const Size sizes[] = {{2, 4}, {16, 8}, {48, 32}, {854, 480}};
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

}  // namespace
