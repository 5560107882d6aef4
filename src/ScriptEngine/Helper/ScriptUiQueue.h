// Carries the page operations of scripts over to the UI thread. A script's
// built-ins run on the thread of its run loop: the main thread for a
// delivered script, a worker for the sub of a page button. Every operation
// that touches the page goes through perform(), which runs it on the main
// thread and returns when it has run.
//
// A worker never waits for the main thread's idle loop alone: the main thread
// also runs the queued operations whenever one of its own scripts calls a
// host built-in (drain()), and while it waits on the network (the blocking
// HTTP client turns the loop meanwhile). So a button's sub that needs the UI
// while a delivered script runs on the main thread goes on at the main
// script's next built-in or network wait instead of deadlocking, and the
// window keeps painting while a script waits on the network.
//
//   int tag = ScriptUiQueue::perform([&] { return helper.createPanel(title); });
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace ScriptUiQueue {

// Runs fn on the main thread and waits for it; on the main thread at once,
// after the operations queued before it.
void performVoid(const std::function<void()>& fn);

template <typename Fn> auto perform(Fn&& fn) -> std::invoke_result_t<Fn&> {
    using R = std::invoke_result_t<Fn&>;
    if constexpr (std::is_void_v<R>) {
        performVoid(std::function<void()>(std::forward<Fn>(fn)));
    } else {
        R result{};
        performVoid([&] { result = fn(); });
        return result;
    }
}

// Runs the operations that workers have queued (main thread only; nothing
// elsewhere).
void drain();

// Operations queued and not yet run (tests).
int pendingCount();

} // namespace ScriptUiQueue
