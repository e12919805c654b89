#include "platform/sdl/signal_watch.hpp"

namespace sdlfront {

namespace {
volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) {
    stopRequested = 1;
}
}  // namespace

SignalWatch::SignalWatch() {
    stopRequested = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
}

SignalWatch::~SignalWatch() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool SignalWatch::raised() const {
    return stopRequested != 0;
}

}  // namespace sdlfront
