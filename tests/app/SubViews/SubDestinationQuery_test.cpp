// The place search page against the demo back end (its geocoder, tiles and
// nearby stations) and, for answers the demo city cannot give, a canned back end.
#include "DetailViews/LocationFixture.h"
#include "SubViews/SubDestinationQuery.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"

#include <cstdio>

using namespace platform;
using namespace platform::ui;

namespace {

// Formats a coordinate the way the tests expect it in a request. Plain "%f" always prints six
// digits after the point, so 106.2789 becomes "106.278900". The parameters the client sends are
// compared with this text, which holds the client to the same fixed six-decimal form.
std::string sixDecimals(double degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", degrees);
    return text;
}

// Opens the place page from the Inquire tab, which LocationFixture provides, and reads its map
// pins and the nearby-station requests the demo server has seen.
class PlacePageTest : public LocationFixture {
protected:
    // An ASSERT in this void helper ends only the helper, not the calling test. The 1.1 s advance
    // lets the tab's page change finish before subDestination() is checked.
    void launchOnPlaces() {
        launchOnInquire();
        tab().tabButtonAction(*tab().destinationButton());
        driver.advance(1.1);
        ASSERT_TRUE(tab().subDestination());
    }
    // Dereferences without a check, so it is only usable after launchOnPlaces has asserted that
    // the page exists.
    SubDestinationQuery& places() { return *tab().subDestination(); }
    MapView& map() { return places().mapView(); }

