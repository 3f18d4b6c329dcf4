/*
 * Follows usage data from the installed logger to where it ends up, first in memory and then in a
 * file. The installed logger is shared by the whole process, so each test that installs one also
 * takes it away again. A record gathers values through shared handles and is delivered when the
 * last handle goes, while a single value is logged at once.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qrvcore/config/UsageLogger.h"
#include "support/CapturingUsageLogger.h"

using namespace qrvcore::config;

namespace {

// A file that cannot be opened gives no lines, so the caller's check of the line count fails.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(UsageLogger, NothingIsInstalledUnlessAHostInstallsALogger) {
    // Clears what an earlier test may have left installed, so the result does not depend on the
    // order of tests.
    UsageLogger::Uninstall();
    EXPECT_FALSE(UsageLogger::Get());
    {
        lptest::ScopedCapturingUsageLogger logger;
        EXPECT_EQ(UsageLogger::Get().get(), &*logger);
    }
    EXPECT_FALSE(UsageLogger::Get());
}

TEST(UsageLogger, RecordReachesTheLoggerWhenItsLastHandleGoesInCompletionOrder) {
    lptest::ScopedCapturingUsageLogger logger;
    auto first = UsageLogger::Get()->CreateRecord("GPU", "first");
    auto second = UsageLogger::Get()->CreateRecord("GPU", "second");
    first->AddValue("shaders_444", "TRUE");
    first->AddValue("totalmemorybytes", "1024");
    // The copy shares the record, so resetting first delivers nothing yet. The record named second
    // is then complete before it, which gives the order second, first.
    auto copy = first;
    first.reset();
    EXPECT_TRUE(logger->Records().empty()) << "a handle is still held";
    second.reset();
    copy.reset();
    UsageLogger::Get()->LogValue("Probe", "result", "3", "extra text");

    const auto records = logger->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "second");
    EXPECT_EQ(records[1].name, "first");
    EXPECT_EQ(records[1].values,
              (UsageRecord::Values{{"shaders_444", "TRUE"}, {"totalmemorybytes", "1024"}}));
    ASSERT_EQ(logger->Values().size(), 1u);
    EXPECT_EQ(logger->Values()[0].extra, "extra text");
}

TEST(UsageLogger, RecordOutlivingUninstallStillReachesItsLogger) {
    auto logger = boost::make_shared<lptest::CapturingUsageLogger>();
    UsageLogger::Install(logger);
    auto record = UsageLogger::Get()->CreateRecord("GPU", "late");
    // The local pointer keeps the logger alive for the check below, and the record has to reach it
    // without the installed one.
    UsageLogger::Uninstall();
    record.reset();
    EXPECT_EQ(logger->Records().size(), 1u);
}

TEST(FileUsageLogger, WritesOneEscapedJsonObjectPerLine) {
    const auto path =
        (std::filesystem::temp_directory_path() / ("usage-" + std::to_string(::getpid()) + ".log"))
            .string();
    std::filesystem::remove(path);
    {
        auto logger = CreateFileUsageLogger(path);
        auto record = logger->CreateRecord("GPU", "card \"one\"");
        record->AddValue("name", "back\\slash\nnew\tline\x01");
        record->AddValue("bad", "\xFF");
        // Dropping the handle before LogValue makes the record the first line of the file.
        record.reset();
        logger->LogValue("Probe", "mask", "15", "");
    }
    const auto lines = ReadLines(path);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        R"({"category":"GPU","name":"card \"one\"","values":[["name","back\\slash\nnew\tline\u0001"],)"
        "[\"bad\",\"\xEF\xBF\xBD\"]]}");
    EXPECT_EQ(lines[1], R"({"category":"Probe","name":"mask","value":"15","extra":""})");
}
