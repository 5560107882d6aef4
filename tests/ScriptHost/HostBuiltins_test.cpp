// The phone built-ins open only what a shop script may open, and the plain
// built-ins give their values through the host's registry.
#include "Helper/ScriptHostConfig.h"
#include "Script/Script.h"
#include "support/HostRun.h"

#include "platform/SystemUrl.h"

#include <gtest/gtest.h>

namespace {

const char* const kMain = "sub main(ObjectArray args[10])\n";

// Puts SystemUrl in test mode for one test, so openedUrls() lists what the script opened. The
// destructor turns test mode off again even when an assertion ends the test early.
struct SystemUrlRecorder {
    SystemUrlRecorder() { platform::SystemUrl::setTestModeEnabled(true); }
    ~SystemUrlRecorder() { platform::SystemUrl::setTestModeEnabled(false); }
};

TEST(HostBuiltins, AddressesOpenOnlyForWebMailAndPhone) {
    const struct {
        const char* address;
        AddressKind kind;
    } cases[] = {
        {"http://shop.example.cn/a", AddressKind::Web},
        {"HTTPS://shop.example.cn", AddressKind::Web},
        {"mailto:a@b.cn", AddressKind::Mail},
        {"mailto://a@b.cn", AddressKind::Mail},
        {"tel:110", AddressKind::Phone},
        {"telprompt://053212345678", AddressKind::Phone},
        {"file:///etc/passwd", AddressKind::Refused},
        {"javascript:alert(1)", AddressKind::Refused},
        {"weixin://dl/scan", AddressKind::Refused},
        {"http:relative", AddressKind::Refused},
        {"http://", AddressKind::Refused},
        {"shop.example.cn", AddressKind::Refused},
        {"", AddressKind::Refused},
    };
    // Each address goes to the failure message, so a mismatch names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(classifyScriptAddress(c.address), c.kind) << c.address;
}

TEST(HostBuiltins, ScriptOpensWebMailPhoneAndMapButNeverAFile) {
    SystemUrlRecorder recorder;
    ScriptHostConfig config;
    // The map search that app_locate opens is built on this host.
    config.webMapHost = "http://maps.example.cn";
    ScriptHostConfig::set(config);
    HostRun host;
    auto report = host.run(std::string(kMain) + "app_go_site(\"file:///etc/passwd\")\n"
                                                "app_go_site(\"javascript:alert(1)\")\n"
                                                "app_go_site(\"https://shop.example.cn/\")\n"
                                                "app_phone_call(\"053212345678\")\n"
                                                "app_send_email(\"shop@example.cn\")\n"
                                                "app_locate(\"人民路 1号\")\n"
                                                "endsub\n");
    // Resets the config before any assertion can return, so a failure here cannot leave the map
    // host set for later tests.
    ScriptHostConfig::set({});
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(platform::SystemUrl::openedUrls(),
              (std::vector<std::string>{"https://shop.example.cn/", "telprompt://053212345678",
                                        "mailto://shop@example.cn",
                                        "http://maps.example.cn/maps?hl=zh&mrt=loc&q=%E4%BA%BA%E6%B0%91%E8%B7%AF%201%E5%8F%B7"}));
}

// No services or config are installed here, so every printed value is what the host gives by
// default.
TEST(HostBuiltins, PlainValuesThroughTheHostRegistry) {
    HostRun host;
    auto report = host.run(std::string(kMain) + "Object t\n"
                                                "t = get_now()\n"
                                                "println(t)\n"
                                                "println(\"[\" + newline() + \"]\")\n"
                                                "println(shell_get_version())\n"
                                                "println(sys_download_image(\"http://x.cn/a.png\"))\n"
                                                "println(sys_add_favorite(\"A1\"))\n"
                                                "println(sys_get_caller_itemid())\n"
                                                "println(sys_get_username())\n"
                                                "endsub\n");
    ASSERT_TRUE(report.ok) << report.message;
    auto lines = host.lines();
    // The nine script lines print seven times.
    ASSERT_EQ(lines.size(), 7u);
    // "yyyy-mm-dd hh:mm:ss"
    const std::string now = lines[0].substr(std::string("println:").size());
    // Expected layout "0000-00-00 00:00:00": 19 characters.
    ASSERT_EQ(now.size(), 19u) << now;
    for (size_t i = 0; i < now.size(); ++i) {
        // Positions 4 and 7 hold '-', 10 a space, 13 and 16 ':', and every other position must be
        // a digit.
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(now[i]))) << now;
        else
            EXPECT_EQ(now[i], expected) << now;
    }
    // newline() yields "\r\n", so the brackets enclose a carriage return and a line feed.
    EXPECT_EQ(lines[1], "println:[\r\n]");
    EXPECT_EQ(lines[2], "println:1");
    // sys_download_image hands back the URL it was given.
    EXPECT_EQ(lines[3], "println:http://x.cn/a.png");
    // No favourites service is installed: adding fails.
    EXPECT_EQ(lines[4], "println:0");
    // Default caller id and user name of the host.
    EXPECT_EQ(lines[5], "println:C9");
    EXPECT_EQ(lines[6], "println:rider");
}

// The lambdas capture these local vectors by reference; ScriptHostServices::set({}) runs before
// the assertions, so a failing ASSERT cannot leave them pointing at destroyed vectors.
TEST(HostBuiltins, FavoritesAndAnotherScriptGoThroughTheApplication) {
    std::vector<std::string> favorites;
    std::vector<std::string> started;
    ScriptHostServices services;
    services.addFavorite = [&](const std::string& code) {
        favorites.push_back(code);
        // True only for "A1", so the script prints 1 and then 0, while both codes are still
        // recorded.
        return code == "A1";
    };
    services.goScript = [&](const ScriptItem& item) {
        // Joining the three fields with '|' shows which argument landed where. The fourth argument
        // of shell_run_script appears in none of them.
        started.push_back(item.strScript.value_or("") + "|" + item.callerId.value_or("") + "|" +
                          item.scriptId.value_or(""));
    };
    ScriptHostServices::set(services);
    HostRun host;
    auto report = host.run(std::string(kMain) + "println(sys_add_favorite(\"A1\"))\n"
                                                "println(sys_add_favorite(\"B2\"))\n"
                                                "shell_run_script(\"text\", \"caller\", \"B2\", \"unused\")\n"
                                                "endsub\n");
    ScriptHostServices::set({});
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(host.lines(), (std::vector<std::string>{"println:1", "println:0"}));
    EXPECT_EQ(favorites, (std::vector<std::string>{"A1", "B2"}));
    // The first argument became the script text, the second the caller id and the third the script
    // id.
    EXPECT_EQ(started, std::vector<std::string>{"text|caller|B2"});
}

// With no goScript service, the host runs the text itself. The child prints B2 as its current item
// id. Afterwards the parent reports B2 as its current id and C2 as its caller, so the child's
// identity stays with the parent.
TEST(HostBuiltins, RunScriptWithoutTheApplicationStartsANewInstanceAndTakesItsIdentity) {
    HostRun host;
    auto report = host.run(std::string(kMain) +
                           "shell_run_script(\"sub main(ObjectArray args[10])\" + newline() + "
                           "\"println(sys_get_cur_itemid())\" + newline() + \"endsub\", \"C2\", \"B2\", \"\")\n"
                           "println(sys_get_cur_itemid())\n"
                           "println(sys_get_caller_itemid())\n"
                           "endsub\n");
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(host.lines(), (std::vector<std::string>{"println:B2", "println:B2", "println:C2"}));
}

} // namespace
