// The usage logger: installation and the records' way to the logger.
#include <string>

#include <gtest/gtest.h>

#include "qrvcore/config/UsageLogger.h"
#include "support/CapturingUsageLogger.h"

using namespace qrvcore::config;

TEST(UsageLogger, NothingIsInstalledUnlessAHostInstallsALogger) {
    // The installed logger outlives a single test, so the test starts by removing any that is
    // there.
    UsageLogger::Uninstall();
    EXPECT_FALSE(UsageLogger::Get());
    {
        lptest::ScopedCapturingUsageLogger logger;
        EXPECT_EQ(UsageLogger::Get().get(), &*logger);
    }
    EXPECT_FALSE(UsageLogger::Get());
}

TEST(UsageLogger, RecordReachesTheLoggerWhenItsLastHandleGoesInCompletionOrder) {
    lptest::ScopedCapturingUsageLogger logger;
    auto first = UsageLogger::Get()->CreateRecord("GPU", "first");
    auto second = UsageLogger::Get()->CreateRecord("GPU", "second");
    first->AddValue("shaders_444", "TRUE");
    first->AddValue("totalmemorybytes", "1024");
    // With two handles on one record, the reset of first leaves it open. It is complete at
    // copy.reset(), after second, so the records arrive in the reverse of the order in which they
    // were created.
    auto copy = first;
    first.reset();
    EXPECT_TRUE(logger->Records().empty()) << "a handle is still held";
    second.reset();
    copy.reset();
    UsageLogger::Get()->LogValue("Probe", "result", "3", "extra text");

    const auto records = logger->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "second");
    EXPECT_EQ(records[1].name, "first");
    EXPECT_EQ(records[1].values,
              (UsageRecord::Values{{"shaders_444", "TRUE"}, {"totalmemorybytes", "1024"}}));
    // A single value is kept apart from the records, which is why the record count above stays at
    // 2.
    ASSERT_EQ(logger->Values().size(), 1u);
    EXPECT_EQ(logger->Values()[0].extra, "extra text");
}

TEST(UsageLogger, RecordOutlivingUninstallStillReachesItsLogger) {
    auto logger = boost::make_shared<lptest::CapturingUsageLogger>();
    UsageLogger::Install(logger);
    auto record = UsageLogger::Get()->CreateRecord("GPU", "late");
    // Leaves the test's own pointer to hold the logger. The record must reach it although Get()
    // would no longer return it.
    UsageLogger::Uninstall();
    record.reset();
    EXPECT_EQ(logger->Records().size(), 1u);
}
