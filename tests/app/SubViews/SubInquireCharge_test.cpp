/*
 * Drives the charge page of the inquiry tab through the UI test driver and checks where its area
 * list comes from: the server, a cache file at ChargeManager::cachePath, or a single no-data row.
 * Each test opens the page from the tab's charge button. It then waits on the canned back end's
 * request counts and on progress overlays clearing before it reads any rows. The cache tests call
 * reset and getChargePoint(false) on the ChargeManager singleton to act as a fresh run. The last
 * test opens an area's charge points over the hidden area table and comes back.
 */
#include "DetailViews/ListFixture.h"
#include "SubViews/SubInquireCharge.h"
#include "platform/TextFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/CDRefreshView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

// Adds helpers to ListFixture that open the charge page, wait for overlays to clear, read row
// texts and build canned area answers.
class ChargePageTest : public ListFixture {
protected:
    // The charge page as the tab shows it, with the manager's answers waited for.
    SubInquireCharge& openPage() {
        // Driver time is advanced 1.1 seconds after the tap so the tab's switch has finished
        // before subCharge is read.
        EXPECT_TRUE(driver.tap(*tab().chargeButton()));
        driver.advance(1.1);
        auto* page = tab().subCharge();
        EXPECT_TRUE(page);
        settle(*page->view());
        return *page;
    }
    // Waits until no area request is on its way (its overlay lies over the root view).
    void settled() { settle(*root().view()); }

    // Reads the text of every row in table order, so a comparison with a vector checks both the
    // count and the order of the areas.
    std::vector<std::string> rowTexts(SubInquireCharge& page) {
        std::vector<std::string> out;
        for (int row = 0; row < page.table().numberOfRows(); ++row)
            out.push_back(page.table().cellForRow(row)->textLabel()->text());
        return out;
    }

    // Builds one Table per name, and only the first carries code 200 and a message. For example,
    // areas({"甲区", "乙区"}) gives
    // <NewDataSet><Table><code>200</code><msg>成功</msg><name>甲区</name></Table><Table><name>乙区</name></Table></NewDataSet>.
    std::string areas(std::initializer_list<const char*> names) {
        std::string out = "<NewDataSet>";
        bool first = true;
        for (const char* name : names) {
            out += "<Table>";
            if (first)
                out += "<code>200</code><msg>成功</msg>";
            out += std::string("<name>") + name + "</name></Table>";
            first = false;
        }
        return out + "</NewDataSet>";
    }

private:
    void settle(ui::View& view) { EXPECT_TRUE(this->settledView(view)); }
    // Settled means no progress overlay on the given view and none on the root view. runUntil
    // returns false when that state never comes, and settle then records a failure.
    bool settledView(ui::View& view) {
        return driver.runUntil([&] {
            return ui::ProgressOverlay::count(view) == 0 && ui::ProgressOverlay::count(*root().view()) == 0;
        });
    }
};

// No cache and a failing server leave one 50-point-high kNoData row. Tapping it opens no point
// list and raises no alert. Once the server has an answer, a 90-point drag on the table asks again
// and two rows replace the placeholder.
TEST_F(ChargePageTest, WithoutCacheOrServerTheOnlyRowAsksForAPullAndAPullAsksAgain) {
    launchOnInquire();
    useCannedBackEnd(); // it answers the area request with a server error
    auto& page = openPage();
    // Waits for exactly one area request before checking the rows, so the placeholder is judged
    // after the failed answer and not before it.
    ASSERT_TRUE(driver.runUntil([&] { return canned->count("getChargePointArea") == 1; }));
    settled();
    EXPECT_EQ(rowTexts(page), std::vector<std::string>{SubInquireCharge::kNoData});
    EXPECT_EQ(page.table().rectForRow(0).height, 50);
    ASSERT_TRUE(driver.tapRow(page.table(), 0));
    EXPECT_FALSE(page.showTableView());
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/charge-areas-empty.png"));

    canned->answer("getChargePointArea", areas({"甲区", "乙区"}));
    driver.drag(page.table(), 0, 90);
    ASSERT_TRUE(driver.runUntil([&] { return ChargeManager::getInstance().getChargeCount() == 2; }));
    // A count of 2 shows the drag sent a new request instead of reading the list from somewhere
    // else.
    EXPECT_EQ(canned->count("getChargePointArea"), 2u);
    EXPECT_EQ(rowTexts(page), (std::vector<std::string>{"甲区", "乙区"}));
}

