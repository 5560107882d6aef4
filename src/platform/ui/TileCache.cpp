/*
 * Keeps map tiles at three levels: a small most-recently-used list in memory, files on disk, and
 * HTTP fetches capped at kMaxFetches at once. The disk files live in a directory named from an MD5
 * hash of the URL template. tile() looks in memory, then on disk, then queues a fetch and returns
 * null. When an answer arrives and checks out, it is written to disk, kept in memory and announced
 * to every observer, and the next queued key is started. Disk usage comes from a lazy directory
 * scan and is trimmed least-recently-used first; a new URL template discards all of this state.
 */
#include "platform/ui/TileCache.h"

#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Md5.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace platform::ui {

namespace {

// More tiles than this waiting: the oldest wishes are dropped (a rider who
// pans on no longer looks at them; they are asked for again if needed).
constexpr std::size_t kMaxQueued = 64;

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kPngEnd{"\0\0\0\0IEND\xae\x42\x60\x82", 12};

} // namespace

// Rejects bodies that were cut short. A body starting with kPngSignature must end with kPngEnd,
// and must be longer than the two together. A body starting with the other accepted two-byte
// marker must end with its matching two bytes. Anything else is false.
bool isCompleteImageFile(std::string_view bytes) {
    if (bytes.size() > kPngSignature.size() + kPngEnd.size() && bytes.substr(0, 8) == kPngSignature)
        return bytes.substr(bytes.size() - kPngEnd.size()) == kPngEnd;
    if (bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
               static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
    return false;
}

struct TileCache::Impl {
    std::string urlTemplate;
    std::string dir;
    std::size_t memoryLimit{kDefaultMemoryTiles};
    std::size_t diskLimit{kDefaultDiskBytes};

    // index maps each key to its node in recent, so lookups and moves to the front need no search.
    // The two must always hold the same keys.
    std::list<std::pair<TileKey, QImage>> recent; // most recently used first
    std::map<TileKey, std::list<std::pair<TileKey, QImage>>::iterator> index;

    // used is a rank taken from useCounter, not a time; a higher rank means used more recently.
    struct DiskEntry {
        std::size_t bytes{0};
        unsigned long long used{0};
    };
    bool scanned{false};
    std::map<TileKey, DiskEntry> disk;
    std::size_t diskTotal{0};
    unsigned long long useCounter{0};

    std::map<TileKey, std::shared_ptr<HttpRequest>> inFlight;
    std::deque<TileKey> queue; // newest wish first
    // The Clock::now() of each key's last failed fetch; tile() refuses to ask again within
    // kRetrySeconds of it.
    std::map<TileKey, double> failedAt;
    // Counts every request started. Only a change of template resets it.
    int fetches{0};

    std::map<int, std::function<void(TileKey)>> observers;
    int nextObserver{1};
    // Answers of requests made for another template, or after the cache went, are dropped.
    std::shared_ptr<int> generation{std::make_shared<int>(0)};

    std::string pathOf(TileKey key) const {
        return dir + std::to_string(key.z) + "-" + std::to_string(key.x) + "-" + std::to_string(key.y) + ".png";
    }

    // The floor of one keeps the tile just added even under a zero limit. fromDisk relies on this
    // when it returns recent.front().
    void remember(TileKey key, QImage image) {
        if (auto it = index.find(key); it != index.end()) {
            recent.erase(it->second);
            index.erase(it);
        }
        recent.emplace_front(key, std::move(image));
        index[key] = recent.begin();
        while (recent.size() > std::max<std::size_t>(memoryLimit, 1)) {
            index.erase(recent.back().first);
            recent.pop_back();
        }
    }

    // Runs once per template. It builds the size and rank table from the files found and removes
    // leftover temporary files.
    void scanDisk() {
        if (scanned || dir.empty())
            return;
        scanned = true;
        std::error_code error;
        fs::create_directories(dir, error);
        removeLeftoverTemporaryFiles(dir);
        std::vector<std::pair<fs::file_time_type, TileKey>> found;
        for (const auto& entry : fs::directory_iterator(dir, error)) {
            TileKey key;
            char tail = 0;
            const auto name = entry.path().filename().string();
            // A file counts only when all four fields are filled and the last character read is
            // 'g'.
            if (std::sscanf(name.c_str(), "%d-%d-%d.pn%c", &key.z, &key.x, &key.y, &tail) != 4 || tail != 'g')
                continue;
            std::error_code e;
            const auto size = entry.file_size(e);
            if (e)
                continue;
            disk[key] = {static_cast<std::size_t>(size), 0};
            diskTotal += static_cast<std::size_t>(size);
            found.emplace_back(entry.last_write_time(e), key);
        }
        // Files used last were touched last.
        std::sort(found.begin(), found.end());
        for (const auto& [time, key] : found)
            disk[key].used = ++useCounter;
        evict();
    }

    void forgetFile(TileKey key) {
        std::error_code error;
        fs::remove(pathOf(key), error);
        if (auto it = disk.find(key); it != disk.end()) {
            diskTotal -= it->second.bytes;
            disk.erase(it);
        }
    }

    // Each pass removes the lowest-ranked file, found by a linear search. It stops once the total
    // is within the limit or no entries remain.
    void evict() {
        while (diskTotal > diskLimit && !disk.empty()) {
            auto oldest = std::min_element(disk.begin(), disk.end(), [](const auto& a, const auto& b) {
                return a.second.used < b.second.used;
            });
            forgetFile(oldest->first);
        }
    }

    // The file's write time is updated as well as its rank, so a later scan rebuilds the same
    // order.
    void touch(TileKey key) {
        disk[key].used = ++useCounter;
        std::error_code error;
        fs::last_write_time(pathOf(key), fs::file_time_type::clock::now(), error);
    }

    const QImage* fromDisk(TileKey key) {
        scanDisk();
        if (disk.count(key) == 0)
            return nullptr;
        // Reads at most 4 MiB, the same cap as a fetched body. A damaged or unreadable file is
        // deleted so tile() goes on to fetch it.
        auto bytes = readWholeFile(pathOf(key), 4u << 20);
        QImage image;
        if (!bytes || !isCompleteImageFile(*bytes) ||
            !image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()))) {
            logf("map tile {}/{}/{}: the kept file is damaged; fetching it again", key.z, key.x, key.y);
            forgetFile(key);
            return nullptr;
        }
        touch(key);
        remember(key, std::move(image));
        return &recent.front().second;
    }

    void store(TileKey key, const std::string& bytes) {
        scanDisk();
        if (!writeFileAtomically(pathOf(key), bytes))
            return;
        // When a key is rewritten, the old size is subtracted first so diskTotal counts each file
        // once. If the write fails, the bookkeeping stays as it was.
        if (auto it = disk.find(key); it != disk.end())
            diskTotal -= it->second.bytes;
        disk[key] = {bytes.size(), ++useCounter};
        diskTotal += bytes.size();
        evict();
    }
};

