// How fast the window's drawing code is, on the software renderer and one core, each figure
// against what the renderer itself cannot go below:
//  - BM_CopyReference: the reference, the floor of a frame that shows a full-screen picture: one
//    opaque copy of a texture over the whole 1280 x 1920 surface, then the present, without a
//    clear (the game does not clear under an opaque background either).
//  - BM_BusiestLevelFrame: the busiest level screen (thirteen slots, twelve placed letters, the
//    coin store open over the dimmed screen) drawn whole into 1280 x 1920 pixels, one frame of
//    game clock between frames as in the window; the part beneath the dimming is kept as one
//    picture, as the window keeps it. BM_BusiestLevelFrameEveryLayer draws every part again in
//    every frame (what a frame costs while something beneath the dimming moves). Both report
//    frames per second, and x_reference: their median frame over the reference's median, the two
//    timed in turns in the same run so that a busy machine slows both alike.
//  - BM_WindowBusiestFrame: the same screen in the real window (only with a display: run it
//    under xvfb-run), while a held finger slides on and off the store's close button so that
//    every frame changes. Reports the CPU time of the game's thread for the window's whole turn
//    (events, game, drawing, and the present's own work: handing the frame to the X server, not
//    the server's copy of it), x_offscreen: its median over the median of the same frame drawn
//    offscreen, timed in turns, and window_wall_ms: the turn's real time, which includes the
//    present's wait for the server to have taken the frame.
//  - BM_StartupToFirstFrame: what the program does from nothing to its first frame at the
//    window's default 640 x 960: level records, fonts, saved state, the menu, then one frame
//    drawn (the window adds its own display connection on top; --verbose reports that total).
//
// `galdren_bench --first-frame-reference WxH` is the window's reference: a trivial SDL program
// (a window, the software renderer, one clear and present) that prints "first frame N ms after
// start" as `galdren-quiz --verbose` does, for the same display.

#include <benchmark/benchmark.h>

#ifdef GALDREN_HAVE_SDL  // the drawing code is the window build's
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "app/folder_lock.hpp"
#include "bench_game.hpp"
#include "platform/sdl/game_window.hpp"
#include "platform/sdl/sdl_library.hpp"
#include "platform/sdl/software_canvas.hpp"

