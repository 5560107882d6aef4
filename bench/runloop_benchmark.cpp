// Processor time that waiting in the main loop costs: runLoopUntil waits for
// a condition that never comes true, for half a second and for two seconds
// (the screenshot mode's upper bound), and the processor time of the process
// during the wait is printed as a share of the time waited. A loop that
// blocks until an event or a timer costs a fraction of a per cent; one that
// polls costs most of a core.

#include "platform/Application.h"
#include "platform/RunLoop.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // No display is needed: nothing is drawn.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);
    std::printf("%-12s %14s %16s %8s\n", "wait (s)", "waited (ms)", "processor (ms)", "share");
    for (const double seconds : {0.5, 2.0}) {
        const double cpuStart = cpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        platform::runLoopUntil([] { return false; }, seconds);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double cpu = cpuSeconds() - cpuStart;
        std::printf("%-12.1f %14.1f %16.2f %7.2f%%\n", seconds, wall * 1000, cpu * 1000, 100 * cpu / wall);
    }
    return 0;
}
