#pragma once
// Turns the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT) into a note the
// driver reads between commands, so that a stop from outside ends a script as `quit` does (the
// exit event, its saves, the folder of its own removed) instead of killing it. The command under
// way finishes first, and a further signal does not end the process: what runs after the first
// is the exit, which a second must not cut short. A second one does interrupt a call it finds
// waiting, which is the way out of a write to a reader that reads no more.
//
// A signal ignored when the watch begins stays ignored. One watch at a time. Until the first
// signal, the calls a signal interrupts are restarted, so a turn's writes never fail for it; a
// wait for input that must end at one polls wakeFd() beside its input.

#include <csignal>

namespace headless {

class StopSignals {
  public:
    // Throws std::runtime_error if the descriptor it wakes readers through cannot be made.
    StopSignals();
    // Puts back the handlers it replaced.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal caught, or 0.
    int raised() const;
    // Readable from the first signal on.
    int wakeFd() const;
    // "SIGTERM" and the like, for a message.
    static const char* name(int sig);

  private:
    struct sigaction old_[4]{};  // SIGINT, SIGTERM, SIGHUP, SIGQUIT
};

}  // namespace headless
