/*
 * Turns raw feed bytes into a GTFS-Realtime FeedMessage and decides whether the feed counts.
 * readFeed checks the size, decodes with a bounded recursion depth and requires every required
 * field. It then passes the header time to checkFreshness, which reduces to checkTimestamp. Each
 * refusal returns a FeedCheck with a reason and leaves the message cleared. The service also calls
 * checkTimestamp on its own to age a state it has already read.
 */
#include "RealtimeFeed.h"

#include "gtfs-realtime.pb.h"

#include <google/protobuf/io/coded_stream.h>

#include <limits>

namespace tansu::demo::realtime {

FeedCheck checkFreshness(const transit_realtime::FeedMessage& message, std::int64_t nowSeconds,
                         const FeedLimits& limits) {
    // A header without a timestamp is passed as 0, which checkTimestamp refuses.
    return checkTimestamp(message.header().has_timestamp() ? message.header().timestamp() : 0, nowSeconds, limits);
}

FeedCheck checkTimestamp(std::uint64_t stamp, std::int64_t nowSeconds, const FeedLimits& limits) {
    FeedCheck check;
    if (stamp == 0) {
        check.reason = "the feed does not say when it was made";
        return check;
    }
    // A timestamp past what a signed number holds is far in the future.
    if (stamp > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2)) {
        check.reason = "the feed was made in the future (timestamp " + std::to_string(stamp) + ")";
        return check;
    }
    // Age is now minus stamp; the bound above keeps the signed cast exact. With maxAhead 60,
    // maxAge 300 and now 1000: stamp 1030 gives −30 and passes, stamp 1100 gives −100 and is
    // refused as 100 s ahead, and stamp 600 gives 400 and is refused as stale.
    check.ageSeconds = nowSeconds - static_cast<std::int64_t>(stamp);
    if (check.ageSeconds < -limits.maxAheadSeconds) {
        check.reason = "the feed was made " + std::to_string(-check.ageSeconds) + " s in the future";
        return check;
    }
    if (check.ageSeconds > limits.maxAgeSeconds) {
        check.reason = "the feed is " + std::to_string(check.ageSeconds) + " s old";
        return check;
    }
    check.ok = true;
    return check;
}

FeedCheck readFeed(std::string_view bytes, std::int64_t nowSeconds, const FeedLimits& limits,
                   transit_realtime::FeedMessage& message) {
    // Cleared first, so a caller never sees the previous feed's fields after any return.
    message.Clear();
    FeedCheck check;
    if (bytes.empty()) {
        check.reason = "the feed is empty";
        return check;
    }
    // The int bound matters because CodedInputStream takes its length as an int.
    if (bytes.size() > limits.maxBytes || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        check.reason = "the feed has " + std::to_string(bytes.size()) + " bytes, more than " +
                       std::to_string(limits.maxBytes);
        return check;
    }
    google::protobuf::io::CodedInputStream input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    // Deeply nested hostile input stops early instead of recursing far.
    input.SetRecursionLimit(32);
    // ParsePartial + IsInitialized: required fields are checked once, and the
    // library prints nothing on its own for a message that lacks one.
    if (!message.MergePartialFromCodedStream(&input) || !input.ConsumedEntireMessage()) {
        // The merge may have filled part of the message before failing; clearing it keeps the rule
        // that a failure leaves nothing useful.
        message.Clear();
        check.reason = "the feed is not a GTFS-Realtime message";
        return check;
    }
    if (!message.IsInitialized()) {
        // The error string is taken before Clear, which would empty it.
        check.reason = "the feed lacks required fields: " + message.InitializationErrorString();
        message.Clear();
        return check;
    }
    // Even a well-formed message is dropped when it is stale or ahead of the clock.
    check = checkFreshness(message, nowSeconds, limits);
    if (!check.ok)
        message.Clear();
    return check;
}

} // namespace tansu::demo::realtime
