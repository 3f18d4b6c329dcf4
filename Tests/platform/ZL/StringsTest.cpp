// Conversions between UTF-8 and the suite's UTF-16 strings.
#include <string>

#include <gtest/gtest.h>

#include "ZL/Strings.h"

TEST(Strings, ConvertBetweenUTF8AndUTF16) {
    const std::string utf8 = "NVIDIA GeForce \xE2\x84\xA2";
    EXPECT_EQ(ZL::MakeString(utf8), u"NVIDIA GeForce \u2122");
    EXPECT_EQ(ZL::MakeStdString(ZL::MakeString(utf8)), utf8);
    const unsigned char bytes[] = {'G', 'P', 'U', 'X'};
    // The array has no terminating zero, so the given length alone ends the text: 3 of its 4 bytes
    // are taken.
    EXPECT_EQ(ZL::MakeString(bytes, 3), u"GPU");
    EXPECT_EQ(ZL::MakeString(nullptr, 3), u"");
}
