// The guarded-call filter's verdicts for synchronous and other faults.
#include <gtest/gtest.h>

#include "qrvcore/utility/Exceptions.h"

using namespace qrvcore;

// Passes fault codes straight to the filter without raising a fault: 1 means handled, 0 declined.
// Access, in-page, illegal-instruction and arithmetic faults are handled, the other codes tried
// here are not.
TEST(SyncFaultFilter, HandlesOnlyTheSynchronousFaults) {
    using namespace utility::exceptions;
    for (unsigned handled :
         {kFaultAccessViolation, kFaultInPageError, kFaultIllegalInstruction, kFaultArithmetic})
        EXPECT_EQ(InternalHiddenFilterWindowsSEHException(handled, "probe", 1, "f"), 1) << handled;
    // The cast gives all elements one type, without which the list's type could not be deduced.
    for (unsigned declined : {unsigned(kFaultUnknown), 11u, 0xC00000FDu, 0x80000003u})
        EXPECT_EQ(InternalHiddenFilterWindowsSEHException(declined, "probe", 1, "f"), 0)
            << declined;
}
