// The CUDA driver table the display's CUDA paths call through, and the
// kernel launches made through it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "DK/CudaDriverTable.h"
#include "display/DeviceConversion.h"

namespace LP {

// CUDA_ERROR_OUT_OF_MEMORY.
constexpr DK::CUresult kCudaErrorOutOfMemory = 2;

// The table the display calls: the loader's process-wide one unless a
// test has set another.
const DK::CudaDriverTable& DisplayCudaDriver();

// Test seam: table replaces the loader's table (null restores it); it must
// outlive its use.
void SetDisplayCudaDriver(const DK::CudaDriverTable* table);

// A driver result as a pipeline result: 0 for success,
// kPipelineDeviceOutOfMemory for CUDA_ERROR_OUT_OF_MEMORY, else
// kPipelineFailure.
std::int32_t PipelineResultFromCuda(DK::CUresult result);

// One kernel parameter: size bytes at value, placed at the next offset
// aligned to its size (4 bytes for 32-bit values, 8 for pointers).
struct CudaParameter {
    const void* value;
    unsigned int size;
};

// Sets function's parameters in order, then its block shape, and launches
// shape.grid blocks on stream. A missing entry point or a failing call
// stops there with its pipeline result.
std::int32_t LaunchCudaKernel(const DK::CudaDriverTable& cuda, DK::CUfunction function,
                              std::initializer_list<CudaParameter> parameters,
                              const LaunchShape& shape, DK::CUstream stream);

}  // namespace LP
