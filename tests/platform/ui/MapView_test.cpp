/*
 * Tests the map view and the services around it. One group covers regionThatFits snapping to whole
 * zoom levels and point-coordinate conversion. Others cover tiles that TileCache fetches from a
 * local httplib server and draws where they belong, and pins, callouts and double taps through
 * PlacePage. The rest cover geocoder answers parsed into places and searched through MapSearch,
 * key checking in MapManager, and the user location fed from a recorded NMEA log. Tests that set
 * the tile template, the search URL or the position source clear it when they finish.
 */
#include "platform/ui/Button.h"
#include "platform/ui/MapView.h"
#include "platform/Http.h"
#include "platform/Paths.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TileCache.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

using namespace platform::ui;

namespace {

// The place page as it uses the map: red pins with a car button for places,
// green pins for stations once the nearby stations have come.
struct PlacePage : MapViewDelegate, MapSearchDelegate {
    // The map has a 310-by-245 frame, so its centre sits at (155, 122.5), the point where the
    // tests read coordinates back.
    std::shared_ptr<MapView> map;
    // Incremented for each pin view created and given to it as its tag, so pins are numbered from
    // zero in creation order.
    int countPoint{0};
    // Zero makes red pins with a car button in the callout; any other value makes green pins
    // without one.
    int requestKind{0};
    // Set by a selected pin or by a double tap. The car button records it in nearbyAsked.
    Coordinate current;
    std::vector<Coordinate> nearbyAsked;
    std::vector<std::string> placeNames;
    // Minus one until a search answer arrives; the tests wait for it to reach zero or more, and
    // reset it before each search.
    int searchError{-1};

    PlacePage() {
        map = MapView::create({5, 85, 310, 245});
        map->setDelegate(this);
        // regionThatFits widens the asked 0.15-degree span to a whole zoom level before the region
        // is shown.
        map->setRegion(map->regionThatFits({{30.67, 104.06}, {0.15, 0.15}}));
        map->setShowsUserLocation(true);
        // A two-tap handler turns the tapped point into a coordinate and records it as a request
        // for nearby places.
        map->addTapHandler(2, [this](Point p) {
            current = map->convertPointToCoordinate(p);
            nearbyAsked.push_back(current);
        });
    }
    std::shared_ptr<PinAnnotationView>
    mapViewViewForAnnotation(MapView&, const std::shared_ptr<PointAnnotation>& a) override {
        auto pin = PinAnnotationView::create(a, "OK");
        pin->setPinColor(requestKind == 0 ? PinColor::Red : PinColor::Green);
        pin->setAnimatesDrop(true);
        pin->setCanShowCallout(true);
        pin->setTag(countPoint++);
        if (requestKind == 0) {
            auto car = Button::create({0, 0, 40, 40});
            car->setImage(Image::named("carIcon.png"));
            car->setAction([this] { nearbyAsked.push_back(current); });
            pin->setRightCalloutAccessoryView(car);
        }
        return pin;
    }
    void mapViewDidSelectAnnotationView(MapView&, PinAnnotationView& pin) override {
        current = pin.annotation()->coordinate;
    }
    // The error is recorded on every answer, so a waiting test sees it arrive. Names are kept only
    // when the error is zero, and only from the first group.
    void mapSearchDidGetPoiResult(MapSearch&, const std::vector<PoiResultGroup>& groups, int error) override {
        searchError = error;
        if (error != 0 || groups.empty())
            return;
        for (auto& place : groups.front().places)
            placeNames.push_back(place.name);
    }
};

} // namespace

