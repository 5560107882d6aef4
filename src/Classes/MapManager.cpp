/*
 * Records whether the map component started and hands the tile and search addresses to the
 * platform's map classes.
 */
#include "Classes/MapManager.h"

#include "platform/ui/MapView.h"

MapManager& MapManager::shared() {
    static MapManager manager;
    return manager;
}

bool MapManager::start(const std::string& accessKey) {
    // Valid means exactly 40 characters, each 0–9 or A–F; lower case fails.
    bool valid = accessKey.size() == 40;
    for (char c : accessKey)
        valid = valid && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    m_started = valid;
    return valid;
}

void MapManager::useServices(const std::string& tileUrlTemplate, const std::string& searchUrl) {
    platform::ui::MapView::setTileUrlTemplate(tileUrlTemplate);
    platform::ui::MapSearch::setServiceUrl(searchUrl);
}
