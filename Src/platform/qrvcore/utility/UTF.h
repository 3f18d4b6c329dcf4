// Conversions between ASCII, UTF-8 and UTF-16 text.
#pragma once

#include <cstddef>
#include <string>

namespace qrvcore {
namespace utility {

// Each byte becomes one UTF-16 unit of the same value.
std::u16string AsciiToUTF16(const char* text, std::size_t length);

// Unpaired surrogates and malformed UTF-8 sequences become U+FFFD.
std::string UTF16to8(const std::u16string& text);
std::u16string UTF8to16(const std::string& text);

}  // namespace utility
}  // namespace qrvcore
