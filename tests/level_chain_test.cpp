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
#include "support/shipped_levels.hpp"

namespace {

// Every shipped record by its number. The chain runs through all of them, so these tests need
// every record; the faults of one that did not load end their output.
std::map<int, const level::LevelRecord*> recordsByNumber() {
    std::map<int, const level::LevelRecord*> out;
    for (const auto& r : testing_support::shippedLevels().catalog.records()) out[r.LevelNum] = &r;
    return out;
}

TEST(LevelChain, FromLevelOneEveryLevelOpensTheNextNumberAndTheLastOpensTheMenu) {
    ASSERT_TRUE(testing_support::shippedLevels().errors.empty()) << "the chain needs every record";
    const auto byNumber = recordsByNumber();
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
    ASSERT_TRUE(testing_support::shippedLevels().errors.empty()) << "the chain needs every record";
    const auto byNumber = recordsByNumber();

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
