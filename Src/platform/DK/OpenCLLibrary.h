// The OpenCL ICD loader ("libOpenCL.so.1"), opened on first use and kept
// for the life of the process (drivers must stay mapped).
#pragma once

#include "DK/OpenCL.h"

namespace DK {

struct OpenCLFunctions {
    decltype(&clGetPlatformIDs) GetPlatformIDs = nullptr;
    decltype(&clGetPlatformInfo) GetPlatformInfo = nullptr;
    decltype(&clGetDeviceIDs) GetDeviceIDs = nullptr;
    decltype(&clGetDeviceInfo) GetDeviceInfo = nullptr;
    decltype(&clCreateContext) CreateContext = nullptr;
    decltype(&clReleaseContext) ReleaseContext = nullptr;
};

// The loader's functions; null when the loader or one of them is missing.
const OpenCLFunctions* LoadOpenCL();

}  // namespace DK
