// The generic-driver notice: its registry counting, its text, and the
// display-thread check that feeds it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "HST/Notice.h"
#include "ZL/Messaging.h"
#include "ZL/RegistryKey.h"
#include "probe/CapabilityMask.h"
#include "probe/DisplayDriverCheck.h"
#include "qrvcore/config/Localizer.h"
#include "qrvui/ui/UI_NodeManager.h"
#include "support/ScopedEnvironment.h"
#include "support/TempConfigHome.h"

namespace {

// The registry value names are written out here, so a changed name in the checked code makes these
// tests fail.
constexpr const char16_t* kShow = u"ShowDriverUpdateMsg";
constexpr const char16_t* kCount = u"DriverUpdateMsgCount";

struct Notice {
    std::u16string text;
    std::u16string caption;
};

class DefaultDriverCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler keeps a pointer to this fixture and collects notices instead of showing
        // them. TearDown has to replace it before the fixture is destroyed.
        HST::SetNoticeHandler([this](const std::u16string& text, const std::u16string& caption) {
            mNotices.push_back({text, caption});
        });
    }
    void TearDown() override {
        HST::SetNoticeHandler(HST::NoticeHandler());
        // Removes a manager that SetModal may have installed, so that a modal window does not
        // suppress notices in the next test.
        qrvui::ui::UI_NodeManager::Uninstall();
    }

    // One library start on the generic driver; true when it showed a notice.
    bool Start(const std::string& renderer = "GDI Generic",
               const std::string& vendor = "Microsoft Corporation") {
        // Compares the number of notices before and after, so notices from earlier starts in the
        // same test do not count.
        const size_t before = mNotices.size();
        LP::CheckForDefaultDriver(vendor, renderer, "1.1.0", "");
        return mNotices.size() > before;
    }

    // Answers nullopt both when the key cannot be opened and when the value is absent, which keeps
    // "never written" apart from a stored 0. The value is read only if opening succeeded.
    std::optional<std::uint32_t> Stored(const char16_t* name) const {
        ZL::RegistryKey key;
        std::uint32_t value = 0;
        if (key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey(),
                     ZL::kRegistryAccessRead) != 0 ||
            key.GetUInt32Value(name, value) != 0) {
            return std::nullopt;
        }
        return value;
    }
    // Opens the same key as Stored, but with full access because it writes. Use it before Start to
    // set up a state that earlier starts would have left.
    void Store(const char16_t* name, std::uint32_t value) {
        ZL::RegistryKey key;
        ASSERT_EQ(key.Open(ZL::kRegistryRootCurrentUser, ZL::GetRegistryBaseKey(),
                           ZL::kRegistryAccessAll),
                  0);
        ASSERT_EQ(key.SetUInt32Value(name, value), 0);
    }
    void SetModal(bool modal) {
        auto manager = boost::make_shared<qrvui::ui::UI_NodeManager>();
        manager->SetHasModalWindow(modal);
        qrvui::ui::UI_NodeManager::Install(manager);
    }

    // The registry values live below the config home, so each test begins with neither value
    // stored.
    lptest::TempConfigHome mConfig;
    std::vector<Notice> mNotices;
};

TEST_F(DefaultDriverCheckTest, FreshRegistryShowsAtTheFirstStartThenEveryFifth) {
    std::vector<bool> shown;
    // The first start stores count 0 and shows the notice; each later start adds one and shows it
    // when the count is a multiple of five. Start 6 reaches 5 and start 11 reaches 10, which is
    // the count left at the end.
    for (int start = 1; start <= 11; ++start) shown.push_back(Start());
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false, true, false, false, false,
                                        false, true}));
    EXPECT_EQ(Stored(kShow), 1u);
    EXPECT_EQ(Stored(kCount), 10u);
}

