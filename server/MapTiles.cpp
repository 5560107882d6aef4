/*
 * Turns the city's drawing and bus stops into 256-pixel PNG map tiles. load copies the map_feature
 * rows (each with its bounding box computed) and the transit stops into m_features and m_stations,
 * which later reads only use. tile checks the coordinates, looks in a recently-used cache guarded
 * by m_mutex, and on a miss calls render. render builds a Canvas that projects longitude and
 * latitude into the tile's own pixels, then paints layer by layer. Those layers are land, areas
 * and the river, street casings and fills, stop dots, and finally names. The cairo surface is
 * encoded into a std::string through appendPng.
 */
#include "MapTiles.h"

#include "Database.h"
#include "Transit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tansu::demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTileSize = 256;
constexpr double kEarthCircumference = 40075016.686; // metres at the equator
constexpr const char* kFont = "WenQuanYi Micro Hei";

struct Rgb {
    double r, g, b;
};

constexpr Rgb kLand{0.949, 0.937, 0.914};
constexpr Rgb kPark{0.784, 0.902, 0.745};
constexpr Rgb kWater{0.667, 0.827, 0.890};
constexpr Rgb kWaterEdge{0.55, 0.72, 0.82};
constexpr Rgb kRoadCasing{0.78, 0.76, 0.74};
constexpr Rgb kRoad{1.0, 1.0, 1.0};
constexpr Rgb kMainCasing{0.86, 0.66, 0.40};
constexpr Rgb kMainRoad{0.99, 0.85, 0.62};
constexpr Rgb kStop{0.16, 0.42, 0.85};
constexpr Rgb kStreetText{0.30, 0.30, 0.30};
constexpr Rgb kStopText{0.10, 0.25, 0.60};
constexpr Rgb kWaterText{0.20, 0.42, 0.62};
constexpr Rgb kParkText{0.20, 0.45, 0.20};

// Maps longitude linearly onto 0…scale; for example, longitude 0 at zoom 0 (scale 256) gives 128,
// and longitude 180 gives 256.
double worldX(double longitude, double scale) {
    return (longitude + 180.0) / 360.0 * scale;
}

double worldY(double latitude, double scale) {
    // Web Mercator is square only up to about ±85.0511°; clamping keeps tan and asinh finite at
    // the poles, so every point stays on the world square.
    const double phi = std::clamp(latitude, -85.05112878, 85.05112878) * kPi / 180.0;
    return (1.0 - std::asinh(std::tan(phi)) / kPi) / 2.0 * scale;
}

double tileLongitude(double x, double scale) {
    return x / scale * 360.0 - 180.0;
}

// Inverse of worldY, so a pixel row at the tile's edge gives the latitude bounding that edge.
double tileLatitude(double y, double scale) {
    return std::atan(std::sinh(kPi * (1.0 - 2.0 * y / scale))) * 180.0 / kPi;
}

