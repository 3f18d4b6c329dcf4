// Implements qrvcore/debug/DebugDatabase.h.
#include "qrvcore/debug/DebugDatabase.h"

#include <cstdlib>

#include "qrvcore/debug/DebugSwitchText.h"
#include "qrvcore/filesupport/KeyValueFile.h"

namespace qrvcore {
namespace debug {

namespace {

// Answers switch lookups from three layers: entries set in this process, the environment variable
// and the settings file. The last two are read on first need and kept until Reload. Methods that
// touch the maps take mMutex once, and Find and LoadIfNeeded rely on their caller holding it.
constexpr const char* kEnvironmentVariable = "LUMENPANE_DEBUG";

std::map<std::string, std::string> ParseEnvironment() {
    const char* text = std::getenv(kEnvironmentVariable);
    return text ? ParseDebugSwitchText(text) : filesupport::KeyValues();
}

}  // namespace

DebugDatabase& DebugDatabase::Instance() {
    // Never destroyed: switches may be read while the process exits, by
    // statics destroyed later and by worker threads that are never joined.
    static DebugDatabase* const database = new DebugDatabase();
    return *database;
}

std::string DebugDatabase::FilePath() {
    return filesupport::UserSettingsFolder() + "/debug-database";
}

void DebugDatabase::LoadIfNeeded() {
    if (mLoaded) return;
    mFileEntries = filesupport::ReadKeyValueFile(FilePath());
    mEnvironmentEntries = ParseEnvironment();
    // Set last, so that a load cut short by an exception is tried again on the next call.
    mLoaded = true;
}

std::optional<std::string> DebugDatabase::Find(const std::string& key) {
    LoadIfNeeded();
    // The order is the precedence: a key that is "1" in the file and "0" in the process entries
    // gives "0".
    for (const auto* entries : {&mProcessEntries, &mEnvironmentEntries, &mFileEntries}) {
        const auto found = entries->find(key);
        if (found != entries->end()) return found->second;
    }
    return std::nullopt;
}

std::string DebugDatabase::GetEntry(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> guard(mMutex);
    return Find(key).value_or(defaultValue);
}

bool DebugDatabase::IsSet(const std::string& key) {
    std::lock_guard<std::mutex> guard(mMutex);
    const auto value = Find(key);
    return value && IsTrueSetting(*value);
}

void DebugDatabase::SetEntry(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> guard(mMutex);
    mProcessEntries[key] = value;
}

void DebugDatabase::RemoveEntry(const std::string& key) {
    std::lock_guard<std::mutex> guard(mMutex);
    // Only the process entry goes, so a value for the key from the environment or the file shows
    // through again.
    mProcessEntries.erase(key);
}

void DebugDatabase::Reload() {
    std::lock_guard<std::mutex> guard(mMutex);
    // Entries set in this process but not saved are lost here. The file and environment are read
    // again only at the next lookup or Save.
    mProcessEntries.clear();
    mLoaded = false;
}

int DebugDatabase::Save() {
    std::lock_guard<std::mutex> guard(mMutex);
    LoadIfNeeded();
    const std::string path = FilePath();
    const int result =
        filesupport::UpdateKeyValueFile(path, [this](filesupport::KeyValues& entries) {
            // Environment values are not written, so a one-run override does not become permanent.
            for (const auto& [key, value] : mProcessEntries) entries[key] = value;
        });
    if (result == 0) mFileEntries = filesupport::ReadKeyValueFile(path);
    return result;
}

}  // namespace debug
}  // namespace qrvcore
