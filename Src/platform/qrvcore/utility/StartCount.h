// The start count of a library whose Initialize and Terminate calls pair up.
#pragma once

#include <mutex>

namespace qrvcore {
namespace utility {

class StartCount {
public:
    // Counts one start; true for the first.
    bool Increment() {
        std::lock_guard<std::mutex> guard(mMutex);
        return ++mCount == 1;
    }
    // Counts one stop; true for the last. A stop without a start is ignored.
    bool Decrement() {
        std::lock_guard<std::mutex> guard(mMutex);
        if (mCount == 0) return false;
        return --mCount == 0;
    }
    int Count() const {
        std::lock_guard<std::mutex> guard(mMutex);
        return mCount;
    }

private:
    mutable std::mutex mMutex;
    int mCount = 0;
};

}  // namespace utility
}  // namespace qrvcore
