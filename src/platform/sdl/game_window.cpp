#include "platform/sdl/game_window.hpp"

#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/display_config.hpp"
#include "engine/log.hpp"
#include "platform/sdl/display_round_trip.hpp"
#include "platform/sdl/large_block.hpp"
#include "platform/sdl/message_box.hpp"
#include "platform/sdl/stderr_hold.hpp"
#include "platform/sdl/window_icon.hpp"

namespace sdlfront {

namespace {
constexpr double kFrameBudgetMs = 1000.0 / 60;
// A longer gap (the window dragged, the machine busy) is not replayed at once: the game would
// jump through a burst of frames.
constexpr double kLongestStepMs = 100;
// With nothing to do the loop still turns this often, to notice a stop signal.
constexpr int kLongestSleepMs = 250;
// And asks the display for an answer this often, whatever it draws, so that a display that stops
// answering holds the loop where the display's watch sees it.
constexpr double kAskTheDisplayMs = 1000;

// The display variables that are set, as "DISPLAY=:73", joined by " and ".
std::string namedDisplays() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        named += (named.empty() ? "" : " and ") + std::string(variable) + "=" + value;
    }
    return named;
}

// What a person is told when there is no display: what is missing and what to do, in the game's
// words. Which of SDL's drivers gave up and why means nothing to a player; a driver asked for by
// name is named, as whoever asked for it may be on the wrong track.
std::string noDisplayLine(const char* asked) {
    const std::string named = namedDisplays();
    return "no display to open a window on: " +
           (named.empty() ? std::string("DISPLAY and WAYLAND_DISPLAY are not set")
                          : named + " cannot be reached") +
           (asked ? std::string(" with SDL_VIDEODRIVER=") + asked : std::string()) +
           ". Play on a desktop, or set DISPLAY to the X display to show the window on (for "
           "example DISPLAY=:0)";
}

// Without a display SDL would settle for a driver that draws nowhere, and the game would run on
// unseen until killed. A driver asked for by name (SDL_VIDEODRIVER) is taken as it is: the tests
// use the dummy one on purpose.
//
// What SDL's drivers and the libraries under them print while they look (a missing Wayland
// socket, a missing XDG_RUNTIME_DIR) is held back. With a display it is shown, since it may
// matter there; without one the game's own line says all a person can act on, and it is dropped.
std::unique_ptr<SdlLibrary> openDisplay() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = asked && *asked;
    StderrHold probing;
    try {
        auto sdl = std::make_unique<SdlLibrary>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if (chosen || (name != "offscreen" && name != "dummy")) {
            showHeld(probing.release());
            return sdl;
        }
    } catch (const std::runtime_error&) {
    }
    probing.release();
    throw std::runtime_error(noDisplayLine(chosen ? asked : nullptr));
}
}  // namespace

void GameWindow::WindowDeleter::operator()(SDL_Window* w) const {
    SDL_DestroyWindow(w);
}
void GameWindow::RendererDeleter::operator()(SDL_Renderer* r) const {
    SDL_DestroyRenderer(r);
}

GameWindow::GameWindow(const app::LaunchOptions& options, const app::Settings& settings,
                       std::chrono::steady_clock::time_point startedAt)
    : options_(options), settings_(settings), startedAt_(startedAt) {}

GameWindow::~GameWindow() {
    // What draws and what plays goes before the renderer and the window it uses.
    painter_.reset();
    session_.reset();
    services_.reset();
}

WindowPlace placeWindow(int width, int height, const SDL_Rect* usable) {
    WindowPlace place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, false};
    if (!usable) return place;
    // Room is left for a window manager's frame: its title bar above, its borders beside.
    const double fit = std::min({1.0, (usable->w - 40.0) / width, (usable->h - 60.0) / height});
    if (fit <= 0) return place;
    if (fit < 1) {
        place.width = std::max(160, static_cast<int>(std::lround(width * fit)));
        place.height = std::max(240, static_cast<int>(std::lround(height * fit)));
        place.shrunk = true;
    }
    // Centred on the usable area rather than the whole screen, so that a panel at one side does
    // not cover the title bar.
    place.x = usable->x + (usable->w - place.width) / 2;
    place.y = usable->y + (usable->h - place.height) / 2;
    return place;
}

WindowPlace GameWindow::choosePlace() const {
    // SDL's drivers that show nothing (the tests' dummy one) make up a screen of their own, which
    // no window needs to fit.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    SDL_Rect usable;
    const bool known =
        name != "dummy" && name != "offscreen" && SDL_GetDisplayUsableBounds(0, &usable) == 0;
    const WindowPlace place =
        placeWindow(options_.pixelWidth, options_.pixelHeight, known ? &usable : nullptr);
    // The default size is meant to be shrunk on a small screen; an asked one is told.
    if (place.shrunk && options_.pixelsGiven) {
        engine::logLine("window: " + std::to_string(options_.pixelWidth) + " x " +
                        std::to_string(options_.pixelHeight) +
                        " pixels do not fit the screen's usable " + std::to_string(usable.w) +
                        " x " + std::to_string(usable.h) + ", so the window opens at " +
                        std::to_string(place.width) + " x " + std::to_string(place.height));
    }
    return place;
}

