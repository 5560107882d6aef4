/*
 * Tests the Inquire tab's line page in three areas. The first is how the field's text leads either
 * to a line's detail screen or to the list of stops of a station. The second is the popup on the
 * root screen that searches lines or stations and writes the chosen name into the field. The third
 * is which server each kind of popup search goes to. LinePageTest opens the page through
 * LocationFixture, and popup() brings the popup up on demand, so cases in a loop reuse one popup.
 */
#include "Classes/HighlightRow.h"
#include "Classes/ShowBusLines.h"
#include "DetailViews/LocationFixture.h"
#include "SubViews/SubInquireBusline.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

class LinePageTest : public LocationFixture {
protected:
    void launchOnLines() {
        launchOnInquire();
        tab().tabButtonAction(*tab().buslineButton());
        driver.advance(1.1);
    }
    SubInquireBusline& lines() { return *tab().subBusline(); }
    // Touches the line page's field, which brings up the root screen's popup.
    ShowBusLines& popup() {
        // Taps only when the popup is missing or hidden, so a popup already showing is reused.
        if (!root().busLinesWindow() || root().busLinesWindow()->view()->isHidden()) {
            EXPECT_TRUE(driver.tap(lines().lineField()));
        }
        return *root().busLinesWindow();
    }
};

TEST_F(LinePageTest, TheFieldTextDecidesBetweenALineAndAStation) {
    struct Case {
        const char* text;
        const char* line; // the line detail screen's line; nullptr: none opens
        const char* site; // the station handed on; nullptr: none
    };
    // Lower-case line names are upper-cased, as in "k1" to "K1". A lone "游" counts as a station,
    // while "游2" counts as a line.
    const Case cases[] = {
        {"k1", "K1", nullptr},         {"游2", "游2", nullptr},
        {"brt1", "BRT1", nullptr},     {"西夏区环线", "西夏区环线", nullptr},
        {"火车站", nullptr, "火车站"}, {"游", nullptr, "游"},
    };
    launchOnLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // close() returns the page to its inputs before each case, so every query starts from the
        // same state.
        lines().close();
        lines().lineField().setText(c.text);
        ASSERT_TRUE(driver.tap(lines().queryButton()));
        if (c.line) {
            ASSERT_TRUE(lines().showLineView());
            EXPECT_EQ(lines().showLineView()->line(), c.line);
            EXPECT_FALSE(lines().inputsShown());
            EXPECT_TRUE(driver.runUntil([&] { return lines().showLineView()->hasAnswer(); }));
        } else {
            EXPECT_EQ(lines().siteQuery(), c.site);
            // The stops of that name open in the result list, titled with it.
            ASSERT_TRUE(lines().showTableView());
            EXPECT_EQ(lines().showTableView()->title(), c.site);
            EXPECT_EQ(lines().showTableView()->mode(), ShowTableViewController::kModeStationLines);
            EXPECT_FALSE(lines().inputsShown());
        }
        // Clears any alerts a query leaves before the next case.
        while (driver.pressAlertButton("确定")) {
        }
    }
    // Nothing typed: nothing happens.
    lines().close();
    lines().lineField().setText("");
    ASSERT_TRUE(driver.tap(lines().queryButton()));
    EXPECT_TRUE(lines().inputsShown());
}

TEST_F(LinePageTest, TouchingTheFieldShowsThePopupWhoseChoiceFillsTheField) {
    launchOnLines();
    ASSERT_TRUE(driver.tap(lines().lineField()));
    ASSERT_TRUE(root().busLinesWindow());
    auto& p = *root().busLinesWindow();
    EXPECT_FALSE(p.view()->isHidden());
    // The tap brings up the popup instead of the keyboard, so the field does not become first
    // responder.
    EXPECT_FALSE(driver.firstResponder() == lines().lineField().shared_from_this());

    ASSERT_TRUE(driver.type(p.popupField(), "BRT"));
    ASSERT_TRUE(driver.pressReturn(p.popupField()));
    ASSERT_TRUE(driver.runUntil([&] { return !p.siteArray().empty(); }));
    EXPECT_EQ(p.request(), ShowBusLines::kLineSearch);
    EXPECT_EQ(p.siteArray(), std::vector<std::string>{"BRT1"});
    // The first row carries a highlight bar at (0, 14, 60, 21).
    auto bar = p.table().cellForRow(0)->viewWithTag(kHighlightBarTag);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), (ui::Rect{0, 14, 60, 21}));
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/line-popup.png"));

    // Choosing a row hides the popup, clears its field and writes the name into the page's field.
    ASSERT_TRUE(driver.tapRow(p.table(), 0));
    EXPECT_TRUE(p.view()->isHidden());
    EXPECT_EQ(p.popupField().text(), "");
    EXPECT_EQ(lines().lineField().text(), "BRT1");

    // The list and the keywords stay for the next showing; the close button hides the popup.
    ASSERT_TRUE(driver.tap(lines().lineField()));
    EXPECT_FALSE(p.view()->isHidden());
    EXPECT_EQ(p.siteArray(), std::vector<std::string>{"BRT1"});
    // keywordsText keeps "BRT" even though the popup field was cleared.
    EXPECT_EQ(p.keywordsText(), "BRT");
    ASSERT_TRUE(driver.tap(p.closeButton()));
    EXPECT_TRUE(p.view()->isHidden());
}

