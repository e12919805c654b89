// Every shipped level, of every length and both forms, builds its row where its record says, is
// won through its right tiles, resets a near miss, sells its hints in its own order and tells a
// player who is short of coins as its template says.

#include <stdexcept>

#include "level/level_catalog.hpp"
#include "level/level_templates.hpp"
#include "level_screen_support.hpp"
#include "support/shipped_levels.hpp"

namespace level_screen_test {
namespace {

// Faults in the records are ShippedRecords' to report; here every record that loads is a case of
// its own, so each level runs (and is timed) on its own.
const level::Catalog& catalog() {
    return testing_support::shippedLevels().catalog;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    for (const auto& r : catalog().records()) names.push_back(r.sceneName());
    return names;
}

class EveryLevel : public ::testing::TestWithParam<std::string> {
  protected:
    const level::LevelRecord& record() const {
        for (const auto& r : catalog().records()) {
            if (r.sceneName() == GetParam()) return r;
        }
        throw std::logic_error("no record " + GetParam());
    }
};

// Tiles that fill slots 1..N: right ones, except at slot `wrongAt`, which gets a tile that is
// wrong there (and is not needed elsewhere).
std::vector<int> nearMiss(const level::LevelRecord& r, int wrongAt) {
    std::vector<int> tiles(r.N() + 1, 0);
    std::vector<bool> used(15, false);
    for (int k = 1; k <= r.N(); ++k) {
        if (k == wrongAt) continue;
        for (int t = 1; t <= 14 && !tiles[k]; ++t) {
            if (!used[t] && r.right(t, k)) used[t] = true, tiles[k] = t;
        }
    }
    for (int t = 1; t <= 14 && !tiles[wrongAt]; ++t) {
        if (!used[t] && !r.right(t, wrongAt)) used[t] = true, tiles[wrongAt] = t;
    }
    return {tiles.begin() + 1, tiles.end()};
}

std::string presses(const std::vector<int>& tiles) {
    std::string out;
    for (int t : tiles) out += "press tile" + std::to_string(t) + "\n";
    return out;
}

TEST_P(EveryLevel, ANearMissResetsTheRowAndEveryTileComesBack) {
    const auto& r = record();
    for (int wrongAt : {1, r.N()}) {
        SCOPED_TRACE(r.sceneName() + " wrong at slot " + std::to_string(wrongAt));
        Harness h(phone());
        h.run("goto " + r.sceneName());
        auto evs = h.run(presses(nearMiss(r, wrongAt)));
        EXPECT_EQ(sounds(evs).back(), "wrong.wav");
        EXPECT_TRUE(sceneRequests(h.run("wait 2500")).empty());
        for (int t = 1; t <= 14; ++t) {
            EXPECT_EQ(opacityOf(h, "tile" + std::to_string(t)), 1) << "tile " << t;
        }
        Json row = level_screen_test::row(h);
        EXPECT_EQ(row["inputOn"], true);
        EXPECT_EQ(row["rightup"], 0);
        EXPECT_EQ(row["cursor"], 1);
        // The last tile of the failed row takes presses again.
        int last = nearMiss(r, wrongAt).back();
        h.run("press tile" + std::to_string(last));
        EXPECT_EQ(opacityOf(h, "tile" + std::to_string(last)), 0);
    }
}

TEST_P(EveryLevel, HintsAreSoldOneByOneInTheLevelsOrder) {
    const auto& r = record();
    Harness h(phone());
    h.run("set money 99999\nset hint 0\ngoto " + r.sceneName());
    for (int i = 1; i <= r.N(); ++i) {
        h.run("press HintB\npress RevealB\nwait 600");
        int k = r.HintOrder[i - 1];
        Json clue = h.object("clue" + std::to_string(k));
        ASSERT_FALSE(clue.is_null()) << "hint " << i;
        EXPECT_EQ(clue["text"], std::string(1, r.Answers[k - 1])) << "hint " << i;
        EXPECT_EQ(clue["opacity"], 1) << "hint " << i;
        EXPECT_EQ(saved(h, "hint"), i);
    }
    EXPECT_EQ(saved(h, "money"), 99999 - 99 * r.N());
}

TEST_P(EveryLevel, AtExactly99CoinsWithNothingLeftToBuyTheNoticeFollowsTheTemplate) {
    const auto& r = record();
    Harness h(phone());
    h.run("set money 99\nset hint " + std::to_string(r.N()) + "\ngoto " + r.sceneName());
    h.run("press HintB\npress RevealB\nwait 100");
    bool noticeShown = opacityOf(h, "text6") > 0;
    EXPECT_EQ(noticeShown, !r.tmpl->noticeBelow99);
    EXPECT_EQ(saved(h, "money"), 99);
    // Without the notice the offer stands until it is closed; the notice goes by itself.
    h.run(noticeShown ? "wait 2500" : "press xB3\nwait 100");
    EXPECT_EQ(opacityOf(h, "text6"), 0);
    EXPECT_EQ(row(h)["inputOn"], true);
}

TEST_P(EveryLevel, BuildsItsRowWhereItsRecordSaysAndIsWonThroughItsRightTiles) {
    const level::LevelRecord& r = record();
    Harness h(phone());
    h.run("set over1 0\nset money 0\ngoto " + r.sceneName());
    for (int k = 1; k <= r.N(); ++k) {
        Json slot = h.object("slot" + std::to_string(k));
        ASSERT_FALSE(slot.is_null()) << k;
        EXPECT_NEAR(slot["x"].get<double>(), r.SlotX[k - 1] * 320, 1e-6) << k;
        EXPECT_NEAR(slot["y"].get<double>(), 288, 1e-6) << k;
        EXPECT_EQ(slot["width"], r.BoxSize) << k;
    }
    EXPECT_TRUE(h.object("slot" + std::to_string(r.N() + 1)).is_null());
    EXPECT_EQ(h.object("LvlText")["text"], "Level " + std::to_string(r.LevelNum));

    std::vector<int> tiles = rightTiles(r);
    ASSERT_EQ(static_cast<int>(tiles.size()), r.N());
    std::string presses;
    for (int t : tiles) presses += "press tile" + std::to_string(t) + "\n";
    auto evs = h.run(presses);
    Json placed = h.object("letter1");
    EXPECT_EQ(placed["width"], r.ButtonSizeX);
    EXPECT_EQ(placed["fontSize"], r.ButtonFont);
    EXPECT_EQ(sounds(evs).back(), "win.wav");
    EXPECT_EQ(saved(h, "money"), 10);
    evs = h.run("wait 2000");
    // A next scene that no record gives yet is refused, and the game stays on this level.
    std::vector<std::string> asked = sceneRequests(evs);
    for (const auto& e : Harness::only(evs, "error")) {
        if (e["message"].get<std::string>().find('"' + r.NextScene + '"') != std::string::npos) {
            asked.push_back(r.NextScene);
        }
    }
    EXPECT_EQ(asked, std::vector<std::string>{r.NextScene});
    EXPECT_EQ(saved(h, "lvlc"), r.NextLevel);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::ValuesIn(sceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

}  // namespace
}  // namespace level_screen_test
