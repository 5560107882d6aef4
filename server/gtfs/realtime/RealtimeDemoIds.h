// The demo city's GTFS ids as the realtime reader looks them up: route_id
// the line's name, stop_id the stop's five-digit code, direction_id 0 for the
// up (or loop) direction and 1 for the down one, trip_id "ROUTE-D-KKK" for
// departure K of a direction, stop_sequence from 0 at the first stop.
#pragma once

#include "RealtimeState.h"

#include <memory>

namespace tansu::demo::realtime {

std::shared_ptr<const RealtimeIds> demoRealtimeIds(const Transit& transit);

} // namespace tansu::demo::realtime
