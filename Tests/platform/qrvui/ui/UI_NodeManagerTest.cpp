// The host's node manager: absent until installed, created once on request.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "qrvui/ui/UI_NodeManager.h"

namespace {

using qrvui::ui::UI_NodeManager;

// Exercises the single manager slot behind UI_NodeManager's static calls. Install and Get(true)
// both fill it, Get(false) only looks, and TearDown empties it after each test, so a manager from
// one test can't satisfy a lookup in the next.
class NodeManager : public testing::Test {
protected:
    void TearDown() override { UI_NodeManager::Uninstall(); }
};

TEST_F(NodeManager, IsAbsentUntilTheHostInstallsOne) {
    EXPECT_FALSE(UI_NodeManager::Get(false));

    const auto manager = boost::shared_ptr<UI_NodeManager>(new UI_NodeManager);
    UI_NodeManager::Install(manager);
    EXPECT_EQ(UI_NodeManager::Get(false), manager);
    EXPECT_FALSE(UI_NodeManager::Get(false)->HasModalWindow());

    manager->SetHasModalWindow(true);
    EXPECT_TRUE(UI_NodeManager::Get(false)->HasModalWindow());

    UI_NodeManager::Uninstall();
    EXPECT_FALSE(UI_NodeManager::Get(false));
}

TEST_F(NodeManager, GetWithCreateInstallsOneManagerOnce) {
    const auto created = UI_NodeManager::Get(true);
    ASSERT_TRUE(created);
    // Comparing the pointers shows that later calls hand back this same object, whether or not
    // they ask for creation.
    EXPECT_EQ(UI_NodeManager::Get(false), created);
    EXPECT_EQ(UI_NodeManager::Get(true), created);
}

}  // namespace
