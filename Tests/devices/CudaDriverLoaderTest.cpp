// Loading the CUDA driver library: missing library, failing calls and the groups resolved.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/CudaDriverLoader.h"
#include "system/DynamicLibrary.h"

namespace LP {
namespace {

// The slots are pointers to functions of differing types. Taking the member as a template argument
// turns each into a plain function of one signature, so slots of unlike types can share one
// expectation list.
template <auto Slot>
void* SlotAddress(const DK::CudaDriverTable& table) {
    return reinterpret_cast<void*>(table.*Slot);
}

using T = DK::CudaDriverTable;

// A slot and the driver symbol it must hold; null: the slot stays empty.
struct SlotExpectation {
    // Used in failure messages; the comparison itself goes through address.
    const char* slot;
    void* (*address)(const DK::CudaDriverTable&);
    const char* symbol;
};

// The fake driver takes its answers from environment variables, which belong to the whole process.
// They are cleared before and after each test, so a setting neither leaks in from outside nor
// reaches the next test.
class CudaDriverLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ClearFakeSettings(); }
    void TearDown() override { ClearFakeSettings(); }

    // The variables are removed rather than set to an empty text, because the fake falls back to
    // its defaults only when a variable is absent; an empty one would read as 0.
    static void ClearFakeSettings() {
        unsetenv("FAKE_CUDA_INIT_RESULT");
        unsetenv("FAKE_CUDA_DRIVER_VERSION");
        unsetenv("FAKE_CUDA_VERSION_RESULT");
    }

    // Opens the library by the path the loader was given and compares addresses, which agree only
    // while both opens share one mapping of it. A failed ASSERT leaves this helper but not the
    // test that called it.
    static void ExpectSlots(const std::string& libraryPath, const DK::CudaDriverTable& table,
                            const std::vector<SlotExpectation>& expectations) {
        const lpsys::DynamicLibrary library(libraryPath);
        ASSERT_TRUE(library.IsLoaded()) << library.LoadError();
        for (const SlotExpectation& expected : expectations) {
            void* wanted = expected.symbol ? library.FindSymbol(expected.symbol) : nullptr;
            // Without this check, a symbol absent from the fake would make the wanted address
            // null, and an empty slot would then pass as if it had been filled correctly.
            ASSERT_TRUE(!expected.symbol || wanted) << "the fake lacks " << expected.symbol;
            EXPECT_EQ(expected.address(table), wanted)
                << expected.slot << " should hold "
                << (expected.symbol ? expected.symbol : "nothing");
        }
    }

    // GoogleTest builds a new fixture object for each test, so slots filled by one test are not
    // seen by another.
    DK::CudaDriverTable table;
};

// Supplies the first two members of a SlotExpectation, the slot's name as text and its reader, so
// the name in a message cannot drift from the slot compared. The symbol follows as the third
// member.
#define SLOT(name) #name, &SlotAddress < &T::name>

TEST_F(CudaDriverLoaderTest, MissingLibraryAnswersUnknownErrorAndLeavesTableEmpty) {
    // The second argument is the flags for cuInit and the third the API version that selects
    // symbol names. Neither matters here, as loading ends before a symbol can be looked up.
    EXPECT_EQ(LoadCudaDriverFrom("libno-such-cuda-driver.so.1", 0, 8000, table),
              DK::kCudaErrorUnknown);
    EXPECT_EQ(table.cuInit, nullptr);
    EXPECT_EQ(table.cuDriverGetVersion, nullptr);
    EXPECT_EQ(table.cuDeviceGet, nullptr);
}

TEST_F(CudaDriverLoaderTest, ProcessLoaderAnswersUnknownErrorWithoutInstalledDriver) {
    // With a real driver present the load could succeed, and the expectations below would then
    // depend on the machine.
    if (lpsys::DynamicLibrary(kCudaDriverLibraryName).IsLoaded())
        GTEST_SKIP() << "a CUDA driver is installed";
    EXPECT_EQ(LoadCudaDriver(0, 8000), DK::kCudaErrorUnknown);
    // LoadCudaDriver takes no table, so the result is read from the one GetCudaDriverTable returns
    // instead of the fixture's.
    EXPECT_EQ(GetCudaDriverTable().cuInit, nullptr);
    EXPECT_EQ(GetCudaDriverTable().cuGraphicsMapResources, nullptr);
}

