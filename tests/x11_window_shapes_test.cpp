// A window started at any shape shows what the default window resized to that shape shows: the
// phone is held upright, so a wider window shows the 2 : 3 phone with bars beside it. Compared on
// the menu and on level 164 (a long question beside the side icons), as the X server shows them.
// And the window has the game's icon.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "sdl_asset_pixels.hpp"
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
using Clock = std::chrono::steady_clock;
using testing_support::readFile;

struct Shape {
    int w, h;
};
void PrintTo(const Shape& s, std::ostream* out) {
    *out << s.w << " x " << s.h;
}
std::string pixels(const Shape& s) {
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// What the server shows of the window, 0xRRGGBB row by row, with its size.
using Shown = sdl_test::RgbPicture;

Shown grab(x11_test::Player& player) {
    x11_test::Player::Image image = player.grab();
    return {image.width, image.height, std::move(image.pixels)};
}

// What the server shows once the game is at rest: the game is asked for a screenshot, which it
// writes at its first turn with nothing to draw and nothing due, and the server's picture is taken
// when it matches that frame. An event that comes only after the rest (a resize as the server
// settles it) brings another frame and another rest: then it looks again.
std::optional<Shown> settled(x11_test::Player& player, sdl_test::Child& game,
                             const std::string& shotFile) {
    for (int tries = 0; tries < 5; ++tries) {
        const std::optional<Shown> fresh = sdl_test::shotAtRest(game, shotFile);
        if (!fresh) return std::nullopt;
        Shown shown = grab(player);
        if (shown == *fresh) return shown;
    }
    return std::nullopt;
}

// How many pixels differ by more than 5 % in some channel.
long pixelsOff(const Shown& a, const Shown& b) {
    long off = 0;
    for (size_t i = 0; i < a.px.size() && i < b.px.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>(a.px[i] >> shift & 0xff);
            const int cb = static_cast<int>(b.px[i] >> shift & 0xff);
            if (std::abs(ca - cb) * 20 > 255) {
                ++off;
                break;
            }
        }
    }
    return off;
}

#ifdef GALDREN_HAVE_XTEST
// The _NET_WM_ICON of the top-level window made by process pid: width, height, then ARGB pixels.
// Empty if there is no such window or it has no icon.
std::vector<unsigned long> windowIcon(const std::string& displayName, pid_t pid) {
    std::vector<unsigned long> icon;
    Display* d = XOpenDisplay(displayName.c_str());
    if (!d) return icon;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    const Atom iconAtom = XInternAtom(d, "_NET_WM_ICON", False);
    auto cardinals = [&](Window w, Atom what, long most) {
        std::vector<unsigned long> out;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, w, what, 0, most, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data && format == 32) {
            // Each value comes in a long, sign-extended from its 32 bits.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < items; ++i) out.push_back(values[i] & 0xffffffffUL);
        }
        if (data) XFree(data);
        return out;
    };
    Window rootBack = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &rootBack, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && icon.empty(); ++i) {
            const auto owner = cardinals(children[i], pidAtom, 1);
            if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid)
                icon = cardinals(children[i], iconAtom, 1 << 20);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(d);
    return icon;
}
#endif

class WindowShapes : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
#ifndef GALDREN_HAVE_XTEST
        WINDOW_TEST_CANNOT_RUN("built without X11 and XTest (scripts/deps installs them)");
#endif
    }
    void TearDown() override {
        std::error_code ec;
        if (!HasFailure()) fs::remove_all(dir, ec);
    }

    // A window started at startAt, then resized to resizeTo if given, shows the menu and then,
    // after Play, the level the saves hold.
    struct Run {
        std::optional<Shown> menu, level;
    };
    Run play(const std::string& display, const Shape& startAt, std::optional<Shape> resizeTo,
             const std::string& name) {
        const std::string docs = dir + "/" + name;
        fs::create_directories(docs);
        std::ofstream(docs + "/Vad.txt") << "{\"money\": 164}";
        const std::string log = dir + "/" + name + ".txt";
        const std::string shotFile = dir + "/" + name + ".png";
        sdl_test::Child game(
            {GALDREN_BINARY, "--documents", docs, "--settings", dir + "/no-settings.json",
             "--pixels", pixels(startAt), "--seed", "1"},
            {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
             "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY", "GALDREN_WINDOW_SHOT=" + shotFile},
            log);
        Run run;
        x11_test::Player player(display);
        // A game that ends before its window shows (a refused record, say) fails at once.
        bool attached = false;
        for (const auto until = Clock::now() + 60s; !attached && game.pid() > 0 &&
                                                    player.connected() && Clock::now() < until &&
                                                    game.wait(1ms) == -1;)
            attached = player.attach(game.pid(), 250ms);
        if (!attached) {
            ADD_FAILURE() << name << ": no window\n" << readFile(log);
            return run;
        }
        player.focusWindow();
        if (resizeTo) player.resize(resizeTo->w, resizeTo->h);
        run.menu = settled(player, game, shotFile);
        // Play, at the centre of its button: the content area is 320 x 512 units, centred.
        const double scale = std::min(player.width() / 320.0, player.height() / 512.0);
        player.moveTo(static_cast<int>((player.width() - 320 * scale) / 2 + 160 * scale),
                      static_cast<int>((player.height() - 512 * scale) / 2 + 333 * scale));
        player.button(true);
        std::this_thread::sleep_for(60ms);
        player.button(false);
        // The click reaches the game before it is asked for its rest, so the rest is the level's.
        std::this_thread::sleep_for(100ms);
        run.level = settled(player, game, shotFile);
        game.signal(SIGTERM);
        EXPECT_EQ(game.wait(30s), 0) << name << ":\n" << readFile(log);
        return run;
    }

    std::string dir = testing_support::makeTempDir("xshapes");
};

