// The daily password token and the favourite button's blocking request: the
// day number from the server's clock, the token as an MD5 pair, and what
// "AddFavorite" sends and answers.
#include "DemoServer.h"
#include "Helper/Common/MyHelper.h"
#include "Helper/WebService/SoapResult.h"
#include "Helper/WebService/WebServiceClient.h"
#include "Helper/WebService/WebURL.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

using namespace platform;

namespace {

// Hex digests computed apart from the client: md5(md5("123456") + day).
const char* const kToken15000 = "9e44ce40832fa12bdc1c2f318d23b773";
const char* const kToken15001 = "3b998db8f0e731ab7a2dfa4f7c79e120";
const char* const kToken20798 = "162505b485e1dac4ce74f6d741db697a";

// A server whose "getDateTime" answers a fixed fragment.
class DayServerTest : public testing::Test {
protected:
    void SetUp() override {
        server.http().Post("/service.asmx", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            std::lock_guard lock(mutex);
            res.set_content("<soap:Envelope><soap:Body><getDateTimeResponse><getDateTimeResult>" + fragment +
                                "</getDateTimeResult></getDateTimeResponse></soap:Body></soap:Envelope>",
                            "text/xml");
        });
        server.start();
        setWebURLString(server.url("/service.asmx"));
    }
    void TearDown() override {
        setWebURLString("");
        httpCloseIdleConnections();
    }
    void answerTime(const std::string& systemTime) {
        std::lock_guard lock(mutex);
        fragment = "<NewDataSet><Table><code>200</code><msg></msg><systemTime>" + systemTime +
                   "</systemTime></Table></NewDataSet>";
    }

    LocalHttpServer server;
    std::mutex mutex;
    std::string fragment;
    std::atomic<int> requests{0};
};

TEST_F(DayServerTest, TheDayRoundsHalfUpAndTheTokenIsTheMd5Pair) {
    struct Case {
        const char* systemTime;
        std::optional<std::string> day;
        std::optional<std::string> token;
    };
    const Case cases[] = {
        {"1296034560000", "15000", kToken15000},  // 15000.4 days
        {"1296043199999", "15000", kToken15000},  // just before the half day
        {"1296043200000", "15001", kToken15001},  // 15000.5 exactly: up, never to the even day
        {"1296052000000", "15001", kToken15001},  // 15000.6
        {"1797034200000", "20799", std::nullopt}, // only the day is checked here
        {"", std::nullopt, std::nullopt},         {"soon", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemTime);
        answerTime(c.systemTime);
        EXPECT_EQ(MyHelper::getDateTime(), c.day);
        if (c.token || !c.day) {
            EXPECT_EQ(MyHelper::getPassword(std::string("123456")), c.token);
        }
    }
}

TEST_F(DayServerTest, NoDayMeansNoTokenAndEveryTokenAsksAgain) {
    // An answer without the time, or no answer at all: no token to send.
    {
        std::lock_guard lock(mutex);
        fragment = "<NewDataSet><Table><code>200</code></Table></NewDataSet>";
    }
    EXPECT_EQ(MyHelper::getPassword(std::string("123456")), std::nullopt);
    setWebURLString("http://127.0.0.1:1/service.asmx");
    EXPECT_EQ(MyHelper::getPassword(std::string("123456")), std::nullopt);
    setWebURLString(server.url("/service.asmx"));

    // No password: nothing is asked.
    int before = requests;
    EXPECT_EQ(MyHelper::getPassword(std::nullopt), std::nullopt);
    EXPECT_EQ(requests, before);

    // The day moves on between two tokens: each one asks the server.
    answerTime("1296034560000");
    EXPECT_EQ(MyHelper::getPassword(std::string("123456")), kToken15000);
    answerTime("1296043200000");
    EXPECT_EQ(MyHelper::getPassword(std::string("123456")), kToken15001);
}

// The favourite button against the demo back end with its demo account.
class AddFavoriteTest : public testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        std::filesystem::remove_all(documentsDirectory(), ec);
        tansu::demo::DemoServerOptions options;
        options.clock = "2026-12-11 08:30:00"; // day 20798
        server = std::make_unique<tansu::demo::DemoServer>(options);
        ASSERT_TRUE(server->start()) << server->error();
        setWebURLString(server->officialUrl());
        MyHelper::setUserId("U000001");
        MyHelper::setUserPass("123456");
    }
    void TearDown() override {
        setWebURLString("");
        httpCloseIdleConnections();
        server->stop();
    }

    // The codes of the account's favourites as the server lists them.
    std::vector<std::string> favouriteCodes() {
        auto fragment =
            WebServiceClient::runSoapActionParameters("getFavoriteList", {{"username", "U000001"},
                                                                          {"password", kToken20798},
                                                                          {"pageIndex", "1"},
                                                                          {"pageSize", "10"},
                                                                          {"category", ""}});
        std::vector<std::string> codes;
        if (auto result = SoapResult::parse(fragment))
            for (auto* record : result->list("title"))
                codes.push_back(record->field("extrCode"));
        return codes;
    }

    std::unique_ptr<tansu::demo::DemoServer> server;
};

TEST_F(AddFavoriteTest, AddsWithTheStoredIdAndTokenAndTheServerKeepsIt) {
    ASSERT_EQ(favouriteCodes().size(), 4u);
    EXPECT_TRUE(MyHelper::addFavorite("00S010000002"));
    auto sent = server->lastRequest("AddFavorite");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->parameters.at("username"), "U000001");
    EXPECT_EQ(sent->parameters.at("password"), kToken20798);
    EXPECT_EQ(sent->parameters.at("id"), "00S010000002");
    auto codes = favouriteCodes();
    EXPECT_EQ(codes.size(), 5u);
    EXPECT_NE(std::find(codes.begin(), codes.end(), "00S010000002"), codes.end());
    // Adding it again is no error on the server.
    EXPECT_TRUE(MyHelper::addFavorite("00S010000002"));
    EXPECT_EQ(favouriteCodes().size(), 5u);
}

TEST_F(AddFavoriteTest, RefusalsAndMissingCredentialsAreFalse) {
    EXPECT_FALSE(MyHelper::addFavorite("00S019999999")); // no such shop
    MyHelper::setUserPass("654321");
    EXPECT_FALSE(MyHelper::addFavorite("00S010000002")); // the server refuses the token
    EXPECT_EQ(favouriteCodes().size(), 4u);

    // No stored password: nothing is sent at all.
    std::error_code ec;
    std::filesystem::remove(documentsDirectory() + "/options.plist", ec);
    server->clearReceivedRequests();
    EXPECT_FALSE(MyHelper::addFavorite("00S010000002"));
    EXPECT_FALSE(server->lastRequest("AddFavorite"));
    EXPECT_FALSE(server->lastRequest("getDateTime"));

    // No server answers.
    MyHelper::setUserId("U000001");
    MyHelper::setUserPass("123456");
    setWebURLString("http://127.0.0.1:1/service.asmx");
    EXPECT_FALSE(MyHelper::addFavorite("00S010000002"));
    setWebURLString("");
    EXPECT_FALSE(MyHelper::addFavorite("00S010000002"));
}

} // namespace
