// Ownership of one CUDA stream, made and destroyed through a driver table.
#pragma once

#include <utility>

#include "DK/CudaDriverTable.h"

namespace DK {

// CU_STREAM_DEFAULT: a stream that synchronises with the default stream.
constexpr unsigned int kCudaStreamDefault = 0;

class CudaStream {
public:
    CudaStream() = default;
    // A new default-flag stream made through cuda's cuStreamCreate; empty
    // when the table lacks cuStreamCreate or cuStreamDestroy or the driver
    // refuses. cuda must outlive the stream.
    static CudaStream Create(const CudaDriverTable& cuda) {
        CudaStream stream;
        if (!cuda.cuStreamCreate || !cuda.cuStreamDestroy) return stream;
        if (cuda.cuStreamCreate(&stream.mStream, kCudaStreamDefault) == kCudaSuccess)
            stream.mCuda = &cuda;
        else
            stream.mStream = nullptr;
        return stream;
    }
    // Destroys the stream through the table's destroy slot (the "_v2" entry
    // when the loader chose it).
    ~CudaStream() { Reset(); }
    CudaStream(CudaStream&& other) noexcept
        : mCuda(std::exchange(other.mCuda, nullptr)),
          mStream(std::exchange(other.mStream, nullptr)) {}
    CudaStream& operator=(CudaStream&& other) noexcept {
        if (this != &other) {
            Reset();
            mCuda = std::exchange(other.mCuda, nullptr);
            mStream = std::exchange(other.mStream, nullptr);
        }
        return *this;
    }
    CudaStream(const CudaStream&) = delete;
    CudaStream& operator=(const CudaStream&) = delete;

    CUstream Get() const { return mStream; }
    explicit operator bool() const { return mCuda != nullptr; }

    void Reset() {
        if (mCuda) mCuda->cuStreamDestroy(mStream);
        mCuda = nullptr;
        mStream = nullptr;
    }

private:
    const CudaDriverTable* mCuda = nullptr;
    CUstream mStream = nullptr;
};

}  // namespace DK
