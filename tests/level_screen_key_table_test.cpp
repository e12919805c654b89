// The key-table form: placements judged by the record's table, placed letters sized from the
// record, and the last level leading back to the menu.

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/log.hpp"
#include "level_screen_support.hpp"

using namespace level_screen_test;

// Level 155 alone in a folder of its own, changed by `change`.
class OwnLevel155 {
  public:
    explicit OwnLevel155(const std::function<void(Json&)>& change)
        : dir_(testing_support::makeTempDir("levels")) {
        std::ifstream in(testing_support::projectDir() + "/levels/game155.json");
        Json j = Json::parse(in);
        j["NextScene"] = "menu2";  // alone in the folder, it is the last level
        change(j);
        std::ofstream(dir_ + "/game155.json") << j.dump(2);
    }
    ~OwnLevel155() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    HarnessOptions options() const {
        HarnessOptions o = phone();
        o.levelsDir = dir_;
        return o;
    }

  private:
    std::string dir_;
};

TEST(KeyTableLevels, PlacedLettersAreTheRecordsSizeOverTheSlotBoxes) {
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        double width, height, font;
    };
    const std::vector<Case> cases = {
        {"the template's size", [](Json&) {}, 26, 26, 16},
        {"a size of the level's own",
         [](Json& j) {
             j["ButtonSizeX"] = 30;
             j["ButtonSizeY"] = 28;
             j["ButtonFont"] = 14;
         },
         30, 28, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnLevel155 level(c.change);
        Harness h(level.options());
        // Every letter of the row takes the size, right or wrong.
        h.run("goto game155\npress tile7\npress tile1\nwait 100");
        for (const char* name : {"letter1", "letter2"}) {
            Json letter = h.object(name);
            EXPECT_EQ(letter["width"], c.width) << name;
            EXPECT_EQ(letter["height"], c.height) << name;
            EXPECT_EQ(letter["fontSize"], c.font) << name;
        }
        Json letter = h.object("letter1"), slot = h.object("slot1");
        EXPECT_EQ(letter["text"], "S");
        EXPECT_EQ(slot["width"], 25);
        EXPECT_DOUBLE_EQ(letter["x"].get<double>(), slot["x"].get<double>());
        EXPECT_DOUBLE_EQ(letter["y"].get<double>(), slot["y"].get<double>());
    }
}

// No slot stands past the answer, so what the table holds there cannot make a tile right.
TEST(KeyTableLevels, TrueCellsPastTheAnswerChangeNothing) {
    OwnLevel155 level([](Json& j) {
        for (auto& row : j["AnswerKey"]) {
            for (size_t k = 6; k < row.size(); ++k) row[k] = true;
        }
    });
    engine::LogCapture log;  // the warning about the cells
    Harness h(level.options());
    // The decoys are wrong in every slot; a row of them is a wrong row and no win.
    auto evs = h.run("goto game155\n" + pressTiles({1, 2, 3, 4, 5}) + "wait 100");
    EXPECT_EQ(row(h)["rightup"], 0);
    EXPECT_EQ(row(h)["wrongup"], 1);
    evs = h.run(pressTiles({6}) + "wait 3000");
    EXPECT_TRUE(sceneRequests(evs).empty());
    EXPECT_EQ(row(h)["cursor"], 1);
    evs = h.run(pressTiles({7, 12, 8, 11, 10, 13}) + "wait 3000");
    EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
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
