// The real program in a real window: started under a virtual X server with the dummy sound
// driver, left to draw (or played), then stopped with SIGTERM like a session manager would, or
// closed. It must exit cleanly and leave its saved state behind.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing_support::readFile;

constexpr auto kAnswerLimit = 15s;  // a busy machine (or a sanitizer build) answers late

class WindowSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
#ifndef GALDREN_HAVE_XTEST
        WINDOW_TEST_CANNOT_RUN("built without X11 and XTest (scripts/deps installs them)");
#endif
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir = testing_support::makeTempDir("smoke");
};

::testing::AssertionResult drewItsFirstFrame(sdl_test::Child& run, const std::string& log) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (readFile(log).find("first frame") == std::string::npos) {
        if (run.wait(50ms) != -1)
            return ::testing::AssertionFailure() << "ended before drawing:\n" << readFile(log);
        if (std::chrono::steady_clock::now() > until)
            return ::testing::AssertionFailure() << "no first frame:\n" << readFile(log);
    }
    return ::testing::AssertionSuccess();
}

void expectEveryTableWrittenSince(const std::string& docs, fs::file_time_type stopped) {
    for (const char* saved : {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"}) {
        std::error_code ec;
        auto written = fs::last_write_time(docs + "/" + saved, ec);
        EXPECT_FALSE(ec) << saved << " was not written";
        EXPECT_GE(written, stopped - 50ms) << saved << " was not written on the way out";
    }
}

TEST_F(WindowSmoke, DrawsThenExitsCleanlyOnSigtermWithTheSavedStateWritten) {
    const std::string docs = dir + "/docs", log = dir + "/output.txt";
    // A server of the test's own: xvfb-run -a races other servers starting beside it.
    x11_test::VirtualServer server(800, 1000, dir + "/xvfb.txt");
    if (server.name().empty())
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                               << readFile(dir + "/xvfb.txt"));
    sdl_test::Child run(
        {GALDREN_BINARY, "--documents", docs, "--settings", dir + "/no-settings.json", "--pixels",
         "640x960", "--verbose"},
        {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, log);
    ASSERT_GT(run.pid(), 0);

    ASSERT_TRUE(drewItsFirstFrame(run, log));
    std::this_thread::sleep_for(1s);  // a second of frames

    const auto stopped = fs::file_time_type::clock::now();
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait(20s), 0) << readFile(log);
    expectEveryTableWrittenSince(docs, stopped);
}

// Without the X shared-memory extension (ssh, many VNC servers, containers) the window's pixels
// live in memory that Xlib allocates and frees itself, with the C library's free(). Played a
// little, resized again and again, then ended both ways a player ends it.
TEST_F(WindowSmoke, WithoutSharedMemoryThePlayedAndResizedWindowExitsCleanlyEitherWay) {
    x11_test::VirtualServer server(800, 1000, dir + "/xvfb.txt", {"-extension", "MIT-SHM"});
    ASSERT_FALSE(server.name().empty()) << readFile(dir + "/xvfb.txt");
    x11_test::Player player(server.name());
    ASSERT_TRUE(player.connected()) << "cannot reach " << server.name() << " with XTest";

    struct Ending {
        const char* what;
        bool closeBox;
    };
    for (const Ending& end : {Ending{"SIGTERM", false}, Ending{"the close box", true}}) {
        SCOPED_TRACE(end.what);
        const std::string docs = dir + "/" + (end.closeBox ? "closed" : "stopped");
        const std::string log = docs + ".txt";
        sdl_test::Child run({GALDREN_BINARY, "--documents", docs, "--settings",
                             dir + "/no-settings.json", "--pixels", "480x768", "--verbose"},
                            {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11",
                             "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY", "XAUTHORITY"},
                            log);
        ASSERT_GT(run.pid(), 0);
        ASSERT_TRUE(drewItsFirstFrame(run, log));
        ASSERT_TRUE(player.attach(run.pid(), 20s)) << readFile(log);

        // A point given in the game's 320 x 512 content units, at the window's size now.
        auto click = [&](double x, double y) {
            player.moveTo(static_cast<int>(x * player.width() / 320),
                          static_cast<int>(y * player.height() / 512));
            player.button(true);
            std::this_thread::sleep_for(30ms);
            player.button(false);
            std::this_thread::sleep_for(150ms);
        };
        auto stillThere = [&](const std::string& after) -> ::testing::AssertionResult {
            if (!player.ping(kAnswerLimit))
                return ::testing::AssertionFailure() << "no answer after " << after;
            // The ping is answered before the frame that follows is drawn: give it that frame.
            std::this_thread::sleep_for(200ms);
            if (const int status = run.wait(1ms); status != -1) {
                return ::testing::AssertionFailure()
                       << "ended (" << status << ") after " << after << ":\n"
                       << readFile(log);
            }
            return ::testing::AssertionSuccess();
        };
        click(160, 333);  // Play
        std::this_thread::sleep_for(700ms);
        click(26, 389);  // two tiles of the first level
        click(64, 389);
        ASSERT_TRUE(stillThere("playing"));
        struct Size {
            int w, h;
        };
        for (const Size& s : {Size{600, 900}, Size{320, 480}, Size{700, 760}, Size{480, 768}}) {
            const std::string size = std::to_string(s.w) + " x " + std::to_string(s.h);
            player.resize(s.w, s.h);
            ASSERT_TRUE(stillThere("the resize to " + size));
            click(102, 389);
            ASSERT_TRUE(stillThere("a click at " + size));
        }

        const auto stopped = fs::file_time_type::clock::now();
        if (end.closeBox)
            player.close();
        else
            run.signal(SIGTERM);
        EXPECT_EQ(run.wait(20s), 0) << readFile(log);
        expectEveryTableWrittenSince(docs, stopped);
        EXPECT_EQ(readFile(log).find("cannot"), std::string::npos) << readFile(log);
    }
}

