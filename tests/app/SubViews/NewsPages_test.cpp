// The notice lists of the Home tab: the three feeds with their caches, the
// status rule, the key-field walk, pull to refresh, answers that come back in
// the other order, and the reading page with its rules for server HTML.
#include "DetailViews/ShowNewsViewController.h"
#include "Helper/Common/AppConfig.h"
#include "Helper/News/NewsManager.h"
#include "Helper/WebService/WebURL.h"
#include "SubViews/SubHomeBus.h"
#include "SubViews/SubHomeLost.h"
#include "SubViews/SubHomeSystem.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/SystemUrl.h"
#include "platform/TextFile.h"
#include "platform/support/LocalHttpServer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CDRefreshView.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

using namespace platform;
using namespace platform::ui;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Values go in unescaped, so callers pass text that is already escaped, as busFeed does for its
// HTML content.
std::string record(const Fields& fields) {
    std::string text = "<Table>";
    for (auto& [name, value] : fields)
        text += "<" + name + ">" + value + "</" + name + ">";
    return text + "</Table>";
}

std::string dataset(const std::vector<std::string>& records) {
    std::string text = "<NewDataSet>";
    for (auto& r : records)
        text += r;
    return text + "</NewDataSet>";
}

// A traffic answer whose first record carries the status and the first notice.
std::string busFeed(const std::vector<std::string>& titles,
                    const Fields& status = {{"code", "200"}, {"msg", "成功"}}) {
    std::vector<std::string> records;
    for (size_t i = 0; i < titles.size(); ++i) {
        Fields fields = i == 0 ? status : Fields{};
        // The index i gives day i + 1 in infoTime, which the first test checks on row 1.
        fields.insert(fields.end(), {{"infoTitle", titles[i]},
                                     {"infoTime", "2026-12-0" + std::to_string(i + 1) + " 08:00:00"},
                                     {"infoContent", "&lt;p&gt;" + titles[i] + "&lt;/p&gt;"}});
        records.push_back(record(fields));
    }
    // With no titles the answer is a single status-only record: a successful feed with no notices.
    if (titles.empty())
        records.push_back(record(status));
    return dataset(records);
}

// Uses the lost-and-found field names (title, pubDate, content). Unlike busFeed, no status record
// is added when the title list is empty.
std::string lostFeed(const std::vector<std::string>& titles) {
    std::vector<std::string> records;
    for (size_t i = 0; i < titles.size(); ++i) {
        Fields fields = i == 0 ? Fields{{"code", "200"}, {"msg", "成功"}} : Fields{};
        fields.insert(fields.end(), {{"title", titles[i]},
                                     {"pubDate", "2026-11-2" + std::to_string(i) + " 19:00:00"},
                                     {"content", "x"}});
        records.push_back(record(fields));
    }
    return dataset(records);
}

// Reads every row, so an empty list shows up as the single placeholder row.
std::vector<std::string> shownRows(TableView& table) {
    std::vector<std::string> rows;
    for (int i = 0; i < table.numberOfRows(); ++i)
        rows.push_back(table.cellForRow(i)->textLabel()->text());
    return rows;
}

