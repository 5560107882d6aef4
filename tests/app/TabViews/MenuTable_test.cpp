// What each choice of the station and line menus does on the three bus
// screens: one case per cell of the menu table.
#include "DetailViews/LocationFixture.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/SiteManager.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireTransfer.h"

using namespace platform;

namespace {

enum class Screen { Position, Line, Plan };

struct MenuCase {
    Screen screen;
    bool stationMenu; // false: the line menu
    const char* choice;
    int tabIndex;        // the page shown afterwards
    bool screenOpen;     // whether the screen is still open
    const char* locLine; // the location page's fields afterwards
    const char* locStation;
    const char* begin; // the transfer page's fields afterwards
    const char* end;
    const char* lineField; // the line page's field afterwards
};

// The station in the menus is 南门 and the line 5; before each case the location page
// holds L0 / S0, the transfer page B0 / E0 and the line page Q0. The screens show line 1,
// or the plans from 鼓楼 to 火车站.
const MenuCase kCases[] = {
    // The position screen.
    {Screen::Position, true, "周边吃喝玩乐", 1, true, "L0", "S0", "B0", "E0", "Q0"},
    {Screen::Position, true, "设为起点", 2, true, "L0", "S0", "南门", "E0", "Q0"},
    {Screen::Position, true, "设为终点", 2, true, "L0", "S0", "B0", "南门", "Q0"},
    {Screen::Position, true, "车辆位置", 1, false, "L0", "南门", "B0", "E0", "Q0"},
    {Screen::Position, true, "站点查询", 3, true, "L0", "S0", "B0", "E0", "南门"},
    {Screen::Position, false, "车辆位置", 1, false, "5", "S0", "B0", "E0", "Q0"},
    {Screen::Position, false, "线路查询", 3, true, "L0", "S0", "B0", "E0", "5"},
    {Screen::Position, true, "添加到收藏夹", 1, true, "L0", "S0", "B0", "E0", "Q0"},
    {Screen::Position, false, "添加到收藏夹", 1, true, "L0", "S0", "B0", "E0", "Q0"},
    // The line detail screen.
    {Screen::Line, true, "周边吃喝玩乐", 3, true, "L0", "S0", "B0", "E0", "Q0"},
    {Screen::Line, true, "设为起点", 2, true, "L0", "S0", "南门", "E0", "Q0"},
    {Screen::Line, true, "设为终点", 2, true, "L0", "S0", "B0", "南门", "Q0"},
    {Screen::Line, true, "车辆位置", 1, true, "1", "南门", "B0", "E0", "Q0"},
    {Screen::Line, true, "站点查询", 3, false, "L0", "S0", "B0", "E0", "南门"},
    {Screen::Line, false, "车辆位置", 1, true, "5", "S0", "B0", "E0", "Q0"},
    {Screen::Line, false, "线路查询", 3, false, "L0", "S0", "B0", "E0", "5"},
    {Screen::Line, true, "添加到收藏夹", 3, true, "L0", "S0", "B0", "E0", "Q0"},
    {Screen::Line, false, "添加到收藏夹", 3, true, "L0", "S0", "B0", "E0", "Q0"},
    // The transfer plan screen.
    {Screen::Plan, true, "周边吃喝玩乐", 2, true, "L0", "S0", "B0", "E0", "Q0"},
    {Screen::Plan, true, "设为起点", 2, false, "L0", "S0", "南门", "E0", "Q0"},
    {Screen::Plan, true, "设为终点", 2, false, "L0", "S0", "B0", "南门", "Q0"},
    {Screen::Plan, true, "车辆位置", 1, true, "", "南门", "B0", "E0", "Q0"},
    {Screen::Plan, true, "站点查询", 3, true, "L0", "S0", "B0", "E0", "南门"},
    {Screen::Plan, false, "车辆位置", 1, true, "5", "", "B0", "E0", "Q0"},
    {Screen::Plan, false, "线路查询", 3, true, "L0", "S0", "B0", "E0", "5"},
    {Screen::Plan, true, "添加到收藏夹", 2, true, "L0", "S0", "B0", "E0", "Q0"},
    {Screen::Plan, false, "添加到收藏夹", 2, true, "L0", "S0", "B0", "E0", "Q0"},
};

const char* screenName(Screen screen) {
    switch (screen) {
    case Screen::Position:
        return "position screen";
    case Screen::Line:
        return "line screen";
    case Screen::Plan:
        return "plan screen";
    }
    return "";
}

class MenuTableTest : public LocationFixture {
protected:
    SubInquireTransfer& transfer() { return *tab().subTransfer(); }
    SubInquireBusline& lines() { return *tab().subBusline(); }

