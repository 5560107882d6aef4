// The actions of the information feeds: weather, the update check, notices,
// IC-card records and charge points; and the interaction service.
#include "ActionSupport.h"

#include "Database.h"
#include "MapService.h"
#include "RealtimeService.h"
#include "ServerClock.h"

#include <algorithm>
#include <sstream>

namespace tansu::demo {

namespace {

// Splits a version at its dots into numbers, each read by number() with 0, 0 and 1000000 as its
// other arguments; "2.10" gives {2, 10}, so it ranks above "2.9" in the vector comparison, unlike
// in a text comparison.
std::vector<int> versionParts(const std::string& text) {
    std::vector<int> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, '.'))
        parts.push_back(number(part, 0, 0, 1000000));
    return parts;
}

// The kind is looked up before any records: no row means an unknown card, and both record actions
// answer it with a refusal that names the card.
std::optional<std::string> cardKind(ServiceContext& context, const std::string& card) {
    auto rows = context.db.query("SELECT kind FROM card WHERE card_id = ?", {card});
    if (rows.empty())
        return std::nullopt;
    return rows[0][0];
}

// Builds one page of a feed's notices: for the "bus" feed the realtime service's active alerts
// come first, then the feed's seed rows; the three field names let each action use the element
// names its clients expect.
Answer notices(ServiceContext& context, const SoapRequest& request, const char* feed, const char* titleField,
               const char* timeField, const char* contentField) {
    struct Notice {
        std::string title, time, content;
    };
    std::vector<Notice> all;
    // The city's service alerts that are active now lead the traffic notices, newest first.
    if (context.realtime && std::string(feed) == "bus") {
        auto alerts = context.realtime->activeNotices();
        // Alert periods are in seconds, so the clock's milliseconds are divided down before
        // comparing.
        std::int64_t now = context.clock.nowMillis() / 1000;
        // An alert's shown time is the latest start among its periods that contain now (an end of
        // 0 is open); periods (100, 0) and (500, 900) at now 600 give 500, and an alert with no
        // such period is shown as starting now.
        auto shown = [now](const realtime::LiveNotice& notice) {
            std::int64_t since = 0;
            for (const auto& [start, end] : notice.periods) {
                if (start <= now && (end == 0 || now < end))
                    since = std::max(since, start);
            }
            return since == 0 ? now : since;
        };
        // Newest first; the stable sort keeps the service's order among alerts with the same shown
        // time.
        std::stable_sort(alerts.begin(), alerts.end(),
                         [&](const auto& a, const auto& b) { return shown(a) > shown(b); });
        for (const auto& alert : alerts) {
            // The alert text is escaped so it cannot form markup, then each newline becomes a
            // paragraph break: "a\nb" gives "<p>a</p><p>b</p>".
            std::string html = "<p>" + htmlEscape(alert.content) + "</p>";
            // The search resumes at the inserted "</p><p>", which holds no newline, so each
            // newline is replaced exactly once.
            for (std::size_t at = 0; (at = html.find('\n', at)) != std::string::npos;)
                html.replace(at, 1, "</p><p>");
            // The shown time is in seconds and formatCityTime takes milliseconds.
            all.push_back({alert.title, formatCityTime(shown(alert) * 1000), html});
        }
    }
    // Seed notices follow the alerts, the fewest days ago first and, within a day, the latest
    // clock first.
    for (const Row& row : context.db.query("SELECT days_ago, clock, title, content FROM notice WHERE feed = ? "
                                           "ORDER BY days_ago, clock DESC",
                                           {feed})) {
        // days_ago is read with a fallback of 1 within 0..100000; the date is the city date that
        // many days before the server clock (the first ten characters, "yyyy-MM-dd"), and the
        // row's clock text is appended to it.
        const long long daysAgo = number(row[0], 1, 0, 100000);
        const std::string day = formatCityTime(context.clock.nowMillis() - daysAgo * 86400000LL).substr(0, 10);
        std::string content = row[3];
        // Pictures in a notice come from this server, whatever its address.
        static const std::string kServer = "{SERVER}";
        std::size_t at = 0;
        while ((at = content.find(kServer, at)) != std::string::npos) {
            content.replace(at, kServer.size(), context.baseUrl);
            at += context.baseUrl.size();
        }
        all.push_back({row[2], day + " " + row[1], content});
    }
    // The request's paging picks at most 10 notices; an empty page is still a success, with the
    // message "暂无信息".
    auto page = pageOf(all, request, 10);
    Answer answer = Answer::success(page.empty() ? "暂无信息" : "成功");
    for (const Notice& notice : page)
        answer.addItem().set(titleField, notice.title).set(timeField, notice.time).set(contentField, notice.content);
    return answer;
}

