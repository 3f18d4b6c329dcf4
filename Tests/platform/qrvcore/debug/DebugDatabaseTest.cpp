// The debug database: its file, environment overrides, switches and saving.
#include <sys/resource.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "qrvcore/debug/DebugDatabase.h"
#include "support/ChildRole.h"
#include "support/FileText.h"
#include "support/TempConfigHome.h"

using qrvcore::debug::DebugDatabase;

namespace {

using lptest::ReadFile;
using lptest::WriteFile;

// Finds files whose names start with the given file's name and ".tmp.", whatever follows. The
// folder has to exist, since the directory iterator throws otherwise.
std::vector<std::string> TemporaryFilesBeside(const std::string& path) {
    std::vector<std::string> found;
    const auto name = std::filesystem::path(path).filename().string() + ".tmp.";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().compare(0, name.size(), name) == 0)
            found.push_back(entry.path());
    return found;
}

// Every test starts from a fresh settings folder and no environment entries.
class DebugDatabaseTest : public ::testing::Test {
protected:
    // The members are built before SetUp runs, so the reload already looks in this test's own
    // folder. It is needed because the database is a single object shared by all tests of the
    // process.
    void SetUp() override {
        ::unsetenv("LUMENPANE_DEBUG");
        DebugDatabase::Instance().Reload();
    }
    // Runs while mHome still exists, so the shared database does not keep this test's environment
    // entries for the next one.
    void TearDown() override {
        ::unsetenv("LUMENPANE_DEBUG");
        DebugDatabase::Instance().Reload();
    }

    // Declared before mDatabase so that the temporary folder is in place when Instance() is
    // called, which may be the first call in the process.
    lptest::TempConfigHome mHome;
    DebugDatabase& mDatabase = DebugDatabase::Instance();
};

}  // namespace

TEST_F(DebugDatabaseTest, FileLivesInTheSuiteSettingsFolder) {
    EXPECT_EQ(DebugDatabase::FilePath(), mHome.SettingsFolder() + "/debug-database");
}

TEST_F(DebugDatabaseTest, ReadsTheFileSkippingMalformedLines) {
    // Lines without an equals sign or without a key are skipped and reading goes on after them.
    // The last line has no newline and still counts, so LP.Twice ends as "second".
    WriteFile(DebugDatabase::FilePath(),
              "LP.ForceCPUOnly=true\n"
              "no equals sign here\n"
              "=value without key\n"
              "# LP.Commented=true\n"
              "  LP.Spaced  =  some text  \r\n"
              "LP.Empty=\n"
              "\xFF\xFE garbage\n"
              "LP.Twice=first\n"
              "LP.Twice=second");
    mDatabase.Reload();
    EXPECT_EQ(mDatabase.GetEntry("LP.ForceCPUOnly", "d"), "true");
    // The carriage return belongs to the line end and is dropped, but the two blanks on either
    // side of the text stay.
    EXPECT_EQ(mDatabase.GetEntry("LP.Spaced", "d"), "  some text  ")
        << "keys are trimmed, values kept";
    EXPECT_EQ(mDatabase.GetEntry("LP.Empty", "d"), "");
    EXPECT_EQ(mDatabase.GetEntry("LP.Twice", "d"), "second");
    // Looks for the commented line under its literal key, to show that it was not stored as an
    // ordinary entry.
    EXPECT_EQ(mDatabase.GetEntry("# LP.Commented", "d"), "d");
    EXPECT_EQ(mDatabase.GetEntry("LP.Missing", "fallback"), "fallback");
}

TEST_F(DebugDatabaseTest, EnvironmentWinsOverFileAndProcessEntriesWinOverBoth) {
    WriteFile(DebugDatabase::FilePath(), "A=file\nB=file\nC=file\n");
    ::setenv("LUMENPANE_DEBUG", "B=env;C=env;;junk;D=env", 1);
    // Environment entries are split at semicolons; the empty piece and "junk" are skipped, and D
    // after them is still read.
    mDatabase.Reload();
    mDatabase.SetEntry("C", "process");
    EXPECT_EQ(mDatabase.GetEntry("A", ""), "file");
    EXPECT_EQ(mDatabase.GetEntry("B", ""), "env");
    EXPECT_EQ(mDatabase.GetEntry("C", ""), "process");
    EXPECT_EQ(mDatabase.GetEntry("D", ""), "env");
    // Takes away the process entry alone. C has a value in all three places, so the lookup falls
    // back from "process" to "env", not to "file".
    mDatabase.RemoveEntry("C");
    EXPECT_EQ(mDatabase.GetEntry("C", ""), "env");
}

