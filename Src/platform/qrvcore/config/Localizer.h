// Turns localisation keys into display text.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace qrvcore {
namespace config {

class Localizer {
public:
    static Localizer& Get();

    // keyWithDefault is "$$$/Key=Default text": the table's text for the key
    // (everything before the first '='), else the text after that '='. A key
    // without '=' and without a table entry gives the key itself.
    std::u16string Localize(const std::string& keyWithDefault);

    // key is the part before '='.
    void SetText(const std::string& key, const std::u16string& text);
    void RemoveText(const std::string& key);

private:
    Localizer() = default;

    std::mutex mMutex;
    std::map<std::string, std::u16string> mTable;
};

}  // namespace config
}  // namespace qrvcore
