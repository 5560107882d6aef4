/*
 * Drives the tab pages of the running client through the test driver: Home's button strip,
 * Inquire's pages and its distance read-out, Favourites' login prompt and category tabs, and
 * More's command list. Every test calls launch from AppFixture, which starts a demo server with
 * clean data folders, so each one begins from a freshly loaded client. Steps that animate are
 * followed by driver.advance of just over one second, so each fade has ended before the state is
 * checked. Login and favourites state are set by calling UserManager and FavoriteManager directly.
 */
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/User/UserManager.h"
#include "SubViews/PlaceholderPages.h"
#include "SubViews/SubDestinationQuery.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireTransfer.h"
#include "SubViews/SubHomeHot.h"
#include "SubViews/SubFavorityShop.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabHomeViewController.h"
#include "TabViews/TabInquireViewController.h"
#include "TabViews/TabMoreViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "support/AppFixture.h"

using namespace platform;

using TabPagesTest = AppFixture;

// Home starts on index 1. Its shown frame is 275 high there but 245 on index 5, so the frame
// follows the selected page.
TEST_F(TabPagesTest, HomeStartsOnHotAndSystemNoticesScrollTheStripToItsButton) {
    launch();
    ASSERT_TRUE(driver.tapText("首页"));
    driver.advance(1.1); // the Inquire page fades out and leaves
    auto& home = *app->m_viewTabHome;
    EXPECT_EQ(home.currentIndex(), 1);
    EXPECT_EQ(home.shownPage()->frame(), (ui::Rect{5, 85, 310, 275}));
    // The last button lies past the strip's right edge until the rider drags it in.
    EXPECT_FALSE(driver.tapText("系统公告"));
    // A drag 200 points to the left brings the last button into the tappable area; the advance
    // lets the scroll settle before the tap.
    driver.drag(home.strip(), -200, 0);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tapText("系统公告"));
    driver.advance(1.1);
    EXPECT_EQ(home.currentIndex(), 5);
    // The strip (320 wide) shows the button at x = 402 in full.
    EXPECT_LE(home.strip().contentOffset().x, 402);
    // Worked check: a button at x 402 and 96 wide ends at 498, so with a 320-wide strip the offset
    // must lie between 178 and 402.
    EXPECT_GE(home.strip().contentOffset().x + 320, 402 + 96);
    EXPECT_EQ(home.shownPage()->frame(), (ui::Rect{5, 85, 310, 245}));
    // The system notices of the demo back end.
    EXPECT_TRUE(driver.runUntil([&] { return driver.findByText("Tansu 1.0 正式上线") != nullptr; }));
    // Pressing the selected button does nothing.
    ASSERT_TRUE(driver.tapText("系统公告"));
    EXPECT_EQ(home.currentIndex(), 5);
}

// Only the location, transfer and line pages exist after load. The destination page is null until
// its button is first pressed, and it is then made with kLaterPageFrame, not kLoadedPageFrame.
TEST_F(TabPagesTest, InquireMakesItsFirstThreePagesAtLoadAndTheRestOnFirstUse) {
    launch();
    auto& inquire = *app->m_viewTabInquire;
    EXPECT_EQ(inquire.currentIndex(), 1);
    EXPECT_TRUE(inquire.subLocation());
    EXPECT_TRUE(inquire.subTransfer());
    EXPECT_TRUE(inquire.subBusline());
    EXPECT_EQ(inquire.subTransfer()->view()->frame(), TabInquireViewController::kLoadedPageFrame);
    EXPECT_FALSE(inquire.subDestination());
    // The destination button lies past the strip's edge, as Home's last button does, so the strip
    // is dragged first.
    driver.drag(inquire.strip(), -200, 0);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tapText("地点查询"));
    driver.advance(1.1);
    EXPECT_EQ(inquire.currentIndex(), 7);
    ASSERT_TRUE(inquire.subDestination());
    EXPECT_TRUE(inquire.subDestination()->view()->isVisibleOnScreen());
    EXPECT_EQ(inquire.subDestination()->view()->frame(), TabInquireViewController::kLaterPageFrame);
}

TEST_F(TabPagesTest, TheDistanceReadOutShowsOnlyWhileAPositionScreenIsOpen) {
    launch();
    auto& inquire = *app->m_viewTabInquire;
    // This first call is made while the flag is still false, so the label stays hidden even though
    // a figure is given.
    inquire.showDistance(std::string("2"));
    EXPECT_TRUE(inquire.distanceLabel().isHidden()); // "ShowLocation" is false after load
    UserDefaults::standard().setBoolForKey(true, "ShowLocation");
    inquire.showDistance(std::string("3"));
    EXPECT_FALSE(inquire.distanceLabel().isHidden());
    EXPECT_EQ(inquire.distanceLabel().text(), "3");
    // Another tab hides it; pressing "车辆位置" again shows it with the last figure.
    ASSERT_TRUE(driver.tapText("换乘"));
    EXPECT_TRUE(inquire.distanceLabel().isHidden());
    // The flag is still true, so returning to the location page shows the read-out again.
    ASSERT_TRUE(driver.tapText("车辆位置"));
    EXPECT_FALSE(inquire.distanceLabel().isHidden());
    // A nullopt figure keeps the text that the label already holds.
    inquire.showDistance(std::nullopt);
    EXPECT_EQ(inquire.distanceLabel().text(), "3");
    UserDefaults::standard().setBoolForKey(false, "ShowLocation");
    ASSERT_TRUE(driver.tapText("车辆位置")); // selected already: only the read-out follows the flag
    EXPECT_TRUE(inquire.distanceLabel().isHidden());
}

