// Ownership of one OpenCL object, released through the loader's matching
// entry point.
#pragma once

#include <utility>

#include "DK/OpenCL.h"

namespace DK {

template <typename Handle>
class CLHandle {
public:
    using Release = cl_int (*)(Handle);

    CLHandle() = default;
    // Takes over handle (may be null); release must be set when it is not.
    CLHandle(Handle handle, Release release) : mHandle(handle), mRelease(release) {}
    ~CLHandle() { Reset(); }
    CLHandle(CLHandle&& other) noexcept
        : mHandle(std::exchange(other.mHandle, nullptr)), mRelease(other.mRelease) {}
    CLHandle& operator=(CLHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            mHandle = std::exchange(other.mHandle, nullptr);
            mRelease = other.mRelease;
        }
        return *this;
    }
    CLHandle(const CLHandle&) = delete;
    CLHandle& operator=(const CLHandle&) = delete;

    Handle Get() const { return mHandle; }
    explicit operator bool() const { return mHandle != nullptr; }

    void Reset() {
        if (mHandle) mRelease(mHandle);
        mHandle = nullptr;
    }

private:
    Handle mHandle = nullptr;
    Release mRelease = nullptr;
};

}  // namespace DK
