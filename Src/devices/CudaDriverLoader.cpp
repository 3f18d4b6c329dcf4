// Implements devices/CudaDriverLoader.h.
#include "devices/CudaDriverLoader.h"

#include <climits>
#include <type_traits>
#include <vector>

#include "system/DynamicLibrary.h"

namespace LP {

// Fills a table of CUDA function pointers by looking up names in a driver library opened at run
// time. An EntryPoint pairs a symbol name with a function that stores its address in one slot, and
// an EntryGroup puts a list of them under a minimum driver version and an API version range.
// LoadCudaDriverFrom calls cuInit, asks for the driver's version and hands over to
// ResolveEntryGroups, which walks the groups in list order. That order matters: some slots are
// listed under two names, and the later one that applies overwrites the earlier.
const char* const kCudaDriverLibraryName = "libcuda.so.1";

namespace {

using T = DK::CudaDriverTable;
using Assigner = void (*)(DK::CudaDriverTable& table, void* address);

// Stores address in the slot given as template argument. With the member pointer fixed at compile
// time, each slot gets a plain function of the one type Assigner, so slots of different signatures
// can sit in the same vector.
template <auto Slot>
void Assign(DK::CudaDriverTable& table, void* address) {
    using Pointer = std::remove_reference_t<decltype(table.*Slot)>;
    // decltype of the member access is an lvalue reference; with the reference left on, the cast
    // would reinterpret the variable address instead of converting its value.
    table.*Slot = reinterpret_cast<Pointer>(address);
}

// API versions from `from` up to, not including, `below`.
struct ApiRange {
    int from = 0;
    // A range that gives only its start stays open-ended: {4010} takes 4010 and upwards.
    int below = INT_MAX;

    // Half-open, so neighbouring ranges never both apply: 3019 falls in {0, 3020} only and 3020 in
    // {3020} only.
    bool Contains(int apiVersion) const { return apiVersion >= from && apiVersion < below; }
};

// Both bounds at their defaults; a negative version is still outside it.
constexpr ApiRange kAnyApi{};

struct EntryPoint {
    std::string name;
    // An Assign instantiation; it fixes which slot the address goes to, independently of name, so
    // a versioned name can fill an unversioned slot.
    Assigner assign;
    // Checked in addition to the group's range, for single entries whose name changes within a
    // group.
    ApiRange api;
};

// The entries of a group that applies are resolved in order, each required.
struct EntryGroup {
    // Compared with what cuDriverGetVersion reports, not with the caller's API version; 0 lets
    // every driver through, including one whose version stays at the fallback of 1000.
    int minimumDriverVersion;
    ApiRange api;
    // A slot may appear more than once; the last applicable entry wins, so a replacement has to
    // follow the name it replaces.
    std::vector<EntryPoint> entries;
};

// Builds the entry for Slot under a name given separately, which the _v2 and _v3 names need
// because they differ from their slot's name.
template <auto Slot>
EntryPoint Entry(std::string name, ApiRange api = kAnyApi) {
    return EntryPoint{std::move(name), &Assign<Slot>, api};
}

// An entry point resolved under its slot's own name.
#define LP_CUDA_ENTRY(slot) Entry<&T::slot>(#slot)
// A memory-group entry point: the slot's name followed by suffix.
#define LP_CUDA_MEMORY_ENTRY(slot) Entry<&T::slot>(#slot + suffix)

// The entries whose names change together at API version 3020. The suffix alters only the symbol
// looked up, not the slot: cuMemAlloc is filled from "cuMemAlloc" with an empty suffix and from
// "cuMemAlloc_v2" with "_v2", so callers use the same slot either way.
std::vector<EntryPoint> MemoryGroup(const std::string& suffix) {
    return {
        LP_CUDA_MEMORY_ENTRY(cuDeviceTotalMem),
        LP_CUDA_MEMORY_ENTRY(cuCtxCreate),
        LP_CUDA_MEMORY_ENTRY(cuModuleGetGlobal),
        LP_CUDA_MEMORY_ENTRY(cuMemGetInfo),
        LP_CUDA_MEMORY_ENTRY(cuMemAlloc),
        LP_CUDA_MEMORY_ENTRY(cuMemAllocPitch),
        LP_CUDA_MEMORY_ENTRY(cuMemFree),
        LP_CUDA_MEMORY_ENTRY(cuMemGetAddressRange),
        LP_CUDA_MEMORY_ENTRY(cuMemAllocHost),
        LP_CUDA_MEMORY_ENTRY(cuMemHostGetDevicePointer),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyHtoD),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyDtoH),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyDtoD),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyDtoA),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyAtoD),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyHtoA),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyAtoH),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyAtoA),
        LP_CUDA_MEMORY_ENTRY(cuMemcpy2D),
        LP_CUDA_MEMORY_ENTRY(cuMemcpy2DUnaligned),
        LP_CUDA_MEMORY_ENTRY(cuMemcpy3D),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyHtoDAsync),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyDtoHAsync),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyHtoAAsync),
        LP_CUDA_MEMORY_ENTRY(cuMemcpyAtoHAsync),
        LP_CUDA_MEMORY_ENTRY(cuMemcpy2DAsync),
        LP_CUDA_MEMORY_ENTRY(cuMemcpy3DAsync),
        LP_CUDA_MEMORY_ENTRY(cuMemsetD8),
        LP_CUDA_MEMORY_ENTRY(cuMemsetD16),
        LP_CUDA_MEMORY_ENTRY(cuMemsetD32),
        LP_CUDA_MEMORY_ENTRY(cuMemsetD2D8),
        LP_CUDA_MEMORY_ENTRY(cuMemsetD2D16),
        LP_CUDA_MEMORY_ENTRY(cuMemsetD2D32),
        LP_CUDA_MEMORY_ENTRY(cuArrayCreate),
        LP_CUDA_MEMORY_ENTRY(cuArrayGetDescriptor),
        LP_CUDA_MEMORY_ENTRY(cuArray3DCreate),
        LP_CUDA_MEMORY_ENTRY(cuArray3DGetDescriptor),
    };
}

