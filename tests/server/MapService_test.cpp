// The map side of the demo back end: tiles drawn where the city's stations,
// lakes and land really are, and the geocoder's answers.
#include "support/ServerFixture.h"

#include <cairo.h>
#include <httplib.h>

#include <cmath>

namespace tansu::demo::test {
namespace {

using MapServiceTest = ServerFixture;

struct Pixel {
    int r, g, b;
};

// Which tile holds a coordinate at a zoom, and the pixel inside it, computed
// here from the Web Mercator formulas rather than by the server's code.
struct TilePixel {
    int x, y, px, py;
};

TilePixel locate(double latitude, double longitude, int z) {
    const double scale = 256.0 * std::exp2(z);
    const double wx = (longitude + 180.0) / 360.0 * scale;
    const double phi = latitude * M_PI / 180.0;
    const double wy = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / M_PI) / 2.0 * scale;
    return {static_cast<int>(wx / 256), static_cast<int>(wy / 256), static_cast<int>(std::fmod(wx, 256)),
            static_cast<int>(std::fmod(wy, 256))};
}

struct PngReader {
    const std::string& bytes;
    size_t at{0};
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->at + length > reader->bytes.size())
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->bytes.data() + reader->at, length, data);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

Pixel pixelOf(const std::string& png, int px, int py) {
    PngReader reader{png};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    Pixel pixel{-1, -1, -1};
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) == 256 &&
        cairo_image_surface_get_height(image) == 256) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        const auto word = *reinterpret_cast<const uint32_t*>(data + py * cairo_image_surface_get_stride(image) + px * 4);
        pixel = {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
    }
    cairo_surface_destroy(image);
    return pixel;
}

