/*
 * Builds the favourite-shop list and drives it from the rows passed to reloadData. Each row shows
 * a kept shop's title and time. A tap opens a sheet whose choices either fetch the shop's script
 * through ShopManager or remove the entry through FavoriteManager. Login state is read again for
 * each count, cell and tap, so a logged-out rider sees one message row whatever m_items holds. The
 * tapped row waits in m_selectedRow until the sheet answers.
 */
#include "SubViews/SubFavorityShop.h"

#include "Helper/Common/MyHelper.h"
#include "Helper/User/UserManager.h"
#include "platform/ui/CDRefreshView.h"

using namespace platform::ui;

namespace {
const char* const kLoggedOut = "您尚未登录，无法查看收藏夹。";
// These are the indices actionSheetClickedButtonAtIndex compares with the pressed button: 0 for 查看
// and 1 for 删除, the order they are passed to ActionSheet::create.
enum SheetButton { kView = 0, kDelete = 1 };
} // namespace

SubFavorityShop::SubFavorityShop() = default;

// The table and sheet are shared views that may outlive this page, so they are detached and stop
// calling back into it.
SubFavorityShop::~SubFavorityShop() {
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_sheet)
        m_sheet->setDelegate(nullptr);
}

std::shared_ptr<View> SubFavorityShop::loadView() {
    auto view = View::create(Rect{20, 120, 280, 240});
    view->setBackgroundColor(Color::clear());
    m_tableView = TableView::create(Rect{0, 0, 280, 240});
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Color{1, 1, 1, 0.85});
    m_refreshView = CDRefreshView::attachTo(*m_tableView);
    view->addSubview(m_tableView);
    return view;
}

// view() forces loadView, so m_tableView exists before the reload even when this is called before
// the page is shown.
void SubFavorityShop::reloadData(std::vector<FavoriteItem> items) {
    m_items = std::move(items);
    view();
    m_tableView->reloadData();
}

int SubFavorityShop::tableViewNumberOfRows(TableView&) {
    // Logged out, one row is reported so the message cell has a place; logged in with no items,
    // the list is empty.
    if (!UserManager::getInstance().isUserLogin())
        return 1;
    return static_cast<int>(m_items.size());
}

std::shared_ptr<TableViewCell> SubFavorityShop::tableViewCellForRow(TableView&, int row) {
    auto cell = TableViewCell::create(TableViewCellStyle::Subtitle);
    cell->textLabel()->setFont(Font::named("Arial", 16));
    if (!UserManager::getInstance().isUserLogin()) {
        cell->textLabel()->setText(kLoggedOut);
        cell->textLabel()->setAdjustsFontSizeToFitWidth(true, 10);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        return cell;
    }
    // The table asks only for rows below the count returned above, so the index stays within
    // m_items.
    const auto& item = m_items[static_cast<size_t>(row)];
    cell->textLabel()->setText(item.strTitle);
    cell->detailTextLabel()->setText(item.strTime);
    return cell;
}

void SubFavorityShop::tableViewDidSelectRow(TableView& table, int row) {
    // Out-of-range rows and logged-out taps on the message row open no sheet.
    table.deselectRow(row, true);
    if (!UserManager::getInstance().isUserLogin() || row < 0 || row >= static_cast<int>(m_items.size()))
        return;
    // The row is kept so the sheet's answer can find its item.
    m_selectedRow = row;
    m_sheet = ActionSheet::create(m_items[static_cast<size_t>(row)].strTitle, this, "取消", {}, {"查看", "删除"});
    m_sheet->showInView(*view());
}

void SubFavorityShop::scrollViewDidScroll(ScrollView& list) {
    // Pulling shows the header's ready state; a release starts nothing here.
    if (m_refreshView)
        m_refreshView->followScroll(list);
}

void SubFavorityShop::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    // The row is checked again because reloadData may have replaced m_items while the sheet was
    // open.
    if (index == sheet.cancelButtonIndex() || m_selectedRow < 0 ||
        m_selectedRow >= static_cast<int>(m_items.size()))
        return;
    const auto& item = m_items[static_cast<size_t>(m_selectedRow)];
    if (index == kView) {
        // The shop manager answers through getScriptSuccess, so this page becomes its delegate
        // before asking; a missing user id is sent as an empty string.
        auto& manager = ShopManager::getInstance();
        manager.setDelegate(this);
        manager.getScriptExtrCode(MyHelper::getUserId().value_or(""), item.strCode);
    } else if (index == kDelete) {
        FavoriteManager::getInstance().removeFavorite(item.strCode);
    }
}

void SubFavorityShop::getScriptSuccess(const ScriptItem& item) {
    ShopManager::getInstance().goScript(item);
}
