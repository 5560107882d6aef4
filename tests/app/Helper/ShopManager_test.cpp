// Shops: the picture wall's pages, the cache of scripts in wall entries, the
// shop search and its sheet, starting scripts, the hot page and scanning.
#include "Helper/Common/AppConfig.h"
#include "Helper/Common/CommonHelper.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/Shop/ShopManager.h"
#include "Helper/User/UserManager.h"
#include "Helper/WebService/WebURL.h"
#include "ScriptEngine/Script/Script/ScriptEngine.h"
#include "SubViews/PlaceholderPages.h"
#include "SubViews/SubFavorityShop.h"
#include "SubViews/SubHomeHot.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireLocation.h"
#include "SubViews/SubInquireTransfer.h"
#include "TabViews/TabFavoriteViewController.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/support/LocalHttpServer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScannerView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>

using namespace platform;
using namespace platform::ui;

namespace {

// One wall entry for wallOf: a pageName of "-" leaves the pageName element out, and picture false
// leaves the picUrl element out.
struct WallRecord {
    std::string pageName; // "-" for a record without the field
    bool picture{true};
};

// Writes each field as a child element of a <Table> element, in the order given.
std::string record(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text = "<Table>";
    for (auto& [name, value] : fields)
        text += "<" + name + ">" + value + "</" + name + ">";
    return text + "</Table>";
}

// Wraps the records in a <NewDataSet> element; an empty list gives an empty dataset with no
// records.
std::string dataset(const std::vector<std::string>& records) {
    std::string text = "<NewDataSet>";
    for (auto& r : records)
        text += r;
    return text + "</NewDataSet>";
}

// Builds a getPicWall answer. n counts every record, including those without a picture, so
// picture, code and preview all follow the record's position: the third record gets p2.png,
// extrCode 00S010000002 and preview "店2". From the tenth record on the code grows by one digit (n
// = 13 gives 00S0100000013).
std::string wallOf(const std::vector<WallRecord>& records, const std::string& pictureBase) {
    std::vector<std::string> out;
    int n = 0;
    for (auto& r : records) {
        std::vector<std::pair<std::string, std::string>> fields;
        if (r.picture)
            fields.emplace_back("picUrl", pictureBase + "/p" + std::to_string(n) + ".png");
        if (r.pageName != "-")
            fields.emplace_back("pageName", r.pageName);
        fields.emplace_back("extrCode", "00S01000000" + std::to_string(n));
        fields.emplace_back("preview", "店" + std::to_string(n));
        out.push_back(record(fields));
        ++n;
    }
    return dataset(out);
}

// Delegate that records every callback. sizes keeps one vector of page sizes per getNumSuccess,
// and scripts keeps every item delivered, including items answered from the cache.
struct Recorder : ShopManagerDelegate {
    std::vector<std::vector<int>> sizes;
    int wallSuccesses{0};
    int wallFailures{0};
    std::vector<ScriptItem> scripts;
    int scriptFailures{0};
    void getNumSuccess(const std::vector<int>& s) override { sizes.push_back(s); }
    void getPicWallSuccess(int) override { ++wallSuccesses; }
    void getPicWallFailed() override { ++wallFailures; }
    void getScriptSuccess(const ScriptItem& item) override { scripts.push_back(item); }
    void getScriptFailed() override { ++scriptFailures; }
};

// A SOAP server that answers each action with a canned fragment and counts requests.
class ShopTest : public testing::Test {
protected:
    // The documents directory is emptied first, so nothing saved by an earlier test is read back.
    // The manager singleton is reset and given this test's view, delegate and stored user, which
    // later requests and scripts read.
    void SetUp() override {
        std::error_code ec;
        std::filesystem::remove_all(documentsDirectory(), ec);
        // The SOAPAction header names the action after its last '/', often in quotes:
        // "ns/getScript" becomes getScript" and then getScript. With no '/', rfind gives npos and
        // npos + 1 is 0, so the whole header is kept.
        server.http().Post("/service.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            auto action = req.get_header_value("SOAPAction");
            action = action.substr(action.rfind('/') + 1);
            if (!action.empty() && action.back() == '"')
                action.pop_back();
            std::string fragment;
            {
                // The handler runs on the server's thread while the test reads these maps, so
                // every access takes the same mutex.
                std::lock_guard lock(mutex);
                ++counts[action];
                bodies[action] = req.body;
                // operator[] makes an action with no canned answer reply with an empty fragment.
                fragment = answers[action];
            }
            // The same envelope and element names wrap the fragment for every action.
            res.set_content("<soap:Envelope><soap:Body><xResponse><xResult>" + fragment +
                                "</xResult></xResponse></soap:Body></soap:Envelope>",
                            "text/xml");
        });
        // Every /pics/p<digits>.png returns the same image from the source tree, or an empty body
        // if that file cannot be read.
        server.http().Get(R"(/pics/p(\d+)\.png)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(readWholeFile(std::string(TANSU_SOURCE_DIR) + "/server/data/pics/shop01.png").value_or(""),
                            "image/png");
        });
        server.start();
        setWebURLString(server.url("/service.asmx"));
        manager().reset();
        manager().setM_currView(driver.root());
        manager().setDelegate(&recorder);
        MyHelper::setUserId("U1");
        MyHelper::setUserName("rider");
    }
    // Resetting the manager and draining the loop lets queued callbacks run while the recorder and
    // server still exist. Closing idle connections stops the next test from reusing a socket to
    // this server.
    void TearDown() override {
        manager().reset();
        setWebURLString("");
        httpCloseIdleConnections();
        driver.runUntilIdle();
    }

    ShopManager& manager() { return ShopManager::getInstance(); }
    void answer(const std::string& action, const std::string& fragment) {
        std::lock_guard lock(mutex);
        answers[action] = fragment;
    }
    // operator[] makes an action that was never requested count as 0.
    int count(const std::string& action) {
        std::lock_guard lock(mutex);
        return counts[action];
    }
    // Only the most recent request body is kept for each action.
    std::string body(const std::string& action) {
        std::lock_guard lock(mutex);
        return bodies[action];
    }
    // Sends nothing anywhere: requests fail at once.
    void goOffline() { setWebURLString("http://127.0.0.1:1/service.asmx"); }

    // The driver pumps the main loop that delivers the manager's callbacks; runUntil returns false
    // if its condition never becomes true.
    TestDriver driver;
    LocalHttpServer server;
    Recorder recorder;
    std::mutex mutex;
    std::map<std::string, std::string> answers;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> bodies;
};

