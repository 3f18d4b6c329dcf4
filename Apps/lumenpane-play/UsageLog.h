// The player's usage log: the library's records go to a file, and the
// capability mask is read back from the record that carries its bits.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include <Lumenpane/platform/qrvcore/config/UsageLogger.h>

namespace play {

class CapabilityTap : public qrvcore::config::UsageLogger {
public:
    // Records and values go on to next as they come.
    explicit CapabilityTap(qrvcore::config::UsageLoggerPtr next) : mNext(std::move(next)) {}

    // The mask of the last "card_probe_results" record: the sum of its bit
    // values; -1 before one was written.
    std::int64_t CapabilityMask() const { return mMask.load(); }
    // The same record's set bits in words, by their keys in the record's
    // order ("shaders 444, has opencl"); "none" when no bit is set, empty
    // before the record.
    std::string CapabilityWords() const;

    void LogValue(const std::string& category, const std::string& name, const std::string& value,
                  const std::string& extra) override;

protected:
    void RecordCompleted(const qrvcore::config::UsageRecord& record) override;

private:
    qrvcore::config::UsageLoggerPtr mNext;
    std::atomic<std::int64_t> mMask{-1};
    mutable std::mutex mWordsMutex;
    std::string mWords;
};

// Makes the folders of path; empty on success, else why not.
std::string MakeParentFolders(const std::string& path);

}  // namespace play
