/*
 * Answers the map side of the demo back end from the seed database: a geocoder search and a
 * reverse geocoder in the JSON layout of open geocoders, the older keyword place search, and a
 * plain HTML map page. The geocoder gathers stations, their aliases, places, charge points and
 * shops through allPlaces, ranks them by keyword in geocodePlaces, and writes each with placeJson;
 * searchPlaces does its own ranking over the non-station tables for the older search and the page.
 * Each call queries the database afresh and keeps no state between calls.
 */
#include "MapService.h"

#include "Actions.h"
#include "Database.h"
#include "SoapEnvelope.h"
#include "Transit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace tansu::demo {

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

// Six decimals, about a tenth of a metre of latitude.
std::string coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The error object has the shape {"error":{"code":N,"message":"…"}}.
std::string errorJson(int code, const std::string& message) {
    return "{\"error\":{\"code\":" + std::to_string(code) + ",\"message\":" + jsonString(message) + "}}";
}

// A text of only spaces, tabs and line breaks trims to empty.
std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Where the places' own texts come from; each kind has a range of place ids.
enum class PlaceKind { Station, Place, ChargePoint, Shop };

// category and type point to string literals that go into the JSON; the defaults describe a
// PlaceKind::Place.
struct GeoPlace {
    std::string name;
    std::string address;
    std::string district;
    double latitude{0};
    double longitude{0};
    long long id{0};
    const char* category{"place"};
    const char* type{"locality"};
};

// Every place the geocoder knows. A place keeps its id from one answer to the
// next: a stop's id comes from its code, the others' from their seed rows. A
// stop found by its second name is the same place as the stop.
std::vector<GeoPlace> allPlaces(ServiceContext& context) {
    // The fifth column is the PlaceKind number and the sixth the key behind the id: a station's
    // code, otherwise the row's rowid. A station with an alias appears twice, both times with its
    // code.
    auto rows = context.db.query(
        "SELECT name, address, latitude, longitude, 0, code, district FROM station "
        "UNION ALL SELECT alias, address, latitude, longitude, 0, code, district FROM station WHERE alias != '' "
        "UNION ALL SELECT name, address, latitude, longitude, 1, rowid, '' FROM place "
        "UNION ALL SELECT name, address, latitude, longitude, 2, rowid, '' FROM charge_point "
        "UNION ALL SELECT name, address, latitude, longitude, 3, rowid, '' FROM shop");
    std::vector<GeoPlace> places;
    places.reserve(rows.size());
    for (const Row& row : rows) {
        GeoPlace place{row[0], row[1], row[6], std::stod(row[2]), std::stod(row[3])};
        const auto kind = static_cast<PlaceKind>(std::stoi(row[4]));
        // The id puts each kind in its own range: station code 42 gives 10000042 and shop rowid 7
        // gives 40000007, apart while keys stay below ten million; a station code must be numeric
        // text, since std::stoll throws otherwise.
        place.id = (static_cast<long long>(kind) + 1) * 10'000'000 + std::stoll(row[5]);
        switch (kind) {
        case PlaceKind::Station:
            place.category = "highway";
            place.type = "bus_stop";
            break;
        case PlaceKind::ChargePoint:
            place.category = "amenity";
            place.type = "ticket_office";
            break;
        case PlaceKind::Shop:
            place.category = "shop";
            place.type = "yes";
            break;
        case PlaceKind::Place:
            break;
        }
        places.push_back(std::move(place));
    }
    return places;
}