int GameWindow::run(const app::SessionFactory& makeSession, const StartGate& gate) {
    // The loop people run has its display watched from the start (opening it may wait on it as
    // well); tests that turn the loop themselves go at their own pace.
    signals_ = std::make_unique<SignalWatch>();
    watch_ = std::make_unique<DisplayWatch>(*signals_);
    if (!open(makeSession, gate)) return 1;
    Uint64 last = SDL_GetPerformanceCounter(), asked = last;
    const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000;
    double longest = kLongestStepMs;
    while (true) {
        Uint64 now = SDL_GetPerformanceCounter();
        double elapsed = std::min(longest, static_cast<double>(now - last) / ticksPerMs);
        last = now;
        longest = kLongestStepMs;
        if (!frame(elapsed)) break;
        // Waiting for input needs no answer from the display: a stopped one would go unseen.
        if (static_cast<double>(now - asked) / ticksPerMs >= kAskTheDisplayMs) {
            askTheDisplay(window_.get());
            asked = now;
        }
        if (drewLast_) {
            // Without a blocking present, hold the loop near the display's rate instead of
            // spinning.
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / ticksPerMs;
            if (spent < kFrameBudgetMs - 1) SDL_Delay(static_cast<Uint32>(kFrameBudgetMs - spent));
        } else if (int wait = idleWaitMs(); wait > 0) {
            SDL_WaitEventTimeout(nullptr, wait);
            // The sleep was the loop's own choice, not a stall: the game gets all of it.
            longest = wait + kLongestStepMs;
        }
    }
    close();
    // A change the exit could not save (its line said which) is a run that did not end well.
    return session_->startup().stores().lostChanges() ? 1 : 0;
}

int GameWindow::idleWaitMs() {
    // Suspended, the clock stands still and nothing falls due or moves, a playing video's bar
    // neither; the longest sleep keeps a stop signal from waiting long.
    if (lifecycle_.suspended()) return kLongestSleepMs;
    if (services_->modal().busy()) return 0;
    double next = session_->runtime().msUntilNextEvent();
    if (next < 0) return kLongestSleepMs;
    return static_cast<int>(std::clamp(std::ceil(next), 0.0, double(kLongestSleepMs)));
}

bool GameWindow::open(const app::SessionFactory& makeSession, const StartGate& gate) {
    // Large pixel buffers go back to the system as soon as they are freed; left to itself,
    // malloc raises this bound past them after the first free and keeps their memory in the heap.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
    if (!signals_) signals_ = std::make_unique<SignalWatch>();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    try {
        sdl_ = openDisplay();
    } catch (const std::runtime_error&) {
        // What the gate has to say (broken level records) comes before the missing display.
        if (gate.check && !gate.check()) return false;
        throw;
    }
    if (gate.claim) {
        if (const std::string why = gate.claim(); !why.empty()) {
            engine::logLine(why);
            // The box is drawn by a process of SDL's own, and waits for the player: no wait on
            // this game's display.
            DisplayWatch::OwnWork reading(watch_.get());
            showMessageBox(why, *signals_);
            return false;
        }
    }
    if (gate.settle) gate.settle();
    // The check runs while the window is made, unseen; it shows once the check has passed.
    std::future<bool> checked;
    if (gate.check) {
        try {
            checked = std::async(std::launch::async, gate.check);
        } catch (const std::system_error&) {
            if (!gate.check()) return false;  // no thread to spare: first the check, then the rest
        }
    }

    const WindowPlace place = choosePlace();
    const int width = place.width, height = place.height;
    window_.reset(SDL_CreateWindow("Galdren Quiz", place.x, place.y, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                       (checked.valid() ? SDL_WINDOW_HIDDEN : 0)));
    if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(window_.get(), 160, 240);
    setWindowIcon(window_.get(), options_.assetDir);
    // The software renderer by default: the same pixels as the screenshots on every machine, and
    // a frame on screen within milliseconds where a GPU context takes a tenth of a second to
    // start. SDL's own SDL_RENDER_DRIVER setting chooses another.
    const bool driverChosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (!driverChosen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_.reset(SDL_CreateRenderer(
        window_.get(), -1, driverChosen ? SDL_RENDERER_PRESENTVSYNC : SDL_RENDERER_SOFTWARE));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_)
        throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());

    // From here to the frame renderer, the time goes to the sound device, the records' check and
    // the game's start, none of it to the display.
    std::optional<DisplayWatch::OwnWork> starting(std::in_place, watch_.get());
    metrics_ = std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    DesktopOptions desk;
    desk.assetDir = options_.assetDir;
    desk.saves = [this] { return session_ ? &session_->startup().stores() : nullptr; };
    desk.seed = options_.seedGiven ? options_.seed : SeededRandom::clockSeed();
    desk.videosFail = settings_.videoFails;
    services_ = std::make_unique<DesktopServices>(desk, metrics_);
    if (checked.valid() && !checked.get()) return false;
    // The window starts as a resize would leave it: the phone it shows is held upright.
    const app::Pixels phone = app::windowPhonePixels(width, height);
    session_ = makeSession(
        services_->services({options_.platform, options_.model, phone.width, phone.height}));
    services_->modal().setScreen(session_->runtime().screen());
    app::StoreRegistry& stores = session_->startup().stores();
    // Told inside a turn's end: shown once the turn is over (frame).
    stores.onNotSaving = [this](const std::string& line) {
        engine::logLine(line);
        if (boxesAreSeen()) notSaving_ = line;
    };
    // What a display's failure would lose is known at the end of every turn, in time for the
    // turn's first call to the display.
    if (watch_) {
        session_->runtime().addTurnEndListener(
            [this, &stores] { watch_->setUnsaved(stores.unsavedLine()); });
    }
    starting.reset();
    // Watched as any call to the display is: the renderer makes its first texture, which with
    // another renderer than the software one (SDL_RENDER_DRIVER=opengl) asks the X server.
    painter_ = std::make_unique<FrameRenderer>(renderer_.get(), options_.assetDir, metrics_);
    SDL_ShowWindow(window_.get());
    DisplayWatch::OwnWork game(watch_.get());
    session_->start();
    return true;
}

