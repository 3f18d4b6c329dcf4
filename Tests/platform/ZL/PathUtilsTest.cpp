// Path helpers: the trailing slash and existence on disk.
#include <gtest/gtest.h>

#include "ZL/PathUtils.h"

TEST(PathUtils, AddTrailingSlashAddsExactlyOne) {
    EXPECT_EQ(ZL::PathUtils::AddTrailingSlash(u"/var/lib"), u"/var/lib/");
    EXPECT_EQ(ZL::PathUtils::AddTrailingSlash(u"/var/lib/"), u"/var/lib/");
    EXPECT_EQ(ZL::PathUtils::AddTrailingSlash(u""), u"");
    EXPECT_FALSE(ZL::PathUtils::ExistsOnDisk(u""));
}
