// A usage logger for tests: keeps every completed record and logged value,
// in the order they arrive.
#pragma once

#include <boost/make_shared.hpp>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qrvcore/config/UsageLogger.h"

namespace lptest {

// Collects usage log output in memory so that tests can check it. ScopedCapturingUsageLogger
// installs a CapturingUsageLogger as the process's logger; completed records and single values
// then reach its overrides, which store copies under one mutex, and tests read them back as
// copies. At the end of the scope the logger is uninstalled.
struct CapturedRecord {
    std::string category;
    std::string name;
    qrvcore::config::UsageRecord::Values values;

    // The value of key, or empty when the record has none.
    std::string Value(const std::string& key) const {
        for (const auto& [k, v] : values)
            if (k == key) return v;
        return std::string();
    }
    // Tells a missing key from one with an empty value, which Value answers alike.
    bool Has(const std::string& key) const {
        for (const auto& entry : values)
            if (entry.first == key) return true;
        return false;
    }
};

struct CapturedValue {
    std::string category;
    std::string name;
    std::string value;
    std::string extra;
};

class CapturingUsageLogger : public qrvcore::config::UsageLogger {
public:
    void LogValue(const std::string& category, const std::string& name, const std::string& value,
                  const std::string& extra) override {
        std::lock_guard<std::mutex> guard(mMutex);
        mValues.push_back(CapturedValue{category, name, value, extra});
    }

    // Returns a copy made under the lock, so a test can walk through it while other threads go on
    // logging.
    std::vector<CapturedRecord> Records() const {
        std::lock_guard<std::mutex> guard(mMutex);
        return mRecords;
    }
    std::vector<CapturedValue> Values() const {
        std::lock_guard<std::mutex> guard(mMutex);
        return mValues;
    }
    // Records of one category, in completion order.
    std::vector<CapturedRecord> RecordsOf(const std::string& category) const {
        std::vector<CapturedRecord> found;
        // Takes no lock here: Records() locks the mutex itself, and locking it twice on one thread
        // is not allowed.
        for (auto& record : Records())
            if (record.category == category) found.push_back(record);
        return found;
    }

protected:
    void RecordCompleted(const qrvcore::config::UsageRecord& record) override {
        std::lock_guard<std::mutex> guard(mMutex);
        mRecords.push_back(CapturedRecord{record.Category(), record.Name(), record.GetValues()});
    }

private:
    mutable std::mutex mMutex;
    std::vector<CapturedRecord> mRecords;
    std::vector<CapturedValue> mValues;
};

// Installs a fresh capturing logger for the scope's life.
class ScopedCapturingUsageLogger {
public:
    ScopedCapturingUsageLogger() : mLogger(boost::make_shared<CapturingUsageLogger>()) {
        qrvcore::config::UsageLogger::Install(mLogger);
    }
    // Leaves no logger installed and does not bring back an earlier one, so these scopes must not
    // be nested.
    ~ScopedCapturingUsageLogger() { qrvcore::config::UsageLogger::Uninstall(); }
    // A copy's destructor would uninstall the logger while the original is still in use.
    ScopedCapturingUsageLogger(const ScopedCapturingUsageLogger&) = delete;
    ScopedCapturingUsageLogger& operator=(const ScopedCapturingUsageLogger&) = delete;

    CapturingUsageLogger& operator*() const { return *mLogger; }
    CapturingUsageLogger* operator->() const { return mLogger.get(); }

private:
    boost::shared_ptr<CapturingUsageLogger> mLogger;
};

}  // namespace lptest
