// The script page as shop scripts build it: panels and their tab bar,
// stacking in panels, the toolbar, lists, labels, images and the back button,
// driven through the built-ins of a real script run.
#include "Helper/ScriptHelper.h"
#include "Helper/ScriptHostConfig.h"
#include "platform/support/LocalHttpServer.h"
#include "support/HostRun.h"

#include "platform/SystemUrl.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/HtmlView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

namespace ui = platform::ui;

std::string readFixture(const std::string& name) {
    // The file is read as raw bytes, so PNG data passes through unchanged.
    std::ifstream in(std::string(TANSU_TEST_DATA_DIR) + "/ScriptHost/data/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string script(const std::string& body) {
    // Declares c, p and q for the test bodies, which only assign to them.
    return "sub main(ObjectArray args[10])\nObject c\nObject p\nObject q\n" + body + "endsub\n";
}

class ScriptPageTest : public testing::Test {
protected:
    void SetUp() override {
        // The helper is a process-wide singleton holding the page and its tag counters. It is
        // reset on both sides of each test, so tags start at 0 and no page leaks between tests.
        helper().reset();
        platform::SystemUrl::setTestModeEnabled(true);
    }
    void TearDown() override {
        platform::SystemUrl::setTestModeEnabled(false);
        helper().reset();
    }
    static ScriptHelper& helper() { return ScriptHelper::getInstance(); }

    // Runs the script, then lets labels finish loading.
    void run(const std::string& body) {
        auto report = host.run(script(body));
        ASSERT_TRUE(report.ok) << report.source << " " << report.message;
        // Lets pending work such as label loading finish before the test inspects frames.
        driver.runUntilIdle();
    }
    std::vector<std::string> printed() const {
        std::vector<std::string> out;
        for (auto& line : host.lines())
            out.push_back(line.substr(line.find(':') + 1));
        return out;
    }
    ui::Rect frameOf(int tag) const {
        auto view = helper().getFromViewDicts(tag);
        // A tag with no view gives an all -1 rect, so the comparison fails visibly instead of
        // crashing.
        return view ? view->frame() : ui::Rect{-1, -1, -1, -1};
    }

    ui::TestDriver driver;
    HostRun host;
};

TEST_F(ScriptPageTest, FirstPanelIsSelectedAtOnceAndOnlyAddedPanelsWidenTheTabBar) {
    // Panels and controls are numbered separately from 0 in creation order; here the panels get 0,
    // 1 and 2. Adding q twice still gives it one tab. c is created but never added.
    run("p = ui_create_panel(\"介绍\")\n"
        "ui_add_panel(p)\n"
        "q = ui_create_panel(\"联系\")\n"
        "ui_add_panel(q)\n"
        "ui_add_panel(q)\n"
        "c = ui_create_panel(\"未加入\")\n"
        "println(p + \",\" + q + \",\" + c)\n"
        "ui_show_tab()\n"
        "ui_show()\n");
    EXPECT_EQ(printed(), std::vector<std::string>{"0,1,2"});
    EXPECT_EQ(helper().tabItemCount(), 2);
    // The two added tabs take 120 each, so the bar is 240 wide. Each button is inset by 2 and 4
    // narrower: x 2 and 122, width 116.
    EXPECT_EQ(helper().tabbarView()->contentSize(), (ui::Size{240, 40}));
    EXPECT_TRUE(helper().mainView()->isVisibleOnScreen());
    EXPECT_EQ(helper().mainView()->frame(), (ui::Rect{0, 20, 320, 460}));

    auto first = helper().getButtonFromTabItemDicts(0);
    auto second = helper().getButtonFromTabItemDicts(1);
    EXPECT_EQ(first->frame(), (ui::Rect{2, 2, 116, 38}));
    EXPECT_EQ(second->frame(), (ui::Rect{122, 2, 116, 38}));
    // The selected tab's title is red and the others black. The first added panel is selected at
    // once, without a tap.
    EXPECT_EQ(first->titleColorForState(ui::ControlState::Normal), ui::Color::red());
    EXPECT_EQ(second->titleColorForState(ui::ControlState::Normal), ui::Color::black());
    EXPECT_TRUE(helper().getViewFromTabItemDicts(0)->isVisibleOnScreen());
    EXPECT_FALSE(helper().getViewFromTabItemDicts(1)->isVisibleOnScreen());
    // The panel that was never added is nowhere on the page.
    EXPECT_FALSE(helper().getViewFromTabItemDicts(2)->isInWindow());
    EXPECT_FALSE(helper().getButtonFromTabItemDicts(2)->isInWindow());

    // Tapping the second tab swaps the colours and which panel is visible.
    ASSERT_TRUE(driver.tap(*second));
    EXPECT_EQ(first->titleColorForState(ui::ControlState::Normal), ui::Color::black());
    EXPECT_EQ(second->titleColorForState(ui::ControlState::Normal), ui::Color::red());
    EXPECT_FALSE(helper().getViewFromTabItemDicts(0)->isVisibleOnScreen());
    EXPECT_TRUE(helper().getViewFromTabItemDicts(1)->isVisibleOnScreen());
}

class ScriptPageImageTest : public ScriptPageTest {
protected:
    void SetUp() override {
        ScriptPageTest::SetUp();
        // wide.png serves a 32 x 10 picture. huge.png serves the fixture named huge-header.
        // text.png serves HTML labelled as a PNG. Every other name gets 404. requests counts every
        // hit, so tests can show that a refused address never reached the server.
        server.http().Get("/pics/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            const std::string name = req.matches[1];
            if (name == "wide.png")
                res.set_content(readFixture("picture-32x10.png"), "image/png");
            else if (name == "huge.png")
                res.set_content(readFixture("huge-header.png"), "image/png");
            else if (name == "text.png")
                res.set_content("<html>not a picture</html>", "image/png");
            else
                res.status = 404;
        });
        server.start();
    }
    std::string pic(const std::string& name) const { return server.url("/pics/" + name); }

    LocalHttpServer server;
    std::atomic<int> requests{0};
};

