// Folders on disk: the running program's folder and given paths.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "qrvcore/filesupport/Dir.h"
#include "qrvcore/utility/UTF.h"

using namespace qrvcore;

TEST(Dir, AppDirIsTheFolderOfTheRunningProgram) {
    char path[4096] = {};
    // readlink adds no terminating zero; the cleared buffer and the byte held back provide it.
    ASSERT_GT(::readlink("/proc/self/exe", path, sizeof path - 1), 0);
    std::string expected(path);
    // Keeps the last slash, as FullPath() ends in one: "/a/b/prog" would become "/a/b/".
    expected.erase(expected.rfind('/') + 1);
    EXPECT_EQ(utility::UTF16to8(filesupport::Dir::AppDir().FullPath()), expected);
    EXPECT_EQ(filesupport::Dir(u"/a/b").FullPath(), u"/a/b/");
}
