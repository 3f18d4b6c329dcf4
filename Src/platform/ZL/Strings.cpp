// Implements ZL/Strings.h.
#include "ZL/Strings.h"

#include "qrvcore/utility/UTF.h"

namespace ZL {

// Passes each conversion on to the qrvcore UTF helpers. A null byte pointer gives an empty string,
// whatever length comes with it.
std::u16string MakeString(const std::string& utf8) {
    return qrvcore::utility::UTF8to16(utf8);
}

std::u16string MakeString(const unsigned char* utf8, std::size_t length) {
    if (!utf8) return std::u16string();
    return MakeString(std::string(reinterpret_cast<const char*>(utf8), length));
}

std::string MakeStdString(const std::u16string& text) {
    return qrvcore::utility::UTF16to8(text);
}

}  // namespace ZL
