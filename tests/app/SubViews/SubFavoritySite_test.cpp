// The local list of the Favourites tab: its rows, its menus with every
// choice, removal of the right kind of entry, and the list across a restart.
#include "Helper/Favorite/SiteManager.h"
#include "SubViews/SubFavoritySite.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireLocation.h"
#include "SubViews/SubInquireTransfer.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "platform/ui/CDRefreshView.h"
#include "platform/ui/Label.h"
#include "support/AppFixture.h"

using namespace platform;

namespace {

// SiteManager is reset around every test, so one test's in-memory list cannot leak into the next.
// Each test starts from the file alone.
class SubFavoritySiteTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        SiteManager::resetInstance();
    }
    void TearDown() override {
        AppFixture::TearDown();
        SiteManager::resetInstance();
    }

    // The list as a rider keeps it, then the client on the Favourites tab.
    void launchWithList(const std::vector<std::string>& entries) {
        auto list = PlistValue::array();
        for (auto& entry : entries)
            list.append(PlistValue(entry));
        ASSERT_TRUE(writePropertyList(SiteManager::filePath(), list));
        launch();
        driver.runUntilIdle();
        // Opening the tab shows an alert when no rider is logged in. Pressing "确定" clears it, and
        // the 1.1 s advance lets the tab change finish.
        ASSERT_TRUE(driver.tapText("收藏"));
        driver.pressAlertButton("确定"); // "请先登录"
        driver.advance(1.1);
        ASSERT_TRUE(page().view()->isVisibleOnScreen());
    }

    SubFavoritySite& page() { return *app->m_viewTabFavorite->sitePage(); }
    ui::TableView& list() { return *page().tableView(); }

    // Reads each row through cellForRow as a pair of name and kind text.
    std::vector<std::pair<std::string, std::string>> rows() {
        std::vector<std::pair<std::string, std::string>> out;
        for (int row = 0; row < list().numberOfRows(); ++row) {
            auto cell = list().cellForRow(row);
            out.emplace_back(cell->textLabel()->text(), cell->detailTextLabel()->text());
        }
        return out;
    }

    // Taps the row and chooses a button of the menu it opens.
    void choose(int row, const std::string& button) {
        ASSERT_TRUE(driver.tapRow(list(), row));
        ASSERT_TRUE(page().menu());
        ASSERT_TRUE(driver.chooseSheetButton(button)) << button;
        driver.runUntilIdle();
    }
};

TEST_F(SubFavoritySiteTest, RowsShowNameAndKindAndAnEmptyListSaysHowToRefresh) {
    // Two entries share the name K1 but differ in kind. Rows keep the file's order.
    launchWithList({"1鼓楼", "1K1", "0K1"});
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"鼓楼", "类型：公交站点"}, {"K1", "类型：公交站点"}, {"K1", "类型：公交线路"}}));
    EXPECT_EQ(list().rowHeight(), 40);
    auto cell = list().cellForRow(0);
    EXPECT_EQ(cell->textLabel()->font(), ui::Font::named("Arial", 16));

    // Each kind opens its own menu, titled with the name.
    ASSERT_TRUE(driver.tapRow(list(), 0));
    EXPECT_EQ(page().menu()->title(), "鼓楼");
    EXPECT_EQ(driver.sheetButtons(),
              (std::vector<std::string>{"周边吃喝玩乐", "设为起点", "设为终点", "车辆位置", "站点查询",
                                        "从收藏夹删除", "取消"}));
    ASSERT_TRUE(driver.chooseSheetButton("取消"));
    ASSERT_TRUE(driver.tapRow(list(), 2));
    EXPECT_EQ(page().menu()->title(), "K1");
    EXPECT_EQ(driver.sheetButtons(),
              (std::vector<std::string>{"车辆位置", "线路查询", "从收藏夹删除", "取消"}));
    ASSERT_TRUE(driver.chooseSheetButton("取消"));

    // Removing line "K1" keeps station "K1", which comes first.
    choose(2, "从收藏夹删除");
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"删除成功。"});
    driver.pressAlertButton("确定");
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{{"鼓楼", "类型：公交站点"},
                                                                        {"K1", "类型：公交站点"}}));
    // Two more deletions empty the list.
    choose(0, "从收藏夹删除");
    driver.pressAlertButton("确定");
    choose(0, "从收藏夹删除");
    driver.pressAlertButton("确定");
    // An empty list shows one hint row with an empty detail. Tapping it opens no menu. The file
    // holds an empty array, so deletion is written through to disk.
    ASSERT_EQ(list().numberOfRows(), 1);
    EXPECT_EQ(list().cellForRow(0)->textLabel()->text(), "没有数据，请向下拖动屏幕刷新。");
    EXPECT_EQ(list().cellForRow(0)->detailTextLabel()->text(), "");
    ASSERT_TRUE(driver.tapRow(list(), 0));
    EXPECT_TRUE(driver.sheetButtons().empty());
    EXPECT_EQ(readPropertyList(SiteManager::filePath())->items().size(), 0u);
}

