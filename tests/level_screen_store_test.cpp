// The coin store and the purchase exchange: the one-second step before each purchase, what each
// answer of the purchase module does, and an exchange that outlives its screen.

#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

size_t purchasesAsked(const std::vector<Json>& events) {
    return Harness::only(events, "iap").size();
}

TEST(LevelScreenStore, OneTouchOpensTheStoreOnceAsTheFingerComesDown) {
    Harness h(phone());
    h.run("goto game1");
    auto evs = h.run("down CoinS");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click.wav"});
    EXPECT_EQ(opacityOf(h, "Dim"), 0.5);
    EXPECT_EQ(opacityOf(h, "Panel"), 1);
    EXPECT_EQ(opacityOf(h, "text3"), 1);
    Json purchase = h.object("Purchase"), close = h.object("xB");
    EXPECT_NEAR(purchase["x"].get<double>(), 160, 1e-6);
    EXPECT_NEAR(purchase["y"].get<double>(), 265, 1e-6);
    EXPECT_EQ(purchase["width"], 167);
    EXPECT_NEAR(close["x"].get<double>(), 40, 1e-6);
    EXPECT_NEAR(close["y"].get<double>(), 190, 1e-6);
    evs = h.run("up CoinS\npress CoinS");
    EXPECT_TRUE(sounds(evs).empty());
    EXPECT_EQ(allNamed(h, "Purchase").size(), 1u);

    // Beneath the store: the row's controls only sound, the social link does nothing, the
    // video stays live.
    evs = h.run("press tile4\npress EraseB\npress HintB\npress BackText\npress IG");
    EXPECT_EQ(sounds(evs),
              (std::vector<std::string>{"click2.wav", "reset.wav", "click2.wav", "click2.wav"}));
    EXPECT_TRUE(Harness::only(evs, "url").empty());
    EXPECT_TRUE(h.object("letter1").is_null());

    evs = h.run("press xB");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"close.wav"});
    for (const char* gone : {"Dim", "Panel", "text3", "Purchase", "xB"}) {
        EXPECT_EQ(opacityOf(h, gone), 0) << gone;
    }
    EXPECT_TRUE(row(h)["inputOn"]);
    evs = h.run("press IG");
    EXPECT_EQ(Harness::only(evs, "url").size(), 1u);
}

TEST(LevelScreenStore, ATapStartsThePurchaseOneSecondLater) {
    Harness h(phone());
    h.run("set money 5\ngoto game1\npress CoinS");
    auto evs = h.run("press Purchase\nwait 999");
    EXPECT_EQ(purchasesAsked(evs), 0u);
    EXPECT_TRUE(sounds(evs).empty());
    evs = h.run("wait 1");
    EXPECT_EQ(purchasesAsked(evs), 1u);

    evs = h.run("iap purchased");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"coins.wav"});
    EXPECT_EQ(saved(h, "money"), 10005);
    EXPECT_EQ(h.object("CoinText")["text"], "10005");
    EXPECT_EQ(opacityOf(h, "Purchase"), 1);  // the store stays open
    evs = h.run("wait 3000");
    EXPECT_EQ(purchasesAsked(evs), 0u);
}

