// The answer row: placing letters, the verdict of each placement, the win with its reward and
// timeline, the wrong-answer reset and the erase.

#include <algorithm>

#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

const Json kWhite = Json::array({255, 255, 255});
const Json kYellow = Json::array({255, 255, 0});

TEST(LevelScreenRow, PressesFillTheRowLeftToRightAndHideTheirTiles) {
    Harness h(phone());
    h.run("goto game1");
    auto evs = h.run("press tile4");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click2.wav"});
    Json letter = h.object("letter1");
    EXPECT_EQ(letter["text"], "D");
    EXPECT_NEAR(letter["x"].get<double>(), 80, 1e-6);
    EXPECT_NEAR(letter["xScale"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(opacityOf(h, "tile4"), 0);
    EXPECT_EQ(h.object("slot1")["tint"], kWhite);
    EXPECT_EQ(h.object("slot2")["tint"], kYellow);

    // A second press within the first letter's growth fills the next slot; both grow in full.
    h.run("wait 40\npress tile1");
    h.run("wait 100");
    for (const char* name : {"letter1", "letter2"}) {
        EXPECT_EQ(h.object(name)["xScale"], 1) << name;
        EXPECT_EQ(h.object(name)["width"], 25) << name;
    }
    EXPECT_EQ(h.object("letter2")["text"], "C");
    EXPECT_EQ(h.object("slot3")["tint"], kYellow);
    EXPECT_EQ(row(h), Json::parse(R"({"inputOn":true,"rightup":1,"wrongup":1,"started":true,
        "cursor":3,"nextw":[false,false,true,false,false,false]})"));
}

TEST(LevelScreenRow, ALetterOfTileOneInTheFirstTwoSlotsAnswersToTheAppHook) {
    Harness h(phone());
    int calls = 0;
    h.globals().che = [&calls] { ++calls; };
    h.run("goto game1\npress tile1\nwait 200\npress letter1");
    EXPECT_EQ(calls, 1);
    h.run(
        "press EraseB\nwait 500\npress tile2\npress tile1\nwait 200\npress letter1\npress letter2");
    EXPECT_EQ(calls, 2);  // tile 2's letter in slot 1 reacts to nothing
    h.run("press EraseB\nwait 500\npress tile2\npress tile3\npress tile1\nwait 200\npress letter3");
    EXPECT_EQ(calls, 2);
}

struct WinCase {
    Json over1;
    bool paid;  // coin and "+ N" shown, win sound played
    const char* plus;
    int coinsAfter;  // from 50
};

TEST(LevelScreenRow, WinPaysWhatTheFlagAllowsAndMovesOnAfterTwoSeconds) {
    const WinCase cases[] = {
        {0, true, "+ 10", 60}, {1, true, "+ 0", 50},   {"0", true, "+ 10", 60},
        {2, false, "", 50},    {"abc", false, "", 50}, {nullptr, false, "", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over1.dump());
        HarnessOptions o = phone();
        o.signedIn = true;
        Harness h(o);
        h.run("set money 50\nset hint 3\nset lvlc 50\nset over1 " + c.over1.dump() +
              "\ngoto game1");
        auto evs = h.run(kSolveLevel1);
        std::vector<std::string> heard(6, "click2.wav");
        if (c.paid) heard.push_back("win.wav");
        EXPECT_EQ(sounds(evs), heard);
        EXPECT_EQ(saved(h, "money"), c.coinsAfter);
        EXPECT_EQ(h.object("CoinText")["text"], std::to_string(c.coinsAfter));
        // The win is stored whole at once: a run ended now must not play this level again.
        EXPECT_EQ(saved(h, "lvlc"), 2);
        EXPECT_EQ(saved(h, "hint"), 0);
        EXPECT_FALSE(row(h)["inputOn"]);
        EXPECT_EQ(h.object("WinCoin").is_null(), !c.paid);

        // The controls fade out over 500 ms; a press meanwhile only clicks.
        evs = h.run("wait 250\npress tile1\npress BackText");
        EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "click2.wav"}));
        EXPECT_NEAR(opacityOf(h, "EraseB"), 0.5, 0.05);
        h.run("wait 250");
        for (const char* gone : {"EraseB", "HintB", "Badge", "tile1", "tile14"}) {
            EXPECT_EQ(opacityOf(h, gone), 0) << gone;
        }

        // At 1,000 ms the reward and the praise start to fade in.
        h.run("wait 500");
        Json comm = h.object("Comm");
        ASSERT_FALSE(comm.is_null());
        EXPECT_EQ(comm["opacity"], 0);
        EXPECT_NEAR(comm["x"].get<double>(), 160, 1e-6);
        EXPECT_NEAR(comm["y"].get<double>(), 353, 1e-6);
        EXPECT_EQ(comm["fontSize"], 40);
        h.run("wait 500");
        EXPECT_EQ(opacityOf(h, "Comm"), 1);
        if (c.paid) {
            Json coin = h.object("WinCoin"), plus = h.object("WinPlus");
            EXPECT_EQ(coin["opacity"], 1);
            EXPECT_NEAR(coin["x"].get<double>(), 128, 1e-6);
            EXPECT_NEAR(coin["y"].get<double>(), 403, 1e-6);
            EXPECT_EQ(plus["text"], c.plus);
            EXPECT_NEAR(plus["x"].get<double>(), 188, 1e-6);
            EXPECT_EQ(plus["opacity"], 1);
        }
        // The row stays in view until the next scene slides in.
        EXPECT_EQ(opacityOf(h, "letter6"), 1);
        EXPECT_EQ(opacityOf(h, "Quest"), 1);

        evs = h.run("wait 499");
        EXPECT_TRUE(sceneRequests(evs).empty());
        evs = h.run("wait 1");
        ASSERT_EQ(sceneRequests(evs), std::vector<std::string>{"game2"});
        EXPECT_EQ(Harness::only(evs, "scene")[0]["effect"], "fromRight");
        EXPECT_EQ(Harness::only(evs, "pause")[0]["file"], "win.wav");
        // The next screen posts the level reached.
        auto posts = Harness::only(evs, "leaderboard");
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0]["value"], 2);
    }
}