// A getScript answer with code 200, a minimal script, callerID M1 and an empty scriptID. The empty
// scriptID is what lets a test check that the item takes the requested code instead.
const std::string kScript = dataset({record({{"code", "200"}, {"script", "sub main(ObjectArray args[10])\nendsub"},
                                             {"callerID", "M1"}, {"scriptID", ""}})});

} // namespace

// Each case gives the wall records, the page sizes sent to getNumSuccess, and the number and pages
// of the stored entries. A record without a page belongs to the page before it but is not counted:
// {A, -, B} gives sizes {1, 1} and pages A, A, B. A record without a picture ends reading, so {A,
// A, A-without-picture, B} gives {2}. An empty wall still reports one page of one.
TEST_F(ShopTest, WallPagesAreCountedByPageName) {
    struct Case {
        const char* what;
        std::vector<WallRecord> records;
        std::vector<int> sizes;
        size_t entries;
        std::vector<std::string> entryPages;
    };
    const Case cases[] = {
        {"A A B B B", {{"A"}, {"A"}, {"B"}, {"B"}, {"B"}}, {2, 3}, 5, {"A", "A", "B", "B", "B"}},
        {"a record without a page joins the page before, uncounted",
         {{"A"}, {"-"}, {"B"}},
         {1, 1},
         3,
         {"A", "A", "B"}},
        {"reading stops at the first record without a picture",
         {{"A"}, {"A"}, {"A", false}, {"B"}},
         {2},
         2,
         {"A", "A"}},
        {"no wall records: one page of one", {}, {1}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder makes the wait below see this case's first wall success; assignment
        // keeps the same address, so setting the delegate again points it at that same object.
        recorder = Recorder{};
        manager().setDelegate(&recorder);
        answer("getPicWall", wallOf(c.records, server.url("/pics")));
        manager().getPicWall("U1");
        ASSERT_TRUE(driver.runUntil([&] { return recorder.wallSuccesses == 1; }));
        ASSERT_EQ(recorder.sizes.size(), 1u);
        EXPECT_EQ(recorder.sizes[0], c.sizes);
        ASSERT_EQ(manager().shops().size(), c.entries);
        for (size_t i = 0; i < c.entries; ++i)
            EXPECT_EQ(manager().shops()[i].pageName, c.entryPages[i]) << i;
    }
    // body() holds only the last case's request; it must carry a screen width of 320 and the user
    // id.
    EXPECT_NE(body("getPicWall").find("<screenWidth>320</screenWidth>"), std::string::npos);
    EXPECT_NE(body("getPicWall").find("<username>U1</username>"), std::string::npos);
}

// The wall comes first so that code 00S010000001 (entry 1) has a wall entry to keep its script in.
TEST_F(ShopTest, TheSameShopTwiceSendsOneScriptRequest) {
    answer("getPicWall", wallOf({{"A"}, {"A"}}, server.url("/pics")));
    answer("getScript", kScript);
    manager().getPicWall("U1");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.wallSuccesses == 1; }));

    manager().getScriptExtrCode("U1", "00S010000001");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.scripts.size() == 1; }));
    EXPECT_EQ(recorder.scripts[0].scriptId, "00S010000001") << "an empty scriptID falls back on the code";
    EXPECT_EQ(recorder.scripts[0].callerId, "M1");
    EXPECT_NE(body("getScript").find("<extrCode>00S010000001</extrCode>"), std::string::npos);

    // No wait is needed: the cached script reaches the delegate at once, and the server still
    // counts one getScript.
    manager().getScriptExtrCode("U1", "00S010000001");
    EXPECT_EQ(recorder.scripts.size(), 2u) << "a cached script is answered at once";
    EXPECT_EQ(count("getScript"), 1);

    // A code without a wall entry is fetched every time.
    manager().getScriptExtrCode("U1", "00S019999999");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.scripts.size() == 3; }));
    manager().getScriptExtrCode("U1", "00S019999999");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.scripts.size() == 4; }));
    // One request for the wall code plus two for the code outside the wall gives 3.
    EXPECT_EQ(count("getScript"), 3);
}

