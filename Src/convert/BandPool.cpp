// The band pool's workers and hand-out of bands.
#include "convert/BandPool.h"

#include <algorithm>

namespace LP::convert {

BandPool::BandPool(int threads) {
    for (int i = 1; i < threads; ++i) mWorkers.emplace_back([this] { WorkerLoop(); });
}

BandPool::~BandPool() {
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
    }
    mWake.notify_all();
    for (std::thread& worker : mWorkers) worker.join();
}

BandPool& BandPool::Shared() {
    // Never destroyed: conversions may still run while statics are torn down.
    static BandPool* const pool = new BandPool(
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads));
    return *pool;
}

void BandPool::RunErased(int bands, void* context, BandFunction function) {
    if (bands <= 0) return;
    const std::lock_guard<std::mutex> run(mRunLock);
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mContext = context;
        mFunction = function;
        mBands = bands;
        mNextBand = 0;
        mFinished = 0;
        ++mGeneration;
    }
    if (bands > 1) mWake.notify_all();
    TakeBands();
    std::unique_lock<std::mutex> lock(mLock);
    mDone.wait(lock, [this] { return mFinished == mBands; });
    mFunction = nullptr;
}

void BandPool::TakeBands() {
    std::unique_lock<std::mutex> lock(mLock);
    while (mFunction && mNextBand < mBands) {
        const int band = mNextBand++;
        void* const context = mContext;
        const BandFunction function = mFunction;
        lock.unlock();
        function(context, band);
        lock.lock();
        if (++mFinished == mBands) mDone.notify_all();
    }
}

void BandPool::WorkerLoop() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mLock);
            mWake.wait(lock, [&] { return mStopping || mGeneration != seen; });
            if (mStopping) return;
            seen = mGeneration;
        }
        TakeBands();
    }
}

}  // namespace LP::convert
