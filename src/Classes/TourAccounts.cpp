// The tour's account flows: the login page, the Favourites tab of the demo
// account with its categories, and the local list with a station and a line.
// The rider's own options file and local list are left as they were.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/Tour.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/Favorite/SiteManager.h"
#include "Helper/User/UserManager.h"
#include "SubViews/SubFavoritySite.h"
#include "SubViews/SubMoreLogin.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <filesystem>

namespace {

void dismissAlerts() {
    for (auto& alert : platform::ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
}

} // namespace

void Tour::tourAccounts() {
    auto& root = *m_app.rootViewController;
    auto& more = *m_app.m_viewTabMore;
    const std::string optionsPath = platform::documentsDirectory() + "/options.plist";
    const auto savedOptions = platform::readWholeFile(optionsPath);

    // The login page, filled in with the demo account.
    root.buttonMoreClick();
    settle(1.3);
    more.tableViewDidSelectRow(more.table(), 0);
    settle(0.3);
    auto* login = more.loginPage();
    if (!login)
        return;
    login->userNameField().setText("demo");
    login->passWordField().setText("123456");
    shoot("50-login-page");

    // Logged in: the Favourites tab holds one page per category.
    login->actionButton().sendAction();
    auto& favourites = FavoriteManager::getInstance();
    platform::runLoopUntil([&] { return favourites.sumCount() > 0; }, 10.0);
    dismissAlerts();
    root.buttonFavoriteClick();
    auto* tab = m_app.m_viewTabFavorite.get();
    platform::runLoopUntil([&] { return tab->categoryButtons().size() >= 2; }, 5.0);
    settle(1.3);
    dismissAlerts();
    for (auto& button : tab->categoryButtons()) {
        if (button->currentTitle() == "美食")
            tab->tabButtonAction(*button);
    }
    settle(1.3);
    shoot("51-favourites-logged-in");

    // The local list with a station and a line; entries the rider did not
    // have before go again afterwards.
    auto& sites = SiteManager::getInstance();
    const bool hadStation = sites.isItemExistIsSite("鼓楼", true);
    const bool hadLine = sites.isItemExistIsSite("K1", false);
    if (!hadStation)
        sites.addSiteItemIsSite("鼓楼", true);
    if (!hadLine)
        sites.addSiteItemIsSite("K1", false);
    dismissAlerts();
    tab->tabButtonAction(*tab->siteButton());
    settle(1.3);
    shoot("52-local-list");
    if (auto* page = tab->sitePage()) {
        for (int row = 0; row < page->tableView()->numberOfRows(); ++row) {
            if (page->tableView()->cellForRow(row)->textLabel()->text() == "K1") {
                page->tableViewDidSelectRow(*page->tableView(), row);
                break;
            }
        }
        settle(0.5);
        shoot("53-local-line-menu");
        if (auto menu = page->menu())
            menu->dismissWithClickedButtonIndex(menu->cancelButtonIndex(), false);
    }
    if (!hadStation)
        sites.delSiteItemIsSite("鼓楼", true);
    if (!hadLine)
        sites.delSiteItemIsSite("K1", false);
    dismissAlerts();

    // Logged out again, with the rider's own options back in place.
    UserManager::getInstance().userLogout();
    favourites.userDidLogout();
    more.userDidLogout();
    std::error_code ec;
    if (savedOptions)
        platform::writeFileAtomically(optionsPath, *savedOptions, platform::FileAccess::OwnerOnly);
    else
        std::filesystem::remove(optionsPath, ec);
    settle(0.3);
}
