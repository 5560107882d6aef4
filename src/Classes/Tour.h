// The tour: drives the running client through the typical flows and writes a
// screenshot after each, for machines without a display (./run.sh) and for
// reviewing what a rider sees.
#pragma once

#include <string>
#include <vector>

class OrvelaAppDelegate;

class Tour {
public:
    Tour(OrvelaAppDelegate& app, std::string directory);
    // Runs every flow; answers the screenshot files written, in order.
    std::vector<std::string> run();

private:
    void settle(double seconds);
    void shoot(const std::string& name);
    // Planning a journey and looking up lines (TourJourneys.cpp).
    void tourJourneysAndLines();
    // The picture wall, shop search, favourite shops and a scanned code (TourShops.cpp).
    void tourShops();
    // A choice sheet taller than the screen (TourChoices.cpp).
    void tourChoiceSheets();
    // Result lists, card records, charge points and bike distances (TourLists.cpp).
    void tourLists();
    // The page of each kind of demo shop script (TourScriptPages.cpp).
    void tourScriptPages();
    // Logging in, the favourites by category and the local list (TourAccounts.cpp).
    void tourAccounts();
    // The place search with its pins on the tiled map (TourPlaces.cpp).
    void tourPlaces();
    // The three notice lists, a notice, the nearby page, feedback and a
    // question query (TourNotices.cpp).
    void tourNotices();

    OrvelaAppDelegate& m_app;
    std::string m_directory;
    std::vector<std::string> m_files;
};
