/*
 * Drives the transfer page of the inquiry tab. A popup serves the start and end fields: it sends
 * name searches, accepts a five-character text with a digit as a code, and alerts on other text.
 * Found names are marked with a bar placed by highlightSpan, which counts characters. Before any
 * plan is asked for, the query turns codes in either field into station names. CrossedTranslations
 * is a local server that answers the end's translation before the start's, to check that each
 * answer still lands in its own field.
 */
#include "Classes/HighlightRow.h"
#include "DetailViews/LocationFixture.h"
#include "SubViews/SubInquireTransfer.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

#include <condition_variable>

using namespace platform;

namespace {

class TransferPageTest : public LocationFixture {
protected:
    // Switches tabs with tabButtonAction instead of a tap, then advances 1.1 seconds so
    // subTransfer exists before it is used.
    void launchOnTransfer() {
        launchOnInquire();
        tab().tabButtonAction(*tab().transferButton());
        driver.advance(1.1);
    }
    SubInquireTransfer& transfer() { return *tab().subTransfer(); }
    // Opens the popup for a field (it covers the page until closed), types the text and presses return.
    void search(ui::TextField& field, const std::string& text) {
        if (!transfer().isPopupShown()) {
            ASSERT_TRUE(driver.tap(field));
        }
        ASSERT_TRUE(transfer().isPopupShown());
        // Cleared first, so the typed text replaces the previous search's text instead of being
        // added to it.
        transfer().popupField().setText("");
        ASSERT_TRUE(driver.type(transfer().popupField(), text));
        ASSERT_TRUE(driver.pressReturn(transfer().popupField()));
    }
    // Presses the button until none is left, so alert lists compare per case.
    void dismissAlerts() {
        while (driver.pressAlertButton("确定")) {
        }
    }
};

// Each case searches the start field, and the list carries over from the previous case when
// nothing new is shown. "1234", "BRT" and "鼓楼2" are searched. "12345" and "鼓楼2号站" are taken as
// codes and listed alone. "123456" alerts and keeps "12345". "bus" and "A12" alert with different
// messages and keep the last found names.
TEST_F(TransferPageTest, ThePopupSearchesNamesTakesFiveDigitCodesAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool searched;                 // a name search went to the server
        std::vector<std::string> list; // the popup's list afterwards
        const char* alert;             // nullptr: none
    };
    const std::vector<std::string> found{"鼓楼", "鼓楼北"};
    const Case cases[] = {
        {"1234", true, found, nullptr},
        {"12345", false, {"12345"}, nullptr},
        {"123456", false, {"12345"}, "GPS编号只有5位数"},
        {"BRT", true, found, nullptr},
        {"bus", false, found, "站点格式不正确"},
        {"A12", false, found, "站点或GPS格式不正确"},
        // Characters are counted, not bytes: five characters with a digit are a code.
        {"鼓楼2号站", false, {"鼓楼2号站"}, nullptr},
        {"鼓楼2", true, found, nullptr},
    };
    launchOnTransfer();
    useCannedBackEnd();
    canned->answer("stationFuzzyQuery",
                   "<NewDataSet><Table><code>200</code><msg>成功</msg><station>鼓楼</station>"
                   "</Table><Table><station>鼓楼北</station></Table></NewDataSet>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto before = canned->count("stationFuzzyQuery");
        search(transfer().beginField(), c.text);
        // When no search is expected the predicate is already true, so the case moves on without
        // waiting.
        driver.runUntil([&] { return canned->count("stationFuzzyQuery") > before || !c.searched; });
        driver.runUntil(
            [&] { return transfer().resultTable().numberOfRows() == static_cast<int>(c.list.size()); });
        // Searched cases add exactly one request and refused ones add none. The body carries the
        // typed text as the query and a page size of 20.
        EXPECT_EQ(canned->count("stationFuzzyQuery"), before + (c.searched ? 1 : 0));
        if (c.searched) {
            EXPECT_NE(
                canned->lastBody("stationFuzzyQuery").find(std::string("<query>") + c.text + "</query>"),
                std::string::npos);
            EXPECT_NE(canned->lastBody("stationFuzzyQuery").find("<pageSize>20</pageSize>"),
                      std::string::npos);
            EXPECT_EQ(transfer().keywordsText(), c.text);
        }
        EXPECT_EQ(transfer().siteArray(), c.list);
        EXPECT_EQ(driver.alertMessages(),
                  c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
        if (c.alert) {
            EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
        }
        dismissAlerts();
    }
    // The name search runs silently: no progress overlay was ever shown over the page.
    EXPECT_EQ(ui::ProgressOverlay::count(*transfer().view()), 0);
}

// Runs against the demo back end. "广场" in the end field finds "人民广场", and its 50-point row has a
// highlight bar. Picking it fills only the end field and closes and empties the popup. The close
// button hides the popup without filling anything, and the swap button exchanges the two fields.
TEST_F(TransferPageTest, AFoundNameIsMarkedAndPickingItFillsTheFieldThePopupServes) {
    launchOnTransfer();
    search(transfer().endField(), "广场");
    ASSERT_TRUE(driver.runUntil([&] { return !transfer().siteArray().empty(); }));
    const auto& names = transfer().siteArray();
    auto at = std::find(names.begin(), names.end(), "人民广场");
    ASSERT_NE(at, names.end());
    const int row = static_cast<int>(at - names.begin());
    auto cell = transfer().resultTable().cellForRow(row);
    ASSERT_TRUE(cell);
    auto bar = cell->viewWithTag(kHighlightBarTag);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), (ui::Rect{40, 14, 40, 21})); // two characters in, two wide
    EXPECT_EQ(transfer().resultTable().rectForRow(row).height, 50);
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/transfer-popup.png"));

    ASSERT_TRUE(driver.tapRow(transfer().resultTable(), row));
    EXPECT_EQ(transfer().endField().text(), "人民广场");
    EXPECT_EQ(transfer().beginField().text(), "");
    EXPECT_FALSE(transfer().isPopupShown());
    EXPECT_EQ(transfer().popupField().text(), "");

    // The close button hides the popup without filling anything.
    ASSERT_TRUE(driver.tap(transfer().beginField()));
    ASSERT_TRUE(driver.tap(transfer().popupCloseButton()));
    EXPECT_FALSE(transfer().isPopupShown());
    EXPECT_EQ(transfer().beginField().text(), "");

    transfer().beginField().setText("鼓楼");
    ASSERT_TRUE(driver.tap(transfer().swapButton()));
    EXPECT_EQ(transfer().beginField().text(), "人民广场");
    EXPECT_EQ(transfer().endField().text(), "鼓楼");
}

