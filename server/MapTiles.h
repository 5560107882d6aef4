// Map tiles of the demo city in the common web-map scheme (XYZ, Web
// Mercator, 256 × 256 PNG): land, parks, lakes, the river, streets with their
// names and the bus stations, drawn with cairo from the city's drawing
// (table map_feature, written by tools/gen_map.py) and its stops. Tiles are
// rendered when first asked for and kept, a bounded number of them, in memory.
//
//   MapTiles tiles;
//   tiles.load(db, transit);
//   if (auto png = tiles.tile(14, 13026, 6300)) answer(*png);
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tansu::demo {

class Database;
class Transit;

class MapTiles {
public:
    static constexpr int kMaxZoom = 19;
    static constexpr std::size_t kDefaultCachedTiles = 1024;

    // Reads the drawing and the stations. A database without a drawing (made
    // before the city had one) still gives tiles: land and stations.
    void load(Database& db, const Transit& transit);

    // The PNG bytes of tile (z, x, y); none when the tile is not in the scheme
    // (z outside 0…kMaxZoom, x or y outside 0…2^z − 1). Safe from any thread.
    std::optional<std::string> tile(int z, int x, int y);

    void setCacheLimit(std::size_t tiles);
    std::size_t renderedCount() const; // tiles drawn so far, for tests

    struct Feature {
        enum class Kind { Road, MainRoad, River, Lake, Park } kind{Kind::Road};
        std::string name;
        std::vector<std::pair<double, double>> points; // longitude, latitude
        double west{0}, south{0}, east{0}, north{0};
    };
    struct Station {
        std::string name;
        double latitude{0};
        double longitude{0};
        bool labelled{true}; // the first stop of a name carries the name
    };

private:
    std::string render(int z, int x, int y) const;

    std::vector<Feature> m_features;
    std::vector<Station> m_stations;

    mutable std::mutex m_mutex;
    using Key = std::tuple<int, int, int>;
    std::list<std::pair<Key, std::string>> m_recent; // most recently used first
    std::map<Key, std::list<std::pair<Key, std::string>>::iterator> m_index;
    std::size_t m_limit{kDefaultCachedTiles};
    std::size_t m_rendered{0};
};

} // namespace tansu::demo
