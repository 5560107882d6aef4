// The map component's manager, started once with the access key issued to the
// application: 40 upper-case hexadecimal characters, and told where the
// map's tiles and its geocoder are.
#pragma once

#include <string>

class MapManager {
public:
    static MapManager& shared();
    // False when the key is not a valid access key; the map pages then have no working map.
    bool start(const std::string& accessKey);
    bool isStarted() const { return m_started; }
    // Where the map views fetch their tiles and the place search asks.
    void useServices(const std::string& tileUrlTemplate, const std::string& searchUrl);

private:
    bool m_started{false};
};