// A back end whose answers the test writes, can hold until released, and counts.
class NewsTest : public testing::Test {
protected:
    void SetUp() override {
        // Deletes every feed's cache file before the server starts, so no test sees a cache left
        // by an earlier one.
        for (auto feed : {NewsManager::kFeedBus, NewsManager::kFeedLost, NewsManager::kFeedSystem})
            std::filesystem::remove(NewsManager::cacheFilePath(feed));
        server.http().Post("/service.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            auto action = req.get_header_value("SOAPAction");
            // The action is the text after the last '/', with a trailing quote removed: a header
            // ending in /getLostAndFound" gives getLostAndFound.
            action = action.substr(action.rfind('/') + 1);
            if (!action.empty() && action.back() == '"')
                action.pop_back();
            std::unique_lock lock(mutex);
            // Counted and recorded before any hold, so a test can see that a request arrived while
            // its answer is still held back.
            ++counts[action];
            bodies[action] = req.body;
            // The handler thread blocks until its action is released. wait gives up the mutex, so
            // answer, hold and release still work from the test thread.
            released.wait(lock, [&] { return !held.count(action); });
            // The kServerFault marker makes the server answer status 500 with an HTML body instead
            // of a SOAP envelope.
            if (answers[action] == kServerFault) {
                res.status = 500;
                res.set_content("<html>服务器错误</html>", "text/html");
                return;
            }
            // The fragment is wrapped in a SOAP envelope. An action that was never given an answer
            // gets "" from map::operator[].
            res.set_content("<soap:Envelope><soap:Body><xResponse><xResult>" + answers[action] +
                                "</xResult></xResponse></soap:Body></soap:Envelope>",
                            "text/xml");
        });
        server.start();
        setWebURLString(server.url("/service.asmx"));
        NewsManager::getInstance().reset();
        // Repeats the reset for every test and gives the manager the driver's root as its current
        // view.
        NewsManager::getInstance().setM_currView(driver.root());
    }
    void TearDown() override {
        // Released first, so no server thread is left waiting on the condition variable while the
        // test ends.
        releaseAll();
        NewsManager::getInstance().reset();
        setWebURLString("");
        httpCloseIdleConnections();
        driver.runUntilIdle();
    }

    void answer(const std::string& action, const std::string& fragment) {
        // The lock is needed because the handler runs on server threads while the test reads and
        // writes these maps.
        std::lock_guard lock(mutex);
        answers[action] = fragment;
    }
    int count(const std::string& action) {
        std::lock_guard lock(mutex);
        return counts[action];
    }
    std::string body(const std::string& action) {
        std::lock_guard lock(mutex);
        return bodies[action];
    }
    void hold(const std::string& action) {
        std::lock_guard lock(mutex);
        held.insert(action);
    }
    void release(const std::string& action) {
        {
            std::lock_guard lock(mutex);
            held.erase(action);
        }
        // Notified outside the lock. notify_all wakes every held handler, and each one checks
        // again whether its own action is still held.
        released.notify_all();
    }
    void releaseAll() {
        {
            std::lock_guard lock(mutex);
            held.clear();
        }
        released.notify_all();
    }
    // Shows a page as the Home tab does; loading it asks for its feed.
    template <typename Page> std::unique_ptr<Page> open() {
        auto page = std::make_unique<Page>();
        auto view = page->view();
        view->setFrame(Rect{5, 85, 310, 245});
        driver.root()->addSubview(view);
        return page;
    }
    // Waits until every request out has been answered or has failed.
    void settle() {
        // Fails the test if requests are still outstanding when the driver's run limit is reached.
        ASSERT_TRUE(driver.runUntil([] { return NewsManager::getInstance().outstandingRequests() == 0; }));
        driver.runUntilIdle();
    }
    // Sends nothing anywhere: requests fail at once.
    void goOffline() { setWebURLString("http://127.0.0.1:1/service.asmx"); }

    // Used as a marker, never as a real fragment, so it cannot clash with an answer a test writes.
    static constexpr const char* kServerFault = "<fault>";
    TestDriver driver;
    LocalHttpServer server;
    std::mutex mutex;
    std::condition_variable released;
    std::set<std::string> held;
    std::map<std::string, std::string> answers;
    std::map<std::string, int> counts;
    std::map<std::string, std::string> bodies;
};

} // namespace

TEST_F(NewsTest, FirstAnswerIsCachedAndLaterPagesFillFromTheCacheWithoutARequest) {
    const std::string fragment = busFeed({"改道通告", "冬季时刻"});
    answer("getBusAnnouncement", fragment);
    auto page = open<SubHomeBus>();
    // Until the answer arrives the table shows one placeholder row.
    EXPECT_EQ(shownRows(page->table()), std::vector<std::string>{NewsListPage::kEmptyRow})
        << "before the answer";
    ASSERT_TRUE(driver.runUntil([&] { return page->table().numberOfRows() == 2; }));
    EXPECT_EQ(shownRows(page->table()), (std::vector<std::string>{"改道通告", "冬季时刻"}));
    EXPECT_EQ(page->table().cellForRow(1)->detailTextLabel()->text(), "2026-12-02 08:00:00");
    EXPECT_EQ(page->table().cellForRow(0)->textLabel()->font(), Font::named("Arial", 17));
    EXPECT_EQ(page->table().rectForRow(1).height, 50);
    // The cache file holds the fragment exactly as it arrived, without the SOAP envelope.
    EXPECT_EQ(readTextFile(temporaryDirectory() + "bus_announcement.txt"), fragment);
    const std::string sent = body("getBusAnnouncement");
    // The first page of the feed is asked for with a page size of 11.
    EXPECT_NE(sent.find("<pageIndex>1</pageIndex>"), std::string::npos) << sent;
    EXPECT_NE(sent.find("<pageSize>11</pageSize>"), std::string::npos) << sent;

    // A later run: the lists are empty again, the temporary folder is not.
    page.reset();
    // reset empties the in-memory lists but leaves the cache file, which imitates a later run of
    // the app.
    NewsManager::getInstance().reset();
    // A changed answer that would show up on the page if the server were asked again.
    answer("getBusAnnouncement", busFeed({"不该出现"}));
    auto again = open<SubHomeBus>();
    EXPECT_EQ(shownRows(again->table()), (std::vector<std::string>{"改道通告", "冬季时刻"}));
    driver.runUntilIdle();
    // Still one request in total, and none sent since the reset: the second page was filled from
    // the cache alone.
    EXPECT_EQ(count("getBusAnnouncement"), 1);
    EXPECT_EQ(NewsManager::getInstance().requestsSent(), 0);
}

