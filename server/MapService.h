// The map side of the demo back end: the geocoding API that open map services
// speak (GET /search?q=…&format=jsonv2&limit=N, a JSON array), the older
// keyword place search (GET /place/search?city=…&keyword=…&page=0, JSON) and
// the web map page that shop scripts open (GET /maps?hl=zh&mrt=loc&q=…, HTML).
// The map tiles are in MapTiles.h.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tansu::demo {

struct ServiceContext;

struct Place {
    std::string name;
    std::string address;
    double latitude{0};
    double longitude{0};
};

// Places whose name contains the keyword or is contained in it (a charge point
// text "name(address)" finds its place), best matches first, 10 per page.
std::vector<Place> searchPlaces(ServiceContext& context, const std::string& keyword, int page);

// {"status":0,"city":"…","results":[{"name":…,"address":…,"latitude":…,"longitude":…}]}
// status 1 when the city is not the demo city.
std::string placeSearchJson(ServiceContext& context, const std::string& city, const std::string& keyword,
                            int page);

struct GeocodeAnswer {
    int status{200};
    std::string json; // an array of places, or {"error":{"code":…,"message":…}}
};

inline constexpr int kDefaultGeocodeLimit = 10;
// As open geocoders do, more than 40 places are never answered at once.
inline constexpr int kMaxGeocodeLimit = 40;
// A reverse search finds nothing farther than this from the point.
inline constexpr double kReverseGeocodeRadiusMetres = 5000;

// The geocoder over the city's places, stations (by name and second name),
// charge points and shops. Parameters as open geocoders take them:
//   q        the free-form query; "鼓楼, 银川" searches 鼓楼 in the city 银川
//            (another city finds nothing). Required.
//   format   "jsonv2" (default) or "json" (which says "class" for "category").
//   limit    1…40, default 10.
//   viewbox  "west,north,east,south" in degrees; with bounded=1 only places inside.
//   city     a city name; places only when it is this city.
//   countrycodes  "cn,de": places only in one of these countries.
//   addressdetails=1  each place with an "address" object (road, city_district,
//            city, country, country_code, and its type naming the place).
// Each place: place_id (the same for a place in every answer), licence,
// osm_type and osm_id, lat and lon (text, as open geocoders send them),
// display_name ("name, address, city"), name, category, type, addresstype,
// importance and boundingbox. Errors are JSON too.
GeocodeAnswer geocodeSearch(ServiceContext& context, const std::map<std::string, std::string>& parameters);

// GET /reverse?lat=…&lon=…&format=jsonv2: the nearest place to a point as one
// object (with its address unless addressdetails=0), or {"error":"Unable to
// geocode"} when no place is within kReverseGeocodeRadiusMetres.
GeocodeAnswer reverseGeocode(ServiceContext& context, const std::map<std::string, std::string>& parameters);

std::string mapPageHtml(ServiceContext& context, const std::string& query);

std::string htmlEscape(const std::string& text);

} // namespace tansu::demo