TEST_F(ScriptPageImageTest, ElementsStackInAPanelAndRestackWhenALabelHasLoaded) {
    // A 32 x 10 picture is 100 high at the page's width.
    run("p = ui_create_panel(\"介绍\")\n"
        "ui_add_panel(p)\n"
        "c = ui_create_button(\"签到\", \"onCheckin\")\n"
        "ui_add_ctrl_to_panel(c, p)\n"
        "c = ui_create_image(\"" +
        pic("wide.png") +
        "\")\n"
        "ui_add_ctrl_to_panel(c, p)\n"
        "println(c)\n");
    EXPECT_EQ(printed(), std::vector<std::string>{"1"});
    // The button is 38 high. The image is scaled to 320 wide: 320 / 32 = 10, so 10 x 10 = 100
    // high, placed under the button at y 38. The panel's content is 38 + 100 = 138 high.
    EXPECT_EQ(frameOf(0), (ui::Rect{0, 0, 320, 38}));
    EXPECT_EQ(frameOf(1), (ui::Rect{0, 38, 320, 100}));
    EXPECT_EQ(helper().getViewFromTabItemDicts(0)->contentSize(), (ui::Size{320, 138}));

    // A label placed first is 10 high until it has loaded; then the panel
    // is laid out again in placing order.
    helper().reset();
    auto report = host.run(script("p = ui_create_panel(\"介绍\")\n"
                                  "ui_add_panel(p)\n"
                                  "c = ui_create_label(\"<b>海鲜酒家</b>\" + newline() + \"二楼包间 可订\")\n"
                                  "ui_add_ctrl_to_panel(c, p)\n"
                                  "c = ui_create_button(\"签到\", \"onCheckin\")\n"
                                  "ui_add_ctrl_to_panel(c, p)\n"
                                  "c = ui_create_image(\"" +
                                  pic("wide.png") +
                                  "\")\n"
                                  "ui_add_ctrl_to_panel(c, p)\n"));
    ASSERT_TRUE(report.ok) << report.message;
    // Before loading, the label is 10 high, so the button sits at 10 and the image at 10 + 38 =
    // 48.
    EXPECT_EQ(frameOf(1).y, 10);
    EXPECT_EQ(frameOf(2).y, 48);
    auto label = std::dynamic_pointer_cast<ui::HtmlView>(helper().getFromViewDicts(0));
    ASSERT_TRUE(label);
    // runUntil returns false if loading never ends, which stops the test here.
    ASSERT_TRUE(driver.runUntil([&] { return !label->isLoading(); }));
    const double height = label->frame().height;
    EXPECT_EQ(height, label->contentHeightForWidth(320));
    EXPECT_GT(height, 40); // two paragraphs
    // Once loaded, the label's height is its content height at the page's width of 320, and every
    // later element moves down by it.
    EXPECT_EQ(frameOf(1).y, height);
    EXPECT_EQ(frameOf(2).y, height + 38);
    EXPECT_EQ(helper().getViewFromTabItemDicts(0)->contentSize(), (ui::Size{320, height + 138}));
    // Spaces outside tags became non-breaking; the tag kept its form.
    EXPECT_NE(label->html().find("<b>海鲜酒家</b>\r<br /><br />二楼包间&nbsp;可订"), std::string::npos)
        << label->html();
}

