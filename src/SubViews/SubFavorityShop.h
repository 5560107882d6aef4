// One category of the rider's server favourites: a list of shops with the
// time each was kept. A row offers "查看" (the shop's page) and "删除"
// (removal on the server). Logged out, the list says so in its only row.
//
//   auto page = std::make_unique<SubFavorityShop>();
//   page->reloadData(itemsOfCategory);
#pragma once

#include "Classes/ViewController.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/Shop/ShopManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <vector>

namespace platform::ui {
class CDRefreshView;
}

class SubFavorityShop : public ViewController,
                        public ShopManagerDelegate,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate,
                        public platform::ui::ActionSheetDelegate {
public:
    SubFavorityShop();
    ~SubFavorityShop() override;

    void reloadData(std::vector<FavoriteItem> items);
    const std::vector<FavoriteItem>& items() const { return m_items; }

    // --- the list -------------------------------------------------------------------------
    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;
    void tableViewDidSelectRow(platform::ui::TableView& table, int row) override;
    void scrollViewDidScroll(platform::ui::ScrollView& view) override;

    // --- the row's sheet and the shop's script --------------------------------------------
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
    void getScriptSuccess(const ScriptItem& item) override;

    platform::ui::TableView* tableView() const { return m_tableView.get(); }
    platform::ui::CDRefreshView* refreshView() const { return m_refreshView.get(); }
    std::shared_ptr<platform::ui::ActionSheet> rowSheet() const { return m_sheet; }

    static constexpr double kRowHeight = 40;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;

private:
    std::vector<FavoriteItem> m_items;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::CDRefreshView> m_refreshView;
    std::shared_ptr<platform::ui::ActionSheet> m_sheet;
    int m_selectedRow{-1};
};
