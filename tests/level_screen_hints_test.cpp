// Hint letters: shown again for a saved count, bought for 99 coins in the level's order, and the
// notice when coins are short.

#include <set>

#include "level/level_screen.hpp"
#include "level/level_templates.hpp"
#include "level_screen_support.hpp"

namespace level_screen_test {
namespace {

// Checks how hint letters are shown and sold, from the saved count and coins to what is drawn. The
// tests set these values before entering a level, because entering it draws the letters already
// paid for; HintB then opens the offer, and RevealB or xB3 settles it. Results are read from
// sounds, opacities and saved values. shownClues collects the slot numbers of fully visible clues
// from the digits after "clue"; as a set it keeps no order of sale, so the test of that order
// compares it before and after each purchase.
std::set<int> shownClues(Harness& h) {
    std::set<int> slots;
    for (const auto& o : h.dump()) {
        std::string name = o.value("name", "");
        if (name.rfind("clue", 0) == 0 && o["opacity"] == 1)
            slots.insert(std::stoi(name.substr(4)));
    }
    return slots;
}

TEST(LevelScreenHints, TheSavedCountShowsThatManyLettersInTheLevelsOrder) {
    struct Case {
        // Kept as Json because a saved count may be text, a fraction or negative, and each kind
        // has its own expected result.
        Json count;
        std::set<int> slots;
    };
    // game1 gives its hints in the order 2, 5, 3, 4, 1, 6, so a count of 3 shows slots 2, 5 and 3.
    // The text "3" counts as the number 3, while a count past the six letters, a fraction, a
    // negative or a word shows nothing at all.
    const Case cases[] = {
        {0, {}},
        {1, {2}},
        {2, {2, 5}},
        {3, {2, 5, 3}},
        {4, {2, 5, 3, 4}},
        {5, {1, 2, 3, 4, 5}},
        {6, {1, 2, 3, 4, 5, 6}},
        {7, {}},
        {"3", {2, 5, 3}},
        {2.5, {}},
        {-1, {}},
        {"two", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count.dump());
        Harness h(phone());
        // dump() keeps the quotes around a text count, so "3" reaches the save as text and not as
        // a number.
        h.run("set hint " + c.count.dump() + "\ngoto game1");
        EXPECT_EQ(shownClues(h), c.slots);
    }
    // Each letter is its slot's answer letter, 25 units below the box, at size 20.
    Harness h(phone());
    h.run("set hint 3\ngoto game1");
    Json clue = h.object("clue5");
    EXPECT_EQ(clue["text"], "O");
    EXPECT_NEAR(clue["x"].get<double>(), 208, 1e-6);
    // The box is centred at y 288, and 288 + 25 = 313.
    EXPECT_NEAR(clue["y"].get<double>(), 313, 1e-6);
    EXPECT_EQ(clue["fontSize"], 20);
}

TEST(LevelScreenHints, NinetyNineCoinsBuyTheNextLetterAndCloseTheOffer) {
    Harness h(phone());
    // Exactly the price of one letter, so the purchase must succeed at the limit and leave 0
    // coins.
    h.run("set money 99\nset hint 3\ngoto game1");
    auto evs = h.run("press HintB");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click2.wav"});
    EXPECT_EQ(opacityOf(h, "Dim"), 0.5);
    EXPECT_EQ(h.object("Dim")["parent"], "game1");
    EXPECT_EQ(opacityOf(h, "Panel"), 1);
    EXPECT_EQ(opacityOf(h, "text4"), 1);
    EXPECT_EQ(opacityOf(h, "HintB"), 0);
    EXPECT_EQ(opacityOf(h, "Badge"), 0);
    Json reveal = h.object("RevealB"), close = h.object("xB3");
    EXPECT_NEAR(reveal["y"].get<double>(), 265, 1e-6);
    EXPECT_NEAR(close["x"].get<double>(), 40, 1e-6);
    EXPECT_NEAR(close["y"].get<double>(), 190, 1e-6);

    // While the offer stands: tiles, erase and "< Back" only sound, the side icons do nothing.
    evs = h.run("press tile4\npress EraseB\npress BackText\npress Vid\npress CoinS\npress IG");
    // Six presses give three sounds: those of the tile, the erase button and Back, in that order.
    // Sound alone does not mean that a press acted, hence the checks for url and scene events
    // below.
    EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "reset.wav", "click2.wav"}));
    EXPECT_TRUE(Harness::only(evs, "url").empty());
    EXPECT_TRUE(Harness::only(evs, "scene").empty());

    evs = h.run("press RevealB");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"reset.wav"});
    // Three letters were shown for slots 2, 5 and 3; the fourth in game1's order is slot 4.
    EXPECT_EQ(shownClues(h), (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(saved(h, "money"), 0);
    EXPECT_EQ(saved(h, "hint"), 4);
    EXPECT_EQ(h.object("CoinText")["text"], "0");  // at once, not at the next frame
    for (const char* gone : {"Dim", "Panel", "text4", "RevealB", "xB3"}) {
        EXPECT_EQ(opacityOf(h, gone), 0) << gone;
    }
    EXPECT_EQ(opacityOf(h, "HintB"), 1);
    EXPECT_TRUE(row(h)["inputOn"]);
    // The gates are free again at once.
    evs = h.run("press Vid");
    // Vid was silent while the offer stood, so its click shows that it acts again.
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"click.wav"});
}