// Copies the elements even when given a temporary, since begin() and end() of the named parameter
// yield ordinary iterators; more is left unchanged.
template <typename Container>
void Append(std::vector<EntryPoint>& entries, Container&& more) {
    entries.insert(entries.end(), more.begin(), more.end());
}

// The set for API versions below 3020: unsuffixed names throughout. The texture reference entries
// are added here rather than in MemoryGroup because their later names do not all follow one
// suffix.
std::vector<EntryPoint> LegacyAddressingGroup() {
    std::vector<EntryPoint> entries = MemoryGroup("");
    Append(entries, std::vector<EntryPoint>{
                        LP_CUDA_ENTRY(cuTexRefSetAddress),
                        LP_CUDA_ENTRY(cuTexRefSetAddress2D),
                        LP_CUDA_ENTRY(cuTexRefGetAddress),
                    });
    return entries;
}

// The set for API versions from 3020. cuTexRefSetAddress2D changes name once more at 4010, so its
// two entries split the range there: API version 4000 resolves the _v2 name and 4010 the _v3 name,
// both into the same slot.
std::vector<EntryPoint> WideAddressingGroup() {
    std::vector<EntryPoint> entries = MemoryGroup("_v2");
    Append(entries, std::vector<EntryPoint>{
                        Entry<&T::cuTexRefSetAddress>("cuTexRefSetAddress_v2"),
                        Entry<&T::cuTexRefGetAddress>("cuTexRefGetAddress_v2"),
                        Entry<&T::cuTexRefSetAddress2D>("cuTexRefSetAddress2D_v2", {0, 4010}),
                        Entry<&T::cuTexRefSetAddress2D>("cuTexRefSetAddress2D_v3", {4010}),
                    });
    return entries;
}

