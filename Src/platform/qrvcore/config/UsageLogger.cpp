// Implements qrvcore/config/UsageLogger.h.
#include "qrvcore/config/UsageLogger.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

namespace qrvcore {
namespace config {

namespace {

// Keeps the installed logger behind a mutex and ties the end of a record to the logger that made
// it. CreateRecord gives the handle a deleter that shares ownership of that logger, so the record
// reaches it even if another one has been installed since.
std::mutex& InstalledLoggerMutex() {
    static std::mutex mutex;
    return mutex;
}

UsageLoggerPtr& InstalledLogger() {
    static UsageLoggerPtr logger;
    return logger;
}

}  // namespace

// Deleter of a record handle: the last handle's release completes the record.
struct UsageRecordCompletion {
    UsageLoggerPtr logger;

    void operator()(UsageRecord* record) const {
        // Taking ownership first frees the record on every path, yet only after the handler below
        // has read its names.
        std::unique_ptr<UsageRecord> owned(record);
        try {
            logger->RecordCompleted(*record);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "qrvcore: usage record %s/%s was not logged: %s\n",
                         record->Category().c_str(), record->Name().c_str(), error.what());
        }
    }
};

UsageLoggerPtr UsageLogger::Get() {
    std::lock_guard<std::mutex> guard(InstalledLoggerMutex());
    return InstalledLogger();
}

void UsageLogger::Install(const UsageLoggerPtr& logger) {
    std::lock_guard<std::mutex> guard(InstalledLoggerMutex());
    InstalledLogger() = logger;
}

void UsageLogger::Uninstall() {
    // Declared before the guard, so it is destroyed after the unlock: a logger's destructor that
    // runs here does not hold the mutex.
    UsageLoggerPtr previous;
    std::lock_guard<std::mutex> guard(InstalledLoggerMutex());
    previous.swap(InstalledLogger());
}

UsageRecordPtr UsageLogger::CreateRecord(const std::string& category, const std::string& name) {
    return UsageRecordPtr(new UsageRecord(category, name),
                          UsageRecordCompletion{shared_from_this()});
}

}  // namespace config
}  // namespace qrvcore
