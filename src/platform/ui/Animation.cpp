// View animations driven by platform::Clock: one repeating tick at 60 Hz moves
// every running animation, so a test advances a 1.0 s fade by hand.
#include "platform/RunLoop.h"
#include "platform/ui/ViewPrivate.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace platform::ui {

namespace {

// One animated property of one view. The weak pointer reaches the view without keeping it alive,
// while key is its raw address, used to match the view even after it has gone; property selects
// whether the alpha pair or the frame pair is used.
struct Change {
    std::weak_ptr<View> view;
    const View* key{nullptr};
    int property{0};
    double fromAlpha{0};
    double toAlpha{0};
    Rect fromFrame;
    Rect toFrame;
};

// Settings gathered between beginAnimations and commitAnimations; the setters keep duration, delay
// and repeat count at zero or above.
struct Block {
    double duration{0.2};
    double delay{0};
    double repeatCount{0};
    bool autoreverses{false};
    AnimationCurve curve{AnimationCurve::EaseInOut};
    std::function<void(bool)> didStop;
    std::vector<Change> changes;
};

// A committed block, keyed by id in the animator. start already includes the delay, legs is the
// whole run counted in durations, and tookOver marks an entry whose every change went to a newer
// animation, so it is queued for finish only once.
struct Running {
    double start{0};
    double duration{0};
    double legs{1}; // forward runs, and backward ones when it reverses
    bool autoreverses{false};
    AnimationCurve curve{AnimationCurve::EaseInOut};
    std::function<void(bool)> didStop;
    std::vector<Change> changes;
    bool tookOver{false};
};

struct Animator {
    std::vector<Block> open; // nested begin/commit blocks
    std::map<long, Running> running;
    long nextId{1};
    std::unique_ptr<Timer> ticker;
    // Whether the clock was manual when the ticker was scheduled; a change of mode makes
    // ensureTicker replace the timer.
    bool tickerManual{false};
};

// One process-wide animator; every block, running animation and the ticker live here, with ids
// counting up from 1 and never reused.
Animator& animator() {
    static Animator a;
    return a;
}

double ease(AnimationCurve curve, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut:
        break;
    }
    // EaseInOut is two parabolas meeting at 0.5: t 0.25 gives 0.125 and t 0.75 gives 0.875.
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Sets only the displayed values, mixed linearly from the start to the end by t; a view already
// destroyed is skipped.
void apply(const Change& c, double t) {
    auto view = c.view.lock();
    if (!view)
        return;
    if (c.property == kAlphaProperty) {
        setDisplayAlpha(*view, mix(c.fromAlpha, c.toAlpha, t));
        return;
    }
    setDisplayFrame(*view, Rect{mix(c.fromFrame.x, c.toFrame.x, t), mix(c.fromFrame.y, c.toFrame.y, t),
                                mix(c.fromFrame.width, c.toFrame.width, t),
                                mix(c.fromFrame.height, c.toFrame.height, t)});
}

void tick();

void ensureTicker() {
    auto& a = animator();
    // Keeps a single repeating 60 Hz timer, rebuilt only when none exists or the clock's mode has
    // changed since it was scheduled.
    if (a.ticker && a.tickerManual == Clock::isManual())
        return;
    a.tickerManual = Clock::isManual();
    a.ticker = Timer::schedule(1.0 / 60.0, Repeats::Yes, [] { tick(); });
}

void finish(long id, bool finished) {
    auto& a = animator();
    auto it = a.running.find(id);
    if (it == a.running.end())
        return;
    // The entry is removed before final values are set and the handler runs, so a handler that
    // starts or cancels animations sees a map without this id, and a second finish for it does
    // nothing.
    auto done = std::move(it->second);
    a.running.erase(it);
    for (auto& c : done.changes)
        apply(c, 1.0);
    if (done.didStop)
        done.didStop(finished);
}

void tick() {
    auto& a = animator();
    const double now = Clock::now();
    // Ids are copied first because finish and the handlers it calls can erase or add entries
    // during the loop.
    std::vector<long> ids;
    for (auto& [id, r] : a.running)
        ids.push_back(id);
    for (long id : ids) {
        auto it = a.running.find(id);
        if (it == a.running.end())
            continue;
        auto& r = it->second;
        if (now < r.start)
            continue;
        // Phase counts durations since start. With duration 1.0, repeat count 2 and autoreverse,
        // legs is 4: at 2.5 s leg 2 is even, so t is 0.5 forward; at 3.25 s leg 3 is odd, so t
        // becomes 0.75. A zero duration jumps straight to the end.
        const double phase = r.duration <= 0 ? r.legs : (now - r.start) / r.duration;
        if (phase >= r.legs) {
            finish(id, true);
            continue;
        }
        const double leg = std::floor(phase);
        double t = phase - leg;
        if (r.autoreverses && static_cast<long long>(leg) % 2 == 1)
            t = 1 - t;
        const double eased = ease(r.curve, t);
        for (auto& c : r.changes)
            apply(c, eased);
    }
    // The timer stops once nothing runs; the next commit schedules it again.
    if (a.running.empty() && a.ticker) {
        // Dropping the timer inside its own callback is allowed.
        a.ticker.reset();
    }
}

} // namespace

