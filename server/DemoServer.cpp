/*
 * Runs the demo back end. Impl holds the options, the guarded HTTP server, the database, the
 * transit network, the map tiles, the city clock and a bounded record of received requests.
 * start() fixes the clock, opens the database, loads the network and tiles, registers the routes,
 * may create the real-time service, binds, guards the port and runs the listen loop on a thread of
 * its own. Each request passes the pre-routing hook (arrival mark, delay, injected fault), then
 * its route, then the logger (answer mark, log line). stop() repeats the library's stop until the
 * listen thread reports that it has ended.
 */
#include "DemoServer.h"

#include "Actions.h"
#include "ConnectionGuard.h"
#include "Database.h"
#include "MapService.h"
#include "MapTiles.h"
#include "RateLimiter.h"
#include "RealtimeDemoIds.h"
#include "RealtimeService.h"
#include "ScriptService.h"
#include "ServerClock.h"
#include "ServiceDescription.h"
#include "SoapEnvelope.h"
#include "Transit.h"

#include <httplib.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#ifndef TANSU_DEMO_DATA_DIR
// A relative path, so it is resolved against the working directory when the build does not define
// its own.
#define TANSU_DEMO_DATA_DIR "server/data"
#endif

namespace tansu::demo {

std::string defaultDataDir() {
    return TANSU_DEMO_DATA_DIR;
}

struct DemoServer::Impl {
    // The guard's limit is the request limit plus the injected delay, with a negative delay
    // counted as zero, so the delay alone never uses up a request's time: a limit of 10000 ms with
    // a delay of 2000 ms gives 12000 ms.
    explicit Impl(DemoServerOptions given)
        : options(std::move(given)),
          http(ConnectionLimits{options.maxConnections,
                                std::chrono::milliseconds(options.requestTimeLimitMs + std::max(0, options.delayMs))}) {}

    // Members are initialised in declaration order, so options must come before http for http's
    // initialiser to read it.
    DemoServerOptions options;
    GuardedHttpServer http;
    RateLimiter rates;
    std::thread thread;
    Database db;
    Transit transit;
    MapTiles tiles;
    ServerClock clock;
    // Stays -1 until start() binds; after that it holds the bound port, which the library chooses
    // when options.port is 0.
    int port{-1};
    std::string error;
    // Counts every POST to a SOAP route, including ones whose envelope cannot be parsed or names
    // an unknown action.
    std::atomic<std::size_t> soapRequests{0};
    mutable std::mutex receivedMutex;
    // Holds the 1000 most recent requests, oldest first, under receivedMutex; the mutex is mutable
    // so that const readers can lock it.
    std::deque<ReceivedRequest> received;
    std::mutex faultMutex;
    // Seeded once in the constructor; worker threads draw from it under faultMutex.
    std::mt19937 faultEngine;
    std::mutex logMutex;
    std::mutex stopMutex;
    // running is set before the listen thread starts and cleared when listen_after_bind() returns;
    // stop() and wait() wait on this for it to clear.
    std::condition_variable stopped;
    bool running{false};
    bool started{false};
    // Null unless a real-time feed is configured; ServiceContext receives the raw pointer,
    // possibly null.
    std::unique_ptr<realtime::RealtimeService> realtime;

    ServiceContext context(const httplib::Request& request) {
        std::string host = request.get_header_value("Host");
        if (host.empty())
            host = options.bindAddress + ":" + std::to_string(port);
        return ServiceContext{db,    transit, clock, options.dataDir, "http://" + host, request.remote_addr,
                              &rates, realtime.get()};
    }

