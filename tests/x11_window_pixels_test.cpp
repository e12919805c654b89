// The window people run: the game's own binary with its default renderer on an X server of the
// test's own, played through XTest. After every step of one table, once the game is at rest, what
// the server shows of the window (XGetImage) must be, pixel for pixel, a fresh screenshot of the
// display list it shows (asked of the game by SIGUSR1, and written at its first turn at rest, see
// window_shot.hpp), and the step must have changed the picture where it says. At the phone's
// pixels and at four times as many.
#ifdef GALDREN_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "sdl_asset_pixels.hpp"
#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::readFile;

// A picture of the window: its size and 0xRRGGBB pixels, row by row.
using Picture = sdl_test::RgbPicture;

std::string hex(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}

// The content units' place in the window: the game's 320 x 512 area, fitted whole and centred.
struct Fit {
    double scale, left, top;
    Fit(int w, int h)
        : scale(std::min(w / 320.0, h / 512.0)),
          left((w - 320 * scale) / 2),
          top((h - 512 * scale) / 2) {}
    int x(double u) const { return static_cast<int>(left + u * scale); }
    int y(double v) const { return static_cast<int>(top + v * scale); }
};

struct Size {
    int w, h;
};
void PrintTo(const Size& s, std::ostream* out) {
    *out << s.w << " x " << s.h;
}

