// The key-table form: placements judged by the record's table, placed letters sized from the
// record, and the last level leading back to the menu.

#include "level_screen_support.hpp"

using namespace level_screen_test;

TEST(KeyTableLevels, PlacedLettersAreTheRecordsSizeOverTheSlotBoxes) {
    Harness h(phone());
    h.run("goto game155\npress tile7\nwait 100");
    Json letter = h.object("letter1"), slot = h.object("slot1");
    EXPECT_EQ(letter["width"], 26);
    EXPECT_EQ(letter["height"], 26);
    EXPECT_EQ(letter["fontSize"], 16);
    EXPECT_EQ(letter["text"], "S");
    EXPECT_EQ(slot["width"], 25);
    EXPECT_DOUBLE_EQ(letter["x"].get<double>(), slot["x"].get<double>());
    EXPECT_DOUBLE_EQ(letter["y"].get<double>(), slot["y"].get<double>());
}

TEST(KeyTableLevels, SavedHintCountsShowTheirLettersOrNoneWhenTooMany) {
    struct Case {
        int count;
        std::vector<std::string> clues;  // the hint letters shown, by slot name
    };
    for (const Case& c : {Case{3, {"clue2", "clue5", "clue3"}}, Case{7, {}}}) {
        SCOPED_TRACE(c.count);
        Harness h(phone());
        h.run("set hint " + std::to_string(c.count) + "\ngoto game155");
        std::vector<std::string> shown;
        for (const auto& o : h.dump()) {
            std::string name = o.value("name", "");
            if (name.rfind("clue", 0) == 0 && o["opacity"] > 0) shown.push_back(name);
        }
        EXPECT_EQ(shown, c.clues);
    }
}

TEST(KeyTableLevels, TheLastLevelsWinLeadsToTheMenuWhichSaysEverythingIsSolved) {
    Harness h(phone());
    h.run("goto game169");
    auto evs = h.run(pressTiles({6, 11, 13, 2, 3, 9}) + "wait 2500");
    EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
    EXPECT_EQ(saved(h, "lvlc"), 170);
    EXPECT_EQ(h.object("MenuStatus")["text"], "Every level is solved!");
    // Play starts again at the first level.
    evs = h.run("press PlayB\nwait 500");
    EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"game1"});
}

TEST(KeyTableLevels, TileOneRightInTheFirstSlotCarriesTheAppsHook) {
    Harness h(phone());
    int calls = 0;
    h.globals().che = [&calls] { ++calls; };
    h.run("goto game166\npress tile1\nwait 100\npress letter1");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(row(h)["rightup"], 1);
}
