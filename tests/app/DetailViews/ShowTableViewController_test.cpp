/*
 * Tests the result list screen in each of its modes: charge records, ride records, the lines of a
 * stop, a station's stops, and charge points. Most tests launch on the inquire tab, swap in a
 * canned back end whose answers are keyed by service name, and open the list in one mode for one
 * key. They then check the request body, the rows, the cell layout and what a tap opens. Tests
 * that skip useCannedBackEnd run against the demo back end. Pull-down reloads, failure alerts, the
 * charge point cache on disk and the map search of a point are covered too.
 */
#include "DetailViews/ListFixture.h"
#include "Helper/Charge/ChargePointCache.h"
#include "SubViews/SubInquireBusline.h"
#include "platform/AtomicFile.h"
#include "platform/PropertyList.h"
#include "platform/ui/Button.h"
#include "platform/ui/CDRefreshView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>

using namespace platform;
using Mode = ShowTableViewController;

namespace {

using ResultListTest = ListFixture;

// Builds one charge record's fields in the order the canned answers use; an empty type still
// writes the empty chargeType element, which the first test relies on.
std::string chargeRow(const std::string& type, const std::string& time, const std::string& count,
                      const std::string& amount, const std::string& residual) {
    return "<chargeType>" + type + "</chargeType><chargeTime>" + time + "</chargeTime><chargeCount>" + count +
           "</chargeCount><chargeAmount>" + amount + "</chargeAmount><residualAmount>" + residual +
           "</residualAmount>";
}

// Four rows are answered but only two are listed: the third has an empty chargeType, so reading
// stops there and the fourth is never shown.
TEST_F(ResultListTest, ChargeRecordsShowTheBalanceOrTheRidesChargedAndStopAtTheFirstRowWithoutAType) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getChargeRecords",
                   listFragment({chargeRow("现金充值", "2026-12-01 09:12:31", "0", "50", "63.5"),
                                 chargeRow("月票充值", "2026-11-01 08:15:42", "20", "60", "0"),
                                 chargeRow("", "2026-10-01 08:00:00", "0", "1", "1"),
                                 chargeRow("现金充值", "2026-09-01 08:00:00", "0", "9", "9")}));
    auto& l = open(Mode::kModeChargeRecords, "31000001");

    const auto body = canned->lastBody("getChargeRecords");
    EXPECT_NE(body.find("<cardID>31000001</cardID>"), std::string::npos) << body;
    // The request is expected to ask for 11 records, whatever number the canned answer then holds.
    EXPECT_NE(body.find("<count>11</count>"), std::string::npos) << body;
    ASSERT_EQ(l.contents().size(), 2u);
    EXPECT_EQ(l.rowLabel(0), "2026-12-01 09:12:31");
    // Row 0 has chargeCount 0, so its detail ends with the card balance (63.5元); row 1 has
    // chargeCount 20, so it ends with the rides charged (20次) and leaves out its residual amount
    // of 0.
    EXPECT_EQ(l.rowDetail(0), "充值类型：现金充值\n充值金额：50元\n卡余额：63.5元。");
    EXPECT_EQ(l.rowDetail(1), "充值类型：月票充值\n充值金额：60元\n充值次数：20次。");
    EXPECT_EQ(l.titleLabel().text(), "31000001");
    // Charge record rows are 100 points tall, where a stop's lines row is 50 (see the station
    // lines test).
    EXPECT_EQ(l.table().rectForRow(1).height, 100);
    auto cell = l.table().cellForRow(0);
    EXPECT_EQ(cell->detailTextLabel()->text(), l.rowDetail(0));
    EXPECT_EQ(cell->textLabel()->font().family, "Arial");
    EXPECT_EQ(cell->textLabel()->font().size, 17);

    // A tap on a record opens nothing.
    ASSERT_TRUE(driver.tapRow(l.table(), 0));
    EXPECT_TRUE(driver.sheets().empty());
    EXPECT_FALSE(l.showLineView());
}