TEST(MapViewTest, RegionsFitAtWholeZoomLevels) {
    TestDriver driver;
    PlacePage page;
    const CoordinateRegion asked{{30.67, 104.06}, {0.15, 0.15}};
    auto region = page.map->region();
    // The whole span asked for shows, at a whole zoom level, centred where asked.
    EXPECT_EQ(page.map->zoomLevel(), std::floor(page.map->zoomLevel()));
    EXPECT_GE(region.span.latitudeDelta, asked.span.latitudeDelta);
    EXPECT_GE(region.span.longitudeDelta, asked.span.longitudeDelta);
    // One level deeper would not hold it.
    EXPECT_LT(region.span.latitudeDelta / 2, asked.span.latitudeDelta);
    auto centre = page.map->convertPointToCoordinate({155, 122.5});
    EXPECT_NEAR(centre.latitude, 30.67, 1e-9);
    EXPECT_NEAR(centre.longitude, 104.06, 1e-9);
    // The view's corners are the region's edges.
    auto topLeft = page.map->convertPointToCoordinate({0, 0});
    auto bottomRight = page.map->convertPointToCoordinate({310, 245});
    // Latitude falls from top to bottom and longitude grows from left to right, so the corner
    // differences equal the spans.
    EXPECT_NEAR(topLeft.latitude - bottomRight.latitude, region.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(bottomRight.longitude - topLeft.longitude, region.span.longitudeDelta, 1e-9);

    // Regions that cannot be shown leave the view as it was.
    for (CoordinateRegion broken : {CoordinateRegion{{38.4, 106.2}, {0, 0.1}},
                                    CoordinateRegion{{38.4, 106.2}, {0.1, -1}},
                                    CoordinateRegion{{NAN, 106.2}, {0.1, 0.1}}}) {
        page.map->setRegion(broken);
        EXPECT_EQ(page.map->region(), region);
    }
}

TEST(MapViewTest, TilesShowWhereTheyBelongAndTheBackgroundWhileTheyLoad) {
    httplib::Server server;
    std::mutex answerMutex;
    bool answer = false; // held back until the test has seen the background
    // The pattern captures zoom, column and row. matches[2] is the column, whose parity picks the
    // colour.
    server.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(answerMutex);
            // Answers 503 until the test allows tiles, so the first fetches fail and the
            // background shows.
            if (!answer) {
                response.status = 503;
                return;
            }
        }
        // Tiles of even columns are blue, of odd ones orange.
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(std::stoi(request.matches[2]) % 2 == 0 ? qRgb(0, 0, 255) : qRgb(255, 128, 0));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        response.set_content(bytes.toStdString(), "image/png");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });

    TestDriver driver;
    MapView::setTileUrlTemplate("http://127.0.0.1:" + std::to_string(port) + "/tiles/{z}/{x}/{y}.png");
    auto map = MapView::create({0, 0, 320, 245});
    driver.root()->addSubview(map);
    // The centre of the view on the border between two tiles of zoom 12.
    const auto border = tilemath::unproject({3257 * 256.0, 1573 * 256.0 + 100}, 12);
    map->setRegion({border, {1e-9, 320 / tilemath::worldSize(12) * 360}});
    ASSERT_EQ(map->zoomLevel(), 12);
    auto pixelAt = [&](Point p) {
        const auto file = platform::temporaryDirectory() + "map.png";
        EXPECT_TRUE(driver.screenshot(file));
        QImage shot(QString::fromStdString(file));
        // The screen lies under the 20-point status bar.
        return shot.pixel(static_cast<int>(p.x), static_cast<int>(p.y) + 20);
    };
    // Taking a screenshot draws the map, and that starts its tile requests.
    pixelAt({0, 0}); // drawing the view asks for its tiles
    // Waits until at least one fetch has ended, refused, before the background is checked.
    ASSERT_TRUE(driver.runUntil(
        [] { return TileCache::shared().fetchCount() > 0 && TileCache::shared().fetchesInFlight() == 0; }));
    EXPECT_EQ(pixelAt({150, 120}), qRgb(238, 235, 228)); // neutral while there is no tile

    {
        std::lock_guard lock(answerMutex);
        answer = true;
    }
    // Moving time on by the retry interval lets the cache ask again, now that the server answers.
    driver.advance(TileCache::kRetrySeconds);
    pixelAt({0, 0});
    ASSERT_TRUE(driver.runUntil([&] { return TileCache::shared().tileInMemory({12, 3257, 1573}) != nullptr &&
                                             TileCache::shared().tileInMemory({12, 3256, 1573}) != nullptr; }));
    // Row 120 lies 2.5 points above the 122.5 centre, still in row 1573. x 150 is ten points left
    // of the border, in even column 3256, and x 170 is ten points right of it, in odd column 3257.
    EXPECT_EQ(pixelAt({150, 120}), qRgb(0, 0, 255));   // column 3256, left of the border
    EXPECT_EQ(pixelAt({170, 120}), qRgb(255, 128, 0)); // column 3257, right of it
    platform::httpCloseIdleConnections();
    server.stop();
    thread.join();
    MapView::setTileUrlTemplate("");
}

