#pragma once
// Turns the signals that ask a program to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT) into a flag the
// window loop reads, so that a stop from outside ends the game the way closing the window does
// (the exit event, the saves) instead of killing it. A second one while the first is being
// handled ends the process at once, as if there were no watch: the way out for a game that is
// stuck. A closed pipe on stderr (SIGPIPE) only fails the write. The previous handlers come back
// when the watch ends.

#include <csignal>

namespace sdlfront {

class SignalWatch {
  public:
    SignalWatch();
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    bool raised() const;

  private:
    static constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
    struct sigaction old_[sizeof kWatched / sizeof kWatched[0]]{};
};

}  // namespace sdlfront