// Lists the groups in the order they are resolved. Groups gated by driver version offer what the
// driver has whatever API version was asked for; groups gated by API version are required of the
// driver once the caller asks for that version. A group that replaces slots of another must be
// pushed after it.
std::vector<EntryGroup> BuildEntryGroups() {
    std::vector<EntryGroup> groups;
    // Resolved on every load that gets this far, so a driver lacking one of these names fails the
    // load. Some of the slots, such as cuCtxDestroy, are overwritten further down for newer API
    // versions.
    groups.push_back({0,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuDeviceGet),
                          LP_CUDA_ENTRY(cuDeviceGetCount),
                          LP_CUDA_ENTRY(cuDeviceGetName),
                          LP_CUDA_ENTRY(cuDeviceComputeCapability),
                          LP_CUDA_ENTRY(cuDeviceGetProperties),
                          LP_CUDA_ENTRY(cuDeviceGetAttribute),
                          LP_CUDA_ENTRY(cuCtxDestroy),
                          LP_CUDA_ENTRY(cuCtxAttach),
                          LP_CUDA_ENTRY(cuCtxDetach),
                          LP_CUDA_ENTRY(cuCtxPushCurrent),
                          LP_CUDA_ENTRY(cuCtxPopCurrent),
                          LP_CUDA_ENTRY(cuCtxGetDevice),
                          LP_CUDA_ENTRY(cuCtxSynchronize),
                          LP_CUDA_ENTRY(cuCtxSetLimit),
                          LP_CUDA_ENTRY(cuCtxGetCacheConfig),
                          LP_CUDA_ENTRY(cuCtxSetCacheConfig),
                          LP_CUDA_ENTRY(cuCtxGetApiVersion),
                          LP_CUDA_ENTRY(cuModuleLoad),
                          LP_CUDA_ENTRY(cuModuleLoadData),
                          LP_CUDA_ENTRY(cuModuleUnload),
                          LP_CUDA_ENTRY(cuModuleGetFunction),
                          LP_CUDA_ENTRY(cuModuleGetTexRef),
                          LP_CUDA_ENTRY(cuMemFreeHost),
                          LP_CUDA_ENTRY(cuMemHostAlloc),
                          LP_CUDA_ENTRY(cuFuncSetBlockShape),
                          LP_CUDA_ENTRY(cuFuncSetSharedSize),
                          LP_CUDA_ENTRY(cuFuncGetAttribute),
                          LP_CUDA_ENTRY(cuArrayDestroy),
                          LP_CUDA_ENTRY(cuTexRefCreate),
                          LP_CUDA_ENTRY(cuTexRefDestroy),
                          LP_CUDA_ENTRY(cuTexRefSetArray),
                          LP_CUDA_ENTRY(cuTexRefSetFormat),
                          LP_CUDA_ENTRY(cuTexRefSetAddressMode),
                          LP_CUDA_ENTRY(cuTexRefSetFilterMode),
                          LP_CUDA_ENTRY(cuTexRefSetFlags),
                          LP_CUDA_ENTRY(cuTexRefGetArray),
                          LP_CUDA_ENTRY(cuTexRefGetAddressMode),
                          LP_CUDA_ENTRY(cuTexRefGetFilterMode),
                          LP_CUDA_ENTRY(cuTexRefGetFormat),
                          LP_CUDA_ENTRY(cuTexRefGetFlags),
                          LP_CUDA_ENTRY(cuParamSetSize),
                          LP_CUDA_ENTRY(cuParamSeti),
                          LP_CUDA_ENTRY(cuParamSetf),
                          LP_CUDA_ENTRY(cuParamSetv),
                          LP_CUDA_ENTRY(cuParamSetTexRef),
                          LP_CUDA_ENTRY(cuLaunch),
                          LP_CUDA_ENTRY(cuLaunchGrid),
                          LP_CUDA_ENTRY(cuLaunchGridAsync),
                          LP_CUDA_ENTRY(cuEventCreate),
                          LP_CUDA_ENTRY(cuEventRecord),
                          LP_CUDA_ENTRY(cuEventQuery),
                          LP_CUDA_ENTRY(cuEventSynchronize),
                          LP_CUDA_ENTRY(cuEventDestroy),
                          LP_CUDA_ENTRY(cuEventElapsedTime),
                          LP_CUDA_ENTRY(cuStreamCreate),
                          LP_CUDA_ENTRY(cuStreamWaitEvent),
                          LP_CUDA_ENTRY(cuStreamAddCallback),
                          LP_CUDA_ENTRY(cuStreamQuery),
                          LP_CUDA_ENTRY(cuStreamSynchronize),
                          LP_CUDA_ENTRY(cuStreamDestroy),
                      }});
    // On a driver below 5000 this group is skipped without an error and leaves its slots as they
    // were, so a successful load does not prove that they are set.
    groups.push_back({5000,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuMipmappedArrayCreate),
                          LP_CUDA_ENTRY(cuMipmappedArrayDestroy),
                          LP_CUDA_ENTRY(cuMipmappedArrayGetLevel),
                      }});
    groups.push_back({4020,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuFuncSetSharedMemConfig),
                          LP_CUDA_ENTRY(cuCtxGetSharedMemConfig),
                          LP_CUDA_ENTRY(cuCtxSetSharedMemConfig),
                      }});
    // Gated by the API version alone: a caller asking for 4010 or more gets kCudaErrorUnknown if
    // the driver lacks one of these, whatever version the driver reports.
    groups.push_back({0,
                      {4010},
                      {
                          LP_CUDA_ENTRY(cuDeviceGetByPCIBusId),
                          LP_CUDA_ENTRY(cuDeviceGetPCIBusId),
                          LP_CUDA_ENTRY(cuIpcGetEventHandle),
                          LP_CUDA_ENTRY(cuIpcOpenEventHandle),
                          LP_CUDA_ENTRY(cuIpcGetMemHandle),
                          LP_CUDA_ENTRY(cuIpcOpenMemHandle),
                          LP_CUDA_ENTRY(cuIpcCloseMemHandle),
                      }});
    // Replaces slots that the first group has already filled with the unsuffixed names. Pushed
    // before that group, these addresses would be overwritten by the older ones.
    groups.push_back({0,
                      {4000},
                      {
                          Entry<&T::cuCtxDestroy>("cuCtxDestroy_v2"),
                          Entry<&T::cuCtxPopCurrent>("cuCtxPopCurrent_v2"),
                          Entry<&T::cuCtxPushCurrent>("cuCtxPushCurrent_v2"),
                          Entry<&T::cuStreamDestroy>("cuStreamDestroy_v2"),
                          Entry<&T::cuEventDestroy>("cuEventDestroy_v2"),
                      }});
    // This group and the next split the API versions at 3020, so for a version of 0 or more
    // exactly one of them applies and the shared slots hold a single generation of names.
    groups.push_back({0, {0, 3020}, LegacyAddressingGroup()});
    groups.push_back({0, {3020}, WideAddressingGroup()});
    groups.push_back({4000,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuCtxSetCurrent),
                          LP_CUDA_ENTRY(cuCtxGetCurrent),
                          LP_CUDA_ENTRY(cuMemHostRegister),
                          LP_CUDA_ENTRY(cuMemHostUnregister),
                          LP_CUDA_ENTRY(cuMemcpy),
                          LP_CUDA_ENTRY(cuMemcpyAsync),
                          LP_CUDA_ENTRY(cuMemcpyPeer),
                          LP_CUDA_ENTRY(cuLaunchKernel),
                      }});
    groups.push_back({3010,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuModuleGetSurfRef),
                          LP_CUDA_ENTRY(cuSurfRefSetArray),
                          LP_CUDA_ENTRY(cuSurfRefGetArray),
                          LP_CUDA_ENTRY(cuCtxSetLimit),
                          LP_CUDA_ENTRY(cuCtxGetLimit),
                      }});
    // Holds cuGraphicsUnregisterResource, which therefore may be null on a driver below 3000 even
    // though the register calls come with driver 2010; BufferPoolManager::Destroy tests for that.
    groups.push_back({3000,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuMemcpyDtoDAsync),
                          LP_CUDA_ENTRY(cuFuncSetCacheConfig),
                          LP_CUDA_ENTRY(cuGraphicsUnregisterResource),
                          LP_CUDA_ENTRY(cuGraphicsSubResourceGetMappedArray),
                          Entry<&T::cuGraphicsResourceGetMappedPointer>(
                              "cuGraphicsResourceGetMappedPointer", {0, 3020}),
                          Entry<&T::cuGraphicsResourceGetMappedPointer>(
                              "cuGraphicsResourceGetMappedPointer_v2", {3020}),
                          LP_CUDA_ENTRY(cuGraphicsResourceSetMapFlags),
                          LP_CUDA_ENTRY(cuGraphicsMapResources),
                          LP_CUDA_ENTRY(cuGraphicsUnmapResources),
                          LP_CUDA_ENTRY(cuGetExportTable),
                      }});
    groups.push_back({2030,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuMemHostGetFlags),
                          LP_CUDA_ENTRY(cuGraphicsGLRegisterBuffer),
                          LP_CUDA_ENTRY(cuGraphicsGLRegisterImage),
                      }});
    // The two register entries repeat those of the 2030 group for drivers from 2010 up to 2030,
    // which skip that group. cuGLCtxCreate is resolved plainly first and then, from API version
    // 3020, overwritten by its _v2 form, so both names must exist there.
    groups.push_back({2010,
                      kAnyApi,
                      {
                          LP_CUDA_ENTRY(cuModuleLoadDataEx),
                          LP_CUDA_ENTRY(cuModuleLoadFatBinary),
                          LP_CUDA_ENTRY(cuGLCtxCreate),
                          Entry<&T::cuGLCtxCreate>("cuGLCtxCreate_v2", {3020}),
                          LP_CUDA_ENTRY(cuGraphicsGLRegisterBuffer),
                          LP_CUDA_ENTRY(cuGraphicsGLRegisterImage),
                      }});
    return groups;
}