bool GameWindow::frame(double elapsedMs) {
    timespec cpuStart{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    engine::Runtime& rt = session_->runtime();
    ModalLayer& modal = services_->modal();
    // The sizes as the waiting events knew them, then as the frame will be drawn.
    auto measure = [&] {
        int winW = 1, winH = 1, outW = 1, outH = 1;
        SDL_GetWindowSize(window_.get(), &winW, &winH);
        SDL_GetRendererOutputSize(renderer_.get(), &outW, &outH);
        input_.setSizes(winW, winH, outW, outH);
        viewport_ = Viewport::fit(rt.screen(), outW, outH);
    };
    measure();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        DisplayWatch::OwnWork game(watch_.get());
        handle(ev);
    }
    measure();
    if (focusWanted_) {
        focusWanted_ = false;
        SDL_SetWindowInputFocus(window_.get());
    }
    if (signals_->raised()) quit_ = true;
    if (quit_) return false;

    {
        DisplayWatch::OwnWork game(watch_.get());
        // The dialogs' answers go first, so that the step after them writes what they changed:
        // every table is saved before this turn's first call to the display, and a display that
        // goes away then loses nothing.
        for (auto& fn : modal.takeDue()) rt.dispatch(fn);
        if (!lifecycle_.suspended()) {
            rt.advance(elapsedMs);
            modal.advance(elapsedMs);
        }
        if (modal.modalOpen() && owner_ == TouchOwner::Game) {
            // The rest of that touch goes nowhere: a pressed button lets go without being
            // released.
            owner_ = TouchOwner::None;
            rt.touches().abandon();
        }
        // Suspended or not, however short, the turn ends with its changes on disk.
        rt.endTurn();
        if (!notSaving_.empty()) {
            std::string message = std::move(notSaving_);
            notSaving_.clear();
            message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
            modal.confirm("Progress not saved", message, {"OK"}, nullptr);
        }
    }
    services_->browser().reap();
    ++turns_;
    drewLast_ = draw();
    const bool atRest = !drewLast_ && !modal.busy() && rt.msUntilNextEvent() < 0;
    shot_.serve(rt, modal, atRest, options_.assetDir, viewport_.targetWidth(),
                viewport_.targetHeight());
    // A texture the first frame of a screen put off is made while nothing needs drawing; then
    // what the start-up's threads freed goes back to the system, rather than staying in their
    // heaps for the rest of the run.
    if (!drewLast_ && !painter_->makeDeferred() && !trimmed_) {
        malloc_trim(0);
        trimmed_ = true;
    }
    if (drewLast_) {
        timespec cpuEnd{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
        noteFrameCpu((cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 +
                     (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6);
    }
    return true;
}

void GameWindow::noteFrameCpu(double ms) {
    constexpr size_t kSamples = 4096;  // the latest frames; a long session stays small
    if (frameCpuMs_.size() < kSamples) {
        frameCpuMs_.push_back(ms);
    } else {
        frameCpuMs_[nextSample_] = ms;
        nextSample_ = (nextSample_ + 1) % kSamples;
    }
}

void GameWindow::reportFigures() const {
    std::vector<double> cpu = frameCpuMs_;
    std::string line = "window: " + std::to_string(framesDrawn_) + " frames drawn in " +
                       std::to_string(turns_) + " turns of the loop";
    if (!cpu.empty()) {
        std::sort(cpu.begin(), cpu.end());
        double sum = 0;
        for (double ms : cpu) sum += ms;
        char figures[160];
        std::snprintf(figures, sizeof figures,
                      "; CPU a drawn frame (latest %zu): median %.2f ms, mean %.2f ms, 90th "
                      "percentile %.2f ms",
                      cpu.size(), cpu[cpu.size() / 2], sum / static_cast<double>(cpu.size()),
                      cpu[cpu.size() * 9 / 10]);
        line += figures;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char peak[48];
    std::snprintf(peak, sizeof peak, "; peak RSS %.1f MiB", usage.ru_maxrss / 1024.0);
    line += peak;
    engine::logLine(line);
}

void GameWindow::handle(const SDL_Event& ev) {
    // A paused game takes no input, no key either; a click only wakes it (touch).
    if (ev.type == SDL_KEYDOWN && lifecycle_.suspended()) return;
    engine::Runtime& rt = session_->runtime();
    ModalLayer& modal = services_->modal();
    if (ev.type == SDL_QUIT) {
        quit_ = true;
    } else if (ev.type == SDL_WINDOWEVENT) {
        // Shown, exposed, resized, moved, focused: whatever happened to the window, its picture
        // is drawn again, so it can never be left with a stale or torn one.
        redraw_ = true;
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (auto sys = lifecycle_.onWindowEvent(ev.window.event)) {
            // A touch in progress is cancelled before the game hears that it is suspended.
            if (auto c = input_.cancel()) touch(*c);
            rt.advance(0);
            rt.systemEvent(*sys);
        }
    } else if (auto key = InputMapper::key(ev)) {
        // An alert answers first; the game's own panels take a key only while no finger is
        // down, as a key works them by a touch of its own.
        if (modal.modalOpen())
            modal.key(*key == engine::Key::Enter);
        else if (owner_ == TouchOwner::None)
            rt.queueKey(*key);
    } else if (auto p = input_.map(ev)) {
        touch(*p);
    }
}

void GameWindow::touch(const PointerEvent& p) {
    ModalLayer& modal = services_->modal();
    const bool cancel = p.phase == engine::TouchPhase::Cancelled;
    // A cancel has no point of its own: it ends where the touch last was.
    double x = cancel ? lastX_ : viewport_.toContentX(p.x),
           y = cancel ? lastY_ : viewport_.toContentY(p.y);
    if (p.phase == engine::TouchPhase::Began && lifecycle_.suspended()) {
        // A click into the paused window wakes it instead of pressing what its still picture
        // shows: it asks for the focus, whose coming resumes the game, and the rest of that touch
        // goes nowhere. Queued for a clock that stands still, it would land, with every other
        // such click, all at once when the game resumed.
        owner_ = TouchOwner::None;
        focusWanted_ = true;
    } else if (p.phase == engine::TouchPhase::Began) {
        owner_ = modal.modalOpen() ? TouchOwner::Dialog : TouchOwner::Game;
    }
    if (owner_ == TouchOwner::Game) session_->runtime().queueTouch(p.phase, x, y);
    if (owner_ == TouchOwner::Dialog) modal.pointer(p.phase, x, y);
    lastX_ = x;
    lastY_ = y;
    if (p.phase == engine::TouchPhase::Ended || cancel) owner_ = TouchOwner::None;
}

bool GameWindow::draw() {
    if (painter_->software()) painter_->setSoftwareTarget(SDL_GetWindowSurface(window_.get()));
    painter_->begin(viewport_);
    painter_->draw(session_->runtime().stage());
    services_->modal().draw(*painter_);
    if (!redraw_ && !painter_->changed()) return false;
    redraw_ = false;
    painter_->finish();
    SDL_RenderPresent(renderer_.get());
    ++framesDrawn_;
    if (firstFrame_) {
        firstFrame_ = false;
        if (options_.verbose) {
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                startedAt_);
            engine::logLine(std::string("first frame ") + std::to_string(std::lround(ms.count())) +
                            " ms after start");
        }
    }
    return true;
}

void GameWindow::close() {
    if (closed_ || !session_) return;
    closed_ = true;
    if (options_.verbose) reportFigures();
    DisplayWatch::OwnWork game(watch_.get());
    sendExit();
}

void GameWindow::sendExit() {
    engine::Runtime& rt = session_->runtime();
    rt.dispatch([&rt] { rt.systemEvent(engine::SystemEventType::ApplicationExit); });
}

}  // namespace sdlfront
