/*
 * Runs one background thread per configured feed. Each thread loops through fetch, decode,
 * resolution into an immutable state and a swap under stateMutex, then sleeps for the interval or
 * until stop. Request-side calls (view, approachingVehicles, activeNotices) copy the three shared
 * pointers under the same mutex, read the states outside it, and drop any part whose header time
 * has gone stale. stopMutex, the condition variable and stopping let stop wake sleeping threads at
 * once. The free approachingVehicles merges live positions with timetable positions shifted by
 * trip delays.
 */
#include "RealtimeService.h"

#include "gtfs-realtime.pb.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tansu::demo::realtime {

namespace {

enum class Kind { Positions, Updates, Alerts };

const char* nameOf(Kind kind) {
    switch (kind) {
    case Kind::Positions: return "vehicle positions";
    case Kind::Updates: return "trip updates";
    case Kind::Alerts: return "service alerts";
    }
    return "";
}

} // namespace

// The fields above stateMutex are set once by the constructor and only read afterwards. The three
// state pointers change only under stateMutex, and stopping only under stopMutex. A null state
// pointer means that feed is absent.
struct RealtimeService::Impl {
    RealtimeOptions options;
    // Held by reference, so the Transit must outlive the service.
    const Transit& transit;
    std::shared_ptr<const RealtimeIds> ids;
    std::function<std::int64_t()> nowSeconds;
    Log log;

    mutable std::mutex stateMutex;
    std::shared_ptr<const LivePositions> positions;
    std::shared_ptr<const LiveDelays> delays;
    std::shared_ptr<const LiveAlerts> alerts;

    std::mutex stopMutex;
    std::condition_variable wake;
    bool stopping{false};
    std::vector<std::thread> threads;
    // Atomic because every poll thread increments it while tests read it.
    std::atomic<std::uint64_t> polls{0};

    Impl(RealtimeOptions given, const Transit& t, std::shared_ptr<const RealtimeIds> i,
         std::function<std::int64_t()> now, Log l)
        : options(std::move(given)), transit(t), ids(std::move(i)), nowSeconds(std::move(now)), log(std::move(l)) {}

    // Without a log function, messages are dropped.
    void say(const std::string& line) {
        if (log)
            log("gtfs-rt: " + line);
    }

    // One feed's loop: fetch, decode, resolve, swap in; then wait for the interval.
    void poll(Kind kind, const std::string& source) {
        // A file is checked with a stat each round; a URL has no cheap change check, so it is
        // fetched every round.
        bool file = !isUrl(source);
        // Starts empty, so the first round always counts as changed.
        std::optional<std::pair<std::int64_t, std::uintmax_t>> lastVersion;
        bool good = false;       // the last poll gave a good feed
        bool everGood = false;
        std::string lastError;
        while (true) {
            std::string error;
            bool changed = true;
            if (file) {
                auto version = fileVersion(filePath(source));
                // An unreadable file has no version and counts as changed, so fetchAndSwap runs
                // and reports why it failed.
                changed = !version || version != lastVersion;
                if (changed)
                    lastVersion = version;
            }
            if (changed) {
                error = fetchAndSwap(kind, source);
            } else if (good) {
                // An unchanged file keeps its state until it goes stale.
                if (FeedCheck fresh = freshness(kind); !fresh.ok)
                    error = fresh.reason;
            } else {
                // An unchanged file that failed before fails the same way without being read
                // again; repeating lastError keeps the log quiet.
                error = lastError;
            }
            // Only transitions are logged: good to absent (with the fallback note for positions),
            // a new reason while absent, and absent to live. Three rounds failing for the same
            // reason log once.
            if (!error.empty()) {
                // Dropping the state makes view() return null for this part until a good feed
                // arrives.
                drop(kind);
                if (good)
                    say(std::string(nameOf(kind)) + " from " + source + " absent: " + error +
                        (kind == Kind::Positions ? "; positions fall back to the timetable" : ""));
                else if (error != lastError)
                    say(std::string(nameOf(kind)) + " from " + source + " absent: " + error);
                good = false;
                lastError = error;
            } else if (!good) {
                say(std::string(nameOf(kind)) + " from " + source + (everGood ? " live again" : " live") +
                    (kind == Kind::Positions ? "; positions follow the feed" : ""));
                good = everGood = true;
                lastError.clear();
            }
            ++polls;
            std::unique_lock lock(stopMutex);
            // The predicate is checked before waiting, so a stop requested during a fetch ends the
            // loop without sleeping, and spurious wakeups are absorbed.
            if (wake.wait_for(lock, options.interval, [this] { return stopping; }))
                return;
        }
    }

