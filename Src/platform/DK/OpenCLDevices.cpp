// Implements DK/OpenCLDevices.h.
#include "DK/OpenCLDevices.h"

#include <algorithm>
#include <limits>
#include <string>

#include <boost/make_shared.hpp>

#include "DK/OpenCLDevice.h"
#include "DK/OpenCLLibrary.h"
#include "DK/PropertyText.h"

namespace DK {

namespace {

// UTF-16 because the set built by SplitExtensionNames holds its names converted to UTF-16.
constexpr char16_t kGLSharingExtension[] = u"cl_khr_gl_sharing";

// Drivers may end texts with spaces; the terminating null is dropped too.
std::string TrimmedText(std::string text) {
    // The length 3 puts the null into the set; without it the literal would end at the null.
    const auto end = text.find_last_not_of(std::string(" \t\0", 3));
    // For "PoCL " with its null, end is 3 and the text is cut to 4 characters; blank text gives
    // npos and is emptied.
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Asks twice: first for the size, which counts the terminating null, then for the text. Failure of
// either call gives an empty string.
std::string PlatformText(const OpenCLFunctions& cl, cl_platform_id platform,
                         cl_platform_info what) {
    std::size_t size = 0;
    if (cl.GetPlatformInfo(platform, what, 0, nullptr, &size) != CL_SUCCESS || size == 0) return {};
    std::string text(size, '\0');
    if (cl.GetPlatformInfo(platform, what, size, text.data(), nullptr) != CL_SUCCESS) return {};
    return TrimmedText(text);
}

std::string DeviceText(const OpenCLFunctions& cl, cl_device_id device, cl_device_info what) {
    std::size_t size = 0;
    if (cl.GetDeviceInfo(device, what, 0, nullptr, &size) != CL_SUCCESS || size == 0) return {};
    std::string text(size, '\0');
    if (cl.GetDeviceInfo(device, what, size, text.data(), nullptr) != CL_SUCCESS) return {};
    return TrimmedText(text);
}

// A value of the exact type the query answers; value-initialised on failure.
template <typename T>
T DeviceValue(const OpenCLFunctions& cl, cl_device_id device, cl_device_info what) {
    // T must be as wide as the answer: OpenCL refuses a query with too little room, and the result
    // is then zero.
    T value{};
    if (cl.GetDeviceInfo(device, what, sizeof(T), &value, nullptr) != CL_SUCCESS) return T{};
    return value;
}

// Keeps a large size from turning negative: 3000000000 becomes 2147483647.
std::int32_t ClampToInt32(std::size_t value) {
    return static_cast<std::int32_t>(
        std::min<std::size_t>(value, std::numeric_limits<std::int32_t>::max()));
}

DeviceProperties ReadProperties(const OpenCLFunctions& cl, cl_platform_id platform,
                                cl_device_id device) {
    DeviceProperties p;
    p.framework = kDeviceFramework_OpenCL;
    // The type is a set of bits, so a CPU that is also the default device (2 | 1 = 3) still passes
    // the mask.
    p.isCPU = (DeviceValue<cl_device_type>(cl, device, CL_DEVICE_TYPE) & CL_DEVICE_TYPE_CPU) != 0;
    p.vendor = VendorFromText(DeviceText(cl, device, CL_DEVICE_VENDOR),
                              DeviceValue<cl_uint>(cl, device, CL_DEVICE_VENDOR_ID));
    p.platformVendor = VendorFromText(PlatformText(cl, platform, CL_PLATFORM_VENDOR), 0);
    p.name = DeviceText(cl, device, CL_DEVICE_NAME);

    std::string languageVersion = DeviceText(cl, device, CL_DEVICE_OPENCL_C_VERSION);
    // Without an OpenCL C version the device version stands in; a text starting "OpenCL 1.2" also
    // parses to 1.2.
    if (languageVersion.empty()) languageVersion = DeviceText(cl, device, CL_DEVICE_VERSION);
    p.computeCapability = ParseVersionNumber(languageVersion);
    p.driverVersion = ParseVersionNumber(DeviceText(cl, device, CL_DRIVER_VERSION));

    p.totalMemoryBytes = DeviceValue<cl_ulong>(cl, device, CL_DEVICE_GLOBAL_MEM_SIZE);
    p.instructionWidth = static_cast<std::int32_t>(
        DeviceValue<cl_uint>(cl, device, CL_DEVICE_PREFERRED_VECTOR_WIDTH_FLOAT));
    p.computeUnitCount =
        static_cast<std::int32_t>(DeviceValue<cl_uint>(cl, device, CL_DEVICE_MAX_COMPUTE_UNITS));
    // A failed query reads as 0, so images count as unsupported and MeetsAllRequirements turns the
    // device down.
    p.supportsImages = DeviceValue<cl_bool>(cl, device, CL_DEVICE_IMAGE_SUPPORT) == CL_TRUE;
    p.maxImageWidth =
        ClampToInt32(DeviceValue<std::size_t>(cl, device, CL_DEVICE_IMAGE2D_MAX_WIDTH));
    p.maxImageHeight =
        ClampToInt32(DeviceValue<std::size_t>(cl, device, CL_DEVICE_IMAGE2D_MAX_HEIGHT));
    p.isIntegrated = DeviceValue<cl_bool>(cl, device, CL_DEVICE_HOST_UNIFIED_MEMORY) == CL_TRUE;

    p.openCLExtensions = SplitExtensionNames(DeviceText(cl, device, CL_DEVICE_EXTENSIONS));
    p.supportsOpenGLSharing =
        p.openCLExtensions.count(
            qrvcore::utility::ImmutableString::CreateStatic(kGLSharingExtension)) != 0;
    return p;
}

// Counts, then fetches. An error or a zero count gives an empty list, so a platform without
// devices is passed over and the search goes on.
template <typename Handle, typename Query>
std::vector<Handle> List(Query query) {
    cl_uint count = 0;
    if (query(0, nullptr, &count) != CL_SUCCESS || count == 0) return {};
    std::vector<Handle> handles(count);
    if (query(count, handles.data(), nullptr) != CL_SUCCESS) return {};
    return handles;
}

}  // namespace

std::vector<boost::shared_ptr<Device>> FindOpenCLDevices() {
    const OpenCLFunctions* cl = LoadOpenCL();
    if (!cl) return {};

    std::vector<boost::shared_ptr<Device>> devices;
    const auto platforms =
        List<cl_platform_id>([&](cl_uint n, cl_platform_id* out, cl_uint* count) {
            return cl->GetPlatformIDs(n, out, count);
        });
    for (cl_platform_id platform : platforms) {
        const auto ids = List<cl_device_id>([&](cl_uint n, cl_device_id* out, cl_uint* count) {
            return cl->GetDeviceIDs(platform, CL_DEVICE_TYPE_ALL, n, out, count);
        });
        for (cl_device_id id : ids) {
            DeviceProperties properties = ReadProperties(*cl, platform, id);
            // Counts across platforms: after two devices on the first platform, the first device
            // of the second gets 2. MeetsDeviceCount compares this number with its limit.
            properties.indexInFramework = static_cast<std::int32_t>(devices.size());
            // A device whose context fails is still listed, with isInitialized false, and still
            // takes up an index.
            OpenCLContextPtr context = CreateOpenCLContext(*cl, platform, id);
            // Must come before the context is moved from below, which leaves it null.
            properties.isInitialized = context != nullptr;
            devices.push_back(
                boost::make_shared<OpenCLDevice>(std::move(properties), id, std::move(context)));
        }
    }
    return devices;
}

}  // namespace DK
