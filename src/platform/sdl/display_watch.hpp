#pragma once
// Bounds what the window's loop may wait on its display. A display server that stops answering
// (a stopped X server) holds any call that needs its reply for ever, stop signals included, and
// one that goes away, or that refuses a request (the game's window destroyed by another client),
// ends the process from inside Xlib with a report of Xlib's own. Instead the game says so in one
// line of its own and exits with status 1:
//   - a thread of the watch's own looks in four times a second: once the window's thread has
//     stayed kLongestWaitMs outside its own work (in SDL, waiting on the display, or drawing), or
//     kWaitAfterStopMs once a stop signal has come, the display is given up;
//   - on X11, a lost connection or a refused request is told at once, by Xlib's handlers.
// Nothing is saved then, as the saves are as far as they can get: the game writes every table at
// the end of the turn that changed it, before the frame's first call to the display, and what
// those writes could not put on the disk the window's thread tells the watch at the end of every
// turn (setUnsaved), so the line names it. The watch gives up only while the window's thread is
// outside its own work, and from then on the thread stays outside, so a frame's writes are never
// cut short.
//
// A call that waits on the display is all the watch can see: the window's loop makes one that
// needs the server's answer every second (on X11: display_round_trip.hpp), so a display stopped
// while the game waits for input is noticed too.
//
// The waits are counted in the watch's own turns, not by the clock: a process stopped as a whole
// (in a debugger, by SIGSTOP) finds no wait to hold against its display when it goes on.

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    ~DisplayWatch();  // restores Xlib's handlers
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // Lives on the window's thread while it does work of its own that makes no call to the
    // display (the game's code, opening the sound device, waiting for the records' check): that
    // time is no wait on the display. Does nothing without a watch.
    class OwnWork {
      public:
        explicit OwnWork(DisplayWatch* watch);
        ~OwnWork();
        OwnWork(const OwnWork&) = delete;
        OwnWork& operator=(const OwnWork&) = delete;

      private:
        DisplayWatch* watch_;
    };

    // The display is gone or refused a request: says so and exits. Called on the window's thread,
    // from inside a call to the display.
    [[noreturn]] void displayFailed(const std::string& what);

    // What would be lost were the game to end now (StoreRegistry::unsavedLine), empty when
    // nothing is: the line told on giving up names it rather than saying the progress is saved.
    void setUnsaved(std::string line);

  private:
    void watch();
    [[noreturn]] void giveUp(const std::string& what);

    const SignalWatch& stops_;
    const std::string display_;  // "the display :0", for the messages
    // Bit 0: the process is ending. Above it, the count of the window's thread's entries into and
    // exits from its own work, so an odd count means it is inside. One word, so that giving up and
    // entering can never both happen.
    std::atomic<std::uint64_t> state_{0};
    std::mutex unsavedLock_;
    std::string unsaved_;
    std::mutex wake_;
    std::condition_variable wakeUp_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sdlfront