    FeedCheck freshness(Kind kind) const {
        // Stays 0 when no state is held, which checkTimestamp refuses.
        std::int64_t madeAt = 0;
        {
            std::lock_guard guard(stateMutex);
            if (kind == Kind::Positions && positions)
                madeAt = positions->madeAt;
            else if (kind == Kind::Updates && delays)
                madeAt = delays->madeAt;
            else if (kind == Kind::Alerts && alerts)
                madeAt = alerts->madeAt;
        }
        return stampFresh(madeAt);
    }

    FeedCheck stampFresh(std::int64_t madeAt) const {
        // A negative madeAt is raised to 0 before the unsigned cast, so it reads as "no timestamp"
        // and not as a huge future time.
        return checkTimestamp(static_cast<std::uint64_t>(std::max<std::int64_t>(0, madeAt)), nowSeconds(),
                              options.feed);
    }

    std::string fetchAndSwap(Kind kind, const std::string& source) {
        FetchLimits limits = options.fetch;
        // The smaller of the two byte bounds applies, so the download stops at the bound readFeed
        // would enforce anyway.
        limits.maxBytes = std::min(limits.maxBytes, options.feed.maxBytes);
        FetchResult fetched = fetchSource(source, limits);
        if (!fetched.ok)
            return fetched.error;
        transit_realtime::FeedMessage message;
        // The clock is read again here because the fetch may have taken up to its deadline.
        FeedCheck check = readFeed(fetched.body, nowSeconds(), options.feed, message);
        if (!check.ok)
            return check.reason;
        switch (kind) {
        case Kind::Positions: {
            // The state is built before the lock is taken, so readers wait only for the pointer
            // assignment; a reader still holding the old pointer keeps it alive.
            auto made = std::make_shared<const LivePositions>(positionsFrom(message, transit, *ids));
            std::lock_guard guard(stateMutex);
            positions = std::move(made);
            break;
        }
        case Kind::Updates: {
            auto made = std::make_shared<const LiveDelays>(delaysFrom(message, transit, *ids));
            std::lock_guard guard(stateMutex);
            delays = std::move(made);
            break;
        }
        case Kind::Alerts: {
            auto made = std::make_shared<const LiveAlerts>(alertsFrom(message, transit, *ids));
            std::lock_guard guard(stateMutex);
            alerts = std::move(made);
            break;
        }
        }
        // An empty string tells poll the round succeeded.
        return {};
    }

    void drop(Kind kind) {
        std::lock_guard guard(stateMutex);
        switch (kind) {
        case Kind::Positions: positions.reset(); break;
        case Kind::Updates: delays.reset(); break;
        case Kind::Alerts: alerts.reset(); break;
        }
    }
};

RealtimeService::RealtimeService(RealtimeOptions options, const Transit& transit,
                                 std::shared_ptr<const RealtimeIds> ids, std::function<std::int64_t()> nowSeconds,
                                 Log log)
    : m(std::make_unique<Impl>(std::move(options), transit, std::move(ids), std::move(nowSeconds), std::move(log))) {}

RealtimeService::~RealtimeService() {
    // Joining here ensures no thread still uses Impl when it is destroyed.
    stop();
}