// After a wall, a script answer and a search answer, the delegate has still heard of the wall only
// once, and the page count and entries are still the wall's {2, 1} and 3.
TEST_F(ShopTest, ScriptAndSearchAnswersLeaveTheShownWallAlone) {
    answer("getPicWall", wallOf({{"A"}, {"A"}, {"B"}}, server.url("/pics")));
    answer("getScript", kScript);
    answer("inquiryShop", dataset({record({{"code", "200"}, {"title", "店"}, {"extrCode", "00S010000009"}})}));
    manager().getPicWall("U1");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.wallSuccesses == 1; }));
    manager().getScriptExtrCode("U1", "00S010000002");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.scripts.size() == 1; }));
    manager().inquiryShop("店");
    ASSERT_TRUE(driver.runUntil([&] { return manager().hitsSheet() != nullptr; }));
    EXPECT_EQ(recorder.sizes, (std::vector<std::vector<int>>{{2, 1}}));
    EXPECT_EQ(manager().pageCount(), 2);
    EXPECT_EQ(manager().shops().size(), 3u);
}

// The third record has no code and no extrCode, so the sheet lists two hits plus a last button;
// the first title, which contains a comma, is shown whole.
TEST_F(ShopTest, SearchHitsOpenTheShopOfTheCodeAfterTheLastComma) {
    answer("inquiryShop",
           dataset({record({{"code", "200"}, {"title", "羊杂碎,粉汤馆"}, {"extrCode", "00S010000013"}}),
                    record({{"code", "200"}, {"title", "拉面"}, {"extrCode", "00S010000003"}}),
                    record({{"title", "没有代码的"}})}));
    answer("getScript", kScript);
    manager().inquiryShop("鼓楼(GPS号:10006)");
    ASSERT_TRUE(driver.runUntil([&] { return manager().hitsSheet() != nullptr; }));
    // The keyword goes to the server exactly as typed, with a page size of 10.
    EXPECT_NE(body("inquiryShop").find("<keyword>鼓楼(GPS号:10006)</keyword>"), std::string::npos);
    EXPECT_NE(body("inquiryShop").find("<pageSize>10</pageSize>"), std::string::npos);
    auto sheet = manager().hitsSheet();
    EXPECT_EQ(sheet->title(), "附近的商家");
    ASSERT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "羊杂碎,粉汤馆");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拉面");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");

    // Pressing the first hit asks for the script of that record's extrCode, with the stored user
    // id.
    ASSERT_TRUE(sheet->pressButtonAtIndex(0));
    ASSERT_TRUE(driver.runUntil([&] { return count("getScript") == 1; }));
    EXPECT_NE(body("getScript").find("<extrCode>00S010000013</extrCode>"), std::string::npos);
    EXPECT_NE(body("getScript").find("<userID>U1</userID>"), std::string::npos);
}

