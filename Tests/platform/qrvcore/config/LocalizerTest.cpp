// The localizer's table and the defaults after the key.
#include <gtest/gtest.h>

#include "qrvcore/config/Localizer.h"

using namespace qrvcore;

// The first equals sign ends the key and later ones belong to the default. A key without a default
// comes back whole, and removing the table text brings the default into use again.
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
