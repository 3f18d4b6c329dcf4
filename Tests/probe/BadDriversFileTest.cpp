// The bad-drivers file: its place, creation with the built-in list, matching and damaged files.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "probe/BadDriversFile.h"
#include "support/ScratchFolder.h"
#include "support/SpecialFiles.h"

namespace LP {
namespace {

namespace fs = std::filesystem;

// Drives the bad-drivers list through real files: a test writes bytes, asks whether a card is
// listed, then checks the answer and what is left on disk. LUMENPANE_COMMON_APPDATA steers every
// path, so it must point into the scratch folder before the first call. A line holds vendor,
// renderer, enabled, version, GLSL version, a has-number flag and a number, separated by '#'. A
// list that is missing or yields no entry is replaced by one blank, disabled entry, while one that
// can't be read stays as it is. The closing tests need no files and work on text and card
// descriptions alone.
const char* const kBuiltInFileText = "##FALSE###FALSE#0\n";

// Sets enabled because a disabled entry never matches; hasNumber and number keep their defaults,
// false and 0.
CardDescription Card(std::u16string vendor, std::u16string renderer, std::u16string version,
                     std::u16string glslVersion) {
    CardDescription card;
    card.vendor = std::move(vendor);
    card.renderer = std::move(renderer);
    card.enabled = true;
    card.version = std::move(version);
    card.glslVersion = std::move(glslVersion);
    return card;
}

// The card most lookups ask about. kMesaLine is the same card in file form, so the two must change
// together or the exact match fails.
CardDescription MesaCard() {
    return Card(u"Mesa", u"llvmpipe (LLVM 15.0.6, 256 bits)",
                u"4.5 (Compatibility Profile) Mesa 22.3.6", u"4.50");
}

// Carries no line end, so that a test can append "\n", "\r\n" or further fields itself.
const char* const kMesaLine =
    "Mesa#llvmpipe (LLVM 15.0.6, 256 bits)#TRUE#4.5 (Compatibility Profile) Mesa "
    "22.3.6#4.50#FALSE#0";

// Compares field by field so that a failure names the field. The number is checked even when
// hasNumber is false, since the parser fills the two independently.
void ExpectSameEntry(const CardDescription& actual, const CardDescription& expected) {
    EXPECT_EQ(actual.vendor, expected.vendor);
    EXPECT_EQ(actual.renderer, expected.renderer);
    EXPECT_EQ(actual.enabled, expected.enabled);
    EXPECT_EQ(actual.version, expected.version);
    EXPECT_EQ(actual.glslVersion, expected.glslVersion);
    EXPECT_EQ(actual.hasNumber, expected.hasNumber);
    EXPECT_EQ(actual.number, expected.number);
}

class BadDriversFileTest : public ::testing::Test {
protected:
    // The old value is copied into a string before UseAppData runs, because setenv may invalidate
    // the pointer getenv returned.
    void SetUp() override {
        const char* previous = std::getenv("LUMENPANE_COMMON_APPDATA");
        if (previous) mPreviousAppData = previous;
        UseAppData(mRoot);
    }

    // Tells a variable that was unset from one that was set but empty: only the former is removed
    // again.
    void TearDown() override {
        if (mPreviousAppData) {
            setenv("LUMENPANE_COMMON_APPDATA", mPreviousAppData->c_str(), 1);
        } else {
            unsetenv("LUMENPANE_COMMON_APPDATA");
        }
    }

    static void UseAppData(const fs::path& folder) {
        setenv("LUMENPANE_COMMON_APPDATA", folder.c_str(), 1);
    }

    fs::path Folder() const { return mRoot / "Halvard" / "Reelwright Home"; }
    fs::path FilePath() const { return Folder() / "BadDrivers.txt"; }

    // Creates the folder first, since a test may write before any lookup has made it. Binary mode
    // keeps carriage returns and zero bytes as given, opening truncates what an earlier case left,
    // and the temporary stream closes at the end of the statement, so the bytes are in the file
    // before the next call.
    void WriteListFile(const std::string& bytes) const {
        fs::create_directories(Folder());
        std::ofstream(FilePath(), std::ios::binary) << bytes;
    }

