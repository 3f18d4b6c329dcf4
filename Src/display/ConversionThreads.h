// A few threads shared by the conversions ahead of every display: each
// client's work runs on one of them at a time, whichever is free.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace LP {

class ConversionThreads {
public:
    // What the threads run: one step of its work per call.
    class Client {
    public:
        // On one of the threads, never on two at once: does what the
        // client has waiting, if anything.
        virtual void Run() = 0;

    protected:
        ~Client() = default;

    private:
        friend class ConversionThreads;
        // Guarded by the threads' lock.
        bool queued = false;
        bool running = false;
        bool wanted = false;
        Client* next = nullptr;
    };

    // Starts threads threads (at least one).
    explicit ConversionThreads(int threads);
    // Joins the threads once every queued client has run.
    ~ConversionThreads();
    ConversionThreads(const ConversionThreads&) = delete;
    ConversionThreads& operator=(const ConversionThreads&) = delete;

    // The threads every display shares, started on the first call.
    static ConversionThreads& Shared();
    static constexpr int kSharedThreads = 4;

    // Any thread: client has work waiting; it runs soon, again after a run
    // in progress when one is.
    void Wake(Client& client);
    // Any thread but the client's own: client runs no more; returns once a
    // run in progress has ended.
    void Forget(Client& client);

private:
    void Loop();
    // With mLock held: the queue of clients to run, first in first out.
    void Enqueue(Client& client);
    Client& Dequeue();
    void Unlink(Client& client);

    std::mutex mLock;
    std::condition_variable mWork;
    std::condition_variable mRan;
    Client* mFirst = nullptr;
    Client* mLast = nullptr;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};

}  // namespace LP