    // Searches and waits for the place pins to drop.
    void search(const std::string& name) {
        // The text is set directly rather than typed, so no keyboard events are involved. The 0.4
        // s after the first pin appears gives the drop animation time to end.
        places().placeField().setText(name);
        ASSERT_TRUE(driver.tap(places().queryButton()));
        ASSERT_TRUE(driver.runUntil([&] { return !map().annotations().empty(); }));
        driver.advance(0.4);
    }
    // Keeps annotation order, so pins()[i] belongs to map().annotations()[i]. The tag and index
    // checks rely on this.
    std::vector<std::shared_ptr<PinAnnotationView>> pins() {
        std::vector<std::shared_ptr<PinAnnotationView>> out;
        for (auto& annotation : map().annotations())
            out.push_back(map().viewForAnnotation(annotation));
        return out;
    }
    // Counts every nearby-station request since the server started. Tests therefore compare a
    // count before and after an action, never an absolute number.
    size_t nearbyRequests() const {
        const auto received = server->receivedRequests();
        return static_cast<size_t>(std::count_if(received.begin(), received.end(),
                                                 [](const auto& r) { return r.action == "getNearStationQuery"; }));
    }
};

// Tapping the field first makes it the first responder, so the query tap can be checked for
// dismissing the keyboard even when nothing is searched.
TEST_F(PlacePageTest, AnEmptyNameNeitherSearchesNorShowsTheMap) {
    launchOnPlaces();
    EXPECT_TRUE(places().inputShown());
    EXPECT_TRUE(map().isHidden());
    ASSERT_TRUE(driver.tap(places().placeField()));
    ASSERT_TRUE(driver.tap(places().queryButton()));
    EXPECT_TRUE(places().inputShown());
    EXPECT_TRUE(map().isHidden());
    EXPECT_FALSE(places().placeField().isFirstResponder()); // the keyboard went all the same
    // The condition is never true, so this only lets 0.3 s pass. Any request sent by mistake would
    // have time to drop pins.
    driver.runUntil([] { return false; }, 0.3);
    EXPECT_TRUE(map().annotations().empty());
}

TEST_F(PlacePageTest, PlacesAreRedPinsAndTheStationsNearOneAreGreenUntilTheRiderGoesBack) {
    launchOnPlaces();
    // The map opens on the whole demo city.
    const auto region = map().region();
    // These are the south-west and north-east corners of the demo city. Both must project inside
    // the map frame. The expected centre latitude is their midpoint: (38.44 + 38.4886) / 2 =
    // 38.4643.
    for (Coordinate corner : {Coordinate{38.44, 106.1662}, Coordinate{38.4886, 106.2697}}) {
        const auto p = map().convertCoordinateToPoint(corner);
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, map().frame().width);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, map().frame().height);
    }
    EXPECT_NEAR(region.center.latitude, 38.4643, 1e-9);

    search("公园");
    EXPECT_FALSE(places().inputShown());
    EXPECT_FALSE(map().isHidden());
    auto placePins = pins();
    ASSERT_GE(placePins.size(), 3u);
    std::vector<std::string> titles;
    for (size_t i = 0; i < placePins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placePins[i]->pinColor(), PinColor::Red);
        // Tags count from 0 in annotation order. The station pins added later continue this count.
        EXPECT_EQ(placePins[i]->tag(), static_cast<int>(i));
        EXPECT_EQ(placePins[i]->reuseIdentifier(), "OK");
        EXPECT_TRUE(placePins[i]->animatesDrop());
        // Each place pin's right accessory must be a 40 × 40 Button. That is the button the
        // callout tap later presses.
        auto car = std::dynamic_pointer_cast<Button>(placePins[i]->rightCalloutAccessoryView());
        ASSERT_TRUE(car);
        EXPECT_EQ(car->frame().width, 40);
        EXPECT_EQ(car->frame().height, 40);
        titles.push_back(placePins[i]->annotation()->title);
    }
    EXPECT_NE(std::find(titles.begin(), titles.end(), "中山公园"), titles.end());
    // countPoint() tracks the number of place pins. It is checked again after going back, where it
    // must drop to 0.
    EXPECT_EQ(places().countPoint(), static_cast<int>(placePins.size()));

    // The rider picks 中山公园 and asks for the stations near it with the car button.
    const int park = static_cast<int>(std::find(titles.begin(), titles.end(), "中山公园") - titles.begin());
    ASSERT_TRUE(driver.tapPin(map(), park));
    const auto parkPoint = map().annotations()[park]->coordinate;
    // Selecting a pin makes its coordinate current(). That is the point the following nearby query
    // sends.
    EXPECT_EQ(places().current(), parkPoint);
    // Tapping the callout's accessory sends getNearStationQuery. The wait ends once more
    // annotations exist than there were place pins.
    ASSERT_TRUE(driver.tapCallout(map()));
    ASSERT_TRUE(driver.runUntil([&] { return map().annotations().size() > placePins.size(); }));
    auto sent = server->lastRequest("getNearStationQuery");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->parameters.at("radius"), "500");
    EXPECT_EQ(sent->parameters.at("longitude"), sixDecimals(parkPoint.longitude));
    EXPECT_EQ(sent->parameters.at("latitude"), sixDecimals(parkPoint.latitude));

    auto all = pins();
    std::vector<std::string> stations;
    // Station pins are appended after the place pins. Here i runs over all annotations, so the
    // first station's tag equals the number of place pins.
    for (size_t i = placePins.size(); i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i]->pinColor(), PinColor::Green);
        EXPECT_EQ(all[i]->tag(), static_cast<int>(i));
        EXPECT_FALSE(all[i]->rightCalloutAccessoryView());
        stations.push_back(all[i]->annotation()->title);
    }
    // The stop at the park's own crossing is among them; the place pins stay.
    EXPECT_NE(std::find(stations.begin(), stations.end(), "中山公园"), stations.end());
    // The same view objects must remain, so the place pins were neither removed nor rebuilt when
    // stations were added.
    for (size_t i = 0; i < placePins.size(); ++i)
        EXPECT_EQ(all[i], placePins[i]);
    // Kind 1 follows an answer that added stations. Going back to the input area resets it to 0.
    EXPECT_EQ(places().requestKind(), 1);

    // Another point's stations are green as well.
    const size_t before = all.size();
    // A tap count of 2 is a double tap on the map. It asks for stations near that screen point.
    ASSERT_TRUE(driver.tapMap(map(), {200, 140}, 2));
    ASSERT_TRUE(driver.runUntil([&] { return map().annotations().size() > before; }));
    for (size_t i = before; i < map().annotations().size(); ++i)
        EXPECT_EQ(pins()[i]->pinColor(), PinColor::Green);

    // Back at the input area the counts start again; the pins wait for the next search.
    const size_t shown = map().annotations().size();
    // Returning to the input hides the map and zeroes both counters. The annotations are left in
    // place until the next search.
    ASSERT_TRUE(driver.tap(places().searchIconButton()));
    EXPECT_TRUE(places().inputShown());
    EXPECT_TRUE(map().isHidden());
    EXPECT_EQ(places().countPoint(), 0);
    EXPECT_EQ(places().requestKind(), 0);
    EXPECT_EQ(map().annotations().size(), shown);

    // The next search clears them, and its pins are red again, counted from 0.
    search("鼓楼");
    ASSERT_FALSE(pins().empty());
    for (auto& pin : pins())
        EXPECT_EQ(pin->pinColor(), PinColor::Red);
    // The first result pin carries tag 0 again, so the tag count restarts with each search.
    EXPECT_EQ(pins().front()->tag(), 0);
    EXPECT_EQ(pins().front()->annotation()->title, "鼓楼");
}