// The first row has consumerCount 1, so it reads as one ride used with 53 rides left. The second
// has no consumerCount element, so it reads as 1 元 spent with 62.5 元 left.
TEST_F(ResultListTest, RideRecordsCountRidesOnlyWhereTheRowSaysHowMany) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getConsumerRecords",
                   listFragment({"<lineNumber>2</lineNumber><consumerTime>2026-12-10 17:31:20</consumerTime>"
                                 "<consumerCount>1</consumerCount><consumerAmount>0</consumerAmount>"
                                 "<residualCount>53</residualCount><residualAmount>0</residualAmount>"
                                 "<busNumber>宁A·02005</busNumber>",
                                 "<lineNumber>K1</lineNumber><consumerTime>10 December</consumerTime>"
                                 "<consumerAmount>1</consumerAmount><residualCount>0</residualCount>"
                                 "<residualAmount>62.5</residualAmount><busNumber>宁A·K1007</busNumber>"}));
    auto& l = open(Mode::kModeConsumerRecords, "31000002");

    ASSERT_EQ(l.contents().size(), 2u);
    EXPECT_EQ(l.rowDetail(0), "乘坐 2 路使用 1 次\n剩余： 53 次\n车号：宁A·02005");
    EXPECT_EQ(l.rowDetail(1), "乘坐 K1 路消费 1 元\n剩余： 62.5 元\n车号：宁A·K1007");
    EXPECT_EQ(l.rowLabel(0), "2026-12-10 17:31:20");
    // A time in another form is shown as the server sent it, not as an empty row.
    EXPECT_EQ(l.rowLabel(1), "10 December");

    // A later answer without records leaves the list as it was.
    canned->answer("getConsumerRecords", listFragment({"<consumerTime></consumerTime>"}));
    pullDown(l);
    // answered(l, 2) waits until the list has read its second answer, so the count checks below
    // see the reload's result and not the first load's.
    ASSERT_TRUE(answered(l, 2));
    EXPECT_EQ(canned->count("getConsumerRecords"), 2u);
    EXPECT_EQ(l.contents().size(), 2u);
}

// Each case swaps in a new answer, pulls down and checks the alerts. Only code 999 shows its
// message, titled 提示. Code 500 is not shown, even though that answer carries a row, and neither
// HTTP 500 nor unparsable text is shown. In every case the one row from the first load stays.
TEST_F(ResultListTest, FailuresKeepTheRowsAndOnlyAMessageForTheUserIsShown) {
    struct Case {
        const char* what;
        std::string answer;
        std::vector<std::string> alertMessages;
    };
    const Case cases[] = {
        {"a message for the user",
         listFragment({}, "999", "没有查询到卡号为1的IC卡。"),
         {"没有查询到卡号为1的IC卡。"}},
        {"another code",
         listFragment({chargeRow("现金充值", "2026-01-01 00:00:00", "0", "1", "1")}, "500"),
         {}},
        {"a server error", "HTTP 500", {}},
        {"no fragment at all", "not xml <", {}},
    };
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getChargeRecords",
                   listFragment({chargeRow("现金充值", "2026-12-01 09:12:31", "0", "50", "63.5")}));
    auto& l = open(Mode::kModeChargeRecords, "1");
    ASSERT_EQ(l.contents().size(), 1u);
    // Counts answers read, starting at 1 for the opening load; each pull-down must raise it by
    // exactly one.
    int answers = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        canned->answer("getChargeRecords", c.answer);
        pullDown(l);
        ASSERT_TRUE(answered(l, ++answers));
        EXPECT_EQ(driver.alertMessages(), c.alertMessages);
        if (!c.alertMessages.empty()) {
            EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
        }
        // Presses 确定 until no alert is left, so each case starts without one.
        while (driver.pressAlertButton("确定")) {
        }
        ASSERT_EQ(l.contents().size(), 1u);
        EXPECT_EQ(l.rowLabel(0), "2026-12-01 09:12:31");
    }
}

