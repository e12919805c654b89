// How a level screen comes out when it is built: where every part stands, in what order the
// parts are drawn, what the platform changes, and what the build reads from the saved state.

#include <set>

#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

// Where a part is expected, by its centre. A width of 0 means the size is not compared.
struct Place {
    const char* name;
    double x, y, width, height;
};

// A missing part fails the ASSERT and ends this function, so the places after it go unchecked,
// while the calling test carries on.
void expectPlaces(Harness& h, const std::vector<Place>& places) {
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        Json o = h.object(p.name);
        ASSERT_FALSE(o.is_null());
        EXPECT_NEAR(o["x"].get<double>(), p.x, 1e-6);
        EXPECT_NEAR(o["y"].get<double>(), p.y, 1e-6);
        // The width decides for both measures; a height given with a width of 0 would be ignored.
        if (p.width > 0) {
            EXPECT_NEAR(o["width"].get<double>(), p.width, 1e-6);
            EXPECT_NEAR(o["height"].get<double>(), p.height, 1e-6);
        }
    }
}

TEST(LevelScreenLayout, SixLetterScreenOn320x480) {
    Harness h(phone());
    h.run("goto game1");
    // The slots stand 32 apart: slot 6 is at 80 + 5 * 32 = 240. The tiles form two rows of seven,
    // 38.4 apart, so tile 4 is at 25.6 + 3 * 38.4 = 140.8 and tile 8 starts again at 25.6. The
    // badge sits 15 right of and 15 above the hint button's centre.
    expectPlaces(h, {
                        {"slot1", 80, 288, 25, 25},       {"slot2", 112, 288, 25, 25},
                        {"slot3", 144, 288, 25, 25},      {"slot4", 176, 288, 25, 25},
                        {"slot5", 208, 288, 25, 25},      {"slot6", 240, 288, 25, 25},
                        {"tile1", 25.6, 364.8, 32, 35},   {"tile4", 140.8, 364.8, 32, 35},
                        {"tile7", 256, 364.8, 32, 35},    {"tile8", 25.6, 403.2, 32, 35},
                        {"tile11", 140.8, 403.2, 32, 35}, {"tile14", 256, 403.2, 32, 35},
                        {"EraseB", 294.4, 364.8, 35, 35}, {"HintB", 294.4, 403.2, 32, 35},
                        {"Badge", 309.4, 388.2, 15, 15},  {"Coin", 304, 15, 20, 20},
                        {"Bar", 160, 15, 390, 50},        {"LvlText", 160, 17, 0, 0},
                        {"tweetB", 20, 100, 40, 40},      {"Vid", 300, 100, 40, 40},
                        {"CoinS", 300, 150, 40, 40},      {"IG", 20, 150, 40, 40},
                        {"Quest", 160, 200, 0, 0},        {"Panel", 160, 240, 250, 110},
                        {"Cblack", 160, 240, 250, 110},   {"BG", 160, 240, 390, 590},
                        {"text3", 160, 215, 0, 0},        {"text4", 160, 215, 0, 0},
                        {"text5", 160, 215, 0, 0},        {"text6", 160, 240, 0, 0},
                    });
    // The counter grows to the left from 0.91 W; "< Back" stands 0.18 of its width in from X0.
    Json counter = h.object("CoinText");
    // x is the centre, so adding half the width gives the right edge, which stays put however many
    // digits the counter has: 0.91 * 320 = 291.2.
    EXPECT_NEAR(counter["x"].get<double>() + counter["width"].get<double>() / 2, 291.2, 1e-6);
    EXPECT_NEAR(counter["y"].get<double>(), 17, 1e-6);
    Json back = h.object("BackText");
    EXPECT_EQ(back["text"], "< Back");
    EXPECT_NEAR(back["x"].get<double>() - back["width"].get<double>() / 2,
                0.18 * back["width"].get<double>(), 1e-6);
    EXPECT_NEAR(back["y"].get<double>(), 17, 1e-6);
    EXPECT_EQ(h.object("LvlText")["text"], "Level 1");
    EXPECT_EQ(h.object("tile4")["text"], "D");
    EXPECT_EQ(h.object("HintB")["text"], "?");
}

