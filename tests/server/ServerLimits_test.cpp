// What slow, numerous and greedy clients can do to the demo back end: hold
// connections without finishing their requests, trickle a request in, post
// huge bodies, and store feedback and accounts without end.
#include "support/ServerFixture.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tansu::demo::test {
namespace {

// A raw loopback connection that sends what it is told and reads what comes back.
class RawConnection {
public:
    explicit RawConnection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A safety net only: the server is expected to answer or close long before.
        timeval limit{60, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& text) {
        return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // Everything until the server closes the connection.
    std::string readToEnd() {
        std::string all;
        char buffer[4096];
        ssize_t got;
        while ((got = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
            all.append(buffer, static_cast<std::size_t>(got));
        return all;
    }

private:
    int m_fd{-1};
    bool m_connected{false};
};

std::unique_ptr<DemoServer> startServer(DemoServerOptions options) {
    options.clock = "2026-12-11 08:30:00";
    auto server = std::make_unique<DemoServer>(options);
    EXPECT_TRUE(server->start()) << server->error();
    return server;
}

// Waits, yielding, until the condition holds; false if it never does within a generous bound.
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(ServerLimits, ProbesAndRequestsAreAnsweredWhileTwoHundredSlowConnectionsHoldOn) {
    DemoServerOptions options;
    // Only the cap can save the probe here: no slow connection times out during the test.
    options.requestTimeLimitMs = 600'000;
    options.readTimeoutMs = 600'000;
    options.maxConnections = 64;
    auto server = startServer(options);

    // Three kinds of slow client: half a request line, headers that never end,
    // and a body announced but never sent.
    const std::string partial[] = {
        "POST /service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        "GET /service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: 1\r\nX-Slower: ",
        "POST /service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: 100000\r\n\r\n<soap:",
    };
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port()));
        ASSERT_TRUE(slow.back()->connected());
        ASSERT_TRUE(slow.back()->send(partial[i % 3]));
    }
    ASSERT_TRUE(eventually([&] { return server->openConnections() >= options.maxConnections; }));

    httplib::Client probe("127.0.0.1", server->port());
    probe.set_connection_timeout(30);
    probe.set_read_timeout(30);
    auto page = probe.Get("/service.asmx");
    ASSERT_TRUE(page) << "the probe got no answer";
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Tansu"), std::string::npos);

    SoapResult time = SoapTestClient(server->port()).call("getDateTime");
    EXPECT_EQ(time.status, 200);
    ASSERT_TRUE(time.fragment);
    EXPECT_EQ(time.fragment->code(), "200");
    EXPECT_LE(server->openConnections(), options.maxConnections + 40);
}

TEST(ServerLimits, ARequestTricklingInIsAnsweredWithATimeOutAtItsLimit) {
    DemoServerOptions options;
    options.requestTimeLimitMs = 1'000;
    auto server = startServer(options);

    // Each header line comes well within the read time-out, so only the limit
    // on the whole request can end it.
    RawConnection connection(server->port());
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send("GET /service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (int i = 0; i < 300 && !stop; ++i) {
            if (!connection.send("X-Drip: " + std::to_string(i) + "\r\n"))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const std::string answer = connection.readToEnd();
    stop = true;
    trickle.join();
    EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    EXPECT_NE(answer.find("请求超时"), std::string::npos) << answer;
}

TEST(ServerLimits, AWholeRequestIsAnsweredAndTheConnectionKeptForTheNext) {
    DemoServerOptions options;
    options.requestTimeLimitMs = 2'000;
    auto server = startServer(options);
    httplib::Client client("127.0.0.1", server->port());
    client.set_keep_alive(true);
    // More requests on one connection than one time limit lasts in total: the
    // limit is per request.
    for (int i = 0; i < 30; ++i) {
        auto page = client.Get("/service.asmx");
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(page->status, 200);
    }
}

TEST(ServerLimits, BodiesPastTheBoundAreRefusedWithAMessage) {
    auto server = startServer({});
    httplib::Client client("127.0.0.1", server->port());
    client.set_read_timeout(30);
    client.set_write_timeout(30);
    auto huge = client.Post("/InteractService.asmx", std::string(2u << 20, 'x'), "text/xml");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_NE(huge->body.find("请求太大"), std::string::npos) << huge->body;
}

Parameters feedback(const std::string& text, const std::string& name = "乘客") {
    return {{"name", name}, {"sex", "男"}, {"tel", "13800000000"}, {"group", "服务管理"}, {"context", text},
            {"errMsg", "000"}};
}

std::string chinese(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i)
        text += "冷";
    return text;
}

TEST(ServerLimits, FeedbackHasASizeLimitPerField) {
    DemoServerOptions options;
    options.feedbackPerMinute = 0;
    auto server = startServer(options);
    SoapTestClient interact(server->port(), "/InteractService.asmx");
    struct Case {
        Parameters parameters;
        const char* code;
        const char* message; // a part of it
    };
    const Case cases[] = {
        {feedback(chinese(500)), "200", "成功"},
        {feedback(chinese(501)), "999", "不能超过500个字"},
        {feedback(std::string(200 * 1024, 'a')), "999", "不能超过500个字"},
        {feedback("太冷", chinese(50)), "200", "成功"},
        {feedback("太冷", chinese(51)), "999", "不能超过50个字"},
    };
    for (const auto& c : cases) {
        SoapResult sent = interact.call("Execute_Interact_Add", c.parameters);
        ASSERT_TRUE(sent.fragment) << sent.body.substr(0, 200);
        EXPECT_EQ(sent.fragment->code(), c.code) << c.parameters[4].second.size();
        EXPECT_NE(sent.fragment->msg().find(c.message), std::string::npos) << sent.fragment->msg();
    }
    // What was refused is not stored: the answers to a query stay small.
    SoapResult found = interact.call("Execute_Interact_Ds", {{"group", "服务管理"}});
    ASSERT_TRUE(found.fragment);
    EXPECT_LT(found.body.size(), 64u * 1024);
}

TEST(ServerLimits, OneAddressMayStoreOnlySoMuchPerMinute) {
    DemoServerOptions options;
    options.feedbackPerMinute = 3;
    options.registrationsPerMinute = 2;
    auto server = startServer(options);
    SoapTestClient interact(server->port(), "/InteractService.asmx");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(interact.call("Execute_Interact_Add", feedback("第" + std::to_string(i) + "条")).fragment->code(),
                  "200");
    Fragment refused = *interact.call("Execute_Interact_Add", feedback("第四条")).fragment;
    EXPECT_EQ(refused.code(), "999");
    EXPECT_EQ(refused.msg(), "提交太频繁，请稍后再试。");

    SoapTestClient service(server->port());
    auto registration = [&](const std::string& name) {
        return *service
                    .call("userRegister", {{"uid", ""},
                                           {"userName", name},
                                           {"password", std::string(32, 'a')},
                                           {"Email", ""},
                                           {"mobile", ""}})
                    .fragment;
    };
    EXPECT_EQ(registration("one").code(), "200");
    EXPECT_EQ(service.call("anonymousUserRegister").fragment->code(), "200");
    Fragment third = registration("three");
    EXPECT_EQ(third.code(), "999");
    EXPECT_EQ(third.msg(), "注册太频繁，请稍后再试。");
    EXPECT_EQ(service.call("anonymousUserRegister").fragment->code(), "999");
    // Reading is never limited.
    EXPECT_EQ(interact.call("Execute_Interact_Ds", {{"group", "服务管理"}}).fragment->code(), "200");
}

} // namespace
} // namespace tansu::demo::test
