#include "RealtimeFetch.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>

namespace tansu::demo::realtime {

namespace {

// Content types a protocol-buffer feed is served with; a missing one is
// accepted (many servers leave it out), a textual one is not.
bool binaryContentType(const std::string& value) {
    // Parameters after ';' are dropped, then trailing blanks, then the case:
    // "Application/X-Protobuf ; charset=x" becomes "application/x-protobuf" and is accepted, while
    // "text/html" is refused.
    std::string type = value.substr(0, value.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.pop_back();
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type.empty() || type == "application/octet-stream" || type == "application/x-protobuf" ||
           type == "application/protobuf" || type == "application/x-google-protobuf" ||
           type == "application/vnd.google.protobuf" || type == "application/x-protobuffer" ||
           type == "binary/octet-stream";
}

FetchResult fetchFile(const std::string& source, const FetchLimits& limits) {
    FetchResult result;
    std::string path = filePath(source);
    std::error_code ec;
    // The size is checked before opening, so a file that is too large is never read at all.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = "cannot read " + path + ": " + ec.message();
        return result;
    }
    if (size > limits.maxBytes) {
        result.error = path + " has " + std::to_string(size) + " bytes, more than " + std::to_string(limits.maxBytes);
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open " + path;
        return result;
    }
    // Read at most one byte past the bound: a file that grew since its size was taken is refused too.
    result.body.resize(limits.maxBytes + 1);
    in.read(result.body.data(), static_cast<std::streamsize>(result.body.size()));
    // gcount is what was actually read, so the body shrinks to the file's true length.
    result.body.resize(static_cast<std::size_t>(in.gcount()));
    // Only a read of exactly maxBytes+1 bytes gets here, meaning the file is now larger than
    // allowed.
    if (result.body.size() > limits.maxBytes) {
        result.body.clear();
        result.error = path + " grew past " + std::to_string(limits.maxBytes) + " bytes";
        return result;
    }
    result.ok = true;
    return result;
}

FetchResult fetchUrl(const std::string& source, const FetchLimits& limits) {
    FetchResult result;
    // "scheme://host:port" and the rest.
    auto hostStart = source.find("://") + 3;
    auto pathStart = source.find('/', hostStart);
    std::string origin = pathStart == std::string::npos ? source : source.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : source.substr(pathStart);
    httplib::Client client(origin);
    if (!client.is_valid()) {
        result.error = "not a usable address: " + source;
        return result;
    }
    auto started = std::chrono::steady_clock::now();
    auto deadline = started + limits.deadline;
    // Each of these timeouts covers a single network operation, so the receiver below also checks
    // the whole-fetch deadline.
    client.set_connection_timeout(limits.deadline);
    client.set_read_timeout(limits.deadline);
    client.set_write_timeout(limits.deadline);
    // Redirects are followed and compressed bodies are decoded; with keep-alive off, each poll
    // opens a fresh connection.
    client.set_follow_location(true);
    client.set_decompress(true);
    client.set_keep_alive(false);
    // The callbacks set these flags when they cancel the transfer. A cancelled Get returns an
    // error, so the flags are read first to report the real reason.
    bool tooLarge = false;
    bool tooSlow = false;
    bool wrongType = false;
    auto response = client.Get(
        path, httplib::Headers{{"Accept", "application/x-protobuf, application/octet-stream"}},
        [&](const httplib::Response& head) {
            // Only a 200 head is type-checked here; other statuses pass, so their HTTP code is
            // reported further down.
            if (head.status == 200 && !binaryContentType(head.get_header_value("Content-Type"))) {
                wrongType = true;
                return false;
            }
            // A length announced past the bound is refused before the body comes.
            if (head.has_header("Content-Length")) {
                // A Content-Length that does not parse is ignored; the receiver still counts the
                // bytes as they arrive.
                try {
                    if (std::stoull(head.get_header_value("Content-Length")) > limits.maxBytes) {
                        tooLarge = true;
                        return false;
                    }
                } catch (const std::exception&) {
                }
            }
            return true;
        },
        [&](const char* data, std::size_t length) {
            // The count is checked before appending, so the body never exceeds maxBytes: with a
            // bound of 100 and 90 bytes held, a chunk of 20 cancels the fetch.
            if (result.body.size() + length > limits.maxBytes) {
                tooLarge = true;
                return false;
            }
            // The deadline is checked only when a chunk arrives; a server that sends nothing is
            // left to the read timeout.
            if (std::chrono::steady_clock::now() > deadline) {
                tooSlow = true;
                return false;
            }
            result.body.append(data, length);
            return true;
        });
    if (tooLarge || tooSlow || wrongType) {
        result.body.clear();
        // When more than one flag is set, size is reported first, then time, then type.
        result.error = tooLarge  ? source + ": the answer is larger than " + std::to_string(limits.maxBytes) + " bytes"
                       : tooSlow ? source + ": the answer took longer than " +
                                       std::to_string(limits.deadline.count()) + " ms"
                                 : source + ": the answer is not a protocol-buffer feed";
        return result;
    }
    // Connection, TLS and timeout failures end here, with httplib's description of the error.
    if (!response) {
        result.body.clear();
        result.error = source + ": " + httplib::to_string(response.error());
        return result;
    }
    result.status = response->status;
    if (response->status != 200) {
        result.body.clear();
        result.error = source + ": HTTP " + std::to_string(response->status);
        return result;
    }
    if (!binaryContentType(response->get_header_value("Content-Type"))) {
        result.body.clear();
        result.error = source + ": the answer is not a protocol-buffer feed (" +
                       response->get_header_value("Content-Type") + ")";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

bool isUrl(const std::string& source) {
    return source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
}

std::string filePath(const std::string& source) {
    return source.rfind("file://", 0) == 0 ? source.substr(7) : source;
}

// Anything that is not an http(s) URL is read as a file, so an unknown scheme fails as an
// unreadable path.
FetchResult fetchSource(const std::string& source, const FetchLimits& limits) {
    return isUrl(source) ? fetchUrl(source, limits) : fetchFile(source, limits);
}

std::optional<std::pair<std::int64_t, std::uintmax_t>> fileVersion(const std::string& path) {
    std::error_code ec;
    // If either lookup fails there is no version, which the poller treats as changed.
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return std::nullopt;
    auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return std::nullopt;
    // The time is the raw tick count of the filesystem clock, so it is only useful for comparing
    // with an earlier result; equal time and size count as the same version.
    return std::make_pair(static_cast<std::int64_t>(time.time_since_epoch().count()), size);
}

} // namespace tansu::demo::realtime
