// The shipped levels form one chain: from level 1 each solved level opens the scene of the next
// number, so a player meets every record once and in order, and the last one leads to the menu.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/level_catalog.hpp"
#include "support/harness.hpp"

namespace {

const std::string kLevels = GALDREN_SOURCE_DIR "/levels";

TEST(LevelChain, FromLevelOneEveryLevelOpensTheNextNumberAndTheLastOpensTheMenu) {
    std::vector<level::RecordError> errors;
    const level::Catalog catalog = level::Catalog::load(kLevels, errors);
    ASSERT_TRUE(errors.empty());
    std::map<int, const level::LevelRecord*> byNumber;
    for (const auto& r : catalog.records()) byNumber[r.LevelNum] = &r;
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
        if (!met.count(number)) unreached += " " + record->sceneName();
    }
    EXPECT_EQ(unreached, "") << "the chain from level 1 never reaches these";
}

// One right tile per slot, each tile used once.
std::string rightPresses(const level::LevelRecord& r) {
    std::string presses;
    std::vector<bool> used(15, false);
    for (int k = 1; k <= r.N(); ++k) {
        for (int t = 1; t <= 14; ++t) {
            if (!used[t] && r.right(t, k)) {
                used[t] = true;
                presses += "press tile" + std::to_string(t) + "\n";
                break;
            }
        }
    }
    return presses;
}

TEST(LevelChain, APlayerWhoSolvesEveryLevelFromPlayMeetsEachInOrderAndEndsOnTheMenu) {
    std::vector<level::RecordError> errors;
    const level::Catalog catalog = level::Catalog::load(kLevels, errors);
    ASSERT_TRUE(errors.empty());
    std::map<int, const level::LevelRecord*> byNumber;
    for (const auto& r : catalog.records()) byNumber[r.LevelNum] = &r;

    testing_support::Harness h;
    h.run("press PlayB\nwait 500.25");
    int solved = 0;
    for (const auto& [number, record] : byNumber) {
        ASSERT_EQ(h.state()["scene"], record->sceneName()) << "after " << solved << " levels";
        // Frame-sized, fractional waits, as a window gives them.
        h.run(rightPresses(*record) + "wait 4999.999999\nwait 16.666666666666668");
        ++solved;
    }
    EXPECT_EQ(solved, 169);
    EXPECT_EQ(h.state()["scene"], "menu2");
    EXPECT_EQ(h.state()["lvlc"]["money"], 170);
}

}  // namespace