// Two rules meet here. Parts at the top move with the origin, so the bar goes from 15 to 15 - 35 =
// -20. Slots and tiles follow the content height instead: slot 1 is at 0.6 * 570 = 342 and tile 1
// at 0.76 * 570 = 433.2.
TEST(LevelScreenLayout, TallScreenFollowsTheOriginAtTheTop) {
    HarnessOptions o;
    o.model = "Desktop";
    o.pixelWidth = 640;
    // At 640 pixels for 320 units the scale is 2, so 1280 pixels show 640 units. The 70 beyond 570
    // are split between top and bottom, 35 each.
    o.pixelHeight = 1280;  // 320 x 570 showing 640 units of height: Y0 = -35
    Harness h(o);
    h.run("goto game16");
    expectPlaces(h, {
                        {"Bar", 160, -20, 0, 0},
                        {"LvlText", 160, -18, 0, 0},
                        {"tweetB", 20, 65, 0, 0},
                        {"Vid", 300, 65, 0, 0},
                        {"CoinS", 300, 115, 0, 0},
                        {"IG", 20, 115, 0, 0},
                        {"Quest", 160, 165, 0, 0},
                        {"slot1", 80, 342, 0, 0},
                        {"tile1", 25.6, 433.2, 0, 0},
                    });
    EXPECT_NEAR(h.object("CoinText")["y"].get<double>(), -18, 1e-6);
    EXPECT_NEAR(h.object("BackText")["y"].get<double>(), -18, 1e-6);
    EXPECT_EQ(h.object("LvlText")["text"], "Level 16");
}

struct PlatformCase {
    const char* platform;
    int pixelHeight;
    // The first two are opacities, 0 for hidden and 1 for shown; socialY is the y of IG.
    double coinStore, share, socialY;
};

TEST(LevelScreenLayout, OnlyAndroidHidesTheStoreAndShareAndLiftsTheSocialIcon) {
    // The lower-case "android" row shows that the platform name is matched by case: it gets the
    // same screen as the iPhone.
    const PlatformCase cases[] = {
        {"Android", 960, 0, 0, 105},
        {"Android", 1280, 0, 0, 35},  // Y0 = -35
        {"android", 960, 1, 1, 150},
        {"iPhone OS", 960, 1, 1, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + std::to_string(c.pixelHeight));
        HarnessOptions o;
        o.platform = c.platform;
        o.pixelHeight = c.pixelHeight;
        if (c.pixelHeight == 960) o.model = "iPhone";
        Harness h(o);
        h.run("goto game1");
        EXPECT_EQ(opacityOf(h, "CoinS"), c.coinStore);
        EXPECT_EQ(opacityOf(h, "tweetB"), c.share);
        // The video button stays on every platform, unlike its two neighbours.
        EXPECT_EQ(opacityOf(h, "Vid"), 1);
        EXPECT_NEAR(h.object("IG")["y"].get<double>(), c.socialY, 1e-6);
        // Hidden, they take no touches.
        auto evs = h.run("press CoinS\npress tweetB");
        // The store and share buttons are hidden together in every case, so one field decides for
        // both.
        if (c.coinStore == 0) {
            EXPECT_TRUE(sounds(evs).empty());
            EXPECT_TRUE(Harness::only(evs, "share").empty());
        } else {
            // Two presses, yet one click is expected in all.
            EXPECT_EQ(sounds(evs), std::vector<std::string>{"click.wav"});
        }
    }
}

TEST(LevelScreenLayout, PartsAreDrawnInBuildOrder) {
    Harness h(phone());
    // With one hint saved, clue2 is built as well, so its place in the order is covered.
    h.run("set hint 1\ngoto game1");
    std::vector<std::string> inScreen;
    std::string shareParent;
    for (const auto& o : h.dump()) {
        // The dump lists objects in drawing order. Filtering by parent leaves out what hangs
        // elsewhere, such as the share button.
        if (o["parent"] == "game1") inScreen.push_back(o["name"]);
        if (o["name"] == "tweetB") shareParent = o["parent"];
    }
    std::vector<std::string> expected = {
        "BG",    "Vid",  "CoinS",    "IG",       "Panel", "Cblack", "text4", "text3", "text5",
        "text6", "Bar",  "Quest",    "LvlText",  "slot1", "slot2",  "slot3", "slot4", "slot5",
        "slot6", "Coin", "CoinText", "BackText", "clue2", "EraseB", "HintB", "Badge"};
    // The tiles come last, above everything else in the screen.
    for (int t = 1; t <= 14; ++t) expected.push_back("tile" + std::to_string(t));
    // Comparing whole lists also fails on a part that is extra, missing or doubled, so a new part
    // must be added to the list at its place.
    EXPECT_EQ(inScreen, expected);
    // The share button lives on the stage, over the scene; the dimming rectangle joins the
    // screen only with the first overlay.
    EXPECT_EQ(shareParent, "stage");
    EXPECT_TRUE(h.object("Dim").is_null());
}

