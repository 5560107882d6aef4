/*
 * Checks how typed card numbers are cleaned by cardNumberForQuery, and drives the IC card and bike
 * pages of the inquiry tab. CardPageTest reaches each page with the tab's showWindow, at index 4
 * for the card page and 5 for the bike page. The card tests check that blank numbers send nothing,
 * that each button opens its own record mode titled with the cleaned number, and that unknown
 * cards alert. The bike test covers the distance window opened by touch and by mouse, and a query
 * that finds nothing.
 */
#include "DetailViews/ListFixture.h"
#include "SubViews/SubInquireBike.h"
#include "SubViews/SubInquireIccard.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

class CardPageTest : public ListFixture {
protected:
    // Advancing 1.1 seconds lets the window switch finish before the page pointer is read from the
    // tab.
    SubInquireIccard& cardPage() {
        tab().showWindow(4);
        driver.advance(1.1);
        return *tab().subIccard();
    }
    SubInquireBike& bikePage() {
        tab().showWindow(5);
        driver.advance(1.1);
        return *tab().subBike();
    }
};

// Whitespace is removed wherever it appears: leading, trailing, inside, tab, newline and the
// full-width space marked below. Any other character is kept, so "A-310" passes unchanged. A
// number made only of blanks becomes the empty string.
TEST(CardNumberTest, SpacesAreDroppedAndNothingElseIsChanged) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    const Case cases[] = {
        {"31000001", "31000001"},
        {"  31000001\t", "31000001"},
        {"3100 0001", "31000001"},
        {"\xE3\x80\x80"
         "31000001"
         "\xE3\x80\x80",
         "31000001"}, // the space of a Chinese keyboard
        {"A-310", "A-310"},
        {"", ""},
        {" \t\n", ""},
        {"\xE3\x80\x80", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardNumberForQuery(c.typed), c.sent) << '"' << c.typed << '"';
}

// Tries three blank forms, and for each one taps both buttons. Neither opens a list or hides the
// inputs. After the loop, not one request of either record kind has reached the canned back end.
TEST_F(CardPageTest, ABlankCardNumberAsksNothing) {
    launchOnInquire();
    useCannedBackEnd();
    auto& page = cardPage();
    for (const char* typed : {"", "   ", "\xE3\x80\x80"}) {
        page.cardField().setText(typed);
        ASSERT_TRUE(driver.tap(page.chargeButton()));
        ASSERT_TRUE(driver.tap(page.consumeButton()));
        EXPECT_FALSE(page.showTableView());
        EXPECT_TRUE(page.inputsShown());
    }
    driver.runUntilIdle();
    EXPECT_EQ(canned->count("getChargeRecords") + canned->count("getConsumerRecords"), 0u);
}

// Uses the demo back end. " 3100 0001 " is sent and titled as "31000001". The charge button gives
// kModeChargeRecords and the consume button gives kModeConsumerRecords. Back, and also closeView,
// bring the inputs back.
TEST_F(CardPageTest, EachButtonOpensItsRecordsForTheCardAndBackShowsTheInputsAgain) {
    launchOnInquire();
    auto& page = cardPage();
    page.cardField().setText(" 3100 0001 ");
    ASSERT_TRUE(driver.tap(page.chargeButton()));
    auto* l = page.showTableView();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mode(), ShowTableViewController::kModeChargeRecords);
    EXPECT_EQ(l->title(), "31000001");
    EXPECT_FALSE(page.inputsShown());
    ASSERT_TRUE(answered(*l, 1));
    ASSERT_FALSE(l->contents().empty());
    // The demo card is counted in money: its charges show the balance.
    EXPECT_NE(l->rowDetail(0).find("卡余额："), std::string::npos) << l->rowDetail(0);
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/card-charge-records.png"));
    ASSERT_TRUE(driver.tap(l->backButton()));
    EXPECT_TRUE(page.inputsShown());

    page.cardField().setText("31000002");
    ASSERT_TRUE(driver.tap(page.consumeButton()));
    l = page.showTableView();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mode(), ShowTableViewController::kModeConsumerRecords);
    ASSERT_TRUE(answered(*l, 1));
    ASSERT_FALSE(l->contents().empty());
    // This one is counted in rides.
    EXPECT_EQ(l->rowDetail(0).rfind("乘坐 ", 0), 0u);
    EXPECT_NE(l->rowDetail(0).find(" 次\n剩余： "), std::string::npos) << l->rowDetail(0);

    // A card the server does not know: its message, and an empty list.
    page.closeView();
    EXPECT_TRUE(page.inputsShown());
    page.cardField().setText("39999999");
    ASSERT_TRUE(driver.tap(page.chargeButton()));
    ASSERT_TRUE(answered(*page.showTableView(), 1));
    // An unknown card gives exactly one alert, and its list stays empty instead of showing
    // records.
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"提示"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"没有查询到卡号为39999999的IC卡。"});
    EXPECT_TRUE(page.showTableView()->contents().empty());
}

