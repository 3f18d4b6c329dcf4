// The shared conversion threads' queue of clients.
#include "display/ConversionThreads.h"

#include <pthread.h>

#include <algorithm>

namespace LP {

// Runs clients in first-in, first-out order on a fixed set of threads, with the queue and the
// clients' flags guarded by mLock. Wake queues an idle client but only marks a running one, which
// Loop queues again after its run, so a client never runs on two threads at once. The queue links
// through the clients themselves, so Forget must have returned before a client is destroyed.
ConversionThreads::ConversionThreads(int threads) {
    for (int i = 0; i < std::max(threads, 1); ++i) mThreads.emplace_back([this] { Loop(); });
}

ConversionThreads::~ConversionThreads() {
    {
        const std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads) thread.join();
}

ConversionThreads& ConversionThreads::Shared() {
    // Never destroyed: displays may still go while statics are torn down.
    static ConversionThreads* const threads = new ConversionThreads(kSharedThreads);
    return *threads;
}

void ConversionThreads::Wake(Client& client) {
    {
        const std::lock_guard<std::mutex> lock(mLock);
        client.wanted = true;
        if (client.queued || client.running) return;
        Enqueue(client);
    }
    mWork.notify_one();
}

void ConversionThreads::Forget(Client& client) {
    std::unique_lock<std::mutex> lock(mLock);
    client.wanted = false;
    if (client.queued) Unlink(client);
    mRan.wait(lock, [&] { return !client.running; });
}

void ConversionThreads::Loop() {
    // Named for profiles: a new thread inherits its creator's name.
    pthread_setname_np(pthread_self(), "LP Convert");
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        mWork.wait(lock, [&] { return mFirst || mStopping; });
        // Reached only when stopping with an empty queue, so clients queued before the stop still
        // run.
        if (!mFirst) return;
        Client& client = Dequeue();
        client.running = true;
        // Cleared before the lock is released, so that a Wake during the run is not lost.
        client.wanted = false;
        lock.unlock();
        client.Run();
        lock.lock();
        client.running = false;
        // Woken while it ran: its new work runs next.
        if (client.wanted) {
            Enqueue(client);
            mWork.notify_one();
        }
        // All waiters share this condition, each watching its own client. Nothing may touch client
        // after this, since Forget can return once the lock is free.
        mRan.notify_all();
    }
}

void ConversionThreads::Enqueue(Client& client) {
    client.queued = true;
    client.next = nullptr;
    (mLast ? mLast->next : mFirst) = &client;
    mLast = &client;
}

ConversionThreads::Client& ConversionThreads::Dequeue() {
    Client& client = *mFirst;
    Unlink(client);
    return client;
}

void ConversionThreads::Unlink(Client& client) {
    Client* previous = nullptr;
    for (Client* at = mFirst; at; previous = at, at = at->next) {
        if (at != &client) continue;
        (previous ? previous->next : mFirst) = at->next;
        // Removing the only client leaves both ends null.
        if (mLast == at) mLast = previous;
        client.queued = false;
        return;
    }
}

}  // namespace LP
