/*
 * Resolves decoded GTFS-Realtime messages against the city's Transit through RealtimeIds and turns
 * them into three states: vehicle positions per line and direction, per-trip delays, and alert
 * notices with titles and active periods. tripOf and positionOf do the id resolution the readers
 * share, and positionsFrom and delaysFrom count the entities they could and could not place. The
 * timetable helpers then turn those states into station positions and the stations-away distances
 * that requests return. Every table is indexed [line][direction] in the Transit's own order.
 */
#include "RealtimeState.h"

#include "gtfs-realtime.pb.h"

#include <algorithm>

namespace tansu::demo::realtime {

namespace {

template <typename T>
std::vector<std::vector<std::vector<T>>> perDirection(const Transit& transit) {
    // Shaped like the Transit, with one empty vector per direction, so indexing by a resolved line
    // and direction stays in range.
    std::vector<std::vector<std::vector<T>>> table(transit.lines().size());
    for (std::size_t l = 0; l < table.size(); ++l)
        table[l].resize(transit.lines()[l].directions.size());
    return table;
}

bool isLoop(const Line& line, const Direction& direction) {
    const auto& stops = direction.stops;
    // A loop direction repeats its start stop at the end; more than two stops are required, so a
    // two-stop there-and-back is not a loop.
    return line.loop && stops.size() > 2 && stops.front() == stops.back();
}

// The trip a descriptor names: by trip_id, else by route and direction.
std::optional<TripRef> tripOf(const transit_realtime::TripDescriptor& trip, const Transit& transit,
                              const RealtimeIds& ids) {
    // A known trip_id wins and carries its departure second; an unknown one falls back to route
    // and direction.
    if (trip.has_trip_id()) {
        if (auto found = ids.trip(trip.trip_id()))
            return found;
    }
    if (!trip.has_route_id())
        return std::nullopt;
    auto line = ids.line(trip.route_id());
    if (!line)
        return std::nullopt;
    const Line& l = transit.lines()[static_cast<std::size_t>(*line)];
    std::optional<int> direction;
    if (trip.has_direction_id())
        direction = ids.direction(transit, *line, trip.direction_id());
    else if (l.directions.size() == 1)
        direction = 0;
    if (!direction)
        return std::nullopt;
    // A departure of −1 marks a trip known only by route and direction; delays and the placed
    // lists ignore such trips.
    return TripRef{*line, *direction, -1};
}

// The position within the direction of the stop a vehicle reports. A stop id
// that the direction holds twice (a loop's first and last stop) is the first
// one for a vehicle standing there and the later one for a vehicle on its way.
std::optional<int> positionOf(const transit_realtime::VehiclePosition& vehicle, const TripRef& trip,
                              const Transit& transit, const RealtimeIds& ids, bool onTheWay) {
    const auto& stops = transit.lines()[static_cast<std::size_t>(trip.line)]
                            .directions[static_cast<std::size_t>(trip.direction)]
                            .stops;
    if (vehicle.has_stop_id()) {
        if (auto stop = ids.stop(vehicle.stop_id())) {
            int found = -1;
            // For a vehicle on its way, the search starts at 1 so a loop's closing stop is found.
            // On loop A,B,C,A, a vehicle heading to A gives 3 and one standing at A gives 0.
            for (std::size_t i = onTheWay ? 1 : 0; i < stops.size(); ++i) {
                if (stops[i] == *stop) {
                    found = static_cast<int>(i);
                    break;
                }
            }
            if (found >= 0)
                return found;
        }
    }
    // When the stop id is unknown or not on this direction, the stop sequence is tried instead.
    if (vehicle.has_current_stop_sequence())
        return ids.positionOfSequence(transit, trip.line, trip.direction, vehicle.current_stop_sequence());
    return std::nullopt;
}

bool isChinese(const std::string& language) {
    if (language.size() < 2)
        return false;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    // Matches "zh", "zh-Hant" and "ZH_tw", but not "zho" or "z".
    return lower(language[0]) == 'z' && lower(language[1]) == 'h' &&
           (language.size() == 2 || language[2] == '-' || language[2] == '_');
}

} // namespace

bool mentionsName(const std::string& text, const std::string& name) {
    // Only ASCII counts, so the bytes of Chinese characters never count as word characters.
    auto isAlnum = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty())
        return false;
    // An occurrence counts unless an ASCII letter or digit touches it on a side where the name
    // also ends in one. Name "1" in "11路" gives false (the other '1' touches each occurrence); in
    // "1路" it gives true.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        bool before = at > 0 && isAlnum(text[at - 1]) && isAlnum(name.front());
        std::size_t end = at + name.size();
        bool after = end < text.size() && isAlnum(text[end]) && isAlnum(name.back());
        if (!before && !after)
            return true;
    }
    return false;
}