#undef LP_CUDA_ENTRY
#undef LP_CUDA_MEMORY_ENTRY

// Built once, on the first call, and shared by later loads; the group list does not depend on any
// version, since the filtering happens in ResolveEntryGroups.
const std::vector<EntryGroup>& EntryGroups() {
    static const std::vector<EntryGroup> groups = BuildEntryGroups();
    return groups;
}

// The one table behind both GetCudaDriverTable and LoadCudaDriver, so a reference taken before
// loading sees the slots once they are filled.
DK::CudaDriverTable& ProcessTable() {
    static DK::CudaDriverTable table;
    return table;
}

// The driver's version, 1000 when it cannot tell; a failing query's result
// comes back through result.
int QueryDriverVersion(const lpsys::DynamicLibrary& library, DK::CudaDriverTable& table,
                       DK::CUresult& result) {
    // Lower than every non-zero group minimum, the smallest being 2010, so when the version is
    // unknown only the groups with minimum 0 can apply.
    int driverVersion = 1000;
    result = DK::kCudaSuccess;
    table.cuDriverGetVersion =
        library.Find<decltype(table.cuDriverGetVersion)>("cuDriverGetVersion");
    // A library without cuDriverGetVersion is not an error: result stays kCudaSuccess and the
    // fallback version is returned.
    if (table.cuDriverGetVersion) result = table.cuDriverGetVersion(&driverVersion);
    return driverVersion;
}

