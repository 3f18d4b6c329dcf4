// A host built against the installed library: starts it, makes UYVY frames,
// fills their pixels, converts one and draws one into a window of its own.
#include <Lumenpane/Lumenpane.h>
#include <Lumenpane/platform/FK/FrameInterfaces.h>
#include <Lumenpane/platform/FK/PlatformWindowManager.h>
#include <Lumenpane/platform/PX/VideoFrameManipulators.h>
#include <Lumenpane/platform/PX/VideoFrames.h>
#include <Lumenpane/platform/qrvmediatypes/PixelFormats.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>

namespace {

constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 4;

// One picture colour as UYVY samples.
struct YUV {
    std::uint8_t y, u, v;
};

// A frame whose every pixel is colour, filled as a decoder fills its output.
ZL::InterfaceRef<FK::IVideoFrame> UniformUYVYFrame(YUV colour) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    PX::CreateVideoFrame(frame, qrvmediatypes::kPixelFormat_UYVY_422_8u, kFrameWidth, kFrameHeight,
                         qrvmediatypes::kPixelAspectRatio_Square, false, false);
    const ZL::InterfaceRef<FK::IHostPixelBuffer> pixels(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    auto* bytes = static_cast<std::uint8_t*>(pixels->GetPixels());
    const std::uint8_t pair[4] = {colour.u, colour.y, colour.v, colour.y};
    for (int row = 0; row < kFrameHeight; ++row)
        for (int x = 0; x < kFrameWidth / 2; ++x)
            std::memcpy(bytes + row * layout->GetRowBytes() + x * 4, pair, sizeof pair);
    return frame;
}

// Converts a mid-grey frame to BGRA and prints its first pixel.
void PrintConvertedGrey() {
    using namespace qrvmediatypes;
    const ZL::InterfaceRef<FK::IVideoFrame> uyvy = UniformUYVYFrame({126, 128, 128});
    ZL::InterfaceRef<FK::IVideoFrame> bgra;
    PX::CreateVideoFrame(bgra, kPixelFormat_BGRA_4444_8u, kFrameWidth, kFrameHeight,
                         kPixelAspectRatio_Square, false, false);
    PX::VideoFrameManipulators::CopyFrameWithFields(uyvy, bgra, kRenderQuality_High,
                                                    kFieldType_Progressive);
    const auto* out =
        static_cast<const std::uint8_t*>(ZL::InterfaceRef<FK::IHostPixelBuffer>(bgra)->GetPixels());
    std::cout << "frame: " << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << std::endl;
}

// The host's own mapped window of the frame's size on its own connection,
// registered for surfaces while it lives.
class HostWindow {
public:
    HostWindow() : mDisplay(XOpenDisplay(nullptr), &XCloseDisplay) {
        if (!mDisplay) return;
        Display* display = mDisplay.get();
        mWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kFrameWidth,
                                      kFrameHeight, 0, 0, 0);
        XSelectInput(display, mWindow, ExposureMask);
        XMapWindow(display, mWindow);
        XEvent exposed;
        XWindowEvent(display, mWindow, ExposureMask, &exposed);
        FK::PlatformWindowManager::Register(mWindow);
    }
    ~HostWindow() {
        if (!mWindow) return;
        FK::PlatformWindowManager::RemoveDependency(mWindow);
        XDestroyWindow(mDisplay.get(), mWindow);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    Window Get() const { return mWindow; }

    // The red, green and blue of pixel (x, y) as the server shows it, 0..255.
    std::array<int, 3> ReadPixel(int x, int y) const {
        XWindowAttributes attributes;
        XGetWindowAttributes(mDisplay.get(), mWindow, &attributes);
        XImage* image = XGetImage(mDisplay.get(), mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const Visual* visual = attributes.visual;
        return {Channel(pixel, visual->red_mask), Channel(pixel, visual->green_mask),
                Channel(pixel, visual->blue_mask)};
    }

private:
    static int Channel(unsigned long pixel, unsigned long mask) {
        if (mask == 0) return -1;
        unsigned long value = pixel & mask;
        for (; (mask & 1) == 0; mask >>= 1) value >>= 1;
        return static_cast<int>((value * 255 + mask / 2) / mask);
    }

    std::unique_ptr<Display, int (*)(Display*)> mDisplay;
    Window mWindow = 0;
};

// Returns once the surface's display thread has run everything posted to
// it before, the drawing and presenting of queued frames included.
void WaitForDisplayThread(const ZL::InterfaceRef<ISurface>& surface) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    surface->GetExecutor()->CallAsync([done] { done->set_value(); }, 0);
    finished.wait();
}

// Draws a coloured frame into the host's window and prints the pixel shown
// at its centre.
void DrawAndReadBack() {
    const HostWindow window;
    if (!window.Get()) {
        std::cout << "shown: no window" << std::endl;
        return;
    }
    const ZL::InterfaceRef<ISurface> surface = LP::CreateLumenpane(window.Get(), nullptr);
    if (!surface) {
        std::cout << "shown: no surface" << std::endl;
        return;
    }
    const ZL::ParamRect<float> whole(0, 0, 1, 1);
    LP::DrawVideoFrameAsync(surface, UniformUYVYFrame({120, 100, 160}), whole,
                            LP::kFieldDisplay_BothFields, qrvmediatypes::kRenderQuality_High, whole,
                            ZL::ParamColor<unsigned long>(0), nullptr);
    WaitForDisplayThread(surface);
    const std::array<int, 3> shown = window.ReadPixel(kFrameWidth / 2, kFrameHeight / 2);
    std::cout << "shown: " << shown[0] << " " << shown[1] << " " << shown[2] << std::endl;
}

}  // namespace

// Built outside the library's prefix, so no probe lies beside it: the start
// succeeds only with the probe installed with the library.
int main() {
    const bool started = LP::Initialize();
    std::cout << "started: " << started << "\nmonitors: " << LP::MonitorCount() << std::endl;
    PrintConvertedGrey();
    DrawAndReadBack();
    LP::Terminate();
    return 0;
}
