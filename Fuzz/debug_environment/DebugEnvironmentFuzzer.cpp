// Fuzz target for the debug switches of LUMENPANE_DEBUG: the bytes are the
// variable's text, parsed on its own and through the debug database.
#include <cstdint>
#include <string>

#include "qrvcore/debug/DebugDatabase.h"
#include "qrvcore/debug/DebugSwitchText.h"
#include "support/FuzzSupport.h"

namespace {

constexpr std::size_t kEntriesLookedUpPerInput = 8;
const char* const kMissing = "\x01missing";

// Sets LUMENPANE_DEBUG to text. setenv keeps every value it replaces, so a
// long run would grow without bound; putenv takes this one buffer instead.
void SetVariable(const std::string& text) {
    static std::string assignment;
    assignment = "LUMENPANE_DEBUG=" + text;
    ::putenv(assignment.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No debug-database file: the environment is the only source.
    fuzz::UseScratchSettingsHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto entries = qrvcore::debug::ParseDebugSwitchText(text);
    for (const auto& [key, value] : entries) {
        fuzz::Require(!key.empty() && key[0] != '#', "an empty or commented key is kept");
        fuzz::Require(key.find_first_of(";\n=") == std::string::npos, "a key spans a separator");
        fuzz::Require(value.find_first_of(";\n") == std::string::npos, "a value spans a separator");
    }

    // The environment cannot carry text past a zero byte.
    if (text.find('\0') != std::string::npos) return 0;
    SetVariable(text);
    auto& database = qrvcore::debug::DebugDatabase::Instance();
    database.Reload();
    std::size_t checked = 0;
    for (const auto& [key, value] : entries) {
        if (checked++ == kEntriesLookedUpPerInput) break;
        fuzz::Require(database.GetEntry(key, kMissing) == value,
                      "the database reads the variable's entry");
    }
    return 0;
}
