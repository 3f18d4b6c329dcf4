// Implements the display's CUDA driver table and kernel launches.
#include "display/CudaDisplayDriver.h"

#include "display/PipelineResult.h"
#include "probe/CudaDriverLoader.h"

namespace LP {

namespace {

const DK::CudaDriverTable*& ReplacedTable() {
    static const DK::CudaDriverTable* table = nullptr;
    return table;
}

unsigned int AlignedOffset(unsigned int offset, unsigned int alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

bool CanLaunch(const DK::CudaDriverTable& cuda) {
    return cuda.cuParamSetv && cuda.cuParamSetSize && cuda.cuFuncSetBlockShape &&
           cuda.cuLaunchGridAsync;
}

}  // namespace

const DK::CudaDriverTable& DisplayCudaDriver() {
    return ReplacedTable() ? *ReplacedTable() : GetCudaDriverTable();
}

void SetDisplayCudaDriver(const DK::CudaDriverTable* table) {
    ReplacedTable() = table;
}

std::int32_t PipelineResultFromCuda(DK::CUresult result) {
    if (result == DK::kCudaSuccess) return kPipelineSuccess;
    return result == kCudaErrorOutOfMemory ? kPipelineDeviceOutOfMemory : kPipelineFailure;
}

std::int32_t LaunchCudaKernel(const DK::CudaDriverTable& cuda, DK::CUfunction function,
                              std::initializer_list<CudaParameter> parameters,
                              const LaunchShape& shape, DK::CUstream stream) {
    if (!CanLaunch(cuda)) return kPipelineFailure;
    unsigned int offset = 0;
    for (const CudaParameter& parameter : parameters) {
        offset = AlignedOffset(offset, parameter.size);
        const DK::CUresult result = cuda.cuParamSetv(
            function, static_cast<int>(offset), const_cast<void*>(parameter.value), parameter.size);
        if (result != DK::kCudaSuccess) return PipelineResultFromCuda(result);
        offset += parameter.size;
    }
    DK::CUresult result = cuda.cuParamSetSize(function, offset);
    if (result == DK::kCudaSuccess)
        result = cuda.cuFuncSetBlockShape(function, static_cast<int>(shape.block.x),
                                          static_cast<int>(shape.block.y), 1);
    if (result == DK::kCudaSuccess)
        result = cuda.cuLaunchGridAsync(function, static_cast<int>(shape.grid.x),
                                        static_cast<int>(shape.grid.y), stream);
    return PipelineResultFromCuda(result);
}

}  // namespace LP