    void resetPages() {
        page().closeView();
        transfer().closeView();
        lines().close();
        page().lineField().setText("L0");
        page().stationField().setText("S0");
        transfer().beginField().setText("B0");
        transfer().endField().setText("E0");
        lines().lineField().setText("Q0");
    }

    // Opens the column's screen on its page; answers the screen as a menu delegate
    // and a way to ask whether it is still open.
    std::pair<ui::ActionSheetDelegate*, std::function<bool()>> openScreen(Screen screen) {
        switch (screen) {
        case Screen::Position: {
            tab().tabButtonAction(*tab().locationButton());
            auto& s = open("1", "鼓楼");
            return {&s, [&s] { return !s.isClosed(); }};
        }
        case Screen::Line: {
            tab().tabButtonAction(*tab().buslineButton());
            lines().queryBusLine("1");
            auto& s = *lines().showLineView();
            EXPECT_TRUE(driver.runUntil([&] { return s.hasAnswer(); }));
            settled(*s.view());
            return {&s, [&s] { return !s.isClosed(); }};
        }
        case Screen::Plan: {
            tab().tabButtonAction(*tab().transferButton());
            transfer().beginField().setText("鼓楼");
            transfer().endField().setText("火车站");
            transfer().btnQueryClick();
            auto& s = *transfer().showTransferView();
            EXPECT_TRUE(driver.runUntil([&] { return s.hasPlans(); }));
            settled(*s.view());
            transfer().beginField().setText("B0");
            transfer().endField().setText("E0");
            return {&s, [&s] { return !s.isClosed(); }};
        }
        }
        return {nullptr, {}};
    }
};

TEST_F(MenuTableTest, EachChoiceLandsOnItsPageWithItsFieldFilled) {
    SiteManager::resetInstance();
    launchOnInquire();
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(screenName(c.screen)) + (c.stationMenu ? " station menu " : " line menu ") +
                     c.choice);
        resetPages();
        auto [delegate, isOpen] = openScreen(c.screen);
        ASSERT_TRUE(delegate);
        ASSERT_TRUE(isOpen());
        UserDefaults::standard().setBoolForKey(true, "ShowLocation");
        auto menu = c.stationMenu ? MyHelper::showSiteAction1Delegate("南门", delegate)
                                  : MyHelper::showLineAction1Delegate("5", delegate);
        driver.runUntilIdle();
        ASSERT_TRUE(driver.chooseSheetButton(c.choice));
        driver.advance(1.1); // the page has faded in

        EXPECT_EQ(tab().currentIndex(), c.tabIndex);
        EXPECT_EQ(isOpen(), c.screenOpen);
        EXPECT_FALSE(UserDefaults::standard().boolForKey("ShowLocation"));
        EXPECT_EQ(page().lineField().text(), c.locLine);
        EXPECT_EQ(page().stationField().text(), c.locStation);
        EXPECT_EQ(transfer().beginField().text(), c.begin);
        EXPECT_EQ(transfer().endField().text(), c.end);
        EXPECT_EQ(lines().lineField().text(), c.lineField);
        if (std::string(c.choice) == "添加到收藏夹") {
            EXPECT_TRUE(
                SiteManager::getInstance().isItemExistIsSite(c.stationMenu ? "南门" : "5", c.stationMenu));
        }
        // A page that a choice lands on shows its fields unless its own screen is still open.
        if (c.tabIndex == 2 && !(c.screen == Screen::Plan && c.screenOpen)) {
            EXPECT_TRUE(transfer().inputsShown());
        }
        if (c.tabIndex == 3 && !(c.screen == Screen::Line && c.screenOpen)) {
            EXPECT_TRUE(lines().inputsShown());
        }
        if (c.tabIndex == 1 && !(c.screen == Screen::Position && c.screenOpen)) {
            EXPECT_TRUE(page().inputsShown());
        }
        while (driver.pressAlertButton("确定")) {
        }
    }
    SiteManager::resetInstance();
}

} // namespace
