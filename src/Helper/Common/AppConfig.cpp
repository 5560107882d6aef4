/*
 * Holds one process-wide AppConfig whose defaults are overwritten first by INI text and then, when
 * given, by a single server base URL. load reads the file, applies the override, then passes the
 * two size limits on to the HTTP client and the picture cache. Settings are plain strings or byte
 * counts. A limit value that fails its check leaves the earlier value in place.
 */
#include "Helper/Common/AppConfig.h"

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/PictureCache.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Strips spaces, tabs and line ends at both ends: "  a = b \r" becomes "a = b", and an all-blank
// line becomes empty.
std::string trim(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// A positive byte count, or none for anything else ("4MB", "-1", "0").
std::optional<size_t> byteCount(const std::string& text) {
    // At most 15 digits keeps stoull inside its range, since 999999999999999 is far below the
    // largest unsigned long long; a sign, space or unit suffix fails the digit check.
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    size_t value = std::stoull(text);
    if (value == 0)
        return std::nullopt;
    return value;
}

} // namespace

void AppConfig::readIni(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // Keys are matched as "section.key", so "tiles" under "[map]" is "map.tiles". A key before
        // any section header becomes ".tiles" and matches nothing. A later line for the same key
        // overrides an earlier one.
        std::string key = section + "." + trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        if (key == "server.official")
            officialUrl = value;
        else if (key == "server.backup")
            backupUrl = value;
        else if (key == "server.namespace")
            serviceNamespace = value.empty() || value.back() == '/' ? value : value + "/";
        else if (key == "server.interact")
            interactUrl = value;
        else if (key == "server.script")
            scriptServiceUrl = value;
        else if (key == "server.webmap")
            webMapHost = value;
        else if (key == "map.key")
            mapAccessKey = value;
        else if (key == "map.tiles")
            mapTiles = value;
        else if (key == "map.search")
            mapSearch = value;
        else if (key == "code.url_prefix")
            codeUrlPrefix = value;
        else if (key == "limits.answer_bytes")
            answerBodyLimit = byteCount(value).value_or(answerBodyLimit);
        else if (key == "limits.picture_bytes")
            pictureBodyLimit = byteCount(value).value_or(pictureBodyLimit);
    }
}

void AppConfig::useServer(const std::string& baseUrl) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    officialUrl = base + "/service.asmx";
    backupUrl = base + "/TrafficService.asmx";
    interactUrl = base + "/InteractService.asmx";
    scriptServiceUrl = base + "/OnlineMethod/Default.aspx";
    webMapHost = base;
    mapTiles = base + "/tiles/{z}/{x}/{y}.png";
    mapSearch = base + "/search";
}

AppConfig& AppConfig::shared() {
    // A function-local static, built on the first call and shared by every caller.
    static AppConfig config;
    return config;
}

void AppConfig::load(const std::string& configFile, const std::string& serverOverride) {
    // An empty configFile means the default file in the data folder, and its absence is silent. A
    // named file that cannot be opened is logged, and the defaults stay.
    std::string path = configFile.empty() ? platform::dataRoot() + "/tansu.conf" : configFile;
    std::ifstream in(path);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        shared().readIni(text.str());
    } else if (!configFile.empty()) {
        platform::logf("cannot read configuration {}", configFile);
    }
    // The override is applied after the file, so its server addresses win over any read from the
    // file.
    if (!serverOverride.empty())
        shared().useServer(serverOverride);
    platform::setHttpDefaultBodyLimit(shared().answerBodyLimit);
    platform::setPictureBodyLimit(shared().pictureBodyLimit);
}
