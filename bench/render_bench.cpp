// How fast the window's drawing code is, on the software renderer and one core:
//  - BM_BusiestLevelFrame: the busiest level screen (thirteen slots, twelve placed letters, the
//    coin store open over the dimmed screen) drawn into 1280 x 1920 pixels, one frame of game
//    clock between frames as in the window. Reports frames per second.
//  - BM_StartupToFirstFrame: what the program does from nothing to its first frame at the
//    window's default 640 x 960: level records, fonts, saved state, the menu, then one frame
//    drawn (the window adds its own display connection on top; --verbose reports that total).

#include <benchmark/benchmark.h>

#ifdef GALDREN_HAVE_SDL  // the drawing code is the window build's
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/session.hpp"
#include "level/level_catalog.hpp"
#include "platform/headless/driver.hpp"
#include "platform/headless/event_sink.hpp"
#include "platform/headless/headless_services.hpp"
#include "platform/sdl/software_canvas.hpp"

namespace {

namespace fs = std::filesystem;

std::string tempDir(const std::string& tag) {
    std::string pattern =
        (fs::temp_directory_path() / ("galdren-bench-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// A whole game on the virtual clock, with every event thrown away.
struct Game {
    explicit Game(int pixelWidth, int pixelHeight, const std::string& levelsDir) {
        docs = tempDir("docs");
        options.mode = app::Mode::Headless;
        options.documentsDir = docs;
        options.pixelWidth = pixelWidth;
        options.pixelHeight = pixelHeight;
        options.levelsDir = levelsDir;
        std::vector<level::RecordError> errors;
        catalog = level::Catalog::load(levelsDir, errors);
        if (!errors.empty()) throw std::runtime_error(errors.front().message());
        sink = std::make_unique<headless::EventSink>(quiet, [] { return 0.0; });
        services = std::make_unique<headless::HeadlessServices>(*sink, 1);
        app::StartupSettings settings;
        settings.documentsDir = docs;
        session = std::make_unique<app::Session>(
            services->services({"Linux", options.model, pixelWidth, pixelHeight}), options,
            settings, [this](engine::Runtime& rt, app::AppGlobals& g) {
                level::registerLevelScenes(rt, g, catalog);
            });
        session->start();
        driver = std::make_unique<headless::Driver>(session->runtime(), *services, *sink,
                                                    session->startup());
    }
    ~Game() {
        driver.reset();
        session.reset();
        std::error_code ec;
        fs::remove_all(docs, ec);
    }
    void run(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) driver->run(line);
    }
    const level::LevelRecord* longest() const {
        const level::LevelRecord* best = nullptr;
        for (const auto& r : catalog.records()) {
            if (!best || r.N() > best->N()) best = &r;
        }
        return best;
    }

    std::string docs;
    app::LaunchOptions options;
    level::Catalog catalog;
    std::ostringstream quiet;
    std::unique_ptr<headless::EventSink> sink;
    std::unique_ptr<headless::HeadlessServices> services;
    std::unique_ptr<app::Session> session;
    std::unique_ptr<headless::Driver> driver;
};

void BM_BusiestLevelFrame(benchmark::State& state) {
    Game game(1280, 1920, std::string(GALDREN_SOURCE_DIR) + "/levels");
    const level::LevelRecord* record = game.longest();
    if (!record || record->N() < 13) {
        state.SkipWithError("no thirteen-letter level record");
        return;
    }
    std::string script = "goto " + record->sceneName() + "\nwait 600\n";
    for (int t = 1; t <= record->N() - 1; ++t)
        script += "press tile" + std::to_string(t) + "\nwait 150\n";
    script += "press CoinS\nwait 600\n";
    game.run(script);

    engine::Runtime& rt = game.session->runtime();
    sdlfront::SoftwareCanvas canvas(1280, 1920, GALDREN_ASSET_DIR, rt.metrics());
    canvas.render(rt.stage(), rt.screen());  // images and texts loaded before the clock starts
    for (auto _ : state) {
        rt.advance(engine::Runtime::kFrameMs);
        canvas.render(rt.stage(), rt.screen());
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(record->sceneName() + ", " + std::to_string(record->N()) +
                   " slots, coin store open");
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupToFirstFrame(benchmark::State& state) {
    const std::string levelsDir = std::string(GALDREN_SOURCE_DIR) + "/levels";
    for (auto _ : state) {
        Game game(640, 960, levelsDir);
        engine::Runtime& rt = game.session->runtime();
        sdlfront::SoftwareCanvas canvas(640, 960, GALDREN_ASSET_DIR, rt.metrics());
        canvas.render(rt.stage(), rt.screen());
        benchmark::DoNotOptimize(canvas.pixel(320, 480));
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

#endif  // GALDREN_HAVE_SDL

BENCHMARK_MAIN();
