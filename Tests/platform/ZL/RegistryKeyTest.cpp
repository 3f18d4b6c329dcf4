// Registry keys kept in the suite settings folder: persistence, access and concurrent writers.
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ZL/RegistryKey.h"
#include "ZL/Strings.h"
#include "support/ChildRole.h"
#include "support/FileText.h"
#include "support/TempConfigHome.h"

namespace {

using lptest::ReadFile;
using lptest::WriteFile;

// Tests registry keys whose values live as name=value lines in one text file under a temporary
// settings folder. The helpers open the base key, write numbered values and read them back through
// a separate key, so what is checked comes from storage and not from the writer. Further tests
// cover malformed lines, refused keys and read-only access. The last ones write from several
// threads and processes at once, or kill a writer halfway, by running the disabled child tests at
// the end in a new process.
int OpenBase(ZL::RegistryKey& key, int access = ZL::kRegistryAccessAll) {
    return key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey(), access);
}

// Writes count values named <prefix>0, <prefix>1, ... with value i * 3.
void WriteValues(const std::string& prefix, int count) {
    // Every call opens its own key, so concurrent writers share the file but no key object.
    ZL::RegistryKey key;
    ASSERT_EQ(OpenBase(key), 0);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(key.SetUInt32Value(ZL::MakeString(prefix + std::to_string(i)),
                                     static_cast<std::uint32_t>(i * 3)),
                  0);
}

// Expects what WriteValues stores for the same prefix and count: 0, 3, 6 and so on. A failed
// ASSERT leaves only this helper, and the calling test carries on.
void ExpectValues(const std::string& prefix, int count) {
    ZL::RegistryKey key;
    ASSERT_EQ(OpenBase(key, ZL::kRegistryAccessRead), 0);
    for (int i = 0; i < count; ++i) {
        std::uint32_t value = 0;
        ASSERT_EQ(key.GetUInt32Value(ZL::MakeString(prefix + std::to_string(i)), value), 0)
            << prefix << i;
        EXPECT_EQ(value, static_cast<std::uint32_t>(i * 3)) << prefix << i;
    }
}

// Counts the files in the same folder whose names start with the file's own name and ".tmp.", such
// as "registry.tmp." followed by any ending.
std::size_t TemporaryFilesBeside(const std::string& path) {
    std::size_t found = 0;
    const auto name = std::filesystem::path(path).filename().string() + ".tmp.";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().compare(0, name.size(), name) == 0) ++found;
    return found;
}

class RegistryKeyTest : public ::testing::Test {
protected:
    // A new settings folder for each test, so the registry file does not exist until a test writes
    // it.
    lptest::TempConfigHome mHome;
};

}  // namespace

TEST_F(RegistryKeyTest, ValuesPersistInTheSuiteSettingsFolder) {
    EXPECT_EQ(ZL::RegistryFilePath(), mHome.SettingsFolder() + "/registry");
    {
        ZL::RegistryKey key;
        ASSERT_EQ(OpenBase(key), 0);
        EXPECT_EQ(key.SetUInt32Value(u"ShowDriverUpdateMsg", 1), 0);
        EXPECT_EQ(key.SetUInt32Value(u"DriverUpdateMsgCount", 4294967295u), 0);
        EXPECT_EQ(key.SetUInt32Value(u"ShowDriverUpdateMsg", 0), 0);
    }
    // Setting a name twice leaves one line with the later value, and the lines come out in name
    // order, not in the order of writing.
    EXPECT_EQ(ReadFile(ZL::RegistryFilePath()),
              "DriverUpdateMsgCount=4294967295\nShowDriverUpdateMsg=0\n");
    ZL::RegistryKey reader;
    ASSERT_EQ(OpenBase(reader, ZL::kRegistryAccessRead), 0);
    std::uint32_t value = 7;
    EXPECT_EQ(reader.GetUInt32Value(u"DriverUpdateMsgCount", value), 0);
    EXPECT_EQ(value, 4294967295u);
    EXPECT_NE(reader.GetUInt32Value(u"Missing", value), 0);
    EXPECT_EQ(value, 4294967295u) << "a failed read leaves the output alone";
}

TEST_F(RegistryKeyTest, MalformedLinesAndValuesAreSkipped) {
    // The rejected numbers include 4294967296, one more than 32 bits can hold, and "12x", which
    // must not be read as 12.
    WriteFile(ZL::RegistryFilePath(),
              "garbage "
              "line\n=5\nGood=12\nWord=abc\nNegative=-1\nTooBig=4294967296\nTrailing=12x\nEmpty=\n"
              "\x01\x02\xFF\nAlsoGood = 0042 \n");
    ZL::RegistryKey key;
    ASSERT_EQ(OpenBase(key), 0);
    std::uint32_t value = 99;
    for (const char16_t* bad :
         {u"Word", u"Negative", u"TooBig", u"Trailing", u"Empty", u"garbage line"}) {
        EXPECT_NE(key.GetUInt32Value(bad, value), 0) << ZL::MakeStdString(std::u16string(bad));
        EXPECT_EQ(value, 99u);
    }
    EXPECT_EQ(key.GetUInt32Value(u"Good", value), 0);
    EXPECT_EQ(value, 12u);
    EXPECT_EQ(key.GetUInt32Value(u"AlsoGood", value), 0);
    // Blanks around the name and value are dropped and the digits are read as decimal; an octal
    // reading of 0042 would give 34.
    EXPECT_EQ(value, 42u);
    // Writing keeps the readable entries and drops the unreadable lines.
    EXPECT_EQ(key.SetUInt32Value(u"New", 1), 0);
    EXPECT_EQ(key.GetUInt32Value(u"Good", value), 0);
    EXPECT_EQ(value, 12u);
}

