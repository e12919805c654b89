// A window asked larger than the screen can hold opens shrunk to the screen's usable area, its
// shape kept, and whole on it, so the title bar, "< Back" and the tiles stay within reach; a size
// that fits opens as asked. Tried on a bare 1920 x 1080 X server and on one where a panel takes
// the top 100 pixels and the right 100 (the usable area a desktop announces in _NET_WORKAREA).
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

#ifdef GALDREN_HAVE_XTEST
// Last: Xlib's macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::readFile;

constexpr int kScreenW = 1920, kScreenH = 1080;

struct Area {
    int x, y, w, h;
};

struct Asked {
    const char* name;
    int w, h;
    bool panel;  // a desktop's panel keeps part of the screen
    bool fits;
};
void PrintTo(const Asked& a, std::ostream* out) {
    *out << a.name;
}

#ifdef GALDREN_HAVE_XTEST
// What a desktop with a panel announces: the part of the screen left to windows.
bool announceUsable(const std::string& displayName, const Area& area) {
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return false;
    const long values[4] = {area.x, area.y, area.w, area.h};
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(values), 4);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}
#endif

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WindowFit : public ::testing::TestWithParam<Asked> {
  protected:
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }
    std::string dir = testing_support::makeTempDir("xfit");
};

TEST_P(WindowFit, AWindowTooLargeForTheScreenOpensWholeOnItWithItsShape) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
#ifndef GALDREN_HAVE_XTEST
    WINDOW_TEST_CANNOT_RUN("built without X11 and XTest (scripts/deps installs them)");
#else
    const Asked asked = GetParam();
    x11_test::VirtualServer server(kScreenW, kScreenH, dir + "/xvfb.txt");
    if (server.name().empty()) {
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                               << readFile(dir + "/xvfb.txt"));
    }
    const Area usable =
        asked.panel ? Area{0, 100, kScreenW - 100, kScreenH - 100} : Area{0, 0, kScreenW, kScreenH};
    if (asked.panel) {
        ASSERT_TRUE(announceUsable(server.name(), usable));
    }
    const std::string log = dir + "/output.txt";
    sdl_test::Child game(
        {GALDREN_BINARY, "--documents", dir + "/docs", "--settings", dir + "/no-settings.json",
         "--pixels", std::to_string(asked.w) + "x" + std::to_string(asked.h)},
        {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
         "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY"},
        log);
    x11_test::Player player(server.name());
    ASSERT_TRUE(player.connected());
    ASSERT_TRUE(player.attach(game.pid(), 60s)) << "no window\n" << readFile(log);
    const int w = player.width(), h = player.height(), x = player.left(), y = player.top();
    game.signal(SIGTERM);
    ASSERT_EQ(game.wait(30s), 0) << readFile(log);
    const std::string said = readFile(log);
    SCOPED_TRACE("the window: " + std::to_string(w) + " x " + std::to_string(h) + " at " +
                 std::to_string(x) + ", " + std::to_string(y) + "\n" + said);

    EXPECT_GE(x, usable.x);
    EXPECT_GE(y, usable.y);
    EXPECT_LE(x + w, usable.x + usable.w);
    EXPECT_LE(y + h, usable.y + usable.h);
    const std::string told = "pixels do not fit the screen's usable";
    if (asked.fits) {
        EXPECT_EQ(w, asked.w);
        EXPECT_EQ(h, asked.h);
        EXPECT_EQ(count(said, told), 0u);
        return;
    }
    // Shrunk to the usable area along the side that sets the scale, the shape within a pixel.
    EXPECT_TRUE(w > usable.w - 100 || h > usable.h - 100) << "shrunk further than it needs";
    EXPECT_LE(std::abs(w * asked.h - h * asked.w), std::max(asked.w, asked.h));
    EXPECT_EQ(count(said, told), 1u);
    EXPECT_NE(
        said.find(std::to_string(asked.w) + " x " + std::to_string(asked.h) + " " + told + " " +
                  std::to_string(usable.w) + " x " + std::to_string(usable.h) +
                  ", so the window opens at " + std::to_string(w) + " x " + std::to_string(h)),
        std::string::npos);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Screen1920x1080, WindowFit,
    ::testing::Values(Asked{"Tall1280x1920", 1280, 1920, false, false},
                      Asked{"Wide3000x2000", 3000, 2000, false, false},
                      Asked{"Tall1280x1920BesideAPanel", 1280, 1920, true, false},
                      Asked{"Wide3000x2000BesideAPanel", 3000, 2000, true, false},
                      Asked{"Fitting600x900BesideAPanel", 600, 900, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif  // GALDREN_HAVE_SDL
