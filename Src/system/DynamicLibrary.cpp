// Implements system/DynamicLibrary.h.
#include "system/DynamicLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <utility>

namespace lpsys {

// Owns a dlopen handle that a move hands over, leaving the source empty, so two objects do not
// close the same handle. A failed open is kept as text instead of thrown, and lookups without a
// handle give null. FileOfLoadedCode works apart from the class, from a code address back to a
// file path.
DynamicLibrary::DynamicLibrary(const std::string& fileName, Lifetime lifetime)
    : mLifetime(lifetime) {
    mHandle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) {
        const char* error = dlerror();
        mLoadError = error ? error : "unknown error";
    }
}

DynamicLibrary::~DynamicLibrary() {
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : mHandle(std::exchange(other.mHandle, nullptr)),
      mLifetime(other.mLifetime),
      mLoadError(std::move(other.mLoadError)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        // The library held so far is released first; the self-check above keeps a self-move from
        // closing the handle it should retain.
        Close();
        mHandle = std::exchange(other.mHandle, nullptr);
        mLifetime = other.mLifetime;
        mLoadError = std::move(other.mLoadError);
    }
    return *this;
}

void* DynamicLibrary::FindSymbol(const char* name) const {
    if (!mHandle) return nullptr;
    return dlsym(mHandle, name);
}

void DynamicLibrary::Close() {
    // With kKeepLoaded the handle is forgotten but the library stays mapped.
    if (mHandle && mLifetime == Lifetime::kCloseOnDestruction) dlclose(mHandle);
    mHandle = nullptr;
}

std::string FileOfLoadedCode(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) return std::string();
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string();
}

}  // namespace lpsys