// Opening Favourites while logged out raises exactly one alert. Once it is dismissed and the fade
// has ended, the strip's 收藏夹 button is present.
TEST_F(TabPagesTest, FavouritesAskTheRiderToLogInFirst) {
    launch();
    ASSERT_TRUE(driver.tapText("收藏"));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"请先登录"});
    driver.pressAlertButton("确定");
    driver.advance(1.1); // the strip's button fades in
    EXPECT_TRUE(driver.findByText("收藏夹"));
}

TEST_F(TabPagesTest, CategoryTabsFollowTheFavouritesAndGoOnLogout) {
    launch();
    ASSERT_TRUE(driver.tapText("收藏"));
    driver.pressAlertButton("确定");
    auto& favorite = *app->m_viewTabFavorite;
    UserManager::getInstance().setLoginSucceeded(true);
    // The first T carries the code and msg as well as the first shop. The three shops fall into
    // two categories, A and B.
    FavoriteManager::getInstance().doWithSuccess(std::string(
        "<NewDataSet><T><code>200</code><msg>成功</msg><title>甲店</title><extrCode>00S01A</"
        "extrCode><category>A</category></T>"
        "<T><title>乙店</title><extrCode>00S01B</extrCode><category>A</category></T>"
        "<T><title>丙店</title><extrCode>00S01C</extrCode><category>B</category></T></NewDataSet>"));
    driver.advance(1.1); // the buttons fade in
    auto a = driver.findByText("A");
    auto b = driver.findByText("B");
    ASSERT_TRUE(a && b);
    // The category buttons follow the strip's first button: A gets tag 2 at x 102, and B gets tag
    // 3 at x 202, 100 points further on.
    EXPECT_EQ(a->tag(), 2);
    EXPECT_EQ(b->tag(), 3);
    EXPECT_EQ(a->frame().x, 102);
    EXPECT_EQ(b->frame().x, 202);
    ASSERT_TRUE(driver.tapText("B"));
    // Tapping B selects index 3. The second category page holds only the one shop of category B.
    EXPECT_EQ(favorite.currentIndex(), 3);
    ASSERT_EQ(favorite.categoryPages().size(), 2u);
    EXPECT_EQ(favorite.categoryPages()[1]->items().size(), 1u);
    EXPECT_EQ(favorite.categoryPages()[1]->items()[0].strTitle, "丙店");
    EXPECT_EQ(favorite.shownPage(), favorite.categoryPages()[1]->view());
    EXPECT_TRUE(driver.findByText("丙店"));

    // Both managers are told of the logout. Afterwards the category buttons are gone, the index is
    // back at 1 and the category pages are cleared.
    UserManager::getInstance().userLogout();
    FavoriteManager::getInstance().userDidLogout();
    EXPECT_FALSE(driver.findByText("A"));
    EXPECT_FALSE(driver.findByText("B"));
    EXPECT_TRUE(driver.findByText("收藏夹"));
    EXPECT_EQ(favorite.currentIndex(), 1);
    EXPECT_TRUE(favorite.categoryPages().empty());
}

TEST_F(TabPagesTest, MoreListsItsCommandsAndTheLogInRowFollowsTheLoginState) {
    launch();
    ASSERT_TRUE(driver.tapText("更多"));
    auto& more = *app->m_viewTabMore;
    EXPECT_EQ(more.titles(), (std::vector<std::string>{"登录", "注册", "修改密码", "用户意见反馈", "检查更新",
                                                       "商家查询", "关于软件"}));
    // userDidLogin renames only row 0. Tapping that row while logged in logs the user out, and the
    // row is renamed back.
    more.userDidLogin();
    EXPECT_EQ(more.titles()[0], "退出登录");
    EXPECT_TRUE(driver.findByText("退出登录"));
    UserManager::getInstance().setLoginSucceeded(true);
    ASSERT_TRUE(driver.tapRow(more.table(), 0));
    EXPECT_FALSE(UserManager::getInstance().isUserLogin());
    EXPECT_EQ(more.titles()[0], "登录");
    EXPECT_TRUE(driver.findByText("登录"));
}

TEST_F(TabPagesTest, MorePagesOpenOverTheRootScreenAndGoBack) {
    launch();
    ASSERT_TRUE(driver.tapText("更多"));
    // Row 6 is 关于软件. The page it opens shows a version text with a fixed prefix, and 返回 removes it
    // again.
    ASSERT_TRUE(driver.tapRow(app->m_viewTabMore->table(), 6));
    auto version = driver.findContaining("Tansu 公交 ");
    ASSERT_TRUE(version);
    EXPECT_TRUE(driver.findByText("关于软件"));
    ASSERT_TRUE(driver.tapText("返回"));
    EXPECT_FALSE(driver.findContaining("Tansu 公交 "));
}
