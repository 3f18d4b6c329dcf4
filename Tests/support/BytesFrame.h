// A progressive host frame over bytes it holds, with any row pitch, for
// tests and benchmarks that lay the stored pixels out themselves.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "FK/FrameInterfaces.h"
#include "ZL/InterfaceRef.h"
#include "qrvmediatypes/PixelFormats.h"
#include "support/ProgressiveFrame.h"

namespace lptest {

class BytesFrame : public ProgressiveFrame<FK::IHostPixelBuffer, FK::IPixelBufferLayout> {
public:
    // A width x height frame of format whose rows start rowBytes apart in
    // bytes (at least rowBytes x height of them).
    static ZL::InterfaceRef<FK::IVideoFrame> Make(qrvmediatypes::PixelFormat format, int width,
                                                  int height, int rowBytes,
                                                  std::vector<unsigned char> bytes) {
        return ZL::InterfaceRef<FK::IVideoFrame>(
            new BytesFrame(format, width, height, rowBytes, std::move(bytes)));
    }

    ZL::ParamRect<CRect> GetBounds() const override { return {0, 0, mWidth, mHeight}; }
    qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const override {
        return qrvmediatypes::kPixelAspectRatio_Square;
    }
    qrvmediatypes::PixelFormat GetPixelFormat() const override { return mFormat; }
    void* GetPixels() const override { return const_cast<unsigned char*>(mBytes.data()); }
    std::int32_t GetRowBytes() const override { return mRowBytes; }

private:
    BytesFrame(qrvmediatypes::PixelFormat format, int width, int height, int rowBytes,
               std::vector<unsigned char> bytes)
        : mFormat(format),
          mWidth(width),
          mHeight(height),
          mRowBytes(rowBytes),
          mBytes(std::move(bytes)) {}

    const qrvmediatypes::PixelFormat mFormat;
    const int mWidth, mHeight, mRowBytes;
    const std::vector<unsigned char> mBytes;
};

}  // namespace lptest
