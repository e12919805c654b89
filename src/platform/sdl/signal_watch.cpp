#include "platform/sdl/signal_watch.hpp"

#include <atomic>
#include <iterator>

namespace sdlfront {

namespace {
// Atomic rather than volatile: the display's watch reads it from a thread of its own.
std::atomic<int> stopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
extern "C" void onStopSignal(int sig) {
    if (stopRequested) {
        // The signal is blocked while this runs, so the raised one lands, with the default
        // action, as soon as the handler returns.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    stopRequested = 1;
}
// A handler rather than SIG_IGN: an ignored signal stays ignored in the programs the game starts
// (the link opener), a handled one does not.
extern "C" void onBrokenPipe(int) {}
}  // namespace

SignalWatch::SignalWatch() {
    stopRequested = 0;
    for (size_t i = 0; i < std::size(kWatched); ++i) {
        struct sigaction sa {};
        sa.sa_handler = kWatched[i] == SIGPIPE ? onBrokenPipe : onStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(kWatched[i], &sa, &old_[i]);
    }
}

SignalWatch::~SignalWatch() {
    for (size_t i = 0; i < std::size(kWatched); ++i) sigaction(kWatched[i], &old_[i], nullptr);
}

bool SignalWatch::raised() const {
    return stopRequested != 0;
}

}  // namespace sdlfront