// A row's comma-separated lineName becomes one sheet button per line, in the same order, followed
// by 取消. Choosing one opens the line's detail in the host view, with the list's frame, and hides
// the list's table, title and back button. The detail's back shows the list again without
// returning to the opener; only the list's own back closes it and counts one return.
TEST_F(ResultListTest, AStopsLinesAreOfferedInOrderAndTheChosenLineOpensItsDetailOverTheList) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusStationLines",
                   listFragment({"<stationGPS>10006</stationGPS><lineName>1,12,K3</lineName>",
                                 "<stationGPS>10099</stationGPS><lineName>2</lineName>"}));
    canned->answer("getBusLineRoute", twoWayRoute());
    auto& l = open(Mode::kModeStationLines, "鼓楼");
    const auto body = canned->lastBody("getBusStationLines");
    EXPECT_NE(body.find("<busStation>鼓楼</busStation>"), std::string::npos) << body;
    // A stop's lines are asked for as page 1 with a page size of 10.
    EXPECT_NE(body.find("<pageIndex>1</pageIndex>"), std::string::npos) << body;
    EXPECT_NE(body.find("<pageSize>10</pageSize>"), std::string::npos) << body;
    EXPECT_EQ(l.rowLabel(0), "GPS编号: 10006");
    EXPECT_EQ(l.rowDetail(0), "1,12,K3");
    EXPECT_EQ(l.titleLabel().text(), "鼓楼");
    EXPECT_EQ(l.table().rectForRow(0).height, 50);

    ASSERT_TRUE(driver.tapRow(l.table(), 0));
    ASSERT_EQ(driver.sheets().size(), 1u);
    EXPECT_EQ(driver.sheets().front()->title(), "请选择公交线路");
    EXPECT_EQ(driver.sheetButtons(), (std::vector<std::string>{"1", "12", "K3", "取消"}));
    ASSERT_TRUE(driver.chooseSheetButton("12"));

    auto* detail = l.showLineView();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->line(), "12");
    EXPECT_EQ(detail->view()->superview(), host);
    EXPECT_EQ(detail->view()->frame(), l.view()->frame());
    EXPECT_TRUE(l.table().isHidden());
    EXPECT_TRUE(l.titleLabel().isHidden());
    EXPECT_TRUE(l.backButton().isHidden());

    ASSERT_TRUE(driver.tap(detail->backButton()));
    EXPECT_FALSE(l.table().isHidden());
    EXPECT_FALSE(l.backButton().isHidden());
    EXPECT_EQ(opener.returns, 0);

    ASSERT_TRUE(driver.tap(l.backButton()));
    EXPECT_TRUE(l.isClosed());
    EXPECT_FALSE(l.view()->superview());
    EXPECT_EQ(opener.returns, 1);
}

TEST_F(ResultListTest, ALineChosenAfterTheRowsChangedUnderTheSheetOpensNothing) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getBusStationLines",
                   listFragment({"<stationGPS>10006</stationGPS><lineName>1,12</lineName>",
                                 "<stationGPS>10099</stationGPS><lineName>2</lineName>"}));
    auto& l = open(Mode::kModeStationLines, "鼓楼");
    ASSERT_TRUE(driver.tapRow(l.table(), 1));
    ASSERT_EQ(driver.sheetButtons(), (std::vector<std::string>{"2", "取消"}));
    // The list reloads while the sheet is up and now has one stop only.
    canned->answer("getBusStationLines",
                   listFragment({"<stationGPS>10006</stationGPS><lineName>1</lineName>"}));
    l.reloadData(true);
    ASSERT_TRUE(answered(l, 2));
    ASSERT_EQ(l.contents().size(), 1u);
    ASSERT_TRUE(driver.chooseSheetButton("2"));
    EXPECT_FALSE(l.showLineView());
    EXPECT_FALSE(l.table().isHidden());
}