struct OrderCase {
    const char* level;
    std::initializer_list<int> tiles;
    bool solves;
};

TEST(LevelScreenRow, TilesOfTheSameLetterAreInterchangeable) {
    const OrderCase cases[] = {
        {"game14", {4, 7, 5, 3, 9, 2}, true},
        {"game14", {4, 9, 5, 3, 7, 2}, true},
        {"game16", {5, 9, 4, 10, 8, 6}, true},
        {"game16", {5, 9, 10, 4, 8, 6}, true},
        {"game11", {3, 8, 4, 7, 6, 12}, true},
        {"game14", {4, 7, 5, 3, 9, 1}, false},   // a wrong last letter
        {"game16", {1, 9, 4, 10, 8, 6}, false},  // a wrong first letter, a right last one
        {"game16", {5, 9, 4, 10, 6, 8}, false},  // right letters in swapped slots
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + pressTiles(c.tiles));
        Harness h(phone());
        h.run(std::string("goto ") + c.level);
        auto evs = h.run(pressTiles(c.tiles));
        auto heard = sounds(evs);
        EXPECT_EQ(heard.back(), c.solves ? "win.wav" : "wrong.wav");
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "win.wav") +
                      std::count(heard.begin(), heard.end(), "wrong.wav"),
                  1);
        evs = h.run("wait 2000");
        EXPECT_EQ(sceneRequests(evs).size(), c.solves ? 1u : 0u);
    }
}

TEST(LevelScreenRow, AWrongRowSpinsOutAndReopensWithEveryTileBack) {
    Harness h(phone());
    h.run("goto game1");
    // Slot 1 wrong, the last letter right: nothing happens until the row is full.
    auto evs = h.run(pressTiles({1, 14, 5, 6, 10}));
    EXPECT_EQ(sounds(evs), std::vector<std::string>(5, "click2.wav"));
    evs = h.run("press tile13");
    EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "wrong.wav"}));
    EXPECT_EQ(h.object("slot1")["tint"], kYellow);
    EXPECT_EQ(h.object("slot6")["tint"], kWhite);
    EXPECT_FALSE(row(h)["inputOn"]);
    EXPECT_EQ(opacityOf(h, "tile13"), 0);  // fading in from hidden, like every used tile

    evs = h.run("wait 250\npress tile2\npress EraseB\npress HintB");
    EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "reset.wav", "click2.wav"}));
    EXPECT_TRUE(h.object("xB3").is_null());
    EXPECT_NEAR(opacityOf(h, "tile13"), 0.5, 0.05);
    EXPECT_NEAR(h.object("letter6")["rotation"].get<double>(), 180, 10);

    h.run("wait 249");
    EXPECT_GT(h.object("letter6")["rotation"].get<double>(), 330);  // still spinning
    h.run("wait 1");
    for (int t = 1; t <= 14; ++t) EXPECT_EQ(opacityOf(h, "tile" + std::to_string(t)), 1) << t;
    // Spun out, the letters are gone: no slot holds them any more.
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(h.object("letter" + std::to_string(k)).is_null()) << k;
    EXPECT_EQ(row(h), Json::parse(R"({"inputOn":true,"rightup":0,"wrongup":0,"started":false,
        "cursor":1,"nextw":[false,false,false,false,false,false]})"));

    // The tile of the last letter is back in play too.
    h.run("press tile13");
    EXPECT_EQ(opacityOf(h, "tile13"), 0);
    EXPECT_EQ(allNamed(h, "letter1").size(), 1u);
    EXPECT_EQ(h.object("letter1")["text"], "N");
    EXPECT_EQ(row(h)["cursor"], 2);
}

