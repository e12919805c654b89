// The rewarded video: the reward and the error alert of the advertising listener, the video
// offer with its provider switches, and the overlays stacked over one another.

#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

// Provider switches and show requests come through the same "ads" stream, in the order they were
// made, so one watched video counts as two calls wherever a size is checked.
std::vector<Json> adCalls(const std::vector<Json>& events) {
    return Harness::only(events, "ads");
}

// The finger-down half is run on its own, so the click and the parts checked next must come before
// any release. The single "click2.wav" that follows belongs to tile4; Vid, CoinS and IG stay
// silent beneath the offer.
TEST(LevelScreenVideo, TheOfferShowsAVideoAtEachTapAndCloseGoesBackToTheBannerProvider) {
    Harness h(phone());
    h.run("goto game1");
    auto evs = h.run("down Vid");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click.wav"});
    EXPECT_EQ(opacityOf(h, "Cblack"), 1);
    EXPECT_EQ(opacityOf(h, "text5"), 1);
    EXPECT_EQ(opacityOf(h, "Dim"), 0.5);
    EXPECT_NEAR(h.object("VidB")["y"].get<double>(), 265, 1e-6);
    evs = h.run("up Vid\npress Vid\npress CoinS\npress IG\npress tile4");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click2.wav"});
    EXPECT_TRUE(Harness::only(evs, "url").empty());

    evs = h.run("press VidB");
    auto calls = adCalls(evs);
    ASSERT_EQ(calls.size(), 2u);
    // The whole event is compared, time included: nothing has waited yet, so the clock must still
    // read 0. The provider has to be switched before the show call, or the video would be asked of
    // the previous one.
    EXPECT_EQ(calls[0],
              Json::parse(R"({"t":0.0,"ev":"ads","call":"provider","provider":"vungle"})"));
    EXPECT_EQ(calls[1]["call"], "show");
    EXPECT_EQ(calls[1]["type"], "interstitial");
    EXPECT_EQ(adCalls(h.run("press VidB")).size(), 2u);  // no gate on watching again

    evs = h.run("press xB2");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"close.wav"});
    calls = adCalls(evs);
    ASSERT_EQ(calls.size(), 1u);
    // One switch back is enough however many videos were asked for: two taps on VidB came before
    // this close.
    EXPECT_EQ(calls[0]["provider"], "admob");
    // opacityOf gives -1 for an object that doesn't exist, so expecting 0 also checks that the
    // closed parts are hidden but still present.
    for (const char* gone : {"Cblack", "text5", "Dim", "VidB", "xB2"}) {
        EXPECT_EQ(opacityOf(h, gone), 0) << gone;
    }
    EXPECT_TRUE(row(h)["inputOn"]);
}

TEST(LevelScreenVideo, AFinishedVideoPaysTenCoinsShownAtTheNextFrame) {
    Harness h(phone());
    h.run("set money 3\ngoto game1\npress Vid\npress VidB");
    // Both events run together, and the single "coins.wav" shows that the start of a video pays
    // nothing.
    auto evs = h.run("ad adStart ok\nad adEnd ok");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"coins.wav"});
    // The saved balance moves at once, 3 + 10 = 13, while the label keeps the old text until a
    // frame has run; 17 ms is just over one frame at 60 per second.
    EXPECT_EQ(saved(h, "money"), 13);
    EXPECT_EQ(h.object("CoinText")["text"], "3");
    h.run("wait 17");
    EXPECT_EQ(h.object("CoinText")["text"], "13");
    h.run("press VidB\nad adEnd ok");
    EXPECT_EQ(saved(h, "money"), 23);
    EXPECT_EQ(opacityOf(h, "VidB"), 1);  // the offer stays open
}