namespace {

namespace fs = std::filesystem;
using bench_support::Game;
using bench_support::tempDir;

constexpr int kWidth = 1280, kHeight = 1920;

// The least a frame of these pixels can cost on this renderer: one opaque copy of a texture as
// large as the surface, present.
class Reference {
  public:
    Reference() {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) throw std::runtime_error(SDL_GetError());
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     kWidth, kHeight);
        std::vector<Uint32> pixels(static_cast<size_t>(kWidth) * kHeight);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | (i * 2654435761u >> 8);
        SDL_UpdateTexture(texture_, nullptr, pixels.data(), kWidth * 4);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    ~Reference() {
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void frame() {
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        SDL_RenderFlush(renderer_);
    }

  private:
    sdlfront::SdlLibrary library_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

double msOf(const std::function<void()>& fn) {
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The frame and the reference timed in turns, so that both see the same machine.
void compareWithReference(benchmark::State& state, const std::function<void()>& frame) {
    Reference reference;
    reference.frame();
    std::vector<double> mine, theirs;
    for (int i = 0; i < 101; ++i) {
        mine.push_back(msOf(frame));
        theirs.push_back(msOf([&] { reference.frame(); }));
    }
    const double m = median(mine), r = median(theirs);
    state.counters["frame_ms"] = m;
    state.counters["reference_ms"] = r;
    state.counters["x_reference"] = m / r;
}

void BM_CopyReference(benchmark::State& state) {
    Reference reference;
    for (auto _ : state) reference.frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyReference)->Unit(benchmark::kMillisecond)->UseRealTime();

void busiestLevelFrame(benchmark::State& state, bool keepLayer) {
    Game game(kWidth, kHeight, std::string(GALDREN_SOURCE_DIR) + "/levels");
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
    sdlfront::SoftwareCanvas canvas(kWidth, kHeight, GALDREN_ASSET_DIR, rt.metrics());
    canvas.renderer().setLayerCaching(keepLayer);
    auto frame = [&] {
        rt.advance(engine::Runtime::kFrameMs);
        canvas.render(rt.stage(), rt.screen());
    };
    // Images, texts and the kept layer made before the clock starts.
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    compareWithReference(state, frame);
    state.SetLabel(record->sceneName() + ", " + std::to_string(record->N()) +
                   " slots, coin store open");
}

void BM_BusiestLevelFrame(benchmark::State& state) {
    busiestLevelFrame(state, true);
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BusiestLevelFrameEveryLayer(benchmark::State& state) {
    busiestLevelFrame(state, false);
}
BENCHMARK(BM_BusiestLevelFrameEveryLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void BM_WindowBusiestFrame(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display: run it under xvfb-run -a -s \"-screen 0 1280x1920x24\"");
        return;
    }
    const std::string docs = tempDir("window");
    std::ofstream(docs + "/Vad.txt") << R"({"money":113})";
    app::FolderLock lock(docs);
    app::LaunchOptions options;
    options.pixelWidth = kWidth;
    options.pixelHeight = kHeight;
    options.pixelsGiven = true;
    options.documentsDir = docs;
    options.assetDir = GALDREN_ASSET_DIR;
    options.levelsDir = std::string(GALDREN_SOURCE_DIR) + "/levels";
    options.seedGiven = true;
    std::vector<level::RecordError> errors;
    level::Catalog catalog = level::Catalog::load(options.levelsDir, errors);
    app::Settings settings;
    auto window = std::make_unique<sdlfront::GameWindow>(options, settings);
    window->open([&](engine::Services services) {
        app::StartupSettings s;
        s.documents = lock.folder();
        return std::make_unique<app::Session>(std::move(services), options, s,
                                              [&](engine::Runtime& rt, app::AppGlobals& g) {
                                                  level::registerLevelScenes(rt, g, catalog);
                                              });
    });
    engine::Runtime& rt = window->session().runtime();
    const engine::Screen& sc = rt.screen();
    const sdlfront::Viewport view = sdlfront::Viewport::fit(sc, kWidth, kHeight);
    auto mouse = [&](Uint32 type, double x, double y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(view.toPixelX(x));
            e.motion.y = static_cast<int>(view.toPixelY(y));
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(view.toPixelX(x));
            e.button.y = static_cast<int>(view.toPixelY(y));
        }
        SDL_PushEvent(&e);
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) window->frame(engine::Runtime::kFrameMs);
    };
    auto click = [&](double x, double y) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        frames(1);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        frames(1);
    };
    frames(2);
    click(160, 332.8);  // Play
    frames(40);
    for (int t = 0; t < 12; ++t) {
        click(25.6 + 38.4 * (t % 7), t < 7 ? 389.12 : 430.08);
        frames(10);
    }
    click(289.33, 150);  // the coin store
    frames(40);
    if (rt.scenes().current() != "game113") {
        state.SkipWithError("the window did not reach level 113");
        return;
    }
    // A finger held on the close button, sliding on and off it.
    mouse(SDL_MOUSEBUTTONDOWN, 40, 206);
    frames(1);
    bool on = true;
    double wallMs = 0;
    auto turn = [&] {
        on = !on;
        mouse(SDL_MOUSEMOTION, on ? 40 : 100, 206);
        const double start = threadCpuMs();
        wallMs = msOf([&] { window->frame(engine::Runtime::kFrameMs); });
        return threadCpuMs() - start;
    };
    for (auto _ : state) state.SetIterationTime(turn() / 1e3);
    sdlfront::SoftwareCanvas canvas(kWidth, kHeight, GALDREN_ASSET_DIR, rt.metrics());
    canvas.render(rt.stage(), rt.screen());
    canvas.render(rt.stage(), rt.screen());
    std::vector<double> windowMs, windowWallMs, offscreenMs;
    for (int i = 0; i < 101; ++i) {
        windowMs.push_back(turn());
        windowWallMs.push_back(wallMs);
        const double start = threadCpuMs();
        canvas.render(rt.stage(), rt.screen());
        offscreenMs.push_back(threadCpuMs() - start);
    }
    state.counters["window_cpu_ms"] = median(windowMs);
    state.counters["window_wall_ms"] = median(windowWallMs);
    state.counters["offscreen_cpu_ms"] = median(offscreenMs);
    state.counters["x_offscreen"] = median(windowMs) / median(offscreenMs);
    mouse(SDL_MOUSEBUTTONUP, 100, 206);
    frames(1);
    window->close();
    window.reset();
    std::error_code ec;
    fs::remove_all(docs, ec);
}
BENCHMARK(BM_WindowBusiestFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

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

// The trivial SDL program: what any window of that size costs on this display before the game
// does anything of its own.
int firstFrameReference(const char* size) {
    const auto start = std::chrono::steady_clock::now();
    int w = 0, h = 0;
    if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "usage: galdren_bench --first-frame-reference WIDTHxHEIGHT\n");
        return 2;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("first frame %ld ms after start\n", std::lround(ms));
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

#endif  // GALDREN_HAVE_SDL

int main(int argc, char** argv) {
#ifdef GALDREN_HAVE_SDL
    if (argc == 3 && std::strcmp(argv[1], "--first-frame-reference") == 0)
        return firstFrameReference(argv[2]);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