TEST_F(ScriptPageImageTest, PicturesThatCannotBeShownGiveMinusOneWithOneNoticeAtMost) {
    const std::string file = std::string(TANSU_TEST_DATA_DIR) + "/ScriptHost/data/picture-32x10.png";
    // A file address, a javascript address and the empty string are refused before any request or
    // notice.
    run("println(ui_create_image(\"file://" + file +
        "\"))\n"
        "println(ui_create_image(\"javascript:alert(1)\"))\n"
        "println(ui_create_image(\"\"))\n");
    EXPECT_EQ(printed(), (std::vector<std::string>{"-1", "-1", "-1"}));
    EXPECT_EQ(requests.load(), 0);
    EXPECT_TRUE(driver.alertTitles().empty());

    // Clears the log so that printed() shows only this second run.
    host.log.clear();
    run("println(ui_create_image(\"" + pic("huge.png") +
        "\"))\n"
        "println(ui_create_image(\"" +
        pic("text.png") +
        "\"))\n"
        "println(ui_create_image(\"" +
        pic("missing.png") +
        "\"))\n"
        "println(ui_create_image(\"" +
        pic("missing2.png") +
        "\"))\n"
        "println(ui_create_image(\"" +
        pic("wide.png") + "\"))\n");
    // The huge picture, the non-picture and the two 404s each give -1. The one picture that loads
    // still gets tag 0, so failed images use up no tag.
    EXPECT_EQ(printed(), (std::vector<std::string>{"-1", "-1", "-1", "-1", "0"}));
    // Four failures raise one notice in all.
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"公交系统正在升级1"});
}

TEST_F(ScriptPageTest, ToolbarSpreadsItsButtonsWithEqualGaps) {
    // The back button counts as one more 56-wide item, and every gap is equal. With n phone
    // buttons there are n + 1 buttons and n + 2 gaps. For one button, (320 - 112) / 3 = 69.33 is
    // the first x, and the back button comes after it at 56 + 2 gaps. For two buttons the gap is
    // (320 - 168) / 4 = 38, and the back button is at 2 x 56 + 3 x 38 = 226.
    const struct {
        int items;
        double firstX;
        double backX;
    } cases[] = {
        {1, 208.0 / 3, 56 + 2 * 208.0 / 3}, // gap (320 - 112) / 3
        {2, 38, 2 * 56 + 3 * 38.0},         // gap (320 - 168) / 4
    };
    for (const auto& c : cases) {
        // Resets so each pass builds a fresh toolbar with tags from 0.
        helper().reset();
        std::string body;
        for (int i = 0; i < c.items; ++i)
            body +=
                "c = ui_create_phone_button(\"0532" + std::to_string(i) + "\")\nui_add_ctrl_to_toolbar(c)\n";
        run(body + "ui_show_toolbar()\nui_show()\n");
        EXPECT_EQ(helper().toolItemCount(), c.items);
        const ui::Rect first = frameOf(0);
        EXPECT_NEAR(first.x, c.firstX, 1e-9) << c.items;
        EXPECT_EQ(first.y, 2);
        EXPECT_EQ(first.size(), (ui::Size{56, 56}));
        EXPECT_NEAR(helper().btnBack()->frame().x, c.backX, 1e-9) << c.items;
    }
    // An item moved from the toolbar into a panel leaves no hole.
    run("p = ui_create_panel(\"介绍\")\nui_add_panel(p)\nui_add_ctrl_to_panel(1, p)\n");
    EXPECT_EQ(helper().toolItemCount(), 1);
    EXPECT_NEAR(helper().btnBack()->frame().x, 56 + 2 * 208.0 / 3, 1e-9);
}

