// The verdict of the guarded-call filter for synchronous faults.
#pragma once

namespace qrvcore {
namespace utility {
namespace exceptions {

// Codes of the synchronous faults a guarded call can raise. The system
// layer maps the signal that interrupted the call onto one of them.
enum FaultCode : unsigned {
    kFaultUnknown = 0,
    kFaultAccessViolation = 0xC0000005,
    kFaultInPageError = 0xC0000006,
    kFaultIllegalInstruction = 0xC000001D,
    kFaultArithmetic = 0xC0000094,
};

// The filter's verdicts.
constexpr int kExecuteHandler = 1;
constexpr int kContinueSearch = 0;

// Answers 1 (run the handler) for the access, paging, illegal-instruction
// and arithmetic faults, 0 (not handled) for any other code.
int InternalHiddenFilterWindowsSEHException(unsigned code, const char* source, int line,
                                            const char* function);

}  // namespace exceptions
}  // namespace utility
}  // namespace qrvcore