    // Records the request, parses the envelope, finds the handler, checks that the SOAPAction
    // header agrees, runs the handler and writes the answer; every failure on the way becomes a
    // SOAP fault.
    void handleSoap(const ActionTable& actions, const httplib::Request& request,
                    httplib::Response& response) {
        ++soapRequests;
        // The record starts with the path, the SOAPAction header and the body; the action and
        // parameters are filled in only once parsing succeeds.
        ReceivedRequest received{request.path, request.get_header_value("SOAPAction"), "", {}, request.body};
        SoapRequest soap;
        try {
            soap = parseSoapRequest(request.body);
        } catch (const SoapFault& fault) {
            // An envelope that cannot be parsed is still recorded, with an empty action.
            remember(std::move(received));
            answerFault(response, fault);
            return;
        }
        received.action = soap.action;
        received.parameters = soap.parameters;
        remember(std::move(received));
        // Set before dispatch so that the logger can name the action even when the handler faults.
        response.set_header("X-Tansu-Action", soap.action);
        try {
            auto handler = actions.find(soap.action);
            if (handler == actions.end())
                throw SoapFault(SoapFault::Side::Client, "unknown action: " + soap.action);
            // This check comes after the lookup, so an unknown action is reported as such whatever
            // the header says.
            if (!soapActionAgrees(request.get_header_value("SOAPAction"), soap.action))
                throw SoapFault(SoapFault::Side::Client,
                                "the SOAPAction header does not name the action " + soap.action);
            ServiceContext ctx = context(request);
            Answer answer = handler->second(ctx, soap);
            // The answer uses the namespace the request gave its action, or kServiceNamespace when
            // it gave none.
            std::string ns =
                soap.actionNamespace.empty() ? std::string(kServiceNamespace) : soap.actionNamespace;
            response.set_content(writeSoapAnswer(soap.action, ns, answer), "text/xml; charset=utf-8");
        } catch (const SoapFault& fault) {
            answerFault(response, fault);
        } catch (const std::exception& e) {
            // The client sees only "internal error"; the exception's text goes to stderr together
            // with the action name.
            logAlways("tansu-demo-server: error in " + soap.action + ": " + e.what());
            answerFault(response, SoapFault(SoapFault::Side::Server, "internal error"));
        }
    }

    static void answerFault(httplib::Response& response, const SoapFault& fault) {
        // SOAP 1.1 over HTTP sends every fault, client or server side, with status 500.
        response.status = 500;
        response.set_content(writeSoapFault(fault.side(), fault.what()), "text/xml; charset=utf-8");
    }

    void remember(ReceivedRequest request) {
        std::lock_guard guard(receivedMutex);
        received.push_back(std::move(request));
        // Once more than 1000 are held, the oldest is dropped, so the deque never exceeds 1000.
        if (received.size() > 1000)
            received.pop_front();
    }

    // Internal errors are faults of the server itself: they are reported even when requests are not logged.
    void logAlways(const std::string& line) {
        // Serialises lines from concurrent worker threads so that they do not interleave; the
        // flush makes each line appear at once.
        std::lock_guard guard(logMutex);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }

