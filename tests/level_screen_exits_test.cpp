// The share button, the social link and "< Back", each under its own gate.

#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

// Plays levels through scripted commands and checks what the three ways out of them do. Each run
// returns events, and these tell a share, link or scene change that went through from a press that
// was refused. The first test tries the controls against a table of screen states: a GateCase
// holds the commands that reach a state and which of the three should still work there. The later
// tests follow a share to its answer, and Back through the slide between scenes.
struct GateCase {
    const char* situation;
    std::string setup;
    bool shares, links, backs;
};

TEST(LevelScreenExits, EachControlObeysOnlyItsOwnGate) {
    // Six tiles fill game1's six slots with a wrong answer, which starts the reset that the "wrong
    // reset" case looks into 200 ms later.
    const std::string wrongRow = pressTiles({1, 2, 3, 7, 8, 9});
    const GateCase cases[] = {
        {"nothing open", "", true, true, true},
        {"hint offer", "press HintB\n", true, false, false},
        {"coin notice", "set money 0\npress HintB\npress RevealB\nwait 500\n", true, false, false},
        {"coin store", "press CoinS\n", true, false, false},
        {"video offer", "press Vid\n", true, false, false},
        {"wrong reset", wrongRow + "wait 200\n", true, true, false},
        {"just erased", pressTiles({4, 14}) + "press EraseB\n", true, true, true},
        {"solved", kSolveLevel1, false, false, false},
    };
    // Back is pressed last because, where it is accepted, it leaves the level the other two are
    // tried on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Harness h(phone());
        h.run("goto game1\n" + c.setup);
        auto evs = h.run("press tweetB");
        EXPECT_TRUE(sounds(evs).empty());
        auto shares = Harness::only(evs, "share");
        ASSERT_EQ(shares.size(), c.shares ? 1u : 0u);
        if (c.shares) {
            EXPECT_EQ(shares[0]["service"], "twitter");
            EXPECT_EQ(shares[0]["message"], "");
            // Answers the share before the next press, so the link and Back are judged by the
            // case's state and not by a share still waiting.
            h.run("share sent");
        }
        evs = h.run("press IG");
        auto urls = Harness::only(evs, "url");
        ASSERT_EQ(urls.size(), c.links ? 1u : 0u);
        if (c.links) {
            EXPECT_EQ(urls[0]["address"], h.globals().socialPage);
        }
        EXPECT_TRUE(sounds(evs).empty());
        evs = h.run("press BackText");
        // Back clicks whether or not it is let through, so only the scene event tells the two
        // apart.
        EXPECT_EQ(sounds(evs), std::vector<std::string>{"click2.wav"});
        auto scenes = Harness::only(evs, "scene");
        ASSERT_EQ(scenes.size(), c.backs ? 1u : 0u);
        if (c.backs) {
            EXPECT_EQ(scenes[0]["name"], "menu2");
            EXPECT_EQ(scenes[0]["effect"], "fromBottom");
        }
    }
}

TEST(LevelScreenExits, ACancelledShareSaysSoAndASentOneSaysNothing) {
    Harness h(phone());
    h.run("goto game1\npress tweetB");
    auto evs = h.run("share cancelled");
    auto alerts = Harness::only(evs, "alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["title"], "Post");
    EXPECT_EQ(alerts[0]["message"], "Post has been canceled");
    EXPECT_EQ(alerts[0]["buttons"], Json::array({"OK"}));
    h.run("alert OK");
    evs = h.run("press tweetB\nshare sent");
    EXPECT_TRUE(Harness::only(evs, "alert").empty());
    // Neither the cancelled share nor the sent one pays coins.
    EXPECT_EQ(saved(h, "money"), 0);
}

TEST(LevelScreenExits, TheShareButtonStaysBehindAndStillSharesAfterBack) {
    Harness h(phone());
    h.run("goto game1\npress BackText\nwait 500");
    ASSERT_EQ(h.state()["scene"], "menu2");
    Json share = h.object("tweetB");
    ASSERT_FALSE(share.is_null());
    // Hanging from the stage and not from the level's group is what lets the button outlive the
    // level.
    EXPECT_EQ(share["parent"], "stage");
    EXPECT_EQ(Harness::only(h.run("press tweetB"), "share").size(), 1u);
    h.run("share cancelled\nalert OK");
    EXPECT_EQ(allNamed(h, "tweetB").size(), 1u);
    // Each build makes its own button at the same place and takes away the one left over.
    for (const char* level : {"game1", "game11", "game1", "game155"}) {
        h.run(std::string("goto ") + level);
        EXPECT_EQ(allNamed(h, "tweetB").size(), 1u) << level;
    }
    EXPECT_EQ(Harness::only(h.run("press tweetB"), "share").size(), 1u);
}

TEST(LevelScreenExits, BackKeepsTheSavedStateAndStopsTheCounter) {
    Harness h(phone());
    // Two hints cost 2 * 99 = 198 of the 300 coins and leave a saved count of 2, which must
    // survive Back.
    h.run("set money 300\ngoto game1\npress HintB\npress RevealB\npress HintB\npress RevealB");
    h.run("set money 150\nwait 20");
    ASSERT_EQ(h.object("CoinText")["text"], "150");  // the counter follows the balance
    // While the screen slides out its counter no longer follows.
    h.run("press BackText\nset money 777\nwait 100");
    ASSERT_EQ(h.state()["scene"], "menu2");
    // The label can still be read 100 ms into the slide, and holds 150 although 777 is already
    // set.
    EXPECT_EQ(h.object("CoinText")["text"], "150");
    h.run("wait 400");
    EXPECT_EQ(saved(h, "hint"), 2);
    EXPECT_EQ(saved(h, "money"), 777);
    EXPECT_TRUE(h.state()["row"].is_null());  // the left screen is gone with its group
}

// A tap on "< Back" while the level is still sliding in is refused; the level stays and its
// counter goes on following the balance, here through a rewarded video.
TEST(LevelScreenExits, BackRefusedWhileTheLevelSlidesInLeavesTheCounterRunning) {
    for (double step : {100.0, 16.666666666666668}) {
        SCOPED_TRACE(step);
        Harness h(phone());
        auto evs = h.run("press PlayB\nwait " + std::to_string(step) + "\npress BackText");
        // PlayB's own request is the only one, so the early Back asked for nothing.
        EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"game1"});
        // The wait lets the slide end; the finished ad then pays 10 coins, which the label shows
        // only if its counter still runs.
        h.run("wait 500\npress Vid\npress VidB\nad adEnd ok\nwait 100");
        ASSERT_EQ(h.state()["scene"], "game1");
        EXPECT_EQ(saved(h, "money"), 10);
        EXPECT_EQ(h.object("CoinText")["text"], "10");
        // Once the video offer is closed, "< Back" leaves.
        evs = h.run("press xB2\npress BackText");
        EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
    }
}

TEST(LevelScreenExits, ASecondBackWhileTheMenuSlidesInIsOnlyAClick) {
    Harness h(phone());
    h.run("goto game1");
    auto evs = h.run("press BackText\nwait 100\npress BackText\nwait 600");
    EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
    EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "click2.wav"}));
    EXPECT_EQ(h.state()["scene"], "menu2");
}

}  // namespace
}  // namespace level_screen_test
