// Where the script built-ins reach the outside world: the script service that
// answers the net call, and the web map host whose search page the map
// buttons open. The client fills it from its configuration at start; the
// script runner from --server or --config.
//
//   ScriptHostConfig::set({ .scriptServiceUrl = "http://127.0.0.1:4800/OnlineMethod/Default.aspx",
//                           .webMapHost = "http://maps.example.cn" });
//   platform::openURL(webMapSearchUrl("人民路1号"));
#pragma once

#include <functional>
#include <string>

struct ScriptItem;

struct ScriptHostConfig {
    std::string scriptServiceUrl{"http://127.0.0.1:8080/OnlineMethod/Default.aspx"};
    std::string webMapHost{"http://127.0.0.1:8080"};

    static ScriptHostConfig get();
    static void set(ScriptHostConfig config);
};

// The web map's search page for a postal address: http on the web map host,
// path /maps, query "hl=zh&mrt=loc&q=" and the address percent-escaped as UTF-8.
std::string webMapSearchUrl(const std::string& address);

// What the script host asks of the application above it: adding a shop to
// the rider's favourites (true when the server accepted it) and starting a
// delivered script. Either may be missing: favourites then fail, and a script
// item is run straight through the engine entry.
struct ScriptHostServices {
    std::function<bool(const std::string& scriptCode)> addFavorite;
    std::function<void(const ScriptItem& item)> goScript;

    static ScriptHostServices get();
    static void set(ScriptHostServices services);
};

enum class AddressKind { Web, Mail, Phone, Refused };
// What an address that a script passes may open: http and https go to the
// browser, "mailto:" to the mail handler, "tel:" and "telprompt:" to the
// dialler; every other scheme (file, javascript, custom handlers) is refused.
AddressKind classifyScriptAddress(const std::string& address);
// Hands an allowed address to the system; answers false and opens nothing
// for a refused one.
bool openScriptAddress(const std::string& address);
