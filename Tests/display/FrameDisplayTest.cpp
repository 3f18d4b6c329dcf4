// The frame display on the real GL: host frames of every listed format
// drawn into a target and read back against an independent reference, with
// fields, placement, filtering, blending, bad frames and pool bounds.
#include "display/FrameDisplay.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <malloc.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DK/Device.h"
#include "SV/VRDrawContext.h"
#include "display/FrameLayouts.h"
#include "display/FramePreparation.h"
#include "display/HostFramePainter.h"
#include "programs/FrameFamilies.h"
#include "qrvmediatypes/PixelFormatFlags.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/CapturingUsageLogger.h"
#include "support/DrawPath.h"
#include "support/FakeDevices.h"
#include "support/FrameDisplayOnEachPath.h"
#include "support/GLTestContext.h"
#include "support/HostDisplay.h"
#include "support/PlanarChroma.h"
#include "support/ReferenceColour.h"
#include "surface/OpenGLContext.h"

namespace {

using namespace qrvmediatypes;
using lptest::HostFramePainter;
using Rect = ZL::ParamRect<CRect>;
using Normalised = ZL::ParamRect<float>;
using lptest::RGBA;

constexpr Normalised kWhole(0, 0, 1, 1);
constexpr RGBA kBackground = {10, 20, 30, 255};

// A target of the test's background colour.
class Target : public lptest::Target {
public:
    // Fixes the colour under each draw, so that the tests can look for kBackground wherever
    // nothing should have been painted.
    Target(int width, int height) : lptest::Target(width, height, kBackground) {}
};

// Every test runs on both drawing paths of host frames.
class FrameDisplayTest : public lptest::FrameDisplayOnEachPath {
protected:
    // Takes the field choice as an int so that test tables and loops can hold it as a plain
    // number, and casts it here in one place. Medium quality is the default; the deinterlacing
    // test raises it.
    static LP::FrameDrawRequest Request(const ZL::InterfaceRef<FK::IVideoFrame>& frame,
                                        int fieldDisplay = LP::kFieldDisplay_BothFields) {
        LP::FrameDrawRequest request;
        request.frame = frame;
        request.sourceRect = kWhole;
        request.destRect = kWhole;
        request.fieldDisplay = static_cast<LP::FieldDisplay>(fieldDisplay);
        request.quality = kRenderQuality_Medium;
        return request;
    }

    // On the path that converts ahead, each request is first announced with the same viewport it
    // is then drawn in, so the draw can use the rows made earlier. The other paths go straight to
    // DrawFrames. The vector is a copy because DrawFrames removes the requests it has drawn.
    void Draw(Target& target, std::vector<LP::FrameDrawRequest> requests) {
        if (GetParam() == lptest::DrawPath::kCPUConvertedAhead) {
            for (const LP::FrameDrawRequest& request : requests)
                mDisplay->ConvertAhead(request, target.Viewport(), false);
        }
        mDisplay->DrawFrames(requests, target.Viewport());
    }
};

INSTANTIATE_TEST_SUITE_P(EveryPath, FrameDisplayTest, lptest::kEveryDrawPath, lptest::DrawPathName);

// An expected alpha of kAnyAlpha is not compared: opaque formats leave
// their meaningless fourth byte in the target's alpha.
constexpr int kAnyAlpha = -1;

// A fatal assertion ends this helper but not the test that called it, so a bad pixel is reported
// once, for its first wrong channel, and the caller's loop goes on to the next pixel.
void ExpectPixel(const RGBA& actual, const RGBA& expected, int tolerance,
                 const std::string& where) {
    for (int c = 0; c < (expected[3] == kAnyAlpha ? 3 : 4); ++c)
        ASSERT_NEAR(actual[c], expected[c], tolerance) << where << ", channel "
                                                       << "RGBA"[c];
}

RGBA Opaque(std::array<int, 3> rgb) {
    return {rgb[0], rgb[1], rgb[2], 255};
}

// The formats converted while drawn, from the frame-family table: the keys
// of a display's shader table when every family is admitted.
std::vector<PixelFormat> ConversionFormats() {
    // Formats are gathered in table order and are not sorted. Programs of other roles are left out
    // because they draw formats that a converting program may also list, which would count those
    // formats twice.
    std::vector<PixelFormat> formats;
    for (const LP::FrameFamily& family : LP::kFrameFamilies) {
        for (const LP::FrameProgram& program : family.programs) {
            if (program.role == LP::ProgramRole::kConversion)
                formats.insert(formats.end(), program.formats.begin(), program.formats.end());
        }
    }
    return formats;
}

TEST_P(FrameDisplayTest, FormatListsFollowTheCapabilityMaskAndTheDevice) {
    const std::vector<PixelFormat> packedOnly = {kPixelFormat_BGRA_4444_8u,
                                                 kPixelFormat_BGRX_4444_8u};
    // A context without capabilities leaves the display with the two packed formats that need no
    // program.
    auto plain = boost::make_shared<LP::OpenGLContext>(0, 0, nullptr, 0);
    EXPECT_EQ(LP::FrameDisplay(nullptr, plain).GetSupportedPixelFormats(), packedOnly);

    const auto all = mDisplay->GetSupportedPixelFormats();
    // The full list is the two packed formats, in fixed order, followed by the converted ones in
    // sorted order. Comparing the size with the table shows that none is missing or listed twice.
    ASSERT_EQ(all.size(), packedOnly.size() + ConversionFormats().size());
    EXPECT_EQ(std::vector<PixelFormat>(all.begin(), all.begin() + 2), packedOnly);
    EXPECT_TRUE(std::is_sorted(all.begin() + 2, all.end()));
    for (PixelFormat format :
         {kPixelFormat_ARGB_4444_8u, kPixelFormat_VUYX_4444_8u_709, kPixelFormat_YUYV_422_8u,
          kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange})
        EXPECT_NE(std::find(all.begin(), all.end(), format), all.end());

    // This device is made from invented properties and has no hardware behind it, which is enough
    // for asking the display for its list.
    const auto device = boost::make_shared<DK::Device>(dktest::OpenCLGPU());
    // The display on the plain context was built in between, so the shared context is made current
    // again before another display is made on it.
    mContext->MakeCurrent();
    // With a device the list no longer names single host formats: it holds the two device formats
    // and kPixelFormat_Any.
    EXPECT_EQ(LP::FrameDisplay(device, mContext).GetSupportedPixelFormats(),
              (std::vector<PixelFormat>{kPixelFormat_GPU_BGRA_4444_16f,
                                        kPixelFormat_GPU_BGRA_4444_32f, kPixelFormat_Any}));
}

TEST_P(FrameDisplayTest, EachDisplayRecordsItsRendererAndPathOnce) {
    // Captures usage records for as long as it lives. The display in the next line is built and
    // destroyed inside its own braces, so exactly one record is expected from its whole life.
    lptest::ScopedCapturingUsageLogger logger;
    { LP::FrameDisplay display(nullptr, mContext); }
    const auto records = logger->Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].category, "GPUConfiguration");
    EXPECT_EQ(records[0].name, "frame_display_path");
    // glGetString answers for the current context, which is the one the display was built on.
    EXPECT_EQ(records[0].Value("renderer"),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(records[0].Value("software_renderer"),
              mContext->RendersInSoftware() ? "TRUE" : "FALSE");
    EXPECT_EQ(records[0].Value("cpu_conversion"),
              lptest::ConvertsOnTheCPU(GetParam()) ? "TRUE" : "FALSE");
}

// Programs are compiled only into the display's own context: one that
// cannot be made current (made for a window that was gone) gets none,
// rather than the programs landing in the context that happens to be
// current.
TEST_P(FrameDisplayTest, AContextThatCannotBeMadeCurrentGetsNoPrograms) {
    lptest::HostDisplay host;
    // The window is destroyed before the context is made for it, which gives a context that exists
    // as an object but cannot become current.
    const Window window = host.CreateWindow(0, 0, 16, 16);
    host.Destroy(window);
    mContext->MakeCurrent();
    const auto lost =
        boost::make_shared<LP::OpenGLContext>(window, 0, nullptr, LP::kCapabilityShaders);
    ASSERT_FALSE(lost->MakeCurrent());
    // The working context is made current on purpose: if the lost display compiled programs
    // without checking, they would land here and its format list would be longer.
    mContext->MakeCurrent();
    EXPECT_EQ(LP::FrameDisplay(nullptr, lost).GetSupportedPixelFormats(),
              (std::vector<PixelFormat>{kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRX_4444_8u}));
}

