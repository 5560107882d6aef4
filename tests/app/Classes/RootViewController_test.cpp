/*
 * Tests of the root controller's behaviour, each run on AppFixture: most tests call launch() and
 * then drive taps, notification posts and clock advances through `driver`. They check which tab
 * page is current and how the page left behind fades out, that repeated "showBusLine" posts share
 * one popup, the weather text and icon, how the user id is obtained, the version-check alerts and
 * the scanner. VersionAnswersShowTheirAlerts never launches; it hands answer fragments straight to
 * CommonHelper::deliverUpdate. Page changes are followed by a 1.1-second advance, a margin past
 * the one-second fade, so the next check sees the animation finished.
 */
#include "Classes/ShowBusLines.h"
#include "Helper/Common/CommonHelper.h"
#include "Helper/Common/MyHelper.h"
#include "TabViews/TabHomeViewController.h"
#include "TabViews/TabInquireViewController.h"
#include "TabViews/TabMoreViewController.h"
#include "SubViews/SubInquireLocation.h"
#include "platform/ui/TextField.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/PictureCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/AppFixture.h"

using namespace platform;

using RootViewControllerTest = AppFixture;

// At launch the Inquire page is current and sits in kPageFrame inside the root view. lastView is
// null, so no page is fading out.
TEST_F(RootViewControllerTest, StartUpEndsOnTheInquireTabWithoutAFadeOut) {
    launch();
    EXPECT_EQ(root().currentView(), app->m_viewTabInquire->view());
    EXPECT_EQ(root().lastView(), nullptr);
    EXPECT_EQ(app->m_viewTabInquire->view()->frame(), RootViewController::kPageFrame);
    EXPECT_TRUE(app->m_viewTabInquire->view()->isDescendantOfView(*root().view()));
    // The five buttons lie above the page.
    auto subviews = root().view()->subviews();
    // The ASSERT must come before back() below, because back() on an empty vector is undefined.
    ASSERT_GE(subviews.size(), 5u);
    // "更多" is the last subview, so the buttons were added after the page and draw above it.
    EXPECT_EQ(subviews.back()->displayedText(), "更多");

    // Pressing the shown tab changes nothing.
    ASSERT_TRUE(driver.tapText("查询"));
    // lastView is still null, so tapping the tab already shown started no fade-out.
    EXPECT_EQ(root().lastView(), nullptr);
}

// The "更多" page keeps its own frame {10,100,290,292} rather than kPageFrame. The page it replaces
// fades over one second and leaves the hierarchy when the fade ends.
TEST_F(RootViewControllerTest, MoreShowsInItsSmallFrameAndHomeFadesItOutOverOneSecond) {
    launch();
    ASSERT_TRUE(driver.tapText("更多"));
    auto more = app->m_viewTabMore->view();
    EXPECT_EQ(more->frame(), (ui::Rect{10, 100, 290, 292}));
    EXPECT_EQ(root().currentView(), more);
    driver.advance(1.1); // the Inquire page has faded out and left

    ASSERT_TRUE(driver.tapText("首页"));
    EXPECT_EQ(root().lastView(), more);
    driver.advance(0.5);
    // Halfway through the one-second fade, alpha ≈ 1 − 0.5 = 0.5, within the 0.1 tolerance.
    EXPECT_NEAR(more->presentationAlpha(), 0.5, 0.1);
    EXPECT_TRUE(more->superview());
    driver.advance(0.6);
    // 0.5 + 0.6 = 1.1 s is past the fade, so the page has been removed from its superview.
    EXPECT_FALSE(more->superview());
    EXPECT_EQ(root().currentView(), app->m_viewTabHome->view());

    // Shown again, the page faded out earlier fades back in from 0.
    ASSERT_TRUE(driver.tapText("更多"));
    // The earlier fade-out left the page at alpha 0, so it starts there and reaches 1 once the 1.1
    // s fade-in has passed.
    EXPECT_NEAR(more->presentationAlpha(), 0.0, 0.05);
    driver.advance(1.1);
    EXPECT_NEAR(more->presentationAlpha(), 1.0, 0.01);
}

