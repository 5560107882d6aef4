// The tour's result lists: the stops of a station name with their lines, an
// IC card's charge and ride records, the charge areas, one area's charge
// points and one of them found on the map, and the bike page's distances.
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "Classes/Tour.h"
#include "DetailViews/ShowTableViewController.h"
#include "Helper/Charge/ChargeManager.h"
#include "SubViews/SubInquireBike.h"
#include "SubViews/SubInquireBusline.h"
#include "SubViews/SubInquireCharge.h"
#include "SubViews/SubInquireIccard.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/RunLoop.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TextField.h"

namespace {

bool waitForRows(ShowTableViewController* list) {
    return list && platform::runLoopUntil([list] { return !list->contents().empty(); }, 5.0);
}

} // namespace

void Tour::tourLists() {
    auto& root = *m_app.rootViewController;
    root.buttonInquireClick();
    settle(1.3);
    auto& tab = *m_app.m_viewTabInquire;

    // The stops named 鼓楼, each with the lines that serve it.
    tab.tabButtonAction(*tab.buslineButton());
    // A button already selected does not show its page again.
    if (tab.currentIndex() != 3)
        tab.showWindow(3);
    settle(1.3);
    auto& busline = *tab.subBusline();
    busline.lineField().setText("鼓楼");
    busline.btnQueryClick();
    if (waitForRows(busline.showTableView())) {
        settle(0.5);
        shoot("40-station-lines");
    }
    busline.close();
    busline.lineField().setText("");
    settle(0.3);

    // A card counted in money: its rides; a card counted in rides: its charges.
    tab.showWindow(4);
    settle(1.3);
    auto& iccard = *tab.subIccard();
    iccard.cardField().setText("31000002");
    iccard.btnChargeRecordClick();
    if (waitForRows(iccard.showTableView())) {
        settle(0.5);
        shoot("41-card-charge-records");
    }
    iccard.closeView();
    iccard.cardField().setText("31000001");
    iccard.btnConsumeRecordClick();
    if (waitForRows(iccard.showTableView())) {
        settle(0.5);
        shoot("42-card-ride-records");
    }
    iccard.closeView();
    settle(0.3);

    // The charge areas, the points of the first area, and one point on the map.
    tab.tabButtonAction(*tab.chargeButton());
    if (tab.currentIndex() != 6)
        tab.showWindow(6);
    settle(1.3);
    auto& charge = *tab.subCharge();
    platform::runLoopUntil([] { return ChargeManager::getInstance().getChargeCount() > 0; }, 5.0);
    settle(0.5);
    shoot("43-charge-areas");
    charge.tableViewDidSelectRow(charge.table(), 0);
    auto* points = charge.showTableView();
    if (waitForRows(points)) {
        settle(0.5);
        shoot("44-charge-points");
        points->tableViewDidSelectRow(points->table(), 0);
        platform::runLoopUntil(
            [points] { return points->mapView() && !points->mapView()->annotations().empty(); }, 5.0);
        settle(1.0);
        shoot("45-charge-point-map");
    }
    charge.closeView();
    settle(0.3);

    // The bike page's window of distances.
    tab.showWindow(5);
    settle(1.3);
    auto& bike = *tab.subBike();
    bike.showDistanceWindow();
    settle(0.3);
    shoot("46-bike-distances");
    bike.hideDistanceWindow();
    tab.tabButtonAction(*tab.locationButton());
    settle(1.3);
}