// Bytes of pixel (x, y) that number its row and column.
std::array<unsigned char, 4> NumberedBytes(int x, int y) {
    // Red grows by 5 a column and green by 7 a row, so a swapped, shifted or mirrored pixel
    // changes the bytes. In the 40 x 24 picture below the largest values are 195 and 161, so
    // nothing wraps. Pixel (3, 2) has the bytes 15, 14, 250, 255.
    return {static_cast<unsigned char>(x * 5), static_cast<unsigned char>(y * 7),
            static_cast<unsigned char>(255 - x - y), 255};
}

TEST_P(FrameDisplayTest, PackedRGBFormatsComeBackByteExactOnTheirPixels) {
    constexpr int kW = 40, kH = 24;
    const struct {
        const char* name;
        PixelFormat format;
        // Indices of the red, green, blue and alpha bytes in memory.
        std::array<int, 4> rgba;
        bool opaque;
    } cases[] = {
        {"BGRA", kPixelFormat_BGRA_4444_8u, {2, 1, 0, 3}, false},
        {"BGRX", kPixelFormat_BGRX_4444_8u, {2, 1, 0, 3}, true},
        {"ARGB", kPixelFormat_ARGB_4444_8u, {1, 2, 3, 0}, false},
        {"XRGB", kPixelFormat_XRGB_4444_8u, {1, 2, 3, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostFramePainter painter(c.format, kW, kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                auto bytes = NumberedBytes(x, y);
                // Alpha sits where the format keeps it; opaque formats get a
                // meaningless fourth byte that must not show.
                std::array<unsigned char, 4> stored{};
                // The table says at which byte each channel is stored. Pixel (3, 2) is kept as
                // 250, 14, 15, 255 in BGRA and as 255, 15, 14, 250 in ARGB.
                stored[c.rgba[0]] = bytes[0];
                stored[c.rgba[1]] = bytes[1];
                stored[c.rgba[2]] = bytes[2];
                // Alpha formats get full alpha, so that blending does not change the colours and
                // they can be compared exactly.
                stored[c.rgba[3]] = c.opaque ? 7 : 255;
                std::copy(stored.begin(), stored.end(), painter.Pixel(x, y));
            }
        }
        Target target(kW, kH);
        Draw(target, {Request(painter.Frame())});
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const auto bytes = NumberedBytes(x, y);
                const RGBA actual = target.At(x, y);
                // No tolerance: moving bytes from one order to another needs no rounding.
                ExpectPixel(actual, {bytes[0], bytes[1], bytes[2], kAnyAlpha}, 0,
                            "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

// A YUV picture of known samples: luma over the whole code range, chroma
// from colour bars through saturated and out-of-gamut pairs.
struct YUVPicture {
    // Even sizes, so the 4:2:0 chroma planes are exactly 24 x 16.
    static constexpr int kW = 48, kH = 32;
    // The remainder keeps luma within a byte while it jumps from pixel to pixel: Y(10, 3) is 110 +
    // 192 = 302, stored as 46.
    static int Y(int x, int y) { return (x * 11 + y * 64) % 256; }
    // Chroma takes chroma positions, not pixel positions. In 4:4:4 formats the two are the same;
    // in subsampled formats the painters and the expected values have to pass the same halved
    // coordinates.
    static int U(int cx, int cy) { return (cx * 37 + cy * 91) % 256; }
    static int V(int cx, int cy) { return (cx * 53 + cy * 29 + 128) % 256; }
};

// Bytes are stored in the order V, U, Y, alpha, with chroma for each single pixel.
void PaintVUYA(HostFramePainter& painter) {
    for (int y = 0; y < YUVPicture::kH; ++y) {
        for (int x = 0; x < YUVPicture::kW; ++x) {
            unsigned char* p = painter.Pixel(x, y);
            p[0] = static_cast<unsigned char>(YUVPicture::V(x, y));
            p[1] = static_cast<unsigned char>(YUVPicture::U(x, y));
            p[2] = static_cast<unsigned char>(YUVPicture::Y(x, y));
            p[3] = 255;
        }
    }
}

// The format's own flags choose the matrix and the range, so one function serves the 601 and 709
// variants in both ranges.
RGBA ExpectedVUYA(PixelFormat format, int x, int y) {
    return Opaque(lptest::ReferenceRGB(YUVPicture::Y(x, y), YUVPicture::U(x, y),
                                       YUVPicture::V(x, y), IsBT709(format), IsVideoRange(format)));
}

// Pair k of a row carries U(k, y) and V(k, y). An odd width's last pair
// holds one pixel; its second luma repeats that pixel's, as the frame
// library fills it.
void Paint422(HostFramePainter& painter, bool uyvy, int width, int height) {
    for (int y = 0; y < height; ++y) {
        unsigned char* row = painter.Row(0, y);
        // Rounds up, so a width of 7 has four pairs, the last of which holds pixel 6 alone.
        for (int k = 0; k < (width + 1) / 2; ++k) {
            const unsigned char y0 = YUVPicture::Y(2 * k, y);
            // The limit keeps the second luma inside the picture: at width 7 the last pair would
            // ask for pixel 7 and gets pixel 6 again.
            const unsigned char y1 = YUVPicture::Y(std::min(2 * k + 1, width - 1), y);
            const unsigned char u = YUVPicture::U(k, y), v = YUVPicture::V(k, y);
            const std::array<unsigned char, 4> pair =
                uyvy ? std::array<unsigned char, 4>{u, y0, v, y1}
                     : std::array<unsigned char, 4>{y0, u, y1, v};
            std::copy(pair.begin(), pair.end(), row + 4 * k);
        }
    }
}

// Even pixels take their pair's chroma; odd ones the mean of their pair's
// and the next pair's (the last pair's own at the right edge).
RGBA Expected422(PixelFormat format, int width, int x, int y) {
    // At width 7, pixel 5 lies in pair 2 and its neighbour is pair 3. At width 48, pixel 47 lies
    // in pair 23; pair 24 does not exist, so the limit returns 23 and the mean becomes the pair's
    // own chroma.
    const int k = x / 2, next = std::min(k + 1, (width + 1) / 2 - 1);
    const bool odd = x % 2 == 1;
    const double u =
        odd ? (YUVPicture::U(k, y) + YUVPicture::U(next, y)) / 2.0 : YUVPicture::U(k, y);
    const double v =
        odd ? (YUVPicture::V(k, y) + YUVPicture::V(next, y)) / 2.0 : YUVPicture::V(k, y);
    // The matrix is applied here in floating point because the mean of two chroma bytes can end in
    // a half; rounding it first would add an error of its own to the expected value.
    const lptest::DerivedMatrix m = lptest::DeriveMatrix(IsBT709(format), IsVideoRange(format));
    // Samples are scaled to 0 to 1 and shifted by the bias before the weights are applied; the
    // order matters because the weights expect values already shifted.
    const double yuv[3] = {YUVPicture::Y(x, y) / 255.0 + m.bias[0], u / 255.0 + m.bias[1],
                           v / 255.0 + m.bias[2]};
    RGBA rgb{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c) {
        double value = 0;
        for (int i = 0; i < 3; ++i) value += m.weights[c][i] * yuv[i];
        // Clamped before rounding, as strong chroma pairs lead to values below 0 or above 1.
        rgb[c] = static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    }
    return rgb;
}

// Writes luma at full size and chroma at half size both ways. The halving is exact only because
// the picture's sides are even; PaintPlanarSamples below handles odd sizes.
void PaintPlanar(HostFramePainter& painter) {
    for (int y = 0; y < YUVPicture::kH; ++y) {
        for (int x = 0; x < YUVPicture::kW; ++x)
            painter.Row(0, y)[x] = static_cast<unsigned char>(YUVPicture::Y(x, y));
    }
    for (int cy = 0; cy < YUVPicture::kH / 2; ++cy) {
        for (int cx = 0; cx < YUVPicture::kW / 2; ++cx) {
            painter.Row(1, cy)[cx] = static_cast<unsigned char>(YUVPicture::U(cx, cy));
            painter.Row(2, cy)[cx] = static_cast<unsigned char>(YUVPicture::V(cx, cy));
        }
    }
}

// The chroma row of picture row y: shared by rows 2j and 2j + 1 in a frame
// picture; in a field picture each field's rows pair up within the field.
int ChromaRow(PixelFormat format, int y) {
    if (!IsFieldPicture(format)) return y / 2;
    // Rows of a field picture are grouped by four. Picture rows 0 and 2 share chroma row 0, rows 1
    // and 3 share row 1, rows 4 and 6 share row 2, and rows 5 and 7 share row 3.
    return 2 * (y / 4) + y % 2;
}

// Takes the chroma sample that covers the pixel, without mixing neighbours, so x is halved and the
// row goes through ChromaRow.
RGBA ExpectedPlanar(PixelFormat format, int x, int y) {
    const int cy = ChromaRow(format, y);
    return Opaque(lptest::ReferenceRGB(YUVPicture::Y(x, y), YUVPicture::U(x / 2, cy),
                                       YUVPicture::V(x / 2, cy), IsBT709(format),
                                       IsVideoRange(format)));
}

TEST_P(FrameDisplayTest, EveryYUVFormatMatchesTheReferenceWithinOneStep) {
    struct Size {
        int width, height;
    };
    const Size whole{YUVPicture::kW, YUVPicture::kH};
    // An odd width ends in a pair that holds one pixel.
    const Size oddWidth{7, 4};
    const std::vector<PixelFormat> formats = mDisplay->GetSupportedPixelFormats();
    int checked = 0;
    for (PixelFormat format : formats) {
        if (!IsYUV(format)) continue;
        // The odd width is tried for 4:2:2 formats alone; the other two painters write the full
        // fixed size and would not fit a 7 x 4 frame.
        const std::vector<Size> sizes =
            IsPacked422(format) ? std::vector<Size>{whole, oddWidth} : std::vector<Size>{whole};
        for (const Size size : sizes) {
            SCOPED_TRACE(std::to_string(format.layout) + "/" + std::to_string(format.flags) + " " +
                         std::to_string(size.width) + "x" + std::to_string(size.height));
            HostFramePainter painter(format, size.width, size.height);
            // Each branch paints the frame and picks the matching expectation together, so the
            // checking loop below is the same for the three kinds of layout. The lambdas copy what
            // they need and do not refer to the painter.
            std::function<RGBA(int, int)> expected;
            if (IsPlanar420(format)) {
                PaintPlanar(painter);
                expected = [format](int x, int y) {
                    return ExpectedPlanar(format, x, y);
                };
            } else if (IsPacked422(format)) {
                Paint422(painter, format.layout == kPixelFormat_UYVY_422_8u.layout, size.width,
                         size.height);
                expected = [format, size](int x, int y) {
                    return Expected422(format, size.width, x, y);
                };
            } else {
                PaintVUYA(painter);
                expected = [format](int x, int y) {
                    return ExpectedVUYA(format, x, y);
                };
            }
            Target target(size.width, size.height);
            Draw(target, {Request(painter.Frame())});
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    // One step of tolerance allows for different rounding in the programs, in the
                    // CPU conversion and in this reference.
                    ExpectPixel(target.At(x, y), expected(x, y), 1,
                                "pixel " + std::to_string(x) + "," + std::to_string(y));
                }
            }
        }
        // Counts formats, not sizes, so that the number can be compared with the table.
        ++checked;
    }
    const std::vector<PixelFormat> converted = ConversionFormats();
    // A YUV format missing from the display's list would be skipped silently by the loop;
    // comparing the count with the table makes that visible.
    EXPECT_EQ(checked, std::count_if(converted.begin(), converted.end(), IsYUV))
        << "every YUV format of the table was drawn";
}

// Paints every stored sample of a planar frame: luma by picture position,
// chroma by stored position, all chroma rows and columns included.
void PaintPlanarSamples(HostFramePainter& painter, PixelFormat format, int width, int height) {
    // Row and column counts come from the layout, so the extra chroma row and column of odd sizes
    // are painted too. In a frame of 17 x 9 the chroma planes have 9 columns and 5 rows.
    const FK::HostFrameLayout layout = *FK::GetHostFrameLayout(format, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            painter.Row(0, y)[x] = static_cast<unsigned char>(YUVPicture::Y(x, y));
    }
    for (int row = 0; row < layout.planes[1].rows; ++row) {
        for (int cx = 0; cx < layout.planes[1].usedRowBytes; ++cx) {
            // The value depends on where the sample is stored, not on the picture row it belongs
            // to. A display that reads chroma from the wrong plane row therefore shows a wrong
            // colour.
            painter.Row(1, row)[cx] = static_cast<unsigned char>(YUVPicture::U(cx, row));
            painter.Row(2, row)[cx] = static_cast<unsigned char>(YUVPicture::V(cx, row));
        }
    }
}

// Picture sample (x, y) of a planar frame with its chroma where the frame
// stores it (Tests/support/PlanarChroma.h).
RGBA ReferencePlanar(PixelFormat format, int x, int y) {
    // The stored row depends on whether the picture is a field picture, so this site is looked up
    // before the samples are computed; luma needs no such step.
    const lptest::ChromaSite chroma = lptest::NearestChroma(x, y, IsFieldPicture(format));
    return Opaque(lptest::ReferenceRGB(
        YUVPicture::Y(x, y), YUVPicture::U(chroma.column, chroma.planeRow),
        YUVPicture::V(chroma.column, chroma.planeRow), IsBT709(format), IsVideoRange(format)));
}

// Odd, tiny and common sizes; a chroma plane of (width + 1) / 2 columns
// and (height + 1) / 2 rows (per field, (height + 3) / 4) read whole, each
// chroma sample over its own two columns and rows, none dropped or
// stretched.
TEST_P(FrameDisplayTest, PlanarPicturesOfEverySizeMatchTheReferenceWithinOneStep) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 1}, {1, 2}, {3, 3}, {17, 9}, {16, 9}, {17, 10}, {853, 480}};
    // One frame picture and one field picture, which pair chroma rows differently. They also
    // differ in matrix and range, so two formats cover both settings of each.
    for (const PixelFormat format :
         {kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601,
          kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709_FullRange}) {
        for (const auto size : sizes) {
            SCOPED_TRACE(std::string(IsFieldPicture(format) ? "field" : "frame") + " picture " +
                         std::to_string(size.width) + "x" + std::to_string(size.height));
            HostFramePainter painter(format, size.width, size.height);
            // Painted through the layout, since the sizes above include odd widths and heights for
            // which half the size would leave samples unset.
            PaintPlanarSamples(painter, format, size.width, size.height);
            Target target(size.width, size.height);
            Draw(target, {Request(painter.Frame())});
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x)
                    ExpectPixel(target.At(x, y), ReferencePlanar(format, x, y), 1,
                                "pixel " + std::to_string(x) + "," + std::to_string(y));
            }
        }
    }
}