TEST_F(PlacePageTest, ADoubleTapSendsBothCoordinatesOfThePointWithSixDecimals) {
    launchOnPlaces();
    search("鼓楼");
    const size_t asked = nearbyRequests();
    // These points include a fractional x and one near the top edge. The expected coordinate comes
    // from the map's own conversion, taken before the tap.
    for (Point p : {Point{155, 140}, Point{37.5, 251}, Point{300, 12}}) {
        SCOPED_TRACE(p.x);
        const auto expected = map().convertPointToCoordinate(p);
        const size_t before = nearbyRequests();
        ASSERT_TRUE(driver.tapMap(map(), p, 2));
        ASSERT_TRUE(driver.runUntil([&] { return nearbyRequests() > before; }));
        auto sent = server->lastRequest("getNearStationQuery");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->parameters.at("longitude"), sixDecimals(expected.longitude));
        EXPECT_EQ(sent->parameters.at("latitude"), sixDecimals(expected.latitude));
        // "106.278900": digits, a point and six decimals.
        const auto& longitude = sent->parameters.at("longitude");
        // With six decimals the point is the seventh character from the end. For example,
        // "106.278900" has length 10 and its '.' sits at index 3.
        ASSERT_GT(longitude.size(), 7u);
        EXPECT_EQ(longitude[longitude.size() - 7], '.');
        EXPECT_EQ(places().current(), expected);
        // The radius comes first, then the longitude, then the latitude.
        EXPECT_LT(sent->body.find("<radius>500</radius>"), sent->body.find("<longitude>"));
        EXPECT_LT(sent->body.find("<longitude>"), sent->body.find("<latitude>"));
        settled(*places().view());
        // Far from the stations the server says so in an alert.
        while (driver.pressAlertButton("确定")) {
        }
    }
    // One request per double tap: three points, three requests. The single tap below must add
    // none.
    EXPECT_EQ(nearbyRequests(), asked + 3);
    // A single tap asks for nothing.
    ASSERT_TRUE(driver.tapMap(map(), {155, 140}, 1));
    driver.runUntil([] { return false; }, 0.3);
    EXPECT_EQ(nearbyRequests(), asked + 3);
}

