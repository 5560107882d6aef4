// Fetching the server favourites and grouping them into category runs,
// against a canned back end whose answers the demo city cannot give.
#include "Helper/Common/MyHelper.h"
#include "Helper/Favorite/FavoriteManager.h"
#include "Helper/User/UserManager.h"
#include "Helper/WebService/WebURL.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/support/LocalHttpServer.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

using namespace platform;

namespace {

// Answers each action with the fragment set for it; "HTTP 500" answers a
// server error, and "HANG" keeps the client waiting until its time-out.
class FavouriteBackEnd {
public:
    FavouriteBackEnd() {
        // The action is the part of the SOAPAction header after its last '/'. For example, a
        // header ending in "/getFavoriteList" gives "getFavoriteList".
        m_server.http().Post("/service.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            auto soapAction = req.get_header_value("SOAPAction");
            auto action = soapAction.substr(soapAction.find_last_of('/') + 1);
            std::unique_lock lock(m_mutex);
            // Every request is recorded before it is answered, even those that get a 500 or hang,
            // so count() and total() include them.
            m_asked.push_back({action, req.body});
            // Copied rather than referenced, because the wait below releases the lock and answer()
            // may change the map meanwhile. An action never set gets an empty string, which is
            // sent inside the envelope.
            const std::string answer = m_answers[action];
            if (answer == "HANG") {
                // The wait releases m_mutex, so other requests and the fixture's calls go on while
                // this one hangs. Only the destructor sets m_release.
                m_released.wait(lock, [this] { return m_release; });
                res.status = 500;
                return;
            }
            if (answer == "HTTP 500") {
                res.status = 500;
                return;
            }
            res.set_content("<soap:Envelope><soap:Body><xResponse><xResult>" + answer +
                                "</xResult></xResponse></soap:Body></soap:Envelope>",
                            "text/xml");
        });
        m_server.start();
    }
    // The release comes before stop, so a handler still waiting returns and stopping the server
    // does not block on it.
    ~FavouriteBackEnd() {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        m_server.stop();
    }
    std::string url() const { return m_server.url("/service.asmx"); }
    void answer(const std::string& action, const std::string& fragment) {
        std::lock_guard lock(m_mutex);
        m_answers[action] = fragment;
    }
    size_t count(const std::string& action) {
        std::lock_guard lock(m_mutex);
        return std::count_if(m_asked.begin(), m_asked.end(), [&](auto& a) { return a.first == action; });
    }
    size_t total() {
        std::lock_guard lock(m_mutex);
        return m_asked.size();
    }
    // Searches newest first, so the latest body for the action is returned; an action never asked
    // gives an empty string.
    std::string lastBody(const std::string& action) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_asked.rbegin(); it != m_asked.rend(); ++it)
            if (it->first == action)
                return it->second;
        return {};
    }

private:
    LocalHttpServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_release{false};
    std::map<std::string, std::string> m_answers;
    std::vector<std::pair<std::string, std::string>> m_asked;
};

struct CountingDelegate : FavoriteManagerDelegate {
    int changes{0};
    void itemsChanged() override { ++changes; }
};

// The day digit in the time field is the title's byte length modulo 9, so it stays one digit; a
// three-byte UTF-8 title gives 3.
std::string item(const std::string& title, const std::string& category) {
    return "<Table><title>" + title + "</title><extrCode>C-" + title + "</extrCode><time>2026-12-0" +
           std::to_string(title.size() % 9) + " 10:00:00</time><category>" + category + "</category></Table>";
}

// The token expected in the first test is built on the day this systemTime yields, 20799.
const std::string kDay = "<NewDataSet><Table><code>200</code><msg></msg><systemTime>1797034200000</"
                         "systemTime></Table></NewDataSet>";

class FavoriteManagerTest : public testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        // Stored options from earlier tests are wiped, so only the id and password set below are
        // in the options file.
        std::filesystem::remove_all(documentsDirectory(), ec);
        setWebURLString(canned.url());
        canned.answer("getDateTime", kDay);
        MyHelper::setUserId("U7");
        MyHelper::setUserPass("123456");
        UserManager::getInstance().setLoginSucceeded(true);
        manager().setDelegate(&delegate);
        // A request left unanswered fails soon.
        setHttpDefaultTimeout(1.0);
    }
    void TearDown() override {
        setHttpDefaultTimeout(10.0);
        // The delegate is detached before logout so the singleton does not keep a pointer to this
        // fixture's member after the fixture is destroyed.
        manager().setDelegate(nullptr);
        manager().userDidLogout();
        UserManager::getInstance().setLoginSucceeded(false);
        setWebURLString("");
        // Idle connections are closed and the run loop drained, so no callback from this test runs
        // during the next one.
        httpCloseIdleConnections();
        driver.runUntilIdle();
    }
    FavoriteManager& manager() { return FavoriteManager::getInstance(); }

    // Fetches with the list answered by fragment and waits for the answer.
    bool fetch(const std::string& fragment) {
        canned.answer("getFavoriteList", fragment);
        // The count is taken first, so the wait only ends on a new list request and not on an
        // earlier one.
        const size_t before = canned.count("getFavoriteList");
        manager().getFavoriteList();
        bool answered = driver.runUntil(
            [&] { return canned.count("getFavoriteList") > before && httpRequestsInFlight() == 0; });
        // Lets callbacks the answer posted, such as the delegate's, run before the caller checks.
        driver.runUntilIdle();
        return answered;
    }

    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (size_t i = 0; i < manager().getFavoriteCount(); ++i)
            out.push_back(manager().getFavoriteItem(i)->strTitle);
        return out;
    }

    ui::TestDriver driver;
    FavouriteBackEnd canned;
    CountingDelegate delegate;
};

