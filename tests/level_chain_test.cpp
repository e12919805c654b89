// The shipped levels form one chain: from level 1 each solved level opens the scene of the next
// number, so a player meets every record once and in order, and the last one leads to the menu.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/level_catalog.hpp"

namespace {

const std::string kLevels = GALDREN_SOURCE_DIR "/levels";

// The one jump a player still makes: the numbers between are not written yet.
const std::set<std::pair<int, int>> kJumps = {{59, 100}};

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
    EXPECT_EQ(jumps, kJumps);
    std::string unreached;
    for (const auto& [number, record] : byNumber) {
        if (!met.count(number)) unreached += " " + record->sceneName();
    }
    EXPECT_EQ(unreached, "") << "the chain from level 1 never reaches these";
}

}  // namespace
