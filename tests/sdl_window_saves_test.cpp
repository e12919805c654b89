// The window's loop ends every turn with its changes on disk: a turn shorter than a frame, and
// every turn while the game is suspended and its clock stands still. A display that goes away
// ends the game with no save of its own, so a turn left unsaved would be lost.
#ifdef GALDREN_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/folder_lock.hpp"
#include "platform/sdl/game_window.hpp"
#include "support/harness.hpp"
#include "support/open_fault.hpp"

namespace {

namespace fs = std::filesystem;

class WindowSaves : public ::testing::Test {
  protected:
    void SetUp() override {
        options.pixelWidth = 320;
        options.pixelHeight = 480;
        options.pixelsGiven = true;
        options.documentsDir = docs;
        options.assetDir = GALDREN_ASSET_DIR;
        options.seedGiven = true;
        window.open([this](engine::Services services) {
            app::StartupSettings s;
            s.documents = lock.folder();
            return std::make_unique<app::Session>(std::move(services), options, s,
                                                  [](engine::Runtime&, app::AppGlobals&) {});
        });
        ASSERT_TRUE(window.frame(1000.0 / 60));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(docs, ec);
    }
    app::StoreRegistry& stores() { return window.session().startup().stores(); }
    nlohmann::json savedMoney() {
        const std::string path = docs + "/coinsample.txt";
        if (!fs::exists(path)) return nullptr;
        return nlohmann::json::parse(testing_support::readFile(path))["money"];
    }
    void windowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        SDL_PushEvent(&e);
    }

    std::string docs = testing_support::makeTempDir("window-saves");
    app::FolderLock lock{docs};
    app::LaunchOptions options;
    app::Settings settings;
    sdlfront::GameWindow window{options, settings};
};

}  // namespace

TEST_F(WindowSaves, EveryTurnEndsWithItsChangeOnDiskShortOrSuspended) {
    auto coins = stores().load("coinsample");
    // Changed from outside a step (as a backend's answer is), then a turn of 2.5 ms: no frame.
    (*coins)["money"] = 41;
    ASSERT_TRUE(window.frame(2.5));
    EXPECT_EQ(savedMoney(), 41);

    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window.frame(1000.0 / 60));
    const double at = window.session().runtime().now();
    (*coins)["money"] = 42;
    ASSERT_TRUE(window.frame(1000.0 / 60));
    EXPECT_EQ(window.session().runtime().now(), at) << "the clock stands still while suspended";
    EXPECT_EQ(savedMoney(), 42);

    // A change the exit cannot write is named, and the run counts as one that lost something.
    testing_support::OpenFault full(docs + "/progress.journal.tmp", ENOSPC);
    (*coins)["money"] = 43;
    window.close();
    EXPECT_TRUE(stores().lostChanges());
    EXPECT_EQ(savedMoney(), 42);
}

#endif  // GALDREN_HAVE_SDL