TEST_F(DebugDatabaseTest, SwitchIsOnOnlyWhenItsTextIsExactlyTrue) {
    struct Case {
        const char* text;
        bool on;
    };
    // The text is compared as it stands: other capitals, a blank on either side, an extra letter
    // or a 1 all leave the switch off.
    const Case cases[] = {{"true", true},   {"TRUE", false}, {"True", false},  {"1", false},
                          {"yes", false},   {"", false},     {"true ", false}, {"truex", false},
                          {" true", false}, {"false", false}};
    for (const auto& c : cases) {
        mDatabase.SetEntry("LP.Switch", c.text);
        EXPECT_EQ(mDatabase.IsSet("LP.Switch"), c.on) << '"' << c.text << '"';
    }
    mDatabase.RemoveEntry("LP.Switch");
    EXPECT_FALSE(mDatabase.IsSet("LP.Switch"));
}

TEST_F(DebugDatabaseTest, SwitchesFromTheFileAndTheEnvironmentAreOnOnlyWhenExactlyTrue) {
    // LP.FileExact is on because its carriage return is part of the line end. The blanks and the
    // tab in the other lines belong to the values, so those switches stay off.
    WriteFile(DebugDatabase::FilePath(),
              "LP.FileExact=true\r\n"
              "LP.FileLeading= true\n"
              "LP.FileTrailing=true \n"
              "LP.FileTab=true\t\n"
              "LP.FileSpacedKey = true\n");
    ::setenv("LUMENPANE_DEBUG", "LP.EnvExact=true;LP.EnvTrailing=true ;LP.EnvLeading= true", 1);
    mDatabase.Reload();
    EXPECT_TRUE(mDatabase.IsSet("LP.FileExact"));
    EXPECT_TRUE(mDatabase.IsSet("LP.EnvExact"));
    for (const char* key : {"LP.FileLeading", "LP.FileTrailing", "LP.FileTab", "LP.FileSpacedKey",
                            "LP.EnvTrailing", "LP.EnvLeading"})
        EXPECT_FALSE(mDatabase.IsSet(key)) << key << " = \"" << mDatabase.GetEntry(key, "") << '"';
    // The blank before the equals sign goes with the key and is trimmed; the one after it stays in
    // the value.
    EXPECT_EQ(mDatabase.GetEntry("LP.FileSpacedKey", ""), " true");

    // Blanks in a value survive a save and reload unchanged.
    mDatabase.SetEntry("LP.Padded", " padded ");
    ASSERT_EQ(mDatabase.Save(), 0);
    mDatabase.Reload();
    EXPECT_EQ(mDatabase.GetEntry("LP.Padded", ""), " padded ");
}

TEST_F(DebugDatabaseTest, SaveMergesIntoTheFileAndReloadReadsItBack) {
    WriteFile(DebugDatabase::FilePath(), "Kept=1\nChanged=old\n");
    mDatabase.Reload();
    mDatabase.SetEntry("Changed", "new");
    mDatabase.SetEntry("Added", "true");
    ASSERT_EQ(mDatabase.Save(), 0);
    // Compares the whole file: Changed is replaced, Kept is carried over and Added joins them,
    // with the lines sorted by key.
    EXPECT_EQ(ReadFile(DebugDatabase::FilePath()), "Added=true\nChanged=new\nKept=1\n");
    // Saving goes through a temporary file beside the real one, and none may remain after a save
    // that worked.
    EXPECT_TRUE(TemporaryFilesBeside(DebugDatabase::FilePath()).empty());

    mDatabase.Reload();
    EXPECT_TRUE(mDatabase.IsSet("Added"));
    EXPECT_EQ(mDatabase.GetEntry("Changed", ""), "new");
}

TEST_F(DebugDatabaseTest, SaveRefusesEntriesThatCannotBeReadBackAndKeepsTheFile) {
    WriteFile(DebugDatabase::FilePath(), "Kept=1\n");
    mDatabase.Reload();
    // Written out, this would read back as Broken=two followed by a line without an equals sign,
    // so the save has to fail.
    mDatabase.SetEntry("Broken", "two\nlines");
    EXPECT_LT(mDatabase.Save(), 0);
    // A refused save must leave the old content whole, not cut short or partly replaced.
    EXPECT_EQ(ReadFile(DebugDatabase::FilePath()), "Kept=1\n");
}

