// Host frames of one colour for tests that draw through the started
// library.
#pragma once

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "PX/VideoFrames.h"
#include "qrvmediatypes/PixelFormats.h"

namespace lptest {

// A frame of one colour, given as the bytes B, G, R, A of each pixel.
inline ZL::InterfaceRef<FK::IVideoFrame> UniformFrame(qrvmediatypes::PixelFormat format, int width,
                                                      int height,
                                                      std::array<unsigned char, 4> bgra) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    EXPECT_EQ(PX::CreateVideoFrame(frame, format, width, height,
                                   qrvmediatypes::kPixelAspectRatio_Square, false, false),
              0);
    const auto layout = FK::GetHostFrameLayout(format, width, height);
    auto* bytes =
        static_cast<unsigned char*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(frame)->GetPixels());
    for (int row = 0; row < height; ++row) {
        unsigned char* p = bytes + layout->planes[0].offset + row * layout->planes[0].rowBytes;
        for (int x = 0; x < width; ++x) std::copy(bgra.begin(), bgra.end(), p + 4 * x);
    }
    return frame;
}

}  // namespace lptest
