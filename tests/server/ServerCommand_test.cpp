// The tansu-demo-server command as ./run.sh uses it: a free port written to a
// file once it listens, a log line per request, a clean stop on SIGTERM.
#include "DemoServer.h"
#include "support/SoapTestClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tansu::demo::test {
namespace {

namespace fs = std::filesystem;

// Runs the real server binary as a child process, with stderr sent to a log file that the tests
// then read.
class ServerCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tansu-server-command-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }

    void TearDown() override {
        // A child that is still running after a failed assertion is killed and reaped, so no
        // server outlives the test.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    // Starts the command from another folder, so it must find its data by itself.
    void start(std::vector<std::string> arguments) {
        // The parent returns straight away with the child's pid; the child never returns from this
        // function.
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // In the child, exit 126 reports a failed chdir or stderr redirect, and exit 127
            // reports that execv failed, so these show up as exit codes and not as server output.
            if (::chdir(dir.c_str()) != 0)
                ::_exit(126);
            std::string log = (dir / "server.log").string();
            if (!std::freopen(log.c_str(), "w", stderr))
                ::_exit(126);
            // The pointers point into `arguments`, which is this function's own copy and stays
            // alive until execv.
            std::vector<char*> argv;
            std::string program = TANSU_DEMO_SERVER_BIN;
            argv.push_back(program.data());
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }

    // Polls about five seconds (500 × 10 ms); the check `port > 0` also rejects an empty or
    // half-written file, which reads as no number or 0. Returns 0 on timeout.
    int waitForPort(const fs::path& file) {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(file);
            int port = 0;
            if (in >> port && port > 0)
                return port;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    std::string log() const {
        std::ifstream in(dir / "server.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Today's date in UTC as YYYY-MM-DD; its ten characters and terminator fit in the 16-byte
    // buffer.
    static std::string utcDate() {
        std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
        return text;
    }

    fs::path dir;
    pid_t pid{-1};
};

TEST_F(ServerCommandTest, WritesItsPortLogsRequestsAndStopsOnSigterm) {
    auto portFile = dir / "port";
    // Port 0 lets the system choose a free port, which the command then writes to the port file.
    start({"--bind", "127.0.0.1", "--port", "0", "--port-file", portFile.string(), "--clock",
           "2026-12-11 08:30:00"});
    int port = waitForPort(portFile);
    ASSERT_GT(port, 0) << log();
    // The dates before and after the requests are both taken, so a log line stamped just after
    // midnight still matches one of them.
    const std::string before = utcDate();
    SoapResult result = SoapTestClient(port).call("getBusLineRoute", {{"busLine", "K1"}});
    ASSERT_TRUE(result.fragment) << result.body;
    EXPECT_EQ(result.fragment->code(), "200");
    httplib::Client web("127.0.0.1", port);
    ASSERT_TRUE(web.Get("/search?q=%E9%BC%93%E6%A5%BC&format=jsonv2&limit=2"));
    ASSERT_TRUE(web.Get("/service.asmx?WSDL"));
    const std::string after = utcDate();

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    pid = -1;
    // WIFEXITED is false if SIGTERM killed the process, so this separates an orderly stop from
    // death by the signal.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal instead of stopping";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string text = log();
    EXPECT_NE(text.find("POST /service.asmx getBusLineRoute 200"), std::string::npos) << text;
    // A search is logged with what was searched for.
    EXPECT_NE(text.find("GET /search?format=jsonv2&limit=2&q=%E9%BC%93%E6%A5%BC 200"), std::string::npos) << text;
    EXPECT_NE(text.find("GET /service.asmx?WSDL 200"), std::string::npos) << text;
    // Lines are stamped with the real time, not the city's fixed clock.
    EXPECT_EQ(text.find("2026-12-11 08:30:00"), std::string::npos) << text;
    // A line starting with the date followed by "T" is read as a timestamp in ISO form; the
    // leading newline means the match cannot be the first line of the log.
    const bool today = text.find("\n" + before + "T") != std::string::npos || text.find("\n" + after + "T") != std::string::npos;
    EXPECT_TRUE(today) << before << " " << text;
}

TEST_F(ServerCommandTest, QuietStillLogsTheServersErrors) {
    auto portFile = dir / "port";
    start({"--port", "0", "--port-file", portFile.string(), "--quiet"});
    int port = waitForPort(portFile);
    ASSERT_GT(port, 0) << log();
    EXPECT_EQ(SoapTestClient(port).call("getDateTime").status, 200);
    // A body that is not XML gets a 500; with --quiet this failure is still logged, while the
    // successful call above is not.
    EXPECT_EQ(SoapTestClient(port).post("not xml", "getDateTime").status, 500);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    pid = -1;
    std::string text = log();
    EXPECT_EQ(text.find("POST /service.asmx getDateTime 200"), std::string::npos) << text;
    EXPECT_NE(text.find("POST /service.asmx 500"), std::string::npos) << text;
}

// A second server on a port in use would share its requests with the first:
// it refuses to start and says why.
TEST_F(ServerCommandTest, APortInUseIsAnErrorThatSaysSo) {
    // The first server takes its port from default options; the second asks for the same port and
    // must fail at start.
    DemoServer first;
    ASSERT_TRUE(first.start()) << first.error();
    DemoServerOptions options;
    options.port = first.port();
    DemoServer second(options);
    EXPECT_FALSE(second.start());
    EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();

    start({"--port", std::to_string(first.port())});
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    pid = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The command's error names both the address and the port it could not bind.
    EXPECT_NE(log().find("127.0.0.1:" + std::to_string(first.port()) + ": the port is in use"), std::string::npos)
        << log();
    // The first server still answers every request.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SoapTestClient(first.port()).call("getDateTime").status, 200);
}

// Each option set is bad in a different way (an unparsable clock, an unknown mode, a rate out of
// range, an unknown flag), and each must end the command with a nonzero exit.
TEST_F(ServerCommandTest, RefusesBadOptions) {
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--clock", "tomorrow"}, {"--only", "both"}, {"--fail-rate", "2"}, {"--wings"}}) {
        start(arguments);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        pid = -1;
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 0) << arguments[0];
    }
}

} // namespace
} // namespace tansu::demo::test
