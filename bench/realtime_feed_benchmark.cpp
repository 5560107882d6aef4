// Reading a city's vehicle-positions feed: a feed of 5,000 vehicles decoded,
// checked and placed on the lines (the work of one poll), against a bare
// decode of the same bytes with the protocol-buffer library alone. The poll
// may cost at most 1.5 times the bare decode.
#include "Database.h"
#include "DemoServer.h"
#include "RealtimeFeed.h"
#include "RealtimeState.h"
#include "Transit.h"
#include "gtfs-realtime.pb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tansu::demo;

// The same instant is stamped into the feed header, passed to readFeed as the present, and used as
// the base for each vehicle's timestamp, so every vehicle in the feed is between 0 and 29 seconds
// old.
constexpr std::int64_t kNow = 1'796'000'000;

// Built once and read by both benchmarks, so the decode and the poll both work on the same
// serialized bytes.
struct City {
    Database db;
    Transit transit;
    realtime::RealtimeIds ids;
    std::string feed; // 5,000 vehicles
};

const City& city() {
    // The first call builds the city before either timed loop starts, because each benchmark calls
    // city() ahead of its loop; the object is kept for the rest of the process.
    static City* made = [] {
        auto* c = new City;
        std::string error;
        // Without the database there are no lines or stops to place vehicles on, so the run stops
        // here.
        if (!c->db.open(":memory:", defaultDataDir(), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        c->transit.load(c->db);
        struct Trip {
            std::string id;
            int line, direction, stops;
        };
        std::vector<Trip> trips;
        for (std::size_t l = 0; l < c->transit.lines().size(); ++l) {
            const Line& line = c->transit.lines()[l];
            c->ids.addRoute(line.name, static_cast<int>(l));
            for (std::size_t d = 0; d < line.directions.size(); ++d) {
                // Integer division counts the departures from first to last, both included: for
                // example, first 21600, last 23400 and headway 600 give 3 + 1 = 4 trips.
                int count = (line.lastSeconds - line.firstSeconds) / line.headwaySeconds + 1;
                for (int k = 0; k < count; ++k) {
                    char id[64];
                    // The trip id is the line name, the direction index and the departure number
                    // padded to three digits, for example "1-0-007"; the same text is registered
                    // in ids and written into the feed, so the ids can find each trip.
                    std::snprintf(id, sizeof id, "%s-%zu-%03d", line.name.c_str(), d, k);
                    c->ids.addTrip(id, realtime::TripRef{static_cast<int>(l), static_cast<int>(d),
                                                         line.firstSeconds + k * line.headwaySeconds});
                    trips.push_back({id, static_cast<int>(l), static_cast<int>(d),
                                     static_cast<int>(line.directions[d].stops.size())});
                }
            }
        }
        // Stops are keyed by their code, which is the stop_id each vehicle carries.
        for (std::size_t s = 0; s < c->transit.stops().size(); ++s)
            c->ids.addStop(c->transit.stops()[s].code, static_cast<int>(s));
        // The sequences written below are stop indices counted from zero.
        c->ids.setFirstSequence(0);
        // Vehicles the way cities publish them: trip, route, direction, stop, sequence,
        // status, a position and a vehicle label.
        transit_realtime::FeedMessage feed;
        feed.mutable_header()->set_gtfs_realtime_version("2.0");
        feed.mutable_header()->set_timestamp(kNow);
        // Vehicles cycle over the trips, so when the city has fewer than 5000 trips, several
        // vehicles share one trip.
        for (int i = 0; i < 5000; ++i) {
            const Trip& trip = trips[static_cast<std::size_t>(i) % trips.size()];
            const Line& line = c->transit.lines()[static_cast<std::size_t>(trip.line)];
            // This gives a stop index from 1 to stops − 1: with 10 stops, i % 9 runs from 0 to 8,
            // so the position runs from 1 to 9. It is never the first stop, and each direction
            // needs at least two stops.
            int position = 1 + i % (trip.stops - 1);
            auto* entity = feed.add_entity();
            entity->set_id("vehicle-" + std::to_string(i));
            auto* vehicle = entity->mutable_vehicle();
            vehicle->mutable_trip()->set_trip_id(trip.id);
            vehicle->mutable_trip()->set_route_id(line.name);
            vehicle->mutable_trip()->set_direction_id(static_cast<unsigned>(trip.direction));
            vehicle->mutable_trip()->set_start_date("20261211");
            vehicle->mutable_vehicle()->set_id("bus-" + std::to_string(i));
            vehicle->mutable_vehicle()->set_label(line.name + "路");
            const Stop& stop = c->transit.stops()[static_cast<std::size_t>(
                line.directions[static_cast<std::size_t>(trip.direction)].stops[static_cast<std::size_t>(position)])];
            // The vehicle sits exactly on its stop; the coordinates are narrowed to float because
            // the position fields hold floats.
            vehicle->mutable_position()->set_latitude(static_cast<float>(stop.latitude));
            vehicle->mutable_position()->set_longitude(static_cast<float>(stop.longitude));
            vehicle->mutable_position()->set_bearing(90);
            vehicle->set_current_stop_sequence(static_cast<unsigned>(position));
            vehicle->set_stop_id(stop.code);
            // Every third vehicle is at its stop and the rest are heading to it, so both statuses
            // are exercised.
            vehicle->set_current_status(i % 3 == 0 ? transit_realtime::VehiclePosition::STOPPED_AT
                                                   : transit_realtime::VehiclePosition::IN_TRANSIT_TO);
            vehicle->set_timestamp(kNow - i % 30);
        }
        // The feed is serialized once here; the timed loops only read these bytes.
        c->feed = feed.SerializeAsString();
        return c;
    }();
    return *made;
}

void BM_BareDecode(benchmark::State& state) {
    const City& c = city();
    for (auto _ : state) {
        // A fresh message on each turn makes the bare decode allocate as much as the poll does.
        transit_realtime::FeedMessage message;
        if (!message.ParseFromString(c.feed)) {
            state.SkipWithError("the feed does not decode");
            break;
        }
        benchmark::DoNotOptimize(message.entity_size());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.counters["bytes"] = static_cast<double>(c.feed.size());
}

void BM_ReadAndPlacePositions(benchmark::State& state) {
    const City& c = city();
    for (auto _ : state) {
        transit_realtime::FeedMessage message;
        if (!realtime::readFeed(c.feed, kNow, realtime::FeedLimits{}, message).ok) {
            state.SkipWithError("the feed is refused");
            break;
        }
        // Placing the vehicles is part of the timed work, and anything short of all 5000 matched
        // would make the poll look cheaper than it is.
        realtime::LivePositions live = realtime::positionsFrom(message, c.transit, c.ids);
        if (live.matched != 5000) {
            state.SkipWithError("not every vehicle was placed");
            break;
        }
        benchmark::DoNotOptimize(live.at.data());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}

} // namespace

// Both benchmarks run for at least two seconds each, so the ratio of the two rows is read from
// steady figures.
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadAndPlacePositions)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
