#pragma once
// Turns SIGINT and SIGTERM into a flag the window loop reads, so that a stop from outside ends the
// game the way closing the window does (the exit event, the saves) instead of killing it. The
// previous handlers come back when the watch ends.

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
    struct sigaction oldInt_ {
    }, oldTerm_{};
};

}  // namespace sdlfront
