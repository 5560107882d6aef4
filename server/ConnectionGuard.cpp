#include "ConnectionGuard.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tansu::demo {

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTimeoutAnswer = [] {
    const std::string body = "请求超时：请求没有在限定的时间内送达，请重试。";
    return "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}();

} // namespace

struct GuardedHttpServer::Guard {
    struct Entry {
        int fd;          // our duplicate of the connection's socket
        std::string peer; // the client's address and port, as the kernel gives them
        Clock::time_point since; // of the request being read, or of the answer being made
        bool answering{false};
        bool closing{false};
    };

    explicit Guard(ConnectionLimits limits) : limits(limits) {
        watchdog = std::thread([this] { watch(); });
    }

    ~Guard() {
        {
            std::lock_guard lock(mutex);
            ending = true;
        }
        wake.notify_all();
        watchdog.join();
    }

    // Finds the connection just accepted and registers a duplicate of its
    // socket; when the cap is reached, first evicts the one that has waited
    // longest. 0 when the socket cannot be found: the connection is then
    // served without the guard.
    std::uint64_t admitNewest() {
        std::lock_guard lock(mutex);
        const int fd = newestSocket();
        if (fd < 0)
            return 0;
        const std::uint64_t id = ++lastId;
        if (stopping) {
            ::shutdown(fd, SHUT_RDWR);
            open.emplace(id, Entry{fd, peerOf(fd), Clock::now(), false, true});
            return id;
        }
        std::size_t serving = 0;
        for (const auto& [other, entry] : open)
            serving += entry.closing ? 0 : 1;
        if (serving >= limits.maxConnections)
            evictOne();
        open.emplace(id, Entry{fd, peerOf(fd), Clock::now()});
        return id;
    }

    static std::string peerOf(int fd) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return {};
        return std::string(reinterpret_cast<const char*>(&address), length);
    }

    static int localPortOf(int fd) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return -1;
        if (address.ss_family == AF_INET)
            return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
        if (address.ss_family == AF_INET6)
            return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
        return -1;
    }

    // A duplicate of the one connected socket on the server's port that no
    // registered connection has (same client address and port): the one the
    // accepting thread has just taken. -1 when there is not exactly one.
    int newestSocket() {
        const int serverPort = port.load();
        if (serverPort <= 0)
            return -1;
        std::set<int> ours;
        std::set<std::string> known;
        for (const auto& [id, entry] : open) {
            ours.insert(entry.fd);
            known.insert(entry.peer);
        }
        int found = -1;
        DIR* fds = ::opendir("/proc/self/fd");
        if (!fds)
            return -1;
        const int listed = ::dirfd(fds);
        while (dirent* item = ::readdir(fds)) {
            char* end = nullptr;
            const long number = std::strtol(item->d_name, &end, 10);
            if (end == item->d_name || *end != '\0')
                continue;
            const int fd = static_cast<int>(number);
            struct stat info {};
            if (fd == listed || ours.count(fd) || ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
                continue;
            int listening = 0;
            socklen_t size = sizeof listening;
            if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening)
                continue;
            if (localPortOf(fd) != serverPort)
                continue;
            const std::string peer = peerOf(fd);
            if (peer.empty() || known.count(peer))
                continue;
            if (found >= 0) { // two unknown connections: cannot tell which is new
                found = -2;
                break;
            }
            found = fd;
        }
        ::closedir(fds);
        return found >= 0 ? ::dup(found) : -1;
    }

    // Forgets a connection and closes its socket; under the lock, so the
    // watchdog never touches a descriptor that has been reused.
    void release(std::uint64_t id) {
        std::lock_guard lock(mutex);
        auto found = open.find(id);
        if (found == open.end())
            return;
        ::close(found->second.fd);
        open.erase(found);
    }

    void mark(std::uint64_t id, bool answering) {
        std::lock_guard lock(mutex);
        auto found = open.find(id);
        if (found == open.end())
            return;
        found->second.answering = answering;
        found->second.since = Clock::now();
    }

    // Ends every connection: the server stops.
    void closeAll() {
        std::lock_guard lock(mutex);
        stopping = true;
        for (auto& [id, entry] : open) {
            entry.closing = true;
            ::shutdown(entry.fd, SHUT_RDWR);
        }
    }

    std::size_t count() const {
        std::lock_guard lock(mutex);
        return open.size();
    }

    void evictOne() {
        Entry* victim = nullptr;
        for (auto& [id, entry] : open) {
            if (entry.closing)
                continue;
            // A connection waiting for its request goes before an answer being written.
            if (!victim || (victim->answering && !entry.answering) ||
                (victim->answering == entry.answering && entry.since < victim->since))
                victim = &entry;
        }
        if (!victim)
            return;
        victim->closing = true;
        ::shutdown(victim->fd, SHUT_RDWR);
    }

    void watch() {
        std::unique_lock lock(mutex);
        while (!ending) {
            wake.wait_for(lock, std::chrono::milliseconds(50));
            const auto now = Clock::now();
            for (auto& [id, entry] : open) {
                if (entry.closing || now - entry.since < limits.requestTimeLimit)
                    continue;
                entry.closing = true;
                if (!entry.answering)
                    ::send(entry.fd, kTimeoutAnswer.data(), kTimeoutAnswer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                ::shutdown(entry.fd, SHUT_RDWR);
            }
        }
    }

    const ConnectionLimits limits;
    std::atomic<int> port{0};
    int listener{-1};
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::map<std::uint64_t, Entry> open;
    std::uint64_t lastId{0};
    bool stopping{false};
    bool ending{false};
    std::thread watchdog;
};

