// The demo back end's defence against clients that hold connections without
// finishing their requests (a slow attack, or a phone in a tunnel):
//
// - every request must arrive whole and its answer go out within a time
//   limit; a request still arriving when it runs out is answered "408" with a
//   message and the connection closed, an answer still going out is cut;
// - at most maxConnections connections are served at once; one more evicts
//   the connection that has waited longest for its request to arrive (an
//   answer being written is evicted only when nothing else can be), so a new
//   client always gets a turn, however many slow ones hold connections;
// - each connection has a thread of its own, made when needed, up to the cap
//   and some spare threads that turn away what cannot be served.
//
//   GuardedHttpServer http({.maxConnections = 128, .requestTimeLimit = 10s});
//   http.set_pre_routing_handler(... http.requestArrived(); ...);
//   http.set_logger(... http.answerWritten(); ...);
//   http.guardPort(http.bind_to_any_port("127.0.0.1"));
//
// The library hands its workers a connection without saying which socket it
// is; the guard finds the socket a new connection arrived on (the one of the
// server's port that it does not know yet) and keeps a duplicate of it, which
// it can shut down while the worker waits in a read or a write.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace tansu::demo {

struct ConnectionLimits {
    std::size_t maxConnections{128};
    std::chrono::milliseconds requestTimeLimit{10'000};
};

class GuardedHttpServer : public httplib::Server {
public:
    explicit GuardedHttpServer(ConnectionLimits limits);
    ~GuardedHttpServer() override;

    // Hooks for the request on the calling worker thread: the request has
    // arrived whole and is being answered; its answer has been written and
    // the connection waits for the next request.
    void requestArrived();
    void answerWritten();

    // The port bound: the guard recognises the server's connections by it
    // (and lets the kernel queue more of them than the library asks for).
    void guardPort(int port);

    // Connections being served now, for tests.
    std::size_t openConnections() const;

    struct Guard;

private:
    std::shared_ptr<Guard> m_guard;
};

} // namespace tansu::demo
