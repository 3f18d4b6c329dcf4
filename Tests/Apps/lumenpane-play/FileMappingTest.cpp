// Tests of file mappings: the file's bytes, zeroed slack past them however
// the size falls on pages, writes that stay private, and pages that cannot
// be had once the file is cut short, yet read as zeros without a signal.
#include "FileMapping.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "FfmpegClips.h"
#include "support/Sanitizers.h"

namespace play {
namespace {

// A file of count bytes of a pattern, open for reading.
class PatternFile {
public:
    PatternFile(const playtest::ScratchFolder& folder, std::size_t count)
        : mPath(folder.File("pattern")) {
        for (std::size_t i = 0; i < count; ++i) mBytes.push_back(static_cast<char>(i * 7 + 1));
        playtest::WriteBytes(mPath, mBytes);
        mDescriptor = open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~PatternFile() {
        if (mDescriptor >= 0) close(mDescriptor);
    }
    int Descriptor() const { return mDescriptor; }
    const std::string& Path() const { return mPath; }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mPath;
    std::string mBytes;
    int mDescriptor = -1;
};

std::string BytesAt(const FileMapping& mapping, std::size_t offset, std::size_t count) {
    return std::string(reinterpret_cast<const char*>(mapping.At(offset)), count);
}

class FileMappingTest : public testing::Test {
protected:
    const std::size_t mPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    playtest::ScratchFolder mFolder{"mapping"};
};

TEST_F(FileMappingTest, TheFilesBytesAreFollowedByZeroedSlackWhereverItsEndFalls) {
    const struct {
        const char* name;
        std::size_t bytes;
    } kCases[] = {
        {"less than a page", 100},
        {"exactly one page", mPage},
        {"a page and a few bytes", mPage + 10},
        {"ending a slack's length before a page ends", 3 * mPage - 64},
    };
    for (const auto& testCase : kCases) {
        SCOPED_TRACE(testCase.name);
        const PatternFile file(mFolder, testCase.bytes);
        const auto mapping = FileMapping::Map(file.Descriptor(), testCase.bytes, 64);
        ASSERT_TRUE(mapping);
        EXPECT_EQ(mapping->Size(), testCase.bytes);
        EXPECT_EQ(BytesAt(*mapping, 0, testCase.bytes), file.Bytes());
        EXPECT_EQ(BytesAt(*mapping, testCase.bytes, 64), std::string(64, '\0'));
        EXPECT_TRUE(mapping->Populate(0, testCase.bytes + 64));
    }
}

TEST_F(FileMappingTest, WritesChangeTheMappingNotTheFileAndTheMappingOutlivesTheDescriptor) {
    std::unique_ptr<FileMapping> mapping;
    std::string path, bytes;
    {
        const PatternFile file(mFolder, 2 * mPage);
        path = file.Path();
        bytes = file.Bytes();
        mapping = FileMapping::Map(file.Descriptor(), bytes.size(), 64);
        ASSERT_TRUE(mapping);
    }
    mapping->At(5)[0] = 'x';
    EXPECT_EQ(mapping->At(5)[0], 'x');
    EXPECT_EQ(BytesAt(*mapping, mPage, mPage), bytes.substr(mPage));
    EXPECT_EQ(playtest::ReadBytes(path), bytes);
}

TEST_F(FileMappingTest, PagesPastTheEndOfAFileCutShortCannotBePopulated) {
    const PatternFile file(mFolder, 4 * mPage);
    const auto mapping = FileMapping::Map(file.Descriptor(), 4 * mPage, 64);
    ASSERT_TRUE(mapping);
    ASSERT_EQ(truncate(file.Path().c_str(), static_cast<off_t>(mPage + 10)), 0);
    EXPECT_TRUE(mapping->Populate(0, mPage + 10));
    EXPECT_FALSE(mapping->Populate(2 * mPage, mPage));
    EXPECT_FALSE(mapping->Populate(0, 3 * mPage));
    EXPECT_EQ(BytesAt(*mapping, mPage, 10), file.Bytes().substr(mPage, 10));
}

// Whether a child's status is how a fault no guard takes ends it: the
// signal's default action, or the report and exit of a sanitizer whose
// handler came before the guard's.
bool EndedByTheFault(int status) {
    if (lptest::kSanitizerTakesOverFaultSignals)
        return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
}

TEST_F(FileMappingTest, PagesAFileCutShortLostReadAsZerosWhileOtherFaultsStillEndTheProcess) {
    if (lptest::kSanitizerHandlesBusFaultsItself)
        GTEST_SKIP() << lptest::kSanitizerHandlesBusFaultsItself;
    const PatternFile file(mFolder, 4 * mPage);
    const auto mapping = FileMapping::Map(file.Descriptor(), 4 * mPage, 64);
    ASSERT_TRUE(mapping);
    ASSERT_TRUE(mapping->Populate(0, 4 * mPage));
    ASSERT_EQ(truncate(file.Path().c_str(), static_cast<off_t>(mPage)), 0);
    EXPECT_EQ(BytesAt(*mapping, 0, mPage), file.Bytes().substr(0, mPage));
    EXPECT_EQ(BytesAt(*mapping, 2 * mPage, mPage), std::string(mPage, '\0'));

    // The same loss under a mapping of no FileMapping is the system's fault.
    void* plain = mmap(nullptr, 2 * mPage, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
    ASSERT_NE(plain, MAP_FAILED);
    EXPECT_EXIT(
        {
            const volatile char lost = static_cast<const char*>(plain)[mPage];
            (void)lost;
            std::exit(0);
        },
        EndedByTheFault, "");
    munmap(plain, 2 * mPage);
}

}  // namespace
}  // namespace play