TEST(MapViewTest, PinsCalloutsAndDoubleTap) {
    TestDriver driver;
    PlacePage page;
    driver.root()->addSubview(page.map);
    auto station = std::make_shared<PointAnnotation>(PointAnnotation{{30.68, 104.07}, "火车站", "北京路1号"});
    page.map->addAnnotation(station);
    // Advancing 0.4 seconds lets the drop animation finish, so the presentation frame is final.
    driver.advance(0.4); // the pin drops
    auto pin = page.map->viewForAnnotation(station);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->pinColor(), PinColor::Red);
    EXPECT_EQ(pin->tag(), 0);
    EXPECT_EQ(pin->reuseIdentifier(), "OK");
    auto tip = page.map->convertCoordinateToPoint(station->coordinate);
    // The pin's bottom edge rests on the annotation's point, where the tip of the pin belongs.
    EXPECT_NEAR(pin->presentationFrame().maxY(), tip.y, 1e-6);

    // Selecting the pin with tag 0 sets current through the delegate and opens a callout with the
    // title and the subtitle.
    EXPECT_TRUE(driver.tapPin(*page.map, 0));
    EXPECT_EQ(page.map->selectedAnnotation(), station);
    EXPECT_EQ(page.current, station->coordinate);
    EXPECT_TRUE(driver.findByText("火车站"));
    EXPECT_TRUE(driver.findByText("北京路1号"));
    // Tapping the callout reaches the car button, which records current.
    EXPECT_TRUE(driver.tapCallout(*page.map));
    ASSERT_EQ(page.nearbyAsked.size(), 1u);
    EXPECT_EQ(page.nearbyAsked[0], station->coordinate);

    // A double tap at the view centre reads back the centre coordinate the region was fitted to.
    EXPECT_TRUE(driver.tapMap(*page.map, {155, 122.5}, 2));
    ASSERT_EQ(page.nearbyAsked.size(), 2u);
    EXPECT_NEAR(page.nearbyAsked[1].latitude, 30.67, 1e-9);
    EXPECT_NEAR(page.nearbyAsked[1].longitude, 104.06, 1e-9);

    // Later pins are green, without a car button.
    page.requestKind = 1;
    auto stop = std::make_shared<PointAnnotation>(PointAnnotation{{30.63, 104.02}, "体育馆", ""});
    page.map->addAnnotation(stop);
    EXPECT_EQ(page.map->viewForAnnotation(stop)->pinColor(), PinColor::Green);
    EXPECT_EQ(page.map->viewForAnnotation(stop)->tag(), 1);
    EXPECT_TRUE(driver.tapPin(*page.map, 1));
    // Without a right accessory the callout has nothing to tap.
    EXPECT_FALSE(driver.tapCallout(*page.map));

    page.map->removeAnnotations(page.map->annotations());
    EXPECT_TRUE(page.map->annotations().empty());
    // Removing every annotation also closes the open callout.
    EXPECT_EQ(page.map->calloutView(), nullptr);
}

