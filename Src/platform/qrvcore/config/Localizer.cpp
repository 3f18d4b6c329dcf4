// Implements qrvcore/config/Localizer.h.
#include "qrvcore/config/Localizer.h"

#include "qrvcore/utility/UTF.h"

namespace qrvcore {
namespace config {

// Finds display text in one process-wide table and falls back to the default carried in the key
// string. The mutex covers the table accesses, while the fallback is converted after it is
// released.
Localizer& Localizer::Get() {
    static Localizer localizer;
    return localizer;
}

std::u16string Localizer::Localize(const std::string& keyWithDefault) {
    const auto equals = keyWithDefault.find('=');
    // Without '=' the position is npos, and substr then takes the whole string as the key.
    const std::string key = keyWithDefault.substr(0, equals);
    {
        std::lock_guard<std::mutex> guard(mMutex);
        const auto found = mTable.find(key);
        if (found != mTable.end()) return found->second;
    }
    if (equals == std::string::npos) return utility::UTF8to16(keyWithDefault);
    return utility::UTF8to16(keyWithDefault.substr(equals + 1));
}

void Localizer::SetText(const std::string& key, const std::u16string& text) {
    std::lock_guard<std::mutex> guard(mMutex);
    mTable[key] = text;
}

void Localizer::RemoveText(const std::string& key) {
    std::lock_guard<std::mutex> guard(mMutex);
    mTable.erase(key);
}

}  // namespace config
}  // namespace qrvcore
