// A page button's sub runs on a worker and carries its page operations to the
// main thread, even while a delivered script holds the main thread.
#include "Helper/ScriptHelper.h"
#include "Helper/ScriptHostConfig.h"
#include "Helper/ScriptUiQueue.h"
#include "platform/support/LocalHttpServer.h"
#include "support/HostRun.h"

#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

namespace ui = platform::ui;

// A script service whose replies wait for what the test says: "hold" until
// the delivered script has sent "release", "waitSub" until the button's sub
// has sent "subDone".
class GatedService {
public:
    GatedService() {
        server.http().Post("/OnlineMethod/Default.aspx",
                           [this](const httplib::Request& req, httplib::Response& res) {
                               const std::string function = req.get_param_value("functionID");
                               std::unique_lock lock(mutex);
                               seen.push_back(function);
                               changed.notify_all();
                               std::string reply = "OK";
                               if (function == "hold")
                                   reply = wait(lock, "release") ? "held" : "no release";
                               else if (function == "waitSub")
                                   reply = wait(lock, "subDone") ? "done" : "no sub";
                               res.set_content(reply, "text/plain; charset=utf-8");
                           });
        server.start();
        ScriptHostConfig config;
        config.scriptServiceUrl = server.url("/OnlineMethod/Default.aspx");
        ScriptHostConfig::set(config);
    }
    ~GatedService() { ScriptHostConfig::set({}); }

    bool wasSeen(const std::string& function) {
        std::lock_guard lock(mutex);
        return std::find(seen.begin(), seen.end(), function) != seen.end();
    }

private:
    // A limit only so that a broken build fails instead of hanging; the
    // test waits for the event, never for the time.
    bool wait(std::unique_lock<std::mutex>& lock, const std::string& function) {
        return changed.wait_for(lock, std::chrono::seconds(60),
                                [&] { return std::find(seen.begin(), seen.end(), function) != seen.end(); });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;

public:
    // Last, so that it stops before the fields its handlers use go.
    LocalHttpServer server;
};

TEST(ScriptThreads, ButtonPressedWhileADeliveredScriptRunsFinishesWithoutDeadlock) {
    ui::TestDriver driver(false);
    ScriptHelper::getInstance().reset();
    GatedService service;

    // The shop's page, with a button whose sub waits on the network and
    // then builds on the page.
    HostRun shop;
    auto report = shop.run("sub main(ObjectArray args[10])\n"
                           "Object p\nObject c\n"
                           "p = ui_create_panel(\"介绍\")\n"
                           "ui_add_panel(p)\n"
                           "c = ui_create_button(\"领取优惠码\", \"onCoupon\")\n"
                           "ui_add_ctrl_to_panel(c, p)\n"
                           "ui_show_tab()\nui_show_toolbar()\nui_show()\n"
                           "endsub\n"
                           "sub onCoupon(Object code)\n"
                           "Object r\nObject c\n"
                           "r = call(@netcall, \"hold\", code)\n"
                           "c = ui_create_label(\"优惠码 \" + r)\n"
                           "ui_add_ctrl_to_panel(c, \"0\")\n"
                           "ui_show_alert(\"优惠码\", code + \":\" + r)\n"
                           "call(@netcall, \"subDone\")\n"
                           "endsub\n",
                           "S1");
    ASSERT_TRUE(report.ok) << report.message;
    auto button = ScriptHelper::getInstance().getFromViewDicts(0);
    ASSERT_TRUE(button);
    ASSERT_TRUE(driver.tap(*button));
    ASSERT_TRUE(driver.runUntil([&] { return service.wasSeen("hold"); }, 60));

    // A second script is delivered and runs on the main thread while the
    // sub still runs: it lets the sub go on and waits until the sub, which
    // needs the main thread for its page operations, has finished.
    HostRun delivered;
    report = delivered.run("sub main(ObjectArray args[10])\n"
                           "Object r\n"
                           "call(@netcall, \"release\")\n"
                           "r = call(@netcall, \"waitSub\")\n"
                           "println(r)\n"
                           "endsub\n",
                           "S2");
    ASSERT_TRUE(report.ok) << report.message;
    EXPECT_EQ(delivered.lines(), std::vector<std::string>{"println:done"});
    ASSERT_TRUE(driver.runUntil([] { return ScriptHelper::getInstance().runningButtonSubs() == 0; }, 60));
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"S1:held"});
    auto label = ScriptHelper::getInstance().getFromViewDicts(1);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->frame().y, 38);
    EXPECT_EQ(ScriptUiQueue::pendingCount(), 0);
    ScriptHelper::getInstance().reset();
}

TEST(ScriptThreads, WorkerOperationsRunOnTheMainThreadInOrder) {
    ui::TestDriver driver(false);
    std::vector<int> order;
    std::atomic<bool> done{false};
    platform::runWorker([&] {
        for (int i = 0; i < 20; ++i)
            ScriptUiQueue::perform([&order, i] {
                EXPECT_TRUE(platform::isMainThread());
                order.push_back(i);
            });
        const int answer = ScriptUiQueue::perform([] { return 42; });
        EXPECT_EQ(answer, 42);
        done = true;
    });
    ASSERT_TRUE(driver.runUntil([&] { return done.load(); }, 60));
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
}

} // namespace
