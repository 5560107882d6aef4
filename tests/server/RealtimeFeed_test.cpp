// Reading GTFS-Realtime feeds: the decoder's bounds and freshness rules, the
// fetch's deadline, size bound and content type against a real HTTP server
// on loopback, and what hostile or foreign ids in a feed resolve to.
#include "Database.h"
#include "DemoServer.h"
#include "RealtimeFeed.h"
#include "RealtimeFetch.h"
#include "RealtimeService.h"
#include "RealtimeState.h"
#include "Transit.h"
#include "gtfs-realtime.pb.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace tansu::demo::realtime {
namespace {

using transit_realtime::FeedMessage;
using transit_realtime::VehiclePosition;

constexpr std::int64_t kNow = 1'796'000'000; // a moment of 2026

// Builds a serialized feed with one entity per vehicle, each on trip "1-0-010" at stop sequence 3.
// A stamp of 0 leaves the header timestamp unset for the noTimestamp case, and a large vehicle
// count makes the overTheBound feed that is refused under the 64 KiB limit.
std::string feedBytes(std::int64_t stamp, int vehicles = 1) {
    FeedMessage feed;
    feed.mutable_header()->set_gtfs_realtime_version("2.0");
    if (stamp != 0)
        feed.mutable_header()->set_timestamp(static_cast<std::uint64_t>(stamp));
    for (int i = 0; i < vehicles; ++i) {
        auto* entity = feed.add_entity();
        entity->set_id("v" + std::to_string(i));
        entity->mutable_vehicle()->mutable_trip()->set_trip_id("1-0-010");
        entity->mutable_vehicle()->set_current_stop_sequence(3);
    }
    return feed.SerializeAsString();
}

// One readFeed case. reason is matched as a substring of the reported reason, and an empty reason
// matches any text because find("") returns 0.
struct ReadCase {
    const char* name;
    std::string bytes;
    bool ok;
    const char* reason; // part of the reason
};

class ReadFeedTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFeedTest, RefusesWhatIsNoFreshWholeFeed) {
    const ReadCase& c = GetParam();
    FeedMessage message;
    FeedLimits limits;
    limits.maxBytes = 64 * 1024;
    FeedCheck check = readFeed(c.bytes, kNow, limits, message);
    EXPECT_EQ(check.ok, c.ok) << check.reason;
    // Reasons are matched in part, so the wording around them may change without breaking the
    // cases.
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
    if (!c.ok) {
        // Even a truncated feed that the parser could read partway must leave the output message
        // empty when refused.
        EXPECT_EQ(message.entity_size(), 0) << "a refused feed leaves nothing behind";
    } else {
        EXPECT_GT(message.entity_size(), 0);
    }
}

std::string withoutVersion() {
    // Field 3 (timestamp) alone in the header: the required version is missing.
    FeedMessage feed;
    feed.mutable_header()->set_timestamp(kNow);
    // Partial serialization writes the message despite its missing required field; the checking
    // SerializeAsString does not accept such a message.
    return feed.SerializePartialAsString();
}

std::string hugeTimestamp() {
    FeedMessage feed;
    feed.mutable_header()->set_gtfs_realtime_version("2.0");
    // The largest unsigned 64-bit value, which read as a signed 64-bit number is -1; the case
    // expects "in the future", not an old or negative time.
    feed.mutable_header()->set_timestamp(~0ull);
    feed.add_entity()->set_id("x");
    return feed.SerializeAsString();
}

