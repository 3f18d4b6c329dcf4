// Device programs by name: generations, the last registration winning,
// build failures, and rebuilding when loaders come and go.
#include <gtest/gtest.h>

#include <memory>

#include "DK/OpenCLModuleLoader.h"
#include "support/DeviceFrames.h"

namespace {

// Registers kernel text under a program name and checks what DK serves back, first as raw source,
// then as programs built by a device, then as generation numbers. Program makes the callback a
// loader hands to DK; it captures name and text by value, so it outlives its arguments. Loaders
// work by lifetime: constructing one registers its text, destroying one withdraws it, and both
// move the generation on.
DK::ModuleSourceCallback Program(const std::string& name, const std::string& text) {
    return [name, text](DK::OpenCLModuleSources& sources) {
        sources.AddKernel(name);
        // Two pieces, as preprocessed sources arrive.
        sources.AddKernelString(text.substr(0, text.size() / 2));
        sources.AddKernelString(text.substr(text.size() / 2));
    };
}

TEST(ModuleLoader, SourcesJoinTheirPiecesAndTheLastRegistrationOfANameWins) {
    // Counts below are relative to this value, because the counter is shared by the whole process.
    const std::uint64_t start = DK::GetModuleGeneration();
    std::string text;
    std::uint64_t generation = 0;
    EXPECT_FALSE(DK::FindModuleSource("LoaderTestProgram", text, generation));
    {
        DK::OpenCLModuleLoader first(Program("LoaderTestProgram", "first text"));
        DK::OpenCLModuleLoader second(Program("LoaderTestProgram", "second text"));
        ASSERT_TRUE(DK::FindModuleSource("LoaderTestProgram", text, generation));
        EXPECT_EQ(text, "second text");
        // One step for each of the two registrations; at the closing brace both withdrawals count
        // too, which gives start + 4.
        EXPECT_EQ(generation, start + 2);
    }
    EXPECT_EQ(DK::GetModuleGeneration(), start + 4);
    EXPECT_FALSE(DK::FindModuleSource("LoaderTestProgram", text, generation));
}

TEST(ModuleLoader, DevicesBuildProgramsOncePerGenerationAndRebuildAfterAChange) {
    const auto device = devicetest::OpenCLDevice();
    if (!device) GTEST_SKIP() << "no OpenCL device";
    const std::string good = "__kernel void Touch(__global int* out) { out[0] = 1; }";
    EXPECT_EQ(device->FindModule("LoaderTestBuild"), nullptr) << "nobody adds it";

    auto loader = std::make_unique<DK::OpenCLModuleLoader>(Program("LoaderTestBuild", good));
    void* built = device->FindModule("LoaderTestBuild");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(device->FindModule("LoaderTestBuild"), built) << "cached in one generation";
    const std::uint64_t generation = device->GetModuleGeneration();

    {
        // The newer registration hides the good text without removing it. Its failed build must
        // give null, not the program cached earlier, and leaving the scope must bring the good
        // text back.
        DK::OpenCLModuleLoader broken(Program("LoaderTestBuild", "__kernel void ("));
        EXPECT_NE(device->GetModuleGeneration(), generation);
        EXPECT_EQ(device->FindModule("LoaderTestBuild"), nullptr) << "does not build";
    }
    EXPECT_NE(device->FindModule("LoaderTestBuild"), nullptr) << "the good text again";
    loader.reset();
    EXPECT_EQ(device->FindModule("LoaderTestBuild"), nullptr);
}

// A cache keyed by a device's generation must never hand one device the
// kernels of another, as after a restart of the device library.
TEST(ModuleLoader, EachDeviceHasGenerationsOfItsOwnThatFollowTheRegistrations) {
    const DK::Device first(DK::DeviceProperties{});
    const DK::Device second(DK::DeviceProperties{});
    // Two devices made with equal properties and no registration between them must still differ.
    EXPECT_NE(first.GetModuleGeneration(), second.GetModuleGeneration());
    const std::uint64_t before = first.GetModuleGeneration();
    DK::OpenCLModuleLoader loader(Program("LoaderTestGeneration", "text"));
    EXPECT_NE(first.GetModuleGeneration(), before);
    EXPECT_NE(first.GetModuleGeneration(), second.GetModuleGeneration());
}

}  // namespace
