// Time from starting the client to its settled first frame: `tansu
// --screenshot` against the demo back end (in this process), next to a bare
// Qt window of the same size that is started the same way (this program run
// again with --bare-window) and writes its first frame. Both are separate
// processes, so each figure includes loading the program and its libraries.
//
//   startup_benchmark [RUNS]
#include "DemoServer.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int bareWindow(int argc, char** argv, const char* file) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(320, 480);
    window.show();
    QApplication::processEvents();
    return window.grab().save(QString::fromUtf8(file)) ? 0 : 1;
}

// Wall time of one run of the command, in milliseconds; negative on failure.
double timed(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? ms : -1;
}

struct Figures {
    double best{0};
    double median{0};
};

Figures summarise(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 3 && std::string(argv[1]) == "--bare-window")
        return bareWindow(argc, argv, argv[2]);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;

    tansu::demo::DemoServerOptions options;
    options.clock = "2026-12-11 08:30:00";
    tansu::demo::DemoServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "demo back end: %s\n", server.error().c_str());
        return 1;
    }
    const auto dir = std::filesystem::temp_directory_path() / "tansu-startup-benchmark";
    std::filesystem::create_directories(dir);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string client = std::string(TANSU_BIN_DIR) + "/tansu";
    const std::string quiet = " >/dev/null 2>&1";

    std::vector<double> tansu;
    std::vector<double> bare;
    for (int i = 0; i < runs; ++i) {
        // A fresh data folder each time: the first start of a rider, with its user-id request.
        std::filesystem::remove_all(dir / "data");
        const double t = timed(client + " --data-dir " + (dir / "data").string() + " --server " + server.baseUrl() +
                               " --screenshot " + (dir / "tansu.png").string() + quiet);
        const double b = timed(self + " --bare-window " + (dir / "bare.png").string() + quiet);
        if (t < 0 || b < 0) {
            std::fprintf(stderr, "a run failed (tansu %.0f ms, bare window %.0f ms)\n", t, b);
            return 1;
        }
        tansu.push_back(t);
        bare.push_back(b);
    }
    server.stop();
    const Figures t = summarise(tansu);
    const Figures b = summarise(bare);
    std::printf("%-34s %10s %10s\n", "exec to first frame (ms)", "best", "median");
    std::printf("%-34s %10.0f %10.0f\n", "tansu --screenshot (settled)", t.best, t.median);
    std::printf("%-34s %10.0f %10.0f\n", "bare Qt window 320 x 480", b.best, b.median);
    std::printf("%-34s %10.0f %10.0f\n", "the client's own start", t.best - b.best, t.median - b.median);
    return 0;
}
