// The suite's usage log: records of text values, and single values.
#pragma once

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qrvcore {
namespace config {

class UsageLogger;

// A record being filled. It is complete when the last handle to it goes;
// the logger then receives it. One thread fills a record at a time.
class UsageRecord {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    UsageRecord(std::string category, std::string name)
        : mCategory(std::move(category)), mName(std::move(name)) {}

    void AddValue(const std::string& key, const std::string& value) {
        mValues.emplace_back(key, value);
    }

    const std::string& Category() const { return mCategory; }
    const std::string& Name() const { return mName; }
    const Values& GetValues() const { return mValues; }

private:
    std::string mCategory;
    std::string mName;
    Values mValues;
};

using UsageRecordPtr = boost::shared_ptr<UsageRecord>;
using UsageLoggerPtr = boost::shared_ptr<UsageLogger>;

// Loggers are always owned by boost::shared_ptr (records keep theirs alive).
class UsageLogger : public boost::enable_shared_from_this<UsageLogger> {
public:
    virtual ~UsageLogger() = default;

    // The installed logger, or empty: then nothing is logged.
    static UsageLoggerPtr Get();
    static void Install(const UsageLoggerPtr& logger);
    static void Uninstall();

    // A new record; releasing its last handle hands it to RecordCompleted
    // of the logger that made it (which the record keeps alive).
    virtual UsageRecordPtr CreateRecord(const std::string& category, const std::string& name);
    virtual void LogValue(const std::string& category, const std::string& name,
                          const std::string& value, const std::string& extra) = 0;

protected:
    // Called once per record, on the thread that released it, in the order
    // records complete.
    virtual void RecordCompleted(const UsageRecord& record) = 0;

    friend struct UsageRecordCompletion;
};

// A logger that appends one JSON object per line to the file at path:
//   {"category":"...","name":"...","values":[["key","value"],...]}  per record,
//   {"category":"...","name":"...","value":"...","extra":"..."}      per value.
UsageLoggerPtr CreateFileUsageLogger(const std::string& path);

// Text as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

}  // namespace config
}  // namespace qrvcore
