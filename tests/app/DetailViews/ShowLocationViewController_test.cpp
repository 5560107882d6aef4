/*
 * Tests of the bus-position screen. The first group runs against the demo city and the second
 * against CannedBackEnd answers. Helpers read the strip state: redColumns collects the red column
 * titles, and icons maps each icon's x position back to a column index. The demo-city tests count
 * only getBusLocation requests to follow the 30-second refresh timer, because launch requests may
 * still be arriving. The canned cases trace how the "distance" field becomes positionSite,
 * positionBuses, red columns, icons, the notice and the tab's distance read-out.
 */
#include "DetailViews/LocationFixture.h"
#include "Helper/Favorite/SiteManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

using namespace platform;

namespace {

using PositionScreenTest = LocationFixture;

// Collects the titles whose normal-state colour is red, in strip order.
std::vector<std::string> redColumns(ShowLocationViewController& s) {
    std::vector<std::string> out;
    for (auto& column : s.stationButtons())
        if (column->titleColorForState(ui::ControlState::Normal) == ui::Color::red())
            out.push_back(column->currentTitle());
    return out;
}

// Icon name by column index, for the icons on the strip.
std::map<int, std::string> icons(ShowLocationViewController& s) {
    // The column index is (x − 5) / 30, truncated by the cast; for example, x = 185 gives 6. When
    // two icons fall in one column, the later one overwrites the earlier.
    std::map<int, std::string> out;
    for (auto& icon : s.stationIcons())
        out[static_cast<int>((icon->frame().x - 5) / 30)] = icon->image().name();
    return out;
}

// --- against the demo city ---------------------------------------------------------------

TEST_F(PositionScreenTest, LineOneAtTheDrumTowerShowsTheRouteTheBusesAndRefreshesEveryThirtySeconds) {
    launchOnInquire();
    ASSERT_TRUE(driver.type(page().stationField(), "鼓楼"));
    ASSERT_TRUE(driver.type(page().lineField(), "1"));
    ASSERT_TRUE(driver.tap(page().queryButton()));
    ASSERT_TRUE(screen());
    auto& s = *screen();
    EXPECT_FALSE(page().inputsShown());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("ShowLocation"));
    // The direction buttons stay disabled until the first positions have been read.
    EXPECT_FALSE(s.upButton().isEnabled()); // until the first positions
    ASSERT_TRUE(driver.runUntil([&] { return s.hasPositions(); }));

    EXPECT_EQ(s.titleButton().currentTitle(), "1 路方向:");
    EXPECT_EQ(s.startLabel().text(), "首车: 06:00");
    EXPECT_EQ(s.stopLabel().text(), "末车: 22:00");
    EXPECT_EQ(s.stationLabel().text(), "清和园");
    EXPECT_TRUE(s.upButton().isEnabled());
    EXPECT_EQ(s.upButton().imageForState(ui::ControlState::Normal).name(), "up_click.png");
    EXPECT_EQ(s.downButton().imageForState(ui::ControlState::Normal).name(), "down_normal.png");
    auto columns = s.stationButtons();
    ASSERT_EQ(columns.size(), 12u);
    EXPECT_EQ(columns[5]->currentTitle(), "06 鼓楼");
    EXPECT_EQ(columns[11]->frame(), (ui::Rect{333, 20, 24, 200}));
    EXPECT_EQ(s.strip().contentSize(), (ui::Size{360, 220}));
    // positionSite is the zero-based column of the rider's station: index 5, shown as "06 鼓楼".
    EXPECT_EQ(s.positionSite(), 5);
    EXPECT_EQ(icons(s)[5], "location_pepole.png");
    EXPECT_GE(s.positionBuses()[0], 1) << "buses run on line 1 at 08:30";
    // The first entry of positionBuses is a column index, and the bus icon lies on that column.
    EXPECT_EQ(icons(s)[s.positionBuses()[0]], "location_bus.png");
    EXPECT_FALSE(tab().distanceLabel().isHidden());
    EXPECT_FALSE(tab().distanceLabel().text().empty());
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/location-line1.png"));

