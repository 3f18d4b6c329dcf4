// Reading the display driver version from the kernel module and DRM files.
#include "system/DriverVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Writes a small /proc and /sys tree into a scratch folder and passes that folder to
// lpsys::ReadDisplayDriverVersion as the root, so the answer depends on the test's files and not
// on the machine's driver. The tests settle which source counts: the NVIDIA file comes before the
// DRM cards, among the cards the lowest number wins, and with nothing to read the result is empty.
class DriverVersionFileTest : public ::testing::Test {
protected:
    void Write(const std::string& relativePath, const std::string& text) {
        const fs::path path = mRoot / relativePath;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void AddCard(const std::string& name, const std::string& moduleVersion) {
        Write("sys/class/drm/" + name + "/device/driver/module/version", moduleVersion);
    }
    std::string Read() const { return lpsys::ReadDisplayDriverVersion(mRoot.string()); }

    lptest::ScratchFolder mScratch{"lp-driver-version"};
    // Initialised from mScratch, which must therefore stay declared above it.
    const fs::path mRoot = mScratch.Path();
};

TEST_F(DriverVersionFileTest, NothingToReadGivesEmpty) {
    EXPECT_EQ(Read(), "");
    fs::create_directories(mRoot / "sys/class/drm/card0/device/driver");
    EXPECT_EQ(Read(), "") << "a driver without a module version";
}

TEST_F(DriverVersionFileTest, NvidiaModuleVersionWinsOverDrm) {
    Write(
        "proc/driver/nvidia/version",
        "NVRM version: NVIDIA UNIX x86_64 Kernel Module  535.104.05  Sat Aug 19 01:15:15 UTC 2023\n"
        "GCC version:  gcc version 12.2.0 (Debian 12.2.0-14)\n");
    AddCard("card0", "2.1.0\n");
    EXPECT_EQ(Read(), "535.104.05");
}

TEST_F(DriverVersionFileTest, OpenKernelModuleLineIsRead) {
    Write("proc/driver/nvidia/version",
          "NVRM version: NVIDIA UNIX Open Kernel Module for x86_64  550.54.14  Release Build\n");
    EXPECT_EQ(Read(), "550.54.14");
}

TEST_F(DriverVersionFileTest, DrmVersionComesFromTheLowestNumberedCard) {
    // Sorted as text, card1-HDMI-A-1 would come first and card10 before card2. The expected 2.0
    // needs the connector entry left out and the numbers compared as numbers.
    AddCard("card10", "10.0\n");
    AddCard("card2", "2.0\n");
    AddCard("card1-HDMI-A-1", "9.9\n");
    EXPECT_EQ(Read(), "2.0");
}

}  // namespace