// A record with code 200 and a msg but no hit fields gives one failure alert; an unreachable
// server gives another with a different message.
TEST_F(ShopTest, SearchFailuresAreAlerts) {
    answer("inquiryShop", dataset({record({{"code", "200"}, {"msg", "没有"}})}));
    manager().inquiryShop("潜水艇");
    ASSERT_TRUE(driver.runUntil([&] { return !AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(AlertView::visibleAlerts().back()->title(), "失败");
    EXPECT_EQ(AlertView::visibleAlerts().back()->message(), "没有查询到符合条件的商家信息。");
    // The first alert is dismissed so that the second wait only succeeds on the new one.
    AlertView::visibleAlerts().back()->pressButtonAtIndex(0);

    goOffline();
    manager().inquiryShop("潜水艇");
    ASSERT_TRUE(driver.runUntil([&] { return !AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(AlertView::visibleAlerts().back()->message(), "连接服务器失败，请确认您的网络连接正常。");
}

// Offline, the wall and the script report failure to the delegate only; neither opens an alert.
TEST_F(ShopTest, WallAndScriptFailuresGoToTheDelegate) {
    goOffline();
    manager().getPicWall("U1");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.wallFailures == 1; }));
    manager().getScriptExtrCode("U1", "00S010000001");
    ASSERT_TRUE(driver.runUntil([&] { return recorder.scriptFailures == 1; }));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

// The engine's log captures each printed line. The item with a caller and code runs and prints the
// stored user id, user name and its own code; the empty optional and the item without a caller do
// not run, so the line appears once (find and rfind agree).
TEST_F(ShopTest, ScriptsRunWithTheStoredRiderAndNeedACallerAndCode) {
    std::vector<std::string> log;
    ScriptEngineOptions options;
    options.log = [&](const std::string& line) { log.push_back(line); };
    ScriptEngine::setOptions(options);
    ScriptItem item;
    item.strScript = "sub main(ObjectArray args[10])\nprintln(sys_get_userid() + \"/\" + sys_get_username() + \"/\" + "
                     "sys_get_cur_itemid())\nendsub";
    item.callerId = "M1";
    item.scriptId = "00S010000001";
    manager().goScript(item);
    manager().goScript(std::nullopt);
    ScriptItem noCaller = item;
    noCaller.callerId.reset();
    manager().goScript(noCaller);
    // The options are cleared because the log lambda refers to this test's local vector.
    ScriptEngine::setOptions({});
    std::string all;
    for (auto& line : log)
        all += line + "\n";
    EXPECT_NE(all.find("U1/rider/00S010000001"), std::string::npos) << all;
    EXPECT_EQ(all.find("U1/rider/00S010000001"), all.rfind("U1/rider/00S010000001")) << "ran once: " << all;
}

// Ten entries on three pages: A with 2, B with 7 and C with 1. Page B's content is 480 high, four
// rows of 120, and the single page of three in the next test is 240. Button 2 is the first on page
// B at (25, 9); button 5 is page B's fourth, row 1 column 1, so x is 155 and y is 9 + 120 = 129.
// Each button's tag is its entry's index in the whole wall.
TEST_F(ShopTest, HotPageLaysOutPagesAndLoadsPicturesOfThePageComingToRest) {
    // Page A of 2, page B of 7 (four rows), one page C of 1.
    std::vector<WallRecord> records{{"A"}, {"A"}};
    for (int i = 0; i < 7; ++i)
        records.push_back({"B"});
    records.push_back({"C"});
    answer("getPicWall", wallOf(records, server.url("/pics")));
    answer("getScript", kScript);
    SubHomeHot hot(3);
    driver.root()->addSubview(hot.view());
    // Adding the view to the window is what starts the wall request; the wait ends once all ten
    // buttons exist.
    ASSERT_TRUE(driver.runUntil([&] { return hot.buttons().size() == 10; }));
    EXPECT_EQ(hot.outerView()->contentSize(), (Size{3 * 310, 275}));
    EXPECT_FALSE(hot.pageControl()->isHidden());
    EXPECT_EQ(hot.pageControl()->numberOfPages(), 3);
    ASSERT_EQ(hot.pages().size(), 3u);
    EXPECT_EQ(hot.pages()[1]->frame(), (Rect{310, 0, 310, 275}));
    EXPECT_EQ(hot.pages()[1]->contentSize(), (Size{310, 480}));
    EXPECT_EQ(hot.buttons()[2]->frame(), (Rect{25, 9, 123, 112}));
    EXPECT_EQ(hot.buttons()[5]->frame(), (Rect{155, 129, 123, 112}));
    EXPECT_EQ(hot.buttons()[5]->tag(), 5);

    // The first page's captions show at once; its pictures once downloaded.
    EXPECT_EQ(hot.captions()[0]->text(), "店0");
    // Only the first page is filled at first: caption 0 shows and caption 2, on page B, stays
    // hidden.
    EXPECT_FALSE(hot.captions()[0]->isHidden());
    EXPECT_TRUE(hot.captions()[2]->isHidden());
    EXPECT_TRUE(driver.runUntil([&] { return !hot.buttons()[1]->imageForState(ControlState::Normal).isNull(); }))
        << "a picture shows as soon as it has downloaded";
    EXPECT_TRUE(hot.buttons()[2]->imageForState(ControlState::Normal).isNull()) << "page B is not loaded yet";

    // Page B comes to rest: its first six entries (2..7) load, not the seventh.
    hot.showPage(1);
    EXPECT_EQ(hot.pageControl()->currentPage(), 1);
    EXPECT_EQ(hot.captions()[7]->text(), "店7");
    EXPECT_TRUE(hot.captions()[8]->text().empty());
    // Scrolled to the bottom (y 205): k from ((205-137)/120)*2+4 = 4 while below 2+((205+250)/120)*2+2 = 10.
    hot.pages()[1]->setContentOffset(Point{0, 205});
    // Page C's first entry is 9, beyond what page B loads, so its caption stays empty.
    hot.pageCameToRest(1);
    EXPECT_EQ(hot.captions()[8]->text(), "店8");
    EXPECT_TRUE(hot.captions()[9]->text().empty()) << "page C is not loaded from page B";

    // Pressing a picture twice fetches one script.
    hot.showPage(0);
    ASSERT_TRUE(driver.tap(*hot.buttons()[0]));
    ASSERT_TRUE(driver.runUntil([&] { return count("getScript") == 1; }));
    ASSERT_TRUE(driver.runUntil([&] { return manager().shops()[0].scriptItem.has_value(); }));
    ASSERT_TRUE(driver.tap(*hot.buttons()[0]));
    driver.runUntilIdle();
    EXPECT_EQ(count("getScript"), 1);
    // The view is removed so the driver's root does not keep a view whose owner is about to be
    // destroyed.
    hot.view()->removeFromSuperview();
}

// Offline, the hot page offers a cancel and a retry button. Retrying after the server is back
// loads three entries on one page, which hides the page indicator and gives a content height of
// 240, two rows.
TEST_F(ShopTest, HotPageWithOnePageHidesTheIndicatorAndOffersARetry) {
    goOffline();
    SubHomeHot hot(3);
    driver.root()->addSubview(hot.view());
    ASSERT_TRUE(driver.runUntil([&] { return !AlertView::visibleAlerts().empty(); }));
    auto alert = AlertView::visibleAlerts().back();
    EXPECT_EQ(alert->message(), "获取优惠信息失败，是否重试？");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "重试");

    setWebURLString(server.url("/service.asmx"));
    answer("getPicWall", wallOf({{"A"}, {"A"}, {"A"}}, server.url("/pics")));
    ASSERT_TRUE(alert->pressButtonAtIndex(1));
    ASSERT_TRUE(driver.runUntil([&] { return hot.buttons().size() == 3; }));
    EXPECT_TRUE(hot.pageControl()->isHidden());
    EXPECT_EQ(hot.pages()[0]->contentSize(), (Size{310, 240}));
    hot.view()->removeFromSuperview();
}

// Logged out, the list shows a single message row 40 high whatever data is given. Logged in, each
// row shows an item's first field as its title and its third as detail; tapping a row opens a
// three-button sheet whose first button asks for the script of that row's code.
TEST_F(ShopTest, FavouriteShopsNeedALoginAndViewRunsTheShop) {
    UserManager::getInstance().setLoginSucceeded(false);
    SubFavorityShop page;
    page.reloadData({{"鼓楼手抓羊肉", "00S010000001", "2026-12-01 12:00:00", "美食"}});
    ASSERT_EQ(page.tableView()->numberOfRows(), 1);
    EXPECT_EQ(page.tableView()->cellForRow(0)->textLabel()->text(), "您尚未登录，无法查看收藏夹。");
    EXPECT_EQ(page.tableView()->rowHeight(), 40);

    UserManager::getInstance().setLoginSucceeded(true);
    page.reloadData({{"鼓楼手抓羊肉", "00S010000001", "2026-12-01 12:00:00", "美食"},
                     {"宝湖鱼庄", "00S010000004", "2026-12-03 18:30:00", "美食"}});
    driver.root()->addSubview(page.view());
    ASSERT_EQ(page.tableView()->numberOfRows(), 2);
    EXPECT_EQ(page.tableView()->cellForRow(1)->textLabel()->text(), "宝湖鱼庄");
    EXPECT_EQ(page.tableView()->cellForRow(1)->detailTextLabel()->text(), "2026-12-03 18:30:00");
    ASSERT_TRUE(driver.tapRow(*page.tableView(), 1));
    auto sheet = page.rowSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "宝湖鱼庄");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "查看");
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "删除");
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
    answer("getScript", kScript);
    ASSERT_TRUE(sheet->pressButtonAtIndex(0));
    ASSERT_TRUE(driver.runUntil([&] { return count("getScript") == 1; }));
    EXPECT_NE(body("getScript").find("<extrCode>00S010000004</extrCode>"), std::string::npos);
    // UserManager is a singleton, so the login flag is put back for later tests.
    UserManager::getInstance().setLoginSucceeded(false);
    page.view()->removeFromSuperview();
}