// Start and length count characters, not UTF-8 bytes. "广场" in "人民广场" gives {2, 2}, "1" in "BRT1快线"
// gives {3, 1}, and a missing or empty keyword gives no span.
TEST_F(TransferPageTest, HighlightSpansCountCharacters) {
    struct Case {
        const char* name;
        const char* keywords;
        std::optional<std::pair<size_t, size_t>> span;
    };
    const Case cases[] = {
        {"人民广场", "广场", std::pair<size_t, size_t>{2, 2}},
        {"鼓楼北", "鼓楼", std::pair<size_t, size_t>{0, 2}},
        {"BRT1快线", "1", std::pair<size_t, size_t>{3, 1}},
        {"火车站", "汽车", std::nullopt},
        {"火车站", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto span = highlightSpan(c.name, c.keywords);
        ASSERT_EQ(span.has_value(), c.span.has_value());
        if (span) {
            EXPECT_EQ(span->start, c.span->first);
            EXPECT_EQ(span->length, c.span->second);
        }
    }
}

// Only the end holds a code, so only it is translated, with 12345 sent as gps. The answer replaces
// the end's text, no transfer route is asked for and no plan view opens. The start and the inputs
// are left as they were.
TEST_F(TransferPageTest, ACodeInTheEndIsTranslatedAloneAndOpensNoPlan) {
    launchOnTransfer();
    useCannedBackEnd();
    canned->answer("translateToStation", "<NewDataSet><Table><code>200</code><msg>成功</msg>"
                                         "<stationName>火车站</stationName></Table></NewDataSet>");
    transfer().beginField().setText("鼓楼");
    transfer().endField().setText("GPS 12345");
    ASSERT_TRUE(driver.tap(transfer().queryButton()));
    ASSERT_TRUE(driver.runUntil([&] { return transfer().endField().text() == "火车站"; }));
    settled(*transfer().view());
    EXPECT_EQ(canned->count("translateToStation"), 1u);
    EXPECT_NE(canned->lastBody("translateToStation").find("<gps>12345</gps>"), std::string::npos);
    EXPECT_EQ(canned->count("getBusTransferRoute"), 0u);
    EXPECT_FALSE(transfer().showTransferView());
    EXPECT_EQ(transfer().beginField().text(), "鼓楼");
    EXPECT_TRUE(transfer().inputsShown());
}

// The first press only turns 10025 into "火车站". The second press opens the plan view from that name
// and waits for its plans.
TEST_F(TransferPageTest, ACodeInTheStartIsTranslatedBeforeAnyPlanIsAskedFor) {
    launchOnTransfer();
    transfer().beginField().setText("10025");
    transfer().endField().setText("鼓楼");
    ASSERT_TRUE(driver.tap(transfer().queryButton()));
    ASSERT_TRUE(driver.runUntil([&] { return transfer().beginField().text() == "火车站"; }));
    EXPECT_FALSE(transfer().showTransferView());
    // The second press plans between the names.
    ASSERT_TRUE(driver.tap(transfer().queryButton()));
    ASSERT_TRUE(transfer().showTransferView());
    EXPECT_EQ(transfer().showTransferView()->begin(), "火车站");
    ASSERT_TRUE(driver.runUntil([&] { return transfer().showTransferView()->hasPlans(); }));
}

// A back end that answers the start's translation only after the end's, so
// the two answers arrive in the other order than they were asked.
class CrossedTranslations {
public:
    // Each request runs in the server's handler. One carrying gps 11111 is the start's, and it
    // waits until the end's has been answered. The end's request sets m_answeredEnd and wakes it,
    // so m_order reads end, start. Both reply with a SOAP body holding a single station name.
    CrossedTranslations() {
        m_server.http().Post("/service.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            const bool start = req.body.find("<gps>11111</gps>") != std::string::npos;
            // wait_for releases the lock while it waits, so the end's handler can take it and set
            // the flag.
            std::unique_lock lock(m_mutex);
            if (start) // a safety limit only: the end's answer normally releases it at once
                m_endAnswered.wait_for(lock, std::chrono::seconds(20), [this] { return m_answeredEnd; });
            m_order.push_back(start ? "start" : "end");
            if (!start) {
                m_answeredEnd = true;
                m_endAnswered.notify_all();
            }
            res.set_content(std::string("<soap:Envelope><soap:Body><xResponse><xResult><NewDataSet><Table>"
                                        "<code>200</code><msg>成功</msg><stationName>") +
                                (start ? "南门" : "清和园") +
                                "</stationName></Table></NewDataSet></xResult></xResponse></soap:Body>"
                                "</soap:Envelope>",
                            "text/xml");
        });
        m_server.start();
    }
    std::string url() const { return m_server.url("/service.asmx"); }
    // Returns a copy taken under the lock, because the handler threads append to m_order at the
    // same time.
    std::vector<std::string> order() {
        std::lock_guard lock(m_mutex);
        return m_order;
    }

private:
    LocalHttpServer m_server;
    // Guards m_answeredEnd and m_order between the server's handler threads and the test thread.
    std::mutex m_mutex;
    std::condition_variable m_endAnswered;
    bool m_answeredEnd{false};
    std::vector<std::string> m_order;
};