TEST_F(SubFavoritySiteTest, TheListSurvivesARestartAndPullingOnlyReadsItAgain) {
    launchWithList({});
    auto& sites = SiteManager::getInstance();
    // The second argument picks the kind: true adds a station, false a line. Each addition shows
    // an alert, which is pressed away.
    ASSERT_TRUE(sites.addSiteItemIsSite("南门", true));
    driver.pressAlertButton("确定");
    ASSERT_TRUE(sites.addSiteItemIsSite("K1", false));
    driver.pressAlertButton("确定");
    EXPECT_EQ(rows().size(), 2u);

    // An entry the page was not told about shows after a pull, which sends nothing.
    sites.setDelegate(nullptr);
    ASSERT_TRUE(sites.addSiteItemIsSite("鼓楼", true));
    driver.pressAlertButton("确定");
    sites.setDelegate(&page());
    EXPECT_EQ(rows().size(), 2u);
    const auto requests = server->soapRequestCount();
    // A 30-point drag leaves the refresh view Normal, and releasing it reloads nothing. A 90-point
    // drag reaches Ready, and releasing it reloads the rows from SiteManager without any SOAP
    // request.
    driver.dragWithoutRelease(list(), 0, 30);
    EXPECT_EQ(page().refreshView()->refreshState(), ui::CDRefreshView::Normal);
    driver.release(list());
    EXPECT_EQ(rows().size(), 2u);
    driver.dragWithoutRelease(list(), 0, 90);
    EXPECT_EQ(page().refreshView()->refreshState(), ui::CDRefreshView::Ready);
    driver.release(list());
    driver.runUntilIdle();
    EXPECT_EQ(server->soapRequestCount(), requests);
    EXPECT_EQ(rows().size(), 3u);

    // A new run of the client reads the same list.
    app.reset();
    SiteManager::resetInstance();
    launch();
    driver.runUntilIdle();
    ASSERT_TRUE(driver.tapText("收藏"));
    driver.pressAlertButton("确定");
    EXPECT_EQ(rows(), (std::vector<std::pair<std::string, std::string>>{
                          {"南门", "类型：公交站点"}, {"K1", "类型：公交线路"}, {"鼓楼", "类型：公交站点"}}));
}

// Every choice of the two menus: the tab and page it shows and the fields it fills.
TEST_F(SubFavoritySiteTest, EachMenuChoiceFillsItsInquiryPageAndShowsIt) {
    // Each case gives the five inquiry fields as they must read afterwards. Fields a choice does
    // not touch keep the values set before it.
    struct Case {
        int row; // 0: station "鼓楼", 1: line "K1"
        const char* choice;
        int page; // the Inquire tab's page shown
        const char* line;
        const char* station;
        const char* begin;
        const char* end;
        const char* busline;
    };
    const Case cases[] = {
        {0, "设为起点", 2, "5", "南门", "鼓楼", "火车站", "9"},
        {0, "设为终点", 2, "5", "南门", "人民广场", "鼓楼", "9"},
        {0, "车辆位置", 1, "", "鼓楼", "人民广场", "火车站", "9"},
        {0, "站点查询", 3, "5", "南门", "人民广场", "火车站", "鼓楼"},
        {1, "车辆位置", 1, "K1", "", "人民广场", "火车站", "9"},
        {1, "线路查询", 3, "5", "南门", "人民广场", "火车站", "K1"},
    };
    launchWithList({"1鼓楼", "0K1"});
    auto& inquire = *app->m_viewTabInquire;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row ? "K1 " : "鼓楼 ") + c.choice);
        // Every case refills all five fields and sets ShowLocation to true. Each choice's changes,
        // including clearing ShowLocation, are then visible against known values.
        inquire.subLocation()->lineField().setText("5");
        inquire.subLocation()->stationField().setText("南门");
        inquire.subTransfer()->beginField().setText("人民广场");
        inquire.subTransfer()->endField().setText("火车站");
        inquire.subBusline()->lineField().setText("9");
        UserDefaults::standard().setBoolForKey(true, "ShowLocation");
        // Returns to the Favourites tab between cases, because each choice switches to the Inquire
        // tab.
        app->rootViewController->buttonFavoriteClick();
        driver.advance(1.1);

        choose(c.row, c.choice);
        driver.advance(1.1);
        EXPECT_FALSE(UserDefaults::standard().boolForKey("ShowLocation"));
        EXPECT_EQ(app->rootViewController->currentView(), inquire.view());
        EXPECT_EQ(inquire.currentIndex(), c.page);
        EXPECT_EQ(inquire.subLocation()->lineField().text(), c.line);
        EXPECT_EQ(inquire.subLocation()->stationField().text(), c.station);
        EXPECT_EQ(inquire.subTransfer()->beginField().text(), c.begin);
        EXPECT_EQ(inquire.subTransfer()->endField().text(), c.end);
        EXPECT_EQ(inquire.subBusline()->lineField().text(), c.busline);
        // None of these choices alters the list. Only deletion does.
        EXPECT_EQ(SiteManager::getInstance().getSiteCount(), 2u);
    }

    // Nearby shops ask the shop search for the station's name.
    app->rootViewController->buttonFavoriteClick();
    driver.advance(1.1);
    // Clearing the log means the request found next can only have come from this menu choice.
    server->clearReceivedRequests();
    choose(0, "周边吃喝玩乐");
    ASSERT_TRUE(driver.runUntil([&] { return server->lastRequest("inquiryShop").has_value(); }));
    EXPECT_EQ(server->lastRequest("inquiryShop")->parameters.at("keyword"), "鼓楼");
}

} // namespace
