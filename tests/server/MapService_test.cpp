// The map side of the demo back end: tiles drawn where the city's stations,
// lakes and land really are, and the geocoder's answers.
#include "support/ServerFixture.h"

#include <cairo.h>
#include <httplib.h>

#include <cmath>
#include <regex>
#include <set>

namespace tansu::demo::test {
namespace {

using MapServiceTest = ServerFixture;

struct Pixel {
    // The channels are ints, so pixelOf can return -1 in each for an unreadable tile, which near()
    // never matches.
    int r, g, b;
};

// Which tile holds a coordinate at a zoom, and the pixel inside it, computed
// here from the Web Mercator formulas rather than by the server's code.
struct TilePixel {
    // x and y are the tile's column and row at the zoom; px and py are the pixel inside that
    // 256-pixel tile.
    int x, y, px, py;
};

TilePixel locate(double latitude, double longitude, int z) {
    // The world at zoom z is 256·2^z pixels wide and high.
    const double scale = 256.0 * std::exp2(z);
    const double wx = (longitude + 180.0) / 360.0 * scale;
    const double phi = latitude * M_PI / 180.0;
    // The Mercator y is ln(tan φ + sec φ), scaled so the north edge maps to 0. At zoom 0, latitude
    // 0 and longitude 0 give wx = wy = 128: tile (0,0), pixel (128,128).
    const double wy = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / M_PI) / 2.0 * scale;
    // Dividing by 256 gives the tile and fmod the pixel within it. World coordinates are
    // non-negative for longitudes in -180 to 180 and latitudes inside the Mercator range, so
    // truncation acts like floor.
    return {static_cast<int>(wx / 256), static_cast<int>(wy / 256), static_cast<int>(std::fmod(wx, 256)),
            static_cast<int>(std::fmod(wy, 256))};
}

struct PngReader {
    // A reference only, so the body string must outlive the reader; at is the read position within
    // it.
    const std::string& bytes;
    size_t at{0};
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    // Cairo asks for exact byte counts. A request past the end fails the read, so a truncated body
    // produces an error surface instead of a partial image.
    if (reader->at + length > reader->bytes.size())
        return CAIRO_STATUS_READ_ERROR;
    std::copy_n(reader->bytes.data() + reader->at, length, data);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

Pixel pixelOf(const std::string& png, int px, int py) {
    PngReader reader{png};
    // Cairo returns a surface even on failure, with the error in its status. That is why the
    // status is checked and the surface destroyed on both paths.
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    Pixel pixel{-1, -1, -1};
    // Only a 256 by 256 image is read; any other size leaves the -1 marker.
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) == 256 &&
        cairo_image_surface_get_height(image) == 256) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        // The row offset uses the stride, and each pixel is 4 bytes. Reading the pixel as one
        // native 32-bit word puts red in bits 16 to 23 whatever the byte order.
        const auto word = *reinterpret_cast<const uint32_t*>(data + py * cairo_image_surface_get_stride(image) + px * 4);
        pixel = {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
    }
    cairo_surface_destroy(image);
    return pixel;
}

::testing::AssertionResult near(Pixel seen, Pixel wanted) {
    // Each channel may differ by up to 4, so (44,104,220) still matches the stop colour
    // (41,107,217).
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
    // Each place is located with locate(), and its tile is fetched by zoom, x and y. The pixel at
    // the place must have the expected colour, including a point far outside the city that must be
    // plain land.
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
        // The tile path is computed here, independently of the server, so a wrong projection on
        // either side shows up as a wrong colour.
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
    // At zoom 2 the tiles run from 0 to 3, so x or y equal to 4 is outside. Zoom 20, a negative
    // zoom, a non-png name and a path with ".." are also refused.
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
    // Returns the status and body, or 0 and an empty body when no answer came, so the cases below
    // still run.
    auto get = [&](const std::string& query) {
        auto answer = client.Get("/search?" + query);
        EXPECT_TRUE(answer) << query;
        return answer ? std::make_pair(answer->status, answer->body) : std::make_pair(0, std::string());
    };
    auto q = [](const char* text) { return httplib::detail::encode_query_param(text); };

    auto [status, body] = get("q=" + q("鼓楼") + "&format=jsonv2&limit=5");
    EXPECT_EQ(status, 200);
    // A hit comes back as a JSON array of objects.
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
    // Each case gives the expected status and optional text that must or must not appear; nullptr
    // skips that check. A full-width comma works like an ASCII one, a different city in q or in
    // the city parameter excludes the place, and format=json uses "class" where jsonv2 uses
    // "category". Two viewbox numbers are refused; a bounded box decides which places can appear.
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
    // With no hits the whole body is exactly an empty array.
    EXPECT_EQ(get("q=" + q("鼓楼, 成都")).second, "[]");

    // limit bounds the answer.
    auto count = [](const std::string& json) {
        size_t n = 0;
        // The search restarts one character past each match, so every occurrence of the field name
        // is counted once.
        for (size_t at = json.find("\"place_id\""); at != std::string::npos; at = json.find("\"place_id\"", at + 1))
            ++n;
        return n;
    };
    // The character 路 occurs in many names. limit=3 cuts the answer to exactly 3, and without
    // limit more than 3 come back.
    EXPECT_EQ(count(get("q=" + q("路") + "&limit=3").second), 3u);
    EXPECT_GT(count(get("q=" + q("路")).second), 3u);
}

