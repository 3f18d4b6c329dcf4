// Fuzz target for the debug database: the bytes are its file; every entry
// is looked up, and one switch is saved beside them.
#include <cstdint>
#include <string>

#include "qrvcore/debug/DebugDatabase.h"
#include "qrvcore/filesupport/KeyValueFile.h"
#include "support/FileText.h"
#include "support/FuzzSupport.h"

namespace {

namespace files = qrvcore::filesupport;
using qrvcore::debug::DebugDatabase;

constexpr std::size_t kEntriesLookedUpPerInput = 8;
const char* const kSavedKey = "LP.FuzzSaved";
// Passed as the default for look-ups, so an absent key shows up as a mismatch, unless the entry's
// own text is this one.
const char* const kMissing = "\x01missing";

// Expects a database just reloaded from the text that entries was parsed from. The count is tested
// before it grows, so eight entries are checked and the ninth ends the loop.
void CheckLookUps(DebugDatabase& database, const files::KeyValues& entries) {
    std::size_t checked = 0;
    for (const auto& [key, value] : entries) {
        if (checked++ == kEntriesLookedUpPerInput) break;
        fuzz::Require(database.GetEntry(key, kMissing) == value, "an entry reads as its text");
        // The comparison is exact: "True" or "1" must read as off.
        fuzz::Require(database.IsSet(key) == (value == "true"),
                      "a switch is on exactly when its text is \"true\"");
    }
}

}  // namespace

// Clears the variable because the database also reads switches from it, which would mix with the
// file's entries.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseScratchSettingsHome();
    ::unsetenv("LUMENPANE_DEBUG");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = DebugDatabase::FilePath();
    fuzz::WriteWholeFile(path, data, size);
    const std::string before(reinterpret_cast<const char*>(data), size);
    const files::KeyValues entries = files::ParseKeyValues(before);

    DebugDatabase& database = DebugDatabase::Instance();
    // The instance outlives each input, so it must be reloaded to see this file.
    database.Reload();
    CheckLookUps(database, entries);

    database.SetEntry(kSavedKey, "true");
    if (database.Save() == 0) {
        files::KeyValues expected = entries;
        // Replaces the value if the input already held this key.
        expected[kSavedKey] = "true";
        fuzz::Require(files::ReadKeyValueFile(path) == expected,
                      "a save keeps every entry of the file and adds its own");
        // Makes the second look-ups read the saved file rather than the entry set in memory.
        database.Reload();
        CheckLookUps(database, expected);
    } else {
        fuzz::Require(fuzz::ReadWholeFile(path) == before, "a failed save changes the file");
    }
    return 0;
}