INSTANTIATE_TEST_SUITE_P(
    Feeds, ReadFeedTest,
    ::testing::Values(ReadCase{"fresh", feedBytes(kNow - 20), true, ""},
                      ReadCase{"slightlyAhead", feedBytes(kNow + 30), true, ""},
                      ReadCase{"truncated", feedBytes(kNow).substr(0, feedBytes(kNow).size() - 4), false,
                               "not a GTFS-Realtime message"},
                      ReadCase{"empty", "", false, "empty"},
                      ReadCase{"html", "<html><body>503 Service Unavailable</body></html>", false,
                               "not a GTFS-Realtime message"},
                      ReadCase{"withoutVersion", withoutVersion(), false, "lacks required fields"},
                      ReadCase{"fromTheFuture", feedBytes(kNow + 3600), false, "in the future"},
                      ReadCase{"farFuture", hugeTimestamp(), false, "in the future"},
                      ReadCase{"fromLastYear", feedBytes(kNow - 365 * 86400), false, "old"},
                      ReadCase{"tenMinutesOld", feedBytes(kNow - 600), false, "600 s old"},
                      ReadCase{"noTimestamp", feedBytes(0), false, "does not say when"},
                      ReadCase{"overTheBound", feedBytes(kNow, 4000), false, "more than"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFeedTest, DecodesAnotherPublishersVehiclePositionsAndAsksForItsTime) {
    // The vehicle-positions message of the protocol's reference bindings
    // (kept as a fuzz seed): trip "t0", no header timestamp.
    std::ifstream in(std::string(TANSU_SOURCE_DIR) + "/fuzz/corpus/gtfsrt/bindings_vehicle_position.pb",
                     std::ios::binary);
    ASSERT_TRUE(in);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FeedMessage message;
    // Parsing first proves the bytes are a valid message, so the refusal below comes from the
    // missing header time alone.
    ASSERT_TRUE(message.ParseFromString(bytes));
    ASSERT_EQ(message.entity_size(), 1);
    EXPECT_EQ(message.entity(0).vehicle().trip().trip_id(), "t0");
    EXPECT_FLOAT_EQ(message.entity(0).vehicle().position().latitude(), 47);
    // FeedLimits{} takes the default limits; only the timestamp rule is under test here.
    FeedCheck check = readFeed(bytes, kNow, FeedLimits{}, message);
    EXPECT_FALSE(check.ok) << "a feed that does not say when it was made cannot be judged fresh";
    EXPECT_NE(check.reason.find("does not say when"), std::string::npos) << check.reason;
}

// A server on loopback that answers the way hostile or broken feed servers do.
class FeedServer {
public:
    FeedServer() {
        // Each path imitates one way a feed server answers: a binary feed under two content types,
        // HTML, a 404, oversized bodies with and without a length, and an endless body.
        http.Get("/good", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(feedBytes(kNow), "application/x-protobuf");
        });
        http.Get("/octets", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(feedBytes(kNow), "application/octet-stream");
        });
        http.Get("/html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(feedBytes(kNow), "text/html; charset=utf-8");
        });
        http.Get("/missing", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
        // 50 MB, announced.
        http.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            // Static, so the 50 MiB body (50 << 20 = 52,428,800 bytes) is built once and shared by
            // every request.
            static const std::string body(50u << 20, 'x');
            response.set_content(body, "application/octet-stream");
        });
        // 50 MB without a length, in chunks: the size is known only by counting.
        http.Get("/huge-chunked", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/x-protobuf",
                                                  [this, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                                                      static const std::string block(64 * 1024, '\x0a');
                                                      if (sent >= (50u << 20) || stopping)
                                                          return sink.done(), true;
                                                      sent += block.size();
                                                      return sink.write(block.data(), block.size());
                                                  });
        });
        // A body without end that trickles in: only the deadline stops it.
        http.Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/x-protobuf",
                                                  [this](std::size_t, httplib::DataSink& sink) {
                                                      // Returning false ends the response when the server
                                                      // stops; otherwise a two-byte chunk follows every 20
                                                      // ms without end, and endlessChunks counts them.
                                                      if (stopping)
                                                          return false;
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                      ++endlessChunks;
                                                      return sink.write("\x0a\x01", 2);
                                                  });
        });
        // The port is picked by the system, and the constructor spins until listening so the first
        // fetch cannot race the listener thread.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        // stopping is set before stop() so that running content providers end and listen returns,
        // letting join finish.
        stopping = true;
        http.stop();
        thread.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    httplib::Server http;
    std::thread thread;
    int port{0};
    std::atomic<bool> stopping{false};
    std::atomic<int> endlessChunks{0};
};

