// The file usage logger's JSON lines.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qrvcore/config/UsageLogger.h"

using namespace qrvcore::config;

namespace {

// Each line comes back without its newline, and a file that cannot be opened gives an empty list.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(FileUsageLogger, WritesOneEscapedJsonObjectPerLine) {
    const auto path =
        (std::filesystem::temp_directory_path() / ("usage-" + std::to_string(::getpid()) + ".log"))
            .string();
    // Removes a file left under the same name, so that the count of two lines covers this run
    // alone.
    std::filesystem::remove(path);
    {
        auto logger = CreateFileUsageLogger(path);
        auto record = logger->CreateRecord("GPU", "card \"one\"");
        record->AddValue("name", "back\\slash\nnew\tline\x01");
        // The byte FF can never occur in UTF-8, so the line holds the replacement character
        // U+FFFD, bytes EF BF BD, in its place.
        record->AddValue("bad", "\xFF");
        // The record is written when this last handle goes, ahead of the value logged next.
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
