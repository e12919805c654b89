#include "platform/sdl/display_watch.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "engine/log.hpp"

#ifdef GALDREN_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace sdlfront {

namespace {
constexpr int kTurnMs = 250;

std::atomic<DisplayWatch*> current{nullptr};

std::string displayName() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x && *x) return std::string("the display ") + x;
    if (wayland && *wayland) return std::string("the display ") + wayland;
    return "the display";
}

#ifdef GALDREN_HAVE_X11
XIOErrorHandler previousHandler = nullptr;

// Xlib ends the process itself if this returns, with a line of its own and no save.
int onConnectionLost(Display*) {
    if (DisplayWatch* watch = current.load()) watch->connectionLost();
    _exit(1);
}
#endif
}  // namespace

DisplayWatch::DisplayWatch(const SignalWatch& stops) : stops_(stops), display_(displayName()) {
    current = this;
#ifdef GALDREN_HAVE_X11
    previousHandler = XSetIOErrorHandler(onConnectionLost);
#endif
    thread_ = std::thread([this] { watch(); });
}

DisplayWatch::~DisplayWatch() {
    {
        std::lock_guard<std::mutex> lock(wake_);
        stopping_ = true;
    }
    wakeUp_.notify_one();
    thread_.join();
#ifdef GALDREN_HAVE_X11
    XSetIOErrorHandler(previousHandler);
#endif
    current = nullptr;
}

DisplayWatch::Game::Game(DisplayWatch* watch) : watch_(watch) {
    if (!watch_) return;
    watch_->game_.lock();
    watch_->inGame_ = true;
    ++watch_->progress_;
}

DisplayWatch::Game::~Game() {
    if (!watch_) return;
    ++watch_->progress_;
    watch_->inGame_ = false;
    watch_->game_.unlock();
}

void DisplayWatch::watch() {
    std::uint64_t seen = progress_;
    int stillMs = 0;
    std::unique_lock<std::mutex> lock(wake_);
    while (
        !wakeUp_.wait_for(lock, std::chrono::milliseconds(kTurnMs), [this] { return stopping_; })) {
        if (progress_ != seen || inGame_) {
            seen = progress_;
            stillMs = 0;
            continue;
        }
        stillMs += kTurnMs;
        const bool stopAsked = stops_.raised();
        if (stillMs < (stopAsked ? kWaitAfterStopMs : kLongestWaitMs)) continue;
        // The window's thread is outside the game's code; if it comes back meanwhile, it was
        // only slow.
        std::unique_lock<std::mutex> game(game_);
        if (progress_ != seen) {
            seen = progress_;
            stillMs = 0;
            continue;
        }
        giveUp(stopAsked ? "asked to stop while " + display_ + " was not answering"
                         : display_ + " has not answered for " +
                               std::to_string(kLongestWaitMs / 1000) + " s");
    }
}

void DisplayWatch::connectionLost() {
    // The lock keeps the watch's own thread from saving at the same time; this thread holds it
    // already if the game's own code called the display.
    std::unique_lock<std::mutex> game(game_, std::defer_lock);
    if (!inGame_) game.lock();
    giveUp("lost the connection to " + display_);
}

void DisplayWatch::giveUp(const std::string& what) {
    engine::logLine(what + ": the game saves and quits");
    if (save_) save_();
    // No destructors and no atexit handlers: the window's thread is inside SDL and Xlib.
    _exit(1);
}

}  // namespace sdlfront
