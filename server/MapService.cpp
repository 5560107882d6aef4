#include "MapService.h"

#include "Actions.h"
#include "Database.h"
#include "SoapEnvelope.h"
#include "Transit.h"

#include <algorithm>
#include <array>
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

std::string coordinate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string errorJson(int code, const std::string& message) {
    return "{\"error\":{\"code\":" + std::to_string(code) + ",\"message\":" + jsonString(message) + "}}";
}

std::string trimmed(const std::string& text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

struct GeoPlace {
    std::string name;
    std::string address;
    double latitude{0};
    double longitude{0};
    const char* category{"place"};
    const char* type{"locality"};
};

// Every place the geocoder knows, each name once, best matches first.
std::vector<GeoPlace> geocodePlaces(ServiceContext& context, const std::string& keyword) {
    auto rows = context.db.query(
        "SELECT name, address, latitude, longitude, 'station' FROM station "
        "UNION ALL SELECT alias, address, latitude, longitude, 'station' FROM station WHERE alias != '' "
        "UNION ALL SELECT name, address, latitude, longitude, 'place' FROM place "
        "UNION ALL SELECT name, address, latitude, longitude, 'charge' FROM charge_point "
        "UNION ALL SELECT name, address, latitude, longitude, 'shop' FROM shop");
    std::vector<std::pair<int, GeoPlace>> ranked;
    for (const Row& row : rows) {
        // A charge point's text "name(address)" holds the name of its place.
        const int rank = row[0] == keyword                                             ? 0
                         : row[0].find(keyword) != std::string::npos                   ? 1
                         : row[0].size() > 3 && keyword.find(row[0]) != std::string::npos ? 2
                         : row[1].find(keyword) != std::string::npos                   ? 3
                                                                                       : -1;
        if (rank < 0)
            continue;
        if (std::any_of(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second.name == row[0]; }))
            continue;
        GeoPlace place{row[0], row[1], std::stod(row[2]), std::stod(row[3])};
        if (row[4] == "station") {
            place.category = "highway";
            place.type = "bus_stop";
        } else if (row[4] == "charge") {
            place.category = "amenity";
            place.type = "ticket_office";
        } else if (row[4] == "shop") {
            place.category = "shop";
            place.type = "yes";
        }
        ranked.emplace_back(rank, place);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GeoPlace> places;
    for (auto& [rank, place] : ranked)
        places.push_back(std::move(place));
    return places;
}

// "west,north,east,south" (any two opposite corners); none when malformed.
std::optional<std::array<double, 4>> parseViewbox(const std::string& text) {
    std::array<double, 4> v{};
    std::istringstream in(text);
    std::string piece;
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
    const std::string format = param("format").empty() ? "jsonv2" : param("format");
    if (format != "jsonv2" && format != "json")
        return {400, errorJson(400, "Parameter 'format' must be one of: json, jsonv2.")};
    std::string keyword = trimmed(param("q"));
    if (keyword.empty())
        return {400, errorJson(400, "Nothing to search for.")};
    int limit = 10;
    if (!param("limit").empty()) {
        limit = std::atoi(param("limit").c_str());
        limit = limit <= 0 ? 10 : std::min(limit, 50);
    }
    auto cityRows = context.db.query("SELECT value FROM setting WHERE key = 'city'");
    const std::string ourCity = cityRows.empty() ? std::string() : cityRows[0][0];
    // "name, city": the last part after a comma names the city.
    std::string city = trimmed(param("city"));
    for (const std::string comma : {",", "，"}) {
        auto at = keyword.rfind(comma);
        if (at == std::string::npos)
            continue;
        city = trimmed(keyword.substr(at + comma.size()));
        keyword = trimmed(keyword.substr(0, at));
        break;
    }
    if ((!city.empty() && city != ourCity) || keyword.empty())
        return {200, "[]"};
    std::optional<std::array<double, 4>> box;
    if (param("bounded") == "1" && !param("viewbox").empty()) {
        box = parseViewbox(param("viewbox"));
        if (!box)
            return {400, errorJson(400, "Bad parameter 'viewbox'. Expected 4 coordinates.")};
    }
    std::string out = "[";
    int count = 0;
    for (const GeoPlace& place : geocodePlaces(context, keyword)) {
        if (count == limit)
            break;
        if (box) {
            const auto [x1, y1, x2, y2] = *box;
            if (place.longitude < std::min(x1, x2) || place.longitude > std::max(x1, x2) ||
                place.latitude < std::min(y1, y2) || place.latitude > std::max(y1, y2))
                continue;
        }
        char latitude[32];
        char longitude[32];
        std::snprintf(latitude, sizeof latitude, "%.7f", place.latitude);
        std::snprintf(longitude, sizeof longitude, "%.7f", place.longitude);
        char box4[160];
        std::snprintf(box4, sizeof box4, "[\"%.7f\",\"%.7f\",\"%.7f\",\"%.7f\"]", place.latitude - 0.0005,
                      place.latitude + 0.0005, place.longitude - 0.0005, place.longitude + 0.0005);
        if (count > 0)
            out += ",";
        out += "{\"place_id\":" + std::to_string(100000 + count) + ",\"lat\":\"" + latitude + "\",\"lon\":\"" +
               longitude + "\",\"" + (format == "json" ? "class" : "category") + "\":" + jsonString(place.category) +
               ",\"type\":" + jsonString(place.type) + ",\"place_rank\":30,\"importance\":" +
               std::to_string(0.5 - count * 0.01) + ",\"addresstype\":" + jsonString(place.type) +
               ",\"name\":" + jsonString(place.name) + ",\"display_name\":" +
               jsonString(place.name + ", " + place.address + ", " + ourCity) + ",\"boundingbox\":" + box4 + "}";
        ++count;
    }
    return {200, out + "]"};
}

std::string htmlEscape(const std::string& text) {
    // The same five characters as in XML, and no control characters either.
    return xmlEscape(text);
}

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
        bool seen =
            std::any_of(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second.name == row[0]; });
        if (!seen)
            ranked.emplace_back(rank, Place{row[0], row[1], std::stod(row[2]), std::stod(row[3])});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Place> places;
    std::size_t begin = static_cast<std::size_t>(std::max(0, page)) * 10;
    for (std::size_t i = begin; i < ranked.size() && i < begin + 10; ++i)
        places.push_back(ranked[i].second);
    return places;
}

std::string placeSearchJson(ServiceContext& context, const std::string& city, const std::string& keyword,
                            int page) {
    auto cityRows = context.db.query("SELECT value FROM setting WHERE key = 'city'");
    std::string ourCity = cityRows.empty() ? std::string() : cityRows[0][0];
    if (!city.empty() && city != ourCity)
        return "{\"status\":1,\"city\":" + jsonString(ourCity) + ",\"results\":[]}";
    std::string out = "{\"status\":0,\"city\":" + jsonString(ourCity) + ",\"results\":[";
    bool first = true;
    for (const Place& place : searchPlaces(context, keyword, page)) {
        if (!first)
            out += ",";
        first = false;
        out += "{\"name\":" + jsonString(place.name) + ",\"address\":" + jsonString(place.address) +
               ",\"latitude\":" + coordinate(place.latitude) +
               ",\"longitude\":" + coordinate(place.longitude) + "}";
    }
    return out + "]}";
}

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