// One field shown alone over the frame's height: target row y shows row
// y / 2 of the field (its only row for a frame of one row), with that
// picture row's own chroma.
TEST_P(FrameDisplayTest, OneFieldOfAPlanarFrameShowsThatFieldsRowsAndTheirChroma) {
    // The heights are 10, 6 and 1: one where a field has an odd number of rows, one small even
    // one, and one where the second field has no row at all.
    const struct { int width, height; } sizes[] = {{17, 10}, {16, 6}, {17, 1}};
    for (const PixelFormat format : {kPixelFormat_YUV_420_MPEG4_FRAME_PICTURE_PLANAR_8u_709,
                                     kPixelFormat_YUV_420_MPEG2_FIELD_PICTURE_PLANAR_8u_601}) {
        for (const auto size : sizes) {
            HostFramePainter painter(format, size.width, size.height);
            PaintPlanarSamples(painter, format, size.width, size.height);
            // With the upper field first, the first field is the even picture rows and the second
            // the odd ones.
            painter.Frame()->SetFieldType(kFieldType_UpperFieldFirst);
            for (const int field : {LP::kFieldDisplay_FirstField, LP::kFieldDisplay_SecondField}) {
                SCOPED_TRACE(std::string(IsFieldPicture(format) ? "field" : "frame") + " picture " +
                             std::to_string(size.width) + "x" + std::to_string(size.height) +
                             ", field " + std::to_string(field));
                Target target(size.width, size.height);
                Draw(target, {Request(painter.Frame(), field)});
                for (int y = 0; y < size.height; ++y) {
                    // Two target rows show one row of the field. For the second field, rows 4 and
                    // 5 both show picture row 5; for the first, both show row 4. A frame of one
                    // row has just row 0 to show.
                    const int shown = size.height == 1 ? 0 : 2 * (y / 2) + field;
                    for (int x = 0; x < size.width; ++x)
                        ExpectPixel(target.At(x, y), ReferencePlanar(format, x, shown), 1,
                                    "pixel " + std::to_string(x) + "," + std::to_string(y));
                }
            }
        }
    }
}

