// A GTFS-Realtime feed as a city's server (or an attacker in its place) might
// send it: decoding and resolving it against the demo city must never crash,
// hang or place a vehicle outside its line, whatever the bytes say.
#include "Database.h"
#include "DemoServer.h"
#include "RealtimeFeed.h"
#include "RealtimeService.h"
#include "RealtimeState.h"
#include "Transit.h"
#include "gtfs-realtime.pb.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tansu::demo;

struct City {
    Database db;
    Transit transit;
    realtime::RealtimeIds ids;

    City() {
        std::string error;
        if (!db.open(":memory:", defaultDataDir(), error))
            std::abort();
        transit.load(db);
        // Ids of the kind the demo city publishes: line names, stop codes, trips "LINE-D-KKK".
        for (std::size_t l = 0; l < transit.lines().size(); ++l) {
            const Line& line = transit.lines()[l];
            ids.addRoute(line.name, static_cast<int>(l));
            for (std::size_t d = 0; d < line.directions.size(); ++d) {
                for (int k = 0; k < 3; ++k) {
                    char suffix[16];
                    std::snprintf(suffix, sizeof suffix, "-%zu-%03d", d, k);
                    ids.addTrip(line.name + suffix,
                                realtime::TripRef{static_cast<int>(l), static_cast<int>(d),
                                                  line.firstSeconds + k * line.headwaySeconds});
                }
            }
        }
        for (std::size_t s = 0; s < transit.stops().size(); ++s)
            ids.addStop(transit.stops()[s].code, static_cast<int>(s));
    }
};

City& city() {
    static City made;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tansu::demo::realtime;
    City& c = city();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    transit_realtime::FeedMessage message;
    // Any age: what follows the freshness check must hold for every feed that passes it.
    FeedLimits limits;
    limits.maxBytes = 1u << 20;
    limits.maxAgeSeconds = std::int64_t{1} << 62;
    limits.maxAheadSeconds = std::int64_t{1} << 62;
    FeedCheck check = readFeed(bytes, 1'796'000'000, limits, message);
    if (!check.ok) {
        if (message.entity_size() != 0)
            __builtin_trap();
        return 0;
    }
    LivePositions positions = positionsFrom(message, c.transit, c.ids);
    LiveDelays delays = delaysFrom(message, c.transit, c.ids);
    LiveAlerts alerts = alertsFrom(message, c.transit, c.ids);
    for (std::size_t l = 0; l < c.transit.lines().size(); ++l) {
        const Line& line = c.transit.lines()[l];
        for (std::size_t d = 0; d < line.directions.size(); ++d) {
            int stops = static_cast<int>(line.directions[d].stops.size());
            for (int at : positions.at[l][d]) {
                if (at < 0 || at >= stops)
                    __builtin_trap();
            }
            LiveView view{std::make_shared<const LivePositions>(positions),
                          std::make_shared<const LiveDelays>(delays), nullptr};
            for (int distance : approachingVehicles(view, c.transit, static_cast<int>(l), static_cast<int>(d),
                                                    stops - 1, 8 * 3600, 3)) {
                if (distance < 0 || distance >= stops)
                    __builtin_trap();
            }
        }
    }
    for (const auto& notice : alerts.notices) {
        if (notice.title.empty())
            __builtin_trap();
        (void)notice.activeAt(1'796'000'000);
    }
    return 0;
}