// Leaving the Inquire tab by a bottom button used to leave its field editing,
// with the keyboard up over the next page.
TEST_F(RootViewControllerTest, LeavingAPageByABottomButtonEndsEditingInItsFields) {
    launch();
    // The Inquire page has a "查询" button of its own.
    auto inquireTab = [&] {
        for (auto& v : driver.findAllByText("查询"))
            if (v->superview() == root().view())
                return v;
        return std::shared_ptr<ui::View>();
    };
    // Each other tab is tried in turn, and every iteration first goes back to Inquire and waits
    // for its fade.
    for (const char* tab : {"首页", "收藏", "更多"}) {
        ASSERT_TRUE(inquireTab());
        ASSERT_TRUE(driver.tap(*inquireTab()));
        driver.advance(1.1);
        auto& field = app->m_viewTabInquire->subLocation()->lineField();
        ASSERT_TRUE(driver.tap(field)) << tab;
        ASSERT_TRUE(field.isEditing()) << tab;
        ASSERT_TRUE(driver.tapText(tab));
        EXPECT_FALSE(field.isEditing()) << tab;
        // The driver's first responder is checked as well as the field's state, so no keyboard can
        // stay up over the next page.
        EXPECT_EQ(driver.firstResponder(), nullptr) << tab;
        driver.advance(1.1);
        // Open alerts are pressed away so they cannot swallow the next iteration's taps.
        while (!driver.alerts().empty()) // the favourites ask for a login first
            driver.pressAlertButton(0);
    }
}

// The second post reuses the window from the first. It unhides the window and raises it to the end
// of the root's subviews.
TEST_F(RootViewControllerTest, TwoShowBusLinePostsMakeOnePopup) {
    launch();
    NotificationCenter::defaultCenter().post("showBusLine");
    auto* popup = root().busLinesWindow();
    ASSERT_TRUE(popup);
    // The popup is hidden first so the second post can be seen to show it again.
    popup->view()->setHidden(true);
    NotificationCenter::defaultCenter().post("showBusLine");
    EXPECT_EQ(root().busLinesWindow(), popup);
    EXPECT_FALSE(popup->view()->isHidden());
    EXPECT_EQ(root().view()->subviews().back(), popup->view());
}

// The text and the icon are awaited separately, because the icon arrives by a download after the
// text.
TEST_F(RootViewControllerTest, WeatherTextArrivesAndTheIconShowsAsSoonAsItIsDownloaded) {
    launch();
    ASSERT_TRUE(driver.runUntil([&] { return !root().weatherLabel().text().empty(); }));
    ASSERT_TRUE(driver.runUntil([&] { return !root().weatherImage().image().isNull(); }));
    // The icon lies in the picture cache; the documents folder holds none.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictureCacheDirectory()), {}), 1);
    for (auto& entry : std::filesystem::directory_iterator(documentsDirectory()))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
    // After a second fetch the image is checked with no wait of its own.
    root().getTodayWeather();
    ASSERT_TRUE(driver.runUntil([&] { return !root().weatherLabel().text().empty(); }));
    EXPECT_FALSE(root().weatherImage().image().isNull());
}

// With an id stored before launch, the single SOAP request is the weather one, and the stored id
// is unchanged.
TEST_F(RootViewControllerTest, AStoredUserIdSendsNoAnonymousRegistration) {
    ASSERT_TRUE(MyHelper::setUserId("u-stored"));
    launch();
    ASSERT_TRUE(driver.runUntil([&] { return !root().weatherLabel().text().empty(); }));
    // The predicate is never true, so runUntil waits the whole 0.3 s, leaving time for any late
    // registration request to arrive.
    driver.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(server->soapRequestCount(), 1u); // the weather only
    EXPECT_EQ(MyHelper::getUserId(), "u-stored");
}

