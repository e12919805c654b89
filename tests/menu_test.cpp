/*
 * Runs the game through script commands and checks the menu by what comes out: the events of a
 * run, the scene in the state and the texts of named objects. The first test takes the harness
 * with its default options; the other two use TwoLevels, where the gap between game1 and game5
 * shows how a level is picked. That pick is tested alone through levelSceneFor, then through a
 * press of PlayB.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/menu_scene.hpp"
#include "support/harness.hpp"

using testing_support::Harness;

TEST(Menu, OpensAtStartAndSavesOnEverySystemEventButTheStart) {
    Harness h;
    auto st = h.state();
    EXPECT_EQ(st["scene"], "menu2");
    EXPECT_TRUE(Harness::only(h.events(), "save").empty());
    auto evs = h.run("system applicationSuspend");
    EXPECT_EQ(Harness::only(evs, "save").size(), 4u);
}

namespace {

// A game with two small level scenes only, game1 and game5.
struct TwoLevels {
    // The scene makers capture this, so a TwoLevels has to stay where it was built: a copy or a
    // move would leave them using the old object.
    TwoLevels() : h(options()) {
        for (int n : {1, 5}) {
            h.runtime().scenes().add("game" + std::to_string(n), [this, n] {
                auto g = engine::Group::make();
                h.runtime()
                    .newRect(g.get(), 10, 10, {0, 0, 0})
                    ->setName("Level" + std::to_string(n));
                return g;
            });
        }
    }
    static testing_support::HarnessOptions options() {
        testing_support::HarnessOptions o;
        o.withLevels = false;
        return o;
    }
    Harness h;
};

}  // namespace

TEST(Menu, LevelSceneForASavedLevel) {
    TwoLevels t;
    // The pick is the first scene at or after the saved level: 2 skips the missing 2, 3 and 4 and
    // gives game5, while 6 is past the last and gives an empty name. Numbers below 1 and NaN fall
    // back to game1.
    const std::pair<double, const char*> cases[] = {
        {-3, "game1"}, {0, "game1"}, {0.5, "game1"}, {1, "game1"},
        {2, "game5"},  {5, "game5"}, {6, ""},        {std::nan(""), "game1"},
    };
    for (const auto& [saved, want] : cases) {
        SCOPED_TRACE(saved);
        EXPECT_EQ(app::levelSceneFor(t.h.runtime().scenes(), saved), want);
    }
}

TEST(Menu, PlayOpensTheSavedLevelOrSaysEveryLevelIsSolved) {
    struct Case {
        const char* lvlc;
        const char* status;
        const char* label;
        const char* opens;
    };
    // With lvlc at 6 no scene is left, so the button offers game1 again.
    const Case cases[] = {
        {"0", "Level 1", "Play", "game1"},
        {"-2", "Level 1", "Play", "game1"},
        {"5", "Level 5", "Play", "game5"},
        {"\"5\"", "Level 5", "Play", "game5"},  // a text that holds a number
        {"true", "Level 1", "Play", "game1"},
        {"6", "Every level is solved!", "Play again", "game1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lvlc);
        TwoLevels t;
        auto& h = t.h;
        h.run(std::string("set lvlc ") + c.lvlc + "\ngoto menu2");
        EXPECT_EQ(h.object("MenuStatus")["text"], c.status);
        EXPECT_EQ(h.object("PlayB")["text"], c.label);

        auto evs = h.run("press PlayB\nwait 400");
        auto sounds = Harness::only(evs, "sound");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0]["file"], "click.wav");
        auto scenes = Harness::only(evs, "scene");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0]["name"], c.opens);
        EXPECT_EQ(scenes[0]["effect"], "fromRight");
        EXPECT_EQ(h.state()["scene"], c.opens);
        EXPECT_TRUE(h.object("PlayB").is_null());  // the menu is gone once the slide ends
    }
}
