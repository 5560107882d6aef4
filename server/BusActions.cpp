// The actions of the bus inquiry: stations, lines, vehicle positions,
// transfer plans, nearby stations and the station QR codes.
#include "ActionSupport.h"

#include "RealtimeService.h"
#include "ServerClock.h"
#include "Transit.h"

#include <algorithm>
#include <cmath>

namespace tansu::demo {

namespace {

// Maps a station's QR code to its stop and answers the stop code under "GPS".
Answer translateToGPS(ServiceContext& context, const SoapRequest& request) {
    const std::string& code = required(request, "fieldCode");
    int stop = context.transit.findStopByQrCode(code);
    if (stop < 0)
        return Answer::refusal("无法识别的站点二维码").useDocumentElement();
    const Stop& found = context.transit.stops()[stop];
    Answer answer = Answer::success();
    answer.useDocumentElement()
        .status()
        .set("GPS", found.code)
        .set("station", found.name)
        .set("alia", found.alias);
    return answer;
}

Answer stationFuzzyQuery(ServiceContext& context, const SoapRequest& request) {
    const std::string& query = required(request, "query");
    // Paging runs over the whole search result, 10 names per page unless pageSize says otherwise.
    auto names = pageOf(context.transit.searchStationNames(query), request, 10);
    Answer answer = Answer::success(names.empty() ? "没有查询到相关站点" : "成功");
    for (const auto& name : names)
        answer.addItem().set("station", name);
    return answer;
}

Answer getBusLineFuzzyQuery(ServiceContext& context, const SoapRequest& request) {
    const std::string& query = required(request, "query");
    auto names = pageOf(context.transit.searchLineNames(query), request, 10);
    Answer answer = Answer::success(names.empty() ? "没有查询到相关线路" : "成功");
    for (const auto& name : names)
        answer.addItem().set("busLineNum", name);
    return answer;
}

Answer getBusStationLines(ServiceContext& context, const SoapRequest& request) {
    const std::string& station = required(request, "busStation");
    const Transit& transit = context.transit;
    std::vector<int> stops;
    // An exact stop code gives that one stop; otherwise the resolved name gives every stop with
    // that name, each answered as its own item.
    if (int byCode = transit.findStopByCode(station); byCode >= 0) {
        stops.push_back(byCode);
    } else if (auto name = transit.resolveStationName(station)) {
        stops = transit.stopsNamed(*name);
    }
    if (stops.empty()) {
        // The refusal's wording depends on whether the text looked like a stop number (all digits)
        // or a name; an empty text counts as a name.
        bool digitsOnly = !station.empty() && std::all_of(station.begin(), station.end(),
                                                          [](char c) { return c >= '0' && c <= '9'; });
        return Answer::refusal(digitsOnly ? "没有编号为" + station + "的站点"
                                          : "没有查询到站点“" + station + "”");
    }
    Answer answer = Answer::success();
    for (int stop : stops) {
        const Stop& s = transit.stops()[stop];
        answer.addItem()
            .set("stationGPS", s.code)
            .set("station", s.name)
            .set("stationAlias", s.alias)
            .set("lineName", join(transit.linesAtStop(stop)));
    }
    return answer;
}

Answer getBusLineRoute(ServiceContext& context, const SoapRequest& request) {
    const std::string& name = required(request, "busLine");
    const Line* line = context.transit.findLine(name);
    if (line == nullptr)
        return Answer::refusal("没有查询到" + name + "路的线路信息");
    Answer answer = Answer::success();
    // One item per direction; names, codes and aliases are joined in the same stop order, so the
    // nth entry of each list belongs to the same stop.
    for (const auto& direction : line->directions) {
        std::vector<std::string> names, codes, aliases;
        for (int stop : direction.stops) {
            const Stop& s = context.transit.stops()[stop];
            names.push_back(s.name);
            codes.push_back(s.code);
            aliases.push_back(s.alias);
        }
        answer.addItem()
            .set("lineNumber", line->name)
            .set("departureTime", line->firstDeparture)
            .set("closeOffTime", line->lastDeparture)
            .set("type", direction.type)
            .set("stations", join(names))
            .set("stationGPS", join(codes))
            .set("stationAliases", join(aliases));
    }
    return answer;
}

Answer getBusLocation(ServiceContext& context, const SoapRequest& request) {
    const std::string& lineName = required(request, "lineNumber");
    const std::string& station = required(request, "GPSNumber");
    const std::string lastStation = optional(request, "lastStation");
    // busCount defaults to 3 and is clamped to 1..10.
    int busCount = number(optional(request, "busCount", "3"), 3, 1, 10);
    const Transit& transit = context.transit;
    const Line* line = transit.findLine(lineName);
    if (line == nullptr || line->directions.empty())
        return Answer::refusal("没有查询到" + lineName + "路的线路信息");

    // The stop the rider means: a code first, then the name of that code, then a name.
    int byCode = transit.findStopByCode(station);
    // When the text is a code, the name of that stop is kept too, so a direction that serves
    // another stop of the same name still matches.
    std::optional<std::string> name =
        byCode >= 0 ? transit.stops()[byCode].name : transit.resolveStationName(station);
    // The index of the exact stop in the direction, else of the first stop with the same name,
    // else -1.
    auto positionIn = [&](const Direction& direction) {
        const auto& stops = direction.stops;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            if (stops[i] == byCode)
                return static_cast<int>(i);
        }
        for (std::size_t i = 0; i < stops.size() && name; ++i) {
            if (transit.stops()[stops[i]].name == *name)
                return static_cast<int>(i);
        }
        return -1;
    };
    // The direction whose terminal is the rider's last station; else any that serves the stop.
    const Direction* chosen = nullptr;
    for (const auto& direction : line->directions) {
        // An empty lastStation matches only a terminal whose name is empty, so usually the
        // fallback below decides.
        if (!direction.stops.empty() && transit.stops()[direction.stops.back()].name == lastStation) {
            chosen = &direction;
            break;
        }
    }
    // A direction found by terminal name is dropped when it does not serve the rider's stop.
    if (chosen == nullptr || positionIn(*chosen) < 0) {
        chosen = nullptr;
        for (const auto& direction : line->directions) {
            if (positionIn(direction) >= 0) {
                chosen = &direction;
                break;
            }
        }
    }
    if (chosen == nullptr)
        return Answer::refusal("该站点没有指定公交线路");
    // Zero-based index of the rider's stop in the chosen direction; also answered as stationIndex.
    int position = positionIn(*chosen);
    // Live vehicles where the city's realtime feed is good, else the timetable's.
    auto distances =
        context.realtime
            ? context.realtime->approachingVehicles(transit, static_cast<int>(line - transit.lines().data()),
                                                    static_cast<int>(chosen - line->directions.data()), position,
                                                    context.clock.secondsOfDay(), busCount)
            : transit.approachingVehicles(*line, *chosen, position, context.clock.secondsOfDay(), busCount);
    std::vector<std::string> parts;
    for (int d : distances)
        parts.push_back(std::to_string(d));
    Answer answer = Answer::success(parts.empty() ? "暂无车辆" : "成功");
    answer.status()
        .set("distance", parts.empty() ? "-1" : join(parts))
        .set("lineNumber", line->name)
        .set("type", chosen->type)
        .set("stationIndex", position);
    return answer;
}

Answer translateToStation(ServiceContext& context, const SoapRequest& request) {
    const std::string& code = required(request, "gps");
    int stop = context.transit.findStopByCode(code);
    if (stop < 0)
        return Answer::refusal("没有编号为" + code + "的站点");
    const Stop& s = context.transit.stops()[stop];
    Answer answer = Answer::success();
    answer.status().set("stationName", s.name).set("stationAlias", s.alias);
    return answer;
}

Answer getBusTransferRoute(ServiceContext& context, const SoapRequest& request) {
    const std::string& starting = required(request, "starting");
    const std::string& destination = required(request, "destination");
    const Transit& transit = context.transit;
    auto from = transit.resolveStationName(starting);
    if (!from)
        return Answer::refusal("没有找到起点“" + starting + "”，请从列表中选择站点。");
    auto to = transit.resolveStationName(destination);
    if (!to)
        return Answer::refusal("没有找到终点“" + destination + "”，请从列表中选择站点。");
    // Compared after resolving, so two spellings of one station are also refused.
    if (*from == *to)
        return Answer::refusal("起点和终点是同一个站点。");
    // At most five plans are asked for.
    auto plans = transit.transferPlans(*from, *to, 5);
    if (plans.empty())
        return Answer::refusal("没有找到合适的换乘方案，请更换起点或终点。");
    Answer answer = Answer::success();
    answer.status().set("totalNumber", static_cast<long long>(plans.size()));
    // Plans are flattened: each leg is one item, and program numbers its plan from 1, so the
    // client groups items by program; TransferTime is repeated on every leg of a plan.
    for (std::size_t p = 0; p < plans.size(); ++p) {
        for (const Leg& leg : plans[p].legs) {
            const Stop& a = transit.stops()[leg.fromStop];
            const Stop& b = transit.stops()[leg.toStop];
            answer.addItem()
                .set("program", static_cast<long long>(p + 1))
                .set("TransferTime", plans[p].transfers)
                .set("lineName", leg.lineName)
                .set("starting", a.name)
                .set("destination", b.name)
                .set("startingAlias", a.alias)
                .set("destinationAlias", b.alias)
                .set("stationCount", leg.stopCount);
        }
    }
    return answer;
}

Answer getNearStationQuery(ServiceContext& context, const SoapRequest& request) {
    auto radius = decimal(required(request, "radius"));
    auto longitude = decimal(required(request, "longitude"));
    auto latitude = decimal(required(request, "latitude"));
    // Any unparsable value or a coordinate outside ±90 latitude or ±180 longitude refuses before
    // any search.
    if (!radius || !longitude || !latitude || *latitude < -90 || *latitude > 90 || *longitude < -180 ||
        *longitude > 180)
        return Answer::refusal("坐标格式不正确");
    // The radius is clamped rather than refused: 0 becomes 1 and 10000 becomes 5000, and the
    // refusal below reports the clamped, truncated value.
    double r = std::clamp(*radius, 1.0, 5000.0);
    auto found = context.transit.stopsNear(*latitude, *longitude, r);
    if (found.empty())
        return Answer::refusal("附近" + std::to_string(static_cast<int>(r)) + "米内没有公交站点");
    Answer answer = Answer::success();
    for (auto& [stop, metres] : found) {
        const Stop& s = context.transit.stops()[stop];
        answer.addItem()
            .set("stationName", s.name)
            .set("stationAddr", s.address)
            .set("longitude", formatCoordinate(s.longitude))
            .set("latitude", formatCoordinate(s.latitude))
            .set("stationGPS", s.code)
            .set("distance", static_cast<long long>(std::lround(metres)));
    }
    return answer;
}

} // namespace

