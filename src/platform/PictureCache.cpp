/*
 * Downloads and keeps pictures under file names derived only from their address, so the cache path
 * depends on the URL alone. fetchPicture first looks for a cached file; otherwise it adds the
 * caller to a per-address waiting list, and only the first entry starts an HTTP request. That
 * request has one completion handler: it stores the answer, removes the list, and reports the path
 * to each waiter still alive. Callers are held through weak pointers, so dropping a handle
 * silences that caller without cancelling the shared download.
 */
#include "platform/PictureCache.h"

#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <vector>

namespace platform {

namespace {

// 8 << 20 bytes, that is 8 MiB; read each time a request is built, so a change applies only to
// requests built afterwards.
std::atomic<size_t> g_pictureLimit{8u << 20};

// The extension of the address's last path segment, when it names an image.
std::string imageExtension(const std::string& url) {
    // Query and fragment are cut first, so "a/b.PNG?v=2" yields "png", while "a.png/b" yields
    // "img" because its last dot lies before the last slash.
    auto end = url.find_first_of("?#");
    std::string path = url.substr(0, end);
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "img";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only an extension from this fixed list, lowercased, can reach the file name; anything else
    // becomes "img".
    static const char* const kKnown[] = {"png", "jpg", "jpeg", "gif", "bmp", "webp"};
    for (const char* known : kKnown) {
        if (ext == known)
            return ext;
    }
    return "img";
}

HttpRequestSpec pictureRequest(const std::string& url) {
    return {.method = "GET", .url = url, .maxBodyBytes = g_pictureLimit.load()};
}

std::optional<std::string> storeAnswer(const std::string& url, const HttpResponse& response) {
    // An answer that did not finish, or whose status is not 200, is logged and dropped; the caller
    // then gets none.
    if (!response.finished || response.status != 200) {
        logf("picture {} not stored: status {}", url, response.status);
        return std::nullopt;
    }
    auto path = storePicture(url, response.body);
    if (!path)
        logf("picture {} not stored: the answer is no image", url);
    return path;
}

// The callers waiting for each address, so one picture is fetched once.
std::map<std::string, std::vector<std::weak_ptr<PictureFetch>>>& waiting() {
    // A function-local static with no lock; both fetchPicture and the finish handler read and
    // change it.
    static std::map<std::string, std::vector<std::weak_ptr<PictureFetch>>> map;
    return map;
}

} // namespace

std::string pictureCacheDirectory() {
    std::string folder = cachesDirectory() + "/Pictures";
    std::error_code ec;
    // Creation errors are ignored; a failure surfaces when the picture is written.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string pictureCachePath(const std::string& url) {
    // The whole address is hashed, query included, so addresses that differ only in their query
    // get separate files.
    QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256).toHex();
    return pictureCacheDirectory() + "/" + digest.toStdString() + "." + imageExtension(url);
}

std::optional<std::string> cachedPicturePath(const std::string& url) {
    if (url.empty())
        return std::nullopt;
    auto path = pictureCachePath(url);
    if (!fileExists(path))
        return std::nullopt;
    return path;
}

bool looksLikeImage(std::string_view bytes) {
    auto startsWith = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (startsWith("\x89PNG\r\n\x1a\n"))
        return true;
    if (startsWith("\xFF\xD8\xFF"))
        return true;
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return true;
    // A BMP header is 14 bytes; its size field is not checked, as writers disagree.
    if (startsWith("BM") && bytes.size() > 26)
        return true;
    // A WebP is a RIFF container whose bytes 8 to 11 name the format.
    return startsWith("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP";
}

std::optional<std::string> storePicture(const std::string& url, std::string_view bytes) {
    if (url.empty() || !looksLikeImage(bytes))
        return std::nullopt;
    auto path = pictureCachePath(url);
    if (!writeFileAtomically(path, bytes))
        return std::nullopt;
    return path;
}

void PictureFetch::report(const std::string& path) {
    if (auto done = m_done) // a copy: the caller may drop the handle from inside
        done(path);
}

std::shared_ptr<PictureFetch> fetchPicture(const std::string& url, PictureFetch::Done done) {
    auto fetch = std::make_shared<PictureFetch>(std::move(done));
    std::weak_ptr<PictureFetch> weak = fetch;
    // Even a cached picture is reported later through performOnMain, so done does not run before
    // the caller holds the returned handle; a handle dropped in the meantime gets no call.
    if (auto path = cachedPicturePath(url)) {
        performOnMain([weak, path = *path] {
            if (auto live = weak.lock())
                live->report(path);
        });
        return fetch;
    }
    // An empty address never joins the waiting map; it is reported later with the empty path.
    if (url.empty()) {
        performOnMain([weak] {
            if (auto live = weak.lock())
                live->report({});
        });
        return fetch;
    }
    // operator[] creates the list for a new address. A size above one means an earlier caller
    // already started the request.
    auto& queue = waiting()[url];
    queue.push_back(weak);
    if (queue.size() > 1)
        return fetch; // the first caller's request serves this one too

    // The same handler serves both finished and failed, so either outcome ends the wait and
    // reports to every waiter.
    auto finish = [url](const HttpResponse& response) {
        std::string path = storeAnswer(url, response).value_or("");
        // The entry is extracted before anyone is called. A done callback that asks for the same
        // address again therefore starts a fresh request instead of joining a list being emptied.
        // An empty node means the entry is already gone.
        auto node = waiting().extract(url);
        if (node.empty())
            return;
        for (auto& waiter : node.mapped()) {
            if (auto live = waiter.lock())
                live->report(path);
        }
    };
    auto request =
        HttpRequest::create(pictureRequest(url), {.started = {}, .finished = finish, .failed = finish});
    request->start();
    return fetch;
}

std::optional<std::string> fetchPictureBlocking(const std::string& url) {
    if (url.empty())
        return std::nullopt;
    if (auto path = cachedPicturePath(url))
        return path;
    // Bypasses the waiting map, so a blocking fetch and a fetchPicture of the same address may
    // each send their own request.
    return storeAnswer(url, httpSendBlocking(pictureRequest(url)));
}

size_t pictureBodyLimit() {
    return g_pictureLimit;
}

void setPictureBodyLimit(size_t bytes) {
    // Zero is raised to one byte, so the bound is never zero.
    g_pictureLimit = bytes > 0 ? bytes : 1;
}

} // namespace platform