TEST(MapViewTest, GeocodingAnswersBecomePlaces) {
    struct Case {
        const char* what;
        const char* body;
        // nullopt marks a body that must not be taken as an answer at all, unlike an empty list.
        std::optional<std::vector<std::string>> names; // none: not an answer
    };
    // Coordinates may come as text or as numbers. An entry without a name takes the part of its
    // display name before the first comma. In the third case a non-numeric latitude, latitude 91,
    // a missing latitude, an empty display name with no name, the bare 7 and longitude -181 are
    // all dropped, while f's padded latitude still counts.
    const Case cases[] = {
        {"an open geocoder's answer: text coordinates, name and display name",
         R"([{"place_id":1,"lat":"38.4508000","lon":"106.2145000","category":"highway","type":"bus_stop",)"
         R"("name":"鼓楼","display_name":"鼓楼, 兴庆区解放街10号, 银川","boundingbox":["1","2","3","4"]},)"
         R"({"place_id":2,"lat":38.46,"lon":106.27,"display_name":"鼓楼北, 兴庆区, 银川"}])",
         std::vector<std::string>{"鼓楼", "鼓楼北"}},
        {"an empty array: nothing found", "[]", std::vector<std::string>{}},
        {"entries without a usable position or name are skipped",
         R"([{"lat":"x","lon":"106.2","name":"a"},{"lat":"91","lon":"106.2","name":"b"},)"
         R"({"lon":"106.2","name":"c"},{"lat":"38.4","lon":"106.2","display_name":""},7,)"
         R"({"lat":"38.4","lon":"-181","name":"e"},{"lat":" 38.4 ","lon":"106.2","name":"f"}])",
         std::vector<std::string>{"f"}},
        {"an error body", R"({"error":{"code":400,"message":"Nothing to search for."}})", std::nullopt},
        {"an older error body", R"({"error":"Unable to geocode"})", std::nullopt},
        {"a page of HTML", "<html><body>502 Bad Gateway</body></html>", std::nullopt},
        {"JSON cut short", R"([{"lat":"38.4","lon":"106.2","name":"鼓)", std::nullopt},
        {"nothing at all", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto places = parseGeocodingAnswer(c.body);
        ASSERT_EQ(places.has_value(), c.names.has_value());
        if (!places)
            continue;
        std::vector<std::string> names;
        for (const auto& place : *places)
            names.push_back(place.name);
        EXPECT_EQ(names, *c.names);
    }
    auto first = parseGeocodingAnswer(cases[0].body)->front();
    // The address is the full display name.
    EXPECT_EQ(first.coordinate, (Coordinate{38.4508, 106.2145}));
    EXPECT_EQ(first.address, "鼓楼, 兴庆区解放街10号, 银川");
}

TEST(MapViewTest, PlaceSearchAsksTheConfiguredGeocoder) {
    httplib::Server server;
    std::mutex askedMutex; // the server answers on its own thread
    std::map<std::string, std::string> asked;
    auto lastAsked = [&] {
        std::lock_guard lock(askedMutex);
        return asked;
    };
    server.Get("/geo/search", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(askedMutex);
        asked.clear();
        for (const auto& [key, value] : request.params)
            asked[key] = value;
        // Answers by the q parameter: a 400 error body, two places, or else an empty array.
        const auto q = request.get_param_value("q");
        if (q == "坏, 银川") {
            response.status = 400;
            response.set_content(R"({"error":{"code":400,"message":"bad"}})", "application/json");
        } else if (q == "鼓楼, 银川") {
            response.set_content(R"([{"lat":"38.47","lon":"106.27","name":"鼓楼","display_name":"鼓楼, 解放街"},)"
                                 R"({"lat":"38.46","lon":"106.27","display_name":"鼓楼南, 银川"}])",
                                 "application/json");
        } else {
            response.set_content("[]", "application/json");
        }
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });

    TestDriver driver(false);
    PlacePage page;
    MapSearch search(&page);
    MapSearch::setServiceUrl("");
    // With no service URL, and below with an empty keyword, the search does not start and returns
    // false.
    EXPECT_FALSE(search.poiSearchInCity("银川", "鼓楼", 0));
    MapSearch::setServiceUrl("http://127.0.0.1:" + std::to_string(port) + "/geo/search");
    EXPECT_FALSE(search.poiSearchInCity("银川", "", 0));
    ASSERT_TRUE(search.poiSearchInCity("银川", "鼓楼", 0));
    EXPECT_TRUE(driver.runUntil([&] { return page.searchError >= 0; }));
    EXPECT_EQ(page.searchError, 0);
    // The query joins keyword and city with a comma and asks for the jsonv2 format with a limit of
    // 10.
    EXPECT_EQ(lastAsked()["q"], "鼓楼, 银川");
    EXPECT_EQ(lastAsked()["format"], "jsonv2");
    EXPECT_EQ(lastAsked()["limit"], "10");
    EXPECT_EQ(page.placeNames, (std::vector<std::string>{"鼓楼", "鼓楼南"}));

    struct Case {
        const char* keyword;
        int error;
    };
    // An empty array is a normal answer, with kErrorNone and no names. The 400 error body maps to
    // kErrorRefused.
    for (const Case c : {Case{"没有", MapSearch::kErrorNone}, Case{"坏", MapSearch::kErrorRefused}}) {
        page.searchError = -1;
        page.placeNames.clear();
        ASSERT_TRUE(search.poiSearchInCity("银川", c.keyword, 0));
        EXPECT_TRUE(driver.runUntil([&] { return page.searchError >= 0; }));
        EXPECT_EQ(page.searchError, c.error) << c.keyword;
        EXPECT_TRUE(page.placeNames.empty()) << c.keyword;
    }

    // A search dropped before its answer comes calls nobody.
    {
        MapSearch dropped(&page);
        page.searchError = -1;
        ASSERT_TRUE(dropped.poiSearchInCity("银川", "钟楼", 0));
        // Waiting until the server has seen the query puts the request in flight when dropped is
        // destroyed at the end of this block.
        EXPECT_TRUE(driver.runUntil([&] { return lastAsked()["q"] == "钟楼, 银川"; }));
    }
    // Running 0.3 seconds more gives the answer time to arrive. searchError staying at -1 shows
    // that no delegate was called.
    driver.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(page.searchError, -1);

    platform::httpCloseIdleConnections();
    server.stop();
    thread.join();
    page.searchError = -1;
    // With the server stopped, the request gets no reply, which is reported as kErrorNoAnswer.
    ASSERT_TRUE(search.poiSearchInCity("银川", "鼓楼", 0));
    EXPECT_TRUE(driver.runUntil([&] { return page.searchError >= 0; }));
    EXPECT_EQ(page.searchError, MapSearch::kErrorNoAnswer);
    MapSearch::setServiceUrl("");
}

