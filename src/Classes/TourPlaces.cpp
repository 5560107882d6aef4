// The tour's place search: the parks of the city as red pins on the tiled
// map, then the stations near one park as green pins.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/Tour.h"
#include "SubViews/SubDestinationQuery.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/TileCache.h"
#include "platform/ui/TextField.h"

#include <algorithm>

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
    shoot("40-place-search-parks");

    // The rider opens 中山公园's callout and asks for the stations near it.
    auto annotations = map.annotations();
    auto park = std::find_if(annotations.begin(), annotations.end(),
                             [](const auto& a) { return a->title == "中山公园"; });
    if (park == annotations.end())
        return;
    map.selectAnnotation(*park);
    const size_t before = map.annotations().size();
    page.getNearStationQuery();
    platform::runLoopUntil([&] { return map.annotations().size() > before; }, 5.0);
    settle(0.6);
    map.selectAnnotation(*park);
    settle(0.3);
    shoot("41-place-stations-nearby");

    page.btnSearchIconClick();
    settle(0.3);
}
