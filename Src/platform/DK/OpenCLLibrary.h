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
    decltype(&clGetContextInfo) GetContextInfo = nullptr;
    decltype(&clCreateCommandQueue) CreateCommandQueue = nullptr;
    decltype(&clReleaseCommandQueue) ReleaseCommandQueue = nullptr;
    decltype(&clCreateProgramWithSource) CreateProgramWithSource = nullptr;
    decltype(&clBuildProgram) BuildProgram = nullptr;
    decltype(&clReleaseProgram) ReleaseProgram = nullptr;
    decltype(&clCreateKernel) CreateKernel = nullptr;
    decltype(&clReleaseKernel) ReleaseKernel = nullptr;
    decltype(&clCreateBuffer) CreateBuffer = nullptr;
    decltype(&clReleaseMemObject) ReleaseMemObject = nullptr;
    decltype(&clSetKernelArg) SetKernelArg = nullptr;
    decltype(&clEnqueueNDRangeKernel) EnqueueNDRangeKernel = nullptr;
    decltype(&clEnqueueReadBuffer) EnqueueReadBuffer = nullptr;
    decltype(&clFinish) Finish = nullptr;
    decltype(&clGetProgramBuildInfo) GetProgramBuildInfo = nullptr;
    decltype(&clCreateImage) CreateImage = nullptr;
    decltype(&clEnqueueWriteBuffer) EnqueueWriteBuffer = nullptr;
    decltype(&clEnqueueCopyBuffer) EnqueueCopyBuffer = nullptr;
    decltype(&clEnqueueReadImage) EnqueueReadImage = nullptr;
    decltype(&clEnqueueMapBuffer) EnqueueMapBuffer = nullptr;
    decltype(&clEnqueueUnmapMemObject) EnqueueUnmapMemObject = nullptr;
    decltype(&clWaitForEvents) WaitForEvents = nullptr;
    decltype(&clRetainEvent) RetainEvent = nullptr;
    decltype(&clReleaseEvent) ReleaseEvent = nullptr;
    // OpenGL sharing; the loader exports them whether or not a device
    // shares.
    decltype(&clCreateFromGLTexture2D) CreateFromGLTexture2D = nullptr;
    decltype(&clEnqueueAcquireGLObjects) EnqueueAcquireGLObjects = nullptr;
    decltype(&clEnqueueReleaseGLObjects) EnqueueReleaseGLObjects = nullptr;
};

// The loader's functions; null when the loader or any one of them is
// missing.
const OpenCLFunctions* LoadOpenCL();

}  // namespace DK
