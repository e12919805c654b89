#pragma once
// A virtual X server of a test's own, and a client that works a game window on it the way a
// player and a window manager would: the pointer and the keys through XTest, the keyboard focus,
// and the window manager's ping, which a window answers only while its event loop is turning.
// Xlib stays out of this header (its macros clash with ordinary names).

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace x11_test {

// Whether GALDREN_SKIP_WINDOW_TESTS=1 asks for the real-window tests to be skipped.
bool skipWindowTests();

}  // namespace x11_test

// For a real-window test that cannot have its X server (or was built without XTest): it fails,
// since ctest counts a skipped test as passed, unless GALDREN_SKIP_WINDOW_TESTS=1 asks for the
// real-window tests to be skipped, as on a machine without Xvfb.
#define WINDOW_TEST_CANNOT_RUN(why)                                                     \
    do {                                                                                \
        if (x11_test::skipWindowTests()) GTEST_SKIP() << why;                           \
        FAIL() << why << "\n(GALDREN_SKIP_WINDOW_TESTS=1 skips the real-window tests)"; \
    } while (0)

namespace x11_test {

class VirtualServer {
  public:
    // Starts Xvfb on a display number it picks itself (no race with other servers starting), with
    // one screen of that size; its output goes to logFile. name() is empty if it did not start.
    // options go to Xvfb as they are ("-extension", "MIT-SHM" serves without shared memory).
    VirtualServer(int width, int height, const std::string& logFile,
                  const std::vector<std::string>& options = {});
    ~VirtualServer();  // stops the server this started, and only that
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;
    const std::string& name() const { return name_; }  // ":N"
    // Sends the server a signal: SIGSTOP for a display that stops answering, SIGKILL for one that
    // goes away. The server is continued before it is stopped at the end.
    void signal(int sig) const;

  private:
    pid_t pid_ = -1;
    std::string name_;
};

class Player {
  public:
    explicit Player(const std::string& display);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    bool connected() const { return display_ != nullptr; }

    // Waits for the mapped top-level window made by process pid and works that one from then on.
    bool attach(pid_t pid, std::chrono::milliseconds limit);
    // Waits for a mapped top-level window of that title, for windows that name no process (the
    // message boxes SDL draws with Xlib alone), and works that one from then on.
    bool attachTitled(const std::string& title, std::chrono::milliseconds limit);
    int width() const { return width_; }
    int height() const { return height_; }
    // Where the window's top left corner was on the screen when it was found.
    int left() const { return left_; }
    int top() const { return top_; }

    // Window pixels; a press and a release are separate so a test chooses the time between.
    void moveTo(int x, int y);
    void button(bool down);
    void key(bool enter, bool down);  // Enter, else Escape
    // The keyboard focus to the window, or away from it to nothing, as a window manager would.
    void focusWindow();
    void focusAway();
    bool focused();  // whether the window has the keyboard focus
    // The window manager's liveness check (_NET_WM_PING): true once the window has answered.
    bool ping(std::chrono::milliseconds limit);
    // What a window manager does when the frame is dragged to a new size, or its close box used.
    void resize(int width, int height);
    void close();
    // What no window manager does, but any client may: destroys the window under the game.
    void destroy();

    // What the server shows of the window: its size as of now and its pixels row by row, as
    // 0xRRGGBB. With no size and no pixels if it cannot be read (the window gone, say).
    struct Image {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    Image grab();
    // Covers the window with another one for a moment, so that it is sent exposures.
    void expose();

  private:
    // Waits for the first mapped top-level window that `matches` takes (given the Display* and
    // the window) and makes it the one worked.
    bool attachFirst(bool (*matches)(void* display, unsigned long window, const void* wanted),
                     const void* wanted, std::chrono::milliseconds limit);
    void* display_ = nullptr;  // Display*
    // Xlib's handler of X errors is the process's: the one before this player's comes back.
    void* previousHandler_ = nullptr;  // XErrorHandler
    unsigned long window_ = 0, root_ = 0, protocols_ = 0, pingAtom_ = 0;
    long serial_ = 0;
    int width_ = 0, height_ = 0, left_ = 0, top_ = 0;
};

}  // namespace x11_test