TEST_F(ScriptPageTest, ContactRowsGetButtonsForWhatTheyHold) {
    // Records are split on '#' and fields on '|'. A row shows a button for each of its address and
    // phone fields.
    run("c = "
        "ui_create_contactinfo(\"只有名字||||#海鲜酒家|人民路1号|0532-1|a@b.cn|x.cn#外卖|人民路1号||||\", "
        "\"#\", \"|\")\n"
        "println(c)\n"
        "println(ui_create_contactinfo(\"名字|地址\", \"#\", \"|\"))\n"
        "println(ui_create_contactinfo(\"\", \"#\", \"|\"))\n");
    // Only the first call builds a table, so it gets tag 0. The two-field text and the empty text
    // give -1.
    EXPECT_EQ(printed(), (std::vector<std::string>{"0", "-1", "-1"}));
    auto table = std::dynamic_pointer_cast<ui::TableView>(helper().getFromViewDicts(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->frame(), (ui::Rect{0, 0, 320, 132}));
    ASSERT_EQ(table->numberOfRows(), 3);

    struct Row {
        double labelWidth;
        std::vector<ui::Rect> buttons;
    };
    // A row with only a name has a 324-wide label and no buttons. The row with both a phone and an
    // address gets two 40-wide buttons at the right and a 236-wide label. The row with only an
    // address gets one button and a 280-wide label.
    const Row rows[] = {
        {324, {}},
        {236, {{280, 2, 40, 40}, {236, 2, 40, 40}}},
        {280, {{280, 2, 40, 40}}},
    };
    for (int r = 0; r < 3; ++r) {
        auto cell = table->cellForRow(r);
        ASSERT_TRUE(cell);
        std::vector<ui::Rect> buttons;
        double labelWidth = -1;
        for (auto& view : cell->contentView()->subviews()) {
            if (std::dynamic_pointer_cast<ui::Button>(view))
                buttons.push_back(view->frame());
            else if (std::dynamic_pointer_cast<ui::Label>(view))
                labelWidth = view->frame().width;
        }
        EXPECT_EQ(labelWidth, rows[r].labelWidth) << r;
        EXPECT_EQ(buttons, rows[r].buttons) << r;
    }
    // The row's buttons call and search the map with the row's own fields.
    for (auto& view : table->cellForRow(1)->contentView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
            button->sendAction();
    }
    auto opened = platform::SystemUrl::openedUrls();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "telprompt://0532-1");
    EXPECT_EQ(opened[1], webMapSearchUrl("人民路1号"));
}

TEST_F(ScriptPageTest, ActionButtonsOpenOnlyWebMailAndPhoneAddresses) {
    const struct {
        const char* payload;
        const char* opened; // "" when refused
    } sites[] = {
        {"http://shop.example.cn/a", "http://shop.example.cn/a"},
        {"https://shop.example.cn", "https://shop.example.cn"},
        {"shop.example.cn", "http://shop.example.cn"},
        {"localhost:8080/a", "http://localhost:8080/a"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"weixin://dl/scan", ""},
    };
    for (const auto& c : sites) {
        // Re-enabling test mode starts a new list, since each pass expects only its own address.
        platform::SystemUrl::setTestModeEnabled(true);
        auto button = helper().createSiteButton(c.payload);
        ASSERT_TRUE(button);
        static_cast<ui::Button&>(*button).sendAction();
        const auto opened = platform::SystemUrl::openedUrls();
        if (*c.opened)
            EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << c.payload;
        else
            EXPECT_TRUE(opened.empty()) << c.payload;
    }
    platform::SystemUrl::setTestModeEnabled(true);
    static_cast<ui::Button&>(*helper().createEmailButton("shop@example.cn")).sendAction();
    static_cast<ui::Button&>(*helper().createPhoneButton("053212345678")).sendAction();
    EXPECT_EQ(platform::SystemUrl::openedUrls(),
              (std::vector<std::string>{"mailto://shop@example.cn", "telprompt://053212345678"}));
}

