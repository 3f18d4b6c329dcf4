// UsageLog: forwarding usage records and reading the capability mask.
#include "UsageLog.h"

#include <algorithm>
#include <filesystem>

namespace play {
namespace {

constexpr const char* kProbeResultsRecord = "card_probe_results";
constexpr const char* kTotalFailureKey = "total_failure";

}  // namespace

void CapabilityTap::LogValue(const std::string& category, const std::string& name,
                             const std::string& value, const std::string& extra) {
    mNext->LogValue(category, name, value, extra);
}

void CapabilityTap::RecordCompleted(const qrvcore::config::UsageRecord& record) {
    if (record.Name() == kProbeResultsRecord) {
        std::int64_t mask = 0;
        std::string words;
        for (const auto& [key, value] : record.GetValues()) {
            // This key adds nothing to the mask or the words, but the loop at the end still
            // forwards it with the other values.
            if (key == kTotalFailureKey) continue;
            // Text that is no number parses as 0 and so counts as an unset bit. Values "4", "0"
            // and "16" give the mask 20 and two words.
            const std::int64_t bit = std::strtoll(value.c_str(), nullptr, 10);
            mask += bit;
            if (bit == 0) continue;
            std::string word = key;
            std::replace(word.begin(), word.end(), '_', ' ');
            words += (words.empty() ? "" : ", ") + word;
        }
        {
            std::lock_guard<std::mutex> lock(mWordsMutex);
            mWords = words.empty() ? "none" : words;
        }
        // Stored after the words, so a thread that sees the new mask finds the words of that
        // record or a later one.
        mMask.store(mask);
    }
    // The record itself belongs to this logger, so next gets one of its own with the same
    // category, name and values, whatever the record is.
    const qrvcore::config::UsageRecordPtr copy =
        mNext->CreateRecord(record.Category(), record.Name());
    for (const auto& [key, value] : record.GetValues()) copy->AddValue(key, value);
}

std::string CapabilityTap::CapabilityWords() const {
    std::lock_guard<std::mutex> lock(mWordsMutex);
    return mWords;
}

std::string MakeParentFolders(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? error.message() : std::string();
}

}  // namespace play
