// The UTF-16 output stream's text and numbers.
#include <gtest/gtest.h>

#include "qrvcore/utility/UTF16Stream.h"

using namespace qrvcore::utility;

// Writes mixed values in one chain and compares the whole text. UTF-8 input is converted to
// UTF-16, an unsigned char prints as a number, and endl adds a newline.
TEST(UTF16OutputStream, WritesTextAndDecimalNumbers) {
    UTF16OutputStream out;
    // The smallest 64-bit value is a case of its own, because its magnitude does not fit the
    // signed type.
    out << u"GPU " << std::string("m\xC3\xA9moire") << ' ' << 0 << ' ' << -42 << ' '
        << std::numeric_limits<std::int64_t>::min() << ' '
        << std::numeric_limits<std::uint64_t>::max() << ' ' << static_cast<unsigned char>(7) << endl
        << "done";
    EXPECT_EQ(out.str(),
              u"GPU m\u00E9moire 0 -42 -9223372036854775808 18446744073709551615 7\ndone");
}
