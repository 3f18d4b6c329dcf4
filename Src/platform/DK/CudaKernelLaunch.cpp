// Implements CUDA kernel parameters and the status of CUDA results.
#include "DK/CudaKernelLaunch.h"

#include "DK/GPUVideoFrame.h"
#include "FK/IVideoFrame.h"

namespace DK {

namespace {

unsigned int AlignedOffset(unsigned int offset, unsigned int alignment) {
    return (offset + alignment - 1) / alignment * alignment;
}

}  // namespace

CUresult SetCudaParameters(const CudaDriverTable& cuda, CUfunction function,
                           std::initializer_list<CudaParameter> parameters) {
    if (!cuda.cuParamSetv || !cuda.cuParamSetSize) return kCudaErrorUnknown;
    unsigned int offset = 0;
    for (const CudaParameter& parameter : parameters) {
        offset = AlignedOffset(offset, parameter.size);
        const CUresult result = cuda.cuParamSetv(
            function, static_cast<int>(offset), const_cast<void*>(parameter.value), parameter.size);
        if (result != kCudaSuccess) return result;
        offset += parameter.size;
    }
    return cuda.cuParamSetSize(function, offset);
}

std::int32_t StatusFromCudaResult(CUresult result) {
    if (result == kCudaSuccess) return FK::kResultOK;
    return result == kCudaErrorOutOfMemory ? kResultOutOfMemory : FK::kResultFailure;
}

}  // namespace DK
