// The map tiles of the map views: fetched over HTTP from the configured URL
// template (the HTTP client's own thread does the network work), kept decoded
// in memory for the tiles seen last, and kept as files in the temporary
// folder (<tmp>/tiles/<template digest>/Z-X-Y.png) within a size bound, the
// least recently used evicted first. A file that is not a whole image (a
// download cut short, a full disk) reads as absent and is fetched again. A
// failed fetch is tried again after kRetrySeconds on the platform clock.
//
//   auto& tiles = TileCache::shared();
//   if (const QImage* image = tiles.tile(key)) draw(*image); // else: fetching; observers hear when it comes
//
// Main thread only.
#pragma once

#include "platform/ui/TileMath.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QImage;

namespace platform::ui {

class TileCache {
public:
    static constexpr std::size_t kDefaultMemoryTiles = 160;
    static constexpr std::size_t kDefaultDiskBytes = 32u << 20;
    static constexpr int kMaxFetches = 6;
    static constexpr double kRetrySeconds = 10;

    static TileCache& shared();
    TileCache();
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // "http://host/tiles/{z}/{x}/{y}.png"; empty: no tiles, only the background.
    void setUrlTemplate(const std::string& urlTemplate);
    const std::string& urlTemplate() const;
    void setMemoryLimit(std::size_t tiles);
    void setDiskLimit(std::size_t bytes);

    // The tile from memory, or from its file; otherwise null, and the tile is
    // fetched (once, however often it is asked for).
    const QImage* tile(TileKey key);
    // The tile if it is in memory; never reads a file or fetches.
    const QImage* tileInMemory(TileKey key) const;

    // Called on the main thread with each tile that arrives.
    int addObserver(std::function<void(TileKey)> arrived);
    void removeObserver(int id);

    std::string directory() const;       // this template's folder, ending with "/"
    std::string filePath(TileKey key) const;
    std::size_t diskBytes() const;        // what the folder holds now
    void clearMemory();
    // Requests started since the template was set (for tests and benchmarks).
    int fetchCount() const;
    int fetchesInFlight() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// Whether the bytes are a whole PNG or JPEG file (PNG: ends with its IEND
// chunk; JPEG: with the end-of-image marker).
bool isCompleteImageFile(std::string_view bytes);

} // namespace platform::ui