struct FetchCase {
    const char* path;
    bool ok;
    const char* error;
    // 30 s by default; the /endless case sets 3000 ms, and its expected message names that same
    // number.
    int deadlineMs{30'000}; // room for a loaded machine, except where the deadline is the point
};

class FetchTest : public ::testing::TestWithParam<FetchCase> {
protected:
    // One FeedServer serves the whole suite: created before the first case and deleted after the
    // last.
    static void SetUpTestSuite() { server = new FeedServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static FeedServer* server;
};
FeedServer* FetchTest::server = nullptr;

TEST_P(FetchTest, KeepsToItsBoundsAndTakesOnlyBinaryAnswers) {
    const FetchCase& c = GetParam();
    FetchLimits limits;
    limits.deadline = std::chrono::milliseconds(c.deadlineMs);
    // 1 MiB, far below the 50 MiB bodies, so both huge answers must be cut off by the bound.
    limits.maxBytes = 1u << 20;
    FetchResult result = fetchSource(server->url(c.path), limits);
    EXPECT_EQ(result.ok, c.ok) << result.error;
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    // Holds for failures too: the fetch never hands back more than the bound.
    EXPECT_LE(result.body.size(), limits.maxBytes);
    if (c.ok) {
        FeedMessage message;
        // The served feeds are stamped kNow, so an accepted body must also pass readFeed at kNow.
        EXPECT_TRUE(readFeed(result.body, kNow, FeedLimits{}, message).ok);
    } else {
        EXPECT_TRUE(result.body.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FetchTest,
                         ::testing::Values(FetchCase{"/good", true, ""}, FetchCase{"/octets", true, ""},
                                           FetchCase{"/html", false, "not a protocol-buffer feed"},
                                           FetchCase{"/missing", false, "HTTP 404"},
                                           FetchCase{"/huge", false, "larger than"},
                                           FetchCase{"/huge-chunked", false, "larger than"},
                                           FetchCase{"/endless", false, "longer than 3000 ms", 3000}),
                         [](const auto& info) {
                             // path + 1 skips the leading slash, and hyphens are dropped because
                             // test names take only letters, digits and underscores:
                             // "/huge-chunked" becomes "hugechunked".
                             std::string name = info.param.path + 1;
                             std::erase(name, '-');
                             return name;
                         });

TEST(FetchFileTest, ReadsAFileWithinItsBoundAndRefusesALargerOne) {
    // The process id in the folder name keeps concurrent runs of the suite apart.
    auto folder = std::filesystem::temp_directory_path() / ("tansu-rt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string small = (folder / "feed.pb").string();
    std::ofstream(small, std::ios::binary) << feedBytes(kNow);
    std::string large = (folder / "large.pb").string();
    // 2 MiB, twice the 1 MiB bound set below.
    std::ofstream(large, std::ios::binary) << std::string(2u << 20, 'x');
    FetchLimits limits;
    limits.maxBytes = 1u << 20;
    EXPECT_TRUE(fetchSource(small, limits).ok);
    EXPECT_TRUE(fetchSource("file://" + small, limits).ok);
    FetchResult refused = fetchSource(large, limits);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("more than"), std::string::npos) << refused.error;
    FetchResult missing = fetchSource((folder / "none.pb").string(), limits);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot read"), std::string::npos) << missing.error;
    std::filesystem::remove_all(folder);
}

// The demo city's network with a few ids of the kind a city's feed uses.
class ResolveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The network comes from defaultDataDir() into a database opened at ":memory:", so no
        // files are left behind.
        ASSERT_TRUE(db.open(":memory:", defaultDataDir(), error)) << error;
        transit.load(db);
        const Line* one = transit.findLine("1");
        ASSERT_NE(one, nullptr);
        // The line index is a pointer difference, which holds only if findLine returns a pointer
        // into the lines() vector.
        line = static_cast<int>(one - transit.lines().data());
        ids.addRoute("R1", line);
        ids.addTrip("T-up", TripRef{line, 0, 8 * 3600});
        ids.addTrip("T-down", TripRef{line, 1, 8 * 3600});
        const auto& stops = one->directions[0].stops;
        for (std::size_t i = 0; i < stops.size(); ++i)
            ids.addStop("S" + transit.stops()[static_cast<std::size_t>(stops[i])].code, stops[i]);
        upStops = static_cast<int>(stops.size());
    }

    // Builds a stop id for any direction the same way as SetUp, but only direction 0 stops were
    // registered.
    std::string stopIdAt(int direction, int position) const {
        return "S" + transit.stops()[static_cast<std::size_t>(
                                         transit.lines()[static_cast<std::size_t>(line)]
                                             .directions[static_cast<std::size_t>(direction)]
                                             .stops[static_cast<std::size_t>(position)])]
                         .code;
    }

    Database db;
    Transit transit;
    RealtimeIds ids;
    int line{-1};
    int upStops{0};
};

struct VehicleCase {
    const char* name;
    const char* tripId;    // "" none
    const char* routeId;   // "" none
    int directionId;       // -1 none
    // The -2 sentinel means the field is absent; -1 and values below -2 are written by hand below.
    std::int64_t sequence; // -2 none; a negative number is sent as its 64-bit varint
    int stopPosition;      // -1 none: stop_id of the up direction at this position
    VehiclePosition::VehicleStopStatus status;
    int direction;         // expected direction, -1 not placed
    int at;                // expected last stop reached
};

class ResolveVehicleTest : public ResolveTest, public ::testing::WithParamInterface<VehicleCase> {};

TEST_P(ResolveVehicleTest, PlacesAVehicleOnlyWhereItsTripAndStopAreKnown) {
    const VehicleCase& c = GetParam();
    FeedMessage feed;
    feed.mutable_header()->set_gtfs_realtime_version("2.0");
    feed.mutable_header()->set_timestamp(kNow);
    auto* vehicle = feed.add_entity()->mutable_vehicle();
    feed.mutable_entity(0)->set_id("v");
    if (*c.tripId)
        vehicle->mutable_trip()->set_trip_id(c.tripId);
    if (*c.routeId)
        vehicle->mutable_trip()->set_route_id(c.routeId);
    if (c.directionId >= 0)
        vehicle->mutable_trip()->set_direction_id(static_cast<unsigned>(c.directionId));
    if (c.sequence >= 0)
        vehicle->set_current_stop_sequence(static_cast<std::uint32_t>(c.sequence));
    if (c.stopPosition >= 0)
        vehicle->set_stop_id(stopIdAt(0, c.stopPosition));
    vehicle->set_current_status(c.status);
    std::string bytes = feed.SerializeAsString();
    // Protobuf would not write these values into an unsigned 32-bit field, so the bytes are built
    // by hand.
    if (c.sequence < -2 || c.sequence == -1) {
        // What a careless producer writes for a negative number: a ten-byte
        // varint in the field of an unsigned 32-bit number (field 3 of the vehicle).
        FeedMessage plain = feed;
        auto* v = plain.mutable_entity(0)->mutable_vehicle();
        v->clear_current_stop_sequence();
        // The message is serialized without the field, and the tag and value are appended after
        // it.
        std::string inner = v->SerializeAsString();
        std::uint64_t value = static_cast<std::uint64_t>(c.sequence);
        // 3 << 3 = 24 is the tag of field 3 with wire type 0, a varint.
        inner.push_back(static_cast<char>(3 << 3));
        // Seven bits per byte, low bits first, with the high bit set while more follow. A negative
        // value seen as 64 bits needs ten bytes: -1 gives nine bytes of 0xff and then 0x01.
        do {
            char byte = static_cast<char>(value & 0x7f);
            value >>= 7;
            inner.push_back(static_cast<char>(byte | (value ? 0x80 : 0)));
        } while (value);
        transit_realtime::VehiclePosition reread;
        // Protobuf reads an oversized varint into a 32-bit field by keeping its low 32 bits, so
        // the parse succeeds and the resolver sees a large sequence.
        ASSERT_TRUE(reread.ParseFromString(inner));
        *v = reread;
        bytes = plain.SerializeAsString();
    }
    FeedMessage decoded;
    // The feed must decode, so any refusal in the cases comes from resolving, not reading.
    ASSERT_TRUE(readFeed(bytes, kNow, FeedLimits{}, decoded).ok);
    LivePositions live = positionsFrom(decoded, transit, ids);
    std::size_t placed = 0;
    // live.at is indexed by line, then by direction, and holds the last stop position reached by
    // each placed vehicle.
    for (std::size_t d = 0; d < live.at[static_cast<std::size_t>(line)].size(); ++d) {
        const auto& at = live.at[static_cast<std::size_t>(line)][d];
        placed += at.size();
        if (static_cast<int>(d) == c.direction) {
            ASSERT_EQ(at.size(), 1u);
            EXPECT_EQ(at[0], c.at);
        }
    }
    // Exactly one vehicle is placed when a direction is expected, and none otherwise. matched +
    // unmatched always counts the single entity.
    EXPECT_EQ(placed, c.direction >= 0 ? 1u : 0u);
    EXPECT_EQ(live.matched + live.unmatched, 1u);
}

constexpr auto kStopped = VehiclePosition::STOPPED_AT;
constexpr auto kOnTheWay = VehiclePosition::IN_TRANSIT_TO;
constexpr auto kIncoming = VehiclePosition::INCOMING_AT;

// Trip ids win over route ids, and a route needs a direction within the line. STOPPED_AT counts
// the stop as reached, while IN_TRANSIT_TO and INCOMING_AT count the one before it. A sequence of
// 0, one past the line or one before the first stop places nothing.
INSTANTIATE_TEST_SUITE_P(
    Vehicles, ResolveVehicleTest,
    ::testing::Values(
        // stop_sequence counts from 1: sequence 5 is position 4.
        VehicleCase{"standingBySequence", "T-up", "", -1, 5, -1, kStopped, 0, 4},
        VehicleCase{"onTheWayBySequence", "T-up", "", -1, 5, -1, kOnTheWay, 0, 3},
        VehicleCase{"incomingBySequence", "T-down", "", -1, 5, -1, kIncoming, 1, 3},
        VehicleCase{"standingByStopId", "T-up", "", -1, -2, 6, kStopped, 0, 6},
        VehicleCase{"onTheWayByStopId", "T-up", "", -1, -2, 6, kOnTheWay, 0, 5},
        VehicleCase{"stopIdWinsOverSequence", "T-up", "", -1, 2, 7, kStopped, 0, 7},
        VehicleCase{"byRouteAndDirection", "", "R1", 1, 3, -1, kStopped, 1, 2},
        VehicleCase{"unknownTripFallsBackToRoute", "T-nowhere", "R1", 0, 4, -1, kStopped, 0, 3},
        VehicleCase{"unknownTripAlone", "T-nowhere", "", -1, 4, -1, kStopped, -1, 0},
        VehicleCase{"unknownRoute", "", "R99", 0, 4, -1, kStopped, -1, 0},
        VehicleCase{"routeWithoutDirection", "", "R1", -1, 4, -1, kStopped, -1, 0},
        VehicleCase{"directionPastTheLine", "", "R1", 7, 4, -1, kStopped, -1, 0},
        VehicleCase{"noStopAtAll", "T-up", "", -1, -2, -1, kStopped, -1, 0},
        VehicleCase{"sequenceZero", "T-up", "", -1, 0, -1, kStopped, -1, 0},
        VehicleCase{"negativeSequence", "T-up", "", -1, -1, -1, kStopped, -1, 0},
        VehicleCase{"veryNegativeSequence", "T-up", "", -1, -5000000000LL, -1, kStopped, -1, 0},
        VehicleCase{"hugeSequence", "T-up", "", -1, 4294967295LL, -1, kStopped, -1, 0},
        VehicleCase{"sequencePastTheLastStop", "T-up", "", -1, 200, -1, kStopped, -1, 0},
        VehicleCase{"onTheWayToTheFirstStop", "T-up", "", -1, 1, -1, kOnTheWay, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResolveTest, TripDelaysMoveOnlyTheTripsThatNoPositionPlaces) {
    const Line& one = transit.lines()[static_cast<std::size_t>(line)];
    // The 08:00 trip has then run 600 s.
    const int now = 8 * 3600 + 10 * 60; // 08:10, the 08:00 trip has run 600 s
    int stops = static_cast<int>(one.directions[0].stops.size());
    // The trailing arguments are the delays, whether live positions are in use, and the start
    // times of trips those positions already place.
    auto plain = timetablePositions(one, now, stops, nullptr, false, nullptr);
    std::vector<LiveDelays::Delay> delays{{TripRef{line, 0, 8 * 3600}, 180}};
    auto delayed = timetablePositions(one, now, stops, &delays, false, nullptr);
    ASSERT_EQ(plain.size(), delayed.size());
    // The stop reached is the elapsed time divided by stopSeconds; a 180 s delay leaves 420 s.
    // Were stopSeconds 120, on time would be position 5 and late position 3.
    int onTime = 600 / one.stopSeconds;
    int late = (600 - 180) / one.stopSeconds;
    // If both divisions gave the same stop, the two finds below could not tell a delay from none.
    ASSERT_NE(onTime, late);
    EXPECT_NE(std::find(plain.begin(), plain.end(), onTime), plain.end());
    EXPECT_NE(std::find(delayed.begin(), delayed.end(), late), delayed.end());
    // With live positions, a delayed trip is placed by its delay only where no position places it.
    EXPECT_EQ(timetablePositions(one, now, stops, &delays, true, nullptr), std::vector<int>{late});
    std::vector<int> placed{8 * 3600};
    // 08:00 is the delayed trip's start, so a live position already places it and nothing is left.
    EXPECT_TRUE(timetablePositions(one, now, stops, &delays, true, &placed).empty());
}

struct AlertCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> header; // language, text
    const char* route;
    int stopPosition;
    std::vector<std::pair<std::int64_t, std::int64_t>> periods;
    const char* text;  // the header chosen
    const char* title; // "" : not shown now
};

class AlertTest : public ResolveTest, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(AlertTest, BecomesANoticeInChineseThatNamesItsLineOrStation) {
    const AlertCase& c = GetParam();
    FeedMessage feed;
    feed.mutable_header()->set_gtfs_realtime_version("2.0");
    feed.mutable_header()->set_timestamp(kNow);
    auto* entity = feed.add_entity();
    entity->set_id("a1");
    auto* alert = entity->mutable_alert();
    // Every header translation gets a description in the same language, its text plus "，详情", so
    // the last check shows which language was chosen.
    for (const auto& [language, text] : c.header) {
        auto* t = alert->mutable_header_text()->add_translation();
        t->set_text(text);
        if (!language.empty())
            t->set_language(language);
        auto* d = alert->mutable_description_text()->add_translation();
        d->set_text(text + "，详情");
        if (!language.empty())
            d->set_language(language);
    }
    auto* selector = alert->add_informed_entity();
    // Only agency A is always set; route and stop are added per case.
    selector->set_agency_id("A");
    if (*c.route)
        selector->set_route_id(c.route);
    if (c.stopPosition >= 0)
        selector->set_stop_id(stopIdAt(0, c.stopPosition));
    for (const auto& [start, end] : c.periods) {
        auto* period = alert->add_active_period();
        // A zero bound is left unset, giving a period open at that end.
        if (start)
            period->set_start(static_cast<std::uint64_t>(start));
        if (end)
            period->set_end(static_cast<std::uint64_t>(end));
    }
    LiveAlerts live = alertsFrom(feed, transit, ids);
    ASSERT_EQ(live.notices.size(), 1u);
    const LiveNotice& notice = live.notices[0];
    // A case with an empty title expects the notice to be inactive at kNow; endsNow shows that a
    // period ending exactly at kNow no longer counts.
    EXPECT_EQ(notice.activeAt(kNow), *c.title != 0) << notice.title;
    if (*c.title) {
        EXPECT_EQ(notice.title, c.title);
    }
    EXPECT_EQ(notice.content, std::string(c.text) + "，详情") << "the description in the same language";
}

// A tag starting with zh in any case is preferred, zu is not Chinese, and without Chinese the
// first translation wins. A known route prefixes its line name ("1路："), while an unknown one adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Alerts, AlertTest,
    ::testing::Values(
        AlertCase{"chineseAmongOthers", {{"en", "Detour"}, {"zh-CN", "临时绕行"}}, "R1", -1, {}, "临时绕行",
                  "1路：临时绕行"},
        AlertCase{"plainZh", {{"en", "Detour"}, {"zh", "临时绕行"}}, "", -1, {}, "临时绕行", "临时绕行"},
        AlertCase{"upperCaseTag", {{"en", "Detour"}, {"ZH_Hans", "绕行"}}, "", -1, {}, "绕行", "绕行"},
        AlertCase{"zuluIsNoChinese", {{"zu", "Ukuphambuka"}, {"en", "Detour"}}, "", -1, {}, "Ukuphambuka",
                  "Ukuphambuka"},
        AlertCase{"firstWithoutChinese", {{"en", "Detour"}, {"fr", "Déviation"}}, "", -1, {}, "Detour", "Detour"},
        AlertCase{"untagged", {{"", "改道"}}, "", -1, {}, "改道", "改道"},
        AlertCase{"unknownRoute", {{"zh", "暂停服务"}}, "R99", -1, {}, "暂停服务", "暂停服务"},
        AlertCase{"activeNow", {{"zh", "暂停服务"}}, "R1", -1, {{kNow - 60, kNow + 60}}, "暂停服务",
                  "1路：暂停服务"},
        AlertCase{"endsNow", {{"zh", "结束"}}, "", -1, {{kNow - 60, kNow}}, "结束", ""},
        AlertCase{"periodOver", {{"zh", "已结束"}}, "", -1, {{kNow - 7200, kNow - 3600}}, "已结束", ""},
        AlertCase{"periodToCome", {{"zh", "未开始"}}, "", -1, {{kNow + 3600, 0}}, "未开始", ""},
        AlertCase{"oneOfTwoPeriods", {{"zh", "分时段"}}, "", -1, {{kNow - 7200, kNow - 3600}, {kNow - 60, 0}},
                  "分时段", "分时段"},
        AlertCase{"openStart", {{"zh", "长期"}}, "", -1, {{0, kNow + 1}}, "长期", "长期"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResolveTest, AlertTitlesNameTheStationOfTheStop) {
    FeedMessage feed;
    feed.mutable_header()->set_gtfs_realtime_version("2.0");
    feed.mutable_header()->set_timestamp(kNow);
    auto* entity = feed.add_entity();
    entity->set_id("a");
    entity->mutable_alert()->mutable_header_text()->add_translation()->set_text("站台迁移");
    entity->mutable_alert()->add_informed_entity()->set_stop_id(stopIdAt(0, 0));
    entity->mutable_alert()->add_informed_entity()->set_route_id("R1");
    // The alert names a stop and then a route.
    LiveAlerts live = alertsFrom(feed, transit, ids);
    ASSERT_EQ(live.notices.size(), 1u);
    const Line& one = transit.lines()[static_cast<std::size_t>(line)];
    std::string station = transit.stops()[static_cast<std::size_t>(one.directions[0].stops[0])].name;
    // The station of the first up stop comes first, joined to the line by "、".
    EXPECT_EQ(live.notices[0].title, station + "站、1路：站台迁移");
}

// Waits for a condition, as long as a loaded machine may need.
template <typename Condition>
bool eventually(Condition condition) {
    // 60 s covers a slow machine; polling every 10 ms keeps a quick pass short.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class ServiceTest : public ResolveTest {
protected:
    void SetUp() override {
        ResolveTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("tansu-rt-service-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The poller reads this path, which writeFeed replaces whole each time.
        file = (folder / "positions.pb").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A feed with one vehicle of line 1 standing at a stop of the up direction.
    void writeFeed(std::int64_t stamp, int position, const std::string& junk = "") {
        FeedMessage feed;
        feed.mutable_header()->set_gtfs_realtime_version("2.0");
        feed.mutable_header()->set_timestamp(static_cast<std::uint64_t>(stamp));
        auto* entity = feed.add_entity();
        entity->set_id("bus");
        entity->mutable_vehicle()->mutable_trip()->set_trip_id("T-up");
        // stop_sequence counts from 1, so position 2 is sequence 3.
        entity->mutable_vehicle()->set_current_stop_sequence(static_cast<std::uint32_t>(position + 1));
        entity->mutable_vehicle()->set_current_status(VehiclePosition::STOPPED_AT);
        // Written beside and renamed, as a feed fetcher would, so a poll never reads half a file.
        std::string temporary = file + ".tmp";
        std::ofstream(temporary, std::ios::binary | std::ios::trunc) << (junk.empty() ? feed.SerializeAsString() : junk);
        // Rename replaces the file in one step, so a poll never sees it half-written.
        std::filesystem::rename(temporary, file);
        // A new modification time even within the file system's clock tick.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(++writes));
    }

    std::string logText() {
        std::lock_guard guard(logMutex);
        return log;
    }

    std::filesystem::path folder;
    std::string file;
    int writes{0};
    // Atomic because the service's clock lambda reads it on the poll thread while the test moves
    // it.
    std::atomic<std::int64_t> now{kNow};
    // Guards log, which the service's log callback appends to from its own thread.
    std::mutex logMutex;
    std::string log;
};

TEST_F(ServiceTest, FollowsAFileWhileItIsFreshAndFallsBackToTheTimetableWhenItIsNot) {
    const int secondsOfDay = 8 * 3600 + 30 * 60;
    // The rider waits at the last stop of the up direction.
    const int rider = upStops - 1;
    const Line& one = transit.lines()[static_cast<std::size_t>(line)];
    const auto timetable = transit.approachingVehicles(one, one.directions[0], rider, secondsOfDay, 3);
    ASSERT_FALSE(timetable.empty());
    // If the timetable already gave rider - 2, the live answer could not be told from it.
    ASSERT_NE(timetable, std::vector<int>{rider - 2}) << "the live answer must differ from the timetable's";

    // With the vehicle at position 2, the live answer is rider - 2, the stops left between it and
    // the rider.
    writeFeed(kNow, 2);
    RealtimeOptions options;
    options.positions = file;
    options.interval = std::chrono::milliseconds(20);
    // The service gets its own shared copy of the ids.
    auto shared = std::make_shared<RealtimeIds>(ids);
    RealtimeService service(options, transit, shared, [this] { return now.load(); },
                            [this](const std::string& line) {
                                std::lock_guard guard(logMutex);
                                log += line + "\n";
                            });
    // No poll has run yet, so the timetable answers.
    EXPECT_EQ(service.approachingVehicles(transit, line, 0, rider, secondsOfDay, 3), timetable)
        << "before the first poll the timetable answers";
    service.start();
    ASSERT_TRUE(eventually([&] { return service.view().positions != nullptr; })) << logText();
    EXPECT_EQ(service.approachingVehicles(transit, line, 0, rider, secondsOfDay, 3), std::vector<int>{rider - 2});
    EXPECT_TRUE(service.approachingVehicles(transit, line, 1, 3, secondsOfDay, 3).empty())
        << "the feed places no vehicle in the other direction";

    // The file is not renewed: ten minutes on it is stale at once, before any poll.
    now = kNow + 600;
    // Freshness is judged on each read against the clock, so moving now 600 s on voids the feed
    // before the poller runs; 600 s is also refused by readFeed's tenMinutesOld case.
    EXPECT_EQ(service.view().positions, nullptr);
    EXPECT_EQ(service.approachingVehicles(transit, line, 0, rider, secondsOfDay, 3), timetable);
    ASSERT_TRUE(eventually([&] { return logText().find("fall back to the timetable") != std::string::npos; }))
        << logText();

    // A fresh file brings the live vehicle back; a broken one takes it away again.
    writeFeed(kNow + 600, 4);
    ASSERT_TRUE(eventually([&] { return service.view().positions != nullptr; })) << logText();
    // The vehicle now stands at position 4, so rider - 4.
    EXPECT_EQ(service.approachingVehicles(transit, line, 0, rider, secondsOfDay, 3), std::vector<int>{rider - 4});
    // The poller says so after it has swapped the feed in, so the line may come a moment later.
    EXPECT_TRUE(eventually([&] { return logText().find("live again") != std::string::npos; })) << logText();
    // Bytes that do not decode as a feed; the poller must drop the live view, not keep the last
    // good one.
    writeFeed(kNow + 600, 4, "\x0a\xff\xff");
    ASSERT_TRUE(eventually([&] { return service.view().positions == nullptr; })) << logText();
    EXPECT_EQ(service.approachingVehicles(transit, line, 0, rider, secondsOfDay, 3), timetable);
    // Stopped before the fixture's TearDown removes the folder it polls.
    service.stop();
}

TEST_F(ServiceTest, AlertsThatLeaveTheFeedLeaveTheNotices) {
    std::string alerts = (folder / "alerts.pb").string();
    // Each write stamps the feed with the current now, so it is fresh at the moment it is read.
    auto write = [&](std::vector<std::string> headers) {
        FeedMessage feed;
        feed.mutable_header()->set_gtfs_realtime_version("2.0");
        feed.mutable_header()->set_timestamp(static_cast<std::uint64_t>(now.load()));
        for (const auto& header : headers) {
            auto* entity = feed.add_entity();
            entity->set_id(header);
            entity->mutable_alert()->mutable_header_text()->add_translation()->set_text(header);
        }
        std::ofstream(alerts + ".tmp", std::ios::binary | std::ios::trunc) << feed.SerializeAsString();
        std::filesystem::rename(alerts + ".tmp", alerts);
        std::filesystem::last_write_time(alerts, std::filesystem::file_time_type::clock::now() +
                                                     std::chrono::seconds(++writes));
    };
    auto titles = [](const std::vector<LiveNotice>& notices) {
        std::vector<std::string> out;
        for (const auto& notice : notices)
            out.push_back(notice.title);
        return out;
    };
    write({"道路施工", "临时改道"});
    RealtimeOptions options;
    options.alerts = alerts;
    options.interval = std::chrono::milliseconds(20);
    RealtimeService service(options, transit, std::make_shared<RealtimeIds>(ids), [this] { return now.load(); },
                            nullptr);
    service.start();
    ASSERT_TRUE(eventually([&] { return service.activeNotices().size() == 2; }));
    EXPECT_EQ(titles(service.activeNotices()), (std::vector<std::string>{"道路施工", "临时改道"}));
    // The feed is rewritten without the first alert, and its notice must go too.
    write({"临时改道"});
    ASSERT_TRUE(eventually([&] { return service.activeNotices().size() == 1; }));
    EXPECT_EQ(titles(service.activeNotices()), std::vector<std::string>{"临时改道"});
}

} // namespace
} // namespace tansu::demo::realtime
