// tansu-script --page: a demo shop script builds its page headless against
// the demo back end, and the tool writes the window as a PNG.
#include "DemoServer.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    int status;
    std::string out;
};

Run runTool(const std::string& arguments) {
    std::string command = std::string(TANSU_BIN_DIR) + "/tansu-script " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    int status = pclose(pipe);
    return {WEXITSTATUS(status), out};
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class TansuScriptPageTest : public testing::Test {
protected:
    void SetUp() override {
        options.clock = "2026-12-11 08:30:00";
        server = std::make_unique<tansu::demo::DemoServer>(options);
        ASSERT_TRUE(server->start()) << server->error();
        dir = std::filesystem::temp_directory_path() / ("tansu-script-page-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // The store's script as the back end delivers it for one shop.
        std::string text = readFile(std::string(TANSU_SOURCE_DIR) + "/server/data/scripts/store.bas");
        const std::pair<std::string, std::string> values[] = {
            {"${NAME}", "新华百货"},
            {"${INTRO}", "年终全场满200减30。"},
            {"${PICTURE}", server->baseUrl() + "/pics/shop05.png"},
            {"${ADDRESS}", "金凤区上海路74号"},
            {"${PHONE}", "0951-6022001"},
            {"${EMAIL}", "xinhua@tansu.example"},
            {"${SITE}", "www.tansu.example/xinhua"},
        };
        for (const auto& [key, value] : values) {
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
                text.replace(at, key.size(), value);
        }
        scriptFile = (dir / "store.bas").string();
        std::ofstream(scriptFile, std::ios::binary) << text;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string common() const {
        return scriptFile + " --server " + server->baseUrl() + " --data-dir " + (dir / "data").string();
    }

    tansu::demo::DemoServerOptions options;
    std::unique_ptr<tansu::demo::DemoServer> server;
    std::filesystem::path dir;
    std::string scriptFile;
};

TEST_F(TansuScriptPageTest, WritesTheShopPageAndThePageAfterAButtonPress) {
    const std::string page = (dir / "page.png").string();
    const std::string pressed = (dir / "pressed.png").string();
    auto result = runTool(common() + " --page " + page);
    ASSERT_EQ(result.status, 0) << result.out;
    // The picture, the label and the two buttons of the first panel: the
    // check-in button has tag 2.
    result = runTool(common() + " --page " + pressed + " --press 2");
    ASSERT_EQ(result.status, 0) << result.out;

    const auto shot = platform::ui::Image::fromFile(page);
    const auto afterPress = platform::ui::Image::fromFile(pressed);
    ASSERT_TRUE(shot);
    ASSERT_TRUE(afterPress);
    EXPECT_EQ(shot.size(), (platform::ui::Size{320, 480}));
    EXPECT_EQ(afterPress.size(), (platform::ui::Size{320, 480}));
    // The check-in's answer is shown in an alert over the page.
    EXPECT_NE(readFile(page), readFile(pressed));

    EXPECT_EQ(runTool(common() + " --page " + page + " --press 0").status,
              2);                                            // the picture is no script button
    EXPECT_EQ(runTool(scriptFile + " --press 2").status, 2); // --press needs --page
}

} // namespace