TEST(LevelScreenVideo, EventsWithAnErrorAlertAndPayNothing) {
    struct Case {
        const char* level;
        const char* event;
        bool alerts, pays;
        const char* message;
    };
    // Only "adEnd ok" pays. An error alerts in either phase, while a result of "none" or an
    // unknown phase does neither. No row opens the video offer first, so the listener acts on the
    // event alone.
    const Case cases[] = {
        {"game1", "adEnd error", true, false, "Please check your connection to watch the video"},
        {"game16", "adEnd error", true, false, "Please check your connection to watch the video"},
        {"game16", "adStart error", true, false, "Please check your connection to watch the video"},
        {"game16", "adStart ok", false, false, ""},
        {"game16", "adEnd none", false, false, ""},
        {"game16", "somethingElse ok", false, false, ""},
        {"game16", "adEnd ok", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.event);
        Harness h(phone());
        h.run(std::string("goto ") + c.level);
        auto evs = h.run(std::string("ad ") + c.event);
        auto alerts = Harness::only(evs, "alert");
        // Has to be an ASSERT, since alerts[0] is read below and would not exist in an empty list.
        ASSERT_EQ(alerts.size(), c.alerts ? 1u : 0u);
        if (c.alerts) {
            EXPECT_EQ(alerts[0]["title"], "Oh No!");
            EXPECT_EQ(alerts[0]["message"], c.message);
            EXPECT_EQ(alerts[0]["buttons"], Json::array({"OK"}));
            h.run("alert OK");
        }
        EXPECT_EQ(saved(h, "money"), c.pays ? 10 : 0);
    }
}

