// The nearby page's pointer: there and back in 0.7 s legs, fading to 0.2 on
// the way down, for as long as a rider may look at it.
#include "SubViews/SubHomeNearby.h"
#include "TabViews/TabHomeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TestDriver.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using namespace platform::ui;

// The model values are already the end frame and alpha 0.2, while the presentation still shows the
// start frame at alpha 1. The animation therefore runs from kArrowStart to kArrowEnd.
TEST(SubHomeNearbyTest, ThePointerMovesDownFadingAndComesBackLegAfterLeg) {
    TestDriver driver;
    SubHomeNearby page;
    driver.root()->addSubview(page.view());
    auto& arrow = page.arrow();
    EXPECT_EQ(arrow.image().name(), "nearby_arrow.png");
    EXPECT_EQ(arrow.presentationFrame(), SubHomeNearby::kArrowStart);
    EXPECT_EQ(arrow.presentationAlpha(), 1);
    EXPECT_EQ(arrow.frame(), SubHomeNearby::kArrowEnd);
    EXPECT_EQ(arrow.alpha(), 0.2);

    // 0.35 s is half a 0.7 s leg. Both y and alpha sit about midway: 120 between 90 and 150, and
    // 0.6 between 1 and 0.2.
    driver.advance(0.35);
    EXPECT_NEAR(arrow.presentationFrame().y, 120, 4) << "half way down";
    EXPECT_NEAR(arrow.presentationAlpha(), 0.6, 0.05);
    driver.advance(0.34);
    EXPECT_NEAR(arrow.presentationFrame().y, 150, 1);
    EXPECT_NEAR(arrow.presentationAlpha(), 0.2, 0.02);
    // The second leg runs back up to the start, so each round is a leg down and a leg up.
    driver.advance(0.70);
    EXPECT_NEAR(arrow.presentationFrame().y, 90, 1) << "back up after the second leg";
    EXPECT_NEAR(arrow.presentationAlpha(), 1, 0.02);
    driver.advance(0.7 * 20);
    EXPECT_TRUE(arrow.isAnimating()) << "a thousand rounds last far longer";
}

class NearbyTabTest : public AppFixture {};

TEST_F(NearbyTabTest, TheHomeTabShowsTheNearbyPage) {
    launch();
    ASSERT_TRUE(driver.tapText("首页"));
    ASSERT_TRUE(driver.tapText("周边"));
    driver.advance(1.0);
    ASSERT_TRUE(driver.findContaining("周边吃喝玩乐"));
    // Any image view counts, since other pictures on the page are found too.
    auto arrows = driver.findAll<ImageView>();
    EXPECT_TRUE(std::any_of(arrows.begin(), arrows.end(), [](auto& a) {
        return a->image().name() == "nearby_arrow.png" && a->isAnimating();
    }));
}