    // The buses move on; the timer asks again every 30 seconds, once each time.
    // Only position requests are counted: start-up requests may still arrive.
    const auto before = positionRequests();
    // The server clock moves with the driver, so the demo buses have moved when the timer fires.
    server->advanceClock(std::chrono::seconds(30));
    driver.advance(30);
    ASSERT_TRUE(driver.runUntil([&] { return positionRequests() == before + 1; }));
    settled(*s.view());
    // 29 more seconds is short of the next 30-second period, so the count must stay at one extra
    // request.
    driver.advance(29);
    driver.runUntilIdle();
    EXPECT_EQ(positionRequests(), before + 1);

    // Back: the timer stops, the page's fields return, the read-out goes.
    ASSERT_TRUE(driver.tap(s.backButton()));
    EXPECT_TRUE(s.isClosed());
    EXPECT_FALSE(s.isRefreshing());
    EXPECT_TRUE(page().inputsShown());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("ShowLocation"));
    EXPECT_TRUE(tab().distanceLabel().isHidden());
    // 90 s would span three periods, so an unchanged count shows that going back stopped the
    // timer.
    driver.advance(90);
    driver.runUntilIdle();
    EXPECT_EQ(positionRequests(), before + 1);
}

TEST_F(PositionScreenTest, TheDownButtonTurnsTheStripAndAsksAtOnce) {
    launchOnInquire();
    auto& s = open("1", "鼓楼");
    const auto before = positionRequests();
    // Turning down asks for positions at once rather than waiting for the timer.
    ASSERT_TRUE(driver.tap(s.downButton()));
    EXPECT_TRUE(s.isDown());
    EXPECT_EQ(s.upButton().imageForState(ui::ControlState::Normal).name(), "up_normal.png");
    EXPECT_EQ(s.downButton().imageForState(ui::ControlState::Normal).name(), "down_click.png");
    EXPECT_EQ(s.stationLabel().text(), "西夏区政府");
    ASSERT_TRUE(driver.runUntil([&] { return positionRequests() == before + 1; }));
    settled(*s.view());
    EXPECT_EQ(s.stationButtons().front()->currentTitle(), "01 清和园");
    // The site index is recomputed for the direction shown: 5 going up, 6 going down.
    EXPECT_EQ(s.positionSite(), 6); // 鼓楼 is the seventh stop going down
    EXPECT_TRUE(s.isRefreshing());

    // The direction shown already changes nothing, and the refresh goes on.
    ASSERT_TRUE(driver.tap(s.downButton()));
    driver.runUntilIdle();
    EXPECT_EQ(positionRequests(), before + 1);
    EXPECT_TRUE(s.isRefreshing());
}

TEST_F(PositionScreenTest, ALoopLineShowsOneListInBothDirections) {
    launchOnInquire();
    auto& s = open("101", "鼓楼北");
    ASSERT_FALSE(s.upStations().empty());
    EXPECT_EQ(s.upStations(), s.downStations());
    EXPECT_FALSE(s.stationButtons().empty());
}

