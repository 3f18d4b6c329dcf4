// Contract violations and the localised errors they raise.
#include <gtest/gtest.h>

#include "qrvcore/config/Localizer.h"
#include "qrvcore/debug/Contract.h"
#include "qrvcore/utility/Exceptions.h"

using namespace qrvcore;

namespace {

constexpr const char* kViolationKey =
    "$$$/qrvcore/utility/Error/Contract/InputContractViolation=An input contract violation has "
    "occurred!";

}  // namespace

// The raised error carries two texts: what() gives the default after the equals sign, while
// MessageKey() still gives the full key with that default attached.
TEST(Contract, ThrowErrorRaisesTheLocalisedMessage) {
    try {
        config::ThrowError(kViolationKey);
        FAIL() << "no error raised";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "An input contract violation has occurred!");
        EXPECT_EQ(error.MessageKey(), kViolationKey);
    }
}

TEST(Contract, ViolationReportsAndRaisesWithoutADebugger) {
    // Being fatal, this check keeps the calls below from running under a debugger, where the
    // dialog could not be expected to return false.
    ASSERT_FALSE(debug::IsDebuggerAttached()) << "run this test without a tracer";
    EXPECT_FALSE(debug::BreakAfterContractDialog("x != NULL", "File.cpp", "F", 3));
    EXPECT_THROW(debug::ReportContractViolation("x != NULL", "Source", "F", 3, kViolationKey),
                 Error);
}
