// Animations that repeat, going there and back when they reverse, and end on
// the new values after their last leg.
#include "platform/RunLoop.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

using namespace platform::ui;

TEST(RepeatingAnimationTest, LegsAlternateWhenReversingAndTheLastLegEndsOnTheNewValues) {
    struct Case {
        const char* what;
        bool autoreverses;
        double repeatCount;
        size_t legs; // of 0.5 s each
    };
    const Case cases[] = {
        {"there and back, twice", true, 2, 4},
        {"there three times", false, 3, 3},
        {"no repeat count runs once", false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver driver;
        auto view = View::create({0, 0, 50, 50});
        driver.root()->addSubview(view);
        int stopped = 0;
        View::beginAnimations();
        View::setAnimationDuration(0.5);
        View::setAnimationCurve(AnimationCurve::Linear);
        View::setAnimationRepeatAutoreverses(c.autoreverses);
        View::setAnimationRepeatCount(c.repeatCount);
        View::setAnimationDidStop([&](bool) { ++stopped; });
        view->setFrame({0, 100, 50, 50});
        View::commitAnimations();
        EXPECT_EQ(view->frame().y, 100) << "the model takes the new value at once";

        driver.advance(0.25);
        EXPECT_NEAR(view->presentationFrame().y, 50, 3);
        for (size_t leg = 0; leg < c.legs; ++leg) {
            // Just before the end of the leg: close to where the leg goes.
            driver.advance(0.24);
            const double y = view->presentationFrame().y;
            const bool last = leg + 1 == c.legs;
            const double goingTo = c.autoreverses && leg % 2 == 1 ? 0 : 100;
            EXPECT_NEAR(y, goingTo, 5) << "leg " << leg;
            EXPECT_EQ(stopped, 0) << "leg " << leg;
            driver.advance(last ? 0.05 : 0.26);
        }
        // After the last leg the view shows its new place, even when that leg came back.
        EXPECT_EQ(view->presentationFrame().y, 100);
        EXPECT_EQ(stopped, 1);
        EXPECT_FALSE(view->isAnimating());
    }
}
