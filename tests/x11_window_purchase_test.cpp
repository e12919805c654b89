// One tap on the coin store's BUY asks for one coin pack in the window people run, also right
// after an earlier purchase's answer: the game's own binary on an X server of the test's own,
// played through XTest, the window's "Coin pack" confirmations answered with Enter.
#ifdef GALDREN_HAVE_SDL

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "sdl_process.hpp"
#include "support/harness.hpp"
#include "x11_player.hpp"

namespace {

using namespace std::chrono_literals;
using testing_support::readFile;

TEST(WindowPurchase, ATapRightAfterAnAnswerAsksForOneCoinPack) {
    SKIP_WHILE_A_SHIPPED_RECORD_IS_FAULTY();
#ifndef GALDREN_HAVE_XTEST
    WINDOW_TEST_CANNOT_RUN("built without X11 and XTest (scripts/deps installs them)");
#endif
    testing_support::TempDir dir("xbuy");
    x11_test::VirtualServer server(700, 1020, dir.path + "/xvfb.txt");
    if (server.name().empty()) {
        WINDOW_TEST_CANNOT_RUN("no virtual X server (scripts/deps installs Xvfb):\n"
                               << readFile(dir.path + "/xvfb.txt"));
    }
    const std::string docs = dir.path + "/docs", log = dir.path + "/output.txt";
    sdl_test::Child game({GALDREN_BINARY, "--documents", docs, "--settings",
                          dir.path + "/no-settings.json", "--pixels", "640x960", "--seed", "1"},
                         {"DISPLAY=" + server.name(), "SDL_VIDEODRIVER=x11",
                          "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER", "WAYLAND_DISPLAY"},
                         log);
    ASSERT_GT(game.pid(), 0);
    x11_test::Player player(server.name());
    ASSERT_TRUE(player.connected());
    ASSERT_TRUE(player.attach(game.pid(), 60s)) << readFile(log);
    player.focusWindow();

    // The content's 320 x 512 units, fitted whole and centred.
    auto tap = [&](double x, double y) {
        const double scale = std::min(player.width() / 320.0, player.height() / 512.0);
        player.moveTo(static_cast<int>((player.width() - 320 * scale) / 2 + x * scale),
                      static_cast<int>((player.height() - 512 * scale) / 2 + y * scale));
        player.button(true);
        std::this_thread::sleep_for(60ms);
        player.button(false);
    };
    auto enter = [&] {
        player.key(true, true);
        std::this_thread::sleep_for(40ms);
        player.key(true, false);
        std::this_thread::sleep_for(300ms);
    };
    const double kBuyX = 160, kBuyY = 281;  // the purchase image, below the panel's centre
    // The window saves every turn's change at once: the balance on the disk tells when an answer
    // has been taken, however slowly this build runs.
    const std::string coins = docs + "/coinsample.txt";
    auto balance = [&] {
        const auto saved = nlohmann::json::parse(readFile(coins), nullptr, false);
        return saved.is_object() ? saved.value("money", -1) : -1;
    };
    auto waitForBalance = [&](int money, std::chrono::milliseconds limit = 30s) {
        for (const auto until = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms)) {
            if (balance() == money) return true;
        }
        return false;
    };

    ASSERT_TRUE(player.ping(30s)) << readFile(log);
    tap(160, 333);  // Play: level 1 slides in
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(player.ping(30s)) << readFile(log);
    tap(289.3, 150);  // the coin store
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(player.ping(30s)) << readFile(log);
    tap(kBuyX, kBuyY);
    // The confirmation opens a second after the tap, later on a slow build: Enter until it has
    // taken the first answer. An Enter before it opens works the panel's BUY, which does nothing
    // while the tap's purchase is under way.
    bool paid = false;
    for (int i = 0; i < 40 && !paid; ++i) {
        std::this_thread::sleep_for(800ms);
        enter();
        paid = waitForBalance(10000, 500ms);
    }
    ASSERT_TRUE(paid) << "the first coin pack was not paid:\n" << readFile(log);
    tap(kBuyX, kBuyY);  // within a second of the answer
    std::this_thread::sleep_for(2000ms);
    // The second tap's one confirmation is open. A second confirmation, the fault, would take
    // the second Enter; without one, that Enter works the panel's BUY, whose own confirmation
    // comes a second later and is never answered.
    enter();
    ASSERT_TRUE(waitForBalance(20000)) << "the second coin pack was not paid:\n" << readFile(log);
    enter();
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(player.ping(30s)) << readFile(log);
    game.signal(SIGTERM);
    ASSERT_EQ(game.wait(30s), 0) << readFile(log);
    const auto saved = nlohmann::json::parse(readFile(docs + "/coinsample.txt"), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << readFile(log);
    EXPECT_EQ(saved.value("money", -1), 20000) << "two taps, two coin packs";
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
