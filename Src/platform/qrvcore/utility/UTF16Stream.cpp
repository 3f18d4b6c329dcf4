// Implements qrvcore/utility/UTF16Stream.h.
#include "qrvcore/utility/UTF16Stream.h"

#include "qrvcore/utility/UTF.h"

namespace qrvcore {
namespace utility {

// Appends each inserted value to one UTF-16 string, mText, and returns the stream so that
// insertions chain. Narrow text goes through UTF8to16 first, null pointers add nothing, and
// integers are written digit by digit.
UTF16OutputStream& UTF16OutputStream::operator<<(const std::u16string& text) {
    mText += text;
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(const char16_t* text) {
    if (text) mText += text;
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(char16_t unit) {
    mText += unit;
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(const std::string& text) {
    mText += UTF8to16(text);
    return *this;
}

UTF16OutputStream& UTF16OutputStream::operator<<(const char* text) {
    if (text) mText += UTF8to16(text);
    return *this;
}

UTF16OutputStream& UTF16OutputStream::WriteUnsigned(std::uint64_t value) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits. They are produced lowest
    // first and appended in reverse; the do loop runs at least once, so 0 gives one digit.
    char16_t digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) mText += digits[--count];
    return *this;
}

UTF16OutputStream& UTF16OutputStream::WriteSigned(std::int64_t value) {
    if (value >= 0) return WriteUnsigned(static_cast<std::uint64_t>(value));
    mText += u'-';
    // Negating in unsigned arithmetic keeps the most negative value exact.
    return WriteUnsigned(0 - static_cast<std::uint64_t>(value));
}

UTF16OutputStream& endl(UTF16OutputStream& stream) {
    return stream << u'\n';
}

}  // namespace utility
}  // namespace qrvcore
