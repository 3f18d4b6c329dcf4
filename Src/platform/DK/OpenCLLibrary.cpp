// Implements DK/OpenCLLibrary.h.
#include "DK/OpenCLLibrary.h"

#include <memory>

#include "system/DynamicLibrary.h"

namespace DK {

namespace {

// The run-time name of the loader; plain libOpenCL.so usually comes with development packages.
constexpr const char* kLoaderName = "libOpenCL.so.1";

// Resolves one entry point into its slot; false when it is missing.
template <typename Function>
bool ResolveInto(const lpsys::DynamicLibrary& library, const char* name, Function& slot) {
    // The slot's type decides Function, and nothing checks it against the name, so a name paired
    // with the wrong slot would be called with the wrong signature.
    slot = library.Find<Function>(name);
    return slot != nullptr;
}

// Builds the table all or nothing: the && chain stops at the first missing name, and the
// half-filled table is then freed. Callers holding a table can therefore use its slots without
// null checks. A slot added to OpenCLFunctions needs a line here, or it stays null in a table
// reported complete.
std::unique_ptr<OpenCLFunctions> Resolve(const lpsys::DynamicLibrary& library) {
    auto f = std::make_unique<OpenCLFunctions>();
    // clCreateImage is an OpenCL 1.2 call, so a loader that offers 1.1 alone counts as no OpenCL
    // at all.
    const bool complete =
        ResolveInto(library, "clGetPlatformIDs", f->GetPlatformIDs) &&
        ResolveInto(library, "clGetPlatformInfo", f->GetPlatformInfo) &&
        ResolveInto(library, "clGetDeviceIDs", f->GetDeviceIDs) &&
        ResolveInto(library, "clGetDeviceInfo", f->GetDeviceInfo) &&
        ResolveInto(library, "clCreateContext", f->CreateContext) &&
        ResolveInto(library, "clReleaseContext", f->ReleaseContext) &&
        ResolveInto(library, "clGetContextInfo", f->GetContextInfo) &&
        ResolveInto(library, "clCreateCommandQueue", f->CreateCommandQueue) &&
        ResolveInto(library, "clReleaseCommandQueue", f->ReleaseCommandQueue) &&
        ResolveInto(library, "clCreateProgramWithSource", f->CreateProgramWithSource) &&
        ResolveInto(library, "clBuildProgram", f->BuildProgram) &&
        ResolveInto(library, "clReleaseProgram", f->ReleaseProgram) &&
        ResolveInto(library, "clCreateKernel", f->CreateKernel) &&
        ResolveInto(library, "clReleaseKernel", f->ReleaseKernel) &&
        ResolveInto(library, "clCreateBuffer", f->CreateBuffer) &&
        ResolveInto(library, "clReleaseMemObject", f->ReleaseMemObject) &&
        ResolveInto(library, "clSetKernelArg", f->SetKernelArg) &&
        ResolveInto(library, "clEnqueueNDRangeKernel", f->EnqueueNDRangeKernel) &&
        ResolveInto(library, "clEnqueueReadBuffer", f->EnqueueReadBuffer) &&
        ResolveInto(library, "clFinish", f->Finish) &&
        ResolveInto(library, "clGetProgramBuildInfo", f->GetProgramBuildInfo) &&
        ResolveInto(library, "clCreateImage", f->CreateImage) &&
        ResolveInto(library, "clEnqueueWriteBuffer", f->EnqueueWriteBuffer) &&
        ResolveInto(library, "clEnqueueCopyBuffer", f->EnqueueCopyBuffer) &&
        ResolveInto(library, "clEnqueueReadImage", f->EnqueueReadImage) &&
        ResolveInto(library, "clEnqueueMapBuffer", f->EnqueueMapBuffer) &&
        ResolveInto(library, "clEnqueueUnmapMemObject", f->EnqueueUnmapMemObject) &&
        ResolveInto(library, "clWaitForEvents", f->WaitForEvents) &&
        ResolveInto(library, "clRetainEvent", f->RetainEvent) &&
        ResolveInto(library, "clReleaseEvent", f->ReleaseEvent) &&
        ResolveInto(library, "clCreateFromGLTexture2D", f->CreateFromGLTexture2D) &&
        ResolveInto(library, "clEnqueueAcquireGLObjects", f->EnqueueAcquireGLObjects) &&
        ResolveInto(library, "clEnqueueReleaseGLObjects", f->EnqueueReleaseGLObjects);
    return complete ? std::move(f) : nullptr;
}

}  // namespace

// Cheap to call repeatedly: after the first call it returns the same pointer. A failure is
// remembered as well, so a loader installed later goes unnoticed until the process restarts.
const OpenCLFunctions* LoadOpenCL() {
    // Thread-safe one-time initialisation of both statics. The table is
    // never destroyed: devices, and the contexts they release, may outlive
    // this library's statics while the process exits.
    static const lpsys::DynamicLibrary library(kLoaderName,
                                               lpsys::DynamicLibrary::Lifetime::kKeepLoaded);
    // Comes after library, which it reads. release() gives up ownership so that no destructor
    // frees the table.
    static const OpenCLFunctions* const functions =
        library.IsLoaded() ? Resolve(library).release() : nullptr;
    return functions;
}

}  // namespace DK