// Scanning and the station-code menu, in the running client against the demo back end.
class ScanTest : public AppFixture {
protected:
    // The shop manager singleton is reset around the running client so earlier requests and sheets
    // do not show up here.
    void SetUp() override {
        AppFixture::SetUp();
        ShopManager::getInstance().reset();
    }
    void TearDown() override {
        ShopManager::getInstance().reset();
        AppFixture::TearDown();
    }
    // ASSERT_TRUE inside this helper only returns from the helper, not from the calling test.
    void scanText(const std::string& text) {
        root().buttonScanClick();
        ASSERT_TRUE(root().scanner());
        root().scannerDidReadResult(*root().scanner(), text);
    }
    // EXPECT_TRUE is used because ASSERT macros need a function returning void; the menu may still
    // be null, so callers assert on it.
    std::shared_ptr<ActionSheet> waitForStationMenu() {
        EXPECT_TRUE(driver.runUntil([] { return CommonHelper::getInstance().stationMenu() &&
                                                CommonHelper::getInstance().stationMenu()->isVisible(); }));
        return CommonHelper::getInstance().stationMenu();
    }
};

TEST_F(ScanTest, ScannedTextsByLengthAndKind) {
    launch();
    struct Case {
        std::string text;
        std::string outcome; // "shop", "station", "unknown"
    };
    const Case cases[] = {
        {"http://t.cn/q/00S010000001", "shop"},   // 26 characters
        {"https://xy.cn/00S010000003", "shop"},   // another address of the same length
        {"http://t.cn/q/00S001010006", "station"},
        {"http://t.cn/q00S010000001", "unknown"}, // 25 characters
        {"http://t.cn/q/00X010000001", "unknown"},
        {"http://t.cn/q/二维码二维码二维码二维码", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the menu makes the wait see this case's menu, not one left by an earlier case.
        CommonHelper::getInstance().stationMenu().reset();
        const int before = ShopManager::getInstance().requestsSent();
        scanText(c.text);
        // The scanner closes whatever was read.
        EXPECT_FALSE(root().scanner()->isPresented());
        if (c.outcome == "shop") {
            EXPECT_EQ(ShopManager::getInstance().requestsSent(), before + 1);
            EXPECT_EQ(ShopManager::getInstance().requestKind(), ShopManager::kRequestScript);
        } else if (c.outcome == "station") {
            auto menu = waitForStationMenu();
            ASSERT_TRUE(menu);
            menu->pressButtonAtIndex(menu->cancelButtonIndex());
        } else {
            ASSERT_FALSE(AlertView::visibleAlerts().empty());
            EXPECT_EQ(AlertView::visibleAlerts().back()->message(), "抱歉，您扫描的的二维码无法被识别。");
            AlertView::visibleAlerts().back()->pressButtonAtIndex(0);
        }
        // Pending work is drained so it cannot run into the next case.
        driver.runUntilIdle();
    }
}

// The station menu has eight buttons: the stop's alias, then seven fixed titles ending with
// cancel.
TEST_F(ScanTest, AStationCodeOffersItsMenuAndTheMenuFillsTheInquirePages) {
    launch();
    scanText("http://t.cn/q/00S001010006");
    auto menu = waitForStationMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "鼓楼(GPS号:10006)");
    ASSERT_EQ(menu->numberOfButtons(), 8);
    EXPECT_FALSE(menu->buttonTitleAtIndex(0).empty()) << "the stop's alias comes first";
    const std::vector<std::string> rest{"周边吃喝玩乐", "设为起点", "设为终点", "车辆位置",
                                        "站点查询", "添加到收藏夹", "取消"};
    for (size_t i = 0; i < rest.size(); ++i)
        EXPECT_EQ(menu->buttonTitleAtIndex(static_cast<int>(i + 1)), rest[i]);

    menu->pressButtonAtIndex(menu->cancelButtonIndex());

    // Each menu row puts the whole title into its page and shows that page.
    auto& inquire = *app->m_viewTabInquire;
    // index is the menu button, field reads the text field it fills, and page is the inquire tab's
    // page that must be shown.
    struct Row {
        int index;
        std::function<std::string()> field;
        int page; // the tab's page index
    };
    const Row rows[] = {
        {2, [&] { return inquire.subTransfer()->beginField().text(); }, 2},
        {3, [&] { return inquire.subTransfer()->endField().text(); }, 2},
        {4, [&] { return inquire.subLocation()->stationField().text(); }, 1},
        {5, [&] { return inquire.subBusline()->lineField().text(); }, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        // Going home first makes each row switch the shown view to the inquire tab.
        root().buttonHomeClick();
        scanText("http://t.cn/q/00S001010006");
        menu = waitForStationMenu();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(menu->pressButtonAtIndex(row.index));
        EXPECT_EQ(root().currentView(), inquire.view());
        EXPECT_EQ(row.field(), "鼓楼(GPS号:10006)");
        EXPECT_EQ(inquire.currentIndex(), row.page);
    }

    // "周边吃喝玩乐" asks for the shops around the station.
    scanText("http://t.cn/q/00S001010006");
    menu = waitForStationMenu();
    ASSERT_TRUE(menu->pressButtonAtIndex(1));
    ASSERT_TRUE(driver.runUntil([] { return ShopManager::getInstance().hitsSheet() != nullptr; }));
    EXPECT_FALSE(ShopManager::getInstance().inquiryHits().empty());
}

// A station code the back end does not know gives an error alert with the format message.
TEST_F(ScanTest, UnknownStationCodesAndALostServerAreAlerts) {
    launch();
    scanText("http://t.cn/q/00S001999999");
    ASSERT_TRUE(driver.runUntil([] { return !AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(AlertView::visibleAlerts().back()->title(), "错误");
    EXPECT_EQ(AlertView::visibleAlerts().back()->message(), "抱歉，您扫描的的二维码数据格式不合法。");
    AlertView::visibleAlerts().back()->pressButtonAtIndex(0);

    // With the server unreachable, the wait skips the dismissed error alert and ends on the new
    // failure alert.
    setWebURLString("http://127.0.0.1:1/service.asmx");
    scanText("http://t.cn/q/00S001010006");
    ASSERT_TRUE(driver.runUntil([] {
        auto alerts = AlertView::visibleAlerts();
        return !alerts.empty() && alerts.back()->title() != "错误";
    }));
    EXPECT_EQ(AlertView::visibleAlerts().back()->title(), "失败");
    EXPECT_EQ(AlertView::visibleAlerts().back()->message(), "无法连接到服务器，查询失败。");
}

// Both the file decoder and the scanner's image reading give the same text and menu as the typed
// code.
TEST_F(ScanTest, QrImagesOfTheDemoCityAreReadFromFiles) {
    launch();
    const std::string dir = std::string(TANSU_SOURCE_DIR) + "/server/data/qrcodes/";
    EXPECT_EQ(ScannerView::decodeQrCode(dir + "00S010000013.png"), "http://t.cn/q/00S010000013");
    root().buttonScanClick();
    ASSERT_TRUE(root().scanner()->scanImageFile(dir + "00S001010006.png"));
    auto menu = waitForStationMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "鼓楼(GPS号:10006)");
}

// The demo account's list holds four favourites; deleting the first row's entry leaves three, none
// with its title.
TEST_F(ScanTest, DeletingAFavouriteShopRemovesItOnTheServer) {
    launch();
    // The anonymous id of the first start arrives first; the account replaces it.
    ASSERT_TRUE(driver.runUntil([] { return !MyHelper::getUserId().value_or("").empty(); }));
    MyHelper::setUserId("demo");
    MyHelper::setUserPass("123456");
    UserManager::getInstance().setLoginSucceeded(true);
    auto& favourites = FavoriteManager::getInstance();
    favourites.getFavoriteList();
    ASSERT_TRUE(driver.runUntil([&] { return favourites.getFavoriteCount() == 4; }));

    SubFavorityShop page;
    page.reloadData({*favourites.getFavoriteItem(0)});
    driver.root()->addSubview(page.view());
    const std::string removed = favourites.getFavoriteItem(0)->strTitle;
    ASSERT_TRUE(driver.tapRow(*page.tableView(), 0));
    ASSERT_TRUE(page.rowSheet()->pressButtonAtIndex(1)); // "删除"
    ASSERT_TRUE(driver.runUntil([&] { return favourites.getFavoriteCount() == 3; }));
    for (size_t i = 0; i < favourites.getFavoriteCount(); ++i)
        EXPECT_NE(favourites.getFavoriteItem(i)->strTitle, removed);

    // Logged out on the server's side (a wrong password): an alert says why.
    MyHelper::setUserPass("wrong");
    ASSERT_TRUE(driver.tapRow(*page.tableView(), 0));
    ASSERT_TRUE(page.rowSheet()->pressButtonAtIndex(1));
    ASSERT_TRUE(driver.runUntil([] { return !AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(AlertView::visibleAlerts().back()->title(), "删除失败");
    EXPECT_FALSE(AlertView::visibleAlerts().back()->message().empty());
    // Logging out both here and in FavoriteManager leaves no account state for later tests.
    UserManager::getInstance().setLoginSucceeded(false);
    favourites.userDidLogout();
    page.view()->removeFromSuperview();
}

// The shop name page opens with its field focused. An empty name sends no request; a name opens
// the hits sheet, ends editing and leaves the page open.
TEST_F(ScanTest, TheShopNameQueryPageListsMatchingShops) {
    launch();
    root().buttonMoreClick();
    ASSERT_TRUE(driver.tapText("商家查询"));
    auto page = std::dynamic_pointer_cast<TextField>(driver.findByText("请输入商家名称或关键字"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isFirstResponder()) << "the page opens with the name field focused";
    // The page's "查询" in its bar, not the bottom button of the same name.
    std::shared_ptr<View> query;
    // Two views carry the same text, so the bar's button is picked out by its frame.
    for (auto& view : driver.findAllByText("查询"))
        if (view->frame() == Rect{258, 7, 56, 30})
            query = view;
    ASSERT_TRUE(query);

    const int before = ShopManager::getInstance().requestsSent();
    ASSERT_TRUE(driver.tap(*query));
    EXPECT_EQ(ShopManager::getInstance().requestsSent(), before) << "an empty name asks nothing";

    page->setText("拉面");
    ASSERT_TRUE(driver.tap(*query));
    ASSERT_TRUE(driver.runUntil([] { return ShopManager::getInstance().hitsSheet() != nullptr; }));
    auto sheet = ShopManager::getInstance().hitsSheet();
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "火车站兰州拉面");
    EXPECT_FALSE(page->isFirstResponder());
    EXPECT_TRUE(driver.findByText("商家名称")) << "the page stays open";
}

// Tapping the scan button ends editing in the field before the scanner is presented; cancel
// dismisses it.
TEST_F(ScanTest, OpeningTheScannerEndsEditing) {
    launch();
    auto& field = app->m_viewTabInquire->subLocation()->lineField();
    ASSERT_TRUE(driver.tap(field));
    ASSERT_TRUE(field.isEditing());
    ASSERT_TRUE(driver.tapText("扫描"));
    EXPECT_FALSE(field.isEditing());
    ASSERT_TRUE(root().scanner());
    EXPECT_TRUE(root().scanner()->isPresented());
    root().scanner()->cancel();
    EXPECT_FALSE(root().scanner()->isPresented());
}
