// The realtime feeds of a city, polled in the background: vehicle positions,
// trip updates and service alerts, each from its own URL or file on its own
// interval. Each good fetch becomes a new state, swapped in whole; request
// threads take the current one without waiting for any fetch, so a slow,
// failing or hostile feed server never holds up an answer.
//
// A feed that cannot be fetched, does not decode, or was made more than a
// few minutes ago (or in the future) counts as absent: the positions then
// come from the timetable again, and the log says so once; when a good feed
// comes back the log says that too. A file is read again only when it
// changes, and goes stale like a URL that stops answering.
#pragma once

#include "RealtimeFeed.h"
#include "RealtimeFetch.h"
#include "RealtimeState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tansu::demo {
class ServerClock;
}

namespace tansu::demo::realtime {

struct RealtimeOptions {
    std::string positions; // URL or file; empty: none
    std::string updates;
    std::string alerts;
    std::chrono::milliseconds interval{15'000};
    FetchLimits fetch;
    FeedLimits feed;

    bool any() const { return !positions.empty() || !updates.empty() || !alerts.empty(); }
};

// What the feeds say now; each part is null while its feed is absent.
struct LiveView {
    std::shared_ptr<const LivePositions> positions;
    std::shared_ptr<const LiveDelays> delays;
    std::shared_ptr<const LiveAlerts> alerts;
};

class RealtimeService {
public:
    using Log = std::function<void(const std::string&)>;

    // `transit` and `ids` must outlive the service; `nowSeconds` is the
    // city's clock in seconds since the epoch.
    RealtimeService(RealtimeOptions options, const Transit& transit, std::shared_ptr<const RealtimeIds> ids,
                    std::function<std::int64_t()> nowSeconds, Log log);
    ~RealtimeService();
    RealtimeService(const RealtimeService&) = delete;
    RealtimeService& operator=(const RealtimeService&) = delete;

    // Starts one polling thread per configured feed; the first poll is at once.
    void start();
    // Stops and joins the threads (a fetch under way ends within its deadline).
    void stop();

    // The parts that are good now: fetched, decoded and not yet stale.
    LiveView view() const;

    // Polls finished so far, of every feed together (for tests that wait for the next one).
    std::uint64_t pollCount() const;

    // The vehicles of a direction at a time of day, nearest first, as stations
    // away from the stop at `position`: from the live positions where that
    // feed is good, else from the timetable; trip delays move the trips that
    // no position places.
    std::vector<int> approachingVehicles(const Transit& transit, int line, int direction, int position,
                                         int secondsOfDay, int maxCount) const;

    // The service alerts that are active now, as notices.
    std::vector<LiveNotice> activeNotices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// The same count for any view, for tests and the benchmark.
std::vector<int> approachingVehicles(const LiveView& view, const Transit& transit, int line, int direction,
                                     int position, int secondsOfDay, int maxCount);

} // namespace tansu::demo::realtime