TEST_P(WindowShapes, AStartedWindowShowsWhatTheDefaultResizedToItsShapeShows) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const Shape shape = GetParam();
    // The default window opens centred and a resize keeps its corner: room for it on both sides.
    x11_test::VirtualServer server(2 * std::max(shape.w, 640) + 60, 2 * std::max(shape.h, 960) + 60,
                                   dir + "/xvfb.txt");
    if (server.name().empty()) {
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                               << readFile(dir + "/xvfb.txt"));
    }
    const Run resized = play(server.name(), {640, 960}, shape, "resized");
    const Run started = play(server.name(), shape, std::nullopt, "started");
    const std::pair<const char*, std::optional<Shown> Run::*> screens[] = {
        {"the menu", &Run::menu}, {"level 164", &Run::level}};
    for (const auto& [what, screen] : screens) {
        SCOPED_TRACE(what);
        const auto& a = resized.*screen;
        const auto& b = started.*screen;
        ASSERT_TRUE(a && b) << "the window never stood still";
        ASSERT_FALSE(a->px.empty() || b->px.empty()) << "the server showed nothing";
        ASSERT_EQ(a->w, shape.w);
        ASSERT_EQ(a->h, shape.h);
        ASSERT_EQ(b->w, a->w);
        ASSERT_EQ(b->h, a->h);
        const long total = static_cast<long>(a->w) * a->h;
        EXPECT_LE(pixelsOff(*a, *b) * 100, total)
            << pixelsOff(*a, *b) << " of " << total << " pixels off by more than 5 %";
    }
}

INSTANTIATE_TEST_SUITE_P(Started, WindowShapes,
                         ::testing::Values(Shape{1200, 800}, Shape{900, 900}, Shape{500, 700},
                                           Shape{700, 960}),
                         [](const auto& info) { return pixels(info.param); });

TEST(WindowIcon, TheWindowShowsTheGamesIcon) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
#ifndef GALDREN_HAVE_XTEST
    WINDOW_TEST_CANNOT_RUN("built without X11 and XTest (scripts/deps installs them)");
#else
    const std::string dir = testing_support::makeTempDir("xicon");
    x11_test::VirtualServer server(700, 1020, dir + "/xvfb.txt");
    if (server.name().empty()) {
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                               << readFile(dir + "/xvfb.txt"));
    }
    const std::string log = dir + "/output.txt";
    sdl_test::Child game(
        {GALDREN_BINARY, "--documents", dir + "/docs", "--settings", dir + "/no-settings.json"},
        {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
         "WAYLAND_DISPLAY"},
        log);
    x11_test::Player player(server.name());
    ASSERT_TRUE(player.connected());
    ASSERT_TRUE(player.attach(game.pid(), 60s)) << readFile(log);
    const std::vector<unsigned long> icon = windowIcon(server.name(), game.pid());
    ASSERT_GE(icon.size(), 2u) << "no _NET_WM_ICON";
    ASSERT_EQ(icon[0], 128u);
    ASSERT_EQ(icon[1], 128u);
    ASSERT_EQ(icon.size(), 2 + 128u * 128u);
    // The picture, not an empty square: opaque in the middle, clear at the rounded corners.
    EXPECT_EQ(icon[2 + 64 * 128 + 64] >> 24, 0xffu);
    EXPECT_EQ(icon[2] >> 24, 0u);
    game.signal(SIGTERM);
    EXPECT_EQ(game.wait(30s), 0) << readFile(log);
    std::error_code ec;
    if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
#endif
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
