#include "ZL/Foundation.h"

#include <mutex>

namespace ZL {

namespace {

// Start count of one library, changed under its own lock.
class StartCount {
public:
    void Increment()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        ++mCount;
    }
    // Unpaired calls are ignored.
    void Decrement()
    {
        std::lock_guard<std::mutex> guard(mMutex);
        if (mCount > 0) --mCount;
    }
    int Count() const
    {
        std::lock_guard<std::mutex> guard(mMutex);
        return mCount;
    }

private:
    mutable std::mutex mMutex;
    int mCount = 0;
};

StartCount& FoundationCount()
{
    static StartCount count;
    return count;
}

StartCount& MessagingCount()
{
    static StartCount count;
    return count;
}

}  // namespace

void Foundation::Initialize() { FoundationCount().Increment(); }
void Foundation::Terminate() { FoundationCount().Decrement(); }
bool Foundation::IsInitialized() { return FoundationCount().Count() > 0; }
int Foundation::InitializeCount() { return FoundationCount().Count(); }

void Messaging::Initialize() { MessagingCount().Increment(); }
void Messaging::Terminate() { MessagingCount().Decrement(); }
bool Messaging::IsInitialized() { return MessagingCount().Count() > 0; }
int Messaging::InitializeCount() { return MessagingCount().Count(); }

}  // namespace ZL