TileCache& TileCache::shared() {
    static TileCache cache;
    return cache;
}

TileCache::TileCache() : m(std::make_unique<Impl>()) {}

TileCache::~TileCache() {
    for (auto& [key, request] : m->inFlight)
        request->detach();
}

// With the same template and a directory already set, nothing happens. An empty template leaves
// the directory empty, so tile() then always returns null.
void TileCache::setUrlTemplate(const std::string& urlTemplate) {
    if (urlTemplate == m->urlTemplate && !m->dir.empty())
        return;
    for (auto& [key, request] : m->inFlight)
        request->detach();
    m->inFlight.clear();
    m->queue.clear();
    m->failedAt.clear();
    m->recent.clear();
    m->index.clear();
    m->disk.clear();
    m->diskTotal = 0;
    m->scanned = false;
    m->fetches = 0;
    m->generation = std::make_shared<int>(0);
    m->urlTemplate = urlTemplate;
    // The first 16 hex digits of the template's MD5 give each template a directory of its own.
    m->dir = urlTemplate.empty() ? std::string() : temporaryDirectory() + "tiles/" + md5Hex(urlTemplate).substr(0, 16) + "/";
}

const std::string& TileCache::urlTemplate() const {
    return m->urlTemplate;
}

void TileCache::setMemoryLimit(std::size_t tiles) {
    m->memoryLimit = tiles;
    while (m->recent.size() > std::max<std::size_t>(tiles, 1)) {
        m->index.erase(m->recent.back().first);
        m->recent.pop_back();
    }
}

// Before the first scan the limit is only recorded; the scan applies it.
void TileCache::setDiskLimit(std::size_t bytes) {
    m->diskLimit = bytes;
    if (m->scanned)
        m->evict();
}