namespace {

// The connection being served on this worker thread.
thread_local std::uint64_t currentConnection = 0;

// A thread per connection, made when no idle thread is left, up to a bound;
// past it connections wait their turn. Idle threads stay for the next ones.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ConnectionThreads(std::shared_ptr<GuardedHttpServer::Guard> guard, std::size_t maxThreads)
        : m_guard(std::move(guard)), m_maxThreads(maxThreads) {}

    void enqueue(std::function<void()> task) override {
        // Called on the accepting thread right after a connection arrived.
        const std::uint64_t id = m_guard->admitNewest();
        auto guarded = [guard = m_guard, id, task = std::move(task)] {
            currentConnection = id;
            task();
            currentConnection = 0;
            if (id)
                guard->release(id);
        };
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(guarded));
        if (m_tasks.size() > m_idle && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
        else
            m_ready.notify_one();
    }

    void shutdown() override {
        m_guard->closeAll();
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_ready.notify_all();
        for (auto& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    void work() {
        std::unique_lock lock(m_mutex);
        while (true) {
            ++m_idle;
            m_ready.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
            --m_idle;
            if (m_tasks.empty())
                return;
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::shared_ptr<GuardedHttpServer::Guard> m_guard;
    const std::size_t m_maxThreads;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle{0};
    bool m_ending{false};
};

} // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : m_guard(std::make_shared<Guard>(limits)) {
    auto guard = m_guard;
    // Spare threads beyond the cap serve the connections that evict others
    // while those are still ending.
    const std::size_t threads = limits.maxConnections + 32;
    new_task_queue = [guard, threads] { return new ConnectionThreads(guard, threads); };
    set_socket_options([guard](socket_t sock) {
        // Only SO_REUSEADDR, so a restarted server binds at once: the
        // library's default SO_REUSEPORT would let a second server bind the
        // same port and silently take half of the requests.
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        guard->listener = sock;
    });
}

GuardedHttpServer::~GuardedHttpServer() = default;

void GuardedHttpServer::guardPort(int port) {
    m_guard->port = port;
    // The library listens with a queue of five: a burst of connections (an
    // attack, or many riders at once) would have the kernel drop the
    // newcomers' first attempts and keep them waiting for seconds.
    if (m_guard->listener >= 0)
        ::listen(m_guard->listener, SOMAXCONN);
}

void GuardedHttpServer::requestArrived() {
    if (currentConnection)
        m_guard->mark(currentConnection, true);
}

void GuardedHttpServer::answerWritten() {
    if (currentConnection)
        m_guard->mark(currentConnection, false);
}

std::size_t GuardedHttpServer::openConnections() const {
    return m_guard->count();
}

} // namespace tansu::demo