TEST_F(LinePageTest, ThePopupDecidesTheKindOfSearchOrRefusesTheText) {
    struct Case {
        const char* text;
        int kind;          // -1: refused with the alert
        const char* found; // a name the list then holds
    };
    // "1" finds "11", so a line search matches by part of the name. "火车站X" is refused even though
    // "火车站" alone is a station.
    const Case cases[] = {
        {"BRT1", ShowBusLines::kLineSearch, "BRT1"},
        {"1", ShowBusLines::kLineSearch, "11"},
        // Only the letters of "BRT" and lower-case i and t pass: other line letters are refused.
        {"k1", -1, nullptr},
        {"游1", ShowBusLines::kLineSearch, "游1"},
        {"林场专线", ShowBusLines::kLineSearch, "林场专线"},
        {"鼓楼", ShowBusLines::kStationSearch, "鼓楼北"},
        {"人民", ShowBusLines::kStationSearch, "人民广场"},
        {"abc", -1, nullptr},
        {"火车站X", -1, nullptr},
    };
    launchOnLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto& p = popup();
        const auto before = server->soapRequestCount();
        p.popupField().setText(c.text);
        p.searchText();
        // A refused text shows only the alert, and the case ends without waiting for a request.
        if (c.kind < 0) {
            EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"站点或线路格式不正确"});
            EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
            ASSERT_TRUE(driver.pressAlertButton("确定"));
            continue;
        }
        // searchText() is called directly, so the wait is on the server's SOAP count before the
        // kind and keywords are read.
        ASSERT_TRUE(driver.runUntil([&] { return server->soapRequestCount() > before; }));
        EXPECT_EQ(p.request(), c.kind);
        EXPECT_EQ(p.keywordsText(), c.text);
        if (c.found) {
            ASSERT_TRUE(driver.runUntil([&] {
                auto& list = p.siteArray();
                return std::find(list.begin(), list.end(), c.found) != list.end();
            }));
        }
        // Settling the popup keeps one case's answer from landing during the next case.
        settled(*p.view());
    }
}

// Only station searches go to the canned back end. Line searches still reach the demo server, so
// the canned count of line queries stays 0.
TEST_F(LinePageTest, LinesAreSearchedOnTheOfficialServerWhicheverServerWasChosen) {
    launchOnLines();
    useCannedBackEnd();
    canned->answer("stationFuzzyQuery", "<NewDataSet><Table><code>200</code><msg>成功</msg>"
                                        "<station>别处站</station></Table></NewDataSet>");
    auto& p = popup();
    p.popupField().setText("BR");
    p.searchText();
    ASSERT_TRUE(driver.runUntil([&] { return !p.siteArray().empty(); }));
    EXPECT_EQ(p.siteArray().front(), "BRT1"); // from the demo city
    EXPECT_EQ(canned->count("getBusLineFuzzyQuery"), 0u);

    p.popupField().setText("别处");
    p.searchText();
    ASSERT_TRUE(driver.runUntil([&] { return p.siteArray() == std::vector<std::string>{"别处站"}; }));
    EXPECT_EQ(canned->count("stationFuzzyQuery"), 1u);
    auto body = canned->lastBody("stationFuzzyQuery");
    // The station search asks for a page size of 20.
    EXPECT_NE(body.find("<pageSize>20</pageSize>"), std::string::npos);

    // An answer without names leaves the list; a 999 shows the server's message.
    canned->answer("stationFuzzyQuery",
                   "<NewDataSet><Table><code>200</code><msg>没有查询到相关站点</msg></Table></NewDataSet>");
    // The same text is searched again. A success with no station names must keep the previous
    // list.
    p.searchText();
    ASSERT_TRUE(driver.runUntil([&] { return canned->count("stationFuzzyQuery") == 2; }));
    settled(*p.view());
    driver.runUntilIdle();
    EXPECT_EQ(p.siteArray(), std::vector<std::string>{"别处站"});
    canned->answer("stationFuzzyQuery",
                   "<NewDataSet><Table><code>999</code><msg>服务暂停</msg></Table></NewDataSet>");
    p.searchText();
    ASSERT_TRUE(driver.runUntil([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"服务暂停"});
}

} // namespace
