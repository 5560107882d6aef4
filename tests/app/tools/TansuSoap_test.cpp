/*
 * Runs the tansu-soap command-line tool as a child process and checks its three subcommands.
 * envelope must print exactly what buildSoapEnvelope builds, fragment cuts the NewDataSet part out
 * of a saved answer, and call sends a request to an in-process demo server. run keeps only stdout
 * and the exit code, because stderr is sent to /dev/null. The codes seen are 0 for success, 1 when
 * no fragment is found and 2 for bad arguments.
 */
#include "DemoServer.h"
#include "Helper/WebService/SoapEnvelope.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

struct Run {
    int status;
    std::string out;
};

// Reads the pipe in 4096-byte blocks until fread returns 0; WEXITSTATUS takes the exit code out of
// the wait status that pclose returns.
Run run(const std::string& arguments) {
    std::string command = std::string(TANSU_BIN_DIR) + "/tansu-soap " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
}

} // namespace

TEST(TansuSoapTest, PrintsTheExactEnvelopeWithParametersInTheOrderGiven) {
    // An argument ending in = still yields a parameter with empty text, and the parameters keep
    // the order given on the command line.
    auto result = run("envelope getUpdateInfo clientType=iphone versionCode=1 phoneFeature=");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
              buildSoapEnvelope("http://tansu.example.cn/", "getUpdateInfo",
                                {{"clientType", "iphone"}, {"versionCode", "1"}, {"phoneFeature", ""}}));
    // An argument with no = is refused with status 2.
    EXPECT_EQ(run("envelope getX notapair").status, 2);
}

TEST(TansuSoapTest, CutsTheFragmentOfASavedAnswerOrSaysThereIsNone) {
    auto dir = std::filesystem::temp_directory_path();
    auto good = (dir / "tansu-soap-good.xml").string();
    auto bad = (dir / "tansu-soap-bad.xml").string();
    std::ofstream(good) << "<soap:Envelope><soap:Body><r><NewDataSet><T><code>200</code></T></NewDataSet></"
                           "r></soap:Body></soap:Envelope>";
    std::ofstream(bad) << "<html>error</html>";
    auto found = run("fragment " + good);
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out, "<NewDataSet><T><code>200</code></T></NewDataSet>\n");
    // A zero byte inside the fragment used to end the output there.
    auto zero = (dir / "tansu-soap-zero.xml").string();
    // The length is passed because the literal holds a zero byte, and building from the pointer
    // alone would stop there. The count is 12+3+5+1+1+1+6+4+13 = 46.
    const std::string withZero("<NewDataSet><T><msg>a\0b</msg></T></NewDataSet>", 46);
    // The file is opened in binary mode, and std::string concatenation carries the zero byte into
    // it.
    std::ofstream(zero, std::ios::binary) << "<soap:Body><r>" + withZero + "</r></soap:Body>";
    auto whole = run("fragment " + zero);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.out, withZero + "\n");
    std::filesystem::remove(zero);
    // A file without a SOAP body gives status 1 and a fixed message on stdout.
    auto none = run("fragment " + bad);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "no fragment\n");
    std::filesystem::remove(good);
    std::filesystem::remove(bad);
}

TEST(TansuSoapTest, CallsTheDemoServerAndPrintsStatusAndFragment) {
    tansu::demo::DemoServerOptions options;
    options.clock = "2026-12-11 08:30:00";
    tansu::demo::DemoServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    auto result = run("call " + server.officialUrl() + " getBusLineRoute busLine=1");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("200\n<NewDataSet", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("<lineNumber>1</lineNumber>"), std::string::npos) << result.out;
}
