// A small output stream that builds UTF-16 text.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace qrvcore {
namespace utility {

// Builds UTF-16 text in memory: the operator<< overloads append text, single units and integers to
// mText, which str exposes and clear empties. The integer template widens its value to 64 bits and
// picks a private writer by signedness. Each insertion returns a stream reference, so calls chain.
class UTF16OutputStream {
public:
    UTF16OutputStream& operator<<(const std::u16string& text);
    UTF16OutputStream& operator<<(const char16_t* text);
    UTF16OutputStream& operator<<(char16_t unit);
    // UTF-8 text, converted.
    UTF16OutputStream& operator<<(const std::string& text);
    UTF16OutputStream& operator<<(const char* text);

    // Integers in decimal.
    template <typename Int, typename = std::enable_if_t<
                                std::is_integral_v<Int> && !std::is_same_v<Int, char> &&
                                !std::is_same_v<Int, char16_t> && !std::is_same_v<Int, bool>>>
    UTF16OutputStream& operator<<(Int value) {
        if constexpr (std::is_signed_v<Int>)
            return WriteSigned(static_cast<std::int64_t>(value));
        else
            return WriteUnsigned(static_cast<std::uint64_t>(value));
    }

    // Lets a function such as endl be inserted by name: stream << endl calls endl(stream).
    UTF16OutputStream& operator<<(UTF16OutputStream& (*manipulator)(UTF16OutputStream&)) {
        return manipulator(*this);
    }

    // The reference is to the live buffer, so later insertions or clear change what it shows.
    const std::u16string& str() const { return mText; }
    void clear() { mText.clear(); }

private:
    UTF16OutputStream& WriteSigned(std::int64_t value);
    UTF16OutputStream& WriteUnsigned(std::uint64_t value);

    std::u16string mText;
};

// Ends the line with u'\n'.
UTF16OutputStream& endl(UTF16OutputStream& stream);

}  // namespace utility
}  // namespace qrvcore