void settleAnimations() {
    auto& a = animator();
    // Every running animation jumps to its end values and the ticker stops, but no didStop handler
    // is called.
    auto running = std::move(a.running);
    a.running.clear();
    for (auto& [id, r] : running) {
        for (auto& c : r.changes)
            apply(c, 1.0);
    }
    a.ticker.reset();
}

void cancelAnimation(View& view, int property) {
    auto& a = animator();
    std::vector<long> emptied;
    for (auto& [id, r] : a.running) {
        auto before = r.changes.size();
        // Only changes whose view still exists are removed; a running animation emptied this way
        // is marked tookOver, so it is queued to finish once even if it is cancelled again.
        r.changes.erase(std::remove_if(r.changes.begin(), r.changes.end(),
                                       [&](const Change& c) {
                                           return c.key == &view && c.property == property &&
                                                  !c.view.expired();
                                       }),
                        r.changes.end());
        if (before != r.changes.size() && r.changes.empty() && !r.tookOver) {
            r.tookOver = true;
            emptied.push_back(id);
        }
    }
    // An animation whose every property was taken over stops now, unfinished;
    // its handler runs on the next turn of the loop, not inside the caller.
    for (long id : emptied)
        performOnMain([id] { finish(id, false); });
}

bool recordAnimatedChange(View& view, int property, double fromAlpha, double toAlpha, Rect fromFrame,
                          Rect toFrame) {
    auto& a = animator();
    // Outside any block the caller gets false and sets the value directly; a view not held by a
    // shared_ptr also gets false.
    if (a.open.empty())
        return false;
    auto self = view.weak_from_this();
    if (self.expired())
        return false;
    auto& changes = a.open.back().changes;
    for (auto& c : changes) {
        // A second change of the same view and property in one block keeps the first start value
        // and takes the newest end values.
        if (c.key == &view && c.property == property) {
            c.toAlpha = toAlpha;
            c.toFrame = toFrame;
            return true;
        }
    }
    changes.push_back(Change{self, &view, property, fromAlpha, toAlpha, fromFrame, toFrame});
    return true;
}

void View::beginAnimations() {
    // Blocks nest; each setter and commit acts only on the innermost one.
    animator().open.push_back(Block{});
}

void View::setAnimationDuration(double seconds) {
    if (!animator().open.empty())
        animator().open.back().duration = std::max(0.0, seconds);
}

void View::setAnimationCurve(AnimationCurve curve) {
    if (!animator().open.empty())
        animator().open.back().curve = curve;
}

void View::setAnimationDelay(double seconds) {
    if (!animator().open.empty())
        animator().open.back().delay = std::max(0.0, seconds);
}

void View::setAnimationRepeatCount(double count) {
    if (!animator().open.empty())
        animator().open.back().repeatCount = std::max(0.0, count);
}

void View::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (!animator().open.empty())
        animator().open.back().autoreverses = autoreverses;
}

void View::setAnimationDidStop(std::function<void(bool)> fn) {
    if (!animator().open.empty())
        animator().open.back().didStop = std::move(fn);
}

void View::commitAnimations() {
    auto& a = animator();
    if (a.open.empty())
        return;
    Block block = std::move(a.open.back());
    a.open.pop_back();
    // A new animation of a property takes it over from a running one.
    for (auto& c : block.changes) {
        if (auto view = c.view.lock())
            cancelAnimation(*view, c.property);
    }
    Running r;
    r.start = Clock::now() + block.delay;
    r.duration = block.duration;
    r.autoreverses = block.autoreverses;
    // A repeat count under 1 still runs once: count 0 without autoreverse gives 1 leg, count 3
    // with autoreverse gives 6.
    r.legs = std::max(1.0, block.repeatCount) * (block.autoreverses ? 2 : 1);
    r.curve = block.curve;
    r.didStop = std::move(block.didStop);
    r.changes = std::move(block.changes);
    const long id = a.nextId++;
    // With no duration and no delay the end values show at once, and the entry waits with no
    // changes until finish runs on the next loop turn, so didStop(true) is never called from
    // inside commit.
    if (r.duration <= 0 && block.delay <= 0) {
        for (auto& c : r.changes)
            apply(c, 1.0);
        r.changes.clear();
        a.running.emplace(id, std::move(r));
        performOnMain([id] { finish(id, true); });
        return;
    }
    a.running.emplace(id, std::move(r));
    ensureTicker();
}

void View::animate(double duration, const std::function<void()>& changes,
                   std::function<void(bool)> completion, AnimationCurve curve, double delay) {
    // The changes callback runs while the block is open, so every change recorded through
    // recordAnimatedChange meanwhile belongs to this animation.
    beginAnimations();
    setAnimationDuration(duration);
    setAnimationCurve(curve);
    setAnimationDelay(delay);
    setAnimationDidStop(std::move(completion));
    if (changes)
        changes();
    commitAnimations();
}

bool View::isAnimating() const {
    // Matches by address, so a view counts as animating while any running entry, delayed ones
    // included, still holds a change for it.
    for (auto& [id, r] : animator().running) {
        for (auto& c : r.changes) {
            if (c.key == this)
                return true;
        }
    }
    return false;
}

} // namespace platform::ui