TEST(LevelScreenRow, ResetThenSolveWithTheLastTileUsedBefore) {
    Harness h(phone());
    h.run("goto game1\n" + pressTiles({4, 14, 5, 6, 13, 10}) + "wait 500");
    auto evs = h.run(kSolveLevel1);
    EXPECT_EQ(sounds(evs).back(), "win.wav");
}

TEST(LevelScreenRow, EraseEmptiesAPartRowAtOnceAndDestroysItsLettersLater) {
    Harness h(phone());
    h.run("goto game1\n" + pressTiles({4, 14, 5}));
    auto evs = h.run("press EraseB");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"reset.wav"});
    EXPECT_EQ(row(h), Json::parse(R"({"inputOn":true,"rightup":0,"wrongup":0,"started":false,
        "cursor":1,"nextw":[false,false,false,false,false,false]})"));
    EXPECT_EQ(h.object("slot1")["tint"], kYellow);
    for (int k = 2; k <= 6; ++k) EXPECT_EQ(h.object("slot" + std::to_string(k))["tint"], kWhite);

    // Input stays open: a letter placed during the spin is the erase's no longer.
    h.run("wait 100\npress tile10");
    h.run("wait 400");
    auto letters = allNamed(h, "letter1");
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0]["text"], "O");
    EXPECT_EQ(letters[0]["opacity"], 1);
    EXPECT_TRUE(h.object("letter2").is_null());
    EXPECT_TRUE(h.object("letter3").is_null());
    EXPECT_EQ(opacityOf(h, "tile10"), 0);  // used during the fade-in: it stays hidden
    for (int t : {4, 14, 5, 1}) EXPECT_EQ(opacityOf(h, "tile" + std::to_string(t)), 1) << t;
}

TEST(LevelScreenRow, EraseOnAnEmptyRowOnlySounds) {
    Harness h(phone());
    h.run("goto game1");
    auto evs = h.run("press EraseB");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"reset.wav"});
    EXPECT_TRUE(h.object("slot1")["tint"] == kWhite);  // nothing was there to erase
    h.run("press tile4\npress EraseB");
    evs = h.run("press EraseB");  // the second press finds the row empty
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"reset.wav"});
    EXPECT_EQ(row(h)["cursor"], 1);
}

// Wrong rows, erases and both mixed leave no letter behind, however many; the screen keeps the
// size it was built with.
TEST(LevelScreenRow, NoPlacedLetterOutlivesItsSlot) {
    struct Case {
        const char* what;
        int level;
        std::string attempt;  // one attempt that ends with an empty row
        int times;
    };
    const Case cases[] = {
        {"wrong rows", 113, pressTiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) + "wait 500\n",
         10},
        {"erases", 1, pressTiles({4, 14, 5}) + "press EraseB\nwait 500\n", 5},
        {"a wrong row, then an erase", 1,
         pressTiles({1, 2, 3, 7, 8, 9}) + "wait 500\n" + pressTiles({4, 14, 5}) +
             "press EraseB\nwait 500\n",
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(phone());
        h.run("goto game" + std::to_string(c.level));
        const size_t built = h.dump().size();
        for (int i = 0; i < c.times; ++i) h.run(c.attempt);
        EXPECT_EQ(row(h)["cursor"], 1);
        for (const auto& o : h.dump()) {
            EXPECT_NE(o.value("name", "").rfind("letter", 0), 0u) << o.value("name", "");
        }
        EXPECT_EQ(h.dump().size(), built);
    }
}

TEST(LevelScreenRow, HintLettersStayThroughResetsErasesAndTheWin) {
    Harness h(phone());
    h.run("set hint 2\ngoto game1\n" + pressTiles({1, 2, 3, 7, 8, 9}) + "wait 500");
    h.run(pressTiles({4}) + "press EraseB\nwait 500\n" + kSolveLevel1 + "wait 1900");
    EXPECT_EQ(opacityOf(h, "clue2"), 1);
    EXPECT_EQ(opacityOf(h, "clue5"), 1);
}

}  // namespace
}  // namespace level_screen_test
