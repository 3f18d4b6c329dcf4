// Kernel parameters and results of CUDA driver calls.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "DK/CudaDriverTable.h"

namespace DK {

// A device pointer as frames and memory hand it out (a pointer-typed
// value) as the driver takes it.
inline CUdeviceptr CudaDevicePointer(const void* pointer) {
    return static_cast<CUdeviceptr>(reinterpret_cast<std::uintptr_t>(pointer));
}

// One kernel parameter: size bytes (4, 8 or 16) at value.
struct CudaParameter {
    const void* value;
    unsigned int size;
};

// The parameter of one argument, by its size.
template <typename Argument>
CudaParameter CudaParameterOf(const Argument& argument) {
    static_assert(sizeof(Argument) == 4 || sizeof(Argument) == 8 || sizeof(Argument) == 16,
                  "CUDA kernel arguments here are 32-bit values, pointers or 4-vectors");
    return CudaParameter{&argument, sizeof(Argument)};
}

// Sets function's parameters through cuda in order, each at the next
// offset aligned to its size (4 bytes for 32-bit values, 8 for pointers, 16
// for 4-vectors), then the parameters' total size. Stops at the first
// failing call with its result; kCudaErrorUnknown when the table lacks
// cuParamSetv or cuParamSetSize.
CUresult SetCudaParameters(const CudaDriverTable& cuda, CUfunction function,
                           std::initializer_list<CudaParameter> parameters);

// A CUDA result as a status: 0 for success, kResultOutOfMemory for
// kCudaErrorOutOfMemory, else FK::kResultFailure.
std::int32_t StatusFromCudaResult(CUresult result);

}  // namespace DK