    void routes();
};

namespace {

// When the request on this worker thread arrived: the routing hook and the
// logger of one request run on the same thread.
thread_local std::chrono::steady_clock::time_point requestStarted;

// The title is inserted without escaping; the only titles passed are literal constants in
// routes().
std::string probePage(const char* title, const ActionTable& actions) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>";
    html += title;
    html += "</title></head><body><h1>";
    html += title;
    html += "</h1><p>SOAP 1.1, namespace ";
    html += kServiceNamespace;
    html += "</p><ul>";
    for (const auto& [name, handler] : actions)
        html += "<li>" + name + "</li>";
    return html + "</ul></body></html>";
}

// "?WSDL", as tools ask for it, in any case.
bool asksForDescription(const httplib::Request& request) {
    // Matches a query parameter named wsdl in any letter case and without a value: "?WSDL" and
    // "?wsdl" match, "?wsdl=1" does not. Only the request's character is lowered, since the
    // literal is already lower case.
    return std::any_of(request.params.begin(), request.params.end(), [](const auto& param) {
        return param.second.empty() && param.first.size() == 4 &&
               std::equal(param.first.begin(), param.first.end(), "wsdl",
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    });
}

// The real time of a log line, whatever the city's clock says: "2026-12-13T09:41:07.250Z".
std::string logTime() {
    const auto now = std::chrono::system_clock::now();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // gmtime_r gives UTC; tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1
    // below.
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

// The path of a GET with its query, as the client asked: a search is known by
// its query. The library keeps the parameters, not the text: they come back in
// the order of their names. A POST's parameters are its form (passwords among
// them) and stay out of the log.
std::string requestTarget(const httplib::Request& request) {
    // Other methods log only the path, so form values never reach the log.
    if (request.params.empty() || (request.method != "GET" && request.method != "HEAD"))
        return request.path;
    std::string target = request.path + "?";
    bool first = true;
    // params is ordered by name, so "?q=x&page=2" is logged as "?page=2&q=x"; names and values are
    // percent-encoded, and a name with no value is written bare.
    for (const auto& [key, value] : request.params) {
        if (!first)
            target += '&';
        first = false;
        target += httplib::detail::encode_query_param(key);
        if (!value.empty())
            target += "=" + httplib::detail::encode_query_param(value);
    }
    return target;
}

// Reads the whole file in binary; returns false only when the file cannot be opened.
bool readFile(const std::filesystem::path& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

// A printable sheet of the QR codes in the data folder, as posted at stations and in shops.
std::string qrCodePage(ServiceContext& context) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>二维码</title></head><body>"
                       "<h1>站牌和商家二维码</h1>";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code form turns a missing or unreadable folder into an empty list instead of an
    // exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(context.dataDir) / "qrcodes", ec))
        files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the sheet in the same order on every run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string code = file.stem().string();
        // A file's stem is looked up both as a station's QR code and as a shop's code; the first
        // row found becomes the caption, and with no row the code itself is shown.
        auto rows = context.db.query("SELECT name || '（站点 ' || code || '）' FROM station WHERE qrcode = ? "
                                     "UNION ALL SELECT name || '（商家）' FROM shop WHERE extr_code = ?",
                                     {code, code});
        html += "<figure style=\"display:inline-block;margin:12px\"><img src=\"/qrcodes/" +
                htmlEscape(file.filename().string()) + "\"><figcaption>" +
                htmlEscape(rows.empty() ? code : rows[0][0]) + "<br>" + htmlEscape(code) +
                "</figcaption></figure>";
    }
    return html + "</body></html>";
}

// The library tells only that it could not bind: bind once more to learn why.
std::string whyBindFails(const std::string& address, int port) {
    // Resolves the address with the hints of a passive listening socket and tries each result. An
    // address that binds leads on to the next, and the first failure ends the search with its
    // reason. If every address binds, the generic reason is returned.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (int failed = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found); failed != 0)
        return std::string("the address cannot be resolved (") + ::gai_strerror(failed) + ")";
    std::string reason = "the address cannot be bound";
    for (addrinfo* at = found; at != nullptr; at = at->ai_next) {
        int fd = ::socket(at->ai_family, at->ai_socktype, at->ai_protocol);
        if (fd < 0) {
            // A socket that cannot be created is noted, and the next address is still tried.
            reason = std::strerror(errno);
            continue;
        }
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const bool bound = ::bind(fd, at->ai_addr, at->ai_addrlen) == 0;
        // errno is saved before close(), which may overwrite it.
        const int error = errno;
        ::close(fd);
        if (bound)
            continue;
        reason = error == EADDRINUSE ? "the port is in use by another program (" + std::string(std::strerror(error)) + ")"
                                     : std::strerror(error);
        break;
    }
    ::freeaddrinfo(found);
    return reason;
}

} // namespace

void DemoServer::Impl::routes() {
    // Each handler keeps a reference to the action table it was given, not a copy.
    auto soapRoute = [this](const ActionTable& actions) {
        return [this, &actions](const httplib::Request& request, httplib::Response& response) {
            handleSoap(actions, request, response);
        };
    };
    // A GET of a service is the client's probe; with "?WSDL" it asks for the description.
    auto probe = [this](const char* title, const ActionTable& actions) {
        // The probe page is built once, at registration, not once per request.
        std::string page = probePage(title, actions);
        return [this, page, &actions](const httplib::Request& request, httplib::Response& response) {
            if (!asksForDescription(request)) {
                response.set_content(page, "text/html; charset=utf-8");
                return;
            }
            // The service name is the path without its leading slash and extension:
            // "/service.asmx" gives "service", "/TrafficService.asmx" gives "TrafficService".
            std::string name = request.path.substr(1, request.path.rfind('.') - 1);
            response.set_content(describeService(name, actions, context(request).baseUrl + request.path,
                                                 kServiceNamespace),
                                 "text/xml; charset=utf-8");
        };
    };
    // The Endpoints option selects which back-end endpoints exist; the interaction service and the
    // routes below are always registered.
    if (options.endpoints != Endpoints::BackupOnly) {
        http.Post("/service.asmx", soapRoute(backEndActions()));
        http.Get("/service.asmx", probe("Tansu 公交服务（主服务器）", backEndActions()));
    }
    if (options.endpoints != Endpoints::OfficialOnly) {
        http.Post("/TrafficService.asmx", soapRoute(backEndActions()));
        http.Get("/TrafficService.asmx", probe("Tansu 公交服务（备用服务器）", backEndActions()));
    }
    http.Post("/InteractService.asmx", soapRoute(interactionActions()));
    http.Get("/InteractService.asmx", probe("Tansu 互动服务", interactionActions()));

    http.Post("/OnlineMethod/Default.aspx",
              [this](const httplib::Request& request, httplib::Response& response) {
                  // Repeated form fields keep their first value, since emplace does not overwrite.
                  std::map<std::string, std::string> form;
                  for (const auto& [key, value] : request.params)
                      form.emplace(key, value);
                  // A missing functionID becomes an empty entry in form, and since braced
                  // initialisers run left to right, the recorded copy already contains it.
                  remember(ReceivedRequest{request.path, "", form["functionID"], form, request.body});
                  ServiceContext ctx = context(request);
                  try {
                      response.set_header("X-Tansu-Action", "script:" + form["functionID"]);
                      response.set_content(runScriptFunction(ctx, form), "text/plain; charset=utf-8");
                  } catch (const std::exception& e) {
                      logAlways(std::string("tansu-demo-server: error in the script service: ") + e.what());
                      response.status = 500;
                      response.set_content("服务器内部错误", "text/plain; charset=utf-8");
                  }
              });
    http.Get("/maps", [this](const httplib::Request& request, httplib::Response& response) {
        ServiceContext ctx = context(request);
        response.set_content(mapPageHtml(ctx, request.get_param_value("q")), "text/html; charset=utf-8");
    });
    http.Get("/place/search", [this](const httplib::Request& request, httplib::Response& response) {
        ServiceContext ctx = context(request);
        // page stays 0 when the parameter is missing or does not start with a number; "3x" reads
        // as 3.
        int page = 0;
        try {
            page = std::stoi(request.get_param_value("page"));
        } catch (const std::exception&) {
        }
        response.set_content(
            placeSearchJson(ctx, request.get_param_value("city"), request.get_param_value("keyword"), page),
            "application/json; charset=utf-8");
    });
    // Web maps fetch the geocoder and the tiles from pages of other origins
    // (canvas and WebGL maps ask for tiles in CORS mode): anyone may read them.
    auto geocoder = [this](GeocodeAnswer (*answer)(ServiceContext&, const std::map<std::string, std::string>&)) {
        return [this, answer](const httplib::Request& request, httplib::Response& response) {
            ServiceContext ctx = context(request);
            std::map<std::string, std::string> parameters;
            for (const auto& [key, value] : request.params)
                parameters.emplace(key, value);
            // The geocoder decides the status as well as the JSON body.
            auto answered = answer(ctx, parameters);
            response.status = answered.status;
            response.set_header("Access-Control-Allow-Origin", "*");
            response.set_content(answered.json, "application/json; charset=utf-8");
        };
    };
    http.Get("/search", geocoder(geocodeSearch));
    http.Get("/reverse", geocoder(reverseGeocode));
    // Browser preflights for the CORS routes get 204 with the allowed methods, which may be cached
    // for 86400 s, one day.
    http.Options(R"(/(search|reverse|tiles/.*))", [](const httplib::Request&, httplib::Response& response) {
        response.status = 204;
        response.set_header("Access-Control-Allow-Origin", "*");
        response.set_header("Access-Control-Allow-Methods", "GET, OPTIONS");
        response.set_header("Access-Control-Max-Age", "86400");
    });
    // The pattern limits zoom to two digits and x and y to seven, so std::stoi cannot overflow.
    http.Get(R"(/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png)",
             [this](const httplib::Request& request, httplib::Response& response) {
                 response.set_header("Access-Control-Allow-Origin", "*");
                 auto png = tiles.tile(std::stoi(request.matches[1].str()), std::stoi(request.matches[2].str()),
                                       std::stoi(request.matches[3].str()));
                 // No tile for these coordinates gives an empty answer and a 404.
                 if (!png) {
                     response.status = 404;
                     return;
                 }
                 response.set_header("Cache-Control", "max-age=86400");
                 response.set_content(*png, "image/png");
             });
    http.Get("/qrcodes", [this](const httplib::Request& request, httplib::Response& response) {
        ServiceContext ctx = context(request);
        response.set_content(qrCodePage(ctx), "text/html; charset=utf-8");
    });
    // A file name must start with a letter, digit or underscore and contain no slash, so it can be
    // neither "." nor ".." and stays inside one of the three folders.
    http.Get(R"(/(icons|pics|qrcodes)/([A-Za-z0-9_][A-Za-z0-9_.\-]*))",
             [this](const httplib::Request& request, httplib::Response& response) {
                 std::string content;
                 auto path = std::filesystem::path(options.dataDir) / request.matches[1].str() /
                             request.matches[2].str();
                 if (!readFile(path, content)) {
                     response.status = 404;
                     return;
                 }
                 // Only ".png" files get an image type; every other file is sent as bytes.
                 response.set_content(content,
                                      path.extension() == ".png" ? "image/png" : "application/octet-stream");
             });

    // Runs before routing on the worker thread: it marks the arrival for the guard, records the
    // start time for the logger, sleeps the injected delay and may inject a fault.
    http.set_pre_routing_handler([this](const httplib::Request&, httplib::Response& response) {
        http.requestArrived();
        requestStarted = std::chrono::steady_clock::now();
        if (options.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
        if (options.failRate <= 0)
            return httplib::Server::HandlerResponse::Unhandled;
        bool fail = false;
        {
            std::lock_guard guard(faultMutex);
            // The rate is capped at 1; a rate of 0.25 fails about one request in four. For a given
            // seed the draws repeat, though which requests get them depends on thread order.
            fail = std::bernoulli_distribution(std::min(1.0, options.failRate))(faultEngine);
        }
        if (!fail)
            return httplib::Server::HandlerResponse::Unhandled;
        response.status = 503;
        response.set_header("X-Tansu-Action", "injected-fault");
        response.set_content(writeSoapFault(SoapFault::Side::Server, "服务器忙，请稍后再试"),
                             "text/xml; charset=utf-8");
        // Handled skips routing, so the 503 fault goes out in place of the route's answer.
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // Marks the answer as written before any early return, so the guard hears of every answer
        // whether or not it is logged.
        http.answerWritten();
        std::string action = response.get_header_value("X-Tansu-Action");
        // Under --quiet the server's own errors are still worth a line; faults it was told to inject are not.
        if (!options.logRequests && (!options.logErrors || response.status < 500 || action == "injected-fault"))
            return;
        char took[32];
        // Measured from the pre-routing hook, so the time includes the injected delay.
        std::snprintf(
            took, sizeof took, " %.1fms",
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requestStarted)
                .count());
        logAlways(logTime() + " " + request.remote_addr + " " + request.method + " " + requestTarget(request) +
                  (action.empty() ? "" : " " + action) + " " + std::to_string(response.status) + " " +
                  std::to_string(response.body.size()) + "B" + took);
    });
    // The body limit is four times the largest envelope; larger bodies are answered 413 by the
    // library.
    http.set_payload_max_length(kMaxEnvelopeBytes * 4);
    // Headers and body go out in separate writes; without this, Nagle's
    // algorithm and the peer's delayed acknowledgement add 40 ms to each answer.
    http.set_tcp_nodelay(true);
    // A position screen asks every 30 s and a rider opens several screens: keep a
    // connection for more than the library's default of five requests.
    http.set_keep_alive_max_count(100);
    // A kept-alive connection that sends nothing more is closed after the read time-out.
    http.set_keep_alive_timeout(std::max(1, options.readTimeoutMs / 1000));
    // The keep-alive limit above is in whole seconds and at least 1: a read time-out of 2500 ms
    // gives 2 s, one of 500 ms gives 1 s.
    http.set_read_timeout(std::chrono::milliseconds(options.readTimeoutMs));
    http.set_write_timeout(std::chrono::milliseconds(options.writeTimeoutMs));
    // Limits of requests per minute for the feedback and registration actions, applied through the
    // RateLimiter that ServiceContext carries.
    rates.limit("feedback", options.feedbackPerMinute, std::chrono::minutes(1));
    rates.limit("registration", options.registrationsPerMinute, std::chrono::minutes(1));
    // Errors the library answers itself (a body too large, a malformed
    // request) carry a message; answers with a body of their own keep it.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                   httplib::Response& response) {
        // A response that already has a body is left unchanged; only bare error statuses get a
        // message.
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        std::string message;
        switch (response.status) {
        case 400: message = "请求格式不正确。"; break;
        case 404: message = "没有这个地址。"; break;
        case 413: message = "请求太大，服务器不予处理。"; break;
        default: message = "服务器无法处理这个请求（" + std::to_string(response.status) + "）。"; break;
        }
        response.set_content(message, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
}

DemoServer::DemoServer(DemoServerOptions options) : m(std::make_unique<Impl>(std::move(options))) {
    // A fixed seed makes the sequence of injected faults reproducible from run to run.
    m->faultEngine.seed(m->options.seed);
}

DemoServer::~DemoServer() {
    // stop() returns at once when the server was never started or has already stopped.
    stop();
}

bool DemoServer::start() {
    static std::once_flag xmlInit;
    // libxml2 must be initialised once per process before threads parse; call_once ensures this
    // across several servers.
    std::call_once(xmlInit, [] { xmlInitParser(); });
    // One server object serves once: its database and routes are made for that run.
    if (m->started) {
        m->error = "already started";
        return false;
    }
    // Set before any check, so a failed start cannot be retried on the same object either.
    m->started = true;
    if (!m->options.clock.empty()) {
        auto fixed = parseCityTime(m->options.clock);
        if (!fixed) {
            m->error = "the clock must read yyyy-MM-dd HH:mm:ss: " + m->options.clock;
            return false;
        }
        m->clock.fix(*fixed);
    }
    if (!m->db.open(m->options.databaseFile, m->options.dataDir, m->error))
        return false;
    try {
        m->transit.load(m->db);
        m->tiles.load(m->db, m->transit);
    } catch (const std::exception& e) {
        m->error = std::string("cannot load the line network: ") + e.what();
        return false;
    }
    // Routes are registered only after the network and tiles load, and before binding, so no
    // request can reach an unloaded service.
    m->routes();
    if (!m->options.realtimePositions.empty() || !m->options.realtimeUpdates.empty() ||
        !m->options.realtimeAlerts.empty()) {
        realtime::RealtimeOptions feeds;
        feeds.positions = m->options.realtimePositions;
        feeds.updates = m->options.realtimeUpdates;
        feeds.alerts = m->options.realtimeAlerts;
        // The poll interval is at least 100 ms.
        feeds.interval = std::chrono::milliseconds(std::max(100, m->options.realtimeIntervalMs));
        m->realtime = std::make_unique<realtime::RealtimeService>(
            feeds, m->transit, realtime::demoRealtimeIds(m->transit),
            [this] { return m->clock.nowMillis() / 1000; }, [this](const std::string& line) { m->logAlways(line); });
    }
    // Port 0 asks the library for any free port and returns it; a fixed port returns only whether
    // the bind succeeded.
    if (m->options.port == 0) {
        m->port = m->http.bind_to_any_port(m->options.bindAddress);
    } else {
        m->port = m->http.bind_to_port(m->options.bindAddress, m->options.port) ? m->options.port : -1;
    }
    if (m->port <= 0) {
        // whyBindFails() binds the address once more to learn the reason the library does not
        // report.
        m->error = "cannot listen on " + m->options.bindAddress + ":" + std::to_string(m->options.port) + ": " +
                   whyBindFails(m->options.bindAddress, m->options.port);
        return false;
    }
    // Guarded after binding, so the port is known, and before the listen loop accepts anything.
    m->http.guardPort(m->port);
    if (m->realtime)
        m->realtime->start();
    {
        std::lock_guard guard(m->stopMutex);
        // Set before the thread starts, so a wait() or stop() called at once does not see the
        // server as already ended.
        m->running = true;
    }
    m->thread = std::thread([this] {
        m->http.listen_after_bind();
        std::lock_guard guard(m->stopMutex);
        m->running = false;
        m->stopped.notify_all();
    });
    // Answer only once the server accepts, so a caller may connect at once.
    for (int i = 0; i < 500 && !m->http.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

void DemoServer::stop() {
    // The real-time service is stopped first, even when the listen thread was never started.
    if (m->realtime)
        m->realtime->stop();
    if (!m->thread.joinable())
        return;
    // listen_after_bind() may not have started its loop yet; stop until it has ended.
    while (true) {
        // A stop() issued before the listen loop begins could be missed, so it is repeated every
        // 20 ms until the thread clears running.
        m->http.stop();
        std::unique_lock lock(m->stopMutex);
        if (m->stopped.wait_for(lock, std::chrono::milliseconds(20), [this] { return !m->running; }))
            break;
    }
    m->thread.join();
}

void DemoServer::wait() {
    // Returns at once when the listen loop has ended or was never started, since running is then
    // false.
    std::unique_lock lock(m->stopMutex);
    m->stopped.wait(lock, [this] { return !m->running; });
}

bool DemoServer::isRunning() const {
    // Reports the library's own state, not the running flag that stop() and wait() use.
    return m->http.is_running();
}
int DemoServer::port() const {
    return m->port;
}
std::string DemoServer::baseUrl() const {
    // Built from the bind address, unlike the per-request base URL, which prefers the Host header.
    return "http://" + m->options.bindAddress + ":" + std::to_string(m->port);
}
const std::string& DemoServer::error() const {
    return m->error;
}

bool DemoServer::setClock(const std::string& cityTime) {
    // Text that does not parse leaves the clock unchanged and returns false.
    auto fixed = parseCityTime(cityTime);
    if (!fixed)
        return false;
    m->clock.fix(*fixed);
    return true;
}

void DemoServer::advanceClock(std::chrono::milliseconds by) {
    m->clock.advance(by.count());
}
long long DemoServer::nowMillis() const {
    return m->clock.nowMillis();
}
std::vector<ReceivedRequest> DemoServer::receivedRequests() const {
    std::lock_guard guard(m->receivedMutex);
    // Returns a copy taken under the lock, so callers may read it while workers keep recording.
    return {m->received.begin(), m->received.end()};
}

std::optional<ReceivedRequest> DemoServer::lastRequest(const std::string& action) const {
    std::lock_guard guard(m->receivedMutex);
    // Searches from the newest record; script requests are found by their functionID and
    // unparsable envelopes by an empty action.
    for (auto it = m->received.rbegin(); it != m->received.rend(); ++it) {
        if (it->action == action)
            return *it;
    }
    return std::nullopt;
}

void DemoServer::clearReceivedRequests() {
    std::lock_guard guard(m->receivedMutex);
    m->received.clear();
}

std::size_t DemoServer::soapRequestCount() const {
    return m->soapRequests.load();
}

bool DemoServer::realtimeLive() const {
    // Live only once the real-time service has produced a view of positions; without a configured
    // feed it stays false.
    return m->realtime && m->realtime->view().positions != nullptr;
}

std::size_t DemoServer::openConnections() const {
    return m->http.openConnections();
}

} // namespace tansu::demo
