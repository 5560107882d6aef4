// How often one client address may do something that the server stores
// (feedback, registrations): at most a number of times within a window.
//
//   RateLimiter rates;
//   rates.limit("feedback", 10, std::chrono::minutes(1));
//   if (!rates.allow("feedback", "127.0.0.1")) refuse();
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace tansu::demo {

class RateLimiter {
public:
    // A count of 0 or less lifts the limit of the kind.
    void limit(const std::string& kind, int count, std::chrono::milliseconds window);
    // Records the event and answers true, or answers false (recording nothing)
    // when the address has used its share of the window.
    bool allow(const std::string& kind, const std::string& address);

private:
    using Clock = std::chrono::steady_clock;
    struct Rule {
        int count;
        std::chrono::milliseconds window;
    };
    std::mutex m_mutex;
    std::map<std::string, Rule> m_rules;
    std::map<std::pair<std::string, std::string>, std::deque<Clock::time_point>> m_events;
};

} // namespace tansu::demo