// Runs against the demo back end. The query on the line page opens the list in station lines mode
// and hides the page's inputs. Closing the page must close both the line screen and the list and
// show the inputs again.
TEST_F(ResultListTest, TheLinePageListsTheStopsOfAStationNameAndClosesThemWithItsLineScreen) {
    launchOnInquire();
    ASSERT_TRUE(driver.tap(*tab().buslineButton()));
    driver.advance(1.1);
    auto& page = *tab().subBusline();
    page.lineField().setText("鼓楼");
    ASSERT_TRUE(driver.tap(page.queryButton()));
    auto* l = page.showTableView();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mode(), Mode::kModeStationLines);
    ASSERT_TRUE(answered(*l, 1));
    EXPECT_FALSE(page.inputsShown());
    ASSERT_FALSE(l->contents().empty());
    // rfind with a start of 0 checks for a prefix: the demo stops' GPS numbers begin with 10.
    EXPECT_EQ(l->rowLabel(0).rfind("GPS编号: 10", 0), 0u) << l->rowLabel(0);
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/station-lines.png"));

    ASSERT_TRUE(driver.tapRow(l->table(), 0));
    const auto lines = driver.sheetButtons();
    ASSERT_GE(lines.size(), 2u);
    ASSERT_TRUE(driver.chooseSheetButton(lines.front()));
    ASSERT_TRUE(l->showLineView());
    EXPECT_EQ(l->showLineView()->line(), lines.front());

    // Another screen's menu sends the rider to this page: both screens close.
    page.close();
    EXPECT_TRUE(l->showLineView()->isClosed());
    EXPECT_TRUE(l->isClosed());
    EXPECT_TRUE(page.inputsShown());
}

// Choosing 线路查询 from the detail's title menu closes the detail and the list, fills the line page's
// field with the chosen line and moves the tab bar to index 3.
TEST_F(ResultListTest, ALineMenuChoiceOnTheLineScreenOfAListClosesTheListAsWell) {
    launchOnInquire();
    ASSERT_TRUE(driver.tap(*tab().buslineButton()));
    driver.advance(1.1);
    auto& page = *tab().subBusline();
    page.lineField().setText("鼓楼");
    ASSERT_TRUE(driver.tap(page.queryButton()));
    auto* l = page.showTableView();
    ASSERT_TRUE(l);
    ASSERT_TRUE(answered(*l, 1));
    ASSERT_TRUE(driver.tapRow(l->table(), 0));
    const auto line = driver.sheetButtons().front();
    ASSERT_TRUE(driver.chooseSheetButton(line));
    auto* detail = l->showLineView();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(driver.runUntil([&] { return detail->hasAnswer(); }));

    ASSERT_TRUE(driver.tap(detail->titleButton()));
    ASSERT_TRUE(driver.chooseSheetButton("线路查询"));
    EXPECT_TRUE(detail->isClosed());
    EXPECT_TRUE(l->isClosed());
    EXPECT_FALSE(l->view()->superview());
    EXPECT_TRUE(page.inputsShown());
    EXPECT_EQ(page.lineField().text(), line);
    EXPECT_EQ(tab().currentIndex(), 3);
}

// The location page first offers matching station names in a sheet; choosing one opens the list in
// station location mode with that title. This mode has no refresh view, so a 90-point drag reads
// no further answer (answersRead stays 1). A chosen line opens the positions view with the row's
// content as its GPS. Closing the page stops that view's refreshing and closes the list.
TEST_F(ResultListTest, AStationNameFoundOnTheLocationPageListsItsStopsAndAStopsLineOpensThePositions) {
    launchOnInquire();
    page().stationField().setText("鼓楼");
    ASSERT_TRUE(driver.tap(page().queryButton()));
    ASSERT_TRUE(driver.runUntil([&] { return !driver.sheets().empty(); }));
    ASSERT_TRUE(driver.chooseSheetButton("鼓楼"));
    auto* l = page().showTableView();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mode(), Mode::kModeStationLocation);
    EXPECT_EQ(l->title(), "鼓楼");
    EXPECT_FALSE(page().inputsShown());
    ASSERT_TRUE(answered(*l, 1));
    ASSERT_FALSE(l->contents().empty());
    // This list does not reload.
    EXPECT_FALSE(l->refreshView());
    driver.drag(l->table(), 0, 90);
    driver.runUntilIdle();
    EXPECT_EQ(l->answersRead(), 1);

    const auto stop = l->contents().front();
    ASSERT_TRUE(driver.tapRow(l->table(), 0));
    const auto line = driver.sheetButtons().front();
    ASSERT_TRUE(driver.chooseSheetButton(line));
    auto* positions = l->showLocationView();
    ASSERT_TRUE(positions);
    EXPECT_EQ(positions->line(), line);
    EXPECT_EQ(positions->location(), "鼓楼");
    EXPECT_EQ(positions->gps(), stop);
    ASSERT_TRUE(driver.runUntil([&] { return positions->hasPositions(); }));
    EXPECT_TRUE(positions->isRefreshing());

    page().closeView();
    EXPECT_FALSE(positions->isRefreshing());
    EXPECT_TRUE(l->isClosed());
    EXPECT_TRUE(page().inputsShown());
}

