// The Khronos OpenCL declarations, for types and constants. Functions are
// never linked: they are resolved at run time (OpenCLLibrary.h).
#pragma once

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>