TEST(MapManagerTest, StartsOnlyWithAWellFormedKey) {
    // Forty characters of digits and capitals A to F are accepted. A short key, forty g's, and one
    // lowercase letter at the end are refused, and a refused start leaves the manager unstarted.
    EXPECT_FALSE(MapManager::start("short"));
    EXPECT_FALSE(MapManager::isStarted());
    EXPECT_FALSE(MapManager::start(std::string(40, 'g')));
    EXPECT_FALSE(MapManager::start(std::string(39, 'A') + "a"));
    EXPECT_TRUE(MapManager::start("0123456789ABCDEF0123456789ABCDEF01234567"));
    EXPECT_TRUE(MapManager::isStarted());
}

namespace {

// One NMEA sentence with its checksum, as a GPS receiver writes it.
std::string nmeaSentence(const std::string& body) {
    // The checksum is the XOR of every byte between $ and *, written as two uppercase hex digits
    // and followed by CR LF.
    unsigned char sum = 0;
    for (unsigned char c : body)
        sum ^= c;
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

} // namespace

// The rider's dot comes from a real position source: Qt's NMEA plugin replays
// a recorded GPS log (鼓楼 in the demo city, 38°27.858'N 106°13.080'E). Hiding
// the location lets the source go; with positioning off no source starts.
TEST(MapViewTest, TheRidersDotFollowsThePositionSource) {
    TestDriver driver(false);
    const std::string log = platform::documentsPath("rider.nmea");
    {
        std::ofstream out(log, std::ios::binary);
        // Thirty fixes one second apart, all at the same position, each with status A, which NMEA
        // uses to mark a valid fix.
        for (int second = 0; second < 30; ++second) {
            char time[16];
            std::snprintf(time, sizeof time, "0830%02d.00", second);
            // 3827.858 N is 38 degrees and 27.858 minutes, 38 + 27.858/60 ≈ 38.4643, and 10613.080
            // E gives 106 + 13.080/60 = 106.218.
            out << nmeaSentence(std::string("GPRMC,") + time + ",A,3827.858,N,10613.080,E,0.0,0.0,111226,,,A");
        }
    }
    MapView::setPositionSource("nmea", {{"nmea.source", "file://" + log}});
    MapView::setPositioningEnabled(true);

    auto map = MapView::create({0, 0, 320, 245});
    driver.root()->addSubview(map);
    // A map reports no location until it is asked to show one.
    EXPECT_FALSE(map->userLocation());
    map->setShowsUserLocation(true);
    ASSERT_TRUE(map->hasPositionSource());
    ASSERT_TRUE(driver.runUntil([&] { return map->userLocation().has_value(); }));
    EXPECT_NEAR(map->userLocation()->latitude, 38.4643, 1e-4);
    EXPECT_NEAR(map->userLocation()->longitude, 106.218, 1e-4);

    // Hiding the user location releases the position source.
    map->setShowsUserLocation(false);
    EXPECT_FALSE(map->hasPositionSource());

    // Off (as in tests and the tour): nothing starts, nothing is drawn.
    MapView::setPositioningEnabled(false);
    auto still = MapView::create({0, 0, 320, 245});
    still->setShowsUserLocation(true);
    EXPECT_FALSE(still->hasPositionSource());
    EXPECT_FALSE(still->userLocation());
    MapView::setPositionSource("");
}
