// The ICD loader as the device library opens it: missing drivers, and the
// loader's functions while the process exits.
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DK/DeviceKit.h"
#include "DK/OpenCLLibrary.h"

#include <CL/cl_ext.h>
#include "support/ChildRole.h"

namespace {

constexpr int kNoFunctionsAtExit = 3;
constexpr int kLoaderFailedAtExit = 4;

// Runs after every static object made later than its registration is gone.
void CallTheLoaderAtExit() {
    const DK::OpenCLFunctions* cl = DK::LoadOpenCL();
    if (!cl) ::_exit(kNoFunctionsAtExit);
    cl_uint count = 0;
    const cl_int status = cl->GetPlatformIDs(0, nullptr, &count);
    ::_exit(status == CL_SUCCESS || status == CL_PLATFORM_NOT_FOUND_KHR ? 0 : kLoaderFailedAtExit);
}

}  // namespace

// Devices (and their contexts) may outlive the device library's statics, for
// instance when a host exits without the last DK::Terminate; the loader's
// functions must still be there when they are released.
TEST(OpenCLLoader, FunctionsStayUsableWhileTheProcessExits) {
    const auto outcome = lptest::RunChildRole("UseTheLoaderAtExit", "");
    ASSERT_EQ(outcome.state, lpsys::ChildState::kExited);
    EXPECT_NE(outcome.exitCode, static_cast<std::uint32_t>(kNoFunctionsAtExit))
        << "the function table was destroyed";
    EXPECT_EQ(outcome.exitCode, 0u);
}

// With no driver installed the loader lists no platform: no device, no
// primary device, and the library still starts and stops.
TEST(OpenCLLoader, NoInstalledDriverGivesNoDevices) {
    const std::string empty =
        testing::TempDir() + "lp-no-opencl-vendors-" + std::to_string(::getpid());
    std::filesystem::create_directories(empty);
    ::setenv("OCL_ICD_VENDORS", empty.c_str(), 1);
    const auto outcome = lptest::RunChildRole("FindDevicesWithoutDrivers", "");
    ::unsetenv("OCL_ICD_VENDORS");
    std::filesystem::remove_all(empty);
    ASSERT_EQ(outcome.state, lpsys::ChildState::kExited);
    EXPECT_EQ(outcome.exitCode, 0u);
}

// Child: uses the loader, registering the exit-time call before the loader's
// statics are made.
TEST(DISABLED_ChildRole, UseTheLoaderAtExit) {
    lptest::SilenceChildOutput();
    ASSERT_EQ(std::atexit(&CallTheLoaderAtExit), 0);
    ASSERT_NE(DK::LoadOpenCL(), nullptr) << "no ICD loader";
    DK::Initialize(false, true, false, true, nullptr, nullptr);  // left started on purpose
}

TEST(DISABLED_ChildRole, FindDevicesWithoutDrivers) {
    lptest::SilenceChildOutput();
    ASSERT_NE(DK::LoadOpenCL(), nullptr) << "no ICD loader";
    DK::Initialize(false, true, false, true, nullptr, nullptr);
    EXPECT_EQ(DK::GetDeviceCount(), 0);
    EXPECT_FALSE(DK::GetDevice(0));
    EXPECT_FALSE(DK::GetPrimaryDevice(DK::kDeviceFramework_OpenCL));
    DK::Terminate();
    EXPECT_EQ(DK::GetStartCount(), 0);
}
