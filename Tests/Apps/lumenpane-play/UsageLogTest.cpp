// Tests of the usage-log tap: records pass on whole, and the capability
// mask is read from the probe-results record.
#include "UsageLog.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <vector>

namespace play {
namespace {

using qrvcore::config::UsageRecord;

// Stands in for the logger behind a CapabilityTap and keeps what the tap passes on, finished
// records in one list and single values in another. The tests fill a card_probe_results record
// through the tap, let it go out of scope, and then read both the mask the tap worked out and what
// reached this logger. The last test covers the making of the log path's folders.
class KeepingLogger : public qrvcore::config::UsageLogger {
public:
    void LogValue(const std::string& category, const std::string& name, const std::string& value,
                  const std::string&) override {
        values.push_back(category + "/" + name + "=" + value);
    }
    std::vector<UsageRecord> records;
    std::vector<std::string> values;

protected:
    void RecordCompleted(const UsageRecord& record) override { records.push_back(record); }
};

TEST(UsageLog, PassesRecordsOnAndReadsTheMaskFromTheProbeResults) {
    auto kept = boost::make_shared<KeepingLogger>();
    auto tap = boost::make_shared<CapabilityTap>(kept);
    // Minus one means no probe results have been seen, which differs from the 0 that a record
    // without bits gives.
    EXPECT_EQ(tap->CapabilityMask(), -1);
    EXPECT_EQ(tap->CapabilityWords(), "");
    {
        // The inner block ends the record's life, and the mask is read only after that.
        auto record = tap->CreateRecord("GPUConfiguration", "card_probe_results");
        record->AddValue("total_failure", "FALSE");
        record->AddValue("cpu_only", "0");
        record->AddValue("shaders_444", "2");
        record->AddValue("shaders_420", "8");
        record->AddValue("has_opencl", "32");
    }
    // The numeric values add up: 0 + 2 + 8 + 32 = 42. The FALSE of total_failure adds nothing.
    EXPECT_EQ(tap->CapabilityMask(), 42);
    EXPECT_EQ(tap->CapabilityWords(), "shaders 444, shaders 420, has opencl");
    tap->LogValue("GPUConfiguration", "NumCUDADevices", "0", "");
    ASSERT_EQ(kept->records.size(), 1u);
    EXPECT_EQ(kept->records[0].Category(), "GPUConfiguration");
    // All five values arrive, total_failure among them, so index 2 is shaders_444.
    EXPECT_EQ(kept->records[0].GetValues().size(), 5u);
    EXPECT_EQ(kept->records[0].GetValues()[2].second, "2");
    EXPECT_EQ(kept->values, std::vector<std::string>{"GPUConfiguration/NumCUDADevices=0"});
}

TEST(UsageLog, AMaskWithNoBitSetIsNone) {
    auto tap = boost::make_shared<CapabilityTap>(boost::make_shared<KeepingLogger>());
    {
        auto record = tap->CreateRecord("GPUConfiguration", "card_probe_results");
        record->AddValue("total_failure", "TRUE");
        record->AddValue("cpu_only", "0");
    }
    EXPECT_EQ(tap->CapabilityMask(), 0);
    EXPECT_EQ(tap->CapabilityWords(), "none");
}

TEST(UsageLog, MakesTheFoldersOfTheLogPath) {
    const std::string root = testing::TempDir() + "/usage-log-folders";
    // Folders left by an earlier run would let the check pass without anything being made.
    std::filesystem::remove_all(root);
    EXPECT_EQ(MakeParentFolders(root + "/a/b/usage.jsonl"), "");
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b"));
    std::filesystem::remove_all(root);
    // A name in the current folder has no folder to make.
    EXPECT_EQ(MakeParentFolders("usage.jsonl"), "");
}

}  // namespace
}  // namespace play
