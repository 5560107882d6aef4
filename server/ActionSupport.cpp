/*
 * Implements the shared helpers: parameter lookup that faults or falls back, lenient whole-number
 * and strict decimal parsing, joining and formatting text, random hex ids, UTF-8 character counts
 * and the rate check. The only shared state is randomHex's engine, which a mutex guards so
 * handlers on several threads can use it.
 */
#include "ActionSupport.h"

#include "RateLimiter.h"
#include "ServerClock.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <random>

namespace tansu::demo {

// The reference points into the request's parameter map and is valid only while the request lives.
const std::string& required(const SoapRequest& request, const std::string& name) {
    auto it = request.parameters.find(name);
    if (it == request.parameters.end())
        throw SoapFault(SoapFault::Side::Client, "missing parameter: " + name);
    return it->second;
}

std::string optional(const SoapRequest& request, const std::string& name, const std::string& fallback) {
    auto it = request.parameters.find(name);
    return it == request.parameters.end() ? fallback : it->second;
}

// A whole number from text, or the fallback when the text is not one; clamped.
int number(const std::string& text, int fallback, int low, int high) {
    int value = 0;
    std::size_t used = 0;
    try {
        // stoi takes a leading number and ignores what follows, so "12abc" gives 12; text out of
        // int range throws and gives the fallback.
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        return fallback;
    }
    if (used == 0)
        return fallback;
    // Clamping, not refusing: "500" with high 100 gives 100.
    return std::clamp(value, low, high);
}

std::optional<double> decimal(const std::string& text) {
    try {
        std::size_t used = 0;
        double value = std::stod(text, &used);
        // Unlike number, trailing text is refused, so "1.5m" gives none; infinities and NaN are
        // refused too.
        if (used != text.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

std::string formatCoordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string now(ServiceContext& context) {
    return formatCityTime(context.clock.nowMillis());
}

std::string randomHex(std::size_t digits) {
    static std::mutex mutex;
    // Seeded once, on the first call, from random_device.
    static std::mt19937_64 engine(std::random_device{}());
    std::lock_guard guard(mutex);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < digits; ++i)
        out += hex[engine() % 16];
    return out;
}

std::size_t codePoints(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); "站A" is 4 bytes and 2
    // code points.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool allowedNow(ServiceContext& context, const std::string& kind) {
    // With no limiter configured every request is allowed.
    return !context.rates || context.rates->allow(kind, context.clientAddress);
}

} // namespace tansu::demo
