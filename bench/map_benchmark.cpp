// Frames per second of the map view at 320 × 245 while it pans over a warm
// tile cache (every tile already decoded in memory), with six pins on it, at
// a whole zoom level (tiles at their own size) and between two levels (tiles
// scaled). The peer draws the same number of tile images straight onto an
// image of the same size, the least any map view must do, so the ratio says
// what the view adds (the pins, the projection, the widget tree).
//
//   map_benchmark [--benchmark_min_time=2]
#include "DemoServer.h"
#include "platform/Application.h"
#include "platform/Paths.h"
#include "platform/RunLoop.h"
#include "platform/ui/MapView.h"
#include "platform/ui/TileCache.h"
#include "platform/ui/ViewPrivate.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using namespace platform::ui;

namespace {

constexpr Coordinate kCentre{38.4643, 106.218};
constexpr int kSteps = 48; // positions on the panning circle

struct Scene {
    std::shared_ptr<MapView> map;
    QImage frame{320, 245, QImage::Format_ARGB32_Premultiplied};
    std::vector<Coordinate> path;

    QWidget* widget() const { return map->impl()->widget; }

    void render() {
        QPainter painter(&frame);
        widget()->render(&painter);
    }

    // A circle of 150 px around the centre, at the given zoom.
    void setPath(double zoom) {
        path.clear();
        const auto centre = tilemath::project(kCentre, zoom);
        for (int i = 0; i < kSteps; ++i) {
            const double angle = 2 * M_PI * i / kSteps;
            path.push_back(tilemath::unproject({centre.x + 150 * std::cos(angle), centre.y + 150 * std::sin(angle)}, zoom));
        }
        map->setRegion({kCentre, {1e-9, 320 / tilemath::worldSize(zoom) * 360}});
    }

    // Draws every position until no tile is missing, so the timed frames find all in memory.
    void warm() {
        auto& cache = TileCache::shared();
        for (int round = 0; round < 20; ++round) {
            const int before = cache.fetchCount();
            for (const auto& c : path) {
                map->setCenterCoordinate(c);
                render();
            }
            platform::runLoopUntil([&] { return cache.fetchesInFlight() == 0; }, 20.0);
            if (cache.fetchCount() == before)
                return;
        }
    }
};

Scene* scene = nullptr;

void panFrames(benchmark::State& state, double zoom) {
    scene->setPath(zoom);
    scene->warm();
    const int fetched = TileCache::shared().fetchCount();
    size_t i = 0;
    for (auto _ : state) {
        scene->map->setCenterCoordinate(scene->path[i++ % scene->path.size()]);
        scene->render();
        benchmark::DoNotOptimize(scene->frame.constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (TileCache::shared().fetchCount() != fetched)
        state.SkipWithError("a tile was fetched while timing: the cache was not warm");
}

// The floor: as many 256-pixel tile images drawn onto a 320 × 245 image as
// the map draws per frame (a 3 × 2 block, offset as panning leaves it).
void peerTileBlit(benchmark::State& state) {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(qRgb(242, 239, 233));
    QImage frame(320, 245, QImage::Format_ARGB32_Premultiplied);
    int i = 0;
    for (auto _ : state) {
        QPainter painter(&frame);
        const int dx = -(i * 7 % 256);
        const int dy = -(i * 5 % 256);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                painter.drawImage(QPointF(dx + x * 256, dy + y * 256), tile);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
        ++i;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto root = std::filesystem::temp_directory_path() / ("tansu-map-bench-" + std::to_string(getpid()));
    platform::setDataRoot(root.string());
    platform::Application app(argc, argv);

    tansu::demo::DemoServerOptions options;
    options.clock = "2026-12-11 08:30:00";
    tansu::demo::DemoServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "map_benchmark: %s\n", server.error().c_str());
        return 1;
    }
    MapView::setTileUrlTemplate(server.baseUrl() + "/tiles/{z}/{x}/{y}.png");

    Scene s;
    s.map = MapView::create({0, 0, 320, 245});
    s.map->impl()->ensureWidget();
    s.widget()->resize(320, 245);
    for (int i = 0; i < 6; ++i) {
        s.map->addAnnotation(std::make_shared<PointAnnotation>(
            PointAnnotation{{kCentre.latitude + 0.002 * (i - 3), kCentre.longitude + 0.003 * (i % 3 - 1)}, "站"}));
    }
    scene = &s;

    benchmark::RegisterBenchmark("MapView/pan_warm_cache/whole_zoom_15", panFrames, 15.0);
    benchmark::RegisterBenchmark("MapView/pan_warm_cache/between_zooms_14.5", panFrames, 14.5);
    benchmark::RegisterBenchmark("Peer/six_tile_images_onto_320x245", peerTileBlit);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    scene = nullptr;
    s.map.reset();
    MapView::setTileUrlTemplate("");
    server.stop();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
