// The arithmetic of web maps: coordinates, the Web Mercator projection onto
// the world's pixels at a zoom (256 × 2^zoom pixels wide), the XYZ tiles that
// cover them and the tile addresses made from a URL template.
//
//   auto p = tilemath::project({38.46, 106.22}, 12);         // world pixels
//   auto key = tilemath::tileAt({38.46, 106.22}, 12);         // {12, 3256, 1572}
//   tilemath::tileUrl("http://h/tiles/{z}/{x}/{y}.png", key); // "http://h/tiles/12/3256/1572.png"
#pragma once

#include "platform/ui/Geometry.h"

#include <compare>
#include <string>

namespace platform::ui {

struct Coordinate {
    double latitude{0};
    double longitude{0};
    bool operator==(const Coordinate&) const = default;
};

struct CoordinateSpan {
    double latitudeDelta{0};
    double longitudeDelta{0};
    bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
    bool operator==(const CoordinateRegion&) const = default;
};

struct TileKey {
    int z{0};
    int x{0};
    int y{0};
    auto operator<=>(const TileKey&) const = default;
};

namespace tilemath {

constexpr double kTileSize = 256;
// The projection's limit: the latitude at which the world becomes square.
constexpr double kMaxLatitude = 85.0511287798066;
constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 19;

double worldSize(double zoom); // pixels across the world at a zoom

// Coordinate → world pixels (x east from 180° W, y south from the top edge)
// at a zoom; latitudes beyond the limit are held at it.
Point project(Coordinate coordinate, double zoom);
Coordinate unproject(Point world, double zoom);

// The tile that holds a coordinate; x wraps around the date line, y is held
// inside the world.
TileKey tileAt(Coordinate coordinate, int zoom);
// The tile's top-left corner in world pixels.
Point tileOrigin(TileKey key);

// The template with "{z}", "{x}" and "{y}" replaced.
std::string tileUrl(const std::string& urlTemplate, TileKey key);

} // namespace tilemath
} // namespace platform::ui
