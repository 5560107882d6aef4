// The client's entry: the configuration, the application loop, the phone
// window with the root screen, and the screenshot and tour modes used by
// ./run.sh on machines without a display.
//
//   tansu [--data-dir DIR] [--config FILE] [--server URL] [--tour DIR | --screenshot FILE]
#include "Classes/OrvelaAppDelegate.h"
#include "Classes/Tour.h"
#include "Classes/RootViewController.h"
#include "Helper/Common/AppConfig.h"
#include "Helper/WebService/WebURL.h"
#include "platform/Application.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/RunLoop.h"
#include "platform/ui/PhoneWindow.h"

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

// Start-up has settled when a server is chosen, the first tab page shows with
// no fade under way and no request is out (weather, user id, update check).
bool startUpIsQuiet(OrvelaAppDelegate& delegate) {
    auto page = delegate.rootViewController->currentView();
    return !WebURLString().empty() && page && !page->isAnimating() && platform::httpRequestsInFlight() == 0;
}

// Waits until start-up has been quiet for a tenth of a second (an answer
// handled now may start the next request), at most the given time.
void waitForStartUp(OrvelaAppDelegate& delegate, double limitSeconds) {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> quietSince;
    platform::runLoopUntil(
        [&] {
            if (!startUpIsQuiet(delegate)) {
                quietSince.reset();
                return false;
            }
            const auto now = Clock::now();
            if (!quietSince)
                quietSince = now;
            return now - *quietSince >= std::chrono::milliseconds(100);
        },
        limitSeconds);
}

} // namespace

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    AppConfig::load(app.option("--config"), app.option("--server"));

    auto& window = platform::ui::PhoneWindow::instance();
    OrvelaAppDelegate delegate(&window);
    delegate.applicationDidFinishLaunchingWithOptions();
    window.show();

    if (auto dir = app.option("--tour"); !dir.empty()) {
        auto files = Tour(delegate, dir).run();
        for (auto& file : files)
            std::printf("%s\n", file.c_str());
        return files.empty() ? 1 : 0;
    }
    if (auto file = app.option("--screenshot"); !file.empty()) {
        // The first frame once start-up has settled, two seconds at most.
        waitForStartUp(delegate, 2.0);
        if (!window.writeScreenshot(file))
            return 1;
        std::printf("%s\n", file.c_str());
        return 0;
    }
    return app.exec();
}
