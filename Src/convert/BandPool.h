// A small pool of threads that runs the bands of pieces of work handed in
// by several threads at once, each calling thread taking bands of its own
// work too.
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
    // Work from several threads runs at once: the workers take bands of
    // the oldest first, every caller those of its own.
    template <typename Work>
    void Run(int bands, Work& work) {
        RunErased(bands, &work,
                  [](void* context, int band) { (*static_cast<Work*>(context))(band); });
    }

private:
    using BandFunction = void (*)(void*, int);
    // One caller's work, on its stack while Run lasts.
    struct Job {
        void* context = nullptr;
        BandFunction function = nullptr;
        int bands = 0;
        int nextBand = 0;
        int finished = 0;
        // The next job with bands to hand out.
        Job* next = nullptr;
        std::condition_variable done;
    };
    void RunErased(int bands, void* context, BandFunction function);
    void WorkerLoop();
    // With mLock held: the next band of job, and job off the queue once it
    // has handed out its last band.
    int TakeBand(Job& job);
    void FinishBand(Job& job);
    void Enqueue(Job& job);
    void Unlink(Job& job);

    std::mutex mLock;
    std::condition_variable mWake;
    std::vector<std::thread> mWorkers;
    bool mStopping = false;
    // Jobs with bands not yet handed out, oldest first.
    Job* mFirst = nullptr;
    Job* mLast = nullptr;
};

}  // namespace LP::convert
