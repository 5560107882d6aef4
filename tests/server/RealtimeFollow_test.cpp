// The demo back end following GTFS-Realtime feeds of its city (files here):
// getBusLocation reports the feed's vehicles while the feed is good and the
// timetable's when it is not; active alerts lead the traffic announcements.
#include "ServerClock.h"
#include "gtfs-realtime.pb.h"
#include "support/ServerFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace tansu::demo::test {
namespace {

namespace fs = std::filesystem;
using transit_realtime::FeedMessage;
using transit_realtime::VehiclePosition;

// The fixed city clock that both servers in the test share, so the feed's timestamps, the
// timetable's answers and the alert's time all refer to the same moment.
constexpr const char* kClock = "2026-12-11 08:30:00";

// Polls the condition every 20 ms and returns true as soon as it holds, or false once 60 seconds
// of steady-clock time have passed without it holding.
template <typename Condition>
bool eventually(Condition condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class RealtimeFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory name carries the process id, so separate test processes never read or
        // overwrite each other's feed files.
        dir = fs::temp_directory_path() / ("tansu-rt-follow-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        now = *parseCityTime(kClock) / 1000;
    }
    void TearDown() override {
        // The server is destroyed before its feed files are removed, so it can no longer be
        // reading them while they disappear.
        server.reset();
        fs::remove_all(dir);
    }

    void write(const std::string& name, const FeedMessage& feed) {
        std::string file = (dir / name).string();
        // The feed is written under a temporary name and then renamed into place, so a reader only
        // ever sees a complete file, either the old one or the new one.
        std::ofstream(file + ".tmp", std::ios::binary | std::ios::trunc) << feed.SerializeAsString();
        fs::rename(file + ".tmp", file);
        // Each write gets a modification time one second later than the previous write, so two
        // writes within the same clock tick still have different, increasing times.
        fs::last_write_time(file, fs::file_time_type::clock::now() + std::chrono::seconds(++writes));
    }

    // Builds a feed that has only a version 2.0 header stamped with the given seconds; callers add
    // the entities.
    FeedMessage feedAt(std::int64_t stamp) {
        FeedMessage feed;
        feed.mutable_header()->set_gtfs_realtime_version("2.0");
        feed.mutable_header()->set_timestamp(static_cast<std::uint64_t>(stamp));
        return feed;
    }

    // Points the server at both feed files with a 100 ms refresh interval; the feed files are
    // written before this is called.
    void start() {
        DemoServerOptions options;
        options.clock = kClock;
        options.realtimePositions = (dir / "positions.pb").string();
        options.realtimeAlerts = (dir / "alerts.pb").string();
        options.realtimeIntervalMs = 100;
        server = std::make_unique<DemoServer>(options);
        ASSERT_TRUE(server->start()) << server->error();
    }

    std::string distance(const std::string& station, const std::string& last) {
        SoapResult result = SoapTestClient(server->port())
                                .call("getBusLocation", {{"lineNumber", "1"},
                                                         {"GPSNumber", station},
                                                         {"busCount", "3"},
                                                         {"lastStation", last}});
        return result.fragment ? result.fragment->records[0]["distance"] : "no answer";
    }

    fs::path dir;
    std::int64_t now{0};
    int writes{0};
    std::unique_ptr<DemoServer> server;
};

TEST_F(RealtimeFollowTest, ReportsTheFeedsBusesWhileItIsGoodAndTheTimetablesWhenItIsNot) {
    // Two buses of line 1 towards the up terminal: one standing at stop 2, one on its way to stop 6.
    FeedMessage positions = feedAt(now);
    // Each vehicle entity uses its trip id as the entity id, and gets a stop sequence and a status
    // of either stopped at that stop or in transit to it.
    auto add = [&](const char* trip, int sequence, VehiclePosition::VehicleStopStatus status) {
        auto* entity = positions.add_entity();
        entity->set_id(trip);
        entity->mutable_vehicle()->mutable_trip()->set_trip_id(trip);
        entity->mutable_vehicle()->set_current_stop_sequence(static_cast<std::uint32_t>(sequence));
        entity->mutable_vehicle()->set_current_status(status);
    };
    add("1-0-028", 2, VehiclePosition::STOPPED_AT);
    add("1-0-024", 6, VehiclePosition::IN_TRANSIT_TO);
    add("1-0-999", 3, VehiclePosition::STOPPED_AT); // no such trip: left out
    write("positions.pb", positions);
    FeedMessage alerts = feedAt(now);
    auto* alert = alerts.add_entity();
    alert->set_id("detour");
    // The alert's period starts an hour before the clock and has no end, so it is active at the
    // clock.
    alert->mutable_alert()->add_active_period()->set_start(static_cast<std::uint64_t>(now - 3600));
    alert->mutable_alert()->add_informed_entity()->set_route_id("1");
    auto* header = alert->mutable_alert()->mutable_header_text();
    header->add_translation()->set_text("Detour");
    header->mutable_translation(0)->set_language("en");
    header->add_translation()->set_text("临时绕行");
    header->mutable_translation(1)->set_language("zh");
    alert->mutable_alert()->mutable_description_text()->add_translation()->set_text("因施工绕行上海路。\n恢复时间另行通知。");
    write("alerts.pb", alerts);

    // The timetable's answer, before any feed is read.
    DemoServerOptions plain;
    plain.clock = kClock;
    // A second server started without any feed options gives the timetable-only baseline for the
    // same clock.
    DemoServer timetable(plain);
    ASSERT_TRUE(timetable.start()) << timetable.error();
    Fragment route = SoapTestClient(timetable.port()).call("getBusLineRoute", {{"busLine", "1"}}).fragment.value_or(Fragment{});
    ASSERT_FALSE(route.records.empty());
    // Index 9 must exist, which is why the station list has to hold more than ten stops; `last` is
    // the terminus that sets the direction.
    auto stations = split(route.records[0]["stations"]);
    ASSERT_GT(stations.size(), 10u);
    const std::string station = stations[9];
    const std::string last = stations.back();
    std::string scheduled;
    {
        SoapResult result = SoapTestClient(timetable.port())
                                .call("getBusLocation", {{"lineNumber", "1"}, {"GPSNumber", station}, {"busCount", "3"}, {"lastStation", last}});
        ASSERT_TRUE(result.fragment);
        scheduled = result.fragment->records[0]["distance"];
    }
    ASSERT_NE(scheduled, "4,7");

    start();
    ASSERT_TRUE(eventually([&] { return server->realtimeLive(); }));
    // The expected pair matches counting the bus stopped at 2 from stop 2 (9 − 2 = 7) and the bus
    // in transit to 6 from the stop before it (9 − 5 = 4); the unknown trip contributes nothing.
    EXPECT_EQ(distance(station, last), "4,7") << "stop 9 is 4 away from the bus on its way to 6, 7 from the one at 2";

    Fragment notices = SoapTestClient(server->port())
                           .call("getBusAnnouncement", {{"pageIndex", "1"}, {"pageSize", "11"}})
                           .fragment.value_or(Fragment{});
    ASSERT_EQ(notices.list("infoTitle").size(), 11u);
    EXPECT_EQ(notices.records[0]["infoTitle"], "1路：临时绕行");
    // The announcement time is the start of the alert's active period.
    EXPECT_EQ(notices.records[0]["infoTime"], "2026-12-11 07:30:00");
    EXPECT_EQ(notices.records[0]["infoContent"], "<p>因施工绕行上海路。</p><p>恢复时间另行通知。</p>");
    EXPECT_EQ(notices.records[1]["infoTitle"], "关于1路、5路临时改道的通告") << "the city's own notices follow";

    // The feed goes stale (nothing renews it for ten minutes): the timetable answers again.
    server->advanceClock(std::chrono::minutes(10));
    timetable.advanceClock(std::chrono::minutes(10));
    SoapResult later = SoapTestClient(timetable.port())
                           .call("getBusLocation", {{"lineNumber", "1"}, {"GPSNumber", station}, {"busCount", "3"}, {"lastStation", last}});
    ASSERT_TRUE(later.fragment);
    // Ten minutes with no newer feed turns realtime off.
    EXPECT_FALSE(server->realtimeLive());
    EXPECT_EQ(distance(station, last), later.fragment->records[0]["distance"]);
    Fragment without = SoapTestClient(server->port())
                           .call("getBusAnnouncement", {{"pageIndex", "1"}, {"pageSize", "11"}})
                           .fragment.value_or(Fragment{});
    EXPECT_EQ(without.records[0]["infoTitle"], "关于1路、5路临时改道的通告") << "a stale alert feed shows nothing";
}

} // namespace
} // namespace tansu::demo::test