TEST_F(PositionScreenTest, TheColumnOpensTheStationMenuAndAddsTheStationToTheLocalList) {
    // Favourites are reset before and after the test so that the added station cannot leak into
    // other tests.
    SiteManager::resetInstance();
    launchOnInquire();
    auto& s = open("1", "鼓楼");
    auto twelfth = s.stationButtons().at(11);
    EXPECT_EQ(twelfth->currentTitle(), "12 清和园");
    // The wait lets the automatic scroll to the first bus end before the drag moves the strip.
    driver.advance(0.5); // the strip has scrolled to the first bus
    // A 200-point drag to the left brings the last columns on screen.
    driver.drag(s.strip(), -200, 0);
    driver.advance(1);
    ASSERT_TRUE(driver.tap(*s.stationButtons().at(10)));
    EXPECT_EQ(driver.sheets().front()->title(), "银古路上海路口");
    ASSERT_TRUE(driver.chooseSheetButton("取消"));
    ASSERT_TRUE(driver.tap(*twelfth));
    ASSERT_EQ(driver.sheets().size(), 1u);
    EXPECT_EQ(driver.sheets().front()->title(), "清和园");
    EXPECT_EQ(driver.sheetButtons(),
              (std::vector<std::string>{"周边吃喝玩乐", "设为起点", "设为终点", "车辆位置", "站点查询",
                                        "添加到收藏夹", "取消"}));
    // Adding the station shows "添加成功。" and leaves the screen open, while the "ShowLocation" flag
    // reads false.
    ASSERT_TRUE(driver.chooseSheetButton("添加到收藏夹"));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"添加成功。"});
    EXPECT_TRUE(SiteManager::getInstance().isItemExistIsSite("清和园", true));
    EXPECT_FALSE(UserDefaults::standard().boolForKey("ShowLocation"));
    EXPECT_FALSE(s.isClosed());
    SiteManager::resetInstance();
}

TEST_F(PositionScreenTest, VehiclePositionsFromTheMenusFillThePageAndGoBack) {
    launchOnInquire();
    page().lineField().setText("1");
    page().stationField().setText("鼓楼");
    auto& s = open("1", "鼓楼");
    ASSERT_TRUE(driver.tap(s.titleButton()));
    EXPECT_EQ(driver.sheets().front()->title(), "1");
    EXPECT_EQ(driver.sheetButtons(),
              (std::vector<std::string>{"车辆位置", "线路查询", "添加到收藏夹", "取消"}));
    ASSERT_TRUE(driver.chooseSheetButton("取消"));
    EXPECT_TRUE(s.isRefreshing());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("ShowLocation"));

    s.strip().setContentOffset(ui::Point{0, 0});
    ASSERT_TRUE(driver.tap(*s.stationButtons().at(2)));
    // "车辆位置" from a station's sheet closes the screen and writes that column's station into the
    // page's field, keeping the line.
    ASSERT_TRUE(driver.chooseSheetButton("车辆位置"));
    EXPECT_TRUE(s.isClosed());
    EXPECT_FALSE(s.isRefreshing());
    EXPECT_TRUE(page().inputsShown());
    EXPECT_EQ(page().stationField().text(), "怀远市场");
    EXPECT_EQ(page().lineField().text(), "1");
    EXPECT_FALSE(UserDefaults::standard().boolForKey("ShowLocation"));

    // Choosing "车辆位置" from the title sheet also closes the screen, and the fields keep the line
    // and station just used.
    auto& again = open("1", "怀远市场");
    ASSERT_TRUE(driver.tap(again.titleButton()));
    ASSERT_TRUE(driver.chooseSheetButton("车辆位置"));
    EXPECT_TRUE(again.isClosed());
    EXPECT_EQ(page().lineField().text(), "1");
    EXPECT_EQ(page().stationField().text(), "怀远市场");
}

TEST_F(PositionScreenTest, StationInquiryLeavesTheScreenRefreshingUnderTheLinePage) {
    launchOnInquire();
    auto& s = open("1", "鼓楼");
    s.strip().setContentOffset(ui::Point{0, 0});
    ASSERT_TRUE(driver.tap(*s.stationButtons().at(0)));
    // "站点查询" switches the tab to index 3 but leaves the screen open with its timer running.
    ASSERT_TRUE(driver.chooseSheetButton("站点查询"));
    EXPECT_EQ(tab().currentIndex(), 3);
    EXPECT_FALSE(s.isClosed());
    EXPECT_TRUE(s.isRefreshing());

    ASSERT_TRUE(driver.tap(*tab().locationButton()));
    driver.advance(1.1);
    ASSERT_TRUE(driver.tap(*s.stationButtons().at(0)));
    // "设为终点" switches to index 2, and the screen keeps refreshing here too.
    ASSERT_TRUE(driver.chooseSheetButton("设为终点"));
    EXPECT_EQ(tab().currentIndex(), 2);
    EXPECT_TRUE(s.isRefreshing());
}