TEST_F(NewsTest, UnusableAnswersAndNoAnswerLeaveListCacheAndPageAsTheyWere) {
    const std::string good = lostFeed({"拾到钱包", "寻找书包"});
    answer("getLostAndFound", good);
    auto page = open<SubHomeLost>();
    ASSERT_TRUE(driver.runUntil([&] { return page->table().numberOfRows() == 2; }));
    const auto rows = shownRows(page->table());
    const std::string cache = NewsManager::cacheFilePath(NewsManager::kFeedLost);

    struct Case {
        const char* what;
        // An empty fragment stands for "no answer": that case goes offline instead of setting an
        // answer.
        std::string fragment; // empty: no answer at all
    };
    const Case cases[] = {
        {"status 500", dataset({record({{"code", "500"}, {"msg", "失败"}, {"title", "新的"}})})},
        {"status 200 without msg", dataset({record({{"code", "200"}, {"title", "新的"}})})},
        {"msg without code", dataset({record({{"msg", "成功"}, {"title", "新的"}})})},
        {"a fragment that does not parse", "<NewDataSet><Table>"},
        {"an answer without a fragment", kServerFault},
        {"no answer", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Points back at the local server in every case, because goOffline's address would
        // otherwise carry over to the later cases.
        setWebURLString(server.url("/service.asmx"));
        if (c.fragment.empty())
            goOffline();
        else
            answer("getLostAndFound", c.fragment);
        auto& manager = NewsManager::getInstance();
        const int before = manager.requestsSent();
        // A 90-point pull goes past the refresh threshold, which the pull test puts above 65
        // points.
        driver.drag(page->table(), 0, 90);
        // Waits for exactly one more request and for none to be outstanding, so a failed request
        // also ends the wait.
        ASSERT_TRUE(driver.runUntil(
            [&] { return manager.requestsSent() == before + 1 && manager.outstandingRequests() == 0; }));
        driver.runUntilIdle();
        // The list, the count, the cache and the page all keep what the good answer gave.
        EXPECT_EQ(shownRows(page->table()), rows);
        EXPECT_EQ(NewsManager::getInstance().getLostCount(), 2u);
        EXPECT_EQ(readTextFile(cache), good);
        EXPECT_EQ(page->newsView(), nullptr);
    }
}

TEST_F(NewsTest, KeyFieldWalkStopsAtTheFirstRecordWithoutItAndAnEmptyListIsStillCached) {
    struct Case {
        const char* what;
        std::string fragment;
        std::vector<std::string> rows;
    };
    // The walk stops at the first record without infoTitle: in the second case the third record's
    // title is dropped because the second record has none.
    const Case cases[] = {
        {"every record has a title", busFeed({"一", "二", "三"}), {"一", "二", "三"}},
        {"a record without the key field drops the rest",
         dataset({record({{"code", "200"}, {"msg", "成功"}, {"infoTitle", "一"}}),
                  record({{"infoTime", "x"}}), record({{"infoTitle", "三"}})}),
         {"一"}},
        {"200 without the key field in the first record",
         dataset({record({{"code", "200"}, {"msg", "暂无信息"}}), record({{"infoTitle", "二"}})}),
         {NewsListPage::kEmptyRow}},
        {"lost-and-found's key field does not count in this feed",
         lostFeed({"钱包"}),
         {NewsListPage::kEmptyRow}},
    };
    auto page = open<SubHomeBus>();
    // Lets the request made on opening finish first; no answer was set, so it gets an empty
    // fragment.
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answer("getBusAnnouncement", c.fragment);
        const int before = count("getBusAnnouncement");
        driver.drag(page->table(), 0, 90);
        settle();
        EXPECT_EQ(count("getBusAnnouncement"), before + 1);
        EXPECT_EQ(readTextFile(NewsManager::cacheFilePath(NewsManager::kFeedBus)), c.fragment);
        EXPECT_EQ(shownRows(page->table()), c.rows);
        if (c.rows.front() == NewsListPage::kEmptyRow) {
            EXPECT_EQ(page->table().cellForRow(0)->detailTextLabel()->text(), "");
        }
    }
    // The placeholder row opens nothing.
    ASSERT_TRUE(driver.tapRow(page->table(), 0));
    EXPECT_EQ(page->newsView(), nullptr);
    EXPECT_FALSE(page->table().isHidden());
}