// Splits UTF-8 by each lead byte's length so every glyph can be placed on its own; for example,
// "鼓楼" is 6 bytes and gives two 3-byte strings.
std::vector<std::string> codePoints(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// One tile being drawn: positions are in pixels from the tile's top-left
// corner, so that cairo's fixed-point coordinates never see the huge world
// coordinates of deep zoom levels.
class Canvas {
public:
    // m_scale is the world's width in pixels at this zoom (256·2^z); the origin is the tile's
    // top-left corner in those world pixels.
    Canvas(cairo_t* cr, int z, int x, int y) : m_cr(cr), m_z(z), m_scale(kTileSize * std::exp2(z)) {
        m_originX = x * kTileSize;
        m_originY = y * kTileSize;
        // What the tile covers, widened by a margin for labels and wide strokes.
        const double margin = kTileSize / 2;
        m_west = tileLongitude(m_originX - margin, m_scale);
        m_east = tileLongitude(m_originX + kTileSize + margin, m_scale);
        m_north = tileLatitude(m_originY - margin, m_scale);
        m_south = tileLatitude(m_originY + kTileSize + margin, m_scale);
        // Metres per pixel is taken at the tile's middle latitude. Near the equator at zoom 14 it
        // is about 9.55, so a 14 m street is about 1.47 px wide.
        m_metresPerPixel = kEarthCircumference * std::cos(tileLatitude(m_originY + kTileSize / 2, m_scale) * kPi / 180) /
                           m_scale;
    }

    int zoom() const { return m_z; }
    // Converts a real width to pixels but never below least, so roads and rivers stay visible at
    // low zoom.
    double pixels(double metres, double least) const { return std::max(least, metres / m_metresPerPixel); }
    std::pair<double, double> at(double longitude, double latitude) const {
        return {worldX(longitude, m_scale) - m_originX, worldY(latitude, m_scale) - m_originY};
    }
    // The feature's bounding box overlaps the tile widened by half a tile on every side, so
    // strokes and labels spilling in from neighbours are drawn too.
    bool touches(const MapTiles::Feature& f) const {
        return f.east >= m_west && f.west <= m_east && f.north >= m_south && f.south <= m_north;
    }
    bool touches(double longitude, double latitude) const {
        return longitude >= m_west && longitude <= m_east && latitude >= m_south && latitude <= m_north;
    }

    void colour(Rgb c, double alpha = 1) { cairo_set_source_rgba(m_cr, c.r, c.g, c.b, alpha); }

    // cairo_line_to with no current point acts as a move_to, so the first point starts the path.
    void path(const MapTiles::Feature& f) {
        cairo_new_path(m_cr);
        for (const auto& [lon, lat] : f.points) {
            auto [px, py] = at(lon, lat);
            cairo_line_to(m_cr, px, py);
        }
    }

    void stroke(const MapTiles::Feature& f, double width, Rgb c) {
        path(f);
        colour(c);
        cairo_set_line_width(m_cr, width);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(m_cr);
    }

    // With an edge colour the filled path is kept and outlined 1 px wide; without one it is only
    // filled.
    void fill(const MapTiles::Feature& f, Rgb c, std::optional<Rgb> edge = std::nullopt) {
        path(f);
        cairo_close_path(m_cr);
        colour(c);
        if (!edge) {
            cairo_fill(m_cr);
            return;
        }
        cairo_fill_preserve(m_cr);
        colour(*edge);
        cairo_set_line_width(m_cr, 1);
        cairo_stroke(m_cr);
    }

    void dot(double px, double py, double radius, Rgb c) {
        cairo_new_path(m_cr);
        // A white disc 1.5 px larger is drawn first, so each stop has a white rim against the
        // roads under it.
        cairo_arc(m_cr, px, py, radius + 1.5, 0, 2 * kPi);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
        cairo_fill(m_cr);
        cairo_arc(m_cr, px, py, radius, 0, 2 * kPi);
        colour(c);
        cairo_fill(m_cr);
    }

    double textWidth(const std::string& text, double size) {
        cairo_select_font_face(m_cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr, size);
        cairo_text_extents_t extents;
        cairo_text_extents(m_cr, text.c_str(), &extents);
        // The advance width, not the ink width, is the horizontal space the label takes, and
        // centredText centres on it.
        return extents.x_advance;
    }

    // Text with a white halo; left edge at px, vertical centre at py.
    void text(const std::string& text, double px, double py, double size, Rgb c) {
        cairo_select_font_face(m_cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_cr, size);
        cairo_new_path(m_cr);
        // Moves the baseline down by 0.36 of the font size, so the glyphs sit roughly centred on
        // py.
        cairo_move_to(m_cr, px, py + size * 0.36);
        cairo_text_path(m_cr, text.c_str());
        cairo_set_source_rgba(m_cr, 1, 1, 1, 0.9);
        cairo_set_line_width(m_cr, 3);
        cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
        // The outline is stroked 3 px wide in translucent white and then the same path is filled,
        // giving the halo.
        cairo_stroke_preserve(m_cr);
        colour(c);
        cairo_fill(m_cr);
    }

    void centredText(const std::string& label, double px, double py, double size, Rgb c) {
        text(label, px - textWidth(label, size) / 2, py, size, c);
    }

    // Chinese written top to bottom, centred on (px, py).
    void verticalText(const std::string& label, double px, double py, double size, Rgb c) {
        auto glyphs = codePoints(label);
        // Each glyph takes 1.1·size. For 3 glyphs at size 12 the step is 13.2, so centres fall at
        // py − 13.2, py and py + 13.2.
        double y = py - (static_cast<double>(glyphs.size()) - 1) * size * 1.1 / 2;
        for (const auto& glyph : glyphs) {
            centredText(glyph, px, y, size, c);
            y += size * 1.1;
        }
    }

private:
    cairo_t* m_cr;
    int m_z;
    double m_scale;
    double m_originX{0}, m_originY{0};
    double m_west{0}, m_east{0}, m_north{0}, m_south{0};
    double m_metresPerPixel{1};
};

// Any kind text not listed here is drawn as an ordinary street.
MapTiles::Feature::Kind kindOf(const std::string& text) {
    using Kind = MapTiles::Feature::Kind;
    if (text == "main_road")
        return Kind::MainRoad;
    if (text == "river")
        return Kind::River;
    if (text == "lake")
        return Kind::Lake;
    if (text == "park")
        return Kind::Park;
    return Kind::Road;
}

// Expects "lon lat,lon lat,…": commas part the points, and whitespace parts longitude from
// latitude. A piece that does not read as two numbers is dropped.
std::vector<std::pair<double, double>> parsePoints(const std::string& text) {
    std::vector<std::pair<double, double>> points;
    std::istringstream in(text);
    std::string pair;
    while (std::getline(in, pair, ',')) {
        std::istringstream p(pair);
        double lon = 0;
        double lat = 0;
        if (p >> lon >> lat)
            points.emplace_back(lon, lat);
    }
    return points;
}

// cairo's PNG write callback; closure is the std::string that render passes, and each chunk is
// appended to it.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Where a street's name goes: half-way between the crossings along it, as
// fractions of the street's length (streets are straight, two points).
std::vector<double> labelPlaces(const MapTiles::Feature& street, const std::vector<MapTiles::Feature>& all) {
    using Kind = MapTiles::Feature::Kind;
    if (street.points.size() != 2)
        return {};
    const auto [ax, ay] = street.points[0];
    const auto [bx, by] = street.points[1];
    // The street's ends count as crossings at fractions 0 and 1, so every stretch between
    // crossings gets a place.
    std::vector<double> crossings{0.0, 1.0};
    for (const auto& other : all) {
        if (&other == &street || (other.kind != Kind::Road && other.kind != Kind::MainRoad) ||
            other.points.size() != 2)
            continue;
        const auto [cx, cy] = other.points[0];
        const auto [dx, dy] = other.points[1];
        // A denominator near zero means the two segments are parallel and cannot cross at one
        // point.
        const double denominator = (bx - ax) * (dy - cy) - (by - ay) * (dx - cx);
        if (std::abs(denominator) < 1e-15)
            continue;
        const double t = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / denominator;
        const double u = ((cx - ax) * (by - ay) - (cy - ay) * (bx - ax)) / denominator;
        // t is the fraction along this street and u along the other. Crossings exactly at this
        // street's ends are excluded, because 0 and 1 are already there.
        if (t > 0 && t < 1 && u >= 0 && u <= 1)
            crossings.push_back(t);
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<double> places;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        places.push_back((crossings[i - 1] + crossings[i]) / 2);
    return places;
}

} // namespace

// Fills the two vectors that render reads; they are not guarded by m_mutex, only the cache is.
void MapTiles::load(Database& db, const Transit& transit) {
    m_features.clear();
    m_stations.clear();
    try {
        // The database lock is held only while map_feature is read; a failing query leaves the
        // features read so far and still goes on to the stations.
        auto lock = db.lock();
        for (const auto& row : db.query("SELECT kind, name, points FROM map_feature")) {
            Feature feature{kindOf(row[0]), row[1], parsePoints(row[2])};
            // A row without a readable point has no bounding box and could not be drawn.
            if (feature.points.empty())
                continue;
            feature.west = feature.east = feature.points[0].first;
            feature.south = feature.north = feature.points[0].second;
            for (const auto& [lon, lat] : feature.points) {
                feature.west = std::min(feature.west, lon);
                feature.east = std::max(feature.east, lon);
                feature.south = std::min(feature.south, lat);
                feature.north = std::max(feature.north, lat);
            }
            m_features.push_back(std::move(feature));
        }
    } catch (const std::exception&) {
        // A database made before the city had a drawing: land and stations only.
    }
    // Only the first stop with a given name gets labelled, so stops of one station on both sides
    // of a street show their name once.
    for (const auto& stop : transit.stops()) {
        const bool named = std::none_of(m_stations.begin(), m_stations.end(),
                                        [&](const Station& s) { return s.name == stop.name; });
        m_stations.push_back({stop.name, stop.latitude, stop.longitude, named});
    }
    // Cached tiles were drawn from the old data, so they are dropped after reloading.
    std::lock_guard guard(m_mutex);
    m_recent.clear();
    m_index.clear();
}

// At zoom z there are 2^z tiles per axis; for example, zoom 14 allows x and y in 0…16383.
std::optional<std::string> MapTiles::tile(int z, int x, int y) {
    if (z < 0 || z > kMaxZoom)
        return std::nullopt;
    const long long count = 1LL << z;
    if (x < 0 || y < 0 || x >= count || y >= count)
        return std::nullopt;
    const Key key{z, x, y};
    {
        std::lock_guard guard(m_mutex);
        if (auto it = m_index.find(key); it != m_index.end()) {
            // Moves the hit to the front of the list; splice keeps the iterators stored in m_index
            // valid.
            m_recent.splice(m_recent.begin(), m_recent, it->second);
            return it->second->second;
        }
    }
    // Rendering runs outside the lock, so other requests are served meanwhile. Two threads may
    // draw the same tile at once.
    std::string png = render(z, x, y);
    std::lock_guard guard(m_mutex);
    ++m_rendered;
    // The key is checked again because another thread may have stored this tile while it was
    // drawn; a limit of 0 turns caching off.
    if (m_index.count(key) == 0 && m_limit > 0) {
        m_recent.emplace_front(key, png);
        m_index[key] = m_recent.begin();
        // Evicts least-recently-used tiles from the back until the cache holds at most m_limit.
        while (m_recent.size() > m_limit) {
            m_index.erase(m_recent.back().first);
            m_recent.pop_back();
        }
    }
    return png;
}

// A smaller limit takes effect at once by evicting from the back.
void MapTiles::setCacheLimit(std::size_t tiles) {
    std::lock_guard guard(m_mutex);
    m_limit = tiles;
    while (m_recent.size() > m_limit) {
        m_index.erase(m_recent.back().first);
        m_recent.pop_back();
    }
}

std::size_t MapTiles::renderedCount() const {
    std::lock_guard guard(m_mutex);
    return m_rendered;
}

std::string MapTiles::render(int z, int x, int y) const {
    // RGB24 has no alpha channel, so the tile is opaque and the land paint covers it fully.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 256, 256);
    cairo_t* cr = cairo_create(surface);
    Canvas canvas(cr, z, x, y);
    canvas.colour(kLand);
    cairo_paint(cr);

    using Kind = Feature::Kind;
    for (const auto& f : m_features) {
        if (!canvas.touches(f))
            continue;
        if (f.kind == Kind::Park)
            canvas.fill(f, kPark);
        else if (f.kind == Kind::Lake)
            canvas.fill(f, kWater, kWaterEdge);
        else if (f.kind == Kind::River)
            canvas.stroke(f, canvas.pixels(320, 2), kWater);
    }
    // Casings under all fills, so crossings join cleanly; side streets only
    // from the zoom at which the town's blocks are a few pixels wide.
    const bool sideStreets = z >= 12;
    // All casings are drawn in pass 0 before any fill in pass 1. Where two streets cross, their
    // fills then lie over both casings and join without an edge.
    for (int pass = 0; pass < 2; ++pass) {
        for (Kind kind : {Kind::Road, Kind::MainRoad}) {
            if (kind == Kind::Road && !sideStreets)
                continue;
            const double width = kind == Kind::Road ? canvas.pixels(14, 1) : canvas.pixels(24, 1.6);
            for (const auto& f : m_features) {
                if (f.kind != kind || !canvas.touches(f))
                    continue;
                // A casing is drawn only when the road is wider than 2 px; near the equator at
                // zoom 14 a main road (about 2.5 px) gets one, a side street (about 1.5 px) does
                // not.
                if (pass == 0 && width > 2)
                    canvas.stroke(f, width + 2, kind == Kind::Road ? kRoadCasing : kMainCasing);
                else if (pass == 1)
                    canvas.stroke(f, width, kind == Kind::Road ? kRoad : kMainRoad);
            }
        }
    }
    if (z >= 13) {
        // Stop dots follow their real size but stay between 2.5 and 6 px in radius.
        const double radius = std::min(6.0, canvas.pixels(10, 2.5));
        for (const auto& s : m_stations) {
            if (!canvas.touches(s.longitude, s.latitude))
                continue;
            auto [px, py] = canvas.at(s.longitude, s.latitude);
            canvas.dot(px, py, radius, kStop);
        }
    }
    // Names last, above everything they name.
    for (const auto& f : m_features) {
        if (!canvas.touches(f))
            continue;
        if ((f.kind == Kind::Park || f.kind == Kind::Lake) && z >= 14) {
            auto [w, n] = canvas.at(f.west, f.north);
            auto [e, s] = canvas.at(f.east, f.south);
            const double size = z >= 16 ? 13 : 11;
            // An area's name is drawn only when it fits inside the box's width with 2 px to spare
            // on each side.
            if (canvas.textWidth(f.name, size) < (e - w) - 4)
                canvas.centredText(f.name, (w + e) / 2, (n + s) / 2, size, f.kind == Kind::Park ? kParkText : kWaterText);
        } else if (f.kind == Kind::River && z >= 12) {
            // Points are taken two at a time, and each pair gets one upright copy of the name at
            // its midpoint.
            for (std::size_t i = 1; i < f.points.size(); i += 2) {
                auto [ax, ay] = canvas.at(f.points[i - 1].first, f.points[i - 1].second);
                auto [bx, by] = canvas.at(f.points[i].first, f.points[i].second);
                canvas.verticalText(f.name, (ax + bx) / 2, (ay + by) / 2, z >= 15 ? 14 : 12, kWaterText);
            }
        } else if ((f.kind == Kind::Road || f.kind == Kind::MainRoad) && z >= 15) {
            const double size = z >= 17 ? 13 : 11;
            auto places = labelPlaces(f, m_features);
            auto [ax, ay] = canvas.at(f.points[0].first, f.points[0].second);
            auto [bx, by] = canvas.at(f.points[1].first, f.points[1].second);
            const double length = std::hypot(bx - ax, by - ay);
            // Streets steeper than 45° on screen get their name written top to bottom; the space
            // this needs is 1.1·size per glyph.
            const bool upright = std::abs(by - ay) > std::abs(bx - ax);
            const double needed = upright ? codePoints(f.name).size() * size * 1.1 : canvas.textWidth(f.name, size);
            for (std::size_t i = 0; i < places.size(); ++i) {
                // Every other block at zoom 15, every block further in.
                if (z == 15 && i % 2 == 1)
                    continue;
                // The gap to the next place is the mean of the two blocks around this place; the
                // last place may use the whole street length.
                const double half = i + 1 < places.size() ? (places[i + 1] - places[i]) * length : length;
                // 24 px is kept free beside the name so it does not crowd the crossings.
                if (needed + 24 > half)
                    continue;
                const double px = ax + (bx - ax) * places[i];
                const double py = ay + (by - ay) * places[i];
                if (upright)
                    canvas.verticalText(f.name, px, py, size, kStreetText);
                else
                    canvas.centredText(f.name, px, py, size, kStreetText);
            }
        }
    }
    if (z >= 16) {
        for (const auto& s : m_stations) {
            if (!s.labelled || !canvas.touches(s.longitude, s.latitude))
                continue;
            auto [px, py] = canvas.at(s.longitude, s.latitude);
            canvas.text(s.name, px + 8, py - 9, 11, kStopText);
        }
    }

    // Only the context is released here; the surface keeps the pixels until it has been written as
    // PNG.
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendPng, &png);
    cairo_surface_destroy(surface);
    return png;
}

} // namespace tansu::demo