// Resolves what applies to this pair of versions and stops at the first missing symbol. With
// driver 4000 and API version 3010, for example, the 5000 and 4020 groups are skipped by driver,
// the 4010, 4000 and 3020 groups by API, and the memory slots come from LegacyAddressingGroup.
DK::CUresult ResolveEntryGroups(const lpsys::DynamicLibrary& library, int driverVersion,
                                int apiVersion, DK::CudaDriverTable& table) {
    for (const EntryGroup& group : EntryGroups()) {
        // Moves on instead of stopping, because the groups are not sorted by version and later
        // ones may still apply.
        if (driverVersion < group.minimumDriverVersion || !group.api.Contains(apiVersion)) continue;
        for (const EntryPoint& entry : group.entries) {
            // Skipped before the lookup, so a name outside its range may be absent from the driver
            // without failing the load.
            if (!entry.api.Contains(apiVersion)) continue;
            void* address = library.FindSymbol(entry.name.c_str());
            // Slots assigned so far keep their addresses; nothing is rolled back.
            if (!address) return DK::kCudaErrorUnknown;
            entry.assign(table, address);
        }
    }
    return DK::kCudaSuccess;
}

}  // namespace

const DK::CudaDriverTable& GetCudaDriverTable() {
    return ProcessTable();
}

DK::CUresult LoadCudaDriver(unsigned int flags, int apiVersion) {
    return LoadCudaDriverFrom(kCudaDriverLibraryName, flags, apiVersion, ProcessTable());
}

DK::CUresult LoadCudaDriverFrom(const std::string& libraryFileName, unsigned int flags,
                                int apiVersion, DK::CudaDriverTable& table) {
    // The local object ends with this function while the table keeps pointers into the library;
    // kKeepLoaded is what keeps those pointers valid afterwards.
    const lpsys::DynamicLibrary library(libraryFileName,
                                        lpsys::DynamicLibrary::Lifetime::kKeepLoaded);
    if (!library.IsLoaded()) return DK::kCudaErrorUnknown;

    table.cuInit = library.Find<decltype(table.cuInit)>("cuInit");
    if (!table.cuInit) return DK::kCudaErrorUnknown;
    // Success is 0, so any other result leaves here unchanged, before a version is asked for or a
    // group resolved.
    if (const DK::CUresult result = table.cuInit(flags)) return result;

    DK::CUresult result = DK::kCudaSuccess;
    // Must precede the resolving, which needs the version to select groups; it also fills the
    // table's cuDriverGetVersion slot.
    const int driverVersion = QueryDriverVersion(library, table, result);
    if (result != DK::kCudaSuccess) return result;

    return ResolveEntryGroups(library, driverVersion, apiVersion, table);
}

}  // namespace LP