// Bytes of one pixel of a flat picture in a packed 4:4:4 format: red 160,
// green 90, blue 40, opaque; Y 140, U 70, V 200 for VUYA and VUYX.
std::array<unsigned char, 4> FlatPackedBytes(PixelFormat format) {
    // The YUV bytes are in the order V, U, Y, alpha, hence 200, 70, 140.
    if (IsYUV(format)) return {200, 70, 140, 255};
    // The two formats with alpha or filler in front store red, green and blue after it; the others
    // store blue first.
    const bool alphaFirst = format.layout == kPixelFormat_ARGB_4444_8u.layout ||
                            format.layout == kPixelFormat_XRGB_4444_8u.layout;
    return alphaFirst ? std::array<unsigned char, 4>{255, 160, 90, 40}
                      : std::array<unsigned char, 4>{40, 90, 160, 255};
}

// A flat picture of the format: every sample of every plane as above.
HostFramePainter FlatFrame(PixelFormat format, int width, int height) {
    // Walks over planes, rows and bytes as the layout gives them, so one function can paint
    // packed, 4:2:2 and planar formats without knowing their sizes.
    HostFramePainter painter(format, width, height);
    const FK::HostFrameLayout layout = *FK::GetHostFrameLayout(format, width, height);
    const bool uyvy = format.layout == kPixelFormat_UYVY_422_8u.layout;
    // Both orders hold the same two pixels with luma 140, U 70 and V 200; only the positions of
    // the bytes change.
    const std::array<unsigned char, 4> pair = uyvy
                                                  ? std::array<unsigned char, 4>{70, 140, 200, 140}
                                                  : std::array<unsigned char, 4>{140, 70, 140, 200};
    const std::array<unsigned char, 3> planes = {140, 70, 200};
    for (int plane = 0; plane < layout.planeCount; ++plane) {
        for (int row = 0; row < layout.planes[plane].rows; ++row) {
            unsigned char* bytes = painter.Row(plane, row);
            for (int i = 0; i < layout.planes[plane].usedRowBytes; ++i) {
                if (IsPlanar420(format)) {
                    bytes[i] = planes[plane];
                } else if (IsPacked422(format)) {
                    // The four-byte pattern repeats along the row, so byte 5 takes entry 1.
                    // Formats of four bytes a pixel use the same rule below.
                    bytes[i] = pair[i % 4];
                } else {
                    bytes[i] = FlatPackedBytes(format)[i % 4];
                }
            }
        }
    }
    return painter;
}

// Every format of every program of the family table, drawn where that
// program draws it: the programs that convert for every quad enlarged
// (the 4:2:2 ones are replaced by their 1:1 variants at the frame's own
// size), the others at the frame's own size.
TEST_P(FrameDisplayTest, EveryProgramsFormatsAreDrawnWhereThatProgramDraws) {
    constexpr int kW = 8, kH = 6;
    int drawn = 0, listed = 0;
    for (const LP::FrameFamily& family : LP::kFrameFamilies) {
        for (const LP::FrameProgram& program : family.programs) {
            for (const PixelFormat format : program.formats) {
                SCOPED_TRACE(std::string(program.name) + " " + std::to_string(format.layout) + "/" +
                             std::to_string(format.flags));
                ++listed;
                // A frame of 8 x 6 is drawn at 16 x 12 for converting programs and at 8 x 6 for
                // the rest. At its own size a 4:2:2 frame would be taken by the 1:1 variant and
                // the converting program would go untested.
                const int scale = program.role == LP::ProgramRole::kConversion ? 2 : 1;
                HostFramePainter painter = FlatFrame(format, kW, kH);
                Target target(kW * scale, kH * scale);
                Draw(target, {Request(painter.Frame())});
                // The picture is flat, so enlarging and filtering cannot change its colour, and
                // one expected value serves for the whole target.
                const RGBA expected =
                    IsYUV(format) ? Opaque(lptest::ReferenceRGB(140, 70, 200, IsBT709(format),
                                                                IsVideoRange(format)))
                                  : RGBA{160, 90, 40, kAnyAlpha};
                for (int y = 0; y < kH * scale; ++y) {
                    for (int x = 0; x < kW * scale; ++x)
                        ExpectPixel(target.At(x, y), expected, 1,
                                    "pixel " + std::to_string(x) + "," + std::to_string(y));
                }
                ++drawn;
            }
        }
    }
    EXPECT_EQ(drawn, listed);
}

// Picture row y of the numbered-rows pictures: one grey level a row.
int RowLevel(int y) {
    // Levels run from 40 in row 0 to 220 in row 15. Neighbouring rows are 12 apart, so a tolerance
    // of one step cannot hide a wrong row, and no level leaves the byte range.
    return 40 + 12 * y;
}

// The picture row a target row shows for a field choice; -1 for both fields.
int ShownRow(int targetRow, int field) {
    if (field < 0) return targetRow;
    // Target rows 6 and 7 both show picture row 6 for field 0 and row 7 for field 1.
    return 2 * (targetRow / 2) + field;
}

TEST_P(FrameDisplayTest, SingleFieldDisplayShowsTheFieldTheTableNames) {
    constexpr int kW = 8, kH = 16;
    constexpr int kUpper = 0, kLower = 1, kBoth = -1;
    // Which rows a field choice shows depends on the frame's field order: the first field is the
    // upper one when the upper field comes first and the lower one otherwise. A progressive frame
    // has no fields, so even a request for one shows all rows.
    const struct {
        FieldType fieldType;
        int fieldDisplay;
        int field;
    } cases[] = {
        {kFieldType_UpperFieldFirst, LP::kFieldDisplay_FirstField, kUpper},
        {kFieldType_UpperFieldFirst, LP::kFieldDisplay_SecondField, kLower},
        {kFieldType_LowerFieldFirst, LP::kFieldDisplay_FirstField, kLower},
        {kFieldType_LowerFieldFirst, LP::kFieldDisplay_SecondField, kUpper},
        {kFieldType_LowerFieldFirst, LP::kFieldDisplay_BothFields, kBoth},
        {kFieldType_Progressive, LP::kFieldDisplay_FirstField, kBoth},
    };
    // A bottom-up and a top-down layout.
    for (const PixelFormat format : {kPixelFormat_BGRX_4444_8u, kPixelFormat_UYVY_422_8u}) {
        const bool packed444 = format == kPixelFormat_BGRX_4444_8u;
        SCOPED_TRACE(packed444 ? "BGRX" : "UYVY");
        HostFramePainter painter(format, kW, kH);
        for (int y = 0; y < kH; ++y) {
            const unsigned char level = static_cast<unsigned char>(RowLevel(y));
            for (int x = 0; x < kW; ++x) {
                if (packed444) {
                    std::fill(painter.Pixel(x, y), painter.Pixel(x, y) + 4, level);
                } else {
                    // Two bytes a pixel: chroma at the even byte, luma at the odd one. Both chroma
                    // samples are the neutral 128, so it does not matter here which of them is U.
                    painter.Row(0, y)[2 * x] = 128;
                    painter.Row(0, y)[2 * x + 1] = level;
                }
            }
        }
        for (const auto& c : cases) {
            SCOPED_TRACE("field type " + std::to_string(c.fieldType) + ", field display " +
                         std::to_string(c.fieldDisplay));
            // The same painted frame is used again for each case; its field type is the one thing
            // that changes.
            painter.Frame()->SetFieldType(c.fieldType);
            Target target(kW, kH);
            Draw(target, {Request(painter.Frame(), c.fieldDisplay)});
            for (int y = 0; y < kH; ++y) {
                const int level = RowLevel(ShownRow(y, c.field));
                const RGBA expected =
                    packed444 ? RGBA{level, level, level, kAnyAlpha}
                              : Opaque(lptest::ReferenceRGB(level, 128, 128, false, true));
                // A single column is enough, as the levels change from row to row and not within a
                // row.
                ExpectPixel(target.At(kW / 2, y), expected, 1, "row " + std::to_string(y));
            }
        }
    }
}

