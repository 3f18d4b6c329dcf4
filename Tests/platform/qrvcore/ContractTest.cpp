/*
 * Turns keys that carry a default text into messages, raises errors from them and checks which
 * fault codes a filter takes on. A key is a name, an equals sign and the default, and a table
 * entry for the name goes before that default. The localizer is one shared object, so its test
 * removes the text it has set.
 */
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

TEST(Localizer, UsesTheTableElseTheDefaultAfterTheFirstEquals) {
    auto& localizer = config::Localizer::Get();
    EXPECT_EQ(localizer.Localize("$$$/LP/Notice=Update your driver = now"),
              u"Update your driver = now");
    EXPECT_EQ(localizer.Localize("$$$/LP/NoDefault"), u"$$$/LP/NoDefault");
    localizer.SetText("$$$/LP/Notice", u"Pilote obsol\u00E8te");
    EXPECT_EQ(localizer.Localize("$$$/LP/Notice=Update your driver = now"),
              u"Pilote obsol\u00E8te");
    localizer.RemoveText("$$$/LP/Notice");
    EXPECT_EQ(localizer.Localize("$$$/LP/Notice=x"), u"x");
}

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
    // A fatal assertion: under a debugger the test ends here, before the calls whose expected
    // outcome holds without one.
    ASSERT_FALSE(debug::IsDebuggerAttached()) << "run this test without a tracer";
    EXPECT_FALSE(debug::BreakAfterContractDialog("x != NULL", "File.cpp", "F", 3));
    EXPECT_THROW(debug::ReportContractViolation("x != NULL", "Source", "F", 3, kViolationKey),
                 Error);
}

TEST(SyncFaultFilter, HandlesOnlyTheSynchronousFaults) {
    using namespace utility::exceptions;
    // A result of 1 means that the filter takes the fault on, 0 that it declines; the streamed
    // code tells which round failed.
    for (unsigned handled :
         {kFaultAccessViolation, kFaultInPageError, kFaultIllegalInstruction, kFaultArithmetic})
        EXPECT_EQ(InternalHiddenFilterWindowsSEHException(handled, "probe", 1, "f"), 1) << handled;
    for (unsigned declined : {unsigned(kFaultUnknown), 11u, 0xC00000FDu, 0x80000003u})
        EXPECT_EQ(InternalHiddenFilterWindowsSEHException(declined, "probe", 1, "f"), 0)
            << declined;
}
