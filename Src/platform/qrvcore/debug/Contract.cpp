// Implements qrvcore/debug/Contract.h.
#include "qrvcore/debug/Contract.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "qrvcore/config/Localizer.h"
#include "qrvcore/utility/UTF.h"

namespace qrvcore {
namespace debug {

namespace {

// Turns a failed condition into a line on standard error and then an exception.
// ReportContractViolation prints through BreakAfterContractDialog and leaves by ThrowError, which
// localises the key. Null texts print as "?", because a null argument for %s is undefined.
const char* OrUnknown(const char* text) {
    return text ? text : "?";
}

}  // namespace

bool BreakAfterContractDialog(const char* condition, const char* file, const char* function,
                              int line) {
    std::fprintf(stderr, "Contract violation: %s (in %s, %s, line %d)\n", OrUnknown(condition),
                 OrUnknown(function), OrUnknown(file), line);
    return IsDebuggerAttached();
}

bool IsDebuggerAttached() {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string field = "TracerPid:";
    while (std::getline(status, line)) {
        if (line.compare(0, field.size(), field) != 0) continue;
        try {
            // The rest of the line is a tab and a number, and stol skips the tab. Process id 0
            // means that no tracer is attached.
            return std::stol(line.substr(field.size())) != 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

void ReportContractViolation(const char* condition, const char* file, const char* function,
                             int line, const char* messageKey) {
    // No stop is forced here: an attached debugger catches the error below
    // where it is raised ("catch throw").
    BreakAfterContractDialog(condition, file, function, line);
    config::ThrowError(messageKey);
}

}  // namespace debug

namespace config {

void ThrowError(const char* messageKey) {
    // A std::string must not be built from a null pointer, so a null key becomes an empty one.
    const std::string key = messageKey ? messageKey : "";
    throw Error(key, utility::UTF16to8(Localizer::Get().Localize(key)));
}

}  // namespace config
}  // namespace qrvcore
