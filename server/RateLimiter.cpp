/*
 * Keeps, per kind of event and client address, the times of recent allowed events under one mutex;
 * limit sets a kind's count and window, and allow first drops expired times for every key, then
 * admits the event only if fewer than count times remain.
 */
#include "RateLimiter.h"

namespace tansu::demo {

void RateLimiter::limit(const std::string& kind, int count, std::chrono::milliseconds window) {
    std::lock_guard lock(m_mutex);
    m_rules[kind] = Rule{count, window};
}

bool RateLimiter::allow(const std::string& kind, const std::string& address) {
    std::lock_guard lock(m_mutex);
    auto rule = m_rules.find(kind);
    if (rule == m_rules.end() || rule->second.count <= 0)
        return true;
    const auto now = Clock::now();
    // Forget what has left its window, for every address, so the record stays small.
    for (auto it = m_events.begin(); it != m_events.end();) {
        auto ruleOf = m_rules.find(it->first.first);
        auto& times = it->second;
        while (!times.empty() && ruleOf != m_rules.end() && now - times.front() >= ruleOf->second.window)
            times.pop_front();
        it = times.empty() ? m_events.erase(it) : std::next(it);
    }
    auto& times = m_events[{kind, address}];
    // With count 10 and a one-minute window, the eleventh call from one address within that minute
    // is refused and not recorded.
    if (static_cast<int>(times.size()) >= rule->second.count)
        return false;
    times.push_back(now);
    return true;
}

} // namespace tansu::demo