void RealtimeService::start() {
    // A second start while threads exist does nothing.
    if (!m->threads.empty())
        return;
    const std::pair<Kind, const std::string*> feeds[] = {{Kind::Positions, &m->options.positions},
                                                         {Kind::Updates, &m->options.updates},
                                                         {Kind::Alerts, &m->options.alerts}};
    for (const auto& [kind, source] : feeds) {
        if (!source->empty())
            m->threads.emplace_back([this, kind = kind, source = *source] { m->poll(kind, source); });
    }
}

void RealtimeService::stop() {
    {
        // Setting the flag under stopMutex means a thread that is between its predicate check and
        // its wait cannot miss the notify.
        std::lock_guard guard(m->stopMutex);
        m->stopping = true;
    }
    m->wake.notify_all();
    for (auto& thread : m->threads) {
        if (thread.joinable())
            thread.join();
    }
    // Cleared so that start's empty check sees no threads.
    m->threads.clear();
}

LiveView RealtimeService::view() const {
    LiveView view;
    {
        std::lock_guard guard(m->stateMutex);
        view.positions = m->positions;
        view.delays = m->delays;
        view.alerts = m->alerts;
    }
    // A part that has gone stale since its last poll is absent already.
    std::int64_t now = m->nowSeconds();
    // Same rule as Impl::stampFresh, with a single clock reading shared by all three parts.
    auto stale = [&](std::int64_t madeAt) {
        return !checkTimestamp(static_cast<std::uint64_t>(std::max<std::int64_t>(0, madeAt)), now, m->options.feed).ok;
    };
    if (view.positions && stale(view.positions->madeAt))
        view.positions.reset();
    if (view.delays && stale(view.delays->madeAt))
        view.delays.reset();
    if (view.alerts && stale(view.alerts->madeAt))
        view.alerts.reset();
    return view;
}

std::uint64_t RealtimeService::pollCount() const {
    return m->polls.load();
}

std::vector<int> approachingVehicles(const LiveView& view, const Transit& transit, int line, int direction,
                                     int position, int secondsOfDay, int maxCount) {
    // line and direction are used as indexes without checks, so they must be in range for transit.
    const Line& l = transit.lines()[static_cast<std::size_t>(line)];
    const Direction& d = l.directions[static_cast<std::size_t>(direction)];
    // Delays stay null while the updates feed is absent, so trips then follow the plain timetable.
    const std::vector<LiveDelays::Delay>* delays = nullptr;
    if (view.delays)
        delays = &view.delays->byDirection[static_cast<std::size_t>(line)][static_cast<std::size_t>(direction)];
    int stops = static_cast<int>(d.stops.size());
    std::vector<int> at;
    if (view.positions) {
        const auto& placed = view.positions->placed[static_cast<std::size_t>(line)][static_cast<std::size_t>(direction)];
        at = view.positions->at[static_cast<std::size_t>(line)][static_cast<std::size_t>(direction)];
        // With live positions, the timetable adds only delayed trips that no vehicle places
        // (placed is sorted, which binary_search needs); trips with neither a position nor a delay
        // are not guessed.
        auto moved = timetablePositions(l, secondsOfDay, stops, delays, true, &placed);
        at.insert(at.end(), moved.begin(), moved.end());
    } else {
        // Without positions, every timetable trip is placed, shifted by its delay when one is
        // known.
        at = timetablePositions(l, secondsOfDay, stops, delays, false, nullptr);
    }
    return distancesFrom(l, d, position, at, maxCount);
}

std::vector<int> RealtimeService::approachingVehicles(const Transit& transit, int line, int direction, int position,
                                                      int secondsOfDay, int maxCount) const {
    return realtime::approachingVehicles(view(), transit, line, direction, position, secondsOfDay, maxCount);
}

std::vector<LiveNotice> RealtimeService::activeNotices() const {
    std::vector<LiveNotice> active;
    LiveView now = view();
    // No alerts feed means no notices at all.
    if (!now.alerts)
        return active;
    std::int64_t seconds = m->nowSeconds();
    for (const auto& notice : now.alerts->notices) {
        if (notice.activeAt(seconds))
            active.push_back(notice);
    }
    return active;
}

} // namespace tansu::demo::realtime
