// One engine for every level: the records cover both forms and several lengths, and a
// made-up record of every template and form plays through the same engine.

#include <set>

#include "level/level_catalog.hpp"
#include "level/level_screen.hpp"
#include "level/level_templates.hpp"
#include "level_screen_support.hpp"
#include "support/shipped_levels.hpp"

namespace level_screen_test {
namespace {

// Each record's own row and win are a case of their own (EveryLevel); here, what the records
// are as a whole.
TEST(LevelScreenCatalog, TheRecordsCoverBothFormsAndSeveralLengths) {
    const level::Catalog& catalog = testing_support::shippedLevels().catalog;
    ASSERT_GT(catalog.size(), 0u);
    std::set<int> lengths;
    std::set<level::Form> forms;
    for (const auto& r : catalog.records()) {
        lengths.insert(r.N());
        forms.insert(r.form);
    }
    EXPECT_TRUE(forms.count(level::Form::InlineKey));
    EXPECT_TRUE(forms.count(level::Form::KeyTable));
    EXPECT_GT(lengths.size(), 1u);
}

// A record of every template and form, for lengths no level file covers yet: the answer's
// letters stand on the last tiles, in reverse, so tile order is not slot order.
level::LevelRecord madeUp(const level::Template& t, level::Form form, int levelNum) {
    level::LevelRecord r;
    r.LevelNum = levelNum;
    r.form = form;
    r.templateName = t.name;
    r.tmpl = &t;
    r.Answers = std::string("ABCDEFGHIJKLM").substr(0, t.N);
    const std::string pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < 14; ++i) r.Letters[13 - i] = pool[i];
    r.QuestWord = "A made-up\nquestion";
    r.SlotX = t.slotRows.front();
    r.BoxSize = t.BoxSize;
    r.HintOrder = t.hintOrders.front();
    const level::PlacedSize size = form == level::Form::KeyTable ? t.keyTableSize : t.inlineKeySize;
    r.ButtonSizeX = size.x;
    r.ButtonSizeY = size.y;
    r.ButtonFont = size.font;
    r.AnswerKey = level::LevelRecord::letterKey(r.Letters, r.Answers,
                                                form == level::Form::KeyTable ? t.keyColumns : t.N);
    r.NextScene = "menu2";
    r.NextLevel = levelNum + 1;
    return r;
}

TEST(LevelScreenCatalog, EveryTemplateAndFormPlaysThroughOneEngine) {
    std::vector<level::LevelRecord> records;
    int num = 800;
    for (const auto& t : level::allTemplates()) {
        records.push_back(madeUp(t, level::Form::InlineKey, num++));
        if (t.keyColumns > 0) records.push_back(madeUp(t, level::Form::KeyTable, num++));
    }
    Harness h(phone());
    auto modules = std::make_shared<level::LevelModules>();
    for (const auto& r : records) level::registerLevelScene(h.runtime(), h.globals(), r, modules);
    std::set<int> lengths;
    for (const auto& r : records) {
        SCOPED_TRACE(r.templateName + (r.form == level::Form::KeyTable ? " key table" : ""));
        lengths.insert(r.N());
        h.run("set hint 1\ngoto " + r.sceneName());
        EXPECT_EQ(h.object("slot" + std::to_string(r.N()))["width"], r.BoxSize);
        Json clue = h.object("clue" + std::to_string(r.HintOrder[0]));
        ASSERT_FALSE(clue.is_null());
        EXPECT_EQ(clue["text"], std::string(1, r.Answers[r.HintOrder[0] - 1]));

        // A wrong last letter resets the row; then the right tiles win it.
        std::string presses, wrong;
        for (int k = 1; k <= r.N(); ++k)
            presses += "press tile" + std::to_string(14 - (k - 1)) + "\n";
        wrong = presses.substr(0, presses.rfind("press")) + "press tile1\n";
        EXPECT_EQ(sounds(h.run(wrong)).back(), "wrong.wav");
        h.run("wait 500");
        EXPECT_EQ(sounds(h.run(presses)).back(), "win.wav");
        EXPECT_EQ(h.object("letter" + std::to_string(r.N()))["width"], r.ButtonSizeX);
        auto evs = h.run("wait 2000");
        EXPECT_EQ(sceneRequests(evs), std::vector<std::string>{"menu2"});
        h.run("wait 500");
    }
    EXPECT_EQ(lengths, (std::set<int>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

}  // namespace
}  // namespace level_screen_test