// A frame whose pixel (x, y) numbers its column and row in red and green.
HostFramePainter NumberedFrame(int width, int height, PixelAspectRatio aspect = {1, 1}) {
    // Red is 8 times the column and green 8 times the row, so width and height may be at most 32;
    // at 32 the largest value is 248, and column 32 would wrap to 0. The fourth byte is left unset
    // because the format ignores it.
    HostFramePainter painter(kPixelFormat_BGRX_4444_8u, width, height, aspect);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = painter.Pixel(x, y);
            p[0] = 200, p[1] = static_cast<unsigned char>(8 * y),
            p[2] = static_cast<unsigned char>(8 * x);
        }
    }
    return painter;
}

// The expected counterpart of NumberedFrame: takes a source position, not a target position, so
// each check below spells out the mapping it expects.
RGBA Numbered(int x, int y) {
    return {8 * x, 8 * y, 200, kAnyAlpha};
}

TEST_P(FrameDisplayTest, PicturesAreLetterboxedPlacedAndZoomedWithNearestFiltering) {
    {
        SCOPED_TRACE("a wide frame letterboxed in a square view");
        // A 32 x 16 picture fits the width of the 32 x 32 view at its own size, which leaves 16
        // rows: 8 above, rows 0 to 7, and 8 below, rows 24 to 31. The checks sit right at those
        // borders.
        HostFramePainter frame = NumberedFrame(32, 16);
        Target target(32, 32);
        Draw(target, {Request(frame.Frame())});
        ExpectPixel(target.At(5, 7), kBackground, 0, "band above");
        ExpectPixel(target.At(5, 24), kBackground, 0, "band below");
        for (int y = 0; y < 16; ++y)
            ExpectPixel(target.At(3, 8 + y), Numbered(3, y), 0, "picture row " + std::to_string(y));
    }
    {
        SCOPED_TRACE("a tall frame pillarboxed in a square view");
        // The height decides here: 8 x 16 is doubled to 16 x 32 and centred, so it fills columns 8
        // to 23.
        HostFramePainter frame = NumberedFrame(8, 16);
        Target target(32, 32);
        Draw(target, {Request(frame.Frame())});
        ExpectPixel(target.At(7, 16), kBackground, 0, "band left");
        ExpectPixel(target.At(24, 16), kBackground, 0, "band right");
        EXPECT_NE(target.At(8, 16), kBackground) << "picture starts at column 8";
        EXPECT_NE(target.At(23, 16), kBackground) << "picture ends at column 23";
    }
    {
        SCOPED_TRACE("pixels twice as wide as tall make a square frame wide");
        // With pixels twice as wide as tall, 16 x 16 is shown in the shape of 32 x 16 and takes
        // rows 8 to 23 of the view.
        HostFramePainter frame = NumberedFrame(16, 16, {2, 1});
        Target target(32, 32);
        Draw(target, {Request(frame.Frame())});
        ExpectPixel(target.At(16, 7), kBackground, 0, "band above");
        ExpectPixel(target.At(16, 24), kBackground, 0, "band below");
        EXPECT_NE(target.At(16, 8), kBackground) << "picture starts at row 8";
        EXPECT_NE(target.At(16, 23), kBackground) << "picture ends at row 23";
    }
    {
        SCOPED_TRACE("a destination quadrant");
        HostFramePainter frame = NumberedFrame(16, 16);
        auto request = Request(frame.Frame());
        // The right half of the upper half: columns 16 to 31 and rows 0 to 15. The picture fits it
        // one to one, so target pixel (16 + i, i) must show source pixel (i, i).
        request.destRect = Normalised(0.5f, 0, 1, 0.5f);
        Target target(32, 32);
        Draw(target, {request});
        ExpectPixel(target.At(15, 0), kBackground, 0, "left of the quadrant");
        ExpectPixel(target.At(16, 16), kBackground, 0, "below the quadrant");
        for (int i = 0; i < 16; ++i)
            ExpectPixel(target.At(16 + i, i), Numbered(i, i), 0, "diagonal " + std::to_string(i));
    }
    {
        SCOPED_TRACE("a crop of a frame as large as the view is still a crop");
        HostFramePainter frame = NumberedFrame(16, 16);
        auto request = Request(frame.Frame());
        // The frame and the view have equal sizes, so a shortcut for one-to-one drawing that
        // compared sizes alone would show the whole frame. The 8 x 8 crop has to be enlarged by 2
        // instead.
        request.sourceRect = Normalised(0, 0, 0.5f, 0.5f);
        Target target(16, 16);
        Draw(target, {request});
        for (int y = 0; y < 16; y += 3) {
            for (int x = 0; x < 16; x += 3)
                ExpectPixel(target.At(x, y), Numbered(x / 2, y / 2), 0,
                            "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
    {
        SCOPED_TRACE("a zoomed crop repeats whole source pixels");
        HostFramePainter frame = NumberedFrame(16, 16);
        auto request = Request(frame.Frame());
        // The crop covers columns 4 to 11 and rows 8 to 15, enlarged four times. Target pixel (13,
        // 6) shows source pixel (4 + 3, 8 + 1), that is (7, 9). The exact comparison shows that no
        // neighbouring pixels were mixed in.
        request.sourceRect = Normalised(0.25f, 0.5f, 0.75f, 1.0f);
        Target target(32, 32);
        Draw(target, {request});
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x)
                ExpectPixel(target.At(x, y), Numbered(4 + x / 4, 8 + y / 4), 0,
                            "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// Rows converted ahead for the viewport a request was handed with are
// drawn as they are; a viewport changed since is converted afresh.
TEST_P(FrameDisplayTest, RowsConvertedAheadAreDrawnOnlyInTheViewportTheyWereMadeFor) {
    if (GetParam() != lptest::DrawPath::kCPUConvertedAhead)
        GTEST_SKIP() << "this path converts nothing ahead";
    HostFramePainter frame = NumberedFrame(16, 16);
    // taken is how many layers the draw is expected to use from the rows converted ahead: one if
    // the viewport is still the same, none if it has changed.
    const struct {
        const char* name;
        Rect handedWith;
        std::uint64_t taken;
    } cases[] = {
        {"handed with the viewport it is drawn in", Rect(0, 0, 16, 16), 1},
        {"handed before the viewport grew", Rect(0, 0, 8, 8), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A zoomed crop: each of its pixels covers 2 x 2 of the target.
        auto request = Request(frame.Frame());
        request.sourceRect = Normalised(0, 0, 0.5f, 0.5f);
        Target target(16, 16);
        // The display's counter runs on over its whole life, so the test compares the difference
        // and not the total.
        const std::uint64_t before = mDisplay->LayersConvertedAhead();
        std::vector<LP::FrameDrawRequest> requests{request};
        // Calls the two steps itself instead of using Draw, because Draw would announce the
        // request with the same viewport it then draws in.
        mDisplay->ConvertAhead(request, c.handedWith, false);
        mDisplay->DrawFrames(requests, target.Viewport());
        EXPECT_EQ(mDisplay->LayersConvertedAhead() - before, c.taken);
        // The picture has to be right in both cases. A conversion made for the 8 x 8 viewport must
        // not appear in the 16 x 16 one.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                ExpectPixel(target.At(x, y), Numbered(x / 2, y / 2), 0,
                            "pixel " + std::to_string(x) + "," + std::to_string(y));
        }
    }
}

// Tall enough that the CPU path converts and uploads it in strips.
TEST_P(FrameDisplayTest, EveryRowOfATallPictureLandsOnItsOwnRow) {
    constexpr int kW = 8, kH = 300;
    HostFramePainter painter(kPixelFormat_BGRX_4444_8u, kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            unsigned char* p = painter.Pixel(x, y);
            // A row number above 255 does not fit a byte, so it is split: row 299 has blue 43 and
            // green 1. A strip placed at the wrong height therefore shows in blue or green.
            p[0] = static_cast<unsigned char>(y % 256), p[1] = static_cast<unsigned char>(y / 256);
            p[2] = static_cast<unsigned char>(x * 30);
        }
    }
    Target target(kW, kH);
    Draw(target, {Request(painter.Frame())});
    for (int y = 0; y < kH; ++y) {
        // One column is enough to identify a row. It is the last one, with red 210, so a row that
        // was uploaded too short is noticed as well.
        ExpectPixel(target.At(kW - 1, y), {(kW - 1) * 30, y / 256, y % 256, kAnyAlpha}, 0,
                    "row " + std::to_string(y));
    }
}

// A chessboard of single black and white pixels is drawn at half size. Each target pixel covers
// two black and two white ones, whose mean is 127.5. Picking the nearest pixel would give 0 or 255
// instead, so the check separates the two kinds of filtering.
TEST_P(FrameDisplayTest, ReducedPicturesAreFilteredLinearly) {
    constexpr int kSize = 32;
    HostFramePainter painter(kPixelFormat_BGRX_4444_8u, kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x)
            std::fill(painter.Pixel(x, y), painter.Pixel(x, y) + 4, (x + y) % 2 ? 255 : 0);
    }
    Target target(kSize / 2, kSize / 2);
    Draw(target, {Request(painter.Frame())});
    for (int y = 0; y < kSize / 2; y += 3) {
        for (int x = 0; x < kSize / 2; x += 3)
            ExpectPixel(target.At(x, y), {128, 128, 128, kAnyAlpha}, 2,
                        "an even mix of black and white");
    }
}

// Alpha 128 is about one half, so over the background red becomes (200 + 10) / 2 = 105, green (100
// + 20) / 2 = 60 and blue 15. The opaque format holds the same byte in fourth place and must show
// its colours unchanged.
TEST_P(FrameDisplayTest, AlphaFormatsBlendOverWhatIsBelowOpaqueOnesDoNot) {
    const struct {
        PixelFormat format;
        RGBA expected;
    } cases[] = {
        {kPixelFormat_BGRA_4444_8u,
         {(200 + kBackground[0]) / 2, (100 + kBackground[1]) / 2, (0 + kBackground[2]) / 2, -1}},
        {kPixelFormat_BGRX_4444_8u, {200, 100, 0, -1}},
    };
    for (const auto& c : cases) {
        HostFramePainter painter(c.format, 4, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                unsigned char* p = painter.Pixel(x, y);
                // The colours are not multiplied by alpha: red 200 is larger than alpha 128. The
                // blending has to apply alpha itself.
                p[0] = 0, p[1] = 100, p[2] = 200, p[3] = 128;
            }
        }
        Target target(4, 4);
        Draw(target, {Request(painter.Frame())});
        const RGBA shown = target.At(1, 1);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(shown[channel], c.expected[channel], 1) << "RGB"[channel];
    }
}

// A host frame whose geometry, pixels and row bytes a test chooses freely,
// over a buffer of exactly rowBytes x height bytes.
class ChosenFrame
    : public ZL::CountedObject<FK::IVideoFrame, FK::IHostPixelBuffer, FK::IPixelBufferLayout> {
public:
    // The constructor is private, so frames are made here and are held by a counted reference from
    // the start.
    static ZL::InterfaceRef<FK::IVideoFrame> Make(PixelFormat format, Rect bounds,
                                                  std::int32_t rowBytes, bool pixels = true) {
        return ZL::InterfaceRef<FK::IVideoFrame>(new ChosenFrame(format, bounds, rowBytes, pixels));
    }

    Rect GetBounds() const override { return mBounds; }
    PixelAspectRatio GetPixelAspectRatio() const override { return {}; }
    PixelFormat GetPixelFormat() const override { return mFormat; }
    FieldType GetFieldType() const override { return kFieldType_Progressive; }
    void SetFieldType(FieldType) override {}
    FK::CarriedAttribute GetCarriedAttributeA() const override { return 0; }
    void SetCarriedAttributeA(FK::CarriedAttribute) override {}
    FK::CarriedAttribute GetCarriedAttributeB() const override { return 0; }
    void SetCarriedAttributeB(FK::CarriedAttribute) override {}
    // Fails by design, so code under test cannot get a well-formed frame from a malformed one this
    // way.
    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<FK::IVideoFrame>&) override { return -1; }
    // Returns null if the test asked for a frame without pixels, although a buffer exists behind
    // it.
    void* GetPixels() const override { return mHasPixels ? mBytes.get() : nullptr; }
    std::int32_t GetRowBytes() const override { return mRowBytes; }

private:
    ChosenFrame(PixelFormat format, Rect bounds, std::int32_t rowBytes, bool pixels)
        : mFormat(format), mBounds(bounds), mRowBytes(rowBytes), mHasPixels(pixels) {
        // The lower limits keep the size positive for odd input: -32 row bytes and 8 rows give an
        // allocation of 8 bytes instead of a huge unsigned number, and a height of zero counts as
        // one row.
        const std::size_t size =
            static_cast<std::size_t>(std::max(rowBytes, 1)) * std::max(bounds.Height(), 1);
        mBytes = std::make_unique<unsigned char[]>(size);
        // Opaque white, so that a malformed frame that was drawn after all stands out against the
        // dark background and the grey frame.
        std::fill(mBytes.get(), mBytes.get() + size, 0xFF);
    }

    PixelFormat mFormat;
    Rect mBounds;
    std::int32_t mRowBytes;
    bool mHasPixels;
    std::unique_ptr<unsigned char[]> mBytes;
};

