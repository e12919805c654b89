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
constexpr std::uint64_t kEnding = 1;
constexpr std::uint64_t kStep = 2;

bool inside(std::uint64_t state) {
    return (state / kStep) % 2 == 1;
}

std::atomic<DisplayWatch*> current{nullptr};

std::string displayName() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x && *x) return std::string("the display ") + x;
    if (wayland && *wayland) return std::string("the display ") + wayland;
    return "the display";
}

// The process is ending on another thread already; this one waits for it.
[[noreturn]] void waitForTheEnd() {
    while (true) pause();
}

#ifdef GALDREN_HAVE_X11
XIOErrorHandler previousIoHandler = nullptr;
XErrorHandler previousHandler = nullptr;

// Xlib ends the process itself if this returns, with a report of its own.
int onConnectionLost(Display*) {
    if (DisplayWatch* watch = current.load()) watch->displayFailed("lost the connection to ");
    _exit(1);
}

// Installed before SDL opens the display, this is the handler SDL's own passes an error on to;
// the requests SDL expects to fail go to handlers it sets around them. Xlib's default handler
// ends the process on any error that gets here, as this one does.
int onRequestRefused(Display* display, XErrorEvent* error) {
    char text[160] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    const bool window = error->error_code == BadWindow || error->error_code == BadDrawable;
    const std::string what = window ? "lost its window (" + std::string(text) + ") on "
                                    : "had a request refused (" + std::string(text) + ") by ";
    if (DisplayWatch* watch = current.load()) watch->displayFailed(what);
    _exit(1);
}
#endif
}  // namespace

DisplayWatch::DisplayWatch(const SignalWatch& stops) : stops_(stops), display_(displayName()) {
    current = this;
#ifdef GALDREN_HAVE_X11
    previousIoHandler = XSetIOErrorHandler(onConnectionLost);
    previousHandler = XSetErrorHandler(onRequestRefused);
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
    XSetErrorHandler(previousHandler);
    XSetIOErrorHandler(previousIoHandler);
#endif
    current = nullptr;
}

DisplayWatch::OwnWork::OwnWork(DisplayWatch* watch) : watch_(watch) {
    if (!watch_) return;
    std::uint64_t state = watch_->state_.load();
    do {
        if (state & kEnding) waitForTheEnd();
    } while (!watch_->state_.compare_exchange_weak(state, state + kStep));
}

DisplayWatch::OwnWork::~OwnWork() {
    if (watch_) watch_->state_ += kStep;
}

void DisplayWatch::watch() {
    std::uint64_t seen = state_;
    int stillMs = 0;
    std::unique_lock<std::mutex> lock(wake_);
    while (
        !wakeUp_.wait_for(lock, std::chrono::milliseconds(kTurnMs), [this] { return stopping_; })) {
        std::uint64_t now = state_;
        if (now != seen || inside(now)) {
            seen = now;
            stillMs = 0;
            continue;
        }
        stillMs += kTurnMs;
        const bool stopAsked = stops_.raised();
        if (stillMs < (stopAsked ? kWaitAfterStopMs : kLongestWaitMs)) continue;
        // Fails if the window's thread has moved on meanwhile: then it was only slow.
        if (!state_.compare_exchange_strong(now, now | kEnding)) {
            seen = now;
            stillMs = 0;
            continue;
        }
        giveUp(stopAsked ? "asked to stop while " + display_ + " was not answering"
                         : display_ + " has not answered for " +
                               std::to_string(kLongestWaitMs / 1000) + " s");
    }
}

void DisplayWatch::displayFailed(const std::string& what) {
    if (state_.fetch_or(kEnding) & kEnding) waitForTheEnd();
    giveUp(what + display_);
}

void DisplayWatch::setUnsaved(std::string line) {
    std::lock_guard<std::mutex> lock(unsavedLock_);
    unsaved_ = std::move(line);
}

void DisplayWatch::giveUp(const std::string& what) {
    std::string unsaved;
    {
        // Never held across a call to the display, so it is free here on either thread.
        std::lock_guard<std::mutex> lock(unsavedLock_);
        unsaved = unsaved_;
    }
    engine::logLine(what +
                    (unsaved.empty() ? ": the game quits, its progress saved" : ": " + unsaved));
    // No destructors and no atexit handlers: the window's thread is inside SDL and Xlib.
    _exit(1);
}

}  // namespace sdlfront
