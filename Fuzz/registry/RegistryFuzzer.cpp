// Fuzz target for the settings registry: the bytes are the registry file;
// every value is read as a number, and one value is written beside them.
#include <cstdint>
#include <string>

#include "ZL/RegistryKey.h"
#include "ZL/Strings.h"
#include "qrvcore/filesupport/KeyValueFile.h"
#include "support/FileText.h"
#include "support/FuzzSupport.h"

namespace {

namespace files = qrvcore::filesupport;

constexpr std::size_t kValuesReadPerInput = 8;
const char16_t* const kWrittenName = u"FuzzWritten";
constexpr std::uint32_t kWrittenValue = 4000000000u;

// The stored text as a 32-bit decimal: one to ten digits, blanks around
// them allowed; false when it is not one.
bool DecimalValue(const std::string& stored, std::uint32_t& value) {
    constexpr std::size_t kMostDigits = 10;
    const std::string digits = files::TrimBlanks(stored);
    if (digits.empty() || digits.size() > kMostDigits ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long long number = std::stoull(digits);
    if (number > UINT32_MAX) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

void CheckValueReads(const ZL::RegistryKey& key, const std::string& name,
                     const std::string& stored) {
    std::uint32_t expected = 0;
    const bool isNumber = DecimalValue(stored, expected);
    std::uint32_t read = 0xDEADBEEF;
    const int result = key.GetUInt32Value(ZL::MakeString(name), read);
    fuzz::Require((result == 0) == isNumber, "a value reads as a number exactly when it is one");
    fuzz::Require(!isNumber || read == expected, "a number reads as its value");
    fuzz::Require(isNumber || read == 0xDEADBEEF, "a failed read changes the output");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseScratchSettingsHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ZL::RegistryFilePath();
    fuzz::WriteWholeFile(path, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    const files::KeyValues entries = files::ParseKeyValues(before);

    ZL::RegistryKey key;
    fuzz::Require(key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey(),
                           ZL::kRegistryAccessAll) == 0,
                  "the base key opens");
    std::size_t checked = 0;
    for (const auto& [name, stored] : entries) {
        if (checked++ == kValuesReadPerInput) break;
        // A name that is not UTF-8 cannot be asked for by its UTF-16 form.
        if (ZL::MakeStdString(ZL::MakeString(name)) != name) continue;
        CheckValueReads(key, name, stored);
    }

    if (key.SetUInt32Value(kWrittenName, kWrittenValue) == 0) {
        files::KeyValues expected = entries;
        expected[ZL::MakeStdString(kWrittenName)] = std::to_string(kWrittenValue);
        fuzz::Require(files::ReadKeyValueFile(path) == expected,
                      "a write keeps every other value and adds its own");
    } else {
        fuzz::Require(fuzz::ReadWholeFile(path) == before, "a failed write changes the file");
    }
    return 0;
}
