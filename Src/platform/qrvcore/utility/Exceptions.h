// The verdict of the guarded-call filter for synchronous faults.
#pragma once

namespace qrvcore {
namespace utility {
namespace exceptions {

// code is the number of the synchronous signal that interrupted a guarded
// call. Answers 1 (run the handler) for SIGSEGV, SIGBUS, SIGILL and SIGFPE,
// 0 (not handled) for anything else.
int InternalHiddenFilterWindowsSEHException(unsigned code, const char* source, int line, const char* function);

}  // namespace exceptions
}  // namespace utility
}  // namespace qrvcore