TEST_F(ScriptPageTest, FavouriteButtonCarriesTheScriptCodeAndReportsTheOutcome) {
    std::vector<std::string> asked;
    ScriptHostServices services;
    services.addFavorite = [&](const std::string& code) {
        asked.push_back(code);
        // Succeeds only on the first call, so the two taps report success and then failure.
        return asked.size() == 1;
    };
    ScriptHostServices::set(services);
    run("c = ui_create_favor_button()\nui_add_ctrl_to_toolbar(c)\nui_show_toolbar()\nui_show()\n");
    auto button = helper().getFromViewDicts(0);
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"收藏成功"});
    // Dismisses the first alert before the second tap.
    driver.pressAlertButton(0);
    ASSERT_TRUE(driver.tap(*button));
    EXPECT_EQ(driver.alertTitles().back(), "收藏失败");
    ScriptHostServices::set({});
    // Both taps ask for the running script's code, "A1".
    EXPECT_EQ(asked, (std::vector<std::string>{"A1", "A1"}));
}

TEST_F(ScriptPageTest, LabelsRefuseLoneMarksAndNeverFollowScriptOrFileLinks) {
    const std::string picture = std::string(TANSU_SOURCE_DIR) + "/resources/root_background.png";
    // A lone mark and the empty text give -1. The three labels that are built get tags 0, 1 and 2.
    run("println(ui_create_label(\",\"))\n"
        "println(ui_create_label(\"\"))\n"
        "println(ui_create_label(\"a\"))\n"
        "println(ui_create_label(\"<a href='javascript:alert(1)'>优惠</a> <a "
        "href='file:///etc/passwd'>文件</a> "
        "<a href='http://shop.example.cn/'>网站</a>\"))\n"
        "println(ui_create_label(\"<img src='file://" +
        picture + "'>\"))\n");
    EXPECT_EQ(printed(), (std::vector<std::string>{"-1", "-1", "0", "1", "2"}));
    auto links = std::dynamic_pointer_cast<ui::HtmlView>(helper().getFromViewDicts(1));
    ASSERT_TRUE(links);
    // activateLink refuses javascript, file and relative links, and only the http link reaches
    // SystemUrl.
    EXPECT_FALSE(links->activateLink("javascript:alert(1)"));
    EXPECT_FALSE(links->activateLink("file:///etc/passwd"));
    EXPECT_FALSE(links->activateLink("relative/page.html"));
    EXPECT_TRUE(links->activateLink("http://shop.example.cn/"));
    EXPECT_EQ(platform::SystemUrl::openedUrls(), std::vector<std::string>{"http://shop.example.cn/"});
    // The page's picture (460 high) is not read from the disk.
    EXPECT_LT(helper().getFromViewDicts(2)->frame().height, 100);
}

TEST_F(ScriptPageTest, UnknownTagsAndFullPagesDoNothingHarmful) {
    // The button is added to panel "-1", and the tags that overflow int are rejected. A panel tag
    // that was never created, and closing an alert by a button's tag or an unknown tag, all do
    // nothing. The 120 panel creations run out before the end, so the last one gives -1. None of
    // them is added, so the tab bar keeps one tab.
    run("p = ui_create_panel(\"介绍\")\n"
        "ui_add_panel(p)\n"
        "c = ui_create_button(\"签到\", \"onCheckin\")\n"
        "ui_add_ctrl_to_panel(c, \"-1\")\n"
        "ui_add_ctrl_to_panel(\"99999999999999999999\", p)\n"
        "ui_add_ctrl_to_panel(\" +0x\", \"  0 panels\")\n"
        "ui_add_ctrl_to_toolbar(\"-2147483649\")\n"
        "ui_add_panel(\"77\")\n"
        "ui_close_alert(c)\n"
        "ui_close_alert(\"12345\")\n"
        "Object i\n"
        "i = 0\n"
        "while (i != 120)\n"
        "q = ui_create_panel(\"页\")\n"
        "i = i + 1\n"
        "wend\n"
        "println(q)\n");
    EXPECT_EQ(printed(), std::vector<std::string>{"-1"});
    // " +0x" reads as 0: the button went into panel 0 once.
    EXPECT_EQ(frameOf(0), (ui::Rect{0, 0, 320, 38}));
    EXPECT_EQ(helper().getViewFromTabItemDicts(0)->contentSize(), (ui::Size{320, 38}));
    // Nothing reached the toolbar: "-2147483649" clamps to the lowest int, which names no control.
    EXPECT_EQ(helper().tabItemCount(), 1);
    EXPECT_EQ(helper().toolItemCount(), 0);

    const struct {
        const char* text;
        int value;
    } numbers[] = {{"12", 12},
                   {"  -7x", -7},
                   {"+3", 3},
                   {"abc", 0},
                   {"", 0},
                   {"99999999999999999999", 2147483647},
                   {"-99999999999999999999", -2147483647 - 1}};
    for (const auto& n : numbers)
        EXPECT_EQ(ScriptHelper::readInteger(n.text), n.value) << n.text;
}