// "11111" and "站22222" are both codes, so the press sets the request state to kTranslating and
// sends two translations. The wait allows 30 seconds, past the handler's 20-second limit. Each
// name lands in its own field although the end's answer comes first, and no plan or alert follows.
TEST_F(TransferPageTest, TwoCodesAreTranslatedEachIntoItsOwnFieldWhateverTheOrderOfTheAnswers) {
    launchOnTransfer();
    CrossedTranslations crossed;
    setWebURLString(crossed.url());
    transfer().beginField().setText("11111");
    transfer().endField().setText("站22222");
    ASSERT_TRUE(driver.tap(transfer().queryButton()));
    EXPECT_EQ(transfer().request(), SubInquireTransfer::kTranslating);
    ASSERT_TRUE(driver.runUntil([&] { return crossed.order().size() == 2; }, 30));
    // The two answers come on two connections: wait for both fields, in whatever order they land.
    ASSERT_TRUE(driver.runUntil([&] {
        return transfer().beginField().text() == "南门" && transfer().endField().text() == "清和园";
    })) << transfer().beginField().text() << " / " << transfer().endField().text();
    EXPECT_EQ(crossed.order(), (std::vector<std::string>{"end", "start"}));
    EXPECT_FALSE(transfer().showTransferView());
    EXPECT_TRUE(driver.alerts().empty());
    // Points the page back at the fixture's server before crossed, and its server, go out of
    // scope.
    setWebURLString(server->baseUrl() + "/service.asmx");
}

// Runs against the demo back end. Code 99999 in the end raises two alerts in order, the field
// keeps the code, and no progress overlay stays over the page.
TEST_F(TransferPageTest, AnUnknownCodeSaysSoTwiceAndKeepsTheField) {
    launchOnTransfer();
    transfer().beginField().setText("鼓楼");
    transfer().endField().setText("99999");
    ASSERT_TRUE(driver.tap(transfer().queryButton()));
    ASSERT_TRUE(driver.runUntil([&] { return driver.alerts().size() == 2; }));
    EXPECT_EQ(driver.alertMessages(), (std::vector<std::string>{"GPS编号错误", "无匹配信息"}));
    EXPECT_EQ(driver.alertTitles(), (std::vector<std::string>{"提示", "提示"}));
    EXPECT_EQ(transfer().endField().text(), "99999");
    EXPECT_EQ(ui::ProgressOverlay::count(*transfer().view()), 0);
}

} // namespace
