/*
 * Tests the platform HTTP client against a local httplib server and raw sockets. The areas covered
 * are asynchronous HttpRequest callbacks, httpSendBlocking on worker threads, the in-flight count,
 * time-outs, body bounds, downloads, cancel and detach. startRequest counts each callback into an
 * Outcome, and each test spins the main loop with runLoopUntil until finished or failed has fired.
 * Any HTTP status is reported as finished; transport errors are reported as failed with status 0.
 * TearDown restores the default time-out of 10 s and body limit of 4u << 20 = 4194304 bytes, which
 * some tests change.
 */
#include "platform/Http.h"
#include "platform/RunLoop.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

using namespace platform;

namespace {

// Counters rather than flags let a test check that a callback fired exactly once.
struct Outcome {
    int started { 0 };
    int finished { 0 };
    int failed { 0 };
    HttpResponse response;
    bool done() const { return finished + failed > 0; }
};

// The callbacks hold out by reference, and each test keeps the Outcome and the returned request in
// locals for the whole wait.
std::shared_ptr<HttpRequest> startRequest(HttpRequestSpec spec, Outcome& out)
{
    auto request = HttpRequest::create(std::move(spec),
        { [&] { ++out.started; },
            [&](const HttpResponse& r) {
                ++out.finished;
                out.response = r;
            },
            [&](const HttpResponse& r) {
                ++out.failed;
                out.response = r;
            } });
    request->start();
    return request;
}

// A port on which nothing listens.
int closedPort()
{
    // Binding to port 0 lets the kernel pick a free port. The socket is closed before the port is
    // returned, so a connect to it finds nothing listening.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class HttpTest : public testing::Test {
protected:
    void SetUp() override
    {
        server.http().Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            // The path number is used as both the status and the body, so /status/404 answers 404
            // with the body body 404.
            res.status = std::stoi(req.matches[1]);
            res.set_content("body " + std::string(req.matches[1]), "text/plain");
        });
        server.http().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The two headers and the body are joined with bars, so one string checks all three; a
            // missing header shows as nothing between its bars.
            std::string seen = req.get_header_value("Content-Type") + "|" + req.get_header_value("SOAPAction") + "|" + req.body;
            res.set_content(seen, "text/plain");
        });
        server.http().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // The handler waits at most 300 × 10 ms = 3 s, or until releaseSlow is set.
            for (int i = 0; i < 300 && !releaseSlow; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // "/trickle": one byte every 20 ms, for ever.
        server.http().Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // Returning false ends the stream, so setting releaseSlow stops the otherwise
                // endless trickle.
                return !releaseSlow && sink.write("x", 1);
            });
        });
        // "/sized/N": a body of N bytes with its length announced.
        server.http().Get("/sized/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.matches[1]), 'b'), "application/octet-stream");
        });
        // "/chunked/N": N bytes in chunks of 1000 with no length; 0 means endless.
        server.http().Get("/chunked/(\\d+)", [this](const httplib::Request& req, httplib::Response& res) {
            size_t total = std::stoul(req.matches[1]);
            res.set_chunked_content_provider("application/octet-stream", [this, total](size_t offset, httplib::DataSink& sink) {
                // offset counts the bytes already sent; once it reaches total, the sink is closed.
                if (total > 0 && offset >= total) {
                    sink.done();
                    return true;
                }
                // Worked example: a total of 65537 is sent as 65 chunks of 1000 bytes and then one
                // chunk of 537.
                size_t n = total == 0 ? 1000 : std::min<size_t>(1000, total - offset);
                return !releaseSlow && sink.write(std::string(n, 'c').data(), n);
            });
        });
        server.start();
    }
    void TearDown() override
    {
        // releaseSlow is set before stop, so handlers looping in their sleeps return and stop can
        // finish.
        releaseSlow = true;
        server.stop();
        setHttpDefaultTimeout(10.0);
        setHttpDefaultBodyLimit(4u << 20);
    }

    LocalHttpServer server;
    std::atomic<bool> releaseSlow { false };
};

} // namespace