TEST_F(ScriptPageTest, AlertsAndTheWaitingAlert) {
    // ui_show_alert returns the empty text and shows one close button. The waiting alert has no
    // buttons, gets tag 0, and holds an animating 20 x 20 indicator at (132, 55).
    run("println(ui_show_alert(\"签到\", \"签到成功\"))\n"
        "c = ui_show_waitting_alert(\"请稍候\", \"x\", \"y\")\n"
        "println(c)\n");
    EXPECT_EQ(printed(), (std::vector<std::string>{"", "0"}));
    auto alerts = driver.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->title(), "签到");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "关闭");
    EXPECT_EQ(alerts[1]->title(), "请稍候");
    EXPECT_EQ(alerts[1]->numberOfButtons(), 0);
    // Visibility::Any also finds the indicator inside the alert, which may not count as on screen.
    auto indicator = driver.find<ui::ActivityIndicatorView>(ui::Visibility::Any);
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->frame(), (ui::Rect{132, 55, 20, 20}));
    EXPECT_TRUE(indicator->isAnimating());

    run("ui_close_alert(\"0\")\n");
    // Closing takes effect only after time passes, so the driver advances a second before
    // checking.
    driver.advance(1.0);
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"签到"});
}

TEST_F(ScriptPageTest, BackDiscardsThePageAndTagsStartAgain) {
    run("p = ui_create_panel(\"介绍\")\nui_add_panel(p)\nc = ui_create_label(\"你好 世界\")\n"
        "ui_add_ctrl_to_panel(c, p)\nui_show_toolbar()\nui_show()\n");
    auto oldPage = helper().mainView();
    // The back button discards the page. After idle, no page remains and the old main view has
    // left the window.
    ASSERT_TRUE(driver.tap(*helper().btnBack()));
    driver.runUntilIdle();
    EXPECT_FALSE(helper().hasPage());
    EXPECT_FALSE(oldPage->isInWindow());

    host.log.clear();
    run("p = ui_create_panel(\"新页\")\nc = ui_create_button(\"签到\", \"x\")\nprintln(p + \",\" + c)\n");
    // Panel and control counters both restart, so both print 0.
    EXPECT_EQ(printed(), std::vector<std::string>{"0,0"});
    // The new page starts hidden, with the back button in its first place.
    EXPECT_FALSE(helper().mainView()->isVisibleOnScreen());
    EXPECT_EQ(helper().btnBack()->frame(), (ui::Rect{131, 2, 56, 56}));
}

TEST_F(ScriptPageTest, ScriptKillHidesThePageAndKeepsIt) {
    // script_kill hides the page but keeps it in the window with its panel.
    run("p = ui_create_panel(\"介绍\")\nui_add_panel(p)\nui_show()\nscript_kill(\"none\")\n");
    EXPECT_TRUE(helper().hasPage());
    EXPECT_TRUE(helper().mainView()->isInWindow());
    EXPECT_FALSE(helper().mainView()->isVisibleOnScreen());
    // ui_show followed at once by ui_hide ends hidden, and the panel count stays at 1.
    run("ui_show()\nui_hide()\n");
    EXPECT_FALSE(helper().mainView()->isVisibleOnScreen());
    EXPECT_EQ(helper().tabItemCount(), 1);
}

} // namespace