// Over ssh or in a bare console there is nothing to show a window on: the game says so at once,
// in one line of its own naming what it looked for and what to do, instead of running unseen.
// Nothing that SDL's drivers or the libraries under them print while they look reaches the
// terminal (Wayland's client complains of a missing XDG_RUNTIME_DIR), and a player is not sent to
// the driver, which no person can play.
TEST(NoDisplay, TheWindowBuildExitsAtOnceInOneLineNamingTheDisplayAndWhatToDo) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
    const std::string dir = testing_support::makeTempDir("nodisplay"), log = dir + "/output.txt";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        const char* named;
    };
    const Case cases[] = {
        {"no display at all",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "DISPLAY and WAYLAND_DISPLAY are not set"},
        {"a display nobody serves",
         {"DISPLAY=:73", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "DISPLAY=:73 cannot be reached"},
        {"the X11 driver asked for by name",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"},
         "not set with SDL_VIDEODRIVER=x11"},
        {"no runtime folder either",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "DISPLAY and WAYLAND_DISPLAY are not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> env = c.env;
        env.push_back("SDL_AUDIODRIVER=dummy");
        sdl_test::Child run(
            {GALDREN_BINARY, "--documents", dir + "/docs", "--settings", dir + "/no-settings.json"},
            env, log);
        ASSERT_GT(run.pid(), 0);
        const int status = run.wait(20s);
        ASSERT_NE(status, -1) << "still running without a display";
        EXPECT_EQ(status, 1);
        const std::string said = readFile(log);
        EXPECT_EQ(said.rfind("galdren-quiz: no display to open a window on: ", 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "more than the game's line:\n" << said;
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_NE(said.find("Play on a desktop, or set DISPLAY"), std::string::npos) << said;
        EXPECT_EQ(said.find("--headless"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir + "/docs")) << "it started a game";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The records are checked once the display is open, and a broken one stops the start before
// any window shows, with its own message, whether or not there is a display to show one on.
TEST(BrokenRecords, StopTheWindowBuildBeforeAWindowOpensWithOrWithoutADisplay) {
    const std::string dir = testing_support::makeTempDir("broken"), log = dir + "/output.txt";
    fs::create_directories(dir + "/data");
    fs::copy(GALDREN_SOURCE_DIR "/levels", dir + "/data/levels");
    fs::create_directory_symlink(GALDREN_ASSET_DIR, dir + "/data/assets");
    std::ofstream(dir + "/data/levels/game5.json") << "{\"LevelNum\": 5,";
    const std::vector<std::string> game = {GALDREN_BINARY,
                                           "--data",
                                           dir + "/data",
                                           "--documents",
                                           dir + "/docs",
                                           "--settings",
                                           dir + "/no-settings.json",
                                           "--verbose"};
    struct Case {
        const char* what;
        std::vector<std::string> before, env;
    };
    std::vector<Case> cases = {
        {"no display", {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
    };
#ifdef GALDREN_HAVE_XTEST
    // A server of the test's own: xvfb-run -a races other servers starting beside it.
    x11_test::VirtualServer server(800, 1000, dir + "/xvfb.txt");
    if (!server.name().empty())
        cases.push_back({"a display", {}, {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11"}});
    else if (!x11_test::skipWindowTests())
        ADD_FAILURE() << "no virtual X server (scripts/deps installs Xvfb):\n"
                      << readFile(dir + "/xvfb.txt")
                      << "\n(GALDREN_SKIP_WINDOW_TESTS=1 skips the real-window tests)";
#endif
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = c.before;
        argv.insert(argv.end(), game.begin(), game.end());
        c.env.push_back("SDL_AUDIODRIVER=dummy");
        sdl_test::Child run(argv, c.env, log);
        ASSERT_GT(run.pid(), 0);
        const int status = run.wait(30s);
        ASSERT_NE(status, -1) << "still running with a broken record";
        EXPECT_EQ(status, 1);
        const std::string said = readFile(log);
        EXPECT_NE(said.find("game5.json"), std::string::npos) << said;
        EXPECT_NE(said.find("cannot start with broken level records"), std::string::npos) << said;
        EXPECT_EQ(said.find("first frame"), std::string::npos) << "a window was drawn:\n" << said;
        EXPECT_EQ(said.find("DISPLAY"), std::string::npos) << "the record comes first:\n" << said;
        EXPECT_FALSE(fs::exists(dir + "/docs/coinsample.txt")) << "it started a game";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