// A frame that cannot be prepared spoils its whole batch; one that cannot
// be uploaded stops the layers from its own on.
TEST_P(FrameDisplayTest, BadFramesDrawNothingOfThemselvesAndNeverReadOutside) {
    // A format value that is in none of the display's lists, so preparation has nothing to convert
    // it from.
    const PixelFormat unlisted{FourCC("ZZZZ"), 0};
    constexpr bool kSpoilsBatch = true, kStopsItsLayer = false;
    // The sizes are chosen just below what is needed: 16 BGRA pixels take 64 bytes and get 60, and
    // 15 pixels of 4:2:2 take at least 30 and get 28. The frame of zero size and the one of
    // negative width have enough row bytes, so their bounds alone must stop them.
    const struct {
        const char* name;
        ZL::InterfaceRef<FK::IVideoFrame> frame;
        bool spoilsBatch;
    } cases[] = {
        {"no frame", {}, kSpoilsBatch},
        {"a format the display does not list", ChosenFrame::Make(unlisted, {0, 0, 16, 8}, 64),
         kSpoilsBatch},
        {"zero size", ChosenFrame::Make(kPixelFormat_BGRA_4444_8u, {0, 0, 0, 0}, 64),
         kStopsItsLayer},
        {"negative width", ChosenFrame::Make(kPixelFormat_BGRA_4444_8u, {0, 0, -16, 8}, 64),
         kStopsItsLayer},
        {"no pixels", ChosenFrame::Make(kPixelFormat_BGRA_4444_8u, {0, 0, 16, 8}, 64, false),
         kStopsItsLayer},
        {"rows shorter than the picture",
         ChosenFrame::Make(kPixelFormat_BGRA_4444_8u, {0, 0, 16, 8}, 60), kStopsItsLayer},
        {"negative row bytes", ChosenFrame::Make(kPixelFormat_UYVY_422_8u, {0, 0, 16, 8}, -32),
         kStopsItsLayer},
        {"4:2:2 rows shorter than two bytes a pixel",
         ChosenFrame::Make(kPixelFormat_UYVY_422_8u, {0, 0, 15, 8}, 28), kStopsItsLayer},
        {"planar without pixels",
         ChosenFrame::Make(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, {0, 0, 16, 8},
                           16, false),
         kStopsItsLayer},
    };
    HostFramePainter good(kPixelFormat_BGRX_4444_8u, 16, 8);
    for (int y = 0; y < 8; ++y) {
        // An even grey, 77 in each byte, makes the surviving layer easy to recognise at any pixel.
        for (int x = 0; x < 16; ++x) std::fill(good.Pixel(x, y), good.Pixel(x, y) + 4, 77);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool alone : {true, false}) {
            Target target(16, 8);
            std::vector<LP::FrameDrawRequest> batch = {Request(c.frame)};
            // The good frame is put in front, so it is the layer below. This shows whether the bad
            // frame takes the batch down with it or stops from its own layer on.
            if (!alone) batch.insert(batch.begin(), Request(good.Frame()));
            // Calls the display directly and not through Draw, so nothing is converted ahead from
            // a malformed frame.
            mDisplay->DrawFrames(batch, target.Viewport());
            // The grey frame is visible only if it was in the batch and the bad frame failed at
            // upload, after the whole batch had been prepared. In the other cases the target keeps
            // its background.
            const RGBA expected =
                alone || c.spoilsBatch ? kBackground : RGBA{77, 77, 77, kAnyAlpha};
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 16; ++x)
                    ExpectPixel(target.At(x, y), expected, 0,
                                alone ? "alone" : "after a good frame");
            }
        }
    }
}