// The info text splits at each comma, so the trailing comma yields a third, empty point (3 rows).
// Each point splits at its first '(': "东门营业厅(凤凰街1号(北))" gives label "东门营业厅" and detail
// "(凤凰街1号(北))". A point without a bracket gets an empty detail. The points are also written to a
// per-area file in the temporary folder.
TEST_F(ResultListTest, ChargePointsSplitAtTheFirstBracketAndAreAskedForOnceUntilPulled) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getChargePoint", listFragment({"<info>东门营业厅(凤凰街1号(北)),便利店,</info>"}));
    auto& l = open(Mode::kModeChargePoints, "兴庆区");
    EXPECT_NE(canned->lastBody("getChargePoint").find("<area>兴庆区</area>"), std::string::npos);
    ASSERT_EQ(l.contents().size(), 3u);
    EXPECT_EQ(l.rowLabel(0), "东门营业厅");
    EXPECT_EQ(l.rowDetail(0), "(凤凰街1号(北))");
    EXPECT_EQ(l.rowLabel(1), "便利店");
    EXPECT_EQ(l.rowDetail(1), "");
    auto cached = ChargePointCache::read("兴庆区");
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, l.contents());
    EXPECT_EQ(ChargePointCache::path("兴庆区"), temporaryDirectory() + "charge_point_兴庆区.txt");

    // The same area again: from the cache, without a request.
    auto& again = open(Mode::kModeChargePoints, "兴庆区", false);
    // Lets any pending work run first, so a request sent by the open would show in the count.
    driver.runUntilIdle();
    EXPECT_EQ(canned->count("getChargePoint"), 1u);
    EXPECT_EQ(again.contents(), *cached);

    // Pulling down asks the server and replaces the cache.
    canned->answer("getChargePoint", listFragment({"<info>新网点(解放街2号)</info>"}));
    pullDown(again);
    ASSERT_TRUE(answered(again, 1));
    EXPECT_EQ(canned->count("getChargePoint"), 2u);
    // The new answer has no comma, so it is a single point, and the cache now holds just that
    // point.
    EXPECT_EQ(again.contents(), std::vector<std::string>{"新网点(解放街2号)"});
    EXPECT_EQ(ChargePointCache::read("兴庆区"), again.contents());
}

// Each case writes its bytes to the area's cache file, then opens the list. A cache that is cut
// short, is not a property list, is a dictionary or holds a non-string must be ignored: the server
// is asked once more and its answer overwrites the file.
TEST_F(ResultListTest, ADamagedOrForeignCacheIsFetchedAgain) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const auto good = propertyListXml(PlistValue::array({PlistValue("甲(1号)"), PlistValue("乙(2号)")}));
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not a property list", "甲(1号),乙(2号)"},
        {"a dictionary", propertyListXml(PlistValue::dictionary())},
        {"an array holding a number",
         propertyListXml(PlistValue::array({PlistValue("甲"), PlistValue::integer(3)}))},
    };
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getChargePoint", listFragment({"<info>丙(3号)</info>"}));
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileAtomically(ChargePointCache::path("西夏区"), c.bytes));
        auto& l = open(Mode::kModeChargePoints, "西夏区");
        EXPECT_EQ(canned->count("getChargePoint"), ++asked);
        EXPECT_EQ(l.contents(), std::vector<std::string>{"丙(3号)"});
        EXPECT_EQ(ChargePointCache::read("西夏区"), l.contents());
    }
}

