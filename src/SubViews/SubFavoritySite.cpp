/*
 * Shows the kept stations and lines, reading each row from SiteManager rather than a copy, so
 * itemsChanged only needs a table reload. Each entry is a one-character kind prefix followed by
 * the name; a leading '1' marks a station, and anything else is a line. A tap opens the station or
 * line menu made by MyHelper with this page as delegate. The menu's choice then deletes the entry,
 * starts a shop inquiry, or switches to the Inquire tab and fills one of its pages. The refresh
 * header is attached in viewDidLoad, after loadView has made the table.
 */
#include "SubViews/SubFavoritySite.h"

#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Shop/ShopManager.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CDRefreshView.h"

using namespace platform::ui;

namespace {

const char* const kNoData = "没有数据，请向下拖动屏幕刷新。";

// An empty entry is not a station here, so it is listed and menued as a line.
bool isStationEntry(const std::string& entry) {
    return !entry.empty() && entry.front() == '1';
}

// This drops the one-character kind prefix; an empty entry gives an empty name rather than
// reaching substr.
std::string nameOf(const std::string& entry) {
    return entry.empty() ? std::string() : entry.substr(1);
}

} // namespace

SubFavoritySite::SubFavoritySite() = default;

SubFavoritySite::~SubFavoritySite() {
    // The manager's delegate is cleared only if it is still this page, so a newer page that took
    // over the singleton keeps it.
    if (m_siteManager && m_siteManager->delegate() == this)
        m_siteManager->setDelegate(nullptr);
    if (m_tableCenter) {
        m_tableCenter->setDataSource(nullptr);
        m_tableCenter->setDelegate(nullptr);
    }
    if (m_menu)
        m_menu->setDelegate(nullptr);
}

std::shared_ptr<View> SubFavoritySite::loadView() {
    auto view = View::create(Rect{20, 120, 280, 240});
    view->setBackgroundColor(Color::clear());
    m_tableCenter = TableView::create(Rect{0, 0, 280, 240});
    m_tableCenter->setRowHeight(kRowHeight);
    m_tableCenter->setBackgroundColor(Color{1, 1, 1, 0.85});
    m_tableCenter->setDataSource(this);
    m_tableCenter->setDelegate(this);
    view->addSubview(m_tableCenter);
    return view;
}

void SubFavoritySite::viewDidLoad() {
    // The singleton's delegate is replaced, so only the most recently loaded page hears
    // itemsChanged.
    m_siteManager = &SiteManager::getInstance();
    m_siteManager->setDelegate(this);
    m_refreshView = CDRefreshView::attachTo(*m_tableCenter);
    m_refreshView->setBackgroundColor(Color::clear());
    m_tableCenter->reloadData();
}

// view() loads the page first, so the table exists even before it is shown; refreshView does the
// same for the header made in viewDidLoad.
TableView* SubFavoritySite::tableView() {
    view();
    return m_tableCenter.get();
}

CDRefreshView* SubFavoritySite::refreshView() {
    view();
    return m_refreshView.get();
}

void SubFavoritySite::itemsChanged() {
    if (m_tableCenter)
        m_tableCenter->reloadData();
}

int SubFavoritySite::tableViewNumberOfRows(TableView&) {
    auto count = static_cast<int>(SiteManager::getInstance().getSiteCount());
    // An empty list still reports one row; getSiteItem then gives nothing for row 0, and the cell
    // shows kNoData.
    return count == 0 ? 1 : count;
}

std::shared_ptr<TableViewCell> SubFavoritySite::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Subtitle);
    cell->textLabel()->setFont(Font::named("Arial", 16));
    auto entry = SiteManager::getInstance().getSiteItem(static_cast<size_t>(row));
    if (!entry) {
        cell->textLabel()->setText(kNoData);
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true, 10);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        return cell;
    }
    cell->textLabel()->setText(nameOf(*entry));
    cell->detailTextLabel()->setText(isStationEntry(*entry) ? "类型：公交站点" : "类型：公交线路");
    return cell;
}

void SubFavoritySite::tableViewDidSelectRow(TableView& table, int row) {
    table.deselectRow(row, true);
    // The no-data row has no entry and opens nothing.
    auto entry = SiteManager::getInstance().getSiteItem(static_cast<size_t>(row));
    if (!entry)
        return;
    // The old menu's delegate is cleared before it is dropped, so it cannot call this page once
    // replaced.
    if (m_menu)
        m_menu->setDelegate(nullptr);
    m_menu = isStationEntry(*entry) ? MyHelper::showSiteAction2Delegate(nameOf(*entry), this)
                                    : MyHelper::showLineAction2Delegate(nameOf(*entry), this);
}

void SubFavoritySite::scrollViewDidScroll(ScrollView& list) {
    if (m_refreshView)
        m_refreshView->followScroll(list);
}

void SubFavoritySite::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool) {
    // The list is local: a release in the ready state sends nothing, it only
    // reads the list again.
    if (m_refreshView && m_refreshView->canBeDoing())
        m_tableCenter->reloadData();
}

void SubFavoritySite::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // A negative index or cancel does nothing, and the ShowLocation flag is left untouched.
    if (index < 0 || index == sheet.cancelButtonIndex())
        return;
    platform::UserDefaults::standard().setBoolForKey(false, "ShowLocation");
    const std::string title = sheet.title();
    const std::string choice = sheet.buttonTitleAtIndex(index);
    // The tag tells a station menu from a line menu, since the same title may name either; choices
    // are matched by their button text.
    const bool stationMenu = sheet.tag() == MyHelper::kSiteMenuTag;
    if (choice == "从收藏夹删除") {
        // The entry of the menu's own kind: a line and a station may share a name.
        SiteManager::getInstance().delSiteItemIsSite(title, stationMenu);
        return;
    }
    // The shop inquiry uses the entry's name as shown in the menu title.
    if (choice == "周边吃喝玩乐") {
        ShopManager::getInstance().inquiryShop(title);
        return;
    }
    auto* app = OrvelaAppDelegate::shared();
    // Without the root controller or the Inquire tab, nothing happens and the tab is not switched.
    if (!app || !app->rootViewController || !app->m_viewTabInquire)
        return;
    auto& inquire = *app->m_viewTabInquire;
    // The tab switches before the page is filled, so a choice matching none of the branches below
    // still switches tabs.
    app->rootViewController->buttonInquireClick();
    // A station name goes in showLocation's second argument and a line name in its first; for
    // example, 车辆位置 on station S calls showLocation("", S).
    if (stationMenu && choice == "设为起点")
        inquire.setTransferStart(title);
    else if (stationMenu && choice == "设为终点")
        inquire.setTransferEnd(title);
    else if (stationMenu && choice == "车辆位置")
        inquire.showLocation(std::string(), title);
    else if (stationMenu && choice == "站点查询")
        inquire.showLineQuery(title);
    else if (!stationMenu && choice == "车辆位置")
        inquire.showLocation(title, std::string());
    else if (!stationMenu && choice == "线路查询")
        inquire.showLineQuery(title);
}
