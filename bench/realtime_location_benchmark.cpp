// getBusLocation with a live positions feed against the timetable-only path:
// requests per second on loopback from 8 clients with keep-alive, to two demo
// back ends at the same fixed clock. One follows a positions file that holds
// every running bus of the city where its timetable has it (so both answer
// the same distances), the other answers from its timetable. The live one
// may lose at most a tenth of the throughput.
#include "Database.h"
#include "DemoServer.h"
#include "ServerClock.h"
#include "Transit.h"
#include "gtfs-realtime.pb.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace tansu::demo;

// One fixed clock drives both back ends and the generated positions, so the live server sees the
// same buses the timetable predicts.
constexpr const char* kClock = "2026-12-11 08:30:00";

const std::string kEnvelope =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap:Body><getBusLocation xmlns=\"http://tansu.example.cn/\"><lineNumber>1</lineNumber>"
    "<GPSNumber>清和园</GPSNumber><busCount>3</busCount><lastStation>清和园</lastStation>"
    "</getBusLocation></soap:Body></soap:Envelope>\n";

// Every running bus of the city at the clock, with the city's GTFS ids.
std::string cityPositions() {
    Database db;
    std::string error;
    if (!db.open(":memory:", defaultDataDir(), error))
        std::abort();
    Transit transit;
    transit.load(db);
    // parseCityTime gives milliseconds. Adding the city's offset and taking the result modulo
    // 86400 gives the local second of the day; for example, 08:30 is 30600.
    std::int64_t now = *parseCityTime(kClock) / 1000;
    int secondsOfDay = static_cast<int>((now + kCityUtcOffsetSeconds) % 86400);
    transit_realtime::FeedMessage feed;
    feed.mutable_header()->set_gtfs_realtime_version("2.0");
    feed.mutable_header()->set_timestamp(static_cast<std::uint64_t>(now));
    for (const Line& line : transit.lines()) {
        for (const Direction& direction : line.directions) {
            // A direction with a single stop has no segment, so it gets no buses.
            int segments = static_cast<int>(direction.stops.size()) - 1;
            for (int k = 0; segments > 0 && line.firstSeconds + k * line.headwaySeconds <= line.lastSeconds; ++k) {
                int elapsed = secondsOfDay - (line.firstSeconds + k * line.headwaySeconds);
                // A trip is running only while it is inside its journey window: with 10 stops and
                // stopSeconds 120 the window is 9 × 120 = 1080 s, and elapsed 300 puts the bus at
                // stop 300 / 120 = 2.
                if (elapsed < 0 || elapsed >= segments * line.stopSeconds)
                    continue;
                char trip[96];
                // Trip ids follow the pattern name-direction-departure; the direction type "下行"
                // becomes 1 and any other type becomes 0.
                std::snprintf(trip, sizeof trip, "%s-%d-%03d", line.name.c_str(), direction.type == "下行" ? 1 : 0, k);
                auto* entity = feed.add_entity();
                entity->set_id(trip);
                entity->mutable_vehicle()->mutable_trip()->set_trip_id(trip);
                // The bus counts as stopped at the last stop it reached, which is the number of
                // whole segments elapsed.
                entity->mutable_vehicle()->set_current_stop_sequence(static_cast<std::uint32_t>(elapsed / line.stopSeconds));
                entity->mutable_vehicle()->set_current_status(transit_realtime::VehiclePosition::STOPPED_AT);
            }
        }
    }
    return feed.SerializeAsString();
}

std::unique_ptr<DemoServer> startServer(const std::string& positions) {
    DemoServerOptions options;
    options.clock = kClock;
    options.realtimePositions = positions;
    options.realtimeIntervalMs = 5000;
    auto server = std::make_unique<DemoServer>(options);
    if (!server->start()) {
        std::fprintf(stderr, "cannot start the demo back end: %s\n", server->error().c_str());
        std::abort();
    }
    return server;
}

DemoServer& timetableServer() {
    // Started on first use and shared by both timetable registrations.
    static auto server = startServer("");
    return *server;
}

DemoServer& liveServer() {
    static auto server = [] {
        // The process id in the file name keeps simultaneous runs from writing the same file.
        auto file = std::filesystem::temp_directory_path() /
                    ("tansu-bench-positions-" + std::to_string(::getpid()) + ".pb");
        // The temporary stream is flushed and closed at the end of this statement, before the
        // server is told to read the file.
        std::ofstream(file, std::ios::binary) << cityPositions();
        auto made = startServer(file.string());
        // The server gets up to 6000 × 10 ms = 60 s to read its feed.
        for (int i = 0; i < 6000 && !made->realtimeLive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!made->realtimeLive()) {
            std::fprintf(stderr, "the live server never read its feed\n");
            std::abort();
        }
        return made;
    }();
    return *server;
}

void postLocations(benchmark::State& state, DemoServer& server) {
    // Each benchmark thread has its own client, and keep-alive reuses one connection across all
    // its requests.
    httplib::Client client("127.0.0.1", server.port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    httplib::Headers headers = {{"SOAPAction", "http://tansu.example.cn/getBusLocation"}};
    for (auto _ : state) {
        auto response = client.Post("/service.asmx", headers, kEnvelope, "text/xml; charset=utf-8");
        // Checking the distances keeps wrong or timetable-only answers from counting as
        // throughput.
        if (!response || response->status != 200 ||
            response->body.find("<distance>1,5,8</distance>") == std::string::npos) {
            state.SkipWithError("unexpected answer");
            break;
        }
        benchmark::DoNotOptimize(response->body.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetBusLocationTimetable(benchmark::State& state) {
    postLocations(state, timetableServer());
}

void BM_GetBusLocationLiveFeed(benchmark::State& state) {
    // Initialising a function-local static blocks the other threads until the live server is
    // ready, so no thread posts before the feed has been read.
    if (state.thread_index() == 0)
        (void)liveServer();
    postLocations(state, liveServer());
}

} // namespace

// Timetable, live, timetable again: the ratio is read against both timetable runs.
BENCHMARK(BM_GetBusLocationTimetable)->Threads(8)->UseRealTime()->MinTime(3.0);
// The live run sits between two timetable runs, so any drift over the whole run shows up on both
// sides of the comparison.
BENCHMARK(BM_GetBusLocationLiveFeed)->Threads(8)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_GetBusLocationTimetable)->Threads(8)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
