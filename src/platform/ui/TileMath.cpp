/*
 * Implements the Web Mercator helpers: project scales a coordinate into world pixels at a zoom and
 * unproject inverts it. tileAt projects a coordinate and divides by the tile size to get an XYZ
 * key, and tileUrl fills a URL template with that key. worldSize is the common scale for all of
 * them.
 */
#include "platform/ui/TileMath.h"

#include <algorithm>
#include <cmath>

namespace platform::ui::tilemath {

namespace {

constexpr double kPi = 3.14159265358979323846;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Each search resumes after the inserted text, so a replacement that holds the pattern is not
    // scanned again; "{z}/{z}" with "12" gives "12/12".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

double worldSize(double zoom) {
    return kTileSize * std::exp2(zoom);
}

Point project(Coordinate c, double zoom) {
    const double size = worldSize(zoom);
    // The clamp keeps tan finite, since at ±90° asinh(tan) would be infinite.
    const double phi = std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude) * kPi / 180.0;
    return {(c.longitude + 180.0) / 360.0 * size, (1.0 - std::asinh(std::tan(phi)) / kPi) / 2.0 * size};
}

Coordinate unproject(Point world, double zoom) {
    const double size = worldSize(zoom);
    const double latitude = std::atan(std::sinh(kPi * (1.0 - 2.0 * world.y / size))) * 180.0 / kPi;
    return {latitude, world.x / size * 360.0 - 180.0};
}

TileKey tileAt(Coordinate c, int zoom) {
    const auto world = project(c, zoom);
    const long long count = 1LL << zoom;
    // C++ % keeps the sign of a negative operand, so west of the date line x comes out negative
    // and is shifted up; at zoom 1 (count 2), longitude -190 gives floor(-14.2/256) = -1, then -1
    // % 2 = -1, and adding 2 gives tile 1.
    long long x = static_cast<long long>(std::floor(world.x / kTileSize)) % count;
    if (x < 0)
        x += count;
    // y is clamped because a point on the bottom edge (world.y == size) would floor to count, one
    // past the last row.
    const long long y = std::clamp(static_cast<long long>(std::floor(world.y / kTileSize)), 0LL, count - 1);
    return {zoom, static_cast<int>(x), static_cast<int>(y)};
}

Point tileOrigin(TileKey key) {
    return {key.x * kTileSize, key.y * kTileSize};
}

std::string tileUrl(const std::string& urlTemplate, TileKey key) {
    std::string url = urlTemplate;
    replaceAll(url, "{z}", std::to_string(key.z));
    replaceAll(url, "{x}", std::to_string(key.x));
    replaceAll(url, "{y}", std::to_string(key.y));
    return url;
}

} // namespace platform::ui::tilemath
