// The operations that other screens and scanned codes use to fill the
// Inquire tab's pages: each fills the right field, closes what covers the
// page and shows it.
#include "DetailViews/LocationFixture.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireTransfer.h"

using namespace platform;

namespace {

using InquireFillTest = LocationFixture;

// Sets the location page's line and station first, so the showLocation steps below can show which
// field a nullopt argument leaves alone.
TEST_F(InquireFillTest, EachOperationFillsItsPageAndShowsIt) {
    launchOnInquire();
    auto& transfer = *tab().subTransfer();
    auto& busline = *tab().subBusline();
    page().lineField().setText("5");
    page().stationField().setText("南门");

    // setTransferStart switches the tab to index 2, the transfer page, and writes only its begin
    // field; the end field stays empty.
    tab().setTransferStart("鼓楼");
    EXPECT_EQ(tab().currentIndex(), 2);
    EXPECT_EQ(transfer.beginField().text(), "鼓楼");
    EXPECT_EQ(transfer.endField().text(), "");

    // Filling the end keeps the begin written by the step before, so the two setters can build a
    // route in either order.
    tab().setTransferEnd("火车站");
    EXPECT_EQ(transfer.beginField().text(), "鼓楼");
    EXPECT_EQ(transfer.endField().text(), "火车站");

    // showLineQuery moves the tab to index 3 and writes the line page's one field.
    tab().showLineQuery("K1");
    EXPECT_EQ(tab().currentIndex(), 3);
    EXPECT_EQ(busline.lineField().text(), "K1");

    // None leaves a field as it was; an empty text empties it.
    tab().showLocation(std::string("1"), std::nullopt);
    EXPECT_EQ(tab().currentIndex(), 1);
    EXPECT_EQ(page().lineField().text(), "1");
    EXPECT_EQ(page().stationField().text(), "南门");
    tab().showLocation(std::nullopt, std::string("鼓楼"));
    EXPECT_EQ(page().lineField().text(), "1");
    EXPECT_EQ(page().stationField().text(), "鼓楼");
    tab().showLocation(std::string(), std::string("人民广场"));
    EXPECT_EQ(page().lineField().text(), "");
    EXPECT_EQ(page().stationField().text(), "人民广场");
}

// Each block opens a result screen over a page and then calls the fill operation for that page;
// the fill must close the covering screen and show the page's input fields again.
TEST_F(InquireFillTest, FillingAPageClosesTheScreensThatCoverIt) {
    launchOnInquire();
    auto& transfer = *tab().subTransfer();
    auto& busline = *tab().subBusline();

    transfer.beginField().setText("鼓楼");
    transfer.endField().setText("火车站");
    transfer.btnQueryClick();
    ASSERT_TRUE(transfer.showTransferView());
    EXPECT_FALSE(transfer.inputsShown());
    // The popup is opened on top of the plan screen, so the single setTransferEnd call must
    // dismiss both of them.
    transfer.showPopup(SubInquireTransfer::kEnd);
    tab().setTransferEnd("南门");
    EXPECT_TRUE(transfer.showTransferView()->isClosed());
    EXPECT_FALSE(transfer.isPopupShown());
    EXPECT_TRUE(transfer.inputsShown());
    EXPECT_EQ(transfer.endField().text(), "南门");

    busline.queryBusLine("K1");
    ASSERT_TRUE(busline.showLineView());
    EXPECT_FALSE(busline.inputsShown());
    tab().showLineQuery("鼓楼");
    EXPECT_TRUE(busline.showLineView()->isClosed());
    EXPECT_TRUE(busline.inputsShown());
    EXPECT_EQ(busline.lineField().text(), "鼓楼");

    // The position screen opened here must be closed by the fill and must also stop refreshing.
    auto& s = open("1", "鼓楼");
    tab().showLocation(std::string("2"), std::nullopt);
    EXPECT_TRUE(s.isClosed());
    EXPECT_FALSE(s.isRefreshing());
    EXPECT_TRUE(page().inputsShown());
}

} // namespace
