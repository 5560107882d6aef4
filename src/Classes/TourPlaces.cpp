// The tour's place search: the parks of the city as red pins on the tiled
// map, then, closer in, the stations around one park as green pins.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/Tour.h"
#include "SubViews/SubDestinationQuery.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/TileCache.h"
#include "platform/ui/TextField.h"

namespace {

// Until the tiles the map asked for have come (or could not be had).
void waitForTiles() {
    auto& tiles = platform::ui::TileCache::shared();
    platform::runLoopUntil([&] { return tiles.fetchesInFlight() == 0; }, 10.0);
}

} // namespace

void Tour::tourPlaces() {
    auto& root = *m_app.rootViewController;
    root.buttonInquireClick();
    settle(1.3);
    auto& tab = *m_app.m_viewTabInquire;
    tab.tabButtonAction(*tab.destinationButton());
    settle(1.3);
    auto& page = *tab.subDestination();
    auto& map = page.mapView();

    page.placeField().setText("公园");
    page.btnQueryClick();
    platform::runLoopUntil([&] { return !map.annotations().empty(); }, 5.0);
    settle(0.5);
    waitForTiles();
    settle(0.3);
    shoot("47-place-search-parks");

    // Closer in, the rider double-taps the middle of 中山公园: the four stops
    // at its corners are within 500 m and come as green pins.
    const platform::ui::Coordinate park{38.4481, 106.23175};
    map.setRegion(map.regionThatFits({park, {0.004, 0.008}}));
    const size_t before = map.annotations().size();
    map.performTap(map.convertCoordinateToPoint(park), 2);
    platform::runLoopUntil([&] { return map.annotations().size() > before; }, 5.0);
    settle(0.6);
    // The lowest of the new pins opens its callout, which then stays inside the map.
    auto annotations = map.annotations();
    std::shared_ptr<platform::ui::PointAnnotation> lowest;
    for (size_t i = before; i < annotations.size(); ++i) {
        if (!lowest || annotations[i]->coordinate.latitude < lowest->coordinate.latitude)
            lowest = annotations[i];
    }
    if (lowest)
        map.selectAnnotation(lowest);
    waitForTiles();
    settle(0.3);
    shoot("48-place-stations-nearby");

    page.btnSearchIconClick();
    settle(0.3);
}