// The rows keep the server's order C, A, B unsorted, and the answer is written to the cache file.
// A reset manager asked with false is then answered from the cache with no second request. A pull
// sends a request and overwrites the cache.
TEST_F(ChargePageTest, AreasKeepTheServerOrderAndComeFromTheCacheUntilPulled) {
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getChargePointArea", areas({"C区", "A区", "B区"}));
    auto& page = openPage();
    ASSERT_TRUE(driver.runUntil([&] { return ChargeManager::getInstance().getChargeCount() == 3; }));
    settled();
    EXPECT_EQ(rowTexts(page), (std::vector<std::string>{"C区", "A区", "B区"}));
    EXPECT_EQ(page.table().cellForRow(0)->textLabel()->font(), ui::Font::named("Arial", 17));
    const auto cached = readTextFile(ChargeManager::cachePath());
    ASSERT_TRUE(cached);
    EXPECT_NE(cached->find("<name>A区</name>"), std::string::npos);

    // A new run: the manager knows nothing, the cache answers without a request.
    auto& manager = ChargeManager::getInstance();
    // With reset and then getChargePoint(false), the request count staying at 1 is what proves the
    // three areas came from the cache file.
    manager.reset();
    manager.getChargePoint(false);
    driver.runUntilIdle();
    EXPECT_EQ(canned->count("getChargePointArea"), 1u);
    EXPECT_EQ(manager.areas(), (std::vector<std::string>{"C区", "A区", "B区"}));

    // Pulling down goes past the cache, and the new answer replaces it.
    manager.setM_delegate(&page);
    canned->answer("getChargePointArea", areas({"D区"}));
    driver.drag(page.table(), 0, 90);
    ASSERT_TRUE(driver.runUntil([&] { return canned->count("getChargePointArea") == 2; }));
    ASSERT_TRUE(driver.runUntil([&] { return manager.getChargeCount() == 1; }));
    EXPECT_EQ(rowTexts(page), std::vector<std::string>{"D区"});
    settled();
    EXPECT_NE(readTextFile(ChargeManager::cachePath())->find("<name>D区</name>"), std::string::npos);
}

// Three caches hold no usable area: a cut-off fragment, a well-formed one with only code 999, and
// plain text. Each makes getChargePoint(false) send one request, and the answer with 甲区 is written
// over the cache. Afterwards a refusal with code 999 empties the list but leaves 甲区 in the cache.
TEST_F(ChargePageTest, ACacheWithoutAreasIsFetchedAgainAndARefusalIsNotKept) {
    struct Case {
        const char* what;
        std::string cache;
    };
    const Case cases[] = {
        {"not a fragment", "<NewDataSet><Table><name>甲区"},
        {"a fragment without areas",
         "<NewDataSet><Table><code>999</code><msg>维护中</msg></Table></NewDataSet>"},
        {"plain text", "甲区,乙区"},
    };
    launchOnInquire();
    useCannedBackEnd();
    canned->answer("getChargePointArea", areas({"甲区"}));
    auto& manager = ChargeManager::getInstance();
    // Counts the requests so far, so each case waits for exactly one more. The counts go 1, 2, 3
    // over the three cases.
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeTextFile(ChargeManager::cachePath(), c.cache));
        manager.reset();
        manager.getChargePoint(false);
        ASSERT_TRUE(driver.runUntil([&] { return canned->count("getChargePointArea") == asked + 1; }));
        ++asked;
        ASSERT_TRUE(driver.runUntil([&] { return manager.getChargeCount() == 1; }));
        settled();
        EXPECT_NE(readTextFile(ChargeManager::cachePath())->find("甲区"), std::string::npos);
    }

    // The server refuses: the list empties, but the next visit asks again.
    canned->answer("getChargePointArea",
                   "<NewDataSet><Table><code>999</code><msg>维护中</msg></Table></NewDataSet>");
    // true goes past the cache, as the pull does, so the refusal reaches the manager even though
    // the cache holds an area.
    manager.getChargePoint(true);
    ASSERT_TRUE(driver.runUntil([&] { return manager.getChargeCount() == 0; }));
    settled();
    const auto kept = readTextFile(ChargeManager::cachePath());
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->find("甲区"), std::string::npos);
}

// Runs against the demo back end. getChargeItem gives nothing for -1 and for an index equal to the
// count. Tapping row 0 opens a kModeChargePoints list titled with that area, in the table's frame,
// with the area table hidden until back is tapped.
TEST_F(ChargePageTest, AnAreaOpensItsChargePointsOverTheAreaListUntilTheListsBack) {
    launchOnInquire();
    auto& page = openPage();
    ASSERT_TRUE(driver.runUntil([] { return ChargeManager::getInstance().getChargeCount() > 0; }));
    settled();
    const auto area = *ChargeManager::getInstance().getChargeItem(0);
    EXPECT_FALSE(ChargeManager::getInstance().getChargeItem(-1));
    EXPECT_FALSE(ChargeManager::getInstance().getChargeItem(ChargeManager::getInstance().getChargeCount()));
    ASSERT_TRUE(driver.tapRow(page.table(), 0));
    auto* points = page.showTableView();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->mode(), ShowTableViewController::kModeChargePoints);
    EXPECT_EQ(points->title(), area);
    EXPECT_EQ(points->view()->frame(), page.table().frame());
    EXPECT_TRUE(page.table().isHidden());
    ASSERT_TRUE(driver.runUntil([&] { return !points->contents().empty(); }));
    settled();
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/charge-points.png"));
    ASSERT_TRUE(driver.tap(points->backButton()));
    EXPECT_FALSE(page.table().isHidden());
}

} // namespace
