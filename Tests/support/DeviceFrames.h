// This machine's OpenCL device and the pixels of device frames, for tests
// that run device work for real.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <boost/shared_ptr.hpp>

#include "DK/ComputeContext.h"
#include "DK/DeviceKit.h"
#include "DK/FrameKernels.h"
#include "DK/GPUVideoFrame.h"
#include "DK/MemoryManager.h"
#include "FK/FrameInterfaces.h"
#include "qrvmediatypes/PixelFormats.h"

namespace devicetest {

using Pixel = std::array<float, 4>;  // b, g, r, a

// Drops the device and stops the device library at the end of the test
// program, while the OpenCL driver is still intact (its queues must not be
// released by static destructors at exit).
class DeviceLibraryEnvironment : public testing::Environment {
public:
    static boost::shared_ptr<DK::Device>& Device() {
        static boost::shared_ptr<DK::Device> device;
        return device;
    }
    void TearDown() override {
        Device().reset();
        while (DK::GetStartCount() > 0) DK::Terminate();
    }
};

// Starts the device library (once per test program) and answers its first
// initialised OpenCL device, or null.
inline boost::shared_ptr<DK::Device> OpenCLDevice() {
    static const bool started = [] {
        testing::AddGlobalTestEnvironment(new DeviceLibraryEnvironment);
        DK::Initialize(false, true, false, true, nullptr, nullptr);
        for (int i = 0; i < DK::GetDeviceCount(); ++i) {
            const auto candidate = DK::GetDevice(i);
            if (candidate->GetFramework() == DK::kDeviceFramework_OpenCL &&
                candidate->IsInitialized() && candidate->GetComputeContext()) {
                DeviceLibraryEnvironment::Device() = candidate;
                break;
            }
        }
        return true;
    }();
    return started ? DeviceLibraryEnvironment::Device() : nullptr;
}

// A progressive device frame of format on device at the origin; a failed
// creation fails the test and gives an empty frame.
inline ZL::InterfaceRef<FK::IVideoFrame> MakeFrame(const boost::shared_ptr<DK::Device>& device,
                                                   qrvmediatypes::PixelFormat format, int width,
                                                   int height) {
    ZL::InterfaceRef<FK::IVideoFrame> frame;
    EXPECT_EQ(DK::CreateGPUVideoFrame(frame, device, format, width, height,
                                      qrvmediatypes::kPixelAspectRatio_Square,
                                      qrvmediatypes::kFieldType_Progressive,
                                      ZL::ParamPoint<CPoint>(0, 0), 0, 0, nullptr, nullptr),
              0);
    return frame;
}

// The frame's pixels, top row first, read through a single-float copy.
inline std::vector<Pixel> ReadPixels(const ZL::InterfaceRef<FK::IVideoFrame>& frame) {
    const ZL::InterfaceRef<FK::IGPUVideoFrame> gpu(frame);
    const ZL::InterfaceRef<FK::IGPUPixelBuffer> buffer(frame);
    const ZL::InterfaceRef<FK::IPixelBufferLayout> layout(frame);
    if (!gpu || !buffer || !layout) return {};
    const auto device = gpu->GetDevice();
    const auto bounds = frame->GetBounds();
    const std::int32_t width = bounds.Width(), height = bounds.Height();
    const std::int32_t rowBytes = width * 16;
    DK::DeviceMemoryPtr copy =
        device->GetMemoryManager()->Allocate(static_cast<std::size_t>(rowBytes) * height);
    if (!copy) return {};
    if (DK::PixelFormatConvert(device, buffer->GetDevicePointer(), layout->GetRowBytes(),
                               frame->GetPixelFormat(), copy->handle, rowBytes,
                               qrvmediatypes::kPixelFormat_GPU_BGRA_4444_32f, width, height,
                               qrvmediatypes::kRenderQuality_Max, true, nullptr) < 0)
        return {};
    std::vector<Pixel> pixels(static_cast<std::size_t>(width) * height);
    if (device->GetComputeContext()->ReadBuffer(copy->handle, pixels.data(),
                                                pixels.size() * sizeof(Pixel)) != CL_SUCCESS)
        return {};
    return pixels;
}

}  // namespace devicetest
