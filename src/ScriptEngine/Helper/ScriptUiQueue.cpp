/*
 * Hands closures from worker threads to the main thread and blocks each worker until its closure
 * has run there. Each closure travels in a shared Pending, held by both the queue and the waiting
 * worker, so it outlives its removal from the queue. The done flag and the captured error return
 * the outcome to the worker under the same mutex the worker waits with.
 */
#include "Helper/ScriptUiQueue.h"

#include "platform/RunLoop.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace ScriptUiQueue {

namespace {

struct Pending {
    std::function<void()> fn;
    bool done{false};
    std::exception_ptr error;
};

std::mutex g_mutex;
std::condition_variable g_ran;
std::deque<std::shared_ptr<Pending>> g_queue;

} // namespace

void drain() {
    if (!platform::isMainThread())
        return;
    // One at a time: an operation may turn the loop (a nested wait) and so
    // come back here.
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard lock(g_mutex);
            if (g_queue.empty())
                return;
            next = std::move(g_queue.front());
            g_queue.pop_front();
        }
        // An exception thrown on the main thread is stored and rethrown in the waiting worker.
        try {
            next->fn();
        } catch (...) {
            next->error = std::current_exception();
        }
        {
            std::lock_guard lock(g_mutex);
            next->done = true;
        }
        // notify_all, because several workers may wait on the one condition, each for its own done
        // flag.
        g_ran.notify_all();
    }
}

void performVoid(const std::function<void()>& fn) {
    if (platform::isMainThread()) {
        // Queued operations run first, so an operation from the main thread does not overtake
        // those that workers queued before it.
        drain();
        fn();
        return;
    }
    auto pending = std::make_shared<Pending>();
    pending->fn = fn;
    {
        std::lock_guard lock(g_mutex);
        g_queue.push_back(pending);
    }
    platform::performOnMain([] { drain(); });
    std::unique_lock lock(g_mutex);
    g_ran.wait(lock, [&] { return pending->done; });
    if (pending->error)
        std::rethrow_exception(pending->error);
}

int pendingCount() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_queue.size());
}

} // namespace ScriptUiQueue
