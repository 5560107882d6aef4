/*
 * Drives the running client through its flows and collects a screenshot of each. run waits on the
 * run loop for start-up data, then presses tabs and buttons in a fixed order and calls shoot after
 * each step. It then hands off to the other tour flows in sequence and returns the files written.
 * settle gives animations and downloads a fixed time, while runLoopUntil waits for a condition,
 * with a time limit on each wait.
 */
#include "Classes/Tour.h"

#include "Classes/OrvelaAppDelegate.h"
#include "Classes/RootViewController.h"
#include "DetailViews/AutoMatchViewController.h"
#include "DetailViews/ShowLocationViewController.h"
#include "Helper/WebService/WebURL.h"
#include "SubViews/SubInquireLocation.h"
#include "TabViews/TabInquireViewController.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MapView.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/TextField.h"

#include <filesystem>

Tour::Tour(OrvelaAppDelegate& app, std::string directory) : m_app(app), m_directory(std::move(directory)) {}

// The predicate is never true, so the run loop simply turns for the full number of seconds.
void Tour::settle(double seconds) {
    platform::runLoopUntil([] { return false; }, seconds);
}

void Tour::shoot(const std::string& name) {
    // For example, name "02-more" becomes "<directory>/02-more.png". Only files that were actually
    // written are recorded, so a failed write leaves a gap in the returned list rather than
    // stopping the tour.
    auto file = m_directory + "/" + name + ".png";
    if (platform::ui::PhoneWindow::instance().writeScreenshot(file))
        m_files.push_back(file);
    else
        platform::logf("cannot write {}", file);
}

std::vector<std::string> Tour::run() {
    // The directory is created before the first shoot so the screenshots have somewhere to go.
    std::filesystem::create_directories(m_directory);
    auto& root = *m_app.rootViewController;
    // The tour's maps show the demo city, never this machine's position.
    platform::ui::MapView::setPositioningEnabled(false);

    // Start-up: a server is chosen, then the weather arrives.
    platform::runLoopUntil([] { return !WebURLString().empty(); }, 5.0);
    // Each wait gives up after 5 seconds. The tour goes on even if no weather text arrived.
    platform::runLoopUntil([&] { return !root.weatherLabel().text().empty(); }, 5.0);
    settle(1.5); // the weather icon downloads on first use
    // The weather is asked for again so that the icon, which may only now be downloaded, appears
    // in the first screenshot.
    root.getTodayWeather();
    platform::runLoopUntil([] { return false; }, 1.0);
    shoot("01-start-inquire");

    root.buttonMoreClick();
    settle(1.3);
    shoot("02-more");

    root.buttonHomeClick();
    settle(1.3);
    shoot("03-home");

    root.buttonFavoriteClick();
    settle(1.3);
    platform::ui::endEditing();
    for (auto& alert : platform::ui::AlertView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false); // "请先登录": no account in the tour
    settle(0.5);
    shoot("04-favourites");

    // A rider picks line 1 and a station on it, then watches the buses.
    root.buttonInquireClick();
    settle(1.3);
    auto* page = m_app.m_viewTabInquire->subLocation();
    page->stationField().setText("");
    page->lineField().setText("1");
    page->btnQueryClick(); // the station picker
    platform::runLoopUntil(
        [&] {
            auto* picker = page->autoMatchView();
            return picker && !picker->shownStations().empty();
        },
        5.0);
    settle(0.5);
    shoot("05-station-picker");
    // Row 5 is selected only when more than five stations are listed. With fewer, no station is
    // chosen and the position screen may show nothing.
    if (auto* picker = page->autoMatchView(); picker && picker->shownStations().size() > 5)
        picker->tableViewDidSelectRow(picker->table(), 5);
    settle(0.3);
    page->btnQueryClick(); // the position screen
    platform::runLoopUntil(
        [&] {
            auto* screen = page->showLocationView();
            return screen && screen->hasPositions();
        },
        5.0);
    settle(1.0);
    shoot("06-positions");
    // The position screen is closed before the other flows start, so each of them begins from the
    // inquiry tab.
    if (auto* screen = page->showLocationView())
        screen->btnBackClick();
    settle(0.5);
    tourJourneysAndLines();
    tourShops();
    tourChoiceSheets();
    tourLists();
    tourScriptPages();
    tourAccounts();
    tourPlaces();
    tourNotices();
    // The files are returned in the order they were shot, across all the flows.
    return m_files;
}
