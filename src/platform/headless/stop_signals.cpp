#include "platform/headless/stop_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace headless {

namespace {
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
int wakeRead = -1, wakeWrite = -1;
constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
bool handled[std::size(kWatched)] = {};  // not ignored when the watch began

extern "C" void onScriptStopSignal(int sig);

void handle(int flags) {
    for (std::size_t i = 0; i < std::size(kWatched); ++i) {
        if (!handled[i]) continue;
        struct sigaction sa {};
        sa.sa_handler = onScriptStopSignal;
        sa.sa_flags = flags;
        sigemptyset(&sa.sa_mask);
        sigaction(kWatched[i], &sa, nullptr);
    }
}

extern "C" void onScriptStopSignal(int sig) {
    int expected = 0;
    if (!firstSignal.compare_exchange_strong(expected, sig)) return;
    const int saved = errno;
    const char byte = 1;
    // Non-blocking, and one byte into an empty pipe: it always fits.
    [[maybe_unused]] ssize_t written = ::write(wakeWrite, &byte, 1);
    // From now on a signal interrupts a call it finds waiting instead of letting it wait on:
    // the way out of an exit held up by a reader of the events that reads no more (its write
    // fails, the events stop, the saves go on).
    handle(0);
    errno = saved;
}
}  // namespace

StopSignals::StopSignals() {
    static_assert(sizeof old_ / sizeof old_[0] == std::size(kWatched));
    if (wakeRead >= 0) throw std::logic_error("a second watch of the stop signals");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error(std::string("cannot watch for stop signals: ") +
                                 std::strerror(errno));
    wakeRead = ends[0];
    wakeWrite = ends[1];
    firstSignal = 0;
    for (std::size_t i = 0; i < std::size(kWatched); ++i) {
        // One ignored when the driver starts (nohup, a background job of a script) stays so:
        // whoever started it chose that the signal should not end it.
        sigaction(kWatched[i], nullptr, &old_[i]);
        handled[i] = (old_[i].sa_flags & SA_SIGINFO) || old_[i].sa_handler != SIG_IGN;
    }
    // Until the first signal, the calls it interrupts go on: a turn's writes never fail for it.
    handle(SA_RESTART);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kWatched); ++i) {
        sigaction(kWatched[i], &old_[i], nullptr);
        handled[i] = false;
    }
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

int StopSignals::raised() const {
    return firstSignal;
}

int StopSignals::wakeFd() const {
    return wakeRead;
}

const char* StopSignals::name(int sig) {
    switch (sig) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "a signal";
    }
}

}  // namespace headless