TEST(LevelScreenHints, ShortOfCoinsTheNoticeStandsThenFadesBeforeAnythingActsAgain) {
    Harness h(phone());
    // One coin short of the price of 99.
    h.run("set money 98\ngoto game1\npress HintB");
    auto evs = h.run("press RevealB");
    EXPECT_EQ(sounds(evs), std::vector<std::string>{"reset.wav"});
    EXPECT_EQ(saved(h, "money"), 98);
    EXPECT_EQ(saved(h, "hint"), 0);
    EXPECT_EQ(opacityOf(h, "text6"), 1);
    EXPECT_EQ(h.object("text6")["text"], "Oh No! You don't have\nenough coins! :(");
    EXPECT_EQ(opacityOf(h, "Panel"), 1);
    EXPECT_EQ(opacityOf(h, "Dim"), 0.5);
    for (const char* gone : {"RevealB", "text4", "xB3"}) EXPECT_EQ(opacityOf(h, gone), 0) << gone;
    EXPECT_EQ(opacityOf(h, "HintB"), 1);  // back in view, but only clicks for now

    // The notice stands for 1000 ms and then fades for another 1000. At 999 ms it is still at full
    // strength, and the two clicks heard come from HintB and the tile, while CoinS stays silent.
    evs = h.run("wait 999\npress HintB\npress tile4\npress CoinS");
    EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "click2.wav"}));
    EXPECT_EQ(opacityOf(h, "text6"), 1);
    h.run("wait 501");
    // At 1500 ms the fade is half done: Dim goes from 0.5 to 0.25 and the text from 1 to 0.5. The
    // tolerance leaves room for where the last step of the fade falls.
    EXPECT_NEAR(opacityOf(h, "Dim"), 0.25, 0.02);
    EXPECT_NEAR(opacityOf(h, "text6"), 0.5, 0.02);
    h.run("wait 499");
    // 999 + 501 + 499 = 1999 ms, one short of the end, so input must still be off; the next
    // millisecond turns it on.
    EXPECT_FALSE(row(h)["inputOn"]);
    h.run("wait 1");
    EXPECT_TRUE(row(h)["inputOn"]);
    for (const char* gone : {"Dim", "Panel", "text6"}) EXPECT_EQ(opacityOf(h, gone), 0) << gone;
    evs = h.run("press tile4\npress CoinS");
    EXPECT_EQ(sounds(evs), (std::vector<std::string>{"click2.wav", "click.wav"}));
    // The tile pressed after the fade was really placed, not just clicked, and it went to slot 1.
    EXPECT_FALSE(h.object("letter1").is_null());
}

// A hand-made record of thirteen letters, the one length whose notice also stands at count 13.
level::LevelRecord thirteenLetters() {
    level::LevelRecord r;
    r.LevelNum = 900;
    r.templateName = "Tmpl13";
    // Must be set before the lines below, which take the row, box size and hint order from it.
    r.tmpl = level::findTemplate("Tmpl13");
    // Fourteen letters, one for each tile: the first thirteen spell the answer in slot order and
    // the last is a spare that fits no slot.
    const std::string pool =
        "ABCDEFGHIJKLM"
        "Z";
    std::copy(pool.begin(), pool.end(), r.Letters.begin());
    r.Answers = "ABCDEFGHIJKLM";
    r.QuestWord = "Thirteen\nletters";
    r.SlotX = r.tmpl->slotRows.front();
    r.BoxSize = r.tmpl->BoxSize;
    r.HintOrder = r.tmpl->hintOrders.front();
    r.ButtonSizeX = r.ButtonSizeY = 18;
    r.ButtonFont = 10;
    r.NextScene = "game901";
    r.NextLevel = 901;
    // Built from the letters and the answer, so it has to come after both are filled in.
    r.AnswerKey = level::LevelRecord::letterKey(r.Letters, r.Answers, r.N());
    return r;
}

