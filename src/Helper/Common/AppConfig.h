// The configuration values: the two server endpoints, the service namespace,
// the interaction and script services, the web map host, the map access key
// and the code-URL prefix. Read from tansu.conf (INI) in the data folder or
// from --config; the defaults point at the demo back end on loopback, so the
// client runs with no file at all.
//
//   [server]
//   official = http://127.0.0.1:8080/service.asmx
//   backup = http://127.0.0.1:8080/TrafficService.asmx
//   namespace = http://tansu.example.cn/
//   [map]
//   tiles = http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png  ; the map's raster tiles
//   search = http://127.0.0.1:8080/search                ; the geocoder of the place search
//   [limits]
//   answer_bytes = 4194304      ; the longest SOAP answer read
//   picture_bytes = 8388608     ; the largest picture downloaded
#pragma once

#include <cstddef>
#include <string>

struct AppConfig {
    std::string officialUrl{"http://127.0.0.1:8080/service.asmx"};
    std::string backupUrl{"http://127.0.0.1:8080/TrafficService.asmx"};
    std::string serviceNamespace{"http://tansu.example.cn/"}; // ends with "/"
    std::string interactUrl{"http://127.0.0.1:8080/InteractService.asmx"};
    std::string scriptServiceUrl{"http://127.0.0.1:8080/OnlineMethod/Default.aspx"};
    std::string webMapHost{"http://127.0.0.1:8080"};
    std::string mapAccessKey{"5A3B8C9D0E1F2A3B4C5D6E7F8091A2B3C4D5E6F7"}; // 40 upper-case hex
    std::string mapTiles{"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png"};
    std::string mapSearch{"http://127.0.0.1:8080/search"};
    std::string codeUrlPrefix{"http://t.cn/q/"};                          // 14 characters
    // Longer answers fail as requests; a value that is not a positive number is ignored.
    size_t answerBodyLimit{4u << 20};
    size_t pictureBodyLimit{8u << 20};

    // Reads the INI text over the defaults; unknown keys are ignored.
    void readIni(const std::string& text);
    // Points both endpoints and the other services at one server ("http://host:port").
    void useServer(const std::string& baseUrl);

    static AppConfig& shared();
    // Loads --config FILE when given, else tansu.conf in the data folder when
    // present, and hands the size bounds to the HTTP client and the picture cache.
    static void load(const std::string& configFile, const std::string& serverOverride);
};
