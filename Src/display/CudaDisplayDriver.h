// The CUDA driver table the display's CUDA paths call through, and the
// kernel launches made through it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "DK/ComputeContext.h"
#include "DK/CudaDriverTable.h"
#include "DK/CudaKernelLaunch.h"
#include "display/DeviceConversion.h"

namespace LP {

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

// Sets function's parameters in order through the display's table, then
// launches shape.grid blocks of shape.block on the stream of compute (a
// CUDA context). A missing entry point or a failing call stops there with
// its pipeline result.
std::int32_t LaunchCudaKernel(DK::ComputeContext& compute, DK::CUfunction function,
                              std::initializer_list<DK::CudaParameter> parameters,
                              const LaunchShape& shape);

}  // namespace LP
