// The local list page of the Favourites tab: the stations and lines the
// rider keeps on the device, one 40-point row each. A row opens the station
// or line menu with "从收藏夹删除"; its other choices fill the inquiry pages
// and switch to the Inquire tab. Pulling the list down only reloads it.
#pragma once

#include "Classes/ViewController.h"
#include "Helper/Favorite/SiteManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"

#include <memory>

namespace platform::ui {
class CDRefreshView;
}

class SubFavoritySite : public ViewController,
                        public SiteManagerDelegate,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate,
                        public platform::ui::ActionSheetDelegate {
public:
    SubFavoritySite();
    ~SubFavoritySite() override;

    void itemsChanged() override;

    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;
    double tableViewHeightForRow(platform::ui::TableView&, int) override { return kRowHeight; }
    void tableViewDidSelectRow(platform::ui::TableView& table, int row) override;
    void scrollViewDidScroll(platform::ui::ScrollView& list) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& list, bool decelerate) override;

    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;

    platform::ui::TableView* tableView();
    platform::ui::CDRefreshView* refreshView();
    std::shared_ptr<platform::ui::ActionSheet> menu() const { return m_menu; }

    static constexpr double kRowHeight = 40;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ui::TableView> m_tableCenter;
    SiteManager* m_siteManager{nullptr};
    std::shared_ptr<platform::ui::CDRefreshView> m_refreshView;
    std::shared_ptr<platform::ui::ActionSheet> m_menu;
};