class WindowPixels : public ::testing::TestWithParam<Size> {
  protected:
    void SetUp() override {
#ifndef GALDREN_HAVE_XTEST
        WINDOW_TEST_CANNOT_RUN("built without X11 and XTest (scripts/deps installs them)");
#endif
    }
    void TearDown() override {
        if (HasFailure()) {
            std::printf("the pictures are kept in %s\n", dir.c_str());
            return;
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Picture grab(x11_test::Player& player) {
        x11_test::Player::Image image = player.grab();
        return {image.width, image.height, std::move(image.pixels)};
    }
    // A fresh screenshot from the game, of the frame it shows once it is at rest.
    std::optional<Picture> shot(sdl_test::Child& run) {
        return sdl_test::shotAtRest(run, shotFile);
    }
    void keep(const Picture& p, const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(p.px.data()), p.w, p.h, 32, p.w * 4, SDL_PIXELFORMAT_RGB888);
        if (!s) return;
        SDL_SaveBMP(s, (dir + "/" + name + ".bmp").c_str());
        SDL_FreeSurface(s);
    }

    std::string dir = testing_support::makeTempDir("xpixels");
    std::string shotFile = dir + "/shot.png";
};

// What a step changes: nothing, the picture somewhere, or the pixel at a point of the content.
struct Changes {
    enum { Nothing, Anywhere, At } what = Nothing;
    double x = 0, y = 0;
};
constexpr Changes kNothing{}, kAnywhere{Changes::Anywhere};
constexpr Changes at(double x, double y) {
    return {Changes::At, x, y};
}

TEST_P(WindowPixels, TheServerShowsAFreshScreenshotOfTheSameFrameAfterEveryStep) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const Size size = GetParam();
    x11_test::VirtualServer server(size.w + 60, size.h + 60, dir + "/xvfb.txt");
    if (server.name().empty()) {
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                               << readFile(dir + "/xvfb.txt"));
    }
    const std::string log = dir + "/output.txt";
    sdl_test::Child run(
        {GALDREN_BINARY, "--documents", dir + "/docs", "--settings", dir + "/no-settings.json",
         "--pixels", std::to_string(size.w) + "x" + std::to_string(size.h), "--seed", "1"},
        {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
         "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY", "GALDREN_WINDOW_SHOT=" + shotFile},
        log);
    ASSERT_GT(run.pid(), 0);
    x11_test::Player player(server.name());
    ASSERT_TRUE(player.connected());
    ASSERT_TRUE(player.attach(run.pid(), 60s)) << readFile(log);
    player.focusWindow();

    auto tap = [&](double x, double y) {
        const Fit fit(player.width(), player.height());
        player.moveTo(fit.x(x), fit.y(y));
        player.button(true);
        std::this_thread::sleep_for(60ms);
        player.button(false);
        std::this_thread::sleep_for(120ms);
    };
    auto tiles = [&](std::vector<int> numbers) {
        for (int t : numbers) tap(25.6 + 38.4 * ((t - 1) % 7), t <= 7 ? 389.1 : 430.1);
    };
    auto heldAndSlidOff = [&](double x, double y) {
        const Fit fit(player.width(), player.height());
        player.moveTo(fit.x(x), fit.y(y));
        player.button(true);
        for (int i = 1; i <= 5; ++i) {
            std::this_thread::sleep_for(40ms);
            player.moveTo(fit.x(x + 12 * i), fit.y(y));
        }
        player.button(false);
    };
    const double kCloseX = 40, kCloseY = 206;  // both panels' close button
    struct Step {
        const char* what;
        std::function<void()> act;
        Changes changes;
    };
    // Level 1's answer is DRAGON: tiles 4, 14, 5, 6, 10, 13.
    const std::vector<Step> steps = {
        {"the menu", [] {}, kNothing},
        {"Play: the level slides in", [&] { tap(160, 333); }, at(80, 307.2)},
        {"a tap places a letter", [&] { tiles({1}); }, at(25.6, 389.1)},
        {"a second letter", [&] { tiles({2}); }, at(64, 389.1)},
        {"erase", [&] { tap(294.4, 389.1); }, at(25.6, 389.1)},
        {"half a wrong row",
         [&] {
             tiles({1, 2, 3});
         },
         at(144, 307.2)},
        {"the wrong row full, spun out and reset",
         [&] {
             tiles({8, 9, 11});
         },
         at(80, 307.2)},
        {"the coin store opened", [&] { tap(289.3, 150); }, at(160, 256)},
        {"its close button held and slid off", [&] { heldAndSlidOff(kCloseX, kCloseY); }, kNothing},
        {"the coin store closed", [&] { tap(kCloseX, kCloseY); }, at(160, 256)},
        {"the hint offer", [&] { tap(294.4, 430.1); }, at(160, 256)},
        {"the hint offer closed", [&] { tap(kCloseX, kCloseY); }, at(160, 256)},
        {"the level solved: the next one slides in",
         [&] {
             tiles({4, 14, 5, 6, 10, 13});
         },
         kAnywhere},
        {"an expose", [&] { player.expose(); }, kNothing},
        {"a resize: bars at the sides", [&] { player.resize(size.w, size.h * 3 / 4); }, kAnywhere},
        {"a tap through the bars", [&] { tiles({1}); }, at(25.6, 389.1)},
    };
    Picture before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_EQ(run.wait(20ms), -1) << "the game ended:\n" << readFile(log);
        // The frame on screen once the screenshot is written is the frame it shows. An event
        // the window gets only after it came to rest (the end of an expose, a resize as the
        // server settles it) brings another frame and another rest: then the test looks again.
        Picture shown;
        std::optional<Picture> fresh;
        for (int tries = 0; tries < 5; ++tries) {
            fresh = shot(run);
            ASSERT_TRUE(fresh) << "no screenshot:\n" << readFile(log);
            shown = grab(player);
            if (shown == *fresh) break;
        }
        ASSERT_EQ(fresh->w, shown.w);
        ASSERT_EQ(fresh->h, shown.h);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < shown.h; ++y) {
            for (int x = 0; x < shown.w; ++x) {
                if (shown.at(x, y) == fresh->at(x, y)) continue;
                if (differing++ == 0) firstX = x, firstY = y;
            }
        }
        if (differing) {
            keep(shown, "shown");
            keep(*fresh, "screenshot");
        }
        ASSERT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << "): shown "
                                << hex(shown.at(firstX, firstY)) << ", screenshot "
                                << hex(fresh->at(firstX, firstY));
        if (step.changes.what == Changes::At) {
            const Fit fit(shown.w, shown.h);
            const int x = fit.x(step.changes.x), y = fit.y(step.changes.y);
            ASSERT_EQ(before.w, shown.w);
            EXPECT_NE(before.at(x, y), shown.at(x, y)) << "nothing changed at " << x << ", " << y;
        } else if (step.changes.what == Changes::Anywhere) {
            EXPECT_NE(before, shown) << "the picture did not change";
        } else if (!before.px.empty()) {
            EXPECT_EQ(before, shown) << "the picture changed";
        }
        before = std::move(shown);
    }
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(30s), 0) << readFile(log);
}

INSTANTIATE_TEST_SUITE_P(AtTwoSizes, WindowPixels,
                         ::testing::Values(Size{640, 960}, Size{1280, 1920}), [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace

#endif  // GALDREN_HAVE_SDL