::testing::AssertionResult near(Pixel seen, Pixel wanted) {
    if (std::abs(seen.r - wanted.r) <= 4 && std::abs(seen.g - wanted.g) <= 4 && std::abs(seen.b - wanted.b) <= 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << seen.r << "," << seen.g << "," << seen.b << ") wanted ("
                                         << wanted.r << "," << wanted.g << "," << wanted.b << ")";
}

TEST_F(MapServiceTest, TilesShowStationsLakesAndLandWhereTheyAre) {
    httplib::Client client("127.0.0.1", server->port());
    struct Case {
        const char* what;
        double latitude, longitude;
        int zoom;
        Pixel colour;
    };
    const Pixel stop{41, 107, 217}, water{170, 211, 227}, land{242, 239, 233};
    const Case cases[] = {
        {"the stop 中山公园 (a crossing of the grid)", 38.4454, 106.2352, 16, stop},
        {"the stop 中山公园, one zoom out", 38.4454, 106.2352, 17, stop},
        {"the lake 宝湖, off its label", 38.46322, 106.22347, 16, water},
        {"the lake 宝湖, whole city in view", 38.46322, 106.22347, 14, water},
        {"a block between streets", 38.4697, 106.22485, 16, land},
        {"far from the city", 10.0, 20.0, 12, land},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto where = locate(c.latitude, c.longitude, c.zoom);
        auto tile = client.Get("/tiles/" + std::to_string(c.zoom) + "/" + std::to_string(where.x) + "/" +
                               std::to_string(where.y) + ".png");
        ASSERT_TRUE(tile);
        ASSERT_EQ(tile->status, 200);
        EXPECT_EQ(tile->get_header_value("Content-Type"), "image/png");
        EXPECT_TRUE(near(pixelOf(tile->body, where.px, where.py), c.colour));
    }
}

TEST_F(MapServiceTest, TilesOutsideTheSchemeAreNotFound) {
    httplib::Client client("127.0.0.1", server->port());
    for (const char* path : {"/tiles/20/0/0.png", "/tiles/2/4/0.png", "/tiles/2/0/4.png", "/tiles/0/0/0.jpg",
                             "/tiles/-1/0/0.png", "/tiles/3/../0.png"}) {
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
    auto world = client.Get("/tiles/0/0/0.png");
    ASSERT_TRUE(world);
    EXPECT_EQ(world->status, 200);
    // Asked again, the same tile comes back byte for byte.
    EXPECT_EQ(client.Get("/tiles/0/0/0.png")->body, world->body);
}

TEST_F(MapServiceTest, GeocoderAnswersLikeAnOpenGeocoder) {
    httplib::Client client("127.0.0.1", server->port());
    auto get = [&](const std::string& query) {
        auto answer = client.Get("/search?" + query);
        EXPECT_TRUE(answer) << query;
        return answer ? std::make_pair(answer->status, answer->body) : std::make_pair(0, std::string());
    };
    auto q = [](const char* text) { return httplib::detail::encode_query_param(text); };

    auto [status, body] = get("q=" + q("鼓楼") + "&format=jsonv2&limit=5");
    EXPECT_EQ(status, 200);
    ASSERT_EQ(body.rfind("[{", 0), 0u) << body;
    EXPECT_NE(body.find("\"name\":\"鼓楼\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"display_name\":\"鼓楼, "), std::string::npos) << body;
    EXPECT_NE(body.find(", 银川\""), std::string::npos) << body;
    // Coordinates as text, as open geocoders send them.
    EXPECT_NE(body.find("\"lat\":\"38.45"), std::string::npos) << body;
    EXPECT_NE(body.find("\"lon\":\"106.21"), std::string::npos) << body;
    EXPECT_NE(body.find("\"category\":\"highway\""), std::string::npos) << body;

    struct Case {
        std::string query;
        int status;
        const char* contains;
        const char* lacks;
    };
    const Case cases[] = {
        {"q=" + q("鼓楼, 银川") + "&format=jsonv2", 200, "\"name\":\"鼓楼\"", nullptr},
        {"q=" + q("鼓楼，银川"), 200, "\"name\":\"鼓楼\"", nullptr},
        {"q=" + q("鼓楼, 成都") + "&format=jsonv2", 200, nullptr, "鼓楼"},
        {"q=" + q("鼓楼") + "&city=" + q("西安"), 200, nullptr, "鼓楼"},
        {"q=" + q("火车站东广场"), 200, "\"type\":\"bus_stop\"", nullptr},
        // A charge point's text "name(address)" finds its place.
        {"q=" + q("鼓楼营业厅(金凤区上海路90号)"), 200, "\"name\":\"鼓楼营业厅\"", nullptr},
        {"q=" + q("鼓楼") + "&format=json", 200, "\"class\":", "\"category\":"},
        {"q=" + q("没有这个地方") + "&format=jsonv2", 200, nullptr, "name"},
        {"format=jsonv2", 400, "\"error\":{\"code\":400", nullptr},
        {"q=%20&format=jsonv2", 400, "\"error\"", nullptr},
        {"q=" + q("鼓楼") + "&format=xml", 400, "\"error\"", nullptr},
        {"q=" + q("鼓楼") + "&viewbox=1,2&bounded=1", 400, "\"error\"", nullptr},
        // A box far from the city keeps every place out.
        {"q=" + q("鼓楼") + "&viewbox=100,31,101,30&bounded=1", 200, nullptr, "鼓楼"},
        {"q=" + q("鼓楼") + "&viewbox=106.1,38.6,106.4,38.3&bounded=1", 200, "\"name\":\"鼓楼\"", nullptr},
    };
    for (const auto& c : cases) {
        auto [caseStatus, caseBody] = get(c.query);
        EXPECT_EQ(caseStatus, c.status) << c.query;
        if (c.contains) {
            EXPECT_NE(caseBody.find(c.contains), std::string::npos) << c.query << " → " << caseBody;
        }
        if (c.lacks) {
            EXPECT_EQ(caseBody.find(c.lacks), std::string::npos) << c.query << " → " << caseBody;
        }
    }
    EXPECT_EQ(get("q=" + q("鼓楼, 成都")).second, "[]");

    // limit bounds the answer.
    auto count = [](const std::string& json) {
        size_t n = 0;
        for (size_t at = json.find("\"place_id\""); at != std::string::npos; at = json.find("\"place_id\"", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(get("q=" + q("路") + "&limit=3").second), 3u);
    EXPECT_GT(count(get("q=" + q("路")).second), 3u);
}

} // namespace
} // namespace tansu::demo::test