Answer getWeatherInfo(ServiceContext& context, const SoapRequest&) {
    auto rows = context.db.query("SELECT text, icon FROM weather ORDER BY id");
    // An empty weather table is refused instead of indexing an empty list.
    if (rows.empty())
        return Answer::refusal("暂无天气信息").useDocumentElement();
    // The city's day number: UTC seconds shifted by the city offset, divided by a day, so the
    // weather row changes at city midnight; with 3 rows, day 20000 picks row 20000 mod 3 = 2.
    long long day = (context.clock.nowMillis() / 1000 + kCityUtcOffsetSeconds) / 86400;
    const Row& today = rows[static_cast<std::size_t>(day % static_cast<long long>(rows.size()))];
    Answer answer = Answer::success();
    answer.useDocumentElement()
        .status()
        .set("weatherInfo", today[0])
        .set("imageUrl", context.baseUrl + "/icons/" + today[1])
        .set("date", now(context).substr(0, 10));
    return answer;
}

Answer getUpdateInfo(ServiceContext& context, const SoapRequest& request) {
    // The latest version and its note and force flag come from the setting table; a missing key
    // reads as an empty text.
    const std::string& version = required(request, "versionCode");
    auto setting = [&](const std::string& key) {
        auto rows = context.db.query("SELECT value FROM setting WHERE key = ?", {key});
        return rows.empty() ? std::string() : rows[0][0];
    };
    std::string latest = setting("latest_version");
    // "1" and "1.0.0" are the same version: compare part by part, missing parts as 0.
    auto have = versionParts(version);
    auto newest = versionParts(latest);
    std::size_t parts = std::max(have.size(), newest.size());
    have.resize(parts, 0);
    newest.resize(parts, 0);
    // Lexicographic comparison of the padded parts: "1.2" against "1.10.0" is {1, 2, 0} < {1, 10,
    // 0}, so an update is offered; a missing latest_version reads as all zeros.
    bool newer = have < newest;
    Answer answer = Answer::success(newer ? "有新版本" : "已是最新版本");
    answer.useDocumentElement()
        .status()
        .set("needUpdate", newer ? "true" : "false")
        .set("fourceUpdate", newer && setting("force_update") == "true" ? "true" : "false")
        .set("versionCode", latest)
        .set("description", setting("latest_version_note"));
    return answer;
}

Answer getChargeRecords(ServiceContext& context, const SoapRequest& request) {
    const std::string& card = required(request, "cardID");
    // count is read from the optional element with 11 as its default and fallback, bounded to
    // 1..100, and bound into LIMIT as text.
    int count = number(optional(request, "count", "11"), 11, 1, 100);
    // An unknown card is refused before any record query, so an empty list means a known card
    // without records.
    if (!cardKind(context, card))
        return Answer::refusal("没有查询到卡号为" + card + "的IC卡。");
    auto rows = context.db.query("SELECT type, time, count, amount, residual_amount FROM charge_record "
                                 "WHERE card_id = ? ORDER BY time DESC LIMIT ?",
                                 {card, std::to_string(count)});
    Answer answer = Answer::success(rows.empty() ? "没有充值记录" : "成功");
    for (const Row& row : rows) {
        answer.addItem()
            .set("chargeType", row[0])
            .set("chargeTime", row[1])
            .set("chargeCount", row[2])
            .set("chargeAmount", row[3])
            .set("residualAmount", row[4]);
    }
    return answer;
}

Answer getConsumerRecords(ServiceContext& context, const SoapRequest& request) {
    const std::string& card = required(request, "cardID");
    int count = number(optional(request, "count", "11"), 11, 1, 100);
    // The card's kind is kept, since it decides below whether a ride count is written.
    auto kind = cardKind(context, card);
    if (!kind)
        return Answer::refusal("没有查询到卡号为" + card + "的IC卡。");
    auto rows =
        context.db.query("SELECT line, time, count, amount, residual_count, residual_amount, bus_number "
                         "FROM consumer_record WHERE card_id = ? ORDER BY time DESC LIMIT ?",
                         {card, std::to_string(count)});
    // Records come newest first by their time text, at most count of them.
    Answer answer = Answer::success(rows.empty() ? "没有乘车记录" : "成功");
    for (const Row& row : rows) {
        Record& record = answer.addItem();
        record.set("lineNumber", row[0]).set("consumerTime", row[1]);
        // Cards counted in rides say how many; the others only have amounts.
        if (*kind == "count")
            record.set("consumerCount", row[2]);
        record.set("consumerAmount", row[3])
            .set("residualCount", row[4])
            .set("residualAmount", row[5])
            .set("busNumber", row[6]);
    }
    return answer;
}

Answer getChargePoint(ServiceContext& context, const SoapRequest& request) {
    const std::string& area = required(request, "area");
    // Points are read in their sort order; an area with no rows, including an unknown one, is
    // refused with its name.
    auto rows =
        context.db.query("SELECT name, address FROM charge_point WHERE area = ? ORDER BY sort", {area});
    if (rows.empty())
        return Answer::refusal("没有查询到“" + area + "”的充值点。");
    std::vector<std::string> points;
    for (const Row& row : rows)
        points.push_back(row[0] + "(" + row[1] + ")");
    Answer answer = Answer::success();
    answer.status().set("info", join(points));
    return answer;
}

// Lists the areas in sort order; an empty table still answers success, with no items.
Answer getChargePointArea(ServiceContext& context, const SoapRequest&) {
    Answer answer = Answer::success();
    for (const Row& row : context.db.query("SELECT name FROM charge_area ORDER BY sort"))
        answer.addItem().set("name", row[0]);
    return answer;
}

