/*
 * Tests the line screen opened from the Inquire tab's line page. Lines "1", "101" and "游5" come
 * from the demo back end, and failure answers come from CannedBackEnd. openLine switches the tab
 * to the line page, waits out its fade, queries, and then waits for both the answer and the
 * removal of the progress overlay. The checks cover the labels, the station columns on the
 * scrolling strip, the up/down direction buttons, the action sheets and going back.
 */
#include "DetailViews/LocationFixture.h"
#include "SubViews/SubInquireBusline.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace platform;

namespace {

class LineScreenTest : public LocationFixture {
protected:
    SubInquireBusline& lines() { return *tab().subBusline(); }
    // The 1.1 s advance lets the page's one-second fade finish before the query. hasAnswer and
    // settled are awaited separately because the answer can be read while the overlay is still up.
    ShowLineViewController& openLine(const std::string& line) {
        tab().tabButtonAction(*tab().buslineButton());
        driver.advance(1.1);
        lines().queryBusLine(line);
        auto& s = *lines().showLineView();
        EXPECT_TRUE(driver.runUntil([&] { return s.hasAnswer(); }));
        settled(*s.view());
        return s;
    }
    // Collects the column titles in strip order so that two directions can be compared whole.
    std::vector<std::string> columnTitles(ShowLineViewController& s) {
        std::vector<std::string> out;
        for (auto& column : s.stationButtons())
            out.push_back(column->currentTitle());
        return out;
    }
};

TEST_F(LineScreenTest, ATwoWayLineShowsItsStationsInEachDirection) {
    launchOnInquire();
    auto& s = openLine("1");
    EXPECT_EQ(s.titleButton().currentTitle(), "1 路方向:");
    EXPECT_EQ(s.startLabel().text(), "首车: 06:00");
    EXPECT_EQ(s.stopLabel().text(), "末车: 22:00");
    EXPECT_EQ(s.stationLabel().text(), "清和园");
    EXPECT_TRUE(s.upButton().isEnabled());
    EXPECT_TRUE(s.downButton().isEnabled());
    auto columns = s.stationButtons();
    ASSERT_EQ(columns.size(), 12u);
    EXPECT_EQ(columns[0]->currentTitle(), "01 西夏区政府");
    // The twelfth column sits at x = 333, and the content width is 360 = 12 × 30, which fits a
    // 30-point pitch: 3 + 11 × 30 = 333.
    EXPECT_EQ(columns[11]->frame(), (ui::Rect{333, 0, 24, 220}));
    EXPECT_EQ(s.strip().contentSize(), (ui::Size{360, 220}));
    // The screenshot is written to the build's binary directory.
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/line-two-way.png"));

    ASSERT_TRUE(driver.tap(s.downButton()));
    EXPECT_TRUE(s.isDown());
    // With down selected, the up button shows its normal image and the down button its click
    // image.
    EXPECT_EQ(s.upButton().imageForState(ui::ControlState::Normal).name(), "up_normal.png");
    EXPECT_EQ(s.downButton().imageForState(ui::ControlState::Normal).name(), "down_click.png");
    // The label holds the last station of the direction shown. Going up, the list runs from 西夏区政府
    // to 清和园, so going down the label is 西夏区政府.
    EXPECT_EQ(s.stationLabel().text(), "西夏区政府");
    EXPECT_EQ(s.stationButtons().front()->currentTitle(), "01 清和园");
    EXPECT_EQ(s.stationButtons().size(), 12u);
    ASSERT_TRUE(driver.tap(s.upButton()));
    EXPECT_FALSE(s.isDown());
    EXPECT_EQ(s.stationButtons().front()->currentTitle(), "01 西夏区政府");

    // The title button's sheet is titled with the bare line number.
    ASSERT_TRUE(driver.tap(s.titleButton()));
    ASSERT_EQ(driver.sheets().size(), 1u);
    EXPECT_EQ(driver.sheets().front()->title(), "1");
    EXPECT_EQ(driver.sheetButtons(),
              (std::vector<std::string>{"车辆位置", "线路查询", "添加到收藏夹", "取消"}));
    ASSERT_TRUE(driver.chooseSheetButton("取消"));

    // The fifth column opens the station menu titled with the name alone.
    s.strip().setContentOffset(ui::Point{0, 0});
    ASSERT_TRUE(driver.tap(*s.stationButtons().at(4)));
    EXPECT_EQ(s.stationButtons().at(4)->currentTitle(), "05 新华百货");
    ASSERT_EQ(driver.sheets().size(), 1u);
    // The sheet title drops the "05 " number prefix that the column shows.
    EXPECT_EQ(driver.sheets().front()->title(), "新华百货");
    ASSERT_TRUE(driver.chooseSheetButton("取消"));

    // Going back closes the screen and shows the line page's inputs again.
    ASSERT_TRUE(driver.tap(s.backButton()));
    EXPECT_TRUE(s.isClosed());
    EXPECT_TRUE(lines().inputsShown());
}

TEST_F(LineScreenTest, ALoopLineShowsOneListBothWays) {
    launchOnInquire();
    auto& s = openLine("101");
    // "环行线路" marks a loop line only going up. After turning down, the label shows something else
    // while the columns stay the same.
    EXPECT_EQ(s.stationLabel().text(), "环行线路");
    EXPECT_EQ(s.upStations(), s.downStations());
    const auto up = columnTitles(s);
    EXPECT_FALSE(up.empty());
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/line-loop.png"));
    ASSERT_TRUE(driver.tap(s.downButton()));
    EXPECT_EQ(columnTitles(s), up);
    EXPECT_NE(s.stationLabel().text(), "环行线路");
}

// With no down row, the down list is empty and no columns are drawn, yet the labels fill from the
// up row and both direction buttons stay enabled.
TEST_F(LineScreenTest, ARouteWithoutADownRowDrawsNoStripButFillsTheLabels) {
    launchOnInquire();
    auto& s = openLine("游5");
    EXPECT_EQ(s.titleButton().currentTitle(), "游5 路方向:");
    EXPECT_EQ(s.startLabel().text(), "首车: 09:00");
    EXPECT_FALSE(s.upStations().empty());
    EXPECT_TRUE(s.downStations().empty());
    EXPECT_EQ(s.stationLabel().text(), s.upStations().back());
    EXPECT_TRUE(s.stationButtons().empty());
    EXPECT_TRUE(s.upButton().isEnabled());
    EXPECT_TRUE(s.downButton().isEnabled());
}

// Each failure leaves the title set and the label at "查询不到该线路信息", with no alert and the up button
// disabled.
TEST_F(LineScreenTest, AFailedRouteSaysNoInformationWithoutAnAlert) {
    struct Case {
        const char* name;
        const char* answer;
    };
    const Case cases[] = {
        {"transport", "HTTP 500"},
        {"another code", "<NewDataSet><Table><code>500</code><msg>x</msg></Table></NewDataSet>"},
        {"no status", "<NewDataSet><Table><lineNumber>T</lineNumber></Table></NewDataSet>"},
        {"999", "<NewDataSet><Table><code>999</code><msg>线路维护中</msg></Table></NewDataSet>"},
    };
    launchOnInquire();
    // The canned back end is set after launch, so launch-time requests still go to the demo
    // server.
    useCannedBackEnd();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is replaced before each reopening, so every case reads its own fragment.
        canned->answer("getBusLineRoute", c.answer);
        auto& s = openLine("T9");
        EXPECT_EQ(s.titleButton().currentTitle(), "T9 路方向:");
        EXPECT_EQ(s.stationLabel().text(), "查询不到该线路信息");
        EXPECT_TRUE(driver.alerts().empty());
        EXPECT_FALSE(s.upButton().isEnabled());
    }
}

} // namespace