// The places that match a keyword, best matches first, each name and each place once.
std::vector<GeoPlace> geocodePlaces(ServiceContext& context, const std::string& keyword) {
    std::vector<std::pair<int, GeoPlace>> ranked;
    for (GeoPlace& place : allPlaces(context)) {
        // A charge point's text "name(address)" holds the name of its place.
        const int rank = place.name == keyword                                                  ? 0
                         : place.name.find(keyword) != std::string::npos                        ? 1
                         : place.name.size() > 3 && keyword.find(place.name) != std::string::npos ? 2
                         : place.address.find(keyword) != std::string::npos                     ? 3
                                                                                                : -1;
        if (rank >= 0)
            ranked.emplace_back(rank, std::move(place));
    }
    // The stable sort keeps the query's order within a rank: stations, then aliases, places,
    // charge points and shops.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GeoPlace> places;
    for (auto& [rank, place] : ranked) {
        // A place is skipped when one with its name or id is already kept; a stop found by both
        // its names shares one id, so it appears once, at its better rank.
        if (std::any_of(places.begin(), places.end(),
                        [&](const GeoPlace& p) { return p.name == place.name || p.id == place.id; }))
            continue;
        places.push_back(std::move(place));
    }
    return places;
}

// The city's name and country from the settings of the seed data.
struct Locality {
    std::string city;
    std::string country;
    std::string countryCode;
};

Locality locality(ServiceContext& context) {
    // Without settings the country defaults to "中国" and "cn" and the city is empty; each setting
    // row that is found overrides its field.
    Locality here{"", "中国", "cn"};
    for (const Row& row :
         context.db.query("SELECT key, value FROM setting WHERE key IN ('city', 'country', 'country_code')")) {
        if (row[0] == "city")
            here.city = row[1];
        else if (row[0] == "country")
            here.country = row[1];
        else
            here.countryCode = row[1];
    }
    return here;
}

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The street part of an address and its district ("兴庆区解放街10号": 兴庆区, 解放街10号).
std::pair<std::string, std::string> splitAddress(const GeoPlace& place) {
    std::string district = place.district;
    if (district.empty()) {
        // A district's name is a few characters ending in 区.
        auto at = place.address.find("区");
        // The district is taken only when "区" starts within the first 12 bytes, four three-byte
        // characters: in "兴庆区解放街10号" it starts at byte 6, giving "兴庆区" and the road "解放街10号".
        if (at != std::string::npos && at <= 4 * 3)
            district = place.address.substr(0, at + std::string("区").size());
    }
    std::string road = place.address;
    // The road loses the district only when the address starts with it.
    if (!district.empty() && road.rfind(district, 0) == 0)
        road = road.substr(district.size());
    return {district, road};
}

constexpr const char* kLicence = "Demo city data of the Tansu demo back end, free to use";

// One place as open geocoders write it.
std::string placeJson(const GeoPlace& place, const std::string& format, double importance, bool addressDetails,
                      const Locality& here) {
    char latitude[32];
    char longitude[32];
    std::snprintf(latitude, sizeof latitude, "%.7f", place.latitude);
    std::snprintf(longitude, sizeof longitude, "%.7f", place.longitude);
    char box4[160];
    // The bounding box is 0.0005 degrees to each side of the point, written as strings in the
    // order south, north, west, east.
    std::snprintf(box4, sizeof box4, "[\"%.7f\",\"%.7f\",\"%.7f\",\"%.7f\"]", place.latitude - 0.0005,
                  place.latitude + 0.0005, place.longitude - 0.0005, place.longitude + 0.0005);
    char importanceText[32];
    std::snprintf(importanceText, sizeof importanceText, "%.4f", importance);
    std::string out = "{\"place_id\":" + std::to_string(place.id) + ",\"licence\":" + jsonString(kLicence) +
                      ",\"osm_type\":\"node\",\"osm_id\":" + std::to_string(place.id) + ",\"lat\":\"" +
                      latitude + "\",\"lon\":\"" + longitude + "\",\"" +
                      (format == "json" ? "class" : "category") + "\":" + jsonString(place.category) +
                      ",\"type\":" + jsonString(place.type) + ",\"place_rank\":30,\"importance\":" +
                      importanceText + ",\"addresstype\":" + jsonString(place.type) +
                      ",\"name\":" + jsonString(place.name) + ",\"display_name\":" +
                      jsonString(place.name + ", " + place.address + ", " + here.city);
    if (addressDetails) {
        auto [district, road] = splitAddress(place);
        // The address object is keyed by the place's type, as in "bus_stop": name, followed by
        // road and district when they are known.
        out += ",\"address\":{" + jsonString(place.type) + ":" + jsonString(place.name);
        if (!road.empty())
            out += ",\"road\":" + jsonString(road);
        if (!district.empty())
            out += ",\"city_district\":" + jsonString(district);
        out += ",\"city\":" + jsonString(here.city) + ",\"country\":" + jsonString(here.country) +
               ",\"country_code\":" + jsonString(here.countryCode) + "}";
    }
    return out + ",\"boundingbox\":" + box4 + "}";
}

