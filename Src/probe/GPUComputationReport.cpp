// Implements probe/GPUComputationReport.h.
#include "probe/GPUComputationReport.h"

#include <mutex>

#include "DK/DeviceKit.h"
#include "DK/Requirements.h"
#include "devices/DeviceFormats.h"
#include "probe/CapabilityMask.h"
#include "probe/DeviceProbeFrame.h"
#include "qrvmediatypes/PixelFormats.h"
#include "system/SignalGuard.h"

namespace LP {
namespace {

// Guards gFactory, which SetProbeFrameFactory may replace while a report is running.
std::mutex gFactoryMutex;
ProbeFrameFactory gFactory;

// Returns a copy, so the lock is not held while the factory makes a frame. An empty gFactory means
// CreateDeviceProbeFrame.
ProbeFrameFactory CurrentFactory() {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    return gFactory ? gFactory : ProbeFrameFactory(CreateDeviceProbeFrame);
}

// The device's exclusive access for the test's length, given back also
// when a fault in a kernel abandons the test under the report's guard.
class ExclusiveAccessHold {
public:
    explicit ExclusiveAccessHold(DK::Device& device) : mDevice(device) {
        mDevice.AcquireExclusiveAccess();
        // Armed only once the access is held, so a fault while acquiring does not give back what
        // was never taken.
        mRelease = lpsys::ReleaseOnFault([held = &device] { held->ReleaseExclusiveAccess(); });
    }
    ~ExclusiveAccessHold() {
        // The fault release is replaced by an empty one before the normal release, so that a fault
        // from here on cannot release the access a second time.
        mRelease = lpsys::ReleaseOnFault();
        mDevice.ReleaseExclusiveAccess();
    }
    ExclusiveAccessHold(const ExclusiveAccessHold&) = delete;
    ExclusiveAccessHold& operator=(const ExclusiveAccessHold&) = delete;

private:
    DK::Device& mDevice;
    lpsys::ReleaseOnFault mRelease;
};

const char* FrameworkLabel(DK::DeviceFramework framework) {
    switch (framework) {
        case DK::kDeviceFramework_CUDA:
            return "CUDA Device ";
        case DK::kDeviceFramework_OpenCL:
            return "OpenCL Device ";
        case DK::kDeviceFramework_Metal:
            return "Metal Device ";
    }
    // An unlisted framework gets no label, and its heading starts with the index.
    return "";
}

std::uint32_t FrameworkBit(DK::DeviceFramework framework) {
    switch (framework) {
        case DK::kDeviceFramework_CUDA:
            return kCapabilityHasCuda;
        case DK::kDeviceFramework_OpenCL:
            return kCapabilityHasOpenCL;
        case DK::kDeviceFramework_Metal:
            return kCapabilityHasMetal;
    }
    // With no bit for an unlisted framework, clearing it in ReportGPUComputation leaves the mask
    // unchanged.
    return 0;
}

// Writes at most one line, for the first absent bit in the order CUDA, OpenCL, Metal. It looks
// only at the mask, so a framework that was not requested is named too: a request for OpenCL alone
// writes the CUDA line.
void ReportFirstMissingFramework(std::ostream& out, std::uint32_t mask) {
    if (!(mask & kCapabilityHasCuda)) {
        out << "CUDA test failed" << std::endl;
    } else if (!(mask & kCapabilityHasOpenCL)) {
        out << "OpenCL test failed" << std::endl;
    } else if (!(mask & kCapabilityHasMetal)) {
        out << "Metal test failed" << std::endl;
    }
}

void ReportProperties(std::ostream& out, int index, const DK::Device& device) {
    out << FrameworkLabel(device.GetFramework()) << index << " - " << std::endl;
    out << "   Name: " << device.GetName() << std::endl;
    if (device.IsCPU())
        out << "   Type: "
            << "CPU" << std::endl;
    out << "   Vendor: " << VendorName(device.GetVendor());
    // The platform is named only when its vendor differs from the device's, as for an Intel device
    // on AMD's platform: "Intel (AMD platform)".
    if (device.GetPlatformVendor() != device.GetVendor()) {
        out << " (" << VendorName(device.GetPlatformVendor()) << " platform)";
    }
    out << std::endl;
    out << "   Capability: " << device.GetComputeCapability() << std::endl;
    out << "   Driver: " << device.GetDriverVersion() << std::endl;
    // Shifting by 20 turns bytes into whole mebibytes, rounded down: 4294967296 bytes are shown as
    // 4096MB.
    out << "   Total Video Memory: " << (device.GetTotalMemoryBytes() >> 20) << "MB" << std::endl;
}

// The first requirement the device misses is written; true when it meets all.
bool ReportRequirements(std::ostream& out, const boost::shared_ptr<DK::Device>& device) {
    using Check = bool (*)(const boost::shared_ptr<DK::Device>&);
    // The order decides which reason is given, since the loop stops at the first miss.
    // MeetsAllRequirements has to stay last: its vague reason is meant only for a device that
    // passed the specific checks. It needs a second argument, so a lambda without captures wraps
    // it to fit the Check pointer type.
    const struct {
        Check meets;
        const char* reason;
    } checks[] = {
        {DK::MeetsMinimumDriverRequirements, "   * Not chosen because of old driver."},
        {DK::MeetsMinimumComputeCapability,
         "   * Not chosen because of unsupported device capability."},
        {DK::MeetsMinimumMemoryRequirements,
         "   * Not chosen because of insufficient video memory."},
        {DK::MeetsMinimumComputeUnitRequirements,
         "   * Not chosen because of insufficient compute unit count."},
        {DK::MeetsDeviceCount, "   * Not chosen because it exceeds the maximum device count."},
        {[](const boost::shared_ptr<DK::Device>& d) { return DK::MeetsAllRequirements(d, true); },
         "   * Not chosen for other reason?"},
    };
    for (const auto& check : checks) {
        if (!check.meets(device)) {
            out << check.reason << std::endl;
            return false;
        }
    }
    return true;
}

// The format rule of the display's device frames at its lowest quality:
// single floats on AMD devices wider than one float, else half floats.
qrvmediatypes::PixelFormat TestFormat(const DK::Device& device) {
    return ChooseDeviceFrameFormat(device, qrvmediatypes::kRenderQuality_Draft);
}

// True when the device made its test frame and ran both kernels on it.
bool RunKernelTest(std::ostream& out, const boost::shared_ptr<DK::Device>& device) {
    // Tested before the exclusive access is taken, so an uninitialised device is neither locked
    // nor asked for a frame.
    if (!device->IsInitialized()) {
        out << "   * Not chosen because of initialization failure." << std::endl;
        return false;
    }
    // Declared before the frame, so on each way out the frame is destroyed while the access is
    // still held.
    ExclusiveAccessHold access(*device);
    std::int32_t status = 0;
    std::unique_ptr<IProbeFrame> frame = CurrentFactory()(device, TestFormat(*device), status);
    // A negative status and a null frame both count as an allocation failure, whichever of them
    // the factory reports.
    if (status < 0 || !frame) {
        out << "   * Not chosen because of allocation failure." << std::endl;
        return false;
    }
    bool passed = true;
    // The braced list runs both kernels, A before B, before the loop looks at either status. A
    // failure of the first therefore does not skip the second, and the failure line appears twice
    // when both fail.
    for (std::int32_t kernelStatus : {frame->RunKernelA(), frame->RunKernelB()}) {
        if (kernelStatus < 0) {
            out << "   * Not chosen because of kernel failure." << std::endl;
            passed = false;
        }
    }
    // Frees the frame before access gives up the device.
    frame.reset();
    return passed;
}

}  // namespace

std::string VendorName(int vendor) {
    switch (vendor) {
        case DK::kDeviceVendor_Apple:
            return "Apple";
        case DK::kDeviceVendor_AMD:
            return "AMD";
        case DK::kDeviceVendor_Intel:
            return "Intel";
        case DK::kDeviceVendor_NVIDIA:
            return "NVIDIA";
    }
    // An unlisted vendor gives an empty name, so the report's vendor line stays blank after its
    // label.
    return {};
}

// mask is both input and result: on entry it holds the capabilities still standing, and bits are
// only ever cleared. With no devices it is left untouched.
void ReportGPUComputation(std::ostream& out, std::uint32_t& mask) {
    out << std::endl << std::endl << "--- GPU Computation Info ---" << std::endl;
    const int count = DK::GetDeviceCount();
    if (count == 0) {
        out << "Did not find any devices that support GPU computation." << std::endl;
        return;
    }
    ReportFirstMissingFramework(out, mask);
    out << "Found " << count << " devices supporting GPU computation." << std::endl;
    for (int index = 0; index < count; ++index) {
        const boost::shared_ptr<DK::Device> device = DK::GetDevice(index);
        // A null device is passed over without a line, although the count written above includes
        // it.
        if (!device) continue;
        ReportProperties(out, index, *device);
        // The kernels run only on a device that meets the requirements. A device that misses one
        // is reported but leaves its framework's bit alone; only a failed kernel test clears it.
        // One failure is enough: with two CUDA devices, the bit goes when either fails, even if
        // the other passes.
        if (ReportRequirements(out, device) && !RunKernelTest(out, device)) {
            mask &= ~FrameworkBit(device->GetFramework());
        }
    }
}

// Takes effect for the next test, as RunKernelTest fetches the factory anew for each device. An
// empty function brings back the default.
void SetProbeFrameFactory(ProbeFrameFactory factory) {
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    gFactory = std::move(factory);
}

}  // namespace LP
