// The tour's shop flows: the hot page's picture wall, the shops around a
// station, the favourite shops of the demo account and a scanned station code.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/Tour.h"
#include "Helper/Common/CommonHelper.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/Shop/ShopManager.h"
#include "Helper/User/UserManager.h"
#include "Helper/WebService/WebURL.h"
#include "ScriptEngine/Helper/ScriptHelper.h"
#include "SubViews/SubFavorityShop.h"
#include "SubViews/SubHomeHot.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabHomeViewController.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScannerView.h"

#include <filesystem>

namespace {

void dismissSheetsAndAlerts() {
    for (auto& sheet : platform::ui::ActionSheet::visibleSheets())
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    for (auto& alert : platform::ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
}

// The demo back end's address without the endpoint's path.
std::string serverBase() {
    auto url = WebURLString();
    auto scheme = url.find("://");
    auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

} // namespace

void Tour::tourShops() {
    auto& root = *m_app.rootViewController;
    auto& shops = ShopManager::getInstance();

    // The hot page: its first picture page, then the second.
    root.buttonHomeClick();
    auto* home = m_app.m_viewTabHome.get();
    platform::runLoopUntil([&] { return home->hotPage() && !home->hotPage()->buttons().empty(); }, 5.0);
    settle(1.5); // the pictures download
    shoot("20-hot-wall-page-1");
    if (auto* hot = home->hotPage()) {
        hot->showPage(1);
        settle(1.0);
        shoot("21-hot-wall-page-2");
        hot->showPage(0);
        settle(0.5);

        // A picture pressed: the shop's script is fetched and builds its page
        // over the wall; back closes it again.
        if (!hot->buttons().empty()) {
            auto& page = ScriptHelper::getInstance();
            hot->buttons().front()->sendAction();
            platform::runLoopUntil([&] { return page.hasPage() && page.mainView()->isVisibleOnScreen(); }, 10.0);
            settle(1.0); // labels lay out, pictures show
            shoot("26-shop-page-from-wall");
            dismissSheetsAndAlerts();
            if (page.hasPage())
                page.backAction();
            settle(0.3);
        }
    }

    // The shops around a station, as its menu's "周边吃喝玩乐" asks for them.
    shops.inquiryShop("鼓楼(GPS号:10006)");
    platform::runLoopUntil([&] { return shops.hitsSheet() && shops.hitsSheet()->isVisible(); }, 5.0);
    settle(0.5);
    shoot("22-shops-nearby");
    dismissSheetsAndAlerts();

    // The favourite shops of the demo account, logged in; the rider's own
    // options are put back afterwards.
    // The file as a whole: a value the rider never had cannot be set back empty.
    const std::string optionsPath = platform::documentsDirectory() + "/options.plist";
    const auto savedOptions = platform::readWholeFile(optionsPath);
    MyHelper::setUserId("demo");
    MyHelper::setUserName("demo");
    MyHelper::setUserPass("123456");
    UserManager::getInstance().setLoginSucceeded(true);
    root.buttonFavoriteClick();
    FavoriteManager::getInstance().getFavoriteList();
    auto* favourites = m_app.m_viewTabFavorite.get();
    platform::runLoopUntil([&] { return !favourites->categoryButtons().empty(); }, 5.0);
    if (!favourites->categoryButtons().empty())
        favourites->tabButtonAction(*favourites->categoryButtons().front());
    settle(1.3);
    shoot("23-favourite-shops");
    UserManager::getInstance().setLoginSucceeded(false);
    FavoriteManager::getInstance().userDidLogout();
    std::error_code ec;
    if (savedOptions)
        platform::writeFileAtomically(optionsPath, *savedOptions, platform::FileAccess::OwnerOnly);
    else
        std::filesystem::remove(optionsPath, ec);

    // A station's QR code read from its printed picture: the station menu.
    auto picture = platform::httpSendBlocking({.method = "GET", .url = serverBase() + "/qrcodes/00S001010006.png"});
    const std::string file = platform::temporaryDirectory() + "tour-station-code.png";
    if (picture.status == 200 && platform::writeFileAtomically(file, picture.body)) {
        root.buttonInquireClick();
        settle(1.2);
        // The shot shows the printed picture being read, not this machine's camera.
        const bool camera = platform::ui::ScannerView::isCameraEnabled();
        platform::ui::ScannerView::setCameraEnabled(false);
        root.buttonScanClick();
        if (auto* scanner = root.scanner())
            scanner->scanImageFile(file);
        platform::ui::ScannerView::setCameraEnabled(camera);
        platform::runLoopUntil(
            [] {
                auto menu = CommonHelper::getInstance().stationMenu();
                return menu && menu->isVisible();
            },
            5.0);
        settle(0.5);
        shoot("24-station-code-menu");
        dismissSheetsAndAlerts();
    }
    settle(0.3);
}