// Open geocoders take "1" (and "true") for a flag.
bool flag(const std::string& value) {
    // Any other value, "yes" or "0" included, counts as false.
    return value == "1" || value == "true";
}

// The whole text must be a number: "12abc", an infinite or NaN value, or one beyond the bound (91
// for a latitude) gives none.
std::optional<double> degreesOf(const std::string& text, double bound) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || std::abs(value) > bound)
        return std::nullopt;
    return value;
}

// Metres between two points, near enough over a city.
double metresBetween(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kEarthRadius = 6'371'000;
    // Equirectangular approximation: longitude is scaled by the cosine of the mean latitude; 0.01
    // degrees of latitude gives about 1112 metres.
    const double x = (lon2 - lon1) * M_PI / 180 * std::cos((lat1 + lat2) / 2 * M_PI / 180);
    const double y = (lat2 - lat1) * M_PI / 180;
    return std::sqrt(x * x + y * y) * kEarthRadius;
}

// "west,north,east,south" (any two opposite corners); none when malformed.
std::optional<std::array<double, 4>> parseViewbox(const std::string& text) {
    std::array<double, 4> v{};
    std::istringstream in(text);
    std::string piece;
    // Exactly the first four comma pieces are read, each of which must begin with a number;
    // "1,2,3" gives none, and pieces after the fourth are ignored.
    for (double& value : v) {
        if (!std::getline(in, piece, ','))
            return std::nullopt;
        char* end = nullptr;
        value = std::strtod(piece.c_str(), &end);
        if (end == piece.c_str() || !std::isfinite(value))
            return std::nullopt;
    }
    return v;
}

} // namespace

