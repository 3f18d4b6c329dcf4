#include "DK/OpenCLLibrary.h"

#include <memory>

#include "system/DynamicLibrary.h"

namespace DK {

namespace {

constexpr const char* kLoaderName = "libOpenCL.so.1";

std::unique_ptr<OpenCLFunctions> Resolve(const lpsys::DynamicLibrary& library)
{
    auto functions = std::make_unique<OpenCLFunctions>();
    functions->GetPlatformIDs = library.Find<decltype(&clGetPlatformIDs)>("clGetPlatformIDs");
    functions->GetPlatformInfo = library.Find<decltype(&clGetPlatformInfo)>("clGetPlatformInfo");
    functions->GetDeviceIDs = library.Find<decltype(&clGetDeviceIDs)>("clGetDeviceIDs");
    functions->GetDeviceInfo = library.Find<decltype(&clGetDeviceInfo)>("clGetDeviceInfo");
    functions->CreateContext = library.Find<decltype(&clCreateContext)>("clCreateContext");
    functions->ReleaseContext = library.Find<decltype(&clReleaseContext)>("clReleaseContext");
    const bool complete = functions->GetPlatformIDs && functions->GetPlatformInfo && functions->GetDeviceIDs &&
                          functions->GetDeviceInfo && functions->CreateContext && functions->ReleaseContext;
    return complete ? std::move(functions) : nullptr;
}

}  // namespace

const OpenCLFunctions* LoadOpenCL()
{
    // Thread-safe one-time initialisation of both statics.
    static const lpsys::DynamicLibrary library(kLoaderName, lpsys::DynamicLibrary::Lifetime::kKeepLoaded);
    static const std::unique_ptr<OpenCLFunctions> functions = library.IsLoaded() ? Resolve(library) : nullptr;
    return functions.get();
}

}  // namespace DK