TEST_F(RootViewControllerTest, FirstRunGetsAnAnonymousUserId) {
    launch();
    ASSERT_TRUE(driver.runUntil([] { return MyHelper::getUserId().has_value(); }));
    EXPECT_FALSE(MyHelper::getUserId()->empty());
}

// The title depends on both fields. Only code 200 with needUpdate true gives "版本升级", while code
// 500 with needUpdate true still gives "您不需要升级".
TEST_F(RootViewControllerTest, VersionAnswersShowTheirAlerts) {
    struct Case {
        const char* fragment;
        const char* title;
    };
    const Case cases[] = {
        {"<NewDataSet><T><code>200</code><needUpdate>false</needUpdate></T></NewDataSet>", "您不需要升级"},
        {"<NewDataSet><T><code>500</code><needUpdate>true</needUpdate></T></NewDataSet>", "您不需要升级"},
        {"<NewDataSet><T><code>200</code><needUpdate>true</needUpdate></T></NewDataSet>", "版本升级"},
    };
    for (auto& c : cases) {
        CommonHelper::getInstance().deliverUpdate(std::string(c.fragment));
        ASSERT_EQ(driver.alertTitles().size(), 1u) << c.fragment;
        EXPECT_EQ(driver.alertTitles()[0], c.title) << c.fragment;
        // Every alert is dismissed so that the next case sees exactly one.
        while (!driver.alerts().empty())
            driver.pressAlertButton(0);
    }
    // Either button of the version alert says "过了".
    CommonHelper::getInstance().deliverUpdate(std::string(cases[2].fragment));
    EXPECT_EQ(driver.alerts().back()->buttonTitleAtIndex(0), "以后再说");
    EXPECT_EQ(driver.alerts().back()->buttonTitleAtIndex(1), "立即升级");
    driver.pressAlertButton("立即升级");
    EXPECT_EQ(driver.alertMessages(), std::vector<std::string>{"过了"});
    driver.pressAlertButton(0);
    // No answer at all shows nothing.
    CommonHelper::getInstance().deliverUpdate(std::nullopt);
    EXPECT_TRUE(driver.alerts().empty());
}

// The title depends on what the server answers, so either title passes.
TEST_F(RootViewControllerTest, VersionCheckAgainstTheServerEndsInAnAlert) {
    launch();
    CommonHelper::getInstance().checkUpdate();
    ASSERT_TRUE(driver.runUntil([&] { return !driver.alerts().empty(); }));
    auto title = driver.alertTitles()[0];
    EXPECT_TRUE(title == "您不需要升级" || title == "版本升级") << title;
}

TEST_F(RootViewControllerTest, ScanOpensTheScannerWhichGoesWhenCancelled) {
    launch();
    ASSERT_TRUE(driver.tapText("扫描"));
    ASSERT_TRUE(root().scanner());
    EXPECT_TRUE(root().scanner()->isPresented());
    root().scanner()->cancel();
    // The one-second advance lets the dismissal finish before isPresented is read.
    driver.advance(1.0);
    EXPECT_FALSE(root().scanner()->isPresented());
}

TEST_F(RootViewControllerTest, AReadCodeClosesTheScanner) {
    launch();
    auto png = documentsDirectory() + "/code.png";
    // The QR image is made by the qrencode command through the shell, so the tool must be on the
    // PATH. A non-zero exit status fails the test.
    ASSERT_EQ(std::system(("qrencode -o '" + png + "' 'http://t.cn/q/00S001010203'").c_str()), 0);
    ASSERT_TRUE(driver.tapText("扫描"));
    ASSERT_TRUE(root().scanner()->scanImageFile(png));
    driver.advance(1.0);
    // Reading a code from the file dismisses the scanner once the one-second advance has passed.
    EXPECT_FALSE(root().scanner()->isPresented());
}