TEST_F(PlacePageTest, FailedAndOddAnswersOfTheNearbyStations) {
    launchOnPlaces();
    search("鼓楼");
    // Switched only after the search, so the place pins come from the demo geocoder. Every nearby
    // answer after this comes from the canned back end.
    useCannedBackEnd();
    const size_t placeCount = map().annotations().size();
    // Each case pairs one canned answer with the alert, new pins and pin kind the page must show.
    struct Case {
        const char* what;
        std::string fragment;         // or "HTTP 500"
        std::string alert;            // the alert's message; empty: none
        std::vector<std::string> new_; // titles of the pins added
        int kind;                      // the pin kind afterwards
    };
    // A success code and message. Rows that should add stations need this in front.
    const std::string ok = "<code>200</code><msg>成功</msg>";
    const Case cases[] = {
        {"a message for the rider", "<NewDataSet><Table><code>999</code><msg>服务暂停</msg></Table></NewDataSet>",
         "服务暂停", {}, 0},
        {"another code", "<NewDataSet><Table><code>500</code><msg>出错了</msg></Table></NewDataSet>", "出错了", {}, 0},
        {"no code and no message", "<NewDataSet><Table><stationName>甲</stationName></Table></NewDataSet>", "", {}, 0},
        {"a server error without a fragment is ignored", "HTTP 500", "", {}, 0},
        {"no stations near", "<NewDataSet><Table>" + ok + "<stationName></stationName></Table></NewDataSet>", "", {}, 0},
        {"a row without a usable position is skipped",
         "<NewDataSet><Table>" + ok +
             "<stationName>甲站</stationName><stationAddr>路1号</stationAddr><longitude>东</longitude>"
             "<latitude>38.45</latitude></Table><Table><stationName>乙站</stationName><stationAddr>路2号</stationAddr>"
             "<longitude>106.2145</longitude><latitude>38.4508</latitude></Table></NewDataSet>",
         "", {"乙站"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets what the canned back end returns to the next getNearStationQuery. Every case
        // double-taps the same point.
        canned->answer("getNearStationQuery", c.fragment);
        const size_t before = map().annotations().size();
        const size_t asked = canned->count("getNearStationQuery");
        ASSERT_TRUE(driver.tapMap(map(), {155, 140}, 2));
        // The wait is on the canned request count rather than on pins, since most cases add none.
        // The page is then settled and run idle so alerts and pins are in place before checking.
        ASSERT_TRUE(driver.runUntil([&] { return canned->count("getNearStationQuery") > asked; }));
        settled(*places().view());
        driver.runUntilIdle();
        auto alerts = driver.alerts();
        if (c.alert.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            // A code other than 200 with a message shows exactly one alert, titled "提示", carrying
            // the server's text, whether the code is 999 or 500.
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->title(), "提示");
            EXPECT_EQ(alerts[0]->message(), c.alert);
            driver.pressAlertButton("确定");
        }
        std::vector<std::string> added;
        auto annotations = map().annotations();
        // Only annotations past the count taken before the tap count as added by this case.
        for (size_t i = before; i < annotations.size(); ++i)
            added.push_back(annotations[i]->title);
        EXPECT_EQ(added, c.new_);
        // Only the case that adds a station leaves kind 1. Answers that add nothing leave it at 0.
        EXPECT_EQ(places().requestKind(), c.kind);
    }
    // No answer at all: the rider is told.
    setWebURLString("http://127.0.0.1:1/service.asmx");
    const size_t before = map().annotations().size();
    ASSERT_TRUE(driver.tapMap(map(), {155, 140}, 2));
    ASSERT_TRUE(driver.runUntil([&] { return !driver.alerts().empty(); }));
    EXPECT_EQ(driver.alerts()[0]->title(), "提示");
    EXPECT_EQ(driver.alerts()[0]->message(), "网络连接失败");
    driver.pressAlertButton("确定");
    EXPECT_EQ(map().annotations().size(), before);

    // The station pin sits where the row says, read as a single-precision number.
    auto last = map().annotations().back();
    // 38.4508f differs from the double 38.4508. The pin therefore must hold the value read through
    // a float and then widened.
    EXPECT_EQ(last->coordinate.latitude, static_cast<double>(38.4508f));
    EXPECT_EQ(last->coordinate.longitude, static_cast<double>(106.2145f));
    EXPECT_EQ(last->subtitle, "路2号");
    EXPECT_GE(map().annotations().size(), placeCount + 1);
}

} // namespace