// Two level screens have been created by the time the events arrive. If the listener of game1
// still answered as well, there would be two alerts, and 20 coins in place of 10.
TEST(LevelScreenVideo, TheLatestScreensListenerAnswersAndPaysOnce) {
    Harness h(phone());
    h.run("goto game1\npress BackText\nwait 500\ngoto game16");
    auto evs = h.run("ad adEnd error\nalert OK\nad adEnd ok");
    auto alerts = Harness::only(evs, "alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["message"], "Please check your connection to watch the video");
    EXPECT_EQ(saved(h, "money"), 10);
    // A video that ends after the level was left still pays.
    h.run("press BackText\nwait 500");
    h.run("ad adEnd ok");
    EXPECT_EQ(saved(h, "money"), 20);
}

TEST(LevelScreenVideo, OverTheStoreTheVideoCloseLeavesTheStoreShowingWithInputOpen) {
    Harness h(phone());
    h.run("goto game1\npress CoinS\npress Vid");
    // The video overlay lies on top of the store's parts.
    std::vector<std::string> top;
    for (const auto& o : h.dump()) {
        if (o["parent"] == "game1") top.push_back(o["name"]);
    }
    // The dump lists objects in the order they were made, so the last five children of the level
    // are the newest. The subtraction needs at least five of them.
    std::vector<std::string> last(top.end() - 5, top.end());
    EXPECT_EQ(last, (std::vector<std::string>{"Dim", "Cblack", "text5", "VidB", "xB2"}));

    h.run("press xB2");
    EXPECT_EQ(opacityOf(h, "Dim"), 0);
    for (const char* still : {"Panel", "text3", "Purchase", "xB"})
        EXPECT_EQ(opacityOf(h, still), 1) << still;
    EXPECT_TRUE(row(h)["inputOn"]);
    // With the store alone open this tile would only click and place no letter; closing the video
    // has opened input beneath the store.
    h.run("press tile4");
    EXPECT_FALSE(h.object("letter1").is_null());
    // The store's own close still works, and the icon opens the store again.
    h.run("press xB");
    EXPECT_EQ(opacityOf(h, "Panel"), 0);
    EXPECT_EQ(sounds(h.run("press CoinS")), std::vector<std::string>{"click.wav"});
}

// The six tiles fill all six slots of level 1 with a wrong answer, which starts the reset. The
// overlay closes 200 ms into it, when the cursor must still be 6; by 500 ms the row is empty and
// the cursor back at 1, so one more tile moves it to 2.
TEST(LevelScreenVideo, ClosingAnOverlayDuringTheResetLeavesInputClosedUntilItEnds) {
    for (const char* overlay : {"Vid", "CoinS"}) {
        SCOPED_TRACE(overlay);
        Harness h(phone());
        h.run("goto game1\n" + pressTiles({1, 2, 3, 7, 8, 9}));
        h.run(std::string("wait 100\npress ") + overlay);
        h.run(std::string("wait 100\npress ") + (std::string(overlay) == "Vid" ? "xB2" : "xB"));
        EXPECT_FALSE(row(h)["inputOn"]);
        h.run("press tile4");
        EXPECT_EQ(row(h)["cursor"], 6);
        h.run("wait 300");
        EXPECT_TRUE(row(h)["inputOn"]);
        h.run("press tile4");
        EXPECT_EQ(row(h)["cursor"], 2);
    }
}

// The reset ends within the 500 ms waited, and its end opens input without regard to the overlay
// opened 100 ms in.
TEST(LevelScreenVideo, AnOverlayOpenedDuringTheResetStaysOpenWithInputBeneathIt) {
    Harness h(phone());
    h.run("goto game1\n" + pressTiles({1, 2, 3, 7, 8, 9}) + "wait 100\npress Vid\nwait 400");
    EXPECT_EQ(opacityOf(h, "Cblack"), 1);
    EXPECT_TRUE(row(h)["inputOn"]);
    // "?" can now open the hint offer over it; its close leaves the video parts showing.
    h.run("press HintB\npress xB3");
    EXPECT_EQ(opacityOf(h, "Dim"), 0);
    for (const char* still : {"Cblack", "text5", "VidB", "xB2"})
        EXPECT_EQ(opacityOf(h, still), 1) << still;
    EXPECT_EQ(adCalls(h.run("press VidB")).size(), 2u);
}

// A solved row must keep input closed even though closing an overlay normally opens it. BackText
// still clicks but must not leave: a request for "menu2" would show up beside "game2" in the final
// wait.
TEST(LevelScreenVideo, ASolvedRowBeneathAnOpenOverlayStaysClosedAfterItsClose) {
    for (const char* overlay : {"Vid", "CoinS"}) {
        SCOPED_TRACE(overlay);
        Harness h(phone());
        // Open input beneath the overlay through a reset, then solve the row under it.
        h.run("goto game1\n" + pressTiles({1, 2, 3, 7, 8, 9}) + "wait 100\npress " + overlay +
              "\nwait 400\n" + kSolveLevel1);
        EXPECT_FALSE(row(h)["inputOn"]);
        h.run(std::string("press ") + (std::string(overlay) == "Vid" ? "xB2" : "xB"));
        EXPECT_FALSE(row(h)["inputOn"]);
        auto evs = h.run("press Vid\npress CoinS\npress IG\npress tweetB\npress BackText");
        EXPECT_EQ(sounds(evs), std::vector<std::string>{"click2.wav"});
        EXPECT_TRUE(Harness::only(evs, "url").empty());
        EXPECT_TRUE(Harness::only(evs, "share").empty());
        evs = h.run("wait 2000");
        EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"game2"});
    }
}

TEST(LevelScreenVideo, TheEndOfACoinNoticeDoesNotReopenASolvedLevel) {
    Harness h(phone());
    // The store stays in view beneath the hint offer; its close opens input during the notice.
    h.run("set money 0\ngoto game1\npress CoinS\npress Vid\npress xB2\npress HintB\npress RevealB");
    h.run("wait 100\npress xB\n" + kSolveLevel1);
    // This point is 2005 ms after RevealB but only 1905 ms after the solve: the notice has ended
    // and the move to the next level is still to come. That request falls within the following 200
    // ms, so changing either wait can miss the gap.
    EXPECT_EQ(sounds(h.run("wait 1905")).size(), 0u);
    EXPECT_FALSE(row(h)["inputOn"]);
    auto evs = h.run("press Vid\npress IG\npress BackText\nwait 200");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click2.wav"});
    EXPECT_TRUE(Harness::only(evs, "url").empty());
    EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"game2"});
}

}  // namespace
}  // namespace level_screen_test
