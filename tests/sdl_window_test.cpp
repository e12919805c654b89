// The window loop driven with SDL's own events on its dummy video driver, for what only the loop
// itself can tell (what the window shows is tested on an X server, x11_window_pixels_test.cpp):
// dialogs take the clicks while they are open, a change is drawn and nothing else is, the idle
// wait, and the window's focus, minimising and closing, which no X server without a window
// manager sends, as the game's system events.
#ifdef GALDREN_HAVE_SDL

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "app/folder_lock.hpp"
#include "level/level_catalog.hpp"
#include "platform/sdl/game_window.hpp"
#include "support/harness.hpp"
#include "support/shipped_levels.hpp"

namespace {

namespace fs = std::filesystem;
using engine::DisplayObject;

const DisplayObject* newest(const engine::Group& g, const std::string& name,
                            const DisplayObject* best = nullptr) {
    for (const auto& m : g.members()) {
        if (m->removed()) continue;
        if (m->name() == name && (!best || m->serial() > best->serial())) best = m.get();
        if (m->kind() == engine::Kind::Group)
            best = newest(static_cast<const engine::Group&>(*m), name, best);
    }
    return best;
}

class InWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        options.model = "iPhone";  // 320 x 480 content units at 2 px a unit
        options.pixelWidth = 640;
        options.pixelHeight = 960;
        options.pixelsGiven = true;
        options.documentsDir = docs;
        options.assetDir = GALDREN_ASSET_DIR;
        options.seedGiven = true;
        window.open([this](engine::Services services) {
            app::StartupSettings s;
            s.documents = lock.folder();
            auto session = std::make_unique<app::Session>(
                std::move(services), options, s, [](engine::Runtime& rt, app::AppGlobals& g) {
                    level::registerLevelScenes(rt, g, testing_support::shippedLevels().catalog);
                });
            session->startup().stores().onSaved = [this](const std::string& f) {
                saved.push_back(f);
            };
            return session;
        });
        frames(2);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(docs, ec);
    }

    void frames(int n, double ms = 1000.0 / 60) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window.frame(ms));
    }
    void push(SDL_Event e) { SDL_PushEvent(&e); }
    // A left click at a point in window pixels, one frame for the press and one for the release.
    void clickPixels(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        push(e);
        frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        frames(1);
    }
    void click(double x, double y) {
        clickPixels(static_cast<int>(2 * x), static_cast<int>(2 * y));
    }
    void clickDialogButton(int button) {
        const auto* box = window.services().modal().top();
        ASSERT_NE(box, nullptr);
        double x, y;
        box->buttonCentre(button, x, y);
        click(x, y);
    }
    void windowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        push(e);
    }
    void clickObject(const std::string& name) {
        auto at = find(name)->placement();
        click(at.cx, at.cy);
    }
    engine::Runtime& rt() { return window.session().runtime(); }
    const DisplayObject* find(const std::string& name) { return newest(rt().stage(), name); }
    void toLevelOne() {
        click(160, 0.65 * 480);  // "Play"
        frames(40);              // the slide
        ASSERT_EQ(rt().scenes().current(), "game1");
    }

    std::string docs = testing_support::makeTempDir("window");
    app::FolderLock lock{docs};
    app::LaunchOptions options;
    app::Settings settings;
    std::vector<std::string> saved;
    sdlfront::GameWindow window{options, settings};
};

TEST_F(InWindow, TheShareSheetTakesTheClicksAndItsAnswerReachesTheGame) {
    toLevelOne();
    click(20, 100);  // the share button
    auto& modal = window.services().modal();
    ASSERT_TRUE(modal.modalOpen());
    click(25.6, 364.8);  // a tile beneath the sheet: the game must not get it
    EXPECT_EQ(find("letter1"), nullptr);
    clickDialogButton(2);  // Cancel
    frames(1);
    ASSERT_TRUE(modal.modalOpen()) << "the game's alert for a cancelled post";
    EXPECT_EQ(modal.top()->label(1), "OK");
    clickDialogButton(1);
    EXPECT_FALSE(modal.modalOpen());
    click(25.6, 364.8);
    frames(10);
    EXPECT_NE(find("letter1"), nullptr);
}