GeocodeAnswer geocodeSearch(ServiceContext& context, const std::map<std::string, std::string>& parameters) {
    auto param = [&](const char* name) {
        auto it = parameters.find(name);
        return it == parameters.end() ? std::string() : it->second;
    };
    // Checks run in order: format, an empty query, the limit, the city, the country codes and the
    // viewbox, each able to end the search early.
    const std::string format = param("format").empty() ? "jsonv2" : param("format");
    if (format != "jsonv2" && format != "json")
        return {400, errorJson(400, "Parameter 'format' must be one of: json, jsonv2.")};
    std::string keyword = trimmed(param("q"));
    if (keyword.empty())
        return {400, errorJson(400, "Nothing to search for.")};
    int limit = kDefaultGeocodeLimit;
    if (!param("limit").empty()) {
        // A limit that is not a number reads as 0 and, like any value of 0 or below, falls back to
        // the default; larger values are capped at kMaxGeocodeLimit.
        limit = std::atoi(param("limit").c_str());
        limit = limit <= 0 ? kDefaultGeocodeLimit : std::min(limit, kMaxGeocodeLimit);
    }
    const Locality here = locality(context);
    // "name, city": the last part after a comma names the city.
    std::string city = trimmed(param("city"));
    // The ASCII comma is tried before the full-width one, and the last one found splits the query,
    // so "name, CITY" gives keyword "name" and city "CITY"; a city in the query overrides the city
    // parameter.
    for (const std::string comma : {",", "，"}) {
        auto at = keyword.rfind(comma);
        if (at == std::string::npos)
            continue;
        city = trimmed(keyword.substr(at + comma.size()));
        keyword = trimmed(keyword.substr(0, at));
        break;
    }
    // Another city, or nothing left before the comma, is an empty result with status 200 rather
    // than an error.
    if ((!city.empty() && city != here.city) || keyword.empty())
        return {200, "[]"};
    // "countrycodes=cn,de": places only in those countries.
    if (const std::string codes = lowercase(param("countrycodes")); !codes.empty()) {
        bool ours = false;
        std::istringstream in(codes);
        // Each listed code is trimmed and compared in lower case against the city's country code;
        // with no match the answer is empty.
        for (std::string code; std::getline(in, code, ',');)
            ours = ours || trimmed(code) == lowercase(here.countryCode);
        if (!ours)
            return {200, "[]"};
    }
    std::optional<std::array<double, 4>> box;
    // The viewbox only restricts results when bounded is set; otherwise it is not parsed at all.
    if (flag(param("bounded")) && !param("viewbox").empty()) {
        box = parseViewbox(param("viewbox"));
        if (!box)
            return {400, errorJson(400, "Bad parameter 'viewbox'. Expected 4 coordinates.")};
    }
    const bool addressDetails = flag(param("addressdetails"));
    std::string out = "[";
    int count = 0;
    for (const GeoPlace& place : geocodePlaces(context, keyword)) {
        // Only written places count toward the limit, so places outside the box do not use it up.
        if (count == limit)
            break;
        if (box) {
            const auto [x1, y1, x2, y2] = *box;
            if (place.longitude < std::min(x1, x2) || place.longitude > std::max(x1, x2) ||
                place.latitude < std::min(y1, y2) || place.latitude > std::max(y1, y2))
                continue;
        }
        if (count > 0)
            out += ",";
        // Importance falls 0.01 per result from 0.5, so the third place written gets 0.48.
        out += placeJson(place, format, 0.5 - count * 0.01, addressDetails, here);
        ++count;
    }
    return {200, out + "]"};
}

GeocodeAnswer reverseGeocode(ServiceContext& context, const std::map<std::string, std::string>& parameters) {
    auto param = [&](const char* name) {
        auto it = parameters.find(name);
        return it == parameters.end() ? std::string() : it->second;
    };
    const std::string format = param("format").empty() ? "jsonv2" : param("format");
    if (format != "jsonv2" && format != "json")
        return {400, errorJson(400, "Parameter 'format' must be one of: json, jsonv2.")};
    if (param("lat").empty() || param("lon").empty())
        return {400, errorJson(400, "Need coordinates or OSM object to lookup.")};
    auto latitude = degreesOf(param("lat"), 90);
    auto longitude = degreesOf(param("lon"), 180);
    if (!latitude || !longitude)
        return {400, errorJson(400, "Invalid coordinates.")};
    const GeoPlace* nearest = nullptr;
    // Only places closer than kReverseGeocodeRadiusMetres can win; a place exactly at that
    // distance is taken only if none has been found before it.
    double nearestMetres = kReverseGeocodeRadiusMetres;
    const auto places = allPlaces(context);
    for (const GeoPlace& place : places) {
        double metres = metresBetween(*latitude, *longitude, place.latitude, place.longitude);
        // On a tie the first place wins: a stop before the place of its name.
        if (metres < nearestMetres || (nearest == nullptr && metres <= nearestMetres)) {
            nearest = &place;
            nearestMetres = metres;
        }
    }
    // Nothing within the radius answers status 200 with the geocoder's error object rather than an
    // HTTP error.
    if (nearest == nullptr)
        return {200, "{\"error\":\"Unable to geocode\"}"};
    // Open geocoders give the address with a reverse answer unless asked not to.
    const bool addressDetails = param("addressdetails").empty() || flag(param("addressdetails"));
    return {200, placeJson(*nearest, format, 0.5, addressDetails, locality(context))};
}

std::string htmlEscape(const std::string& text) {
    // The same five characters as in XML, and no control characters either.
    return xmlEscape(text);
}