TEST(LevelScreenHints, TheRevealBuysShowsTheNoticeOrDoesNothingByBalanceCountAndLength) {
    enum Outcome { Buys, Notice, Nothing };
    struct Case {
        const char* level;
        double coins;
        Json count;
        Outcome outcome;
    };
    // A letter is sold when the coins reach 99 and the count is below the level's length.
    // Otherwise coins, count and template decide between the notice and silence: with five letters
    // at a count of 5, 99 coins bring the notice but 100 bring nothing.
    const Case cases[] = {
        // Six letters: the notice only below 99 coins.
        {"game1", 99, 5, Buys},
        {"game1", 99, 6, Nothing},
        {"game1", 98, 6, Notice},
        {"game1", 98, 12, Notice},
        {"game1", 98, 13, Nothing},
        {"game1", 500, 7, Nothing},
        {"game1", 98, 2.5, Nothing},
        {"game1", 500, -1, Nothing},
        // Five letters: the notice at 99 coins too, once nothing is left to buy.
        {"game12", 99, 4, Buys},
        {"game12", 99, 5, Notice},
        {"game12", 100, 5, Nothing},
        {"game12", 99, 12, Notice},
        {"game12", 99, 13, Nothing},
        // Thirteen letters: the notice up to a count of 13.
        {"game900", 99, 13, Notice},
        {"game900", 50, 14, Nothing},
        {"game900", 99, 12, Buys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " coins " + std::to_string(c.coins) + " count " +
                     c.count.dump());
        Harness h(phone());
        // The made-up level has to be registered before the goto that enters it; the cases on
        // other levels simply leave it unused.
        level::registerLevelScene(h.runtime(), h.globals(), thirteenLetters(),
                                  std::make_shared<level::LevelModules>());
        h.run("set money " + Json(c.coins).dump() + "\nset hint " + c.count.dump() + "\ngoto " +
              c.level + "\npress HintB");
        // Run apart from the setup so that HintB's click is not among the sounds; what is heard
        // here belongs to RevealB alone.
        auto evs = h.run("press RevealB");
        const bool heard = !sounds(evs).empty();
        switch (c.outcome) {
            case Buys:
                EXPECT_TRUE(heard);
                // Reading the count as an int is sound here because the cases that buy all have
                // whole counts.
                EXPECT_EQ(saved(h, "hint"), c.count.get<int>() + 1);
                EXPECT_EQ(saved(h, "money"), c.coins - 99);
                EXPECT_EQ(opacityOf(h, "Panel"), 0);
                break;
            case Notice:
                EXPECT_TRUE(heard);
                EXPECT_EQ(opacityOf(h, "text6"), 1);
                EXPECT_EQ(saved(h, "hint"), c.count);
                break;
            case Nothing:
                EXPECT_FALSE(heard);
                EXPECT_EQ(opacityOf(h, "text6"), 0);
                EXPECT_EQ(opacityOf(h, "RevealB"), 1);  // the offer stays; its close still works
                EXPECT_EQ(saved(h, "hint"), c.count);
                EXPECT_EQ(saved(h, "money"), c.coins);
                // Closing the offer must give the row its input back, or the player would be stuck
                // behind an offer that sells nothing.
                h.run("press xB3");
                EXPECT_TRUE(row(h)["inputOn"]);
                break;
        }
    }
}

TEST(LevelScreenHints, BoughtOneByOneTheLettersFollowTheHintOrder) {
    Harness h(phone());
    h.run("set money 1000\ngoto game12");
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        std::set<int> before = shownClues(h);
        h.run("press HintB\npress RevealB");
        for (int k : shownClues(h)) {
            // Only a slot that was not visible before this purchase is added, which recovers the
            // order that the set itself loses.
            if (!before.count(k)) order.push_back(k);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{5, 1, 4, 2, 3}));
    // Five letters at 99 coins cost 495, which leaves 505.
    EXPECT_EQ(saved(h, "money"), 1000 - 5 * 99);
}

TEST(LevelScreenHints, ReopeningTheOfferMakesNewButtonsAndLeavesTheOldOnesDead) {
    Harness h(phone());
    h.run("set money 200\ngoto game1\npress HintB\npress xB3");
    auto evs = h.run("press RevealB");  // hidden: takes nothing
    EXPECT_TRUE(sounds(evs).empty());
    EXPECT_EQ(saved(h, "hint"), 0);
    h.run("press HintB");
    auto reveals = allNamed(h, "RevealB");
    // The closed offer's button stays in the scene at opacity 0, so the name now matches two
    // objects, the old one first.
    ASSERT_EQ(reveals.size(), 2u);
    EXPECT_EQ(reveals[0]["opacity"], 0);
    EXPECT_EQ(reveals[1]["opacity"], 1);
    h.run("press RevealB");
    // The 200 coins would pay for two letters, so a count of 1 shows that only one of the two
    // buttons sold anything.
    EXPECT_EQ(saved(h, "hint"), 1);
}

TEST(LevelScreenHints, TheCountOutlivesTheScreen) {
    Harness h(phone());
    h.run("set money 500\ngoto game1\npress HintB\npress RevealB\npress HintB\npress RevealB");
    auto evs = h.run("press BackText\nwait 500");
    EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
    EXPECT_EQ(saved(h, "hint"), 2);
    h.run("goto game16");
    // The count belongs to the save and not to a level: the two hints bought in game1 show two
    // letters in game16, taken from that level's own answer.
    EXPECT_EQ(shownClues(h), (std::set<int>{2, 5}));
    EXPECT_EQ(h.object("clue5")["text"], "E");
}

}  // namespace
}  // namespace level_screen_test