TEST_F(InWindow, ADialogOpeningUnderAHeldButtonLetsItGo) {
    toLevelOne();
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 40;
    down.button.y = 200;  // the share button, held
    push(down);
    frames(1);
    auto* share = static_cast<const engine::Button*>(find("tweetB"));
    ASSERT_TRUE(share->pressed());
    window.services().modal().alert("Notice", "", {"OK"}, nullptr);
    frames(1);
    EXPECT_FALSE(share->pressed());
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    push(up);
    frames(1);
    EXPECT_EQ(window.services().modal().top()->label(1), "OK")
        << "no share sheet: the release was not the game's";
}

// A window that draws only what changed must draw every change, and nothing while nothing
// moves. (That it then shows what a fresh screenshot shows is tested on an X server.)
TEST_F(InWindow, DrawsEveryChangeAndNothingWhileNothingMoves) {
    toLevelOne();
    frames(30);
    const long settled = window.framesDrawn();
    frames(20);
    EXPECT_EQ(window.framesDrawn(), settled) << "nothing moves on a settled level";
    EXPECT_FALSE(window.drewLastFrame());

    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"two letters placed", [&] { click(25.6, 364.8), click(64, 364.8); }},
        {"the coin store opened", [&] { clickObject("CoinS"); }},
        {"its close button held and slid off",
         [&] {
             auto at = find("xB")->placement();
             SDL_Event e{};
             e.type = SDL_MOUSEBUTTONDOWN;
             e.button.button = SDL_BUTTON_LEFT;
             e.button.x = static_cast<int>(2 * at.cx), e.button.y = static_cast<int>(2 * at.cy);
             push(e);
             frames(2);
             e.type = SDL_MOUSEMOTION;
             e.motion.x = static_cast<int>(2 * at.cx) + 100;
             e.motion.y = static_cast<int>(2 * at.cy);
             e.motion.state = SDL_BUTTON_LMASK;
             push(e);
             frames(2);
             e.type = SDL_MOUSEBUTTONUP;
             e.button.x += 100;
             push(e);
         }},
        {"the coin store closed", [&] { clickObject("xB"); }},
        {"the row cleared", [&] { clickObject("EraseB"); }},
        {"the window exposed", [&] { windowEvent(SDL_WINDOWEVENT_EXPOSED); }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        const long before = window.framesDrawn();
        change();
        frames(60);  // the change and its transitions, then frames with nothing to draw
        EXPECT_GT(window.framesDrawn(), before) << "the change was not drawn";
        EXPECT_FALSE(window.drewLastFrame()) << "still drawing when nothing moves";
    }
}

// While nothing is drawn the loop sleeps until the next timer or transition is due, never past
// a quarter of a second (to notice a stop signal), and not at all while a video plays, unless the
// window is away: then the video stands still with everything else.
TEST_F(InWindow, TheIdleLoopSleepsUntilTheNextTimerAndNoLonger) {
    frames(5);
    EXPECT_EQ(window.idleWaitMs(), 250) << "nothing pending";
    rt().after(40.5, [] {});
    EXPECT_EQ(window.idleWaitMs(), 41);
    rt().after(2000, [] {});
    EXPECT_EQ(window.idleWaitMs(), 41) << "the earliest counts";
    frames(3);  // 50 ms: the first has fired
    EXPECT_EQ(window.idleWaitMs(), 250) << "the next is further off than the longest sleep";
    window.services().modal().playVideo(3000, nullptr, nullptr);
    EXPECT_EQ(window.idleWaitMs(), 0) << "the video's bar moves with the clock";
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(1);
    EXPECT_EQ(window.idleWaitMs(), 250) << "suspended during the video";
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_EQ(window.idleWaitMs(), 0) << "the video goes on";
}

