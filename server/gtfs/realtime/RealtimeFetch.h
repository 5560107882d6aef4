// Fetching the bytes of one realtime feed from where it lives: a URL
// ("http://…", "https://…") or a file on disk ("file://…" or a path).
//
// A fetch never runs longer than its deadline and never holds more than its
// size bound: the body is counted while it arrives and the fetch is given up
// as soon as either is passed, so a server that sends without end, or a huge
// body, costs at most the bound. An answer that names a content type other
// than a binary one (an HTML error page, JSON) is refused.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tansu::demo::realtime {

struct FetchLimits {
    std::chrono::milliseconds deadline{10'000};
    std::size_t maxBytes{8u << 20};
};

struct FetchResult {
    bool ok{false};
    std::string body;
    std::string error; // for the log
    int status{0};     // HTTP status, 0 for files and failed connections
};

// Whether a source names a URL rather than a file.
bool isUrl(const std::string& source);

// The local path of a file source ("file:///a/b" → "/a/b").
std::string filePath(const std::string& source);

FetchResult fetchSource(const std::string& source, const FetchLimits& limits);

// What identifies the version of a file on disk (its modification time and
// size), or none when it cannot be read; a file is read again only when this changes.
std::optional<std::pair<std::int64_t, std::uintmax_t>> fileVersion(const std::string& path);

} // namespace tansu::demo::realtime