TEST_F(FavoriteManagerTest, RecordsAreWalkedToTheFirstWithoutATitleAndGroupedIntoRuns) {
    // substr(7) drops the leading "<Table>" of the first record, so its fields sit in the header
    // table with code and msg. The table holding only a code ends the walk, so the record after it
    // is never read.
    ASSERT_TRUE(fetch("<NewDataSet><Table><code>200</code><msg>成功</msg>" + item("甲", "A").substr(7) +
                      item("乙", "A") + item("丙", "B") + item("丁", "A") + "<Table><code>x</code></Table>" +
                      item("戊", "C") + "</NewDataSet>"));
    auto body = canned.lastBody("getFavoriteList");
    EXPECT_NE(body.find("<username>U7</username>"), std::string::npos);
    // The password is md5(md5("123456") + "20799"), with the day taken from kDay.
    EXPECT_NE(body.find("<password>" +
                        *MyHelper::Md5String(*MyHelper::Md5String(std::string("123456")) + "20799") +
                        "</password>"),
              std::string::npos);
    EXPECT_NE(body.find("<pageIndex>1</pageIndex>"), std::string::npos);
    EXPECT_NE(body.find("<pageSize>10</pageSize>"), std::string::npos);
    EXPECT_EQ(titles(), (std::vector<std::string>{"甲", "乙", "丙", "丁"}));
    EXPECT_EQ(manager().getFavoriteItem(2)->strCode, "C-丙");
    EXPECT_EQ(manager().getFavoriteItem(2)->strCategory, "B");
    // Index 4 is past the four items, so no item comes back.
    EXPECT_FALSE(manager().getFavoriteItem(4));
    // Runs of consecutive equal categories: A, A, B, A gives names A, B, A with counts 2, 1, 1.
    // sumCount is the number of runs, 3.
    EXPECT_EQ(manager().EachCategoryName(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(manager().EachCategory(), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(manager().sumCount(), 3);
    EXPECT_EQ(delegate.changes, 1);

    // Success with no records empties everything.
    ASSERT_TRUE(fetch("<NewDataSet><Table><code>200</code><msg>收藏夹是空的</msg></Table></NewDataSet>"));
    EXPECT_TRUE(titles().empty());
    EXPECT_TRUE(manager().EachCategoryName().empty());
    EXPECT_TRUE(manager().EachCategory().empty());
    EXPECT_EQ(manager().sumCount(), 0);
    EXPECT_EQ(delegate.changes, 2);
}

TEST_F(FavoriteManagerTest, RefusalsChangeNothingAndFailuresOnlyTellTheTab) {
    ASSERT_TRUE(fetch("<NewDataSet><Table><code>200</code><msg>成功</msg><title>甲</title>"
                      "<category>A</category></Table></NewDataSet>"));
    ASSERT_EQ(delegate.changes, 1);
    struct Case {
        const char* name;
        std::string fragment;
        int changes; // how often the tab is told
    };
    // A code other than 200, a missing msg, unparseable XML and an HTTP 500 each leave the list
    // unchanged and the delegate untold. Only the hang, ended by the one-second time-out set in
    // SetUp, tells the delegate once.
    const Case cases[] = {
        {"refused",
         "<NewDataSet><Table><code>999</code><msg>用户验证失败</msg><title>乙</title></Table></NewDataSet>",
         0},
        {"no msg", "<NewDataSet><Table><code>200</code><title>乙</title></Table></NewDataSet>", 0},
        {"not xml", "<NewDataSet><Table>", 0},
        {"server error", "HTTP 500", 0},
        {"no answer", "HANG", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = delegate.changes;
        // Even the hang returns true, because the server counts the request on arrival and the
        // client's time-out clears it from flight.
        ASSERT_TRUE(fetch(c.fragment));
        driver.runUntilIdle();
        EXPECT_EQ(delegate.changes - before, c.changes);
        EXPECT_EQ(titles(), std::vector<std::string>{"甲"});
        EXPECT_EQ(manager().sumCount(), 1);
    }

    // Without the server's day there is no token: nothing is sent, and the tab
    // hears of it as of a request without answer.
    canned.answer("getDateTime", "HTTP 500");
    const size_t lists = canned.count("getFavoriteList");
    const int before = delegate.changes;
    manager().getFavoriteList();
    // Checked without running the driver, so the delegate is told at once when the day cannot be
    // fetched, and no list request is sent.
    EXPECT_EQ(delegate.changes, before + 1);
    EXPECT_EQ(canned.count("getFavoriteList"), lists);
    EXPECT_EQ(titles(), std::vector<std::string>{"甲"});

    // Logged out: the alert, and no request at all.
    UserManager::getInstance().setLoginSucceeded(false);
    const size_t total = canned.total();
    manager().getFavoriteList();
    // When logged out, the alert is shown and the back end receives no request of any action.
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"请先登录"});
    EXPECT_EQ(canned.total(), total);
}

} // namespace