    // Gives an empty string when the file can't be opened, so a missing file and an empty one look
    // alike here.
    std::string ListFileText() const {
        std::ifstream in(FilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Must stay above mRoot, which is initialised from it; members are built in the order they are
    // declared.
    lptest::ScratchFolder mScratch{"lp-bad-drivers"};
    const fs::path mRoot = mScratch.Path();
    std::optional<std::string> mPreviousAppData;
};

TEST_F(BadDriversFileTest, PathIsInTheSuiteFolderWhichIsCreated) {
    std::u16string file;
    std::u16string folder;
    ASSERT_TRUE(GetBadDriversFilePath(file, folder));
    // The returned folder ends with a slash, so the file path is the plain concatenation of folder
    // and name.
    EXPECT_EQ(folder, (mRoot / "Halvard" / "Reelwright Home").u16string() + u"/");
    EXPECT_EQ(file, folder + u"BadDrivers.txt");
    EXPECT_TRUE(fs::is_directory(Folder()));
}

TEST_F(BadDriversFileTest, UncreatableFolderMeansNoPathAndNoBlackListing) {
    // A regular file used as the application data folder makes it impossible to create any folder
    // below it.
    const fs::path blocker = mRoot / "not-a-folder";
    std::ofstream(blocker) << "x";
    UseAppData(blocker);

    // Filled beforehand to show that a failed call clears both strings instead of leaving old
    // paths in them.
    std::u16string file = u"stale";
    std::u16string folder = u"stale";
    EXPECT_FALSE(GetBadDriversFilePath(file, folder));
    EXPECT_TRUE(file.empty());
    EXPECT_TRUE(folder.empty());
    std::vector<CardDescription> list;
    EXPECT_FALSE(ReadBadDriversFile(list));
    EXPECT_FALSE(CreateBadDriversFile(list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
}

TEST_F(BadDriversFileTest, MissingFileIsCreatedWithTheBuiltInList) {
    // This one call does two things: it answers "not listed" and, finding no file, writes the
    // built-in list.
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
    EXPECT_EQ(ListFileText(), kBuiltInFileText);

    std::vector<CardDescription> list;
    ASSERT_TRUE(ReadBadDriversFile(list));
    ASSERT_EQ(list.size(), 1u);
    // Reading "##FALSE###FALSE#0" gives blank strings, two false flags and 0, which is exactly a
    // default CardDescription.
    ExpectSameEntry(list[0], CardDescription());
}

TEST_F(BadDriversFileTest, CreateReplacesTheFileAndAppendsTheBuiltInEntry) {
    WriteListFile(std::string(kMesaLine) + "\nmore text that must go\n");
    // The list passed in is not what gets written: the file receives the built-in line alone,
    // while the list keeps its own entry at index 0 and gains the built-in one at index 1.
    std::vector<CardDescription> list = {MesaCard()};
    ASSERT_TRUE(CreateBadDriversFile(list));
    EXPECT_EQ(ListFileText(), kBuiltInFileText);
    ASSERT_EQ(list.size(), 2u);
    ExpectSameEntry(list[1], CardDescription());
}

TEST_F(BadDriversFileTest, OnlyAnExactEnabledEntryMatches) {
    // A card with a number also needs the entry's number to be equal: 7 matches 7 but not the 0 in
    // kMesaLine. The entry's own flag doesn't matter, as the matching line says FALSE before its
    // 7.
    CardDescription numbered = MesaCard();
    numbered.hasNumber = true;
    numbered.number = 7;
    // Three-field lines leave both versions empty, and empty is compared like any other text
    // rather than as a wildcard, so only a card without versions can match them.
    const CardDescription unversioned = Card(u"Mesa", u"llvmpipe", u"", u"");
    struct Case {
        const char* name;
        std::string file;
        CardDescription card;
        bool listed;
    };
    // With "\r\n" line ends the carriage return joins the last field. After the number it leaves
    // the match intact, but in the GLSL field it makes the text "\r", which differs from the
    // card's empty version. Empty lines between entries are skipped, whereas one at the very start
    // hides everything after it.
    const std::vector<Case> cases = {
        {"exact", std::string(kMesaLine) + "\n", MesaCard(), true},
        {"disabled",
         "Mesa#llvmpipe (LLVM 15.0.6, 256 bits)#FALSE#4.5 (Compatibility Profile) Mesa "
         "22.3.6#4.50#FALSE#0\n",
         MesaCard(), false},
        {"enabled in lower case",
         "Mesa#llvmpipe (LLVM 15.0.6, 256 bits)#true#4.5 (Compatibility Profile) Mesa "
         "22.3.6#4.50#FALSE#0\n",
         MesaCard(), false},
        {"one letter's case",
         "mesa#llvmpipe (LLVM 15.0.6, 256 bits)#TRUE#4.5 (Compatibility Profile) Mesa "
         "22.3.6#4.50#FALSE#0\n",
         MesaCard(), false},
        {"renderer prefix only",
         "Mesa#llvmpipe#TRUE#4.5 (Compatibility Profile) Mesa 22.3.6#4.50#FALSE#0\n", MesaCard(),
         false},
        {"other GLSL version",
         "Mesa#llvmpipe (LLVM 15.0.6, 256 bits)#TRUE#4.5 (Compatibility Profile) Mesa "
         "22.3.6#4.60#FALSE#0\n",
         MesaCard(), false},
        {"three fields, versioned card", "Mesa#llvmpipe#TRUE\n",
         Card(u"Mesa", u"llvmpipe", u"4.5", u""), false},
        {"three fields, unversioned card", "Mesa#llvmpipe#TRUE\n", unversioned, true},
        {"no line end", "Mesa#llvmpipe#TRUE", unversioned, true},
        {"fields past the seventh", std::string(kMesaLine) + "#extra#more\n", MesaCard(), true},
        {"carriage return in the number field", std::string(kMesaLine) + "\r\n", MesaCard(), true},
        {"carriage return in the GLSL field", "Mesa#llvmpipe#TRUE##\r\n", unversioned, false},
        {"later entry after empty lines",
         "A#B#TRUE#1#2#FALSE#0\n\n\n" + std::string(kMesaLine) + "\n", MesaCard(), true},
        {"number on a card that has one",
         "Mesa#llvmpipe (LLVM 15.0.6, 256 bits)#TRUE#4.5 (Compatibility Profile) Mesa "
         "22.3.6#4.50#FALSE#7\n",
         numbered, true},
        {"other number on a card that has one", std::string(kMesaLine) + "\n", numbered, false},
        {"empty vendor", "#llvmpipe#TRUE\n", Card(u"", u"llvmpipe", u"", u""), false},
        {"empty renderer", "Mesa##TRUE\n", Card(u"Mesa", u"", u"", u""), false},
        {"file begins with an empty line", "\n" + std::string(kMesaLine) + "\n", MesaCard(), false},
    };
    // The answer has to follow each rewritten file, so this loop also shows that entries aren't
    // kept from one lookup to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteListFile(c.file);
        EXPECT_EQ(IsBadDriverPresent(c.card), c.listed);
    }
}

TEST_F(BadDriversFileTest, FileThatBeginsWithAnEmptyLineIsReplacedByTheBuiltInList) {
    WriteListFile("\n" + std::string(kMesaLine) + "\n");
    std::vector<CardDescription> list;
    // An empty first line ends the reading with no entries, even though a valid match follows. The
    // lookup then treats the list like a missing one and overwrites it.
    EXPECT_FALSE(ReadBadDriversFile(list));
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
    EXPECT_EQ(ListFileText(), kBuiltInFileText);
}

TEST_F(BadDriversFileTest, FileWithEntriesIsLeftAlone) {
    // One entry is enough to keep the file, even a disabled one for another card: replacement
    // depends on finding no entries, not on finding no match.
    const std::string text = "A#B#FALSE#1#2#FALSE#0\n";
    WriteListFile(text);
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
    EXPECT_EQ(ListFileText(), text);
}

TEST_F(BadDriversFileTest, ReadingIsCappedAtTheLimitWithoutACutEntry) {
    // Pads the file to at least three times the limit. The matching line comes first, so it is
    // read before the cap is reached.
    const std::string filler(200, 'x');
    std::string early = std::string(kMesaLine) + "\n";
    while (early.size() < 3 * kBadDriversFileReadLimit) early += filler + "\n";
    WriteListFile(early);
    EXPECT_TRUE(IsBadDriverPresent(MesaCard()));

    // The limit falls inside the matching line: the cut line is dropped.
    std::string late(kBadDriversFileReadLimit - 10, 'x');
    // The x line and its line end use all but 9 bytes of the limit, so only "Mesa#llvm" of the
    // matching line fits. Kept as an entry, that fragment would carry a wrong renderer.
    late += "\n" + std::string(kMesaLine) + "\n";
    WriteListFile(late);
    std::vector<CardDescription> list;
    ASSERT_TRUE(ReadBadDriversFile(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].vendor, std::u16string(kBadDriversFileReadLimit - 10, u'x'));
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
}

TEST_F(BadDriversFileTest, HugeFileWithoutLineEndReadsAsEmptyAndIsReplaced) {
    // The whole capped text is a single cut line, so dropping it leaves no entries and the
    // built-in list takes the file's place.
    WriteListFile(std::string(2 * kBadDriversFileReadLimit, 'M'));
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
    EXPECT_EQ(ListFileText(), kBuiltInFileText);
}

TEST_F(BadDriversFileTest, BinaryFilesAreReadWithoutHarm) {
    // The fixed seed repeats the same bytes on every run, so a failing round can be reproduced.
    // Sizes grow from 1 byte to 18944.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(1 + round * 997, '\0');
        for (char& b : bytes) b = static_cast<char>(byte(random));
        WriteListFile(bytes);
        std::vector<CardDescription> list;
        // The result is ignored because random bytes may or may not form entries; what counts is
        // that the call returns.
        ReadBadDriversFile(list);
        EXPECT_FALSE(IsBadDriverPresent(MesaCard())) << "round " << round;
    }
}

TEST_F(BadDriversFileTest, TextStopsAtAZeroByte) {
    // The zero byte is added as a string of its own, since inside a literal it would end the text
    // and the line after it would never reach the file.
    WriteListFile(std::string(kMesaLine) + "\n" + std::string(1, '\0') + "A#B#TRUE\n");
    std::vector<CardDescription> list;
    ASSERT_TRUE(ReadBadDriversFile(list));
    ASSERT_EQ(list.size(), 1u);
    ExpectSameEntry(list[0], MesaCard());
}

// A folder can be opened neither as a list to read nor as a file to write, so both calls report
// failure and the lookup falls back to "not listed".
TEST_F(BadDriversFileTest, UnreadableListAnswersNotListed) {
    fs::create_directories(FilePath());  // a folder where the file should be
    std::vector<CardDescription> list;
    EXPECT_FALSE(ReadBadDriversFile(list));
    EXPECT_FALSE(CreateBadDriversFile(list));
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
}

// A list that is there but cannot be read is never replaced by the built-in
// one: it answers "not listed" without blocking or reading without end, and
// says so once on standard error however often it is asked.
TEST_F(BadDriversFileTest, UnreadableListIsLeftAloneAndReportedOnce) {
    int row = 0;
    for (const lptest::SpecialFileCase& special : lptest::kSpecialFileCases) {
        SCOPED_TRACE(special.name);
        // Each kind gets its own folder and so a new path. One message is expected per row,
        // although earlier rows have already reported theirs.
        const fs::path appData = mRoot / std::to_string(++row);
        const std::string path = (appData / "Halvard" / "Reelwright Home" / "BadDrivers.txt");
        UseAppData(appData);
        ASSERT_TRUE(lptest::MakeSpecialFile(special.kind, path));
        ::testing::internal::CaptureStderr();
        // Starts as true so that a lookup that never finishes fails the check below as well.
        bool listed = true;
        // The second lookup runs only if the first answers false, so the expected path asks twice
        // and must still produce a single message.
        const bool ended = lptest::EndsWithin(
            [&] { listed = IsBadDriverPresent(MesaCard()) || IsBadDriverPresent(MesaCard()); },
            path);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(listed);
        EXPECT_TRUE(lptest::IsSpecialFile(special.kind, path));
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find(path), std::string::npos) << errors;
    }
}

TEST_F(BadDriversFileTest, ListWithoutReadPermissionIsLeftAlone) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser from reading";
    WriteListFile(kMesaLine + std::string("\n"));
    // Leaves the file writable but not readable: overwriting it would succeed, so the unchanged
    // text at the end shows that no attempt was made.
    fs::permissions(FilePath(), fs::perms::owner_write);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(IsBadDriverPresent(MesaCard()));
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    // Read permission has to come back before ListFileText can see the contents.
    fs::permissions(FilePath(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ListFileText(), kMesaLine + std::string("\n"));
}

TEST_F(BadDriversFileTest, ReadAppendsToTheList) {
    WriteListFile("A#B#TRUE\nC#D#FALSE\n");
    // An entry already in the list stays at index 0, and the file's entries follow in file order,
    // disabled ones included.
    std::vector<CardDescription> list = {MesaCard()};
    ASSERT_TRUE(ReadBadDriversFile(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].vendor, u"A");
    EXPECT_EQ(list[2].renderer, u"D");
}

TEST(BadDriversLineTest, FieldsAreParsedWithDefaultsForMissingOnes) {
    struct Case {
        std::u16string line;
        CardDescription expected;
    };
    // The expected result of "-12abc": the leading number is taken and the letters after it are
    // ignored.
    CardDescription full = Card(u"V", u"R", u"1.0", u"1.10");
    full.hasNumber = true;
    full.number = -12;
    CardDescription vendorOnly;
    vendorOnly.vendor = u"V";
    CardDescription large;
    // 99999999999 doesn't fit in 32 bits and is held at the maximum, 2147483647. Its flag field is
    // empty, so hasNumber stays false.
    large.number = std::numeric_limits<std::int32_t>::max();
    // Stays at its defaults, since "abc" has no leading digits and reads as 0.
    CardDescription wordNumber;
    const std::vector<Case> cases = {
        {u"V#R#TRUE#1.0#1.10#TRUE#-12abc", full},
        {u"V", vendorOnly},
        {u"#######", CardDescription()},
        {u"######99999999999", large},
        {u"######abc", wordNumber},
    };
    for (const Case& c : cases) {
        const std::vector<CardDescription> entries = ParseBadDriversText(c.line + u"\n");
        ASSERT_EQ(entries.size(), 1u);
        ExpectSameEntry(entries[0], c.expected);
    }
}

TEST(BadDriversLineTest, FormattedLinesReadBack) {
    EXPECT_EQ(FormatBadDriversLine(CardDescription()), u"##FALSE###FALSE#0");
    // Sets every field to something other than its default, so a field lost in writing or reading
    // would show.
    CardDescription card = MesaCard();
    card.hasNumber = true;
    card.number = 42;
    const std::vector<CardDescription> entries =
        ParseBadDriversText(FormatBadDriversLine(card) + u"\n");
    ASSERT_EQ(entries.size(), 1u);
    ExpectSameEntry(entries[0], card);

    CardDescription negative;
    // The number is written as unsigned 32-bit text, so -1 becomes 4294967295.
    negative.number = -1;
    EXPECT_EQ(FormatBadDriversLine(negative), u"##FALSE###FALSE#4294967295");
}

TEST(CardDescriptionTest, ContextDescriptionIsEnabledWithoutNumber) {
    // A null version becomes an empty string, and the result is enabled so that it compares equal
    // to an enabled entry.
    const CardDescription card = MakeContextCardDescription("Mesa", "llvmpipe", nullptr, "4.50");
    ExpectSameEntry(card, Card(u"Mesa", u"llvmpipe", u"", u"4.50"));
}

}  // namespace
}  // namespace LP
