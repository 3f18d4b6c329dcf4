// Key-value files: special files, size limit, carriage returns and the home folder fallback.
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ZL/RegistryKey.h"
#include "qrvcore/debug/DebugDatabase.h"
#include "qrvcore/filesupport/KeyValueFile.h"
#include "qrvcore/filesupport/RegularFile.h"
#include "support/FileText.h"
#include "support/ScopedEnvironment.h"
#include "support/SpecialFiles.h"
#include "support/TempConfigHome.h"

namespace {

using lptest::ReadFile;
using lptest::WriteFile;

using qrvcore::debug::DebugDatabase;
namespace fs = std::filesystem;

int OpenRegistry(ZL::RegistryKey& key) {
    return key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey(), ZL::kRegistryAccessAll);
}

// One settings file as its reader and writer see it.
struct SettingsFile {
    const char* name;
    std::function<std::string()> path;
    // Reads the key "Probe"; its text, or "absent".
    std::function<std::string()> readProbeKey;
    // Stores "Probe" = 7; the writer's result (0 on success).
    std::function<int()> writeProbeKey;
};

const SettingsFile kSettingsFiles[] = {
    {"debug-database", [] { return DebugDatabase::FilePath(); },
     [] {
         DebugDatabase::Instance().Reload();
         return DebugDatabase::Instance().GetEntry("Probe", "absent");
     },
     [] {
         DebugDatabase::Instance().Reload();
         DebugDatabase::Instance().SetEntry("Probe", "7");
         const int result = DebugDatabase::Instance().Save();
         DebugDatabase::Instance().Reload();
         return result;
     }},
    {"registry", [] { return ZL::RegistryFilePath(); },
     [] {
         ZL::RegistryKey key;
         std::uint32_t value = 0;
         if (OpenRegistry(key) != 0 || key.GetUInt32Value(u"Probe", value) != 0)
             return std::string("absent");
         return std::to_string(value);
     },
     [] {
         ZL::RegistryKey key;
         return OpenRegistry(key) == 0 ? key.SetUInt32Value(u"Probe", 7) : -1;
     }},
};

class KeyValueFileTest : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("LUMENPANE_DEBUG"); }
    void TearDown() override { DebugDatabase::Instance().Reload(); }

    lptest::TempConfigHome mHome;
};

}  // namespace

// A FIFO would block the reader in open(), /dev/zero would be read until
// memory runs out, a folder cannot be read: each reads as no entries, and a
// write leaves it in place instead of replacing what could not be read.
TEST_F(KeyValueFileTest, SpecialFilesReadAsEmptyPromptlyAndAreNotReplaced) {
    for (const SettingsFile& file : kSettingsFiles) {
        for (const lptest::SpecialFileCase& special : lptest::kSpecialFileCases) {
            SCOPED_TRACE(std::string(file.name) + " is " + special.name);
            const std::string path = file.path();
            ASSERT_TRUE(lptest::MakeSpecialFile(special.kind, path));
            std::string read;
            int written = 0;
            EXPECT_TRUE(lptest::EndsWithin([&] { read = file.readProbeKey(); }, path));
            EXPECT_EQ(read, "absent");
            EXPECT_TRUE(lptest::EndsWithin([&] { written = file.writeProbeKey(); }, path));
            EXPECT_NE(written, 0);
            EXPECT_TRUE(lptest::IsSpecialFile(special.kind, path));
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    }
}

TEST_F(KeyValueFileTest, AFileOverTheLimitIsReadUpToItsLastWholeLine) {
    const std::string path = mHome.Path() + "/big";
    std::string text = "First=1\n";
    text += std::string(qrvcore::filesupport::kSettingsFileReadLimit - text.size() - 4, '#') + "\n";
    text += "Cut=2\n";
    WriteFile(path, text);
    const auto entries = qrvcore::filesupport::ReadKeyValueFile(path);
    EXPECT_EQ(entries.count("First"), 1u);
    EXPECT_EQ(entries.count("Cut"), 0u) << "the line that crosses the limit is not read";
}

// A carriage return is a line end wherever it stands, so no entry read from
// a file holds one and the next write of the file cannot be refused.
TEST_F(KeyValueFileTest, CarriageReturnsEndLinesAndNeverBlockALaterWrite) {
    struct Case {
        const char* text;
        const char* expectedKey;
        const char* expectedValue;
    };
    const Case cases[] = {
        {"Junk=a\rb\nKeep=1\n", "Junk", "a"},
        {"x=1\r2\n", "x", "1"},
        {"a=1\rb=2\rc=3", "c", "3"},
        {"w=1\r\nv=2\r\n", "v", "2"},
    };
    for (const SettingsFile& file : kSettingsFiles) {
        for (const Case& odd : cases) {
            SCOPED_TRACE(std::string(file.name) + " holding " + ::testing::PrintToString(odd.text));
            WriteFile(file.path(), odd.text);
            EXPECT_EQ(file.writeProbeKey(), 0);
            EXPECT_EQ(file.readProbeKey(), "7");
            const auto entries = qrvcore::filesupport::ReadKeyValueFile(file.path());
            const auto found = entries.find(odd.expectedKey);
            ASSERT_NE(found, entries.end());
            EXPECT_EQ(found->second, odd.expectedValue);
            EXPECT_EQ(ReadFile(file.path()).find('\r'), std::string::npos);
        }
    }
}

TEST_F(KeyValueFileTest, WithoutHomeAndConfigHomeTheAccountsHomeIsUsed) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string expected = std::string(account->pw_dir) + "/.config/Halvard/Reelwright Home";
    const lptest::ScopedEnvironment keepHome("HOME", "");
    const lptest::ScopedEnvironment keepConfigHome("XDG_CONFIG_HOME", "");
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(qrvcore::filesupport::UserSettingsFolder(), expected);
    ::setenv("HOME", "relative/home", 1);
    EXPECT_EQ(qrvcore::filesupport::UserSettingsFolder(), expected)
        << "a HOME that is no absolute path is not used";
}