TEST_F(CudaDriverLoaderTest, FailingInitIsReturnedWithOnlyInitResolved) {
    // Must be set before the load, since the fake reads the variable while cuInit runs. The number
    // is the one kCudaErrorNoDevice is expected to equal.
    setenv("FAKE_CUDA_INIT_RESULT", "100", 1);
    EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER, 0, 8000, table), DK::kCudaErrorNoDevice);
    // cuInit has to be resolved to be called, so its slot stays filled after the failure; the null
    // slots show that loading went no further.
    ExpectSlots(FAKE_CUDA_DRIVER, table,
                {{SLOT(cuInit), "cuInit"},
                 {SLOT(cuDriverGetVersion), nullptr},
                 {SLOT(cuDeviceGet), nullptr},
                 {SLOT(cuModuleGetFunction), nullptr}});
}

TEST_F(CudaDriverLoaderTest, InitReceivesTheFlags) {
    // 7 differs both from the 0 the other tests pass and from the fake's initial all-ones value,
    // so reading it back proves that this call delivered it.
    ASSERT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER, 7, 8000, table), DK::kCudaSuccess);
    const lpsys::DynamicLibrary library(FAKE_CUDA_DRIVER);
    auto lastFlags = library.Find<unsigned int (*)()>("fakeCudaLastInitFlags");
    ASSERT_NE(lastFlags, nullptr);
    EXPECT_EQ(lastFlags(), 7u);
}

TEST_F(CudaDriverLoaderTest, FailingVersionQueryIsReturned) {
    // The code 3 must come back unchanged. The query's own slot is filled, as it had to be called,
    // while cuDeviceGet is still empty: the version is asked for before the base group is
    // resolved.
    setenv("FAKE_CUDA_VERSION_RESULT", "3", 1);
    EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER, 0, 8000, table), 3u);
    EXPECT_NE(table.cuDriverGetVersion, nullptr);
    EXPECT_EQ(table.cuDeviceGet, nullptr);
}

// A driver lacking cuDriverGetVersion is not an error. The API version of 8000 still selects the
// newest names, such as cuMemAlloc_v2, because it is independent of the driver's version.
TEST_F(CudaDriverLoaderTest, DriverWithoutVersionQueryGetsOnlyBaseAndApiGroups) {
    EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER_NO_VERSION, 0, 8000, table), DK::kCudaSuccess);
    ExpectSlots(FAKE_CUDA_DRIVER_NO_VERSION, table,
                {{SLOT(cuDriverGetVersion), nullptr},
                 {SLOT(cuModuleGetFunction), "cuModuleGetFunction"},
                 {SLOT(cuParamSetSize), "cuParamSetSize"},
                 {SLOT(cuParamSetv), "cuParamSetv"},
                 {SLOT(cuStreamDestroy), "cuStreamDestroy_v2"},
                 {SLOT(cuDeviceGetPCIBusId), "cuDeviceGetPCIBusId"},
                 {SLOT(cuMemAlloc), "cuMemAlloc_v2"},
                 {SLOT(cuTexRefSetAddress2D), "cuTexRefSetAddress2D_v3"},
                 // Driver-version groups: version 1000 is below all of them.
                 {SLOT(cuMipmappedArrayCreate), nullptr},
                 {SLOT(cuLaunchKernel), nullptr},
                 {SLOT(cuCtxGetLimit), nullptr},
                 {SLOT(cuGraphicsMapResources), nullptr},
                 {SLOT(cuGraphicsResourceGetMappedPointer), nullptr},
                 {SLOT(cuGraphicsGLRegisterBuffer), nullptr},
                 {SLOT(cuGLCtxCreate), nullptr}});
}

