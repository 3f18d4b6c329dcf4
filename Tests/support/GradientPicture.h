// A packed four-byte host picture in which every channel varies, for tests
// that compare what two drawing paths make of the same picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "PX/VideoFrames.h"

namespace lptest {

// Pixel (x, y) holds the bytes 5x, 7y, 255 - 3x - 2y and alpha in memory
// order (blue, green, red, alpha for the BGRA layouts).
inline ZL::InterfaceRef<FK::IVideoFrame> GradientPicture(qrvmediatypes::PixelFormat format,
                                                         int width, int height,
                                                         std::uint8_t alpha = 255) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    EXPECT_EQ(PX::CreateVideoFrame(frame, format, width, height,
                                   qrvmediatypes::kPixelAspectRatio_Square, false, false),
              0);
    const auto layout = FK::GetHostFrameLayout(format, width, height);
    const FK::PlaneLayout& plane = layout->planes[0];
    auto* base =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    for (int y = 0; y < height; ++y) {
        const int stored = layout->bottomUp ? plane.rows - 1 - y : y;
        unsigned char* row =
            base + plane.offset + static_cast<std::size_t>(stored) * plane.rowBytes;
        for (int x = 0; x < width; ++x) {
            unsigned char* p = row + 4 * x;
            p[0] = static_cast<unsigned char>(5 * x);
            p[1] = static_cast<unsigned char>(7 * y);
            p[2] = static_cast<unsigned char>(255 - 3 * x - 2 * y);
            p[3] = alpha;
        }
    }
    return frame;
}

}  // namespace lptest