// The numbers of a field in a JSON answer, in order ("place_id":123).
std::vector<long long> numbersOf(const std::string& json, const std::string& field) {
    std::vector<long long> numbers;
    // The field name goes into the pattern unescaped, and only unsigned digits right after the
    // colon match. Quoted values such as "lat":"38.45" are not collected.
    const std::regex pattern("\"" + field + "\":([0-9]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), pattern); it != std::sregex_iterator(); ++it)
        numbers.push_back(std::stoll((*it)[1].str()));
    return numbers;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search restarts one character past each match, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class GeocoderTest : public ServerFixture {
protected:
    std::pair<int, std::string> get(const std::string& target) {
        // A new client is made per request, and a failed connection returns status 0 with an empty
        // body.
        auto answer = httplib::Client("127.0.0.1", server->port()).Get(target);
        EXPECT_TRUE(answer) << target;
        if (!answer)
            return {0, {}};
        // Every answer, errors included, must declare a JSON content type.
        EXPECT_EQ(answer->get_header_value("Content-Type").rfind("application/json", 0), 0u) << target;
        return {answer->status, answer->body};
    }
    static std::string q(const char* text) { return httplib::detail::encode_query_param(text); }
};

TEST_F(GeocoderTest, EachPlaceKeepsItsIdFromOneAnswerToTheNext) {
    auto [status, all] = get("/search?q=" + q("鼓") + "&limit=40");
    ASSERT_EQ(status, 200);
    auto ids = numbersOf(all, "place_id");
    ASSERT_GT(ids.size(), 3u) << all;
    // Putting the ids into a set and comparing sizes shows that no two places in one answer share
    // an id.
    EXPECT_EQ(std::set<long long>(ids.begin(), ids.end()).size(), ids.size()) << "two places share an id: " << all;
    // Every place carries the fields stock clients read.
    EXPECT_EQ(numbersOf(all, "osm_id").size(), ids.size());
    EXPECT_EQ(occurrences(all, "\"osm_type\":\"node\""), ids.size());
    EXPECT_EQ(occurrences(all, "\"licence\":\""), ids.size());
    // Found by another query, at another rank, 鼓楼 is the same place.
    auto [exactStatus, exact] = get("/search?q=" + q("鼓楼") + "&limit=1");
    ASSERT_EQ(numbersOf(exact, "place_id").size(), 1u) << exact;
    const long long gulou = numbersOf(exact, "place_id")[0];
    const auto named = all.find("\"name\":\"鼓楼\"");
    ASSERT_NE(named, std::string::npos);
    // Searches back from the 鼓楼 name to the start of its object and reads that object's place_id.
    // It must equal the id from the exact query, even though the place sits at another rank.
    EXPECT_EQ(numbersOf(all.substr(all.rfind("{\"place_id\"", named)), "place_id")[0], gulou);
    // The same query again must give a byte-identical body.
    EXPECT_EQ(get("/search?q=" + q("鼓") + "&limit=40").second, all) << "the same question, the same answer";
}

struct GeocoderCase {
    std::string target;
    int status;
    // Checked only when the body is a JSON array; the reverse answers are a single object.
    std::size_t places; // results in the array; ignored for error answers
    std::vector<std::string> contains;
    std::vector<std::string> lacks;
};

TEST_F(GeocoderTest, AnswersTheQueriesOfStockClients) {
    // limit is capped at 40, and -3 falls back to 10 results. countrycodes takes a comma list in
    // either case. The reverse geocoder answers an unknown area with 200 and an error object, but
    // answers a missing, non-numeric or out-of-range latitude and an xml format with 400.
    const GeocoderCase cases[] = {
        // A geocoder control asks for the address of each place.
        {"/search?q=" + q("鼓楼") + "&format=jsonv2&addressdetails=1&limit=1", 200, 1,
         {"\"address\":{\"bus_stop\":\"鼓楼\"", "\"city\":\"银川\"", "\"country_code\":\"cn\"",
          "\"road\":\"上海路90号\"", "\"city_district\":\"金凤区\""},
         {}},
        {"/search?q=" + q("鼓楼") + "&limit=1", 200, 1, {"\"name\":\"鼓楼\""}, {"\"address\":"}},
        // More than 40 places are never answered at once.
        {"/search?q=" + q("路") + "&limit=100", 200, 40, {}, {}},
        {"/search?q=" + q("路") + "&limit=-3", 200, 10, {}, {}},
        {"/search?q=" + q("鼓楼") + "&countrycodes=cn&limit=1", 200, 1, {"鼓楼"}, {}},
        {"/search?q=" + q("鼓楼") + "&countrycodes=de,CN&limit=1", 200, 1, {"鼓楼"}, {}},
        {"/search?q=" + q("鼓楼") + "&countrycodes=de", 200, 0, {}, {"鼓楼"}},
        // Errors are JSON that clients can show.
        {"/search?format=jsonv2", 400, 0, {"\"error\":{\"code\":400,\"message\":"}, {}},
        {"/search?q=" + q("鼓楼") + "&format=xml", 400, 0, {"\"error\":{\"code\":400"}, {}},
        // The reverse geocoder: the place nearest to a point, with its address.
        {"/reverse?lat=38.450800&lon=106.214500&format=jsonv2", 200, 1,
         {"{\"place_id\":", "\"name\":\"鼓楼\"", "\"address\":{", "\"licence\":"}, {}},
        {"/reverse?lat=38.450800&lon=106.214500&addressdetails=0", 200, 1, {"\"name\":\"鼓楼\""}, {"\"address\""}},
        {"/reverse?lat=30.0&lon=100.0&format=jsonv2", 200, 0, {"{\"error\":\"Unable to geocode\"}"}, {}},
        {"/reverse?lon=106.2&format=jsonv2", 400, 0, {"\"error\":{\"code\":400"}, {}},
        {"/reverse?lat=abc&lon=106.2", 400, 0, {"\"error\":{\"code\":400"}, {}},
        {"/reverse?lat=91&lon=106.2", 400, 0, {"\"error\":{\"code\":400"}, {}},
        {"/reverse?lat=38.45&lon=106.21&format=xml", 400, 0, {"\"error\":{\"code\":400"}, {}},
    };
    for (const auto& c : cases) {
        auto [status, body] = get(c.target);
        EXPECT_EQ(status, c.status) << c.target << " → " << body;
        // Only array bodies are counted, so single reverse objects and error objects skip the
        // place count.
        if (status == 200 && body.rfind("[", 0) == 0) {
            EXPECT_EQ(numbersOf(body, "place_id").size(), c.places) << c.target << " → " << body;
        }
        for (const auto& part : c.contains)
            EXPECT_NE(body.find(part), std::string::npos) << c.target << " lacks " << part << ": " << body;
        for (const auto& part : c.lacks)
            EXPECT_EQ(body.find(part), std::string::npos) << c.target << " has " << part << ": " << body;
    }
}

TEST_F(GeocoderTest, TheNearestPlaceAnswersAReverseSearch) {
    // Just beside each of two places, each is the answer.
    for (const char* name : {"鼓楼", "西夏区政府"}) {
        auto [status, found] = get("/search?q=" + q(name) + "&limit=1");
        std::smatch where;
        // The latitude and longitude must appear adjacent, in this order, as quoted numbers.
        ASSERT_TRUE(std::regex_search(found, where, std::regex("\"lat\":\"([0-9.]+)\",\"lon\":\"([0-9.]+)\"")));
        // A shift of 0.0001 degrees of latitude is about 11 metres, close enough that the place
        // itself must still be the nearest. std::to_string writes six decimals.
        const double latitude = std::stod(where[1].str()) + 0.0001;
        auto [reverseStatus, reverse] =
            get("/reverse?lat=" + std::to_string(latitude) + "&lon=" + where[2].str());
        EXPECT_EQ(reverseStatus, 200);
        // The reverse answer must carry exactly the one id that the search found.
        EXPECT_EQ(numbersOf(reverse, "place_id"), numbersOf(found, "place_id")) << name << ": " << reverse;
    }
}

// Web maps in other origins read tiles and the geocoder in CORS mode.
TEST_F(MapServiceTest, TilesAndTheGeocoderMayBeReadFromAnyOrigin) {
    httplib::Client client("127.0.0.1", server->port());
    httplib::Headers fromPage{{"Origin", "http://maps.example"}};
    // Includes a tile outside the scheme and a search without q. Error answers must carry the
    // header as well as successes.
    for (const char* target : {"/tiles/0/0/0.png", "/tiles/3/99/99.png", "/search?q=%E9%BC%93&format=jsonv2",
                               "/reverse?lat=38.45&lon=106.21", "/search?format=jsonv2"}) {
        auto answer = client.Get(target, fromPage);
        ASSERT_TRUE(answer) << target;
        EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*") << target << " " << answer->status;
    }
    // The preflight request gets 204 with the same header.
    auto preflight = client.Options("/tiles/0/0/0.png", fromPage);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    // The SOAP services are for the client, not for pages of other origins.
    EXPECT_EQ(client.Get("/service.asmx", fromPage)->get_header_value("Access-Control-Allow-Origin"), "");
}

} // namespace
} // namespace tansu::demo::test
