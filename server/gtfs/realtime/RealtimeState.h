// What the realtime feeds say about the city, resolved against its line
// network: where the vehicles of each line and direction are, how late the
// trips are, and the service alerts. A state is made once from decoded feed
// messages and never changed; request threads read it through a shared
// pointer while the pollers make the next one.
#pragma once

#include "Transit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace transit_realtime {
class FeedMessage;
class TranslatedString;
}

namespace tansu::demo::realtime {

// One trip of the timetable: a line, a direction of it and the time of day
// (seconds since midnight) it leaves its first stop.
struct TripRef {
    int line{-1};
    int direction{-1};
    int departureSeconds{-1}; // -1: not known
};

// How a city's GTFS ids name the lines, directions, trips and stops of the
// network. Filled by whoever knows the scheme (the demo city's own ids, or an
// imported feed's tables); lookups of unknown ids answer none.
class RealtimeIds {
public:
    void addRoute(std::string routeId, int line) { m_routes[std::move(routeId)] = line; }
    void addStop(std::string stopId, int stop) { m_stops[std::move(stopId)] = stop; }
    void addTrip(std::string tripId, TripRef trip) { m_trips[std::move(tripId)] = trip; }
    // The stop_sequence of a direction's first stop; the others follow one by one.
    void setFirstSequence(int first) { m_firstSequence = first; }
    // A direction's direction_id, when it is not its index in Line::directions.
    void addDirection(int line, unsigned directionId, int direction);

    std::optional<int> line(std::string_view routeId) const;
    std::optional<int> stop(std::string_view stopId) const;
    std::optional<TripRef> trip(std::string_view tripId) const;
    std::optional<int> direction(const Transit& transit, int line, unsigned directionId) const;
    // The position within a direction of a stop_sequence; none when out of range.
    std::optional<int> positionOfSequence(const Transit& transit, int line, int direction, std::int64_t sequence) const;
    int firstSequence() const { return m_firstSequence; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <typename T>
    using Map = std::unordered_map<std::string, T, Hash, std::equal_to<>>;
    Map<int> m_routes;
    Map<int> m_stops;
    Map<TripRef> m_trips;
    std::unordered_map<long long, int> m_directions; // line << 32 | direction_id
    int m_firstSequence{1};
};

// Where the vehicles of the positions feed are: for each line and direction,
// the index of the last stop each vehicle has reached (as the timetable
// counts it: a vehicle on its way to stop i has reached i - 1).
struct LivePositions {
    std::int64_t madeAt{0}; // the feed header's time, seconds since the epoch
    std::vector<std::vector<std::vector<int>>> at; // [line][direction] → positions
    // The departures of the trips placed, so trip updates do not place them again.
    std::vector<std::vector<std::vector<int>>> placed; // [line][direction] → departure seconds
    std::size_t matched{0};
    std::size_t unmatched{0};
};

// How late the trips of the trip-updates feed run.
struct LiveDelays {
    std::int64_t madeAt{0};
    struct Delay {
        TripRef trip;
        int seconds{0};
    };
    std::vector<std::vector<std::vector<Delay>>> byDirection; // [line][direction]
    std::size_t matched{0};
    std::size_t unmatched{0};
};

// A service alert as a notice of the traffic feed.
struct LiveNotice {
    std::string id;
    std::string title;
    std::string content;
    std::vector<std::pair<std::int64_t, std::int64_t>> periods; // [start, end), 0 = open; none: always
    bool activeAt(std::int64_t nowSeconds) const;
};

struct LiveAlerts {
    std::int64_t madeAt{0};
    std::vector<LiveNotice> notices;
};

// Reading decoded feeds into the parts of the state.
LivePositions positionsFrom(const transit_realtime::FeedMessage& feed, const Transit& transit, const RealtimeIds& ids);
LiveDelays delaysFrom(const transit_realtime::FeedMessage& feed, const Transit& transit, const RealtimeIds& ids);
LiveAlerts alertsFrom(const transit_realtime::FeedMessage& feed, const Transit& transit, const RealtimeIds& ids);

// The text of a translated string in Chinese when it has a "zh" translation
// ("zh", "zh-CN", "zh-Hans", …), else the first one.
std::string chineseOrFirst(const transit_realtime::TranslatedString& text);

// Whether a text names a line or station as a whole ("1" in "1路、5路", not in "11路").
bool mentionsName(const std::string& text, const std::string& name);
// How riders call a line: "1路", "K1路", but "林场专线" as it is.
std::string lineLabel(const std::string& name);

// Stations between each vehicle and the rider's stop at `position`, nearest
// first, from where the vehicles are (`at`): the way the timetable counts them.
std::vector<int> distancesFrom(const Line& line, const Direction& direction, int position, const std::vector<int>& at,
                               int maxCount);

// Where the timetable puts the trips of a direction at a time of day, each
// trip shifted by its delay when one is known. With `onlyDelayed`, only the
// trips that have a delay and are not among `placed` (their live position is known).
std::vector<int> timetablePositions(const Line& line, int secondsOfDay, int directionStops,
                                    const std::vector<LiveDelays::Delay>* delays, bool onlyDelayed,
                                    const std::vector<int>* placed);

} // namespace tansu::demo::realtime
