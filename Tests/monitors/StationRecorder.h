// Keeps what a station's messages carried, as the handler saw it at
// delivery.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "ZL/Messaging.h"

namespace lptest {

template <typename Record>
class StationRecorder {
public:
    // read: the record of a message, or nothing for messages to ignore.
    StationRecorder(const ZL::StationID& station,
                    std::function<std::optional<Record>(const ZL::Message&)> read)
        : mRead(std::move(read)),
          mSubscription(ZL::StationRegistry::Subscribe(
              station, [this](const ZL::Message& message) { Keep(message); })) {}

    bool IsListening() const { return mSubscription.IsActive(); }

    std::vector<Record> Records() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRecords;
    }

    // True once count records arrived within the timeout.
    bool WaitFor(std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
        std::unique_lock<std::mutex> lock(mMutex);
        return mArrived.wait_for(lock, timeout, [&] { return mRecords.size() >= count; });
    }

private:
    void Keep(const ZL::Message& message) {
        std::optional<Record> record = mRead(message);
        if (!record) return;
        std::lock_guard<std::mutex> lock(mMutex);
        mRecords.push_back(*record);
        mArrived.notify_all();
    }

    std::function<std::optional<Record>(const ZL::Message&)> mRead;
    mutable std::mutex mMutex;
    mutable std::condition_variable mArrived;
    std::vector<Record> mRecords;
    ZL::Subscription mSubscription;
};

}  // namespace lptest
