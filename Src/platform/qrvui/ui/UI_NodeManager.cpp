// Implements qrvui/ui/UI_NodeManager.h.
#include "qrvui/ui/UI_NodeManager.h"

#include <mutex>
#include <utility>

#include <boost/make_shared.hpp>

namespace qrvui {
namespace ui {

namespace {

// One mutex guards the shared manager pointer, so concurrent Get(true) calls cannot make two
// managers. Callers share ownership, and one they hold outlives its removal.
std::mutex gMutex;
boost::shared_ptr<UI_NodeManager> gManager;

}  // namespace

boost::shared_ptr<UI_NodeManager> UI_NodeManager::Get(bool create) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gManager && create) gManager = boost::make_shared<UI_NodeManager>();
    return gManager;
}

void UI_NodeManager::Install(boost::shared_ptr<UI_NodeManager> manager) {
    std::lock_guard<std::mutex> lock(gMutex);
    gManager = std::move(manager);
}

void UI_NodeManager::Uninstall() {
    // Takes no lock here: Install locks gMutex, which is not recursive.
    Install(nullptr);
}

}  // namespace ui
}  // namespace qrvui