TEST_F(DebugDatabaseTest, WriterKilledMidWriteLeavesTheOldFile) {
    const std::string before = "LP.ForceCPUOnly=true\n";
    WriteFile(DebugDatabase::FilePath(), before);

    // The writer runs as a process of its own, because it is killed by a signal that would end
    // this test as well.
    const auto outcome = lptest::RunChildRole("DieWhileSavingDebugDatabase", "");
    ASSERT_EQ(outcome.state, lpsys::ChildState::kSignalled);

    // The new text goes to the temporary file first, so a death during writing does not touch the
    // real one.
    EXPECT_EQ(ReadFile(DebugDatabase::FilePath()), before);
    const auto leftovers = TemporaryFilesBeside(DebugDatabase::FilePath());
    ASSERT_EQ(leftovers.size(), 1u)
        << "the child should have died with its temporary file half written";
    // A size above zero proves that the child died during the write and not before it began.
    EXPECT_GT(std::filesystem::file_size(leftovers[0]), 0u);

    mDatabase.Reload();
    EXPECT_TRUE(mDatabase.IsSet("LP.ForceCPUOnly"));
    // The half-written entry must not show up: the leftover file is not read as settings.
    EXPECT_EQ(mDatabase.GetEntry("Big", "absent"), "absent");
    // The stale temporary file does not get in the way of the next save.
    mDatabase.SetEntry("After", "crash");
    EXPECT_EQ(mDatabase.Save(), 0);
    EXPECT_EQ(ReadFile(DebugDatabase::FilePath()), "After=crash\nLP.ForceCPUOnly=true\n");
}

namespace {

// A host object (or a worker thread the process never joins) that reads a
// switch while the process exits, after the database's own statics.
struct ReadsSwitchAtExit {
    // Runs during exit, when a failed test check could no longer be reported. A wrong value
    // therefore ends the process at once with code 3, which the parent tells apart from 0.
    ~ReadsSwitchAtExit() {
        if (!DebugDatabase::Instance().IsSet("LP.AtExit")) ::_exit(3);
    }
};

}  // namespace

// Freed memory is filled with a pattern in the child (no per-thread cache,
// perturbed frees), so a read of a destroyed database fails there.
TEST_F(DebugDatabaseTest, SwitchesCanBeReadWhileTheProcessExits) {
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    ::setenv("MALLOC_PERTURB_", "165", 1);
    const auto outcome = lptest::RunChildRole("ReadSwitchAtExit", "");
    ::unsetenv("GLIBC_TUNABLES");
    ::unsetenv("MALLOC_PERTURB_");
    EXPECT_EQ(outcome.state, lpsys::ChildState::kExited);
    // Code 3 would mean that the destructor in the child read something other than "true".
    EXPECT_EQ(outcome.exitCode, 0u);
}

TEST(DISABLED_ChildRole, ReadSwitchAtExit) {
    lptest::SilenceChildOutput();
    // Has to come before the first use of the database in this process. Statics are destroyed in
    // reverse order of construction, so this destructor then runs after those of statics created
    // by the calls below.
    static ReadsSwitchAtExit reader;
    DebugDatabase::Instance().SetEntry("LP.AtExit", "true");
    for (int i = 0; i < 8; ++i)
        DebugDatabase::Instance().SetEntry("LP.Filler" + std::to_string(i), "x");
}

// Child: saves an entry larger than the file-size limit it sets itself, so
// the kernel kills it (SIGXFSZ) in the middle of writing.
TEST(DISABLED_ChildRole, DieWhileSavingDebugDatabase) {
    lptest::SilenceChildOutput();
    // Both the soft and the hard limit are 64 bytes, while the entry takes "Big=" plus 4096
    // characters. The first bytes fit and a later write brings the signal. The limit holds for the
    // whole process, which is why this runs in a child.
    struct rlimit limit = {64, 64};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    auto& database = DebugDatabase::Instance();
    database.Reload();
    database.SetEntry("Big", std::string(4096, 'x'));
    database.Save();
    ADD_FAILURE() << "the save should not have survived the file-size limit";
}