void addBusActions(ActionMap& actions) {
    actions.emplace("translateToGPS", Action{translateToGPS, {"fieldCode"}, {}});
    actions.emplace("stationFuzzyQuery", Action{stationFuzzyQuery, {"query"}, {"pageIndex", "pageSize"}});
    actions.emplace("getBusLineFuzzyQuery", Action{getBusLineFuzzyQuery, {"query"}, {"pageIndex", "pageSize"}});
    actions.emplace("getBusStationLines", Action{getBusStationLines, {"busStation"}, {"pageIndex", "pageSize"}});
    actions.emplace("getBusLineRoute", Action{getBusLineRoute, {"busLine"}, {}});
    // busCount and lastStation are optional; getBusLocation falls back to 3 and to any direction
    // serving the stop.
    actions.emplace("getBusLocation", Action{getBusLocation, {"lineNumber", "GPSNumber"}, {"busCount", "lastStation"}});
    actions.emplace("translateToStation", Action{translateToStation, {"gps"}, {}});
    actions.emplace("getBusTransferRoute", Action{getBusTransferRoute, {"starting", "destination"}, {}});
    actions.emplace("getNearStationQuery", Action{getNearStationQuery, {"radius", "longitude", "latitude"}, {}});
}

} // namespace tansu::demo