TEST(LevelScreenLayout, FreshScreenStartsOpenAndUnlit) {
    Harness h(phone());
    h.run("goto game1");
    for (int k = 1; k <= 6; ++k) {
        // Even the first slot is white: no slot is lit before the first letter is placed.
        EXPECT_EQ(h.object("slot" + std::to_string(k))["tint"], Json::array({255, 255, 255}));
    }
    for (const char* hidden : {"Panel", "Cblack", "text3", "text4", "text5", "text6"}) {
        EXPECT_EQ(opacityOf(h, hidden), 0) << hidden;
    }
    // The table is compared whole, so a field added to the row's state must be added here too.
    EXPECT_EQ(row(h), Json::parse(R"({"inputOn":true,"rightup":0,"wrongup":0,"started":false,
        "cursor":1,"nextw":[false,false,false,false,false,false]})"));
}

TEST(LevelScreenLayout, AbsentSavedFieldsStartAtZero) {
    HarnessOptions o = phone();
    // Signed in, so that the level read from the saved state can be seen in the leaderboard post.
    o.signedIn = true;
    Harness h(o);
    // All four tables keep their number under the key "money", whatever the table is called. Going
    // through pointers erases it from the harness's own tables, not from copies.
    for (auto* t : {&h.globals().money, &h.globals().hint, &h.globals().lvlc, &h.globals().over1}) {
        (*t)->erase("money");
    }
    auto evs = h.run("goto game1");
    auto posts = Harness::only(evs, "leaderboard");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["value"], 0);
    EXPECT_EQ(h.object("CoinText")["text"], "0");
    EXPECT_TRUE(h.object("clue2").is_null());
    // The build does more than read a missing value as zero: the zero is in the saved state
    // afterwards.
    for (const char* table : {"money", "hint", "lvlc", "over1"}) EXPECT_EQ(saved(h, table), 0);
}

// Only the boolean true counts as signed in. The string "true", the number 1 and null must all
// post nothing.
TEST(LevelScreenLayout, LeaderboardTakesTheSavedLevelOnlyWhenSignedIn) {
    struct Case {
        Json signedIn;
        bool posts;
    };
    const Case cases[] = {
        {true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signedIn.dump());
        Harness h(phone());
        h.globals().loggedIntoGC = c.signedIn;
        // The saved level, 12, differs from the level opened, 11, so the posted value shows which
        // of them was used.
        auto evs = h.run("set lvlc 12\ngoto game11");
        auto posts = Harness::only(evs, "leaderboard");
        // Guards the indexing below, and rules out a second post from the same build.
        ASSERT_EQ(posts.size(), c.posts ? 1u : 0u);
        if (c.posts) {
            EXPECT_EQ(posts[0]["category"], "lvid");
            EXPECT_EQ(posts[0]["value"], 12);
        }
    }
}

// Each of the twelve rounds builds level 1 anew and solves it, since the praise only appears after
// a win.
TEST(LevelScreenLayout, EveryBuildDrawsAPraiseAndInitialisesTheVideo) {
    Harness h(phone());
    std::set<std::string> praises;
    for (int i = 0; i < 12; ++i) {
        auto evs = h.run("goto game1\nwait 500\n" + kSolveLevel1 + "wait 1000");
        auto inits = Harness::only(evs, "ads");
        ASSERT_FALSE(inits.empty());
        // The first ads event of the round must be the video's init, ahead of any other ads call.
        EXPECT_EQ(inits[0]["call"], "init");
        EXPECT_EQ(inits[0]["provider"], h.globals().VungleProvider);
        EXPECT_EQ(inits[0]["appId"], h.globals().videoID);
        // The praise exists from 1,000 ms after the win, which is just where the wait above ends.
        praises.insert(h.object("Comm")["text"].get<std::string>());
        // Together with the 1,000 ms above this makes 2,500 ms, past the move to the next level at
        // 2,000, so the next round does not cut into a win still running.
        h.run("wait 1500");
    }
    const std::set<std::string> all = {"Awesome!", "Good Job!", "Fantastic!", "Well Done!",
                                       "Excellent!"};
    // A praise fixed once would give a set of one. With five equally likely texts, twelve equal
    // draws have a chance of 1 in 5^11, about 1 in 49 million.
    EXPECT_GT(praises.size(), 1u);
    for (const auto& p : praises) EXPECT_TRUE(all.count(p)) << p;
}

}  // namespace
}  // namespace level_screen_test