TEST(LevelScreenStore, EachAnswerEndsOrRepeatsTheExchange) {
    struct Case {
        const char* answer;
        size_t askedAgain;  // within the next 3.5 s, answering nothing more
        int coins;
    };
    const Case cases[] = {
        {"cancelled", 0, 0}, {"failed", 0, 0}, {"restored", 1, 0}, {"purchased", 0, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Harness h(phone());
        h.run("goto game1\npress CoinS\npress Purchase\nwait 1000");
        auto evs = h.run(std::string("iap ") + c.answer);
        EXPECT_EQ(sounds(evs).empty(), c.coins == 0);
        evs = h.run("wait 999");
        EXPECT_EQ(purchasesAsked(evs), 0u);
        evs = h.run("wait 2500");
        EXPECT_EQ(purchasesAsked(evs), c.askedAgain);
        EXPECT_EQ(saved(h, "money"), c.coins);
    }
}

TEST(LevelScreenStore, RestoredKeepsBuyingEverySecondUntilAnEnd) {
    Harness h(phone());
    h.run("goto game1\npress CoinS\npress Purchase\nwait 1000");
    size_t asked = 0;
    for (int i = 0; i < 3; ++i) asked += purchasesAsked(h.run("iap restored\nwait 1000"));
    EXPECT_EQ(asked, 3u);
    h.run("iap purchased");
    EXPECT_EQ(purchasesAsked(h.run("wait 2000")), 0u);
    EXPECT_EQ(saved(h, "money"), 10000);
}

TEST(LevelScreenStore, TapsWhileAPurchaseIsUnderWayBuyNothingMore) {
    Harness h(phone());
    // Three taps before the purchase is asked for, and more while it waits for its answer.
    h.run("goto game1\npress CoinS\npress Purchase\nwait 200\npress Purchase\npress Purchase");
    auto evs = h.run("wait 800\npress Purchase\nwait 1500");
    EXPECT_EQ(purchasesAsked(evs), 1u);
    evs = h.run("iap purchased\nwait 3000");
    EXPECT_EQ(purchasesAsked(evs), 0u);
    EXPECT_EQ(saved(h, "money"), 10000);
    // "restored" goes on asking on its own; taps add nothing to it.
    h.run("press Purchase\nwait 1000\niap restored\npress Purchase\nwait 500\npress Purchase");
    evs = h.run("wait 500");
    EXPECT_EQ(purchasesAsked(evs), 1u);
    evs = h.run("iap purchased\nwait 3000");
    EXPECT_EQ(purchasesAsked(evs), 0u);
    EXPECT_EQ(saved(h, "money"), 20000);
}

TEST(LevelScreenStore, APurchaseCompletedAfterTheLevelWasLeftStillPays) {
    Harness h(phone());
    h.run("set money 7\ngoto game1\npress CoinS\npress Purchase\nwait 1000\npress xB");
    auto evs = h.run("press BackText\nwait 500");
    ASSERT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
    evs = h.run("iap purchased\nwait 100");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"coins.wav"});
    EXPECT_EQ(saved(h, "money"), 10007);
    // The next level screen picks the balance up.
    h.run("goto game11\nwait 20");
    EXPECT_EQ(h.object("CoinText")["text"], "10007");
}

// A purchase started on one level and ended on another: levels whose records name one flag see
// the end, so the second level's pending step buys nothing; a level with its own flag goes on.
TEST(LevelScreenStore, LevelsThatNameOneFlagShareTheirPurchase) {
    struct Case {
        int first, second;
        size_t secondAsks;
    };
    const Case cases[] = {{110, 117, 0}, {121, 147, 0}, {127, 128, 0}, {1, 11, 1}, {110, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        Harness h(phone());
        h.run("goto game" + std::to_string(c.first) + "\npress CoinS\npress Purchase");
        const double firstTap = h.now();
        h.run("wait 300\ngoto game" + std::to_string(c.second) + "\npress CoinS\npress Purchase");
        ASSERT_LT(h.now(), firstTap + 1000);
        // The first level's step asks for the purchase, and the store completes it.
        auto evs = h.run("wait " + std::to_string(firstTap + 1000 - h.now()));
        ASSERT_EQ(purchasesAsked(evs), 1u);
        h.run("iap purchased");
        evs = h.run("wait 1000");
        EXPECT_EQ(purchasesAsked(evs), c.secondAsks);
    }
}

TEST(LevelScreenStore, ReopeningShowsOnePurchaseImageAndTheOldOneTakesNoTaps) {
    Harness h(phone());
    h.run("goto game1\npress CoinS\npress xB\npress CoinS");
    auto images = allNamed(h, "Purchase");
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]["opacity"], 0);
    EXPECT_EQ(images[1]["opacity"], 1);
    h.run("press xB");
    auto evs = h.run("tap 160 265\nwait 1500");
    EXPECT_EQ(purchasesAsked(evs), 0u);
}

}  // namespace
}  // namespace level_screen_test
