// The small-block allocator: reuse per size class and blocks that never overlap.
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "qrvcore/utility/SmallBlockAllocator.h"

using qrvcore::utility::SmallBlockAllocator;

// Checks that a disposed block is reused within its size class and that live blocks stay apart.
// Each Dispose call passes the size given to the matching Allocate.
TEST(SmallBlockAllocator, DisposedSmallBlocksAreReusedForTheirSizeClass) {
    // Other blocks may be outstanding already, so the test compares with this baseline and not
    // with zero.
    const std::size_t before = SmallBlockAllocator::OutstandingBlocks();
    void* first = SmallBlockAllocator::Allocate(40);
    std::memset(first, 0xAB, 40);
    SmallBlockAllocator::Dispose(first, 40);
    EXPECT_EQ(SmallBlockAllocator::Allocate(33), first) << "33 and 40 bytes share a size class";
    SmallBlockAllocator::Dispose(first, 33);
    void* other = SmallBlockAllocator::Allocate(8);
    EXPECT_NE(other, first);
    SmallBlockAllocator::Dispose(other, 8);
    EXPECT_EQ(SmallBlockAllocator::OutstandingBlocks(), before);
}

TEST(SmallBlockAllocator, LiveBlocksNeverOverlap) {
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    // The sizes lie on both sides of 16 and 256; 0 checks that even an empty request gets a
    // pointer of its own.
    for (std::size_t bytes : {1, 16, 17, 255, 256, 257, 4096, 0}) {
        for (int i = 0; i < 3; ++i) {
            auto* block = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(bytes));
            // Fills each block with its index, 0 to 23, so an overlapping later block would change
            // bytes that the loop below reads.
            std::memset(block, static_cast<int>(blocks.size()), bytes);
            blocks.emplace_back(block, bytes);
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t k = 0; k < blocks[i].second; ++k)
            ASSERT_EQ(blocks[i].first[k], static_cast<unsigned char>(i))
                << "block " << i << " was overwritten";
    // Nothing is disposed until all blocks exist, since reuse could otherwise return the same
    // pointer twice.
    std::set<unsigned char*> distinct;
    for (const auto& [block, bytes] : blocks) {
        distinct.insert(block);
        SmallBlockAllocator::Dispose(block, bytes);
    }
    EXPECT_EQ(distinct.size(), blocks.size());
}
