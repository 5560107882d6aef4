// The client on the Inquire tab with the result list screen at hand: a list
// opened on a host view of its own (so the nested screens it opens have a
// parent), answers counted, and the charge caches of the temporary folder
// removed before each test.
#pragma once

#include "DetailViews/LocationFixture.h"
#include "DetailViews/ShowTableViewController.h"
#include "Helper/Charge/ChargeManager.h"
#include "platform/Paths.h"

#include <filesystem>
#include <initializer_list>

// The answer fragment with the status in the first record, as the back end writes it.
inline std::string listFragment(std::initializer_list<std::string> rows, const std::string& code = "200",
                                const std::string& msg = "成功") {
    std::string out = "<NewDataSet>";
    bool first = true;
    for (const auto& row : rows) {
        out += "<Table>";
        if (first)
            out += "<code>" + code + "</code><msg>" + msg + "</msg>";
        out += row + "</Table>";
        first = false;
    }
    if (first)
        out += "<Table><code>" + code + "</code><msg>" + msg + "</msg></Table>";
    return out + "</NewDataSet>";
}

class ListFixture : public LocationFixture {
protected:
    struct Opener : ShowTableDelegate {
        int returns{0};
        void doWithReturn() override { ++returns; }
    };

    void SetUp() override {
        LocationFixture::SetUp();
        removeChargeCaches();
        ChargeManager::getInstance().reset();
    }
    void TearDown() override {
        list.reset();
        if (host)
            host->removeFromSuperview();
        ChargeManager::getInstance().reset();
        LocationFixture::TearDown();
    }

    static void removeChargeCaches() {
        std::error_code ec;
        for (auto& entry : std::filesystem::directory_iterator(platform::temporaryDirectory(), ec)) {
            auto name = entry.path().filename().string();
            if (name.rfind("charge_point_", 0) == 0 || name.rfind("content_charge_area", 0) == 0)
                std::filesystem::remove(entry.path(), ec);
        }
    }

    // Opens a list on a host view laid where the Inquire tab's pages lie and
    // waits for its first answer (none in mode 1 when the cache answers).
    ShowTableViewController& open(int mode, const std::string& title, bool waitForAnswer = true) {
        list.reset();
        if (!host) {
            host = platform::ui::View::create(TabInquireViewController::kLaterPageFrame);
            driver.root()->addSubview(host);
        }
        list = std::make_unique<ShowTableViewController>(&opener, mode, title);
        host->addSubview(list->view());
        if (waitForAnswer) {
            EXPECT_TRUE(answered(*list, 1));
        }
        return *list;
    }

    // Waits until the list has read this many answers and its overlay is gone.
    bool answered(ShowTableViewController& l, int answers) {
        return driver.runUntil([&] {
            return l.answersRead() >= answers && platform::ui::ProgressOverlay::count(*l.view()) == 0;
        });
    }

    // Pulls the list down past its header and lets go.
    void pullDown(ShowTableViewController& l) { driver.drag(l.table(), 0, 90); }

    Opener opener;
    std::shared_ptr<platform::ui::View> host;
    std::unique_ptr<ShowTableViewController> list;
};