std::string lineLabel(const std::string& name) {
    bool endsInDigit = !name.empty() && name.back() >= '0' && name.back() <= '9';
    // "5" becomes "5路"; a name that does not end in a digit stays as it is.
    return endsInDigit ? name + "路" : name;
}

void RealtimeIds::addDirection(int line, unsigned directionId, int direction) {
    m_directions[(static_cast<long long>(line) << 32) | directionId] = direction;
}

std::optional<int> RealtimeIds::line(std::string_view routeId) const {
    auto it = m_routes.find(routeId);
    return it == m_routes.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<int> RealtimeIds::stop(std::string_view stopId) const {
    auto it = m_stops.find(stopId);
    return it == m_stops.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<TripRef> RealtimeIds::trip(std::string_view tripId) const {
    auto it = m_trips.find(tripId);
    return it == m_trips.end() ? std::nullopt : std::optional<TripRef>(it->second);
}

std::optional<int> RealtimeIds::direction(const Transit& transit, int line, unsigned directionId) const {
    if (line < 0 || static_cast<std::size_t>(line) >= transit.lines().size())
        return std::nullopt;
    // An explicit mapping is tried first; otherwise a direction_id below the line's direction
    // count is taken as the index itself.
    if (auto it = m_directions.find((static_cast<long long>(line) << 32) | directionId); it != m_directions.end())
        return it->second;
    if (directionId < transit.lines()[static_cast<std::size_t>(line)].directions.size())
        return static_cast<int>(directionId);
    return std::nullopt;
}

std::optional<int> RealtimeIds::positionOfSequence(const Transit& transit, int line, int direction,
                                                   std::int64_t sequence) const {
    const auto& stops =
        transit.lines()[static_cast<std::size_t>(line)].directions[static_cast<std::size_t>(direction)].stops;
    // Sequences count from m_firstSequence: with 0, sequence 4 is position 4; with 1, it is
    // position 3. A result outside the direction gives none.
    std::int64_t position = sequence - m_firstSequence;
    if (position < 0 || position >= static_cast<std::int64_t>(stops.size()))
        return std::nullopt;
    return static_cast<int>(position);
}

bool LiveNotice::activeAt(std::int64_t nowSeconds) const {
    // An alert without active periods is always active.
    if (periods.empty())
        return true;
    for (const auto& [start, end] : periods) {
        // A 0 leaves that side open, and the end is exclusive: period (100, 200) is active at 100
        // and 199 but not at 200.
        if ((start == 0 || nowSeconds >= start) && (end == 0 || nowSeconds < end))
            return true;
    }
    return false;
}

LivePositions positionsFrom(const transit_realtime::FeedMessage& feed, const Transit& transit,
                            const RealtimeIds& ids) {
    using transit_realtime::VehiclePosition;
    LivePositions live;
    // Taken from the header; readFeed has already required a timestamp.
    live.madeAt = static_cast<std::int64_t>(feed.header().timestamp());
    live.at = perDirection<int>(transit);
    live.placed = perDirection<int>(transit);
    for (const auto& entity : feed.entity()) {
        if (!entity.has_vehicle() || entity.is_deleted())
            continue;
        const VehiclePosition& vehicle = entity.vehicle();
        std::optional<TripRef> trip;
        if (vehicle.has_trip())
            trip = tripOf(vehicle.trip(), transit, ids);
        // Only STOPPED_AT counts as standing; every other status, and a status left unset, counts
        // as on the way.
        bool standing = vehicle.current_status() == VehiclePosition::STOPPED_AT;
        std::optional<int> position;
        if (trip)
            position = positionOf(vehicle, *trip, transit, ids, !standing);
        // On its way to the first stop a vehicle has not started its trip.
        int at = position ? (standing ? *position : *position - 1) : -1;
        // Vehicles with no trip, no position, or heading to the first stop are counted as
        // unmatched.
        if (at < 0) {
            ++live.unmatched;
            continue;
        }
        ++live.matched;
        live.at[static_cast<std::size_t>(trip->line)][static_cast<std::size_t>(trip->direction)].push_back(at);
        // Only trips known by trip_id are recorded as placed, so the timetable does not place them
        // a second time from a delay.
        if (trip->departureSeconds >= 0)
            live.placed[static_cast<std::size_t>(trip->line)][static_cast<std::size_t>(trip->direction)].push_back(
                trip->departureSeconds);
    }
    // Sorted for the binary_search in timetablePositions.
    for (auto& line : live.placed) {
        for (auto& departures : line)
            std::sort(departures.begin(), departures.end());
    }
    return live;
}

LiveDelays delaysFrom(const transit_realtime::FeedMessage& feed, const Transit& transit, const RealtimeIds& ids) {
    LiveDelays live;
    live.madeAt = static_cast<std::int64_t>(feed.header().timestamp());
    live.byDirection = perDirection<LiveDelays::Delay>(transit);
    for (const auto& entity : feed.entity()) {
        if (!entity.has_trip_update() || entity.is_deleted())
            continue;
        const auto& update = entity.trip_update();
        auto trip = tripOf(update.trip(), transit, ids);
        // Only a trip of the timetable can be moved by its delay.
        if (!trip || trip->departureSeconds < 0 ||
            update.trip().schedule_relationship() == transit_realtime::TripDescriptor::CANCELED) {
            ++live.unmatched;
            continue;
        }
        std::optional<int> delay;
        // A trip-level delay wins over per-stop ones.
        if (update.has_delay())
            delay = update.delay();
        // Else the delay of the first stop it predicts.
        for (int i = 0; !delay && i < update.stop_time_update_size(); ++i) {
            const auto& stop = update.stop_time_update(i);
            // At a stop, the arrival delay is preferred to the departure delay; a stop with
            // neither is passed over.
            if (stop.has_arrival() && stop.arrival().has_delay())
                delay = stop.arrival().delay();
            else if (stop.has_departure() && stop.departure().has_delay())
                delay = stop.departure().delay();
        }
        // A delay of more than a day is no delay of this day's timetable.
        if (!delay || *delay < -86400 || *delay > 86400) {
            ++live.unmatched;
            continue;
        }
        ++live.matched;
        // Entries are appended without merging; delayOf in timetablePositions takes the first
        // entry for a departure.
        live.byDirection[static_cast<std::size_t>(trip->line)][static_cast<std::size_t>(trip->direction)].push_back(
            LiveDelays::Delay{*trip, *delay});
    }
    return live;
}

// The first translation whose language is Chinese, else the first translation in any language,
// else empty.
std::string chineseOrFirst(const transit_realtime::TranslatedString& text) {
    for (const auto& translation : text.translation()) {
        if (isChinese(translation.language()))
            return translation.text();
    }
    return text.translation_size() > 0 ? text.translation(0).text() : std::string();
}

LiveAlerts alertsFrom(const transit_realtime::FeedMessage& feed, const Transit& transit, const RealtimeIds& ids) {
    LiveAlerts live;
    live.madeAt = static_cast<std::int64_t>(feed.header().timestamp());
    for (const auto& entity : feed.entity()) {
        if (!entity.has_alert() || entity.is_deleted())
            continue;
        const auto& alert = entity.alert();
        LiveNotice notice;
        notice.id = entity.id();
        std::string header = chineseOrFirst(alert.header_text());
        std::string description = chineseOrFirst(alert.description_text());
        // Without a header text, the first line of the description becomes the header; with
        // neither, the alert is skipped.
        if (header.empty())
            header = description.substr(0, description.find('\n'));
        if (header.empty())
            continue;
        // The lines and stations the alert is about lead its title ("1路、5路：…", "鼓楼站：…"),
        // unless the header names them already.
        std::vector<std::string> about;
        // text is the label added to the title and name is what is searched for in the header, so
        // a line the header already names is not repeated, and no label is added twice.
        auto mention = [&](std::string text, const std::string& name) {
            if (!text.empty() && !mentionsName(header, name) &&
                std::find(about.begin(), about.end(), text) == about.end())
                about.push_back(std::move(text));
        };
        for (const auto& selector : alert.informed_entity()) {
            std::optional<int> line;
            // route_id is used first; a trip selector is used only when there is no route_id.
            if (selector.has_route_id())
                line = ids.line(selector.route_id());
            else if (selector.has_trip()) {
                if (auto trip = tripOf(selector.trip(), transit, ids))
                    line = trip->line;
            }
            if (line) {
                const std::string& name = transit.lines()[static_cast<std::size_t>(*line)].name;
                mention(lineLabel(name), name);
            }
            if (selector.has_stop_id()) {
                if (auto stop = ids.stop(selector.stop_id())) {
                    const std::string& name = transit.stops()[static_cast<std::size_t>(*stop)].name;
                    mention(name + "站", name);
                }
            }
        }
        std::string prefix;
        // At most four labels are joined with "、", and a fifth or more adds "等": six lines give
        // "1路、2路、3路、4路等：" before the header.
        for (std::size_t i = 0; i < about.size() && i < 4; ++i)
            prefix += (i ? "、" : "") + about[i];
        if (about.size() > 4)
            prefix += "等";
        notice.title = prefix.empty() ? header : prefix + "：" + header;
        // Content falls back to the header, so a notice never has empty content.
        notice.content = description.empty() ? header : description;
        for (const auto& period : alert.active_period()) {
            auto clamp = [](std::uint64_t value) {
                // Clamped to 2^62 so the value fits in int64 and stays later than any real time.
                return static_cast<std::int64_t>(std::min<std::uint64_t>(value, 1ull << 62));
            };
            notice.periods.emplace_back(period.has_start() ? clamp(period.start()) : 0,
                                        period.has_end() ? clamp(period.end()) : 0);
        }
        live.notices.push_back(std::move(notice));
    }
    return live;
}

std::vector<int> distancesFrom(const Line& line, const Direction& direction, int position, const std::vector<int>& at,
                               int maxCount) {
    std::vector<int> distances;
    const auto& stops = direction.stops;
    bool loop = isLoop(line, direction);
    // One lap is stops − 1 because a loop's last stop is its first again.
    int lap = static_cast<int>(stops.size()) - 1;
    // Loop example: 9 stops give lap 8; for a rider at 2, a vehicle at 6 is ((2−6)%8+8)%8 = 4
    // stations away and a vehicle at 1 is 1. On a line that is not a loop, a vehicle past the
    // rider's stop is left out, and positions outside the direction are ignored.
    for (int vehicle : at) {
        if (vehicle < 0 || vehicle >= static_cast<int>(stops.size()))
            continue;
        // On a loop every bus comes round to the rider's stop, also one that has passed it.
        if (loop)
            distances.push_back(((position - vehicle) % lap + lap) % lap);
        else if (vehicle <= position)
            distances.push_back(position - vehicle);
    }
    std::sort(distances.begin(), distances.end());
    // A negative maxCount gives an empty result.
    if (static_cast<int>(distances.size()) > maxCount)
        distances.resize(static_cast<std::size_t>(std::max(0, maxCount)));
    return distances;
}

std::vector<int> timetablePositions(const Line& line, int secondsOfDay, int directionStops,
                                    const std::vector<LiveDelays::Delay>* delays, bool onlyDelayed,
                                    const std::vector<int>* placed) {
    std::vector<int> positions;
    int segments = directionStops - 1;
    // Without segments, a headway or a stop time, no position can be computed.
    if (segments <= 0 || line.headwaySeconds <= 0 || line.stopSeconds <= 0)
        return positions;
    // Every segment takes stopSeconds, so a trip's position is elapsed / stopSeconds.
    int tripSeconds = segments * line.stopSeconds;
    // This is the number of departures minus one: the loop below runs from 0 to trips inclusive.
    int trips = (line.lastSeconds - line.firstSeconds) / line.headwaySeconds;
    auto delayOf = [&](int departure) -> std::optional<int> {
        if (delays == nullptr)
            return std::nullopt;
        for (const auto& delay : *delays) {
            // Linear search by departure second; the first match wins.
            if (delay.trip.departureSeconds == departure)
                return delay.seconds;
        }
        return std::nullopt;
    };
    auto place = [&](int departure, int delay) {
        long long elapsed = static_cast<long long>(secondsOfDay) - departure - delay;
        // Example: first departure 21600, headway 600, stopSeconds 120 and 5 stops give
        // tripSeconds 480. At 22000, the 21600 departure has 400 s elapsed and sits at 400/120 =
        // 3; the 22200 departure has not left yet. A delay of 60 makes the elapsed time 340, which
        // is position 2.
        if (elapsed >= 0 && elapsed < tripSeconds)
            positions.push_back(static_cast<int>(elapsed / line.stopSeconds));
    };
    if (onlyDelayed) {
        if (delays == nullptr)
            return positions;
        for (const auto& delay : *delays) {
            // Trips that a live vehicle already places are skipped.
            if (placed && std::binary_search(placed->begin(), placed->end(), delay.trip.departureSeconds))
                continue;
            place(delay.trip.departureSeconds, delay.seconds);
        }
        return positions;
    }
    for (int trip = 0; trip <= trips; ++trip) {
        int departure = line.firstSeconds + trip * line.headwaySeconds;
        place(departure, delayOf(departure).value_or(0));
    }
    return positions;
}

} // namespace tansu::demo::realtime
