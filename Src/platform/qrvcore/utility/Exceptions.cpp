// Implements qrvcore/utility/Exceptions.h.
#include "qrvcore/utility/Exceptions.h"

namespace qrvcore {
namespace utility {
namespace exceptions {

// Sorts fault codes into two verdicts: the four listed faults run the handler, and any other code,
// kFaultUnknown included, continues the search; source, line and function play no part.
int InternalHiddenFilterWindowsSEHException(unsigned code, const char* /*source*/, int /*line*/,
                                            const char* /*function*/) {
    switch (code) {
        case kFaultAccessViolation:
        case kFaultInPageError:
        case kFaultIllegalInstruction:
        case kFaultArithmetic:
            return kExecuteHandler;
        default:
            return kContinueSearch;
    }
}

}  // namespace exceptions
}  // namespace utility
}  // namespace qrvcore
