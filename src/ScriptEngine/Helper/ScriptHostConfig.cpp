/*
 * Keeps one process-wide host configuration and one set of host services, both guarded by the same
 * mutex, and checks the addresses that scripts ask the system to open. get() returns a copy, so a
 * caller keeps a consistent snapshot while another thread calls set(). classifyScriptAddress
 * decides by the lowercased scheme, and openScriptAddress passes on only what it does not refuse.
 */
#include "Helper/ScriptHostConfig.h"

#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/SystemUrl.h"

#include <cctype>

#include <mutex>

namespace {
std::mutex g_mutex;
ScriptHostConfig& stored() {
    static ScriptHostConfig config;
    return config;
}
ScriptHostServices& storedServices() {
    static ScriptHostServices services;
    return services;
}
} // namespace

ScriptHostConfig ScriptHostConfig::get() {
    std::lock_guard lock(g_mutex);
    return stored();
}

void ScriptHostConfig::set(ScriptHostConfig config) {
    std::lock_guard lock(g_mutex);
    stored() = std::move(config);
}

std::string webMapSearchUrl(const std::string& address) {
    std::string host = ScriptHostConfig::get().webMapHost;
    // The host may be configured with or without its scheme.
    if (host.rfind("http://", 0) != 0 && host.rfind("https://", 0) != 0)
        host = "http://" + host;
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/maps?hl=zh&mrt=loc&q=" + platform::urlEncode(address);
}

ScriptHostServices ScriptHostServices::get() {
    std::lock_guard lock(g_mutex);
    return storedServices();
}

void ScriptHostServices::set(ScriptHostServices services) {
    std::lock_guard lock(g_mutex);
    storedServices() = std::move(services);
}

AddressKind classifyScriptAddress(const std::string& address) {
    // The scheme is everything before the first colon; an address with no colon, or one that
    // starts with a colon, has no scheme and is refused.
    auto colon = address.find(':');
    if (colon == std::string::npos || colon == 0)
        return AddressKind::Refused;
    std::string scheme;
    for (size_t i = 0; i < colon; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(address[i])));
    if (scheme == "http" || scheme == "https") {
        // A web address needs a host after "//".
        if (address.compare(colon + 1, 2, "//") != 0 || address.size() <= colon + 3)
            return AddressKind::Refused;
        return AddressKind::Web;
    }
    if (scheme == "mailto")
        return AddressKind::Mail;
    if (scheme == "tel" || scheme == "telprompt")
        return AddressKind::Phone;
    return AddressKind::Refused;
}

bool openScriptAddress(const std::string& address) {
    if (classifyScriptAddress(address) == AddressKind::Refused) {
        platform::log("script: refused to open " + address.substr(0, 200));
        return false;
    }
    return platform::openURL(address);
}
