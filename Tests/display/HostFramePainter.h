// Host frames for read-back tests, with access to their samples by picture
// position, as the frame library's layout places them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "FK/FrameInterfaces.h"
#include "FK/HostFrameLayout.h"
#include "PX/VideoFrames.h"
#include "qrvmediatypes/PixelAspectRatio.h"

namespace lptest {

class HostFramePainter {
public:
    HostFramePainter(
        qrvmediatypes::PixelFormat format, int width, int height,
        qrvmediatypes::PixelAspectRatio aspect = qrvmediatypes::kPixelAspectRatio_Square)
        : mWidth(width), mHeight(height) {
        EXPECT_EQ(PX::CreateVideoFrame(mFrame, format, width, height, aspect, false, false), 0);
        mLayout = *FK::GetHostFrameLayout(format, width, height);
        mBase = static_cast<unsigned char*>(
            ZL::InterfaceRef<FK::IHostPixelBuffer>(mFrame)->GetPixels());
    }

    const ZL::InterfaceRef<FK::IVideoFrame>& Frame() const { return mFrame; }

    // The first byte of picture row y of a plane (0 for packed frames).
    unsigned char* Row(int plane, int y) {
        const FK::PlaneLayout& p = mLayout.planes[plane];
        const int stored = mLayout.bottomUp ? p.rows - 1 - y : y;
        return mBase + p.offset + static_cast<std::size_t>(stored) * p.rowBytes;
    }
    // The four bytes of pixel (x, y) of a packed 4:4:4 frame, in memory order.
    unsigned char* Pixel(int x, int y) { return Row(0, y) + 4 * x; }

private:
    int mWidth, mHeight;
    ZL::InterfaceRef<FK::IVideoFrame> mFrame;
    FK::HostFrameLayout mLayout;
    unsigned char* mBase = nullptr;
};

}  // namespace lptest
