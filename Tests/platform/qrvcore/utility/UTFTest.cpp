// Conversions between ASCII, UTF-8 and UTF-16, with malformed input.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "qrvcore/utility/UTF.h"

using namespace qrvcore::utility;

// Checks the converters between single-byte text, UTF-8 and UTF-16. Valid text must survive the
// round trip, while malformed parts become U+FFFD and the conversion carries on after them. The
// single-byte converter goes by the given length, so an embedded zero is copied, 0xE9 becomes
// U+00E9, and null gives empty text.
TEST(UTF, AsciiToUTF16CopiesEachByteAndHonoursTheLength) {
    const char text[] = {'G', 'L', '\0', 'x', static_cast<char>(0xE9)};
    EXPECT_EQ(AsciiToUTF16(text, 5), std::u16string(u"GL\0x\u00E9", 5));
    EXPECT_EQ(AsciiToUTF16(text, 2), u"GL");
    EXPECT_EQ(AsciiToUTF16(nullptr, 3), u"");
}

TEST(UTF, ValidTextRoundTrips) {
    // U+1D11E lies beyond 16 bits, so it takes a surrogate pair in UTF-16 and four bytes in UTF-8.
    const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \U0001D11E end";
    const std::string utf8 = UTF16to8(text);
    EXPECT_EQ(utf8,
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC \xF0\x9D\x84\x9E end");
    EXPECT_EQ(UTF8to16(utf8), text);
}

TEST(UTF, MalformedUTF8BecomesReplacementCharacters) {
    struct Case {
        const char* name;
        std::string input;
        std::u16string expected;
    };
    // Each rejected byte gets its own U+FFFD: the truncated E2 82 gives two and F4 90 80 80 four.
    // After the lone lead C3 the A is kept, not swallowed.
    const Case cases[] = {
        {"lone continuation",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"truncated at end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
        {"lead then ascii",
         "\xC3"
         "A",
         u"\uFFFDA"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", "\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(UTF8to16(c.input), c.expected) << c.name;
}

TEST(UTF, UnpairedSurrogatesBecomeReplacementCharacters) {
    // Built from numbers because a literal cannot name a lone surrogate; EF BF BD is U+FFFD in
    // UTF-8.
    EXPECT_EQ(UTF16to8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(UTF16to8(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
}
