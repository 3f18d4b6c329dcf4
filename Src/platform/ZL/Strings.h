// Conversions between the suite's UTF-16 strings and UTF-8 text.
#pragma once

#include <cstddef>
#include <string>

namespace ZL {

std::u16string MakeString(const std::string& utf8);
std::u16string MakeString(const unsigned char* utf8, std::size_t length);
std::string MakeStdString(const std::u16string& text);

}  // namespace ZL
