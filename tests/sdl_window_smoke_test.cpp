// The real program in a real window: started under a virtual X server with the dummy sound
// driver, left to draw, then stopped with SIGTERM like a session manager would. It must exit
// cleanly and leave its saved state behind.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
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

class WindowSmoke : public ::testing::Test {
  protected:
    void SetUp() override {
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

    auto until = std::chrono::steady_clock::now() + 30s;
    while (readFile(log).find("first frame") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(run.wait(50ms), -1) << "ended before drawing:\n" << readFile(log);
    }
    ASSERT_NE(readFile(log).find("first frame"), std::string::npos) << readFile(log);
    std::this_thread::sleep_for(1s);  // a second of frames

    const auto stopped = fs::file_time_type::clock::now();
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.wait(20s), 0) << readFile(log);
    for (const char* saved : {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"}) {
        std::error_code ec;
        auto written = fs::last_write_time(docs + "/" + saved, ec);
        ASSERT_FALSE(ec) << saved << " was not written";
        EXPECT_GE(written, stopped - 50ms) << saved << " was not written on the way out";
    }
}

// Over ssh or in a bare console there is nothing to show a window on: the game says so at once,
// naming what it looked for and the way to play without one, instead of running unseen.
TEST(NoDisplay, TheWindowBuildExitsAtOnceNamingTheDisplayAndTheHeadlessMode) {
    const std::string dir = testing_support::makeTempDir("nodisplay"), log = dir + "/output.txt";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        const char* named;
    };
    const Case cases[] = {
        {"no display at all",
         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "DISPLAY is not set"},
        {"a display nobody serves",
         {"DISPLAY=:73", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
         "DISPLAY=:73"},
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
        EXPECT_GT(status, 0);
        const std::string said = readFile(log);
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_NE(said.find("--headless"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(dir + "/docs/coinsample.txt")) << "it started a game";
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