TEST_F(NewsTest, OnlyAPullFurtherThanTheHeaderAsksTheServerAgain) {
    answer("getSystemAnnouncement", busFeed({"上线"}));
    auto page = open<SubHomeSystem>();
    ASSERT_TRUE(driver.runUntil([&] { return NewsManager::getInstance().getSystemCount() == 1; }));
    driver.runUntilIdle();
    // A pull of exactly 65 points does not refresh; the drag below shows that 66 does.
    driver.drag(page->table(), 0, 65);
    driver.runUntilIdle();
    EXPECT_EQ(NewsManager::getInstance().requestsSent(), 1) << "65 points is not past the header";
    // Held at 66 points the header already shows the ready state and its title, but the request
    // goes out only on release.
    driver.dragWithoutRelease(page->table(), 0, 66);
    EXPECT_EQ(page->refreshView().refreshState(), CDRefreshView::Ready);
    EXPECT_EQ(page->refreshView().titleLabel()->text(), "松开即可刷新");
    // Changed before the release, so the refreshed list shows two rows.
    answer("getSystemAnnouncement", busFeed({"上线", "维护"}));
    driver.release(page->table());
    ASSERT_TRUE(driver.runUntil([&] { return page->table().numberOfRows() == 2; }));
    EXPECT_EQ(NewsManager::getInstance().requestsSent(), 2);
}

TEST_F(NewsTest, TwoFeedsAnsweredInTheReverseOrderEachLandOnTheirOwnPage) {
    // Both answers are held, so both requests are in flight before either is answered.
    hold("getBusAnnouncement");
    hold("getLostAndFound");
    answer("getBusAnnouncement", busFeed({"改道", "时刻", "新线"}));
    answer("getLostAndFound", lostFeed({"钱包"}));
    auto bus = open<SubHomeBus>();
    auto lost = open<SubHomeLost>(); // asks second: the manager's delegate now
    ASSERT_TRUE(
        driver.runUntil([&] { return count("getBusAnnouncement") == 1 && count("getLostAndFound") == 1; }));

    // Released in the opposite order to the asking; the lost page still gets its row although the
    // bus page asked first.
    release("getLostAndFound");
    ASSERT_TRUE(driver.runUntil(
        [&] { return lost->table().numberOfRows() == 1 && NewsManager::getInstance().getLostCount() == 1; }));
    release("getBusAnnouncement");
    ASSERT_TRUE(driver.runUntil([&] { return bus->table().numberOfRows() == 3; }));
    driver.runUntilIdle();

    EXPECT_EQ(shownRows(bus->table()), (std::vector<std::string>{"改道", "时刻", "新线"}));
    EXPECT_EQ(shownRows(lost->table()), std::vector<std::string>{"钱包"});
    EXPECT_EQ(NewsManager::getInstance().getBusCount(), 3u);
    EXPECT_EQ(NewsManager::getInstance().getLostCount(), 1u);
    // The system feed was never asked for, so its count stays 0.
    EXPECT_EQ(NewsManager::getInstance().getSystemCount(), 0u);
    EXPECT_EQ(readTextFile(NewsManager::cacheFilePath(NewsManager::kFeedBus)),
              busFeed({"改道", "时刻", "新线"}));
    EXPECT_EQ(readTextFile(NewsManager::cacheFilePath(NewsManager::kFeedLost)), lostFeed({"钱包"}));
}

