/*
 * Builds a rounded table of command titles and opens a full-screen page for the chosen row. The
 * title list is both the data source and the dispatch key: selection compares the row's text, so
 * userDidLogin and userDidLogout rename the log-in row in place and reload the table, and the same
 * row then logs out instead. Each page is created on its first selection and kept in its member
 * for later ones.
 */
#include "TabViews/TabMoreViewController.h"

#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/SubMoreUserFeedback.h"
#include "Helper/Common/CommonHelper.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/User/UserManager.h"
#include "SubViews/PlaceholderPages.h"
#include "SubViews/SubMoreAbout.h"
#include "SubViews/SubMoreLogin.h"
#include "SubViews/SubMoreModify.h"
#include "SubViews/SubMoreQuery.h"
#include "SubViews/SubMoreRegister.h"

using namespace platform::ui;

TabMoreViewController::TabMoreViewController() = default;
// Defaulted here rather than in the header because the unique_ptr members point to types that are
// only forward-declared there, and their destructors need the complete types included above.
TabMoreViewController::~TabMoreViewController() = default;

void TabMoreViewController::viewDidLoad() {
    auto page = view();
    page->setFrame(Rect{10, 100, 290, 292});
    m_arrayTitle = {"登录", "注册", "修改密码", "用户意见反馈", "检查更新", "商家查询", "关于软件"};
    m_tableCenter = TableView::create(Rect{0, 0, 290, 292});
    m_tableCenter->setDataSource(this);
    m_tableCenter->setDelegate(this);
    m_tableCenter->setRowHeight(40);
    m_tableCenter->setCornerRadius(8);
    page->addSubview(m_tableCenter);
    m_tableCenter->reloadData();
}

TableView& TabMoreViewController::table() {
    // m_tableCenter is only created in viewDidLoad, so the view is requested before it is
    // dereferenced.
    view();
    return *m_tableCenter;
}

int TabMoreViewController::tableViewNumberOfRows(TableView&) {
    return static_cast<int>(m_arrayTitle.size());
}

std::shared_ptr<TableViewCell> TabMoreViewController::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Default);
    // Rows index m_arrayTitle directly, so row must stay below tableViewNumberOfRows.
    cell->textLabel()->setText(m_arrayTitle[static_cast<size_t>(row)]);
    cell->textLabel()->setFont(Font::named("Arial", 18));
    cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
    return cell;
}

void TabMoreViewController::openPage(MoreCommandPage& page) {
    auto pageView = page.view();
    // Pages cover 320 by 460 on the root view, not the tab's smaller frame. Without a shared
    // delegate the page is not shown, but it still gets pageDidOpen.
    pageView->setFrame(Rect{0, 0, 320, 460});
    if (auto* app = OrvelaAppDelegate::shared())
        app->rootViewController->view()->addSubview(pageView);
    page.pageDidOpen();
}

void TabMoreViewController::tableViewDidSelectRow(TableView& table, int row) {
    table.deselectRow(row, true);
    const std::string title = m_arrayTitle[static_cast<size_t>(row)];
    // Makes the page on first use from the unique_ptr's element type, so later selections reopen
    // the same object.
    auto open = [this](auto& page) {
        if (!page)
            page = std::make_unique<typename std::decay_t<decltype(page)>::element_type>();
        openPage(*page);
    };
    if (title == "登录") {
        open(m_subMoreLogin);
    } else if (title == "退出登录") {
        UserManager::getInstance().userLogout();
        FavoriteManager::getInstance().userDidLogout();
        userDidLogout();
    } else if (title == "注册") {
        open(m_subMoreRegister);
    } else if (title == "修改密码") {
        open(m_subMoreModify);
    } else if (title == "商家查询") {
        open(m_subMoreQuery);
    } else if (title == "检查更新") {
        CommonHelper::getInstance().checkUpdate();
    } else if (title == "关于软件") {
        open(m_subMoreAbout);
        m_subMoreAbout->resetVersion();
    } else if (title == "用户意见反馈") {
        open(m_subMoreFeedBack);
    }
}

void TabMoreViewController::userDidLogin() {
    view();
    // Only the first log-in row is renamed. If none is found, the table is still reloaded.
    for (auto& title : m_arrayTitle) {
        if (title == "登录") {
            title = "退出登录";
            break;
        }
    }
    m_tableCenter->reloadData();
}

void TabMoreViewController::userDidLogout() {
    view();
    for (auto& title : m_arrayTitle) {
        if (title == "退出登录") {
            title = "登录";
            break;
        }
    }
    m_tableCenter->reloadData();
}
