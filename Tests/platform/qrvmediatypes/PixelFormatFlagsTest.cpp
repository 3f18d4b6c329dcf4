// The property tests of pixel-format flag words on hand-made words.
#include <gtest/gtest.h>

#include <cstdint>

#include "qrvmediatypes/PixelFormatFlags.h"

namespace {

using namespace qrvmediatypes;

// Flag words built bit by bit from the property rules, not from the
// constants, so that each rule's boundaries are checked on their own.
PixelFormat Word(std::uint32_t flags) {
    // The layout is fixed at zero, so the predicates are judged on the flag word and nothing else.
    return PixelFormat(0, flags);
}

TEST(PixelFormatFlagWord, ColourBitsAreBitZeroFiveSixAndTwelve) {
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        SCOPED_TRACE(bit);
        // One bit is set per round, so each predicate must answer true in its own round and false
        // in the other 31.
        const PixelFormat pf = Word(1u << bit);
        EXPECT_EQ(IsYUV(pf), bit == 0);
        EXPECT_EQ(IsBT709(pf), bit == 5);
        EXPECT_EQ(IsVideoRange(pf), bit == 6);
        EXPECT_EQ(IsBT2020(pf), bit == 12);
    }
}

TEST(PixelFormatFlagWord, AlphaCodesOtherThanNoneAndThreeAreBlended) {
    for (std::uint32_t code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        // The alpha code sits in bits 7 to 9: code 1 gives 0x80 and code 3 gives 0x180.
        const PixelFormat pf = Word(code << 7);
        EXPECT_EQ(GetAlphaCode(pf), code);
        EXPECT_EQ(IsBlended(pf), code != 0 && code != 3);
    }
}

TEST(PixelFormatFlagWord, PackedTestsNeedTheHostPackedStorageCode) {
    EXPECT_TRUE(IsPacked444BottomUp(Word(0x40000 | 0x80)));
    EXPECT_FALSE(IsPacked444BottomUp(Word(0x40000)));  // no fourth channel
    // Bits 18 and 19 carry the storage code: 0x40000 is code 1, while this line and the next try
    // codes 2 and 3.
    EXPECT_FALSE(IsPacked444BottomUp(Word(0x80000 | 0x80)));
    EXPECT_FALSE(IsPacked444BottomUp(Word(0xC0000 | 0x80)));
    EXPECT_FALSE(IsPacked444BottomUp(Word(0x40000 | 0x80 | 0x400)));

    EXPECT_TRUE(IsPacked422(Word(0x40000 | 0x400)));
    EXPECT_FALSE(IsPacked422(Word(0xC0000 | 0x400)));
    EXPECT_FALSE(IsPacked422(Word(0x40000 | 0x800)));
    // Both subsampling bits together belong to the planar formats, so 0xC00 must not pass as
    // packed 4:2:2.
    EXPECT_FALSE(IsPacked422(Word(0x40000 | 0xC00)));
}

TEST(PixelFormatFlagWord, PlanarNeedsYUVCodeNineToTwelveAndFullSubsamplingBits) {
    for (std::uint32_t code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        const bool inRange = code >= 9 && code <= 12;
        // The code fills bits 14 to 17, so code 9 makes 0x24C01 here, and even code 15 (0x3C000)
        // stays clear of the storage bits.
        EXPECT_EQ(IsPlanar420(Word(1 | 0xC00 | code << 14)), inRange);
        EXPECT_EQ(IsFieldPicture(Word(1 | 0xC00 | code << 14)), code == 9 || code == 11);
        EXPECT_EQ(IsMPEG4Planar(Word(1 | 0xC00 | code << 14)), code == 11 || code == 12);
        EXPECT_FALSE(IsMPEG4Planar(Word(1 | 0x400 | code << 14)));
        EXPECT_FALSE(IsPlanar420(Word(0xC00 | code << 14)));  // not YUV
        EXPECT_FALSE(IsPlanar420(Word(1 | 0x400 | code << 14)));
        EXPECT_FALSE(IsFieldPicture(Word(1 | 0x800 | code << 14)));
    }
}

}  // namespace