TEST_F(PositionScreenTest, ThePageClosingTheScreenStopsItsTimer) {
    launchOnInquire();
    auto& s = open("1", "鼓楼");
    const auto before = positionRequests();
    // The page closing the screen removes it from its superview. The 60 s advance that follows
    // spans two periods with no request.
    page().closeView();
    EXPECT_TRUE(s.isClosed());
    EXPECT_FALSE(s.view()->superview());
    EXPECT_TRUE(page().inputsShown());
    driver.advance(60);
    driver.runUntilIdle();
    EXPECT_EQ(positionRequests(), before);
}

TEST_F(PositionScreenTest, ANewQueryReleasesTheOldScreenWithItsTimer) {
    launchOnInquire();
    open("1", "鼓楼");
    // The second query replaces the first screen, so only one request per period shows that the
    // old timer went with it.
    auto& second = open("1", "鼓楼北");
    const auto before = positionRequests();
    driver.advance(30);
    ASSERT_TRUE(driver.runUntil([&] { return positionRequests() > before; }));
    settled(*second.view());
    EXPECT_EQ(positionRequests(), before + 1); // only the screen shown asks
}

// --- canned answers ---------------------------------------------------------------------

struct PositionCase {
    const char* name;
    // nullptr leaves the element out of the answer, while "" sends it empty.
    const char* distanceField; // nullptr: no distance element
    int site;
    std::vector<int> buses;
    std::vector<std::string> red;
    std::map<int, std::string> icons;
    const char* stationLabel;
    bool noticeShown;
    bool buttonsEnabled;
    // The text expected in the tab's read-out, or nullptr when the read-out must be hidden.
    const char* distanceShown; // the tab's read-out; nullptr: hidden
};

