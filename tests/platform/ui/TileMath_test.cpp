// Coordinates, world pixels, tiles and view points at several zooms.
#include "platform/ui/MapView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TileMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform::ui;

namespace {

struct TileCase {
    const char* what;
    Coordinate coordinate;
    int zoom;
    // Fields are in {z, x, y} order, as the URL test below shows: {12, 3256, 1573} becomes
    // 12/3256/1573.
    TileKey tile; // from the slippy-map formulas, worked out apart from this code
};

// A point on a tile boundary takes the tile below and to its right: (0, 0) at zoom 1 projects to
// (256, 256) in a 512-pixel world, which is column 1, row 1. Longitude 180 at zoom 4 lands on
// column 16, one past the last, and wraps to 0. Latitudes past the projection's limit fall in the
// first row or the last, 31 of 32 at zoom 5.
const TileCase kTiles[] = {
    {"null island, world in four tiles", {0, 0}, 1, {1, 1, 1}},
    {"just north-west of null island", {0.001, -0.001}, 1, {1, 0, 0}},
    {"the demo city's centre", {38.464, 106.218}, 12, {12, 3256, 1573}},
    {"the drum tower crossing, street level", {38.4508, 106.2145}, 16, {16, 52103, 25174}},
    {"southern and western hemispheres", {-33.8568, 151.2153}, 10, {10, 942, 614}},
    {"west of Greenwich", {51.5, -0.12}, 14, {14, 8186, 5448}},
    {"the projection's northern edge", {89.9, 10}, 5, {5, 16, 0}},
    {"the projection's southern edge", {-89.9, 10}, 5, {5, 16, 31}},
    {"the date line wraps to the first column", {10, 180}, 4, {4, 0, 7}},
    {"deepest zoom", {38.4508, 106.2145}, 19, {19, 416830, 201397}},
};

TEST(TileMathTest, CoordinatesFallInTheirTiles) {
    for (const auto& c : kTiles) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tilemath::tileAt(c.coordinate, c.zoom), c.tile);
    }
}

TEST(TileMathTest, ProjectionRoundTripsWithinAPixelAndKnowsItsCorners) {
    for (const auto& c : kTiles) {
        SCOPED_TRACE(c.what);
        const auto world = tilemath::project(c.coordinate, c.zoom);
        // The comparison is in world pixels, so one tolerance serves every zoom.
        const auto back = tilemath::project(tilemath::unproject(world, c.zoom), c.zoom);
        EXPECT_NEAR(back.x, world.x, 1e-6);
        EXPECT_NEAR(back.y, world.y, 1e-6);
        // The tile's own corner, turned into a coordinate and back, is the tile's corner.
        const auto origin = tilemath::tileOrigin(tilemath::tileAt(c.coordinate, c.zoom));
        const auto corner = tilemath::project(tilemath::unproject(origin, c.zoom), c.zoom);
        EXPECT_NEAR(corner.x, origin.x, 1e-6);
        EXPECT_NEAR(corner.y, origin.y, 1e-6);
    }
    // The world is 256 pixels times 2^zoom: 256 × 8 = 2048 at zoom 3.
    EXPECT_EQ(tilemath::worldSize(0), 256);
    EXPECT_EQ(tilemath::worldSize(3), 2048);
    EXPECT_EQ(tilemath::project({0, 0}, 0), (Point{128, 128}));
    // kMaxLatitude maps to the top edge, and its negative with longitude 180 to the bottom-right
    // corner, 1024 = worldSize(2).
    EXPECT_NEAR(tilemath::project({tilemath::kMaxLatitude, -180}, 2).y, 0, 1e-6);
    EXPECT_NEAR(tilemath::project({-tilemath::kMaxLatitude, 180}, 2).x, 1024, 1e-9);
    EXPECT_NEAR(tilemath::project({-tilemath::kMaxLatitude, 180}, 2).y, 1024, 1e-6);
}

TEST(TileMathTest, UrlTemplatesTakeTheTilesPlace) {
    EXPECT_EQ(tilemath::tileUrl("http://h:8080/tiles/{z}/{x}/{y}.png", {12, 3256, 1573}),
              "http://h:8080/tiles/12/3256/1573.png");
    // Every occurrence of a placeholder is replaced, and a template without placeholders comes
    // back unchanged.
    EXPECT_EQ(tilemath::tileUrl("http://h/{z}-{x}-{y}?k={z}", {3, 1, 2}), "http://h/3-1-2?k=3");
    EXPECT_EQ(tilemath::tileUrl("http://h/static.png", {3, 1, 2}), "http://h/static.png");
}

// A view showing a zoom level exactly: the span of its width at that level.
CoordinateRegion regionAtZoom(Coordinate centre, int zoom, double width) {
    // The latitude span is tiny, so the longitude span sets the zoom. For example, width 320 at
    // zoom 12 gives 320 / 1048576 × 360 ≈ 0.10986 degrees. The test then expects zoomLevel to
    // equal the zoom exactly.
    return {centre, {1e-9, width / tilemath::worldSize(zoom) * 360.0}};
}

TEST(TileMathTest, ViewPointsTilesAndCoordinatesAgreeAtSeveralZooms) {
    TestDriver driver;
    // The view's centre is (160, 122.5).
    auto map = MapView::create({0, 0, 320, 245});
    for (const auto& c : kTiles) {
        // Leaves out the zoom 1 cases and the two projection edges.
        if (std::abs(c.coordinate.latitude) > 80 || c.zoom < 3)
            continue;
        SCOPED_TRACE(c.what);
        map->setRegion(regionAtZoom(c.coordinate, c.zoom, 320));
        EXPECT_NEAR(map->zoomLevel(), c.zoom, 1e-9);
        const auto centre = map->convertCoordinateToPoint(c.coordinate);
        EXPECT_NEAR(centre.x, 160, 1e-6);
        EXPECT_NEAR(centre.y, 122.5, 1e-6);
        // The tile's corner sits up-left of the centre by the centre's place in its tile.
        const auto key = tilemath::tileAt(c.coordinate, c.zoom);
        const auto world = tilemath::project(c.coordinate, c.zoom);
        const auto origin = tilemath::tileOrigin(key);
        const auto corner = map->convertCoordinateToPoint(tilemath::unproject(origin, c.zoom));
        // The corner sits up and to the left of the centre, by the centre's offset inside its
        // tile.
        EXPECT_NEAR(corner.x, 160 - (world.x - origin.x), 1e-6);
        EXPECT_NEAR(corner.y, 122.5 - (world.y - origin.y), 1e-6);
        // Every view point goes to a coordinate and comes back within a pixel.
        for (Point p : {Point{0, 0}, Point{320, 245}, Point{17.5, 200}, corner}) {
            const auto back = map->convertCoordinateToPoint(map->convertPointToCoordinate(p));
            EXPECT_NEAR(back.x, p.x, 1e-6);
            EXPECT_NEAR(back.y, p.y, 1e-6);
        }
        // North is up, east is right.
        const auto topLeft = map->convertPointToCoordinate({0, 0});
        EXPECT_GT(topLeft.latitude, c.coordinate.latitude);
        EXPECT_LT(topLeft.longitude, c.coordinate.longitude);
    }
}

} // namespace