TEST_F(InWindow, FocusSuspendsAndResumesAndClosingExitsEachSaving) {
    const double before = rt().now();
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(5);
    EXPECT_EQ(saved.size(), 4u) << "suspend saves every store";
    EXPECT_EQ(rt().now(), before) << "the clock stands still while suspended";
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(1);
    EXPECT_EQ(saved.size(), 4u) << "still minimised";
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frames(2);
    EXPECT_EQ(saved.size(), 8u) << "resume saves";
    EXPECT_GT(rt().now(), before);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(window.frame(16));
    window.close();
    EXPECT_EQ(saved.size(), 12u) << "exit saves";
    for (const char* f : {"coinsample.txt", "Vad.txt", "hint.txt", "over1.txt"}) {
        EXPECT_TRUE(fs::exists(docs + "/" + f)) << f;
    }
}

// A display that goes away ends the game with no save of its own (display_watch.hpp), so each
// turn of the loop must end with every change on disk, those a dialog's answer makes included.
TEST_F(InWindow, EveryTurnEndsWithEveryChangeOnDiskADialogsAnswersToo) {
    auto& stores = window.session().startup().stores();
    const std::vector<std::string> names = {"coinsample", "Vad", "hint", "over1"};
    // A table never written stands as it started: the defaults, which the next run fills in too.
    std::map<std::string, nlohmann::json> unwritten;
    for (const auto& name : names) unwritten[name] = *stores.load(name);
    auto onDisk = [&](std::string& differs) {
        for (const auto& name : names) {
            const std::string path = docs + "/" + name + ".txt";
            const auto file =
                fs::exists(path)
                    ? nlohmann::json::parse(testing_support::readFile(path), nullptr, false)
                    : unwritten[name];
            if (!(file == *stores.load(name))) differs = name;
        }
        return differs.empty();
    };
    auto turn = [&](const char* what) {
        frames(1);
        std::string differs;
        EXPECT_TRUE(onDisk(differs)) << differs << " is not on disk after " << what;
    };
    toLevelOne();
    const int coins = stores.load("coinsample")->value("money", 0);
    clickObject("CoinS");
    for (int i = 0; i < 30; ++i) turn("the coin store opening");
    clickObject("Purchase");
    for (int i = 0; i < 90; ++i) turn("the purchase asked");  // a second's wait first
    const auto* box = window.services().modal().top();
    ASSERT_NE(box, nullptr) << "no confirmation";
    double x, y;
    box->buttonCentre(1, x, y);  // Buy
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(2 * x);
    e.button.y = static_cast<int>(2 * y);
    push(e);
    turn("the press on Buy");
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    for (int i = 0; i < 60; ++i) turn("the purchase confirmed");
    EXPECT_GT(stores.load("coinsample")->value("money", 0), coins) << "nothing was bought";
}

// A key answers an open alert first; otherwise it works the game's own panel, but not while a
// finger is down (it would take that finger's place).
TEST_F(InWindow, KeysAnswerTheAlertFirstThenWorkTheOpenPanel) {
    auto key = [this](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        push(e);
        frames(1);
    };
    auto& modal = window.services().modal();
    toLevelOne();
    clickObject("CoinS");
    key(SDLK_KP_ENTER);  // BUY: the confirmation opens a second later
    frames(60);
    ASSERT_TRUE(modal.modalOpen());
    key(SDLK_RETURN);  // the confirmation's Buy
    frames(1);
    EXPECT_FALSE(modal.modalOpen());
    EXPECT_EQ(static_cast<const engine::Text*>(find("CoinText"))->text(), "10000");
    EXPECT_EQ(find("text3")->opacity(), 1) << "the store stays open";
    frames(61);
    EXPECT_FALSE(modal.modalOpen()) << "the key that answered pressed BUY again";

    SDL_Event held{};
    held.type = SDL_MOUSEBUTTONDOWN;
    held.button.button = SDL_BUTTON_LEFT;
    held.button.x = 320;
    held.button.y = 440;  // on the panel, away from its buttons
    push(held);
    frames(1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(find("text3")->opacity(), 1) << "a key while the finger is down";
    held.type = SDL_MOUSEBUTTONUP;
    push(held);
    frames(1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(find("text3")->opacity(), 0);
}

}  // namespace

#endif  // GALDREN_HAVE_SDL
