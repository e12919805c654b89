#pragma once
// Bounds what the window's loop may wait on its display. A display server that stops answering
// (a stopped X server) holds any call that needs its reply for ever, stop signals included, and
// one that goes away ends the process from inside Xlib. Either way the game saves (the exit
// event, as when the window closes), says so in one line of its own and exits with status 1:
//   - a thread of the watch's own looks in four times a second: once the window's thread has
//     stayed kLongestWaitMs outside the game's own code (in SDL, waiting on the display, or
//     drawing), or kWaitAfterStopMs once a stop signal has come, the display is given up;
//   - on X11, a lost connection is told at once, by Xlib's I/O error handler.
// The save runs the game's code from another thread, or from inside a call to the display, so
// the window's thread runs the game's own code (events handled, the clock moved on, answers
// delivered) only while it holds a Game; the save takes the same lock, and the window's thread
// never gets it back.
//
// The waits are counted in the watch's own turns, not by the clock: a process stopped as a whole
// (in a debugger, by SIGSTOP) finds no wait to hold against its display when it goes on.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sdl/signal_watch.hpp"

namespace sdlfront {

class DisplayWatch {
  public:
    static constexpr int kLongestWaitMs = 10000;
    static constexpr int kWaitAfterStopMs = 2000;

    // Watches the thread that makes it, from now on; `stops` tells of a stop signal and must
    // outlive the watch. At most one watch at a time.
    explicit DisplayWatch(const SignalWatch& stops);
    ~DisplayWatch();  // restores Xlib's handler
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // Held by the window's thread while it runs the game's own code; does nothing without a
    // watch. Never held across a call to the display.
    class Game {
      public:
        explicit Game(DisplayWatch* watch);
        ~Game();
        Game(const Game&) = delete;
        Game& operator=(const Game&) = delete;

      private:
        DisplayWatch* watch_;
    };

    // What saves the game when the display is given up; set and cleared under a Game. Empty: all
    // there is to save has been saved.
    void setSave(std::function<void()> save) { save_ = std::move(save); }

    // The display's connection is gone: saves, says so and exits. Called on the window's thread,
    // from inside a call to the display.
    [[noreturn]] void connectionLost();

  private:
    void watch();
    [[noreturn]] void giveUp(const std::string& what);

    const SignalWatch& stops_;
    const std::string display_;  // "the display :0", for the messages
    std::function<void()> save_;
    std::mutex game_;
    // Counts the window's thread's every entry into and exit from the game's own code.
    std::atomic<std::uint64_t> progress_{0};
    std::atomic<bool> inGame_{false};
    std::mutex wake_;
    std::condition_variable wakeUp_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sdlfront
