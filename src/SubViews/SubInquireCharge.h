// The charge points page ("充值点"): the city's areas from ChargeManager.
// Choosing an area opens the result list with its charge points; pulling the
// list down asks the server for the areas again, past the cache.
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowTableDelegate.h"
#include "DetailViews/ShowTableViewController.h"
#include "Helper/Charge/ChargeManager.h"
#include "platform/ui/TableView.h"

#include <memory>

namespace platform::ui {
class CDRefreshView;
}

class SubInquireCharge : public ViewController,
                         public ShowTableDelegate,
                         public ChargeManagerDelegate,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
public:
    // The single row of an empty list.
    static constexpr const char* kNoData = "没有数据，请向下拖动屏幕刷新。";

    SubInquireCharge();
    ~SubInquireCharge() override;

    // The areas have been replaced: the list shows them.
    void getChargeAreaSuccess() override;
    // The result list closed: the area list shows again.
    void doWithReturn() override;
    // Closes the result list (other screens call it before they switch pages).
    void closeView();

    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;
    void tableViewDidSelectRow(platform::ui::TableView& table, int row) override;
    void scrollViewDidScroll(platform::ui::ScrollView& view) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& view, bool decelerate) override;

    platform::ui::TableView& table();
    platform::ui::CDRefreshView* refreshView() const { return m_refreshView.get(); }
    ShowTableViewController* showTableView() const { return m_showTableView.get(); }

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ui::TableView> m_tableCenter;
    std::unique_ptr<ShowTableViewController> m_showTableView;
    std::shared_ptr<platform::ui::CDRefreshView> m_refreshView;
    ChargeManager* m_chargeManager{nullptr};
};
