#include "platform/sdl/game_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "engine/text_metrics.hpp"
#include "platform/sdl/desktop_services.hpp"
#include "platform/sdl/frame_renderer.hpp"
#include "platform/sdl/input_mapper.hpp"
#include "platform/sdl/lifecycle.hpp"
#include "platform/sdl/sdl_library.hpp"
#include "platform/sdl/signal_watch.hpp"
#include "platform/sdl/viewport.hpp"

namespace sdlfront {

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60;
// A longer gap (the window dragged, the machine busy) is not replayed at once: the game would
// jump through a burst of frames.
constexpr double kLongestStepMs = 100;

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// Which side a touch in progress belongs to: it stays there until it ends.
enum class TouchOwner { None, Game, Dialog };

}  // namespace

GameWindow::GameWindow(const app::LaunchOptions& options, const app::Settings& settings,
                       std::chrono::steady_clock::time_point startedAt)
    : options_(options), settings_(settings), startedAt_(startedAt) {}

void GameWindow::chooseSize(int& width, int& height) const {
    width = options_.pixelWidth;
    height = options_.pixelHeight;
    if (options_.pixelsGiven) return;
    // The default phone shape, shrunk to fit the screen with room for the window's frame.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    double fit = std::min({1.0, (usable.w - 40.0) / width, (usable.h - 60.0) / height});
    if (fit <= 0) return;
    width = std::max(160, static_cast<int>(std::lround(width * fit)));
    height = std::max(240, static_cast<int>(std::lround(height * fit)));
}

int GameWindow::run(const app::SessionFactory& makeSession) {
    SignalWatch signals;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SdlLibrary sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS);

    int width = 0, height = 0;
    chooseSize(width, height);
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow("Galdren Quiz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window.get(), 160, 240);
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateRenderer(
        window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());

    auto metrics = std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    DesktopOptions desk;
    desk.assetDir = options_.assetDir;
    desk.documentsDir = options_.documentsDir;
    desk.seed = options_.seedGiven ? options_.seed : SeededRandom::clockSeed();
    desk.videosFail = settings_.videoFails;
    DesktopServices services(desk, metrics);
    std::unique_ptr<app::Session> session = makeSession(
        services.services({options_.platform, options_.model, width, height}));
    engine::Runtime& rt = session->runtime();
    ModalLayer& modal = services.modal();
    modal.setScreen(rt.screen());
    if (options_.verbose) rt.onError = [](const std::string& m) { std::cerr << "galdren-quiz: " << m << '\n'; };
    FrameRenderer painter(renderer.get(), options_.assetDir, metrics);

    InputMapper input;
    Lifecycle lifecycle;
    TouchOwner owner = TouchOwner::None;
    double lastX = 0, lastY = 0;  // content units of the game's touch in progress
    auto dropGameTouch = [&] {
        if (owner != TouchOwner::Game) return;
        // The rest of that touch goes nowhere: a pressed button lets go without being released.
        owner = TouchOwner::None;
        rt.touches().abandon();
    };

    session->start();
    bool quit = false, firstFrame = true;
    Uint64 last = SDL_GetPerformanceCounter();
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;

    while (!quit) {
        int winW = 1, winH = 1, outW = 1, outH = 1;
        SDL_GetWindowSize(window.get(), &winW, &winH);
        SDL_GetRendererOutputSize(renderer.get(), &outW, &outH);
        input.setSizes(winW, winH, outW, outH);
        Viewport viewport = Viewport::fit(rt.screen(), outW, outH);

        SDL_Event ev;
        bool any = lifecycle.suspended() ? SDL_WaitEventTimeout(&ev, 100) != 0 : SDL_PollEvent(&ev) != 0;
        while (any) {
            if (ev.type == SDL_QUIT) {
                quit = true;
            } else if (ev.type == SDL_WINDOWEVENT) {
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                if (auto sys = lifecycle.onWindowEvent(ev.window.event)) {
                    if (auto c = input.cancel()) {
                        if (owner == TouchOwner::Game) rt.queueTouch(c->phase, lastX, lastY);
                        if (owner == TouchOwner::Dialog) modal.pointer(c->phase, 0, 0);
                        owner = TouchOwner::None;
                    }
                    rt.advance(0);  // the cancel first, then the event
                    rt.systemEvent(*sys);
                }
            } else if (ev.type == SDL_KEYDOWN && ev.key.repeat == 0) {
                SDL_Keycode k = ev.key.keysym.sym;
                if (k == SDLK_RETURN || k == SDLK_KP_ENTER) modal.key(true);
                if (k == SDLK_ESCAPE) modal.key(false);
            } else if (auto p = input.map(ev)) {
                double x = viewport.toContentX(p->x), y = viewport.toContentY(p->y);
                if (p->phase == engine::TouchPhase::Began) {
                    owner = modal.modalOpen() ? TouchOwner::Dialog : TouchOwner::Game;
                }
                if (owner == TouchOwner::Game) {
                    rt.queueTouch(p->phase, x, y);
                    lastX = x;
                    lastY = y;
                } else if (owner == TouchOwner::Dialog) {
                    modal.pointer(p->phase, x, y);
                }
                if (p->phase == engine::TouchPhase::Ended || p->phase == engine::TouchPhase::Cancelled) {
                    owner = TouchOwner::None;
                }
            }
            any = SDL_PollEvent(&ev) != 0;
        }
        if (signals.raised()) quit = true;
        if (quit) break;

        Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = std::min(kLongestStepMs, static_cast<double>(now - last) / ticksPerMs);
        last = now;
        if (!lifecycle.suspended()) {
            rt.advance(elapsed);
            modal.advance(elapsed);
        }
        for (auto& fn : modal.takeDue()) rt.dispatch(fn);
        if (modal.modalOpen()) dropGameTouch();
        services.browser().reap();

        painter.begin(viewport);
        painter.draw(rt.stage());
        modal.draw(painter);
        painter.finish();
        SDL_RenderPresent(renderer.get());
        if (firstFrame) {
            firstFrame = false;
            if (options_.verbose) {
                auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                    startedAt_);
                std::cerr << "galdren-quiz: first frame " << std::lround(ms.count())
                          << " ms after start\n";
            }
        }
        // Without a blocking present, hold the loop near the display's rate instead of spinning.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerMs;
        if (spent < kFrameBudgetMs - 1) SDL_Delay(static_cast<Uint32>(kFrameBudgetMs - spent));
    }

    rt.dispatch([&] { rt.systemEvent(engine::SystemEventType::ApplicationExit); });
    return 0;
}

}  // namespace sdlfront
