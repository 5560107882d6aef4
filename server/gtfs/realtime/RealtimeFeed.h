// Reading one GTFS-Realtime feed message as it came from a city's server or a
// file: the bytes must be a whole FeedMessage within a size bound, and its
// header must say when it was made, no longer ago than a few minutes and not
// in the future. Anything else is no feed at all, with the reason for the log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace transit_realtime {
class FeedMessage;
}

namespace tansu::demo::realtime {

struct FeedLimits {
    // Larger bodies are refused before they are read whole (a city's
    // positions feed of several thousand vehicles is well under 1 MB).
    std::size_t maxBytes{8u << 20};
    // A feed made longer ago than this is stale: its vehicles have moved on.
    std::int64_t maxAgeSeconds{300};
    // Clocks of two servers differ a little; a feed made further ahead is wrong.
    std::int64_t maxAheadSeconds{60};
};

struct FeedCheck {
    bool ok{false};
    std::string reason; // why it is no feed, for the log; empty when ok
    std::int64_t ageSeconds{0};

    explicit operator bool() const { return ok; }
};

// Decodes `bytes` into `message` and checks its header against the clock
// (`nowSeconds` since the epoch). On failure `message` holds nothing useful.
FeedCheck readFeed(std::string_view bytes, std::int64_t nowSeconds, const FeedLimits& limits,
                   transit_realtime::FeedMessage& message);

// Whether the header's time is still good at `nowSeconds` (a feed read before
// goes stale when its source stops renewing it).
FeedCheck checkFreshness(const transit_realtime::FeedMessage& message, std::int64_t nowSeconds,
                         const FeedLimits& limits);

// The same for a header's timestamp (seconds since the epoch; 0: none).
FeedCheck checkTimestamp(std::uint64_t stamp, std::int64_t nowSeconds, const FeedLimits& limits);

} // namespace tansu::demo::realtime
