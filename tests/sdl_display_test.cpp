// The real program on an X server of the test's own, with no window manager, where the display
// does what a player's may: the focus goes elsewhere and clicks still come, the server stops
// answering, the server goes away. The game is on level 1 (DRAGON) with 600 coins, 480 x 768
// pixels (320 x 512 units at 1.5 pixels a unit).
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::readFile;

constexpr int kPixelsW = 480, kPixelsH = 768;
const char* const kTables[] = {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"};

// Where things are on level 1, in content units: its answer's tiles in order, and the rest.
struct At {
    double x, y;
};
const At kDragon[] = {{140.8, 389.1}, {256, 430.1},   {179.2, 389.1},
                      {217.6, 389.1}, {102.4, 430.1}, {217.6, 430.1}};
constexpr At kPlay{160, 332.8}, kHint{294.4, 430.1}, kVideo{300, 100}, kPanelButton{160, 281};

class OwnDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef GALDREN_HAVE_XTEST
        WINDOW_TEST_CANNOT_RUN("built without XTest (scripts/deps installs libxtst-dev)");
#endif
        server = std::make_unique<x11_test::VirtualServer>(kPixelsW + 100, kPixelsH + 60,
                                                           dir + "/xvfb.txt");
        if (server->name().empty()) {
            WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                                   << readFile(dir + "/xvfb.txt"));
        }
        fs::create_directories(docs);
        std::ofstream(docs + "/coinsample.txt") << "{\"money\": 600}";
        std::ofstream(docs + "/Vad.txt") << "{\"money\": 1}";
        game = std::make_unique<sdl_test::Child>(
            std::vector<std::string>{GALDREN_BINARY, "--documents", docs, "--settings",
                                     dir + "/no-settings.json", "--pixels",
                                     std::to_string(kPixelsW) + "x" + std::to_string(kPixelsH),
                                     "--seed", "1", "--verbose"},
            std::vector<std::string>{"DISPLAY=" + server->name(), "SDL_VIDEODRIVER=x11",
                                     "SDL_AUDIODRIVER=dummy", "WAYLAND_DISPLAY", "XAUTHORITY"},
            log);
        ASSERT_GT(game->pid(), 0);
    }
    void TearDown() override {
        game.reset();
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Waits for the first frame, then finds the window and gives it the focus.
    void attach(x11_test::Player& player) {
        ASSERT_TRUE(player.connected()) << "cannot reach " << server->name() << " with XTest";
        const auto until = Clock::now() + 60s;
        while (readFile(log).find("first frame") == std::string::npos) {
            ASSERT_EQ(game->wait(20ms), -1) << "ended before its first frame:\n" << readFile(log);
            ASSERT_LT(Clock::now(), until) << "no first frame:\n" << readFile(log);
        }
        ASSERT_TRUE(player.attach(game->pid(), 20s)) << "no window on " << server->name();
        player.focusWindow();
        ASSERT_TRUE(player.ping(15s)) << readFile(log);
    }
    void click(x11_test::Player& player, At at, std::chrono::milliseconds after = 150ms) {
        player.moveTo(static_cast<int>(at.x * 1.5), static_cast<int>(at.y * 1.5));
        player.button(true);
        std::this_thread::sleep_for(40ms);
        player.button(false);
        std::this_thread::sleep_for(after);
    }
    // From the menu to level 1, where a hint is bought: 501 coins and one hint letter, saved.
    void buyAHint(x11_test::Player& player) {
        click(player, kPlay, 1000ms);
        click(player, kHint, 800ms);
        click(player, kPanelButton, 1500ms);
        ASSERT_TRUE(holds("coinsample.txt", 501, 10s)) << readFile(docs + "/coinsample.txt");
    }
    // Whether the table's file holds that number within the time.
    bool holds(const std::string& file, int number, Clock::duration limit) {
        const auto until = Clock::now() + limit;
        do {
            auto table = nlohmann::json::parse(readFile(docs + "/" + file), nullptr, false);
            if (table.is_object() && table.value("money", -1) == number) return true;
            std::this_thread::sleep_for(50ms);
        } while (Clock::now() < until);
        return false;
    }
    // Marks every table as written long ago, so that a write after this is told by its time.
    void markOld() {
        for (const char* table : kTables) {
            std::error_code ec;
            fs::last_write_time(docs + "/" + table, kOld, ec);
        }
    }
    bool allRewritten(Clock::duration limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            bool all = true;
            for (const char* table : kTables) {
                std::error_code ec;
                all = all && fs::last_write_time(docs + "/" + table, ec) > kOld + 24h && !ec;
            }
            if (all) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    const fs::file_time_type kOld = fs::file_time_type::clock::now() - 87600h;
    std::string dir = testing_support::makeTempDir("display");
    std::string docs = dir + "/docs", log = dir + "/output.txt";
    std::unique_ptr<x11_test::VirtualServer> server;
    std::unique_ptr<sdl_test::Child> game;
};

// With the focus elsewhere the game is paused and its picture still. A click on it brings the
// focus back, which resumes the game, and presses nothing: the answer spelt after it wins the
// level. Had the waking click pressed its tile as well, the row would have been DDRAGO, wrong.
TEST_F(OwnDisplay, AClickIntoAPausedWindowResumesItAndPressesNothing) {
    x11_test::Player player(server->name());
    attach(player);
    if (HasFatalFailure()) return;
    click(player, kPlay, 1000ms);
    markOld();
    player.focusAway();
    ASSERT_TRUE(allRewritten(10s)) << "the game did not hear of the focus going:\n"
                                   << readFile(log);
    markOld();
    click(player, kDragon[0], 0ms);
    const auto until = Clock::now() + 10s;
    while (!player.focused() && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(player.focused()) << "the click did not bring the focus back";
    ASSERT_TRUE(allRewritten(10s)) << "the game did not resume:\n" << readFile(log);
    for (At tile : kDragon) click(player, tile);
    EXPECT_TRUE(holds("Vad.txt", 2, 15s)) << "level 1 was not won:\n"
                                          << readFile(docs + "/Vad.txt") << readFile(log);
    EXPECT_TRUE(holds("coinsample.txt", 610, 1s)) << readFile(docs + "/coinsample.txt");
}

// A display that stops answering in the middle of the rewarded video (the window drawing every
// frame), or goes away: the game saves, says so in one line of its own and exits 1, and the
// first SIGTERM still ends it.
struct Failure {
    const char* name;
    int serverSignal;
    bool thenTerm;
    std::string before, after;  // the line, around "the display :N"
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class DisplayFails : public OwnDisplay, public ::testing::WithParamInterface<Failure> {};

TEST_P(DisplayFails, TheGameSavesSaysSoInOneLineAndExits1) {
    const Failure& f = GetParam();
    {
        // Gone before the server is stopped or killed: its own connection would hang or end
        // this process.
        x11_test::Player player(server->name());
        attach(player);
        if (HasFatalFailure()) return;
        buyAHint(player);
        if (HasFatalFailure()) return;
        click(player, kVideo, 800ms);
        click(player, kPanelButton, 300ms);
    }
    server->signal(f.serverSignal);
    if (f.thenTerm) {
        std::this_thread::sleep_for(300ms);
        game->signal(SIGTERM);
    }
    ASSERT_EQ(game->wait(60s), 1) << readFile(log);
    const std::string said = readFile(log);
    const std::string line = "galdren-quiz: " + f.before + "the display " + server->name() +
                             f.after + ": the game saves and quits\n";
    EXPECT_NE(said.find(line), std::string::npos) << "no line \"" << line << "\" in:\n" << said;
    EXPECT_EQ(said.find("saves and quits"), said.rfind("saves and quits")) << said;
    EXPECT_EQ(said.find("XIO"), std::string::npos) << said;
    EXPECT_TRUE(holds("coinsample.txt", 501, 0s)) << readFile(docs + "/coinsample.txt");
    EXPECT_TRUE(holds("hint.txt", 1, 0s)) << readFile(docs + "/hint.txt");
    EXPECT_TRUE(holds("Vad.txt", 1, 0s)) << readFile(docs + "/Vad.txt");
    for (const auto& entry : fs::directory_iterator(docs)) {
        EXPECT_EQ(entry.path().extension(), ".txt") << entry.path() << " was left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Display, DisplayFails,
    ::testing::Values(Failure{"Stopped", SIGSTOP, false, "", " has not answered for 10 s"},
                      Failure{"StoppedThenSigterm", SIGSTOP, true, "asked to stop while ",
                              " was not answering"},
                      Failure{"Gone", SIGKILL, false, "lost the connection to ", ""}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace

#endif  // GALDREN_HAVE_SDL
