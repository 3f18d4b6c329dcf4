// The band pool's workers, its queue of jobs and the hand-out of bands.
#include "convert/BandPool.h"

#include <pthread.h>

#include <algorithm>

namespace LP::convert {

// Spreads numbered bands of work over worker threads and the thread that asked for them. RunErased
// queues a job held on its own stack; workers and the caller claim bands through TakeBand, run
// them with mLock released and report through FinishBand, and the caller sleeps until every band
// has finished. mLock guards the queue and the jobs' counters, so the four queue and band helpers
// must be called with it held.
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
    Job job;
    job.context = context;
    job.function = function;
    job.bands = bands;
    std::unique_lock<std::mutex> lock(mLock);
    // A single band, or a pool without workers, skips the queue and runs wholly in the loop below;
    // Unlink then finds no entry and changes nothing.
    if (bands > 1 && !mWorkers.empty()) {
        Enqueue(job);
        lock.unlock();
        mWake.notify_all();
        lock.lock();
    }
    while (job.nextBand < job.bands) {
        const int band = TakeBand(job);
        lock.unlock();
        function(context, band);
        lock.lock();
        FinishBand(job);
    }
    // Workers may still be inside bands they claimed, and they hold a reference to this stack-held
    // job, so returning earlier would leave them with a dead object.
    job.done.wait(lock, [&] { return job.finished == job.bands; });
}

int BandPool::TakeBand(Job& job) {
    const int band = job.nextBand++;
    // Off the queue with its last band claimed, so a worker that sees mFirst set can always take a
    // band from it.
    if (job.nextBand == job.bands) Unlink(job);
    return band;
}

void BandPool::FinishBand(Job& job) {
    // Notified with the lock held: the caller's stack holds the job.
    if (++job.finished == job.bands) job.done.notify_one();
}

void BandPool::Enqueue(Job& job) {
    job.next = nullptr;
    if (mLast) {
        mLast->next = &job;
    } else {
        mFirst = &job;
    }
    mLast = &job;
}

void BandPool::Unlink(Job& job) {
    Job* previous = nullptr;
    for (Job* at = mFirst; at; previous = at, at = at->next) {
        if (at != &job) continue;
        (previous ? previous->next : mFirst) = at->next;
        if (mLast == at) mLast = previous;
        return;
    }
}

void BandPool::WorkerLoop() {
    // Named for profiles: a new thread inherits its creator's name.
    pthread_setname_np(pthread_self(), "LP Bands");
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        mWake.wait(lock, [&] { return mStopping || mFirst; });
        if (mStopping) return;
        Job& job = *mFirst;
        const int band = TakeBand(job);
        lock.unlock();
        job.function(job.context, band);
        lock.lock();
        FinishBand(job);
    }
}

}  // namespace LP::convert
