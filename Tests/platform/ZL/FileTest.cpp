// Files and folders on disk: writing, reading back, replacing and creating.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ZL/Directory.h"
#include "ZL/File.h"
#include "ZL/PathUtils.h"
#include "ZL/Strings.h"
#include "support/TempConfigHome.h"

namespace {

// Puts file and folder calls to work in a temporary folder that the fixture holds, so each test
// begins with nothing on disk. PathOf turns a plain name into a full UTF-16 path below that
// folder, and the tests hand such paths to File or Directory. Results are read as codes: zero for
// success and a negative number for failure. Reads and size checks come after a successful Create
// or Open on the same object.
class FilesTest : public ::testing::Test {
protected:
    std::u16string PathOf(const std::string& name) const {
        return ZL::MakeString(mTemp.Path() + "/" + name);
    }

    lptest::TempConfigHome mTemp;  // any fresh folder will do
};

}  // namespace

TEST_F(FilesTest, WrittenFileReadsBackWithItsSize) {
    const auto path = PathOf("Bad Drivers \u00E9.txt");
    const std::string text = "vendor=1;driver=2\n";
    {
        ZL::File file;
        ASSERT_EQ(file.Create(path, ZL::kFileAccessWrite, 0, ZL::kFileCreateAlways,
                              ZL::kFileAttributeNormal, false),
                  0);
        EXPECT_EQ(file.Write(text.data(), text.size()), 0);
        EXPECT_EQ(file.Close(), 0);
    }
    EXPECT_TRUE(ZL::PathUtils::ExistsOnDisk(path));

    ZL::File file;
    ASSERT_EQ(file.Open(path, ZL::kFileAccessRead), 0);
    ASSERT_EQ(file.SizeOnDisk(), static_cast<std::int64_t>(text.size()));
    std::string buffer(text.size(), '\0');
    EXPECT_EQ(file.Read(&buffer[0], buffer.size()), 0);
    EXPECT_EQ(buffer, text);
    char more[4];
    EXPECT_LT(file.Read(more, sizeof more), 0) << "a short read without a count is an error";
    // Starts at 99 so that the zero seen afterwards must have been stored by Read. At the end of
    // the file a request for 4 bytes yields none, which counts as success once the caller takes
    // the count.
    std::size_t got = 99;
    EXPECT_EQ(file.Read(more, sizeof more, &got), 0);
    EXPECT_EQ(got, 0u);
}

TEST_F(FilesTest, ReplaceTruncatesAndCreateNewRefusesAnExistingFile) {
    const auto path = PathOf("file");
    ZL::File file;
    ASSERT_EQ(file.Create(path, 2, 0, 2, 1, false), 0);
    ASSERT_EQ(file.Write("0123456789", 10), 0);
    // The object is still open from the first Create. Without truncation the two new bytes would
    // leave a size of 10, not 2.
    ASSERT_EQ(file.Create(path, 2, 0, 2, 1, true), 0);
    ASSERT_EQ(file.Write("ab", 2), 0);
    EXPECT_EQ(file.SizeOnDisk(), 2);
    file.Close();
    EXPECT_LT(file.Create(path, 2, 0, ZL::kFileCreateNew, 1, false), 0);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FilesTest, FailuresAreNegativeCodes) {
    ZL::File file;
    EXPECT_LT(file.Open(PathOf("missing"), ZL::kFileAccessRead), 0);
    EXPECT_LT(file.SizeOnDisk(), 0);
    char byte;
    EXPECT_LT(file.Read(&byte, 1), 0);
    EXPECT_LT(file.Write(&byte, 1), 0);
    // Each of these calls spoils one argument of a set that works elsewhere: an access of 0, a
    // creation mode of 9, then a parent folder that does not exist.
    EXPECT_LT(file.Create(PathOf("x"), 0, 0, 2, 1, false), 0);
    EXPECT_LT(file.Create(PathOf("x"), 2, 0, 9, 1, false), 0);
    EXPECT_LT(file.Create(PathOf("no/such/folder/x"), 2, 0, 2, 1, false), 0);
}

TEST_F(FilesTest, DirectoriesAreCreatedRecursivelyOnlyWhenAsked) {
    const auto nested = PathOf("a/b/c");
    EXPECT_LT(ZL::Directory::CreateOnDisk(nested, false), 0);
    EXPECT_EQ(ZL::Directory::CreateOnDisk(nested, true), 0);
    EXPECT_TRUE(std::filesystem::is_directory(ZL::MakeStdString(nested)));
    EXPECT_EQ(ZL::Directory::CreateOnDisk(nested, false), 0) << "an existing folder is success";
    // The recursive call already made "a", so only the last level is missing and no recursion is
    // needed.
    EXPECT_EQ(ZL::Directory::CreateOnDisk(PathOf("a/d"), false), 0);
}