// Ranks the place, charge point and shop tables, leaving stations out, with the geocoder's ranks
// except that rank 2 has no length limit; an empty keyword finds nothing.
std::vector<Place> searchPlaces(ServiceContext& context, const std::string& keyword, int page) {
    if (keyword.empty())
        return {};
    auto rows = context.db.query("SELECT name, address, latitude, longitude FROM place "
                                 "UNION ALL SELECT name, address, latitude, longitude FROM charge_point "
                                 "UNION ALL SELECT name, address, latitude, longitude FROM shop");
    std::vector<std::pair<int, Place>> ranked;
    for (const Row& row : rows) {
        int rank = row[0] == keyword                           ? 0
                   : row[0].find(keyword) != std::string::npos ? 1
                   : keyword.find(row[0]) != std::string::npos ? 2
                   : row[1].find(keyword) != std::string::npos ? 3
                                                               : -1;
        if (rank < 0)
            continue;
        // Names are deduplicated in the union's order before sorting, so a later row whose name is
        // already kept is dropped even when it would rank better.
        bool seen =
            std::any_of(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second.name == row[0]; });
        if (!seen)
            ranked.emplace_back(rank, Place{row[0], row[1], std::stod(row[2]), std::stod(row[3])});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Place> places;
    // Pages hold 10 places; a negative page reads as 0, and a page past the end is empty.
    std::size_t begin = static_cast<std::size_t>(std::max(0, page)) * 10;
    for (std::size_t i = begin; i < ranked.size() && i < begin + 10; ++i)
        places.push_back(ranked[i].second);
    return places;
}

std::string placeSearchJson(ServiceContext& context, const std::string& city, const std::string& keyword,
                            int page) {
    auto cityRows = context.db.query("SELECT value FROM setting WHERE key = 'city'");
    std::string ourCity = cityRows.empty() ? std::string() : cityRows[0][0];
    // An empty city is taken as ours; another city gets status 1 with no results.
    if (!city.empty() && city != ourCity)
        return "{\"status\":1,\"city\":" + jsonString(ourCity) + ",\"results\":[]}";
    std::string out = "{\"status\":0,\"city\":" + jsonString(ourCity) + ",\"results\":[";
    bool first = true;
    for (const Place& place : searchPlaces(context, keyword, page)) {
        if (!first)
            out += ",";
        first = false;
        // Coordinates are bare JSON numbers with six decimals, unlike the geocoder's quoted
        // strings.
        out += "{\"name\":" + jsonString(place.name) + ",\"address\":" + jsonString(place.address) +
               ",\"latitude\":" + coordinate(place.latitude) +
               ",\"longitude\":" + coordinate(place.longitude) + "}";
    }
    return out + "]}";
}

// The query is escaped wherever it appears, and only the first page of searchPlaces is listed.
std::string mapPageHtml(ServiceContext& context, const std::string& query) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(query) +
                       " - 地图</title><style>body{font-family:sans-serif;margin:12px}li{margin:6px 0}"
                       ".stop{color:#666}</style></head><body><h2>" +
                       htmlEscape(query) + "</h2>";
    auto places = searchPlaces(context, query, 0);
    if (places.empty())
        return html + "<p>没有找到“" + htmlEscape(query) + "”。</p></body></html>";
    html += "<ul>";
    for (const Place& place : places) {
        html += "<li><b>" + htmlEscape(place.name) + "</b> " + htmlEscape(place.address) +
                "<br><span class=\"stop\">" + coordinate(place.latitude) + ", " + coordinate(place.longitude);
        // For each place the first stop that stopsNear returns within 500 metres is named, with
        // its distance truncated to whole metres.
        auto near = context.transit.stopsNear(place.latitude, place.longitude, 500);
        if (!near.empty()) {
            const Stop& stop = context.transit.stops()[near.front().first];
            html += "　最近的公交站：" + htmlEscape(stop.name) + "（" +
                    std::to_string(static_cast<int>(near.front().second)) + "米）";
        }
        html += "</span></li>";
    }
    return html + "</ul></body></html>";
}

} // namespace tansu::demo
