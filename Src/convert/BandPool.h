// A small pool of threads that runs the bands of one piece of work at a
// time, the calling thread taking bands too.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace LP::convert {

class BandPool {
public:
    // A pool of threads - 1 workers (at least none).
    explicit BandPool(int threads);
    // Stops and joins the workers.
    ~BandPool();
    BandPool(const BandPool&) = delete;
    BandPool& operator=(const BandPool&) = delete;

    // The pool every conversion shares: one thread per processor up to
    // kMaxThreads.
    static BandPool& Shared();
    static constexpr int kMaxThreads = 8;

    // The threads that run bands, the caller's included.
    int Threads() const { return static_cast<int>(mWorkers.size()) + 1; }

    // Calls work(band) once for every band in 0..bands-1, on the workers
    // and the calling thread, and returns when every call has returned.
    // Calls from several threads run one after another.
    template <typename Work>
    void Run(int bands, Work& work) {
        RunErased(bands, &work,
                  [](void* context, int band) { (*static_cast<Work*>(context))(band); });
    }

private:
    using BandFunction = void (*)(void*, int);
    void RunErased(int bands, void* context, BandFunction function);
    void WorkerLoop();
    // Runs bands of the current work until none is left.
    void TakeBands();

    std::mutex mRunLock;
    std::mutex mLock;
    std::condition_variable mWake;
    std::condition_variable mDone;
    std::vector<std::thread> mWorkers;
    std::uint64_t mGeneration = 0;
    bool mStopping = false;
    void* mContext = nullptr;
    BandFunction mFunction = nullptr;
    int mBands = 0;
    int mNextBand = 0;
    int mFinished = 0;
};

}  // namespace LP::convert
