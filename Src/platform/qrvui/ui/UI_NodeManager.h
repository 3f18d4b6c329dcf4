// The host's user-interface node manager, as far as other libraries ask it
// about the host's windows.
#pragma once

#include <atomic>

#include <boost/shared_ptr.hpp>

namespace qrvui {
namespace ui {

class UI_NodeManager {
public:
    // The installed manager. With create true a manager is made and
    // installed when none is; with create false the answer is empty unless
    // the host installed one.
    static boost::shared_ptr<UI_NodeManager> Get(bool create);
    static void Install(boost::shared_ptr<UI_NodeManager> manager);
    static void Uninstall();

    // True while the host shows a modal window; the host keeps it current.
    bool HasModalWindow() const { return mHasModalWindow.load(); }
    void SetHasModalWindow(bool modal) { mHasModalWindow.store(modal); }

private:
    std::atomic<bool> mHasModalWindow{false};
};

}  // namespace ui
}  // namespace qrvui