// Nothing is set in the environment, so the fake reports driver version 12000, which is high
// enough for the version-dependent groups listed here. The API version 8000 then decides between
// plain, _v2 and _v3 names.
TEST_F(CudaDriverLoaderTest, CurrentApiGetsTheNewestVersionedNames) {
    EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER, 0, 8000, table), DK::kCudaSuccess);
    ExpectSlots(
        FAKE_CUDA_DRIVER, table,
        {{SLOT(cuInit), "cuInit"},
         {SLOT(cuDriverGetVersion), "cuDriverGetVersion"},
         {SLOT(cuDeviceGet), "cuDeviceGet"},
         {SLOT(cuStreamDestroy), "cuStreamDestroy_v2"},
         {SLOT(cuCtxDestroy), "cuCtxDestroy_v2"},
         {SLOT(cuCtxPopCurrent), "cuCtxPopCurrent_v2"},
         {SLOT(cuCtxPushCurrent), "cuCtxPushCurrent_v2"},
         {SLOT(cuEventDestroy), "cuEventDestroy_v2"},
         {SLOT(cuMipmappedArrayGetLevel), "cuMipmappedArrayGetLevel"},
         {SLOT(cuCtxSetSharedMemConfig), "cuCtxSetSharedMemConfig"},
         {SLOT(cuIpcCloseMemHandle), "cuIpcCloseMemHandle"},
         {SLOT(cuDeviceTotalMem), "cuDeviceTotalMem_v2"},
         {SLOT(cuCtxCreate), "cuCtxCreate_v2"},
         {SLOT(cuMemAlloc), "cuMemAlloc_v2"},
         {SLOT(cuArray3DGetDescriptor), "cuArray3DGetDescriptor_v2"},
         {SLOT(cuTexRefSetAddress), "cuTexRefSetAddress_v2"},
         {SLOT(cuTexRefGetAddress), "cuTexRefGetAddress_v2"},
         {SLOT(cuTexRefSetAddress2D), "cuTexRefSetAddress2D_v3"},
         {SLOT(cuLaunchKernel), "cuLaunchKernel"},
         {SLOT(cuCtxGetLimit), "cuCtxGetLimit"},
         {SLOT(cuMemcpyDtoDAsync), "cuMemcpyDtoDAsync"},
         {SLOT(cuGraphicsResourceGetMappedPointer), "cuGraphicsResourceGetMappedPointer_v2"},
         {SLOT(cuGraphicsMapResources), "cuGraphicsMapResources"},
         {SLOT(cuGraphicsUnmapResources), "cuGraphicsUnmapResources"},
         {SLOT(cuGraphicsUnregisterResource), "cuGraphicsUnregisterResource"},
         {SLOT(cuGraphicsGLRegisterBuffer), "cuGraphicsGLRegisterBuffer"},
         {SLOT(cuGraphicsGLRegisterImage), "cuGraphicsGLRegisterImage"},
         {SLOT(cuModuleLoadFatBinary), "cuModuleLoadFatBinary"},
         {SLOT(cuGLCtxCreate), "cuGLCtxCreate_v2"}});
}

// The driver version stays at the fake's default, so differences come from the API version alone.
// For example, cuTexRefSetAddress2D is plain at 3000, _v2 at 3020 and 4000, and _v3 at 4010, while
// cuCtxDestroy changes to _v2 between 3020 and 4000.
TEST_F(CudaDriverLoaderTest, OlderApiVersionsGetTheirOwnNames) {
    struct Case {
        int apiVersion;
        std::vector<SlotExpectation> slots;
    };
    const std::vector<Case> cases = {
        {3000,
         {{SLOT(cuMemAlloc), "cuMemAlloc"},
          {SLOT(cuCtxCreate), "cuCtxCreate"},
          {SLOT(cuTexRefSetAddress), "cuTexRefSetAddress"},
          {SLOT(cuTexRefSetAddress2D), "cuTexRefSetAddress2D"},
          {SLOT(cuTexRefGetAddress), "cuTexRefGetAddress"},
          {SLOT(cuCtxDestroy), "cuCtxDestroy"},
          {SLOT(cuGraphicsResourceGetMappedPointer), "cuGraphicsResourceGetMappedPointer"},
          {SLOT(cuGLCtxCreate), "cuGLCtxCreate"},
          {SLOT(cuDeviceGetPCIBusId), nullptr}}},
        {3020,
         {{SLOT(cuMemAlloc), "cuMemAlloc_v2"},
          {SLOT(cuTexRefSetAddress2D), "cuTexRefSetAddress2D_v2"},
          {SLOT(cuCtxDestroy), "cuCtxDestroy"},
          {SLOT(cuGraphicsResourceGetMappedPointer), "cuGraphicsResourceGetMappedPointer_v2"},
          {SLOT(cuGLCtxCreate), "cuGLCtxCreate_v2"}}},
        {4000,
         {{SLOT(cuTexRefSetAddress2D), "cuTexRefSetAddress2D_v2"},
          {SLOT(cuCtxDestroy), "cuCtxDestroy_v2"},
          {SLOT(cuIpcOpenMemHandle), nullptr}}},
        {4010,
         {{SLOT(cuTexRefSetAddress2D), "cuTexRefSetAddress2D_v3"},
          {SLOT(cuIpcOpenMemHandle), "cuIpcOpenMemHandle"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("apiVersion " + std::to_string(c.apiVersion));
        // A new table per case, so a slot filled for one version cannot stand in for one that a
        // later version should fill or leave empty.
        DK::CudaDriverTable fresh;
        EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER, 0, c.apiVersion, fresh), DK::kCudaSuccess);
        ExpectSlots(FAKE_CUDA_DRIVER, fresh, c.slots);
    }
}

// Pins the order of resolution: cuMemAlloc and cuMemcpyPeer come before the missing name and keep
// their addresses, while the later groups are left empty. An error therefore leaves a partly
// filled table, not a cleared one.
TEST_F(CudaDriverLoaderTest, MissingRequiredNameStopsLoadingThere) {
    EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER_NO_LAUNCH_KERNEL, 0, 8000, table),
              DK::kCudaErrorUnknown);
    ExpectSlots(FAKE_CUDA_DRIVER_NO_LAUNCH_KERNEL, table,
                {{SLOT(cuMemAlloc), "cuMemAlloc_v2"},
                 {SLOT(cuMemcpyPeer), "cuMemcpyPeer"},
                 {SLOT(cuLaunchKernel), nullptr},
                 {SLOT(cuCtxGetLimit), nullptr},
                 {SLOT(cuGraphicsMapResources), nullptr},
                 {SLOT(cuGraphicsGLRegisterBuffer), nullptr}});
}

