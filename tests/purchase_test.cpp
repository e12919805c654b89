// A store that answers one purchase more than once (a repeated confirmation, a late "failed"
// after a "purchased"): the first answer counts and the coins come once.

#include <algorithm>
#include <functional>

#include "app/iap.hpp"
#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

// Keeps the answer of the latest purchase so the test can give it as often as it likes.
struct RepeatingStore : engine::Purchases {
    void buy(std::function<void(const std::string&)> onOutcome) override {
        ++asked;
        answer = std::move(onOutcome);
    }
    int asked = 0;
    std::function<void(const std::string&)> answer;
};

TEST(Purchase, AnAnswerGivenTwiceCountsOnce) {
    struct Case {
        std::vector<std::string> answers;
        int coins;
    };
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
        h.globals().iap = &iap;
        h.run("set money 5\ngoto game1\npress CoinS\npress Purchase\nwait 1000");
        ASSERT_EQ(store.asked, 1);
        auto answer = store.answer;
        h.runtime().dispatch([&] {
            for (const auto& a : c.answers) answer(a);
        });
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
