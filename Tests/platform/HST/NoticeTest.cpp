// Host notices: the installed handler, or UTF-8 text on standard error without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HST/Notice.h"

namespace {

// Checks where a notice goes: to the installed handler, or as one UTF-8 line on standard error
// when there is none. The handler is process-wide state, so the fixture resets it after each test.
struct Shown {
    std::u16string text;
    std::u16string caption;
};

class HostNotice : public testing::Test {
protected:
    // The handlers capture a test's local variables by reference, so none may stay installed once
    // that test has returned.
    void TearDown() override { HST::SetNoticeHandler({}); }
};

TEST_F(HostNotice, GoesToTheHandlerAndNotToStandardError) {
    std::vector<Shown> shown;
    HST::SetNoticeHandler([&](const std::u16string& text, const std::u16string& caption) {
        shown.push_back({text, caption});
    });

    testing::internal::CaptureStderr();
    HST::ShowNotice(u"Update the driver", u"Graphics Driver");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Update the driver");
    EXPECT_EQ(shown[0].caption, u"Graphics Driver");
}

TEST_F(HostNotice, WithoutAHandlerWritesCaptionAndTextAsUTF8ToStandardError) {
    testing::internal::CaptureStderr();
    // Covers two-, three- and four-byte UTF-8 sequences. U+1F5A5 is a surrogate pair in UTF-16 and
    // must come out as one four-byte character.
    HST::ShowNotice(u"Treiber \u00e4ndern \u2013 jetzt", u"Grafik \U0001F5A5");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Grafik \xF0\x9F\x96\xA5: Treiber \xC3\xA4ndern \xE2\x80\x93 jetzt\n");
}

TEST_F(HostNotice, AnEmptyHandlerRestoresStandardError) {
    int calls = 0;
    HST::SetNoticeHandler([&](const std::u16string&, const std::u16string&) { ++calls; });
    HST::SetNoticeHandler({});

    testing::internal::CaptureStderr();
    HST::ShowNotice(u"text", u"caption");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n");
    EXPECT_EQ(calls, 0);
}

}  // namespace
