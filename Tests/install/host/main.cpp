// A host built against the installed headers and library: makes, fills and converts a frame.
#include <Lumenpane/Lumenpane.h>
#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/PX/VideoFrameManipulators.h>
#include <Lumenpane/platform/PX/VideoFrames.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>

#include <cstdint>
#include <cstring>
#include <iostream>

namespace {

// A host makes a frame, fills its pixels and converts it, as a player does
// with decoded video; prints the first BGRA pixel of a mid-grey picture.
void ShowMidGreyFrame() {
    using namespace qrvmediatypes;
    ZL::InterfaceRef<FK::IVideoFrame> uyvy;
    ZL::InterfaceRef<FK::IVideoFrame> bgra;
    PX::CreateVideoFrame(uyvy, kPixelFormat_UYVY_422_8u, 16, 4, kPixelAspectRatio_Square, false,
                         false);
    PX::CreateVideoFrame(bgra, kPixelFormat_BGRA_4444_8u, 16, 4, kPixelAspectRatio_Square, false,
                         false);
    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(uyvy);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(uyvy);
    auto* bytes = static_cast<std::uint8_t*>(pixels->GetPixels());
    for (int row = 0; row < 4; ++row)
        for (int pair = 0; pair < 8; ++pair) {
            const std::uint8_t samples[4] = {128, 126, 128, 126};
            std::memcpy(bytes + row * layout->GetRowBytes() + pair * 4, samples, 4);
        }
    PX::VideoFrameManipulators::CopyFrameWithFields(uyvy, bgra, kRenderQuality_High,
                                                    kFieldType_Progressive);
    const auto* out =
        static_cast<const std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(bgra)->GetPixels());
    std::cout << "frame: " << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << std::endl;
}

}  // namespace

// Built outside the library's prefix, so no probe lies beside it: the start
// succeeds only with the probe installed with the library.
int main() {
    const bool started = LP::Initialize();
    std::cout << "started: " << started << "\nmonitors: " << LP::MonitorCount() << std::endl;
    ShowMidGreyFrame();
    // A surface on the null window draws nothing; making one, clearing it and
    // releasing it shows that the surface exports link.
    if (ZL::InterfaceRef<ISurface> surface = LP::CreateLumenpane(0, nullptr)) {
        LP::ClearSurfaceAsync(surface, ZL::ParamColor<unsigned long>(0xff0000ffu));
        std::cout << "surface width: " << surface->GetDisplaySize().Width() << std::endl;
    }
    LP::Terminate();
    return 0;
}
