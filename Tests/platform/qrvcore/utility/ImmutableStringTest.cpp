// Immutable strings: comparison by text and shared copies.
#include <gtest/gtest.h>

#include "qrvcore/utility/ImmutableString.h"

using namespace qrvcore::utility;

// Compares strings made from a static literal, a std::u16string and a copy: equality and order
// follow the text, while a copy's ToString returns the very same string object.
TEST(ImmutableString, ComparesByTextAndCopiesShareIt) {
    const auto a = ImmutableString::CreateStatic(u"ZL.Station.1");
    const ImmutableString b(std::u16string(u"ZL.Station.1"));
    const ImmutableString c = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(&a.ToString(), &c.ToString());
    EXPECT_LT(a, ImmutableString::CreateStatic(u"ZL.Station.2"));
    EXPECT_TRUE(ImmutableString().IsEmpty());
    // A null literal counts as the empty string.
    EXPECT_EQ(ImmutableString::CreateStatic(nullptr), ImmutableString());
}