// Touching the distance field opens a five-row window of 50-point rows instead of the keyboard. A
// chosen row fills the field without its "m" suffix, hides the inputs and shows the info list,
// which row 0 closes again. A click beside the list closes the window without changing anything,
// and a click on a row chooses that distance.
TEST_F(CardPageTest, TheBikeDistanceComesFromItsWindowAndEveryQueryFindsNothing) {
    launchOnInquire();
    auto& page = bikePage();
    // Touching the field opens the window of distances instead of the keyboard.
    driver.tap(page.distanceField());
    // The field never becomes first responder, which is why no keyboard appears.
    EXPECT_NE(driver.firstResponder().get(), &page.distanceField());
    ASSERT_TRUE(page.isDistanceWindowShown());
    auto& distances = *page.distanceTable();
    ASSERT_EQ(distances.numberOfRows(), 5);
    std::vector<std::string> shown;
    for (int row = 0; row < distances.numberOfRows(); ++row) {
        EXPECT_EQ(distances.rectForRow(row).height, 50);
        shown.push_back(distances.cellForRow(row)->textLabel()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"500m", "1000m", "2000m", "5000m", "10000m"}));
    EXPECT_TRUE(driver.screenshot(std::string(TANSU_BIN_DIR) + "/bike-distances.png"));

    // Row 2 is "2000m" and the field receives "2000".
    ASSERT_TRUE(driver.tapRow(distances, 2));
    EXPECT_EQ(page.distanceField().text(), "2000");
    EXPECT_FALSE(page.isDistanceWindowShown());
    EXPECT_TRUE(page.queryButton().isHidden());
    EXPECT_TRUE(page.siteField().isHidden());
    EXPECT_TRUE(page.distanceField().isHidden());
    ASSERT_TRUE(page.isInfoListShown());
    EXPECT_EQ(page.infoTable().cellForRow(4)->textLabel()->text(), "10000m");

    ASSERT_TRUE(driver.tapRow(page.infoTable(), 0));
    EXPECT_FALSE(page.isInfoListShown());
    EXPECT_FALSE(page.queryButton().isHidden());
    EXPECT_EQ(page.distanceField().text(), "2000");

    // With the mouse: a click beside the list closes the window and changes nothing,
    // a click on a row chooses that distance.
    page.showDistanceWindow();
    auto layer = page.distanceTable()->superview();
    ASSERT_TRUE(layer);
    // The point lies on the window's layer outside the distance list. The window closes, the field
    // keeps "2000", and no info list opens.
    driver.mouseClick(*layer, ui::Point{10, 440});
    EXPECT_FALSE(page.isDistanceWindowShown());
    EXPECT_EQ(page.distanceField().text(), "2000");
    EXPECT_FALSE(page.isInfoListShown());
    page.showDistanceWindow();
    // With 50-point rows, y = 4 × 50 + 25 = 225 is the middle of row 4, so the click picks
    // "10000m" and the field reads "10000".
    driver.mouseClick(distances, ui::Point{100, 4 * 50 + 25});
    EXPECT_FALSE(page.isDistanceWindowShown());
    EXPECT_EQ(page.distanceField().text(), "10000");
    ASSERT_TRUE(driver.tapRow(page.infoTable(), 0));

    // Even with a distance set, the query ends in a single apology alert.
    ASSERT_TRUE(driver.tap(page.queryButton()));
    EXPECT_EQ(driver.alertTitles(), std::vector<std::string>{"对不起"});
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"没有查询到任何信息"});
}

} // namespace