TEST_F(RegistryKeyTest, OpenAcceptsOnlyTheBaseKeyAndKeysBelowIt) {
    ZL::RegistryKey key;
    EXPECT_NE(key.Open(0, ZL::GetRegistryBaseKey(), ZL::kRegistryAccessAll), 0);
    EXPECT_NE(key.Open(ZL::kRegistryRootCurrentUser, u"Software/Elsewhere", ZL::kRegistryAccessAll),
              0);
    // The name begins with the base key's name but has no separator after it, so it is a different
    // key and not one below.
    EXPECT_NE(key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey() + u"Suffix",
                       ZL::kRegistryAccessAll),
              0);
    EXPECT_FALSE(key.IsOpen());

    // Backslashes separate keys and a trailing one is ignored. The part below the base becomes a
    // prefix in the file, as in "Lumenpane/Count".
    ASSERT_EQ(key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey() + u"\\Lumenpane\\",
                       ZL::kRegistryAccessAll),
              0);
    EXPECT_EQ(key.SetUInt32Value(u"Count", 5), 0);
    EXPECT_EQ(ReadFile(ZL::RegistryFilePath()), "Lumenpane/Count=5\n");
    ZL::RegistryKey base;
    ASSERT_EQ(OpenBase(base), 0);
    std::uint32_t value = 0;
    EXPECT_NE(base.GetUInt32Value(u"Count", value), 0) << "sub-key values stay in their key";
}

TEST_F(RegistryKeyTest, ReadAccessCannotWriteAndAClosedKeyDoesNothing) {
    ZL::RegistryKey key;
    ASSERT_EQ(OpenBase(key, ZL::kRegistryAccessRead), 0);
    EXPECT_NE(key.SetUInt32Value(u"Value", 1), 0);
    // Neither opening for reading nor the refused write may create the file.
    EXPECT_FALSE(std::filesystem::exists(ZL::RegistryFilePath()));
    key.Close();
    std::uint32_t value = 0;
    EXPECT_NE(key.GetUInt32Value(u"Value", value), 0);
}

TEST_F(RegistryKeyTest, ConcurrentWritersOnThreadsLoseNoValue) {
    // Setting a value rewrites the shared file, so two writers starting from the same old content
    // would lose an entry. All 150 values must survive.
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t)
        writers.emplace_back([t] { WriteValues("Thread" + std::to_string(t) + "_", 25); });
    for (auto& writer : writers) writer.join();
    for (int t = 0; t < 6; ++t) ExpectValues("Thread" + std::to_string(t) + "_", 25);
}

TEST_F(RegistryKeyTest, ConcurrentWritersInSeveralProcessesLoseNoValue) {
    // Sized in advance so that each thread fills its own element and the vector never moves.
    std::vector<lpsys::ChildOutcome> outcomes(2);
    std::vector<std::thread> children;
    for (int c = 0; c < 2; ++c)
        children.emplace_back([c, &outcomes] {
            outcomes[c] =
                lptest::RunChildRole("WriteRegistryValues", "Child" + std::to_string(c) + "_");
        });
    // Runs while the children are still writing, so up to three processes compete for the file.
    WriteValues("Parent_", 40);
    for (auto& child : children) child.join();
    for (const auto& outcome : outcomes) {
        EXPECT_EQ(outcome.state, lpsys::ChildState::kExited);
        EXPECT_EQ(outcome.exitCode, 0u);
    }
    ExpectValues("Parent_", 40);
    ExpectValues("Child0_", 40);
    ExpectValues("Child1_", 40);
}

TEST_F(RegistryKeyTest, WriterKilledMidWriteLeavesTheOldFile) {
    WriteValues("Old_", 60);
    const std::string before = ReadFile(ZL::RegistryFilePath());
    // The child may write only 256 bytes to a file, so the registry has to be clearly larger for
    // the rewrite to hit that limit.
    ASSERT_GT(before.size(), 512u);

    const auto outcome = lptest::RunChildRole("DieWhileWritingRegistry", "");
    ASSERT_EQ(outcome.state, lpsys::ChildState::kSignalled);
    EXPECT_EQ(ReadFile(ZL::RegistryFilePath()), before);
    // New content goes to a temporary file beside the registry, which is why the old file is
    // intact. The dead child cannot remove its leftover.
    EXPECT_EQ(TemporaryFilesBeside(ZL::RegistryFilePath()), 1u)
        << "the child should have died mid-write";

    ExpectValues("Old_", 60);
    // Writing must still work after a writer has died, both past its leftover file and past any
    // lock it held.
    WriteValues("After_", 2);
    ExpectValues("After_", 2);
    ExpectValues("Old_", 60);
}

// Child: writes 40 values under the prefix it is given.
TEST(DISABLED_ChildRole, WriteRegistryValues) {
    lptest::SilenceChildOutput();
    WriteValues(lptest::ChildArgument(), 40);
}

// Child: sets a file-size limit below the registry's size, so the kernel
// kills it (SIGXFSZ) while it writes the replacement file.
TEST(DISABLED_ChildRole, DieWhileWritingRegistry) {
    lptest::SilenceChildOutput();
    // Both the soft and the hard limit are 256 bytes. They apply to this process alone, so the
    // parent can go on writing.
    struct rlimit limit = {256, 256};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    ZL::RegistryKey key;
    ASSERT_EQ(OpenBase(key), 0);
    // Adding one value writes out the old entries as well, which takes the new file over the
    // limit.
    key.SetUInt32Value(u"New", 1);
    ADD_FAILURE() << "the write should not have survived the file-size limit";
}
