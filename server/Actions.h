// The actions of the demo back end: one handler per SOAP action, reading the
// request's parameters and answering the records and fields the client reads.
// Handlers answer "999" with a message for the user when they refuse, and
// throw SoapFault when a parameter the action needs is missing.
#pragma once

#include "SoapEnvelope.h"

#include <map>
#include <string>
#include <vector>

namespace tansu::demo {

class Database;
class Transit;
class ServerClock;
class RateLimiter;
namespace realtime {
class RealtimeService;
}

// What a handler may use while it answers one request.
struct ServiceContext {
    Database& db;
    const Transit& transit;
    ServerClock& clock;
    std::string dataDir;
    // "http://host:port" as the client reached this server, for picture addresses.
    std::string baseUrl;
    // Where the request came from, and how often an address may store things.
    std::string clientAddress{};
    RateLimiter* rates{nullptr};
    // The city's realtime feeds, when it follows any.
    const realtime::RealtimeService* realtime{nullptr};
};

using ActionHandler = Answer (*)(ServiceContext&, const SoapRequest&);

// An action as a service offers it: its handler and the parameters clients
// send, from which the service's description (WSDL) is written. A handler
// faults when a required parameter is missing; it reads the optional ones
// when present, or the client sends them for its own reasons.
struct Action {
    ActionHandler handler{nullptr};
    std::vector<std::string> required;
    std::vector<std::string> optional;

    Answer operator()(ServiceContext& context, const SoapRequest& request) const {
        return handler(context, request);
    }
};

using ActionTable = std::map<std::string, Action>;

// The actions of the official and backup endpoints.
const ActionTable& backEndActions();
// The actions of the interaction service.
const ActionTable& interactionActions();

// The day number of the password token: milliseconds since the epoch divided
// by the length of a day, rounded to the nearest whole day.
long long dayNumber(long long epochMillis);

// The password token: MD5 of (MD5 of the password, as hex) followed by the day number.
std::string passwordToken(const std::string& passwordMd5, long long day);

// Shop scripts are text files with placeholders such as ${NAME}; this fills
// them from the shop's record. Answers an empty text for an unknown code.
std::string shopScript(ServiceContext& context, const std::string& extrCode);

} // namespace tansu::demo