// Unlike tile(), this leaves the recency order unchanged.
const QImage* TileCache::tileInMemory(TileKey key) const {
    auto it = m->index.find(key);
    return it == m->index.end() ? nullptr : &it->second->second;
}

const QImage* TileCache::tile(TileKey key) {
    if (auto it = m->index.find(key); it != m->index.end()) {
        // splice moves the node to the front without invalidating the iterators held in index.
        m->recent.splice(m->recent.begin(), m->recent, it->second);
        return &it->second->second;
    }
    if (m->urlTemplate.empty())
        return nullptr;
    if (const QImage* image = m->fromDisk(key))
        return image;
    if (m->inFlight.count(key))
        return nullptr;
    if (auto failed = m->failedAt.find(key); failed != m->failedAt.end()) {
        if (Clock::now() - failed->second < kRetrySeconds)
            return nullptr;
        m->failedAt.erase(failed);
    }
    // A key already waiting moves to the front instead of being queued twice. If the queue exceeds
    // kMaxQueued, the oldest wish at the back is dropped.
    auto queued = std::find(m->queue.begin(), m->queue.end(), key);
    if (queued != m->queue.end())
        m->queue.erase(queued);
    m->queue.push_front(key);
    if (m->queue.size() > kMaxQueued)
        m->queue.pop_back();

    // Fetches start newest wish first until kMaxFetches are running, so the key just asked for may
    // start at once.
    while (static_cast<int>(m->inFlight.size()) < kMaxFetches && !m->queue.empty()) {
        const TileKey next = m->queue.front();
        m->queue.pop_front();
        std::weak_ptr<int> generation = m->generation;
        Impl* impl = m.get();
        auto done = [this, impl, generation, next](const HttpResponse* response) {
            // An expired generation means the template changed or the cache went away, so impl
            // must not be touched.
            if (generation.expired())
                return;
            impl->inFlight.erase(next);
            QImage image;
            if (!response || response->status != 200 || !isCompleteImageFile(response->body) ||
                !image.loadFromData(reinterpret_cast<const uchar*>(response->body.data()),
                                    static_cast<int>(response->body.size()))) {
                impl->failedAt[next] = Clock::now();
            } else {
                impl->store(next, response->body);
                impl->remember(next, std::move(image));
                // The observers are copied, so one that adds or removes observers while being
                // called cannot break the iteration.
                auto observers = impl->observers;
                for (auto& [id, arrived] : observers)
                    arrived(next);
            }
            // The next waiting tile, if it is still wanted by someone asking.
            if (!impl->queue.empty() && static_cast<int>(impl->inFlight.size()) < kMaxFetches) {
                const TileKey again = impl->queue.front();
                impl->queue.pop_front();
                // Going through tile() rechecks memory, disk, in-flight and failure state for the
                // key, puts it back at the front, and starts it if it is still needed.
                tile(again);
            }
        };
        HttpRequest::Callbacks callbacks;
        callbacks.finished = [done](const HttpResponse& response) { done(&response); };
        callbacks.failed = [done](const HttpResponse& response) {
            logf("map tile failed: {}", response.errorText);
            done(nullptr);
        };
        HttpRequestSpec spec;
        spec.url = tilemath::tileUrl(m->urlTemplate, next);
        spec.maxBodyBytes = 4u << 20;
        auto request = HttpRequest::create(spec, callbacks);
        m->inFlight[next] = request;
        ++m->fetches;
        request->start();
    }
    // Callers that get null learn of the tile's arrival through the observers.
    return nullptr;
}

int TileCache::addObserver(std::function<void(TileKey)> arrived) {
    // Ids start at 1 and are never reused, so removing a stale id cannot remove a newer observer.
    const int id = m->nextObserver++;
    m->observers[id] = std::move(arrived);
    return id;
}

void TileCache::removeObserver(int id) {
    m->observers.erase(id);
}

std::string TileCache::directory() const {
    return m->dir;
}

std::string TileCache::filePath(TileKey key) const {
    return m->pathOf(key);
}

std::size_t TileCache::diskBytes() const {
    // Triggers the lazy scan, so the first call reads the directory.
    m->scanDisk();
    return m->diskTotal;
}

// Disk files and running fetches stay; the next tile() reloads from disk.
void TileCache::clearMemory() {
    m->recent.clear();
    m->index.clear();
}

int TileCache::fetchCount() const {
    return m->fetches;
}

int TileCache::fetchesInFlight() const {
    return static_cast<int>(m->inFlight.size());
}

} // namespace platform::ui
