// A StartedLibrary whose probe also reports OpenCL, for tests that draw
// through surfaces of the library's primary OpenCL device; such tests are
// skipped on machines without one.
#pragma once

#include <boost/shared_ptr.hpp>

#include "DK/DeviceKit.h"
#include "api/StartedLibrary.h"
#include "programs/CapabilityBits.h"

namespace lptest {

class StartedDeviceLibrary : public StartedLibrary {
protected:
    unsigned CapabilityMask() const override { return kShaderMask | LP::kCapabilityHasOpenCL; }

    void SetUp() override {
        StartedLibrary::SetUp();
        device = DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL);
        if (!device) GTEST_SKIP() << "no OpenCL device";
    }

    // Stops and starts the library and takes the primary device it found.
    void Restart() {
        LP::Terminate();
        ASSERT_TRUE(LP::Initialize());
        device = DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL);
        ASSERT_TRUE(device);
    }

    // The library's primary OpenCL device.
    boost::shared_ptr<DK::Device> device;
};

}  // namespace lptest
