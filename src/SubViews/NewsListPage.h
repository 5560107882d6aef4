// What the three notice lists of the Home tab share: a list of one feed of
// NewsManager (title in Arial 17 with the date below, 50 points a row), filled
// from the feed's cache when the page loads, asked again from the server when
// the rider pulls it down further than the header, and a reading page for the
// notice tapped, laid where the list was.
//
//   class SubHomeBus : public NewsListPage {
//   public:
//       SubHomeBus() : NewsListPage(NewsManager::kFeedBus) {}
//   };
#pragma once

#include "Classes/ViewController.h"
#include "DetailViews/ShowNewsViewController.h"
#include "Helper/News/NewsManager.h"
#include "platform/ui/TableView.h"

#include <memory>

namespace platform::ui {
class CDRefreshView;
}

class NewsListPage : public ViewController,
                     public NewsManagerDelegate,
                     public ShowNewsDelegate,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr const char* kEmptyRow = "没有数据，请向下拖动屏幕刷新。";

    explicit NewsListPage(uint32_t feed);
    ~NewsListPage() override;

    uint32_t feed() const { return m_feed; }
    platform::ui::TableView& table();
    platform::ui::CDRefreshView& refreshView();
    // The reading page open now, or null.
    ShowNewsViewController* newsView() const { return m_showNewsView.get(); }

    // --- the list -------------------------------------------------------------------------
    int tableViewNumberOfRows(platform::ui::TableView& table) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRow(platform::ui::TableView& table,
                                                                     int row) override;
    void tableViewDidSelectRow(platform::ui::TableView& table, int row) override;
    void scrollViewDidScroll(platform::ui::ScrollView& view) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& view, bool decelerate) override;

    // --- the feed -------------------------------------------------------------------------
    void getBusAnnouncementSuccess() override { feedChanged(NewsManager::kFeedBus); }
    void getLostAndFoundSuccess() override { feedChanged(NewsManager::kFeedLost); }
    void getSystemAnnouncementSuccess() override { feedChanged(NewsManager::kFeedSystem); }

    // The reading page has closed.
    void doWithReturn() override;

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void feedChanged(uint32_t feed);
    void fetch(bool refresh);

    uint32_t m_feed;
    std::shared_ptr<platform::ui::TableView> m_tableCenter;
    std::unique_ptr<ShowNewsViewController> m_showNewsView;
    std::shared_ptr<platform::ui::CDRefreshView> m_refreshView;
    NewsManager* m_newsManager{nullptr};
};
