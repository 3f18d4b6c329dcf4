// Implements the usage logger that appends JSON lines to a file (qrvcore/config/UsageLogger.h).
#include <cstdio>
#include <fstream>
#include <mutex>

#include "qrvcore/config/UsageLogger.h"
#include "qrvcore/utility/UTF.h"

namespace qrvcore {
namespace config {

namespace {

// Builds one JSON object per value or completed record and appends it as a line to the file at
// mPath. Both paths quote their text with JsonQuote and end in WriteLine, whose mutex keeps
// threads sharing this logger from mixing their lines. The file is opened anew for each line, so
// no handle stays open between calls.
class FileUsageLogger : public UsageLogger {
public:
    explicit FileUsageLogger(const std::string& path) : mPath(path) {}

    void LogValue(const std::string& category, const std::string& name, const std::string& value,
                  const std::string& extra) override {
        WriteLine("{\"category\":" + JsonQuote(category) + ",\"name\":" + JsonQuote(name) +
                  ",\"value\":" + JsonQuote(value) + ",\"extra\":" + JsonQuote(extra) + "}");
    }

protected:
    void RecordCompleted(const UsageRecord& record) override {
        std::string values;
        // Pairs are written as arrays, not as object members, so repeated keys and their order
        // survive: a=1 then a=2 gives ["a","1"],["a","2"].
        for (const auto& [key, value] : record.GetValues()) {
            if (!values.empty()) values += ',';
            values += '[' + JsonQuote(key) + ',' + JsonQuote(value) + ']';
        }
        WriteLine("{\"category\":" + JsonQuote(record.Category()) +
                  ",\"name\":" + JsonQuote(record.Name()) + ",\"values\":[" + values + "]}");
    }

private:
    void WriteLine(const std::string& line) {
        std::lock_guard<std::mutex> guard(mMutex);
        std::ofstream file(mPath, std::ios::app | std::ios::binary);
        file << line << '\n';
        // A file that could not be opened also shows up here, because the stream stays in its
        // failed state. The caller gets no error.
        if (!file)
            std::fprintf(stderr, "qrvcore: cannot append to the usage log %s\n", mPath.c_str());
    }

    std::string mPath;
    std::mutex mMutex;
};

}  // namespace

std::string JsonQuote(const std::string& text) {
    std::string out = "\"";
    // Malformed UTF-8 becomes U+FFFD, so the line stays valid JSON.
    for (const char c : utility::UTF16to8(utility::UTF8to16(text))) {
        // The range test below needs the unsigned value: where char is signed, a UTF-8 byte such
        // as 0xC3 is negative and would pass as a control character.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (byte < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + '"';
}

UsageLoggerPtr CreateFileUsageLogger(const std::string& path) {
    return UsageLoggerPtr(new FileUsageLogger(path));
}

}  // namespace config
}  // namespace qrvcore