// Texture names alive in the current context among the first `names`.
int LiveTextures(GLuint names) {
    // glIsTexture is false for a name that was reserved but never bound, so this counts textures
    // that really exist.
    int live = 0;
    for (GLuint name = 1; name <= names; ++name) live += glIsTexture(name) ? 1 : 0;
    return live;
}

TEST_P(FrameDisplayTest, TenThousandFramesMakeNoNewTexturesAndKeepPoolsBounded) {
    constexpr int kFrames = 10000;
    HostFramePainter packed(kPixelFormat_UYVY_422_8u, 64, 32);
    HostFramePainter planar(kPixelFormat_YUV_420_MPEG4_FIELD_PICTURE_PLANAR_8u_709, 64, 32);
    Target target(64, 32);
    // One packed and one planar picture in a single batch, so both texture pools are used on the
    // paths with programs.
    const auto drawBoth = [&] {
        Draw(target, {Request(packed.Frame()), Request(planar.Frame())});
    };
    // A few rounds first, so that the pools are filled and the driver has made its first
    // allocations before anything is measured.
    for (int i = 0; i < 10; ++i) drawBoth();
    // Asks GL for a name and returns it at once; the number indicates how far the names in use
    // reach. Asked again at the end, it would have risen if the stream had kept making textures.
    GLuint probe = 0;
    glGenTextures(1, &probe);
    glDeleteTextures(1, &probe);
    // 64 names of headroom, so that a few textures made for other reasons do not fail the test,
    // while one new texture a round, 10000 of them, would.
    const GLuint namesBefore = probe + 64;
    const int liveBefore = LiveTextures(namesBefore);
    // The bytes that malloc has handed out and not got back. This is glibc's own count for the
    // process, so the driver's allocations are part of it.
    const std::size_t heapBefore = mallinfo2().uordblks;

    // A leak grows the heap in every stretch of frames; the GL driver's own
    // occasional growth (one 512 KiB block here) shows in a few at most.
    constexpr int kStretch = 1000;
    int growingStretches = 0;
    std::size_t heapInUse = heapBefore;
    for (int i = 1; i <= kFrames; ++i) {
        drawBoth();
        // Samples the heap after each 1000 rounds, ten times in all.
        if (i % kStretch != 0) continue;
        const std::size_t now = mallinfo2().uordblks;
        growingStretches += now > heapInUse ? 1 : 0;
        heapInUse = now;
    }

    glGenTextures(1, &probe);
    glDeleteTextures(1, &probe);
    EXPECT_LE(probe, namesBefore) << "no texture names were made for the stream";
    EXPECT_EQ(LiveTextures(namesBefore), liveBefore);
    // The CPU path shows both layers through one converted texture of the
    // pictures' size.
    const bool cpu = lptest::ConvertsOnTheCPU(GetParam());
    // On the paths with programs the packed picture uses this pool and the planar one the plane
    // pool, so one texture is enough on each path after 10000 rounds.
    EXPECT_EQ(mDisplay->GetTexturePool().GetOwnedCount(), 1u);
    EXPECT_EQ(
        mDisplay->GetPlaneTexturePool().GetOwnedCount(),
        cpu ? 0u : LP::FindFrameLayout(planar.Frame()->GetPixelFormat())->picture.textures.size());
    EXPECT_LE(mDisplay->GetTexturePool().GetCachedCount(), 2u);
    EXPECT_LE(mDisplay->GetPlaneTexturePool().GetCachedCount(), 10u);
    // Ten stretches were measured and at most five may have grown. A real leak would grow in all
    // ten.
    EXPECT_LE(growingStretches, kFrames / kStretch / 2)
        << "heap in use grew from " << heapBefore << " to " << heapInUse;
    // The second bound is on the total. A leak of 105 bytes a round adds up to 1050000 bytes, just
    // over this limit of 1048576.
    EXPECT_LT(heapInUse, heapBefore + 1024 * 1024);
}

TEST_P(FrameDisplayTest, PurgeFreesCachedTexturesPoolByPool) {
    HostFramePainter packed(kPixelFormat_BGRA_4444_8u, 64, 32);
    HostFramePainter planar(kPixelFormat_YUV_420_MPEG2_FRAME_PICTURE_PLANAR_8u_601, 64, 32);
    Target target(64, 32);
    Draw(target, {Request(packed.Frame()), Request(planar.Frame())});
    // The CPU path converts both into one texture of the texture pool.
    const bool cpu = lptest::ConvertsOnTheCPU(GetParam());
    // One plane of 64 x 32 and two of 32 x 16 at one byte a sample: 2048 + 1024 = 3072 bytes. On
    // the CPU path no planes are uploaded, so there is nothing to free.
    const std::uint64_t planeBytes = cpu ? 0u : 64u * 32 + 2 * 32 * 16;
    // After a draw the textures are back in their pools and count as cached. Purging can only free
    // those, so this has to hold before the amounts below make sense.
    ASSERT_EQ(mDisplay->GetTexturePool().GetCachedCount(), 1u);
    const std::size_t planes =
        cpu ? 0u : LP::FindFrameLayout(planar.Frame()->GetPixelFormat())->picture.textures.size();
    ASSERT_EQ(mDisplay->GetPlaneTexturePool().GetCachedCount(), planes);
    // Asking for nothing must free nothing.
    EXPECT_EQ(mDisplay->PurgeCachedMemory(0), 0u);
    const std::uint64_t packedBytes = 64 * 32 * 4;
    // One byte is asked for, but textures are freed whole: 64 * 32 * 4 = 8192 bytes come back.
    // That already meets the request, so the plane pool keeps its textures, as the next check
    // shows.
    EXPECT_EQ(mDisplay->PurgeCachedMemory(1), packedBytes) << "the texture pool goes first";
    EXPECT_EQ(mDisplay->GetPlaneTexturePool().GetCachedCount(), planes);
    // The texture pool is empty by now, so a request without limit returns just the bytes of the
    // planes.
    EXPECT_EQ(mDisplay->PurgeCachedMemory(~0ull), planeBytes);
    EXPECT_EQ(mDisplay->GetPlaneTexturePool().GetOwnedCount(), 0u);
}