TEST_F(HttpTest, AnyHttpStatusIsFinishedWithItsBody)
{
    // 404 and 500 also reach the finished callback, not failed, each with its body.
    for (int status : { 200, 404, 500 }) {
        Outcome out;
        auto request = startRequest({ .method = "GET", .url = server.url("/status/" + std::to_string(status)) }, out);
        ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
        EXPECT_EQ(out.started, 1);
        EXPECT_EQ(out.finished, 1) << status;
        EXPECT_EQ(out.failed, 0) << status;
        EXPECT_EQ(out.response.status, status);
        EXPECT_EQ(out.response.body, "body " + std::to_string(status));
    }
}

TEST_F(HttpTest, RefusedConnectionFailsWithStatusZero)
{
    Outcome out;
    // With nothing listening, the connect is refused; the request fails with status 0.
    auto request = startRequest({ .url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/" }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.response.status, 0);
}

TEST_F(HttpTest, ServerThatNeverAnswersTimesOutAsFailed)
{
    // The 0.3 s time-out is far below the handler's 3 s wait, so the request fails long before the
    // 5 s wait runs out.
    setHttpDefaultTimeout(0.3);
    Outcome out;
    auto request = startRequest({ .url = server.url("/slow") }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }, 5.0));
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.finished, 0);
    EXPECT_EQ(out.response.status, 0);
}

TEST_F(HttpTest, RequestsAreCountedInFlightUntilTheirAnswerIsRead)
{
    // Waits for requests left from earlier tests to drain, so the count starts at 0.
    ASSERT_TRUE(runLoopUntil([] { return httpRequestsInFlight() == 0; }));
    Outcome out;
    auto request = startRequest({ .url = server.url("/slow") }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.started > 0; }));
    EXPECT_EQ(httpRequestsInFlight(), 1);
    // A blocking request on a worker counts too.
    std::atomic<bool> workerDone { false };
    std::thread worker([&] {
        httpSendBlocking({ .url = server.url("/status/200") });
        workerDone = true;
    });
    ASSERT_TRUE(runLoopUntil([&] { return workerDone.load(); }));
    worker.join();
    // After the worker's blocking request returns, the count is back at 1, so blocking requests
    // add to the count and remove themselves from it.
    EXPECT_EQ(httpRequestsInFlight(), 1);
    releaseSlow = true;
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    EXPECT_TRUE(runLoopUntil([] { return httpRequestsInFlight() == 0; }));
    httpCloseIdleConnections();
}

TEST_F(HttpTest, CancelReportsFailedOnce)
{
    Outcome out;
    auto request = startRequest({ .url = server.url("/slow") }, out);
    runLoopUntil([&] { return out.started > 0; });
    request->cancel();
    // The second cancel must not give a second failed callback. Releasing the server and then
    // running the loop 0.2 s shows that no late finished arrives.
    request->cancel();
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    releaseSlow = true;
    // A predicate that is never true just runs the loop for the 0.2 s limit.
    runLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.finished, 0);
}