TEST_F(NewsTest, ACorruptCacheFileReadsAsAbsent) {
    const std::string good = busFeed({"服务器上的"});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Three kinds of bad cache. Each must read as no cache at all: the page waits for the server
    // and shows its answer instead.
    const Case cases[] = {
        {"not UTF-8", "<NewDataSet><Table><code>200</code><msg>\xff\xfe</msg></Table></NewDataSet>"},
        {"cut off in the middle", good.substr(0, good.size() / 2)},
        {"not XML", "garbage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Repeats SetUp's reset and view assignment, so every case starts with empty lists.
        NewsManager::getInstance().reset();
        NewsManager::getInstance().setM_currView(driver.root());
        // The bad bytes are in place before the page opens and reads the cache.
        ASSERT_TRUE(writeFileAtomically(NewsManager::cacheFilePath(NewsManager::kFeedBus), c.bytes));
        answer("getBusAnnouncement", good);
        auto page = open<SubHomeBus>();
        ASSERT_TRUE(driver.runUntil([&] {
            return page->table().numberOfRows() == 1 && NewsManager::getInstance().getBusCount() == 1;
        }));
        EXPECT_EQ(shownRows(page->table()), std::vector<std::string>{"服务器上的"});
        // Exactly one request: the bad cache did not count as a hit.
        EXPECT_EQ(NewsManager::getInstance().requestsSent(), 1);
        // The bad file is replaced with the good answer. The check waits, since the write may come
        // after the rows are shown.
        ASSERT_TRUE(driver.runUntil(
            [&] { return readTextFile(NewsManager::cacheFilePath(NewsManager::kFeedBus)) == good; }));
        // Takes the view off the root before the next case opens a new page; the page itself is
        // destroyed at the end of the iteration.
        page->view()->removeFromSuperview();
    }
}

TEST_F(NewsTest, ANoticeOpensWhereTheListWasAndBackShowsTheListAgain) {
    answer("getBusAnnouncement", busFeed({"改道", "时刻"}));
    auto page = open<SubHomeBus>();
    ASSERT_TRUE(driver.runUntil([&] { return page->table().numberOfRows() == 2; }));
    ASSERT_TRUE(driver.tapRow(page->table(), 1));
    auto* reading = page->newsView();
    ASSERT_NE(reading, nullptr);
    EXPECT_TRUE(page->table().isHidden());
    // The reading page takes exactly the frame of the list it hides.
    EXPECT_EQ(reading->view()->frame(), page->table().frame());
    EXPECT_EQ(reading->titleLabel().text(), "时刻");
    // busFeed's escaped &lt;p&gt;时刻&lt;/p&gt; arrives as <p>时刻</p>, whose plain text is just the
    // title.
    EXPECT_EQ(reading->webView().plainText(), "时刻");
    EXPECT_EQ(reading->view()->backgroundColor(), Color::clear());
    EXPECT_EQ(reading->webView().backgroundColor(), Color::clear());
    // Back hides the reading page and shows the list again.
    ASSERT_TRUE(driver.tap(reading->backButton()));
    EXPECT_FALSE(page->table().isHidden());
    EXPECT_FALSE(reading->view()->isInWindow());
    // The list keeps its rows when shown again.
    EXPECT_EQ(shownRows(page->table()), (std::vector<std::string>{"改道", "时刻"}));
}

TEST_F(NewsTest, NoticeHtmlLoadsNothingLocalRunsNothingAndFollowsOnlyWebLinks) {
    // In test mode SystemUrl records the URLs it is asked to open instead of opening them.
    SystemUrl::setTestModeEnabled(true);
    // A second host that counts every request it gets for the spy picture.
    LocalHttpServer other; // a host the configuration does not name
    int otherRequests = 0;
    std::mutex otherMutex;
    other.http().Get("/spy.png", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(otherMutex);
        ++otherRequests;
        res.status = 404;
    });
    other.start();
    // The configured server serves a real picture from the source tree, so the reading page has
    // something it may load.
    server.http().Get("/pics/notice.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            readWholeFile(std::string(TANSU_SOURCE_DIR) + "/server/data/pics/notice_detour.png").value_or(""),
            "image/png");
    });
    const std::string localPicture = resourcePath("table_arrow.png");
    const std::string html = "<p>正文</p>"
                             "<img src=\"file://" +
                             localPicture +
                             "\" />"
                             "<img src=\"table_arrow.png\" />"
                             "<img src=\"" +
                             server.url("/pics/notice.png") +
                             "\" />"
                             "<img src=\"" +
                             other.url("/spy.png") +
                             "\" />"
                             "<script>document.write('脚本运行了')</script>"
                             "<p style=\"background-image: url(file://" +
                             localPicture +
                             ")\">背景</p>"
                             "<a href=\"javascript:alert(1)\">脚本链接</a> "
                             "<a href=\"file:///etc/passwd\">文件链接</a> "
                             "<a href=\"mailto:a@b.cn\">邮件</a> "
                             "<a href=\"https://example.cn/notice\">网页</a>";

    // The same markup in a view without the rules does load the local
    // picture: what the reading page refuses is really there to load.
    auto plain = HtmlView::create(Rect{0, 0, 310, 200});
    driver.root()->addSubview(plain);
    plain->loadHTMLString(html);
    driver.runUntilIdle();
    // Asking for the height lays out the page, which is when its pictures are fetched.
    plain->contentHeight(); // lays the page out, which loads its pictures
    auto plainLoads = plain->loadedResources();
    EXPECT_TRUE(std::any_of(plainLoads.begin(), plainLoads.end(),
                            [](auto& r) { return r.find("table_arrow") != std::string::npos; }));
    plain->removeFromSuperview();

    ShowNewsViewController reading(nullptr, "通告", html);
    reading.view()->setFrame(Rect{5, 85, 310, 245});
    driver.root()->addSubview(reading.view());
    auto& web = reading.webView();
    // The height is asked for on each pass so the page keeps being laid out until the configured
    // server's picture has loaded.
    ASSERT_TRUE(driver.runUntil([&] {
        web.contentHeight();
        auto loads = web.loadedResources();
        return std::find(loads.begin(), loads.end(), server.url("/pics/notice.png")) != loads.end();
    })) << "a picture from the configured server loads";
    // rfind with position 0 is a prefix test: every loaded resource must begin with the configured
    // server's URL.
    for (const auto& loaded : web.loadedResources())
        EXPECT_EQ(loaded.rfind(server.url("/"), 0), 0u) << loaded;
    {
        std::lock_guard lock(otherMutex);
        EXPECT_EQ(otherRequests, 0) << "another host is never asked";
    }
    // Neither the script's output nor its source appears as page text.
    EXPECT_EQ(web.plainText().find("脚本运行了"), std::string::npos);
    EXPECT_EQ(web.plainText().find("document.write"), std::string::npos);

    for (const char* refused : {"javascript:alert(1)", "file:///etc/passwd", "mailto:a@b.cn"}) {
        // Each tap must hit the link, so an empty record below means the link was refused, not
        // missed.
        ASSERT_TRUE(driver.tapLink(web, refused)) << refused;
    }
    EXPECT_TRUE(web.followedLinks().empty());
    EXPECT_TRUE(SystemUrl::openedUrls().empty());
    // Only the https link reaches the system opener.
    ASSERT_TRUE(driver.tapLink(web, "https://example.cn/notice"));
    EXPECT_EQ(SystemUrl::openedUrls(), std::vector<std::string>{"https://example.cn/notice"});
    SystemUrl::setTestModeEnabled(false);
    reading.view()->removeFromSuperview();
    other.stop();
}

TEST_F(NewsTest, LocalPicturesInNoticeHtmlNeverReachThePage) {
    // table_arrow.png is 55 points high: shown, it makes the page at least that high.
    const std::string local = resourcePath("table_arrow.png");
    // The same local picture as a file URL, as a bare absolute path and as a name relative to the
    // resources.
    const std::string markups[] = {
        "<img src=\"file://" + local + "\" />",
        "<img src=\"" + local + "\" />",
        "<img src=\"table_arrow.png\" />",
    };
    for (const auto& markup : markups) {
        SCOPED_TRACE(markup);
        auto plain = HtmlView::create(Rect{0, 0, 310, 200});
        plain->loadHTMLString(markup);
        // The plain view shows the picture at least 55 points high, which proves it can load.
        EXPECT_GE(plain->contentHeight(), 55) << "the picture is there to be loaded";
        ShowNewsViewController reading(nullptr, "通告", markup);
        // The reading page stays under 55 points, so the picture was never laid out.
        EXPECT_LT(reading.webView().contentHeight(), 55);
    }
}
