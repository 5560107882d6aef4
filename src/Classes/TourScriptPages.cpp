// The tour's shop pages: the page that each kind of demo shop script builds
// (a restaurant, a store, a leisure place and a promotion), delivered as a
// rider's tap on the picture wall delivers it, and the restaurant's second
// panel chosen as a rider's tap on its tab chooses it.
#include "Classes/Tour.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Shop/ShopManager.h"
#include "ScriptEngine/Helper/ScriptHelper.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"

namespace {

// Runs each delivered script as the hot page does.
class TourScriptDelegate : public ShopManagerDelegate {
public:
    void getScriptSuccess(const ScriptItem& item) override {
        ++delivered;
        ShopManager::getInstance().goScript(item);
    }
    void getScriptFailed() override { ++failed; }
    int delivered{0};
    int failed{0};
};

} // namespace

void Tour::tourScriptPages() {
    const struct {
        const char* code;
        const char* name;
        bool secondPanel;
    } shops[] = {
        {"00S010000001", "30-script-restaurant", true},
        {"00S010000005", "32-script-store", false},
        {"00S010000009", "33-script-leisure", false},
        {"00S020000001", "34-script-promotion", false},
    };
    auto& manager = ShopManager::getInstance();
    auto& page = ScriptHelper::getInstance();
    TourScriptDelegate delegate;
    manager.setDelegate(&delegate);
    for (const auto& shop : shops) {
        const int before = delegate.delivered + delegate.failed;
        manager.getScriptExtrCode(MyHelper::getUserId().value_or(""), shop.code);
        platform::runLoopUntil([&] { return delegate.delivered + delegate.failed > before; }, 10.0);
        if (!page.hasPage() || !page.mainView()->isVisibleOnScreen())
            continue;
        settle(1.0); // labels lay out, pictures show
        shoot(shop.name);
        if (shop.secondPanel) {
            if (auto tab = page.getButtonFromTabItemDicts(1)) {
                tab->sendAction();
                settle(0.5);
                shoot(std::string(shop.name).replace(0, 2, "31") + "-second-panel");
            }
        }
        for (auto& alert : platform::ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        page.backAction();
        settle(0.3);
    }
    manager.setDelegate(nullptr);
}