TEST_F(PositionScreenTest, DistancesBecomeMarksOnTheStrip) {
    // The rider's 庚站 is index 6. Each bus index is 6 minus its distance and is kept only when the
    // result is above zero. "2,5,9" gives {4, 1, -1}; "6" gives 0, so -1; "1,-4,x" gives {5, -1,
    // -1}. The bus columns and the site are red. The read-out shows the first distance value.
    const PositionCase cases[] = {
        {"three vehicles",
         "2,5,9",
         6,
         {4, 1, -1},
         {"02 乙站", "05 戊站", "07 庚站"},
         {{1, "location_bus.png"}, {4, "location_bus.png"}, {6, "location_pepole.png"}},
         "丑站",
         false,
         true,
         "2"},
        {"one at the first station",
         "6",
         6,
         {-1, -1, -1},
         {"07 庚站"},
         {{6, "location_pepole.png"}},
         "丑站",
         false,
         true,
         "6"},
        {"fewer than three",
         "3",
         6,
         {3, -1, -1},
         {"04 丁站", "07 庚站"},
         {{3, "location_bus.png"}, {6, "location_pepole.png"}},
         "丑站",
         false,
         true,
         "3"},
        {"no vehicle", "-1", -1, {-1, -1, -1}, {}, {}, "查询不到该车辆的位置信息", false, true, nullptr},
        {"a negative second",
         "1,-4,x",
         6,
         {5, -1, -1},
         {"06 己站", "07 庚站"},
         {{5, "location_bus.png"}, {6, "location_pepole.png"}},
         "丑站",
         false,
         true,
         "1"},
        {"no distance element", nullptr, -1, {-1, -1, -1}, {}, {}, "丑站", true, true, nullptr},
        {"an empty distance", "", -1, {-1, -1, -1}, {}, {}, "丑站", false, false, nullptr},
    };
    launchOnInquire();
    useCannedBackEnd();
    // The route stays fixed for all cases, and only the position answer changes from case to case.
    canned->answer("getBusLineRoute", twoWayRoute());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string fields = "<code>200</code><msg>成功</msg>";
        if (c.distanceField)
            fields += std::string("<distance>") + c.distanceField + "</distance>";
        canned->answer("getBusLocation", "<NewDataSet><Table>" + fields + "</Table></NewDataSet>");
        // The read-out is hidden first so that a value left from the last case cannot pass for
        // this one's.
        tab().hideDistance();
        auto& s = open("T", "庚站");
        EXPECT_EQ(s.positionSite(), c.site);
        EXPECT_EQ(s.positionBuses(), c.buses);
        EXPECT_EQ(redColumns(s), c.red);
        EXPECT_EQ(icons(s), c.icons);
        EXPECT_EQ(s.stationLabel().text(), c.stationLabel);
        EXPECT_EQ(!s.noticeLabel().isHidden(), c.noticeShown);
        EXPECT_EQ(s.upButton().isEnabled(), c.buttonsEnabled);
        // Columns are missing only when the element is present but empty; an absent element still
        // draws all twelve.
        EXPECT_EQ(s.stationButtons().size(), c.distanceField && !*c.distanceField ? 0u : 12u);
        EXPECT_EQ(!tab().distanceLabel().isHidden(), c.distanceShown != nullptr);
        if (c.distanceShown) {
            EXPECT_EQ(tab().distanceLabel().text(), c.distanceShown);
        }
        EXPECT_EQ(s.titleButton().currentTitle(), "T 路方向:");
    }
    // The request names the line, the station text, three vehicles and the terminal.
    auto body = canned->lastBody("getBusLocation");
    for (const char* part : {"<lineNumber>T</lineNumber>", "<GPSNumber>庚站</GPSNumber>",
                             "<busCount>3</busCount>", "<lastStation>丑站</lastStation>"})
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
}

TEST_F(PositionScreenTest, AStationCodeMatchesNoNameSoNothingIsMarkedButTheTabShowsTheDistance) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusLineRoute", twoWayRoute());
    canned->answer(
        "getBusLocation",
        "<NewDataSet><Table><code>200</code><msg>成功</msg><distance>2,5</distance></Table></NewDataSet>");
    // "10006" matches no station name, so no site or icon is set, yet the tab still shows the
    // first distance, "2".
    auto& s = open("T", "10006");
    EXPECT_EQ(s.positionSite(), -1);
    EXPECT_TRUE(icons(s).empty());
    EXPECT_EQ(s.stationButtons().size(), 12u);
    EXPECT_EQ(tab().distanceLabel().text(), "2");
    EXPECT_FALSE(tab().distanceLabel().isHidden());
}

TEST_F(PositionScreenTest, ARouteWithOnlyAnUpRowDrawsNoStrip) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusLineRoute",
                   routeFragment(routeRow("上行", kUpStations, true) + routeRow("下行", "")));
    canned->answer(
        "getBusLocation",
        "<NewDataSet><Table><code>200</code><msg>成功</msg><distance>2</distance></Table></NewDataSet>");
    auto& s = open("T", "庚站");
    EXPECT_EQ(s.upStations().size(), 12u);
    EXPECT_TRUE(s.downStations().empty());
    EXPECT_TRUE(s.stationButtons().empty());
    EXPECT_EQ(s.positionSite(), 6);
}

