// The Khronos OpenCL declarations, for types and constants. Functions are
// never linked: they are resolved at run time (OpenCLLibrary.h).
#pragma once

#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
// clCreateFromGLTexture2D: the sharing call of OpenCL 1.1 drivers.
#ifndef CL_USE_DEPRECATED_OPENCL_1_1_APIS
#define CL_USE_DEPRECATED_OPENCL_1_1_APIS
#endif
#include <CL/cl.h>
#include <CL/cl_gl.h>
