// Implements the display's CUDA driver table and kernel launches.
#include "display/CudaDisplayDriver.h"

#include "devices/CudaDriverLoader.h"
#include "display/PipelineResult.h"

namespace LP {

namespace {

// Routes the display's CUDA calls through a table that can be swapped: one set here wins, and null
// falls back to the loader's, with the choice made anew on each call. Launches and their errors
// come back as pipeline results.
const DK::CudaDriverTable*& ReplacedTable() {
    static const DK::CudaDriverTable* table = nullptr;
    return table;
}

}  // namespace

const DK::CudaDriverTable& DisplayCudaDriver() {
    return ReplacedTable() ? *ReplacedTable() : GetCudaDriverTable();
}

void SetDisplayCudaDriver(const DK::CudaDriverTable* table) {
    ReplacedTable() = table;
}

std::int32_t PipelineResultFromCuda(DK::CUresult result) {
    return PipelineResultFromDevice(DK::StatusFromCudaResult(result));
}

std::int32_t LaunchCudaKernel(DK::ComputeContext& compute, DK::CUfunction function,
                              std::initializer_list<DK::CudaParameter> parameters,
                              const LaunchShape& shape) {
    DK::CUresult result = DK::SetCudaParameters(DisplayCudaDriver(), function, parameters);
    // Launched only once the parameters are set, so the result converted below is that of the
    // first call that failed.
    if (result == DK::kCudaSuccess)
        result = compute.LaunchCuda2D(function, shape.grid, shape.block);
    return PipelineResultFromCuda(result);
}

}  // namespace LP