TEST_F(DefaultDriverCheckTest, RegistryCasesDecideTheNotice) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> show;
        std::optional<std::uint32_t> count;
        bool modal;
        bool expectNotice;
        std::optional<std::uint32_t> expectCount;
    };
    // The count is raised first and tested afterwards: 4 becomes 5 and shows, 5 becomes 6 and does
    // not. A switch of 0 or a modal window leaves a stored count as it was, yet a modal window on
    // a fresh registry still stores the starting count 0.
    const Case cases[] = {
        {"turned off", 0, 3, false, false, 3},
        {"turned off before any count", 0, std::nullopt, false, false, std::nullopt},
        {"count 4 reaches 5", 1, 4, false, true, 5},
        {"any non-zero switch leaves it on", 7, 9, false, true, 10},
        {"modal window: no count, no notice", 1, 4, true, false, 4},
        {"modal window on a fresh count", std::nullopt, std::nullopt, true, false, 0},
        {"count 5 goes on to 6", 1, 5, false, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A config home of its own for each case hides the fixture's, so values stored by one case
        // do not reach the next.
        lptest::TempConfigHome config;
        // An absent value is left unwritten, which is a different starting state from a stored 0.
        if (c.show) Store(kShow, *c.show);
        if (c.count) Store(kCount, *c.count);
        if (c.modal) SetModal(true);
        EXPECT_EQ(Start(), c.expectNotice);
        EXPECT_EQ(Stored(kCount), c.expectCount);
        qrvui::ui::UI_NodeManager::Uninstall();
    }
}

TEST_F(DefaultDriverCheckTest, OnlyTheExactGenericDriverCounts) {
    // A trailing space or different letter case is enough to make it another driver, in the
    // renderer as in the vendor.
    EXPECT_FALSE(Start("GDI Generic "));
    EXPECT_FALSE(Start("gdi generic"));
    EXPECT_FALSE(Start("GDI Generic", "Microsoft Corporation "));
    EXPECT_FALSE(Start("llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa/X.org"));
    EXPECT_EQ(Stored(kShow), std::nullopt) << "other drivers leave the registry alone";
    EXPECT_EQ(Stored(kCount), std::nullopt);
}

TEST_F(DefaultDriverCheckTest, NoticeNamesTheDriver) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(mNotices.back().caption, u"Halvard Clip Shelf");
    EXPECT_EQ(mNotices.back().text,
              u"We have detected generic Microsoft's display driver on this machine. To get a "
              u"better and faster "
              u"playback performance, please update your display driver.\n\n"
              u"Display driver details :Microsoft Corporation - GDI Generic 1.1.0");

    auto& localizer = qrvcore::config::Localizer::Get();
    // Replaces both texts to show which parts can be translated. The title brings its own trailing
    // space, because the vendor name is joined to it directly, as the default text above shows.
    localizer.SetText("$$$/QX/DisplayDrivers/MSDefaultDriverFoundMsg", u"Treiber!");
    localizer.SetText("$$$/QX/DisplayDrivers/GraphicsDriverTitle", u"Details: ");
    // The start above left the count at 0; with 4 stored, the next one reaches 5 and shows a
    // notice again.
    Store(kCount, 4);
    ASSERT_TRUE(Start());
    localizer.RemoveText("$$$/QX/DisplayDrivers/MSDefaultDriverFoundMsg");
    localizer.RemoveText("$$$/QX/DisplayDrivers/GraphicsDriverTitle");
    EXPECT_EQ(mNotices.back().text,
              u"Treiber!\n\nDetails: Microsoft Corporation - GDI Generic 1.1.0");
}

TEST_F(DefaultDriverCheckTest, UnwritableRegistryShowsAtEveryStart) {
    const std::string blocker = mConfig.Path() + "/not-a-folder";
    std::ofstream(blocker) << "x";
    // The config home is now an ordinary file, so no folder or value can be created below it. No
    // count survives, and each start behaves like the first.
    lptest::ScopedEnvironment configHome("XDG_CONFIG_HOME", blocker);
    EXPECT_TRUE(Start());
    EXPECT_TRUE(Start());
    EXPECT_TRUE(Start());
}

TEST_F(DefaultDriverCheckTest, DisplayCheckPostsOneCallWithThisMachinesDriver) {
    // Clears calls left by earlier tests, so that the single pending call counted below comes from
    // this check.
    ZL::DrainMainThreadCalls();
    LP::CheckDisplayDriver(LP::kCapabilityShaders);
    EXPECT_EQ(ZL::PendingMainThreadCalls(), 1u);
    // The check only queues its work; the driver strings are judged when the queue is drained, so
    // the notices can be tested only after this.
    EXPECT_EQ(ZL::DrainMainThreadCalls(), 1u);
    EXPECT_TRUE(mNotices.empty()) << "this machine's driver is not the generic one";
    EXPECT_EQ(Stored(kShow), std::nullopt);
}

}  // namespace