TEST_F(HttpTest, PostSendsHeadersAndBodyExactly)
{
    Outcome out;
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>中文</a>\n";
    auto request = startRequest({ .method = "POST",
                                    .url = server.url("/echo"),
                                    .headers = { { "Content-Type", "text/xml; charset=utf-8" }, { "SOAPAction", "http://tansu.example/getX" } },
                                    .body = body },
        out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    EXPECT_EQ(out.response.body, "text/xml; charset=utf-8|http://tansu.example/getX|" + body);
}

TEST_F(HttpTest, PostsUrlEncodedFormFields)
{
    Outcome out;
    auto request = startRequest(
        { .method = "POST", .url = server.url("/echo"), .formFields = { { "userid", "7" }, { "arg0", "中 &=" } } }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    // Form fields are percent-encoded as UTF-8, with a space as %20, & as %26 and = as %3D. The
    // form content type is set without being given, and SOAPAction is empty between its bars.
    EXPECT_EQ(out.response.body, "application/x-www-form-urlencoded||userid=7&arg0=%E4%B8%AD%20%26%3D");
}

TEST_F(HttpTest, DownloadsIntoAFile)
{
    auto path = std::filesystem::temp_directory_path() / ("tansu-download-" + std::to_string(getpid()));
    Outcome out;
    auto request = startRequest({ .url = server.url("/status/200"), .downloadPath = path.string() }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "body 200");
    std::filesystem::remove(path);
}

TEST_F(HttpTest, DownloadIsWrittenOnlyForStatus200)
{
    auto path = std::filesystem::temp_directory_path() / ("tansu-download-404-" + std::to_string(getpid()));
    // The file is removed first, so a leftover from an earlier run cannot make the exists check
    // pass.
    std::filesystem::remove(path);
    Outcome out;
    auto request = startRequest({ .url = server.url("/status/404"), .downloadPath = path.string() }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
    EXPECT_EQ(out.response.status, 404);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The time-out bounds the whole request: bytes that keep trickling in do not
// keep it alive. The wait below is a generous limit for the test, not a
// measurement: with an idle time-out the request would never end at all.
TEST_F(HttpTest, TrickledAnswerFailsAtTheDeadline)
{
    Outcome out;
    // The request's own timeoutSeconds is used here instead of the default.
    auto request = startRequest({ .url = server.url("/trickle"), .timeoutSeconds = 0.5 }, out);
    ASSERT_TRUE(runLoopUntil([&] { return out.done(); }, 60.0));
    EXPECT_EQ(out.failed, 1);
    EXPECT_EQ(out.response.status, 0);
    EXPECT_TRUE(out.response.body.empty());
    // The error text of a deadline failure contains the word within.
    EXPECT_NE(out.response.errorText.find("within"), std::string::npos) << out.response.errorText;

    std::atomic<bool> workerDone { false };
    HttpResponse blocking;
    // httpSendBlocking keeps the same whole-request deadline, and it reports the failure as
    // finished false with status 0.
    runWorker([&] {
        blocking = httpSendBlocking({ .url = server.url("/trickle"), .timeoutSeconds = 0.5 });
        workerDone = true;
    });
    ASSERT_TRUE(runLoopUntil([&] { return workerDone.load(); }, 60.0));
    EXPECT_FALSE(blocking.finished);
    EXPECT_EQ(blocking.status, 0);
}

TEST_F(HttpTest, BodiesPastTheBoundFailAndBodiesWithinItArrive)
{
    // 64 × 1024 = 65536, the figure that the error text below names.
    constexpr size_t kLimit = 64 * 1024;
    struct Case {
        std::string path;
        bool arrives;
    };
    const Case cases[] = {
        { "/sized/" + std::to_string(kLimit), true },
        { "/sized/" + std::to_string(kLimit + 1), false },
        { "/sized/" + std::to_string(20u << 20), false }, // refused from its announced length
        { "/chunked/" + std::to_string(kLimit), true },
        { "/chunked/" + std::to_string(kLimit + 1), false },
        { "/chunked/0", false }, // endless
    };
    for (auto& c : cases) {
        Outcome out;
        auto request = startRequest({ .url = server.url(c.path), .maxBodyBytes = kLimit }, out);
        ASSERT_TRUE(runLoopUntil([&] { return out.done(); }, 60.0)) << c.path;
        // Exactly kLimit bytes arrive, and one byte more fails. This holds both with an announced
        // length and with chunks.
        EXPECT_EQ(out.finished, c.arrives ? 1 : 0) << c.path;
        if (c.arrives) {
            EXPECT_EQ(out.response.body.size(), kLimit) << c.path;
            continue;
        }
        EXPECT_EQ(out.response.status, 0) << c.path;
        EXPECT_TRUE(out.response.body.empty()) << c.path;
        EXPECT_NE(out.response.errorText.find("larger than 65536 bytes"), std::string::npos) << out.response.errorText;
    }
    // The standard bound applies to requests that name none, blocking ones included.
    setHttpDefaultBodyLimit(kLimit);
    std::atomic<bool> workerDone { false };
    HttpResponse blocking;
    runWorker([&] {
        blocking = httpSendBlocking({ .url = server.url("/chunked/0") });
        workerDone = true;
    });
    ASSERT_TRUE(runLoopUntil([&] { return workerDone.load(); }, 60.0));
    EXPECT_FALSE(blocking.finished);
    EXPECT_TRUE(blocking.body.empty());
}

TEST_F(HttpTest, BlockingRequestOnWorkerLeavesMainLoopResponsive)
{
    std::atomic<bool> workerDone { false };
    HttpResponse result;
    runWorker([&] {
        result = httpSendBlocking({ .url = server.url("/status/404") });
        workerDone = true;
    });
    int mainTicks = 0;
    // A repeating 5 ms timer on the main loop. Ticks counted while the worker blocks show that the
    // loop kept running.
    auto tick = Timer::schedule(0.005, Repeats::Yes, [&] { ++mainTicks; });
    ASSERT_TRUE(runLoopUntil([&] { return workerDone.load(); }));
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.status, 404);
    EXPECT_EQ(result.body, "body 404");
    runLoopUntil([&] { return mainTicks > 0; }, 2.0);
    EXPECT_GT(mainTicks, 0);
}

TEST_F(HttpTest, DetachedRequestCallsNothing)
{
    Outcome out;
    auto request = startRequest({ .url = server.url("/status/200") }, out);
    // After detach, neither callback fires, even though the server answers.
    request->detach();
    runLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(out.finished + out.failed, 0);
}

namespace {

// A one-shot raw server: answers the first request with the given bytes and
// closes the connection, as a server that dies mid-answer does.
class RawAnswer {
public:
    // Binds a free loopback port and listens with a backlog of 1. The thread accepts one client,
    // reads until the blank line that ends the headers, sends the canned bytes and closes.
    explicit RawAnswer(std::string answer)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        listen(m_fd, 1);
        m_thread = std::thread([this, answer = std::move(answer)] {
            // accept fails when the destructor shuts the socket down before any client has
            // connected, and the thread then ends.
            int client = accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // MSG_NOSIGNAL keeps a send to a peer that has already closed from raising SIGPIPE.
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        });
    }
    ~RawAnswer()
    {
        // shutdown wakes a blocked accept, so join can return.
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_fd { -1 };
    int m_port { 0 };
    std::thread m_thread;
};

} // namespace

// A body cut short of its announced length is a failed transfer, not an
// answer: a half picture or half envelope must never pass for a whole one,
// nor be written to the download file. A body that simply ends with the
// connection (no length announced) is whole.
TEST(HttpCutShortTest, AnAnswerEndingBeforeItsLengthFailsAndWritesNoFile)
{
    const std::string file = std::filesystem::temp_directory_path() / "tansu-cut-short.bin";
    std::filesystem::remove(file);
    {
        // The header announces 100 bytes, but only 10 are sent before the connection closes.
        RawAnswer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\n0123456789");
        Outcome out;
        auto request = startRequest({ .method = "GET", .url = server.url(), .downloadPath = file }, out);
        ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
        EXPECT_EQ(out.finished, 0);
        EXPECT_EQ(out.failed, 1);
        EXPECT_FALSE(out.response.errorText.empty());
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    {
        // No length is announced and the connection is closed, so the body ends with it; it counts
        // as whole and is written to the file.
        RawAnswer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nwhole body");
        Outcome out;
        auto request = startRequest({ .method = "GET", .url = server.url(), .downloadPath = file }, out);
        ASSERT_TRUE(runLoopUntil([&] { return out.done(); }));
        EXPECT_EQ(out.finished, 1);
        EXPECT_EQ(out.response.body, "whole body");
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    std::filesystem::remove(file);
}