TEST_F(CudaDriverLoaderTest, DriverVersionDecidesWhichGroupsAreResolved) {
    // The driver lacks cuLaunchKernel; below version 4000 its group is not
    // asked for, so the driver loads completely.
    struct Case {
        const char* driverVersion;
        DK::CUresult result;
        std::vector<SlotExpectation> slots;
    };
    // The last row also shows that groups are not resolved in rising version order. Version 4000
    // covers the group of cuCtxGetLimit, already resolved at 3010, yet that slot is empty because
    // loading stopped at cuLaunchKernel first; cuCtxSetCurrent had been filled by then.
    const std::vector<Case> cases = {
        {"2010",
         DK::kCudaSuccess,
         {{SLOT(cuGLCtxCreate), "cuGLCtxCreate_v2"},
          {SLOT(cuGraphicsGLRegisterBuffer), "cuGraphicsGLRegisterBuffer"},
          {SLOT(cuMemHostGetFlags), nullptr},
          {SLOT(cuGraphicsMapResources), nullptr}}},
        {"3000",
         DK::kCudaSuccess,
         {{SLOT(cuGraphicsMapResources), "cuGraphicsMapResources"},
          {SLOT(cuMemHostGetFlags), "cuMemHostGetFlags"},
          {SLOT(cuCtxGetLimit), nullptr},
          {SLOT(cuModuleGetSurfRef), nullptr},
          {SLOT(cuCtxSetCurrent), nullptr}}},
        {"3010",
         DK::kCudaSuccess,
         {{SLOT(cuCtxGetLimit), "cuCtxGetLimit"}, {SLOT(cuCtxSetCurrent), nullptr}}},
        {"4000",
         DK::kCudaErrorUnknown,
         {{SLOT(cuCtxSetCurrent), "cuCtxSetCurrent"}, {SLOT(cuCtxGetLimit), nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("driver version ") + c.driverVersion);
        // Set before the load because the loader asks for the version during it; the final 1 lets
        // each case overwrite the value of the one before.
        setenv("FAKE_CUDA_DRIVER_VERSION", c.driverVersion, 1);
        DK::CudaDriverTable fresh;
        EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER_NO_LAUNCH_KERNEL, 0, 8000, fresh), c.result);
        ExpectSlots(FAKE_CUDA_DRIVER_NO_LAUNCH_KERNEL, fresh, c.slots);
    }
}

// 4019 and 4020 sit on either side of one threshold, so a comparison with > in place of >= would
// leave cuCtxSetSharedMemConfig empty at 4020. Likewise cuMipmappedArrayCreate must be present at
// exactly 5000.
TEST_F(CudaDriverLoaderTest, DriverVersionThresholdsAreInclusive) {
    struct Case {
        const char* driverVersion;
        std::vector<SlotExpectation> slots;
    };
    const std::vector<Case> cases = {
        {"4019", {{SLOT(cuCtxSetSharedMemConfig), nullptr}}},
        {"4020",
         {{SLOT(cuCtxSetSharedMemConfig), "cuCtxSetSharedMemConfig"},
          {SLOT(cuMipmappedArrayCreate), nullptr}}},
        {"5000", {{SLOT(cuMipmappedArrayCreate), "cuMipmappedArrayCreate"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("driver version ") + c.driverVersion);
        setenv("FAKE_CUDA_DRIVER_VERSION", c.driverVersion, 1);
        DK::CudaDriverTable fresh;
        // This fake has cuLaunchKernel, so the load succeeds at each of these versions and an
        // empty slot means its group was not asked for.
        EXPECT_EQ(LoadCudaDriverFrom(FAKE_CUDA_DRIVER, 0, 8000, fresh), DK::kCudaSuccess);
        ExpectSlots(FAKE_CUDA_DRIVER, fresh, c.slots);
    }
}

#undef SLOT

}  // namespace
}  // namespace LP
