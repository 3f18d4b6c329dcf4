// Implements DK/PropertyText.h.
#include "DK/PropertyText.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "qrvcore/utility/UTF.h"

namespace DK {

namespace {

std::string Lowercase(std::string text) {
    // tolower is undefined for negative values other than EOF, so bytes above 127 must go through
    // unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

DeviceVendor VendorFromID(std::uint32_t vendorID) {
    switch (vendorID) {
        case 0x10DE:
            return kDeviceVendor_NVIDIA;
        case 0x1002:
        case 0x1022:
            return kDeviceVendor_AMD;
        case 0x8086:
            return kDeviceVendor_Intel;
        case 0x106B:
            return kDeviceVendor_Apple;
        default:
            return kDeviceVendor_Unknown;
    }
}

}  // namespace

double ParseVersionNumber(const std::string& text) {
    const auto start = std::find_if(text.begin(), text.end(), IsDigit);
    if (start == text.end()) return 0.0;
    auto end = std::find_if_not(start, text.end(), IsDigit);
    // The dot is taken only with a digit behind it: "3." gives 3. In "535.104.05" the end moves
    // past 104 and stops at the second dot.
    if (end != text.end() && *end == '.' && end + 1 != text.end() && IsDigit(*(end + 1)))
        end = std::find_if_not(end + 1, text.end(), IsDigit);
    std::istringstream number(std::string(start, end));
    // Under a global locale with a decimal comma, "1.2" would otherwise read as 1.
    number.imbue(std::locale::classic());
    double value = 0.0;
    number >> value;
    return value;
}

DeviceVendor VendorFromText(const std::string& vendorText, std::uint32_t vendorID) {
    const std::string text = Lowercase(vendorText);
    const auto mentions = [&](const char* word) {
        return text.find(word) != std::string::npos;
    };
    if (mentions("nvidia")) return kDeviceVendor_NVIDIA;
    if (mentions("advanced micro devices") || mentions("amd")) return kDeviceVendor_AMD;
    if (mentions("intel")) return kDeviceVendor_Intel;
    if (mentions("apple")) return kDeviceVendor_Apple;
    // Reached when the text is empty or names none of the four vendors; id 0 then gives Unknown.
    return VendorFromID(vendorID);
}

ExtensionSet SplitExtensionNames(const std::string& text) {
    ExtensionSet names;
    std::istringstream words(text);
    std::string word;
    // Extraction skips a whole run of whitespace, so double or trailing spaces add no empty names.
    while (words >> word)
        names.insert(qrvcore::utility::ImmutableString(qrvcore::utility::UTF8to16(word)));
    return names;
}

}  // namespace DK
