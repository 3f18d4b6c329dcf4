// Contract failures: report, optionally stop in a debugger, raise an error.
#pragma once

#include <stdexcept>
#include <string>

namespace qrvcore {

// An error of the core runtime; what() is the localised message.
class Error : public std::runtime_error {
public:
    Error(const std::string& messageKey, const std::string& message)
        : std::runtime_error(message), mMessageKey(messageKey) {}
    const std::string& MessageKey() const { return mMessageKey; }

private:
    std::string mMessageKey;
};

namespace debug {

// Reports the failed condition on standard error (there is no dialog here).
// True when the caller should stop in the debugger, that is when one is
// attached.
bool BreakAfterContractDialog(const char* condition, const char* file, const char* function,
                              int line);

// True when a tracer (TracerPid in /proc/self/status) is attached.
bool IsDebuggerAttached();

// The whole contract-failure path: report, then raise qrvcore::Error with
// the localised messageKey. Never returns.
[[noreturn]] void ReportContractViolation(const char* condition, const char* file,
                                          const char* function, int line, const char* messageKey);

}  // namespace debug

namespace config {

// Raises qrvcore::Error whose message is the localised text of messageKey.
[[noreturn]] void ThrowError(const char* messageKey);

}  // namespace config
}  // namespace qrvcore