// The three notice actions differ only in feed and element names; only the "bus" feed also shows
// realtime alerts.
Answer getBusAnnouncement(ServiceContext& context, const SoapRequest& request) {
    return notices(context, request, "bus", "infoTitle", "infoTime", "infoContent");
}

Answer getLostAndFound(ServiceContext& context, const SoapRequest& request) {
    return notices(context, request, "lost", "title", "pubDate", "content");
}

Answer getSystemAnnouncement(ServiceContext& context, const SoapRequest& request) {
    return notices(context, request, "system", "infoTitle", "infoTime", "infoContent");
}

// Feedback is kept and shown to every rider who asks: a question is a few
// sentences, its other fields a word each.
constexpr std::size_t kMaxQuestionLength = 500;
constexpr std::size_t kMaxQuestionFieldLength = 50;

// The checks run in order: a blank question, its length in code points (so 500 Chinese characters
// fit, not 500 bytes), each side field, and then the per-address rate; a malformed question is
// refused before the rate check is reached.
Answer Execute_Interact_Add(ServiceContext& context, const SoapRequest& request) {
    const std::string& text = required(request, "context");
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return Answer::refusal("请填写问题内容。");
    if (codePoints(text) > kMaxQuestionLength)
        return Answer::refusal("问题内容不能超过" + std::to_string(kMaxQuestionLength) + "个字。");
    for (const char* field : {"group", "name", "tel", "sex"}) {
        if (codePoints(optional(request, field)) > kMaxQuestionFieldLength)
            return Answer::refusal("姓名、电话等各项不能超过" + std::to_string(kMaxQuestionFieldLength) + "个字。");
    }
    if (!allowedNow(context, "feedback"))
        return Answer::refusal("提交太频繁，请稍后再试。");
    // Values go in the order group, name, tel, sex, question, an empty answer and the city time;
    // the empty answer is what Execute_Interact_Ds shows as "正在处理中".
    context.db.execute("INSERT INTO question VALUES(?, ?, ?, ?, ?, '', ?)",
                       {optional(request, "group"), optional(request, "name"), optional(request, "tel"),
                        optional(request, "sex"), text, now(context)});
    return Answer::success("问题提交成功");
}

// An empty group matches every group, which is why group is bound twice in the query.
Answer Execute_Interact_Ds(ServiceContext& context, const SoapRequest& request) {
    const std::string group = optional(request, "group");
    const std::string begin = optional(request, "strBegin_date", "0000-00-00");
    const std::string end = optional(request, "strBegin_end", "9999-12-31");
    // Times are "yyyy-MM-dd HH:mm:ss" texts, so they compare as text; appending " 23:59:59" to the
    // end date takes in its whole day, and the defaults cover every stored time. At most the 20
    // newest are returned.
    auto rows = context.db.query("SELECT grp, question, answer, time FROM question WHERE (? = '' OR grp = ?) "
                                 "AND time >= ? AND time <= ? ORDER BY time DESC LIMIT 20",
                                 {group, group, begin, end + " 23:59:59"});
    Answer answer = Answer::success(rows.empty() ? "没有任何数据" : "成功");
    for (const Row& row : rows) {
        answer.addItem()
            .set("group", row[0])
            .set("question", row[1])
            .set("answer", row[2].empty() ? "正在处理中" : row[2])
            .set("time", row[3]);
    }
    return answer;
}

} // namespace

// Each entry pairs an action name with its handler and two element lists; the first list holds the
// elements the handler reads with required().
void addInteractionActions(ActionMap& actions) {
    actions.emplace("Execute_Interact_Add", Action{Execute_Interact_Add, {"context"}, {"name", "sex", "tel", "group", "errMsg"}});
    actions.emplace("Execute_Interact_Ds", Action{Execute_Interact_Ds, {}, {"name", "tel", "group", "strBegin_date", "strBegin_end"}});
}

void addInfoActions(ActionMap& actions) {
    actions.emplace("getWeatherInfo", Action{getWeatherInfo, {}, {}});
    actions.emplace("getUpdateInfo", Action{getUpdateInfo, {"versionCode"}, {"clientType", "phoneFeature"}});
    actions.emplace("getChargeRecords", Action{getChargeRecords, {"cardID"}, {"count"}});
    actions.emplace("getConsumerRecords", Action{getConsumerRecords, {"cardID"}, {"count"}});
    actions.emplace("getChargePoint", Action{getChargePoint, {"area"}, {}});
    actions.emplace("getChargePointArea", Action{getChargePointArea, {}, {}});
    actions.emplace("getBusAnnouncement", Action{getBusAnnouncement, {}, {"pageIndex", "pageSize"}});
    actions.emplace("getLostAndFound", Action{getLostAndFound, {}, {"pageIndex", "pageSize"}});
    actions.emplace("getSystemAnnouncement", Action{getSystemAnnouncement, {}, {"pageIndex", "pageSize"}});
}

} // namespace tansu::demo
