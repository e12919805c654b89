// The shipped levels form one chain: from level 1 each solved level opens the scene of the next
// number, so a player meets every record once and in order, and the last one leads to the menu.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/level_catalog.hpp"
#include "level_screen_support.hpp"
#include "support/harness.hpp"

namespace {

const std::string kLevels = GALDREN_SOURCE_DIR "/levels";

// The shipped records, loaded once, with any faults found and every record by its number.
struct Shipped {
    std::vector<level::RecordError> errors;
    level::Catalog catalog;
    std::map<int, const level::LevelRecord*> byNumber;
};

const Shipped& shipped() {
    static Shipped loaded;
    static const bool once = [] {
        loaded.catalog = level::Catalog::load(kLevels, loaded.errors);
        // Pointers into the catalogue, taken where it stays.
        for (const auto& r : loaded.catalog.records()) loaded.byNumber[r.LevelNum] = &r;
        return true;
    }();
    (void)once;
    return loaded;
}

TEST(LevelChain, FromLevelOneEveryLevelOpensTheNextNumberAndTheLastOpensTheMenu) {
    ASSERT_TRUE(shipped().errors.empty());
    const auto& byNumber = shipped().byNumber;
    ASSERT_FALSE(byNumber.empty());
    const int last = byNumber.rbegin()->first;

    std::set<std::pair<int, int>> jumps;
    std::set<int> met;
    int n = 1;
    while (byNumber.count(n) && met.insert(n).second) {
        const level::LevelRecord& r = *byNumber.at(n);
        if (n == last) {
            EXPECT_EQ(r.NextScene, "menu2") << r.sceneName();
            break;
        }
        EXPECT_EQ(r.NextScene, "game" + std::to_string(r.NextLevel)) << r.sceneName();
        if (r.NextLevel != n + 1) jumps.insert({n, r.NextLevel});
        n = r.NextLevel;
    }
    EXPECT_TRUE(jumps.empty()) << "a level opens a number other than the next";
    EXPECT_EQ(last, 169);
    std::string unreached;
    for (const auto& [number, record] : byNumber) {
        if (!met.count(number)) (unreached += ' ') += record->sceneName();
    }
    EXPECT_EQ(unreached, "") << "the chain from level 1 never reaches these";
}

TEST(LevelChain, APlayerWhoSolvesEveryLevelFromPlayMeetsEachInOrderAndEndsOnTheMenu) {
    ASSERT_TRUE(shipped().errors.empty());
    const auto& byNumber = shipped().byNumber;

    testing_support::Harness h;
    h.run("press PlayB\nwait 500.25");
    int solved = 0;
    for (const auto& [number, record] : byNumber) {
        ASSERT_EQ(h.state()["scene"], record->sceneName()) << "after " << solved << " levels";
        // Frame-sized, fractional waits, as a window gives them.
        std::string presses;
        for (int t : level_screen_test::rightTiles(*record))
            presses += "press tile" + std::to_string(t) + "\n";
        h.run(presses + "wait 4999.999999\nwait 16.666666666666668");
        ++solved;
    }
    EXPECT_EQ(solved, 169);
    EXPECT_EQ(h.state()["scene"], "menu2");
    EXPECT_EQ(h.state()["lvlc"]["money"], 170);
}

}  // namespace