// The names cover parent-directory steps, separators, an absolute path, a backslash and an
// embedded NUL (the 5-byte string built with an explicit length). Each must write and read back
// from a file whose canonical parent is the temporary folder itself and whose name starts with
// charge_point_. weakly_canonical resolves any ".." left in the path, so an escape would change
// the parent.
TEST_F(ResultListTest, AnAreaNameFromTheServerNeverLeavesTheTemporaryFolder) {
    const std::string names[] = {"../x",  "..", "a/b", "/etc/passwd", "区\\名", std::string("nul\0l", 5),
                                 "兴庆区"};
    const auto folder = std::filesystem::weakly_canonical(temporaryDirectory());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ChargePointCache::write(name, {"甲(1号)"}));
        const auto file = std::filesystem::weakly_canonical(ChargePointCache::path(name));
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_EQ(file.filename().string().rfind("charge_point_", 0), 0u);
        EXPECT_EQ(ChargePointCache::read(name), std::vector<std::string>{"甲(1号)"});
    }
    // Two names that look alike on disk still keep their own points.
    ASSERT_TRUE(ChargePointCache::write("a/b", {"一"}));
    ASSERT_TRUE(ChargePointCache::write("a_b", {"二"}));
    EXPECT_EQ(ChargePointCache::read("a/b"), std::vector<std::string>{"一"});
    EXPECT_EQ(ChargePointCache::read("a_b"), std::vector<std::string>{"二"});
}

// Runs against the demo back end. A tap on a point shows the map, which searches the place and
// drops annotations. One pin's title must equal the row's label. The last pin must be red, reuse
// "OK" and animate its drop, and the map region must end centred on it to within 1e-6 degrees.
TEST_F(ResultListTest, AChargePointIsSearchedOnTheMapAndShownWithRedPins) {
    launchOnInquire();
    // The demo back end answers the place search too, where the client has not named a service.
    if (ui::MapSearch::serviceUrl().empty())
        ui::MapSearch::setServiceUrl(server->baseUrl());
    auto& l = open(Mode::kModeChargePoints, "兴庆区");
    ASSERT_FALSE(l.contents().empty());
    EXPECT_FALSE(l.isMapShown());
    const auto point = l.contents().front();
    ASSERT_TRUE(driver.tapRow(l.table(), 0));
    EXPECT_TRUE(l.isMapShown());
    auto& map = *l.mapView();
    ASSERT_TRUE(driver.runUntil([&] { return !map.annotations().empty(); }));
    auto pins = map.annotations();
    EXPECT_TRUE(std::any_of(pins.begin(), pins.end(), [&](auto& p) { return p->title == l.rowLabel(0); }))
        << point;
    auto pin = map.viewForAnnotation(pins.back());
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->pinColor(), ui::PinColor::Red);
    EXPECT_EQ(pin->reuseIdentifier(), "OK");
    EXPECT_TRUE(pin->animatesDrop());
    // The map ends centred on the last place found.
    EXPECT_NEAR(map.region().center.latitude, pins.back()->coordinate.latitude, 1e-6);
    EXPECT_NEAR(map.region().center.longitude, pins.back()->coordinate.longitude, 1e-6);
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/charge-point-map.png"));

    // Back on the map hides it; the list stays as it was.
    ASSERT_TRUE(driver.tap(*l.mapBackButton()));
    EXPECT_FALSE(l.isMapShown());
    EXPECT_FALSE(l.isClosed());
    EXPECT_FALSE(l.table().isHidden());
}

} // namespace