TEST_P(FrameDisplayTest, FramesOfFormatsWithoutAProgramAreConvertedBeforeDrawing) {
    // A display without programs lists only BGRA and BGRX.
    auto plain = boost::make_shared<LP::OpenGLContext>(0, 0, nullptr, 0);
    // This display has no program for UYVY, so the frame has to be converted to one of its two
    // packed formats before it can be uploaded.
    LP::FrameDisplay display(nullptr, plain);
    HostFramePainter painter(kPixelFormat_UYVY_422_8u_709, 16, 8);
    const int luma = 120, u = 90, v = 200;
    for (int y = 0; y < 8; ++y) {
        for (int k = 0; k < 8; ++k) {
            unsigned char* pair = painter.Row(0, y) + 4 * k;
            // One pair covers two pixels with equal luma, so the picture is flat and the
            // conversion's handling of chroma between pairs does not matter.
            pair[0] = u, pair[1] = luma, pair[2] = v, pair[3] = luma;
        }
    }
    Target target(16, 8);
    std::vector<LP::FrameDrawRequest> batch = {Request(painter.Frame())};
    display.DrawFrames(batch, target.Viewport());
    // A drawn request is taken out of the vector, so an empty batch means that the frame was
    // accepted and drawn.
    EXPECT_TRUE(batch.empty()) << "drawn";
    const RGBA expected = Opaque(lptest::ReferenceRGB(luma, u, v, true, true));
    // Three steps are allowed here, against one for the direct paths, because the frame goes
    // through a separate conversion into 8-bit pixels first.
    ExpectPixel(target.At(8, 4), {expected[0], expected[1], expected[2], kAnyAlpha}, 3,
                "the converted picture");
}

TEST_P(FrameDisplayTest, FramesLargerThanTheTextureLimitAreScaledIntoA444Frame) {
    HostFramePainter painter(kPixelFormat_UYVY_422_8u, 64, 48);
    for (int y = 0; y < 48; ++y) {
        for (int k = 0; k < 32; ++k) {
            unsigned char* pair = painter.Row(0, y) + 4 * k;
            // Luma 235 with neutral chroma is white in video range, so it must come out as 255 in
            // each channel.
            pair[0] = 128, pair[1] = 235, pair[2] = 128, pair[3] = 235;
        }
    }
    const auto hostFormats = mDisplay->GetSupportedPixelFormats();
    // The limit of 32 is passed in by the test, so no huge frame is needed to exceed it. The 64 x
    // 48 frame has to shrink to the 32 x 24 viewport, and the result must be in a format the
    // display can upload directly.
    const auto prepared =
        LP::PrepareHostFrame(Request(painter.Frame()), Rect(0, 0, 32, 24), hostFormats, 32);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->GetBounds(), Rect(0, 0, 32, 24));
    EXPECT_EQ(prepared->GetPixelFormat(), kPixelFormat_BGRX_4444_8u);
    Target target(32, 24);
    Draw(target, {Request(prepared)});
    ExpectPixel(target.At(16, 12), {255, 255, 255, kAnyAlpha}, 2, "white survives the scaling");
}

TEST_P(FrameDisplayTest, HighestQualityDeinterlacesTheShownFieldOverTheWholeHeight) {
    constexpr int kW = 8, kH = 16;
    HostFramePainter painter(kPixelFormat_BGRX_4444_8u, kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x)
            std::fill(painter.Pixel(x, y), painter.Pixel(x, y) + 4, RowLevel(y));
    }
    // With the upper field first, the second field asked for below is the lower one, the odd
    // picture rows.
    painter.Frame()->SetFieldType(kFieldType_UpperFieldFirst);
    auto request = Request(painter.Frame(), LP::kFieldDisplay_SecondField);
    // The quality is what selects deinterlacing; at medium quality a single field would have its
    // rows doubled, as in the field table test above.
    request.quality = kRenderQuality_Max;
    Target target(kW, kH);
    Draw(target, {request});
    // Rows of the shown field are copied, so they must be exact.
    for (int y = 1; y < kH; y += 2)
        ExpectPixel(target.At(4, y), {RowLevel(y), RowLevel(y), RowLevel(y), kAnyAlpha}, 0,
                    "kept lower-field row " + std::to_string(y));
    // Levels rise evenly, so the mean of the rows above and below equals the level the row had
    // before: row 4 gets (76 + 100) / 2 = 88. Row 0 has no lower-field row above it and is left
    // out.
    for (int y = 2; y < kH; y += 2)
        ExpectPixel(target.At(4, y), {RowLevel(y), RowLevel(y), RowLevel(y), kAnyAlpha}, 1,
                    "interpolated upper-field row " + std::to_string(y));
    // The deinterlaced picture must be a new frame. A change to the host's own frame would show in
    // its field type.
    EXPECT_EQ(painter.Frame()->GetFieldType(), kFieldType_UpperFieldFirst)
        << "the host's frame is left as it was";
}

// A BGRX frame whose every pixel is red 220, green 160, blue 30.
HostFramePainter UniformBGRX(int width, int height) {
    HostFramePainter painter(kPixelFormat_BGRX_4444_8u, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = painter.Pixel(x, y);
            // The fourth byte is not written, since BGRX ignores it and the tests using this frame
            // do not compare alpha.
            p[0] = 30, p[1] = 160, p[2] = 220;
        }
    }
    return painter;
}

TEST_P(FrameDisplayTest, ThreeSixtyDegreeRequestsShowTheViewOrTheBackgroundOutsideTheSource) {
    // A uniform half sphere in front of the viewer, in a format that is
    // first copied into BGRA.
    const HostFramePainter painter = UniformBGRX(64, 32);
    // The source covers 180 degrees, 90 to each side of straight ahead. At yaw 0 the centre of the
    // view meets the picture; at 180 it points to the opposite side, where there is no picture and
    // the background must show.
    const struct {
        const char* name;
        float yaw;
        RGBA expected;
    } cases[] = {
        {"looking into the picture", 0.0f, {220, 160, 30, kAnyAlpha}},
        {"looking away from it", 180.0f, {40, 50, 60, kAnyAlpha}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = Request(painter.Frame());
        request.vrContext = boost::make_shared<SV::VRDrawContext>();
        request.vrContext->yaw = c.yaw;
        request.vrContext->sourceLongitudeSpan = 180.0f;
        // The bytes are red, green and blue in this order, as the expected colour of the second
        // case repeats them.
        request.backgroundColor = ZL::ParamColor<unsigned long>::FromBytes(40, 50, 60, 0);
        Target target(48, 32);
        Draw(target, {request});
        ExpectPixel(target.At(24, 16), c.expected, 1, "the view's centre");
    }
}

// Wider than any host frame can be, so no BGRA copy of it can be made.
TEST_P(FrameDisplayTest, AThreeSixtyDegreeFrameWithoutABGRACopyIsPassedOnAndKeepsItsBatch) {
    const HostFramePainter shown = UniformBGRX(8, 8);
    // 40000 pixels at two bytes each fill the 80000 row bytes, so the geometry is consistent and
    // the width alone is too much. It also reports no pixels, so it cannot be uploaded either.
    const ZL::InterfaceRef<FK::IVideoFrame> uncopyable =
        ChosenFrame::Make(kPixelFormat_UYVY_422_8u, {0, 0, 40000, 2}, 80000, false);
    auto view = Request(uncopyable);
    view.vrContext = boost::make_shared<SV::VRDrawContext>();

    Target target(16, 16);
    // Preparation returns the very same frame and not an empty reference. An empty result would
    // spoil the whole batch, as a missing frame does in the test of bad frames above.
    const ZL::InterfaceRef<FK::IVideoFrame> prepared =
        LP::PrepareHostFrame(view, target.Viewport(), mDisplay->GetSupportedPixelFormats(),
                             mContext->GetMaxTextureSize());
    EXPECT_EQ(prepared.get(), uncopyable.get());

    // The frame that cannot be drawn comes second, so its failed upload stops just its own layer
    // and the picture below it stays on the target.
    Draw(target, {Request(shown.Frame()), view});
    ExpectPixel(target.At(8, 8), {220, 160, 30, kAnyAlpha}, 1, "the frame before it");
}

}  // namespace
