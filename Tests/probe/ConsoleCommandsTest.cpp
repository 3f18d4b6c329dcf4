// The "CardProbe" and "GPUExtensions" console commands, run through the
// host's command registry.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "api/Lumenpane.h"
#include "probe/CapabilityMask.h"
#include "probe/ConsoleCommands.h"
#include "qrvcore/console/CommandRegistry.h"
#include "qrvcore/utility/UTF.h"
#include "support/FakeDevices.h"
#include "support/ScopedEnvironment.h"
#include "support/TempConfigHome.h"
#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"

namespace {

using qrvcore::console::CommandRegistry;

// Widens the narrow reference text so that it can be compared with the UTF-16 console output. It
// is meant for ASCII text.
std::u16string Wide(const std::string& text) {
    return qrvcore::utility::AsciiToUTF16(text.data(), text.size());
}

class ConsoleCommandsTest : public ::testing::Test {
protected:
    // The commands are registered anew for each test, because TearDown removes them from the
    // shared registry.
    void SetUp() override {
        LP::InitializeGLEntryPoints();
        LP::RegisterConsoleCommands();
        UseMask(LP::kCapabilityShaders);
    }
    // Undoes all process-wide changes: both commands, the runner installed by UseMask and the mask
    // cached from it. Without the last two steps a later test could still get this test's mask.
    void TearDown() override {
        CommandRegistry::Unregister(u"CardProbe");
        CommandRegistry::Unregister(u"GPUExtensions");
        LP::SetCardProbeRunner(LP::CardProbeRunner());
        LP::ResetCapabilityMaskCache();
    }

    // Makes the library's capability answer a fixed mask. The cache is cleared after the runner is
    // replaced, so a mask kept from the former runner is not used again. The lambda holds its own
    // copy of the value because it outlives this call.
    void UseMask(std::uint32_t mask) {
        LP::SetCardProbeRunner([mask](std::uint16_t) { return mask; });
        LP::ResetCapabilityMaskCache();
    }

    // Runs a command with an argument that should have no effect, and records a failure if the
    // registry does not run it.
    std::u16string Execute(const std::u16string& name) {
        qrvcore::utility::UTF16OutputStream out;
        EXPECT_TRUE(CommandRegistry::Execute(name, u"ignored", out));
        return out.str();
    }

    static std::string GLExtensions() {
        LP::OpenGLContext context(0, 0, nullptr, LP::kCapabilityShaders);
        return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    }

    lptest::TempConfigHome mConfig;
    // Its initialiser reads mConfig.Path(), so mConfig must stay declared above it.
    lptest::ScopedEnvironment mCommonAppData{"LUMENPANE_COMMON_APPDATA", mConfig.Path()};
};

TEST_F(ConsoleCommandsTest, BothCommandsAreRegisteredWithTheirDescriptions) {
    EXPECT_EQ(CommandRegistry::Description(u"CardProbe"),
              u"CardProbe - Information about the system's GPUs");
    EXPECT_EQ(CommandRegistry::Description(u"GPUExtensions"),
              u"GPUExtensions - Information about available extensions");
}

TEST_F(ConsoleCommandsTest, CardProbePrintsTheReportForTheLibrarysMask) {
    for (std::uint32_t mask : {14u, 0u}) {
        SCOPED_TRACE(mask);
        UseMask(mask);
        std::ostringstream direct;
        // The direct call with the same mask provides the expected text, so the command must add
        // nothing of its own and pass on exactly this mask.
        LP::CardProbeMain(direct, mask);
        const std::u16string printed = Execute(u"CardProbe");
        EXPECT_EQ(printed, Wide(direct.str()));
        EXPECT_EQ(printed.rfind(u"--- OpenGL Info ---\n", 0), 0u);
        // Both sides are truth values: the computation section must be present for mask 14 and
        // absent for mask 0.
        EXPECT_EQ(printed.find(u"--- GPU Computation Info ---") != std::u16string::npos, mask != 0);
    }
}

TEST_F(ConsoleCommandsTest, GPUExtensionsListsGLAndInitialisedOpenCLDevicesByIndex) {
    DK::DeviceProperties openCL = dktest::OpenCLGPU();
    // Deliberately not in alphabetical order; the expected line below has the names sorted, each
    // followed by a space.
    openCL.openCLExtensions = {qrvcore::utility::ImmutableString(u"cl_khr_icd"),
                               qrvcore::utility::ImmutableString(u"cl_khr_byte_addressable_store"),
                               qrvcore::utility::ImmutableString(u"cl_khr_fp64")};
    // Copied after the extensions are filled in, so it differs from the listed device in the
    // initialised flag alone, and its absence from the output is due to that flag.
    DK::DeviceProperties notStarted = openCL;
    notStarted.isInitialized = false;
    dktest::ScopedDeviceProvider provider({dktest::MakeDevice(dktest::CUDAGPU()),
                                           dktest::MakeDevice(openCL),
                                           dktest::MakeDevice(notStarted)});
    DK::Initialize(true, true, false, false, nullptr, nullptr);
    // The number is the position among all devices: the CUDA device holds index 0, so the first
    // OpenCL device is printed as 1.
    EXPECT_EQ(
        Execute(u"GPUExtensions"),
        u"OpenGL Extensions: " + Wide(GLExtensions()) + u"\n" +
            u"\nOpenCL Extensions 1: cl_khr_byte_addressable_store cl_khr_fp64 cl_khr_icd \n");
}

TEST_F(ConsoleCommandsTest, GPUExtensionsWithoutDevicesOrContext) {
    dktest::ScopedDeviceProvider provider({dktest::MakeDevice(dktest::CUDAGPU())});
    DK::Initialize(true, true, false, false, nullptr, nullptr);
    EXPECT_EQ(Execute(u"GPUExtensions"), u"OpenGL Extensions: " + Wide(GLExtensions()) + u"\n");

    // Changed only after the first check, because both the command and GLExtensions need a working
    // display there.
    lptest::ScopedEnvironment display("DISPLAY", ":4077");
    EXPECT_EQ(Execute(u"GPUExtensions"), u"") << "no context, no OpenGL line";
}

}  // namespace
