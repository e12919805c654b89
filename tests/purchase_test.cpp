// One tap, one purchase, whatever came before it: the sequences of taps, waits and answers a
// player and a store can make, and a store that answers one purchase more than once (a repeated
// confirmation, a late "failed" after a "purchased"), where the first answer counts.

#include <algorithm>
#include <functional>

#include "app/iap.hpp"
#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

// Keeps the answer of the latest purchase so the test can give it as often as it likes.
struct RepeatingStore : engine::Purchases {
    // Doesn't answer by itself: the request stays open until the test calls answer. A second buy
    // would replace the first callback, so the tests check asked before they use it.
    void buy(std::function<void(const std::string&)> onOutcome) override {
        ++asked;
        answer = std::move(onOutcome);
    }
    int asked = 0;
    std::function<void(const std::string&)> answer;
};

// When each purchase was asked for, on the script's clock.
std::vector<double> askedAt(const std::vector<Json>& events) {
    std::vector<double> at;
    for (const auto& e : Harness::only(events, "iap")) at.push_back(e["t"].get<double>());
    return at;
}

// A tap asks the store 1000 after it, and a tap during that wait or during an open request adds
// nothing. A restored answer asks once more after another 1000. Times are counted from the opening
// of the store, and a purchase that counts pays 10000.
TEST(Purchase, EveryTapStartsAtMostOneRequestAndEveryRequestPaysAtMostOnce) {
    struct Case {
        const char* what;
        const char* script;  // after the store was opened on level 1, at t = 0
        std::vector<double> askedAt;
        int coins;
    };
    // In the second case the taps come at 0 and 1500, so the requests come at 1000 and 2500. In
    // the cancel case the second tap comes at 1999.75 and its request at 2999.75, so whatever the
    // cancel still had running until 2000 neither blocks nor shifts it. In the retry case the taps
    // at 1000.25, 1999.75 and 2000 change nothing: the requests after the first come from the two
    // restored answers, at 2000 and 3000.
    const Case cases[] = {
        {"a tap, its answer", "press Purchase\nwait 1000\niap purchased", {1000}, 10000},
        {"a tap half a second after an answer",
         "press Purchase\nwait 1000\niap purchased\nwait 500\npress Purchase\nwait 1000\n"
         "iap purchased",
         {1000, 2500},
         20000},
        {"a tap just before the leftover second of a cancel ends",
         "press Purchase\nwait 1000\niap cancelled\nwait 999.75\npress Purchase\nwait 0.5\n"
         "wait 999.5\niap purchased",
         {1000, 2999.75},
         10000},
        {"a tap just after a failure",
         "press Purchase\nwait 1000\niap failed\nwait 0.001\npress Purchase\nwait 1000\n"
         "iap purchased",
         {1000, 2000.001},
         10000},
        {"taps during the wait",
         "press Purchase\nwait 0.5\npress Purchase\nwait 999\npress Purchase\nwait 0.5\n"
         "press Purchase\nwait 1000.5\niap purchased",
         {1000},
         10000},
        {"taps during the request",
         "press Purchase\nwait 1000\npress Purchase\nwait 2500.5",
         {1000},
         0},
        {"taps during restored's retry",
         "press Purchase\nwait 1000\niap restored\nwait 0.25\npress Purchase\nwait 999.5\n"
         "press Purchase\nwait 0.25\niap restored\npress Purchase\nwait 1000\n"
         "iap purchased",
         {1000, 2000, 3000},
         10000},
        {"a tap right after a restored ends in a purchase",
         "press Purchase\nwait 1000\niap restored\nwait 1000\niap purchased\nwait 0.5\n"
         "press Purchase\nwait 1000\niap purchased",
         {1000, 2000, 3000.5},
         20000},
        {"two answers to one request",
         "press Purchase\nwait 1000\niap purchased\niap purchased\nwait 2000",
         {1000},
         10000},
        {"an answer with no request, then a tap",
         "iap purchased\nwait 0.5\npress Purchase\nwait 1000\niap purchased",
         {1000.5},
         10000},
        {"a purchase per tap, each after the last one's answer",
         "press Purchase\nwait 1000\niap purchased\npress Purchase\nwait 1000\n"
         "iap purchased\npress Purchase\nwait 1000\niap cancelled\nwait 3000",
         {1000, 2000, 3000},
         20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(phone());
        h.run("goto game1\npress CoinS");
        const double start = h.now();
        // The extra 5000 outlasts the 1000 before a request, so a surplus request or a late
        // payment would still show in these events.
        auto evs = h.run(std::string(c.script) + "\nwait 5000");
        std::vector<double> at;
        // Events carry the script's clock, so the start is taken off to compare with the table.
        for (double t : askedAt(evs)) at.push_back(t - start);
        EXPECT_EQ(at, c.askedAt);
        EXPECT_EQ(saved(h, "money"), c.coins);
        auto heard = sounds(evs);
        // One coins.wav for each 10000 paid: 20000 needs two, and a run that paid nothing needs
        // none.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "coins.wav"), c.coins / 10000);
    }
}

TEST(Purchase, AnAnswerGivenTwiceCountsOnce) {
    struct Case {
        std::vector<std::string> answers;
        int coins;
    };
    // Each case starts with 5 coins, so one payment gives 10005 and a second would give 20005.
    // After a cancelled, the purchased that follows pays nothing and 5 stays.
    const Case cases[] = {
        {{"purchased", "purchased"}, 10005},
        {{"purchased", "failed", "purchased"}, 10005},
        {{"cancelled", "purchased"}, 5},
        {{"failed", "failed"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answers));
        Harness h(phone());
        RepeatingStore store;
        app::Iap iap(&store);
        // Set before the script enters game1, so that the tap on Purchase reaches this store and
        // its callback can be kept.
        h.globals().iap = &iap;
        h.run("set money 5\ngoto game1\npress CoinS\npress Purchase\nwait 1000");
        ASSERT_EQ(store.asked, 1);
        // A copy, so that a buy made during an answer could replace store.answer without touching
        // the callback being called.
        auto answer = store.answer;
        // The answers come back to back in one dispatch, with no script time between them for the
        // first to settle.
        h.runtime().dispatch([&] {
            for (const auto& a : c.answers) answer(a);
        });
        // Leaves room for a retry, which would come after 1000 and raise asked to 2.
        h.run("wait 3000.5");
        EXPECT_EQ(saved(h, "money"), c.coins);
        EXPECT_EQ(h.object("CoinText")["text"], std::to_string(c.coins));
        auto heard = sounds(h.events());
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "coins.wav"), c.coins > 5 ? 1 : 0);
        EXPECT_EQ(store.asked, 1) << "the first answer ended the exchange";
    }
}

}  // namespace
}  // namespace level_screen_test