TEST_F(PositionScreenTest, AStationNotOnTheLineTakesTheRiderBackOnOK) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusLineRoute", twoWayRoute());
    canned->answer(
        "getBusLocation",
        "<NewDataSet><Table><code>999</code><msg>该站点没有指定公交线路</msg></Table></NewDataSet>");
    auto& s = open("T", "某站");
    // Code 999 with this message becomes the "提示" alert "该线路不包含您输入的站点". The screen stays open
    // until "确定" closes it and stops the timer.
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"该线路不包含您输入的站点"});
    EXPECT_FALSE(s.isClosed());
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_TRUE(s.isClosed());
    EXPECT_FALSE(s.isRefreshing());
    EXPECT_TRUE(page().inputsShown());
    EXPECT_FALSE(UserDefaults::standard().boolForKey("ShowLocation"));
}

TEST_F(PositionScreenTest, FailuresKeepTheScreenWithTheNotice) {
    struct Case {
        const char* name;
        const char* answer;
        std::vector<std::string> alerts;
        bool noticeShown;
    };
    // Another 999 message is shown as an alert with the notice hidden. Another code or a missing
    // status shows the notice without an alert. An unclosed root shows neither. Every case keeps
    // the screen open and refreshing.
    const Case cases[] = {
        {"another 999",
         "<NewDataSet><Table><code>999</code><msg>系统维护中</msg></Table></NewDataSet>",
         {"系统维护中"},
         false},
        {"another code", "<NewDataSet><Table><code>500</code><msg>x</msg></Table></NewDataSet>", {}, true},
        {"no status", "<NewDataSet><Table><distance>1</distance></Table></NewDataSet>", {}, true},
        {"no root", "<NewDataSet", {}, false},
    };
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusLineRoute", twoWayRoute());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canned->answer("getBusLocation", c.answer);
        auto& s = open("T", "庚站");
        EXPECT_EQ(driver.alertMessages(), c.alerts);
        EXPECT_EQ(!s.noticeLabel().isHidden(), c.noticeShown);
        EXPECT_EQ(s.titleButton().currentTitle(), "T 路方向:");
        EXPECT_FALSE(s.isClosed());
        EXPECT_TRUE(s.isRefreshing());
        // All "确定" alerts are pressed away so the next case starts with none.
        while (driver.pressAlertButton("确定")) {
        }
    }
}

TEST_F(PositionScreenTest, ARefreshThatCannotReachTheServerSaysSoAndKeepsRefreshing) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusLineRoute", twoWayRoute());
    canned->answer(
        "getBusLocation",
        "<NewDataSet><Table><code>200</code><msg>成功</msg><distance>2</distance></Table></NewDataSet>");
    auto& s = open("T", "庚站");
    ASSERT_TRUE(s.noticeLabel().isHidden());
    // Nothing listens on port 1 of the loopback address, so the timer's next refresh fails to
    // connect.
    setWebURLString("http://127.0.0.1:1/service.asmx");
    driver.advance(30);
    ASSERT_TRUE(driver.runUntil([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"网络连接失败"});
    // The failure raises "网络连接失败" and shows the notice, and the refresh timer keeps running.
    EXPECT_FALSE(s.noticeLabel().isHidden());
    EXPECT_EQ(s.titleButton().currentTitle(), "T 路方向:");
    EXPECT_TRUE(s.isRefreshing());
}

TEST_F(PositionScreenTest, AnAnswerAfterBackIsNotShown) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusLineRoute", twoWayRoute());
    canned->answer("getBusLocation", "<NewDataSet><Table><code>999</code><msg>x</msg></Table></NewDataSet>");
    page().queryBusLocationLocation("T", "庚站");
    auto& s = *screen();
    ASSERT_TRUE(driver.runUntil([&] { return !s.upStations().empty(); }));
    ASSERT_TRUE(driver.tap(s.backButton())); // the positions are on their way
    // The wait is for the request to reach the server after going back, and the 0.3 s wait that
    // follows lets its 999 answer be handled. Neither an alert nor the notice may appear.
    ASSERT_TRUE(driver.runUntil([&] { return canned->count("getBusLocation") > 0; }));
    driver.runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_TRUE(s.noticeLabel().isHidden());
}

} // namespace
