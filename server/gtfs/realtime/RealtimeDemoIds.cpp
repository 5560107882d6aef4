/*
 * Builds the id tables for the demo city from its Transit: stops keyed by their code, routes keyed
 * by line name, each direction keyed by its direction_id, and one trip for each departure in the
 * timetable, stored with its departure second. Indexes into transit.stops() and transit.lines()
 * become the ints the realtime reader resolves ids to, and stop sequences count from 0.
 */
#include "RealtimeDemoIds.h"

#include <cstdio>

namespace tansu::demo::realtime {

std::shared_ptr<const RealtimeIds> demoRealtimeIds(const Transit& transit) {
    auto ids = std::make_shared<RealtimeIds>();
    ids->setFirstSequence(0);
    for (std::size_t s = 0; s < transit.stops().size(); ++s)
        ids->addStop(transit.stops()[s].code, static_cast<int>(s));
    for (std::size_t l = 0; l < transit.lines().size(); ++l) {
        const Line& line = transit.lines()[l];
        ids->addRoute(line.name, static_cast<int>(l));
        for (std::size_t d = 0; d < line.directions.size(); ++d) {
            // Only a direction of type "下行" gets direction_id 1; every other type, a loop's
            // included, gets 0.
            int directionId = line.directions[d].type == "下行" ? 1 : 0;
            ids->addDirection(static_cast<int>(l), static_cast<unsigned>(directionId), static_cast<int>(d));
            // A line without a headway has no trips to name, but its directions are still mapped
            // above.
            if (line.headwaySeconds <= 0)
                continue;
            // Departure k leaves the first stop at first + k × headway, up to the last departure.
            for (int k = 0; line.firstSeconds + k * line.headwaySeconds <= line.lastSeconds; ++k) {
                char id[96];
                // Example: departure 7 of direction_id 1 on line "5" becomes "5-1-007"; the
                // 96-byte buffer cuts off a very long name.
                std::snprintf(id, sizeof id, "%s-%d-%03d", line.name.c_str(), directionId, k);
                ids->addTrip(id, TripRef{static_cast<int>(l), static_cast<int>(d),
                                         line.firstSeconds + k * line.headwaySeconds});
            }
        }
    }
    return ids;
}

} // namespace tansu::demo::realtime
