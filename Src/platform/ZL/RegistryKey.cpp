// Implements ZL/RegistryKey.h.
#include "ZL/RegistryKey.h"

#include <algorithm>
#include <optional>

#include "ZL/Strings.h"
#include "qrvcore/filesupport/KeyValueFile.h"

namespace ZL {

namespace {

// Maps keys and named values onto one flat key-value file. Open turns a key path into a name
// prefix and remembers the access bits. The get and set methods join that prefix to the value name
// and go to the file on each call, so no value is cached here, and both fail until an Open has
// succeeded.
constexpr int kRegistryFailure = 1;

std::string NormalisedKeyPath(const std::u16string& path) {
    std::string text = MakeStdString(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// Unsigned decimal within 32 bits: digits only, apart from blanks around them.
std::optional<std::uint32_t> ParseUInt32(const std::string& stored) {
    const std::string text = qrvcore::filesupport::TrimBlanks(stored);
    // 4294967295 has ten digits, so longer text is refused before the 64-bit sum could overflow.
    // Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::u16string GetRegistryBaseKey() {
    return u"Software/Halvard/Reelwright Home";
}

std::string RegistryFilePath() {
    return qrvcore::filesupport::UserSettingsFolder() + "/registry";
}

int RegistryKey::Open(int root, const std::u16string& path, int access) {
    // Closing first means that a failed Open leaves the key closed, even when it was open before.
    Close();
    if (root != kRegistryRootCurrentUser || (access & kRegistryAccessAll) == 0)
        return kRegistryFailure;
    const std::string base = NormalisedKeyPath(GetRegistryBaseKey());
    const std::string key = NormalisedKeyPath(path);
    // The slash added to the base keeps out a sibling whose name merely starts like the base key,
    // such as the base followed by "2".
    if (key != base && key.compare(0, base.size() + 1, base + '/') != 0) return kRegistryFailure;
    // The base key gives an empty prefix and base + "/A/B" gives "A/B/", so a value "Width" there
    // is stored as "A/B/Width".
    mPrefix = key.size() > base.size() ? key.substr(base.size() + 1) + '/' : std::string();
    mAccess = access;
    mOpen = true;
    return 0;
}

std::string RegistryKey::StoredName(const std::u16string& name) const {
    return mPrefix + MakeStdString(name);
}

int RegistryKey::GetUInt32Value(const std::u16string& name, std::uint32_t& out) const {
    if (!mOpen || (mAccess & kRegistryAccessRead) == 0) return kRegistryFailure;
    const auto entries = qrvcore::filesupport::ReadKeyValueFile(RegistryFilePath());
    const auto found = entries.find(StoredName(name));
    if (found == entries.end()) return kRegistryFailure;
    const auto value = ParseUInt32(found->second);
    if (!value) return kRegistryFailure;
    out = *value;
    return 0;
}

int RegistryKey::SetUInt32Value(const std::u16string& name, std::uint32_t value) {
    if (!mOpen || (mAccess & kRegistryAccessWrite) == 0 || name.empty()) return kRegistryFailure;
    const std::string stored = StoredName(name);
    const int result = qrvcore::filesupport::UpdateKeyValueFile(
        RegistryFilePath(),
        [&](qrvcore::filesupport::KeyValues& entries) { entries[stored] = std::to_string(value); });
    return result == 0 ? 0 : kRegistryFailure;
}

int RegistryKey::Close() {
    mOpen = false;
    mAccess = 0;
    mPrefix.clear();
    return 0;
}

}  // namespace ZL
