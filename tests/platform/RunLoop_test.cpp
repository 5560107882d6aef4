/*
 * Exercises the platform run loop and its timers. The ManualClockTest fixture switches Clock to
 * manual time, so Timer callbacks run inside Clock::advance, in deadline order, with Clock::now
 * reading each deadline. RunLoopTest uses real time, where runWorker, performOnMain and
 * runLoopUntil carry work between a worker thread and the main loop. The last test checks that a
 * manual-clock restart keeps a pending timer's remaining distance.
 */
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

class ManualClockTest : public testing::Test {
protected:
    void SetUp() override { Clock::setManual(true); }
    void TearDown() override { Clock::setManual(false); }
};

TEST_F(ManualClockTest, RepeatingTimerFiresOncePerIntervalWithoutSleeping) {
    int fired = 0;
    // With the clock at zero the deadlines fall at 30, 60 and 90. Advancing 29.9 fires nothing,
    // 0.1 more reaches 30 for one call, and 60 more passes 60 and 90 for three calls in all.
    auto timer = Timer::schedule(30.0, Repeats::Yes, [&] { ++fired; });
    Clock::advance(29.9);
    EXPECT_EQ(fired, 0);
    Clock::advance(0.1);
    EXPECT_EQ(fired, 1);
    Clock::advance(60.0);
    EXPECT_EQ(fired, 3);
    EXPECT_DOUBLE_EQ(Clock::now(), 90.0);
}

TEST_F(ManualClockTest, OneShotTimerFiresOnceAndBecomesInvalid) {
    int fired = 0;
    auto timer = Timer::schedule(1.0, Repeats::No, [&] { ++fired; });
    EXPECT_TRUE(timer->isValid());
    Clock::advance(5.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(ManualClockTest, DestroyedTimerNeverFires) {
    int fired = 0;
    auto timer = Timer::schedule(1.0, Repeats::Yes, [&] { ++fired; });
    timer.reset();
    Clock::advance(10.0);
    EXPECT_EQ(fired, 0);
}

TEST_F(ManualClockTest, TimerMayDestroyItselfFromItsCallback) {
    int fired = 0;
    std::unique_ptr<Timer> timer;
    // The callback empties the timer's only owner while it runs, so the repeating timer must stop
    // after its first call.
    timer = Timer::schedule(1.0, Repeats::Yes, [&] {
        ++fired;
        timer.reset();
    });
    Clock::advance(10.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(ManualClockTest, TimersFireInTimeOrderAndSeeTheirOwnTime) {
    std::vector<double> seen;
    auto late = Timer::schedule(2.0, Repeats::No, [&] { seen.push_back(Clock::now()); });
    auto early = Timer::schedule(1.0, Repeats::No, [&] { seen.push_back(Clock::now()); });
    // Advancing straight to 3.0 still fires each timer at its own deadline, early before late,
    // with Clock::now reading 1.0 and then 2.0 rather than 3.0.
    Clock::advance(3.0);
    EXPECT_EQ(seen, (std::vector<double>{1.0, 2.0}));
}

TEST(RunLoopTest, WorkerHandsResultToMainThreadWithoutWaiting) {
    std::atomic<bool> onMain{false};
    // Written by the block posted to the main thread and read by the condition that runLoopUntil
    // checks there.
    bool done = false;
    runWorker([&] {
        EXPECT_FALSE(isMainThread());
        performOnMain([&] {
            onMain = isMainThread();
            done = true;
        });
    });
    ASSERT_TRUE(runLoopUntil([&] { return done; }, 5.0));
    EXPECT_TRUE(onMain);
}

TEST(RunLoopTest, RealTimerFiresOnTheMainLoop) {
    bool fired = false;
    auto timer = Timer::schedule(0.01, Repeats::No, [&] { fired = true; });
    EXPECT_TRUE(runLoopUntil([&] { return fired; }, 5.0));
}

// The wait blocks in the event loop; it must still notice a condition that
// another thread sets without posting anything, and still give up at its
// limit when nothing ever happens.
TEST(RunLoopTest, WaitSeesAConditionSetWithoutAnEventAndEndsAtItsLimit) {
    std::atomic<bool> flag{false};
    std::atomic<int> looks{0};
    // Set once the loop has looked at the condition, so it is about to block
    // or blocked already.
    std::thread setter([&] {
        while (looks.load() == 0)
            std::this_thread::yield();
        flag = true;
    });
    EXPECT_TRUE(runLoopUntil(
        [&] {
            ++looks;
            return flag.load();
        },
        30.0));
    setter.join();
    // With a condition that stays false, the wait ends at its 0.05-second limit and reports false.
    EXPECT_FALSE(runLoopUntil([] { return false; }, 0.05));
}

TEST(ManualClockRestartTest, ATimerFromBeforeARestartKeepsItsDistance) {
    Clock::setManual(true);
    int fired = 0;
    // Scheduled at zero, the timer is due at 30. After 20 seconds ten remain, and once the clock
    // restarts at zero those ten seconds still bring the first call.
    auto timer = Timer::schedule(30.0, Repeats::Yes, [&] { ++fired; });
    Clock::advance(20.0);
    Clock::setManual(true); // a new test starts its clock at zero
    Clock::advance(10.0);
    EXPECT_EQ(fired, 1);
    Clock::setManual(false);
}
