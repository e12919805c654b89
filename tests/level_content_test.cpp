// The shipped level records: the facts fixed for the given levels (form, template, word lengths,
// question lines and forms, which tiles are right in which slot, the decoys) hold in their data,
// and every level is a fair question that a player who has read the world text can answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_catalog.hpp"
#include "support/shipped_levels.hpp"

namespace {

const std::string kWorld = GALDREN_SOURCE_DIR "/docs/world.md";

// The facts fixed for the given levels, each level a case: its form and template, the lengths of
// its answer's words (where the slot row's gap falls), its question's lines, and the tiles right
// in each slot, slot 1 first (every other tile is wrong in that slot; for the key-table levels
// these are the true cells of the table, and the tiles carrying the slot's letter too). Levels 13,
// 15, 124, 139, 157, 160, 163, 106 and 116 leave the tile numbers to our content; their rows pin
// the numbers chosen. Then the pool: the tiles that share one decoy letter (every other decoy
// stands on one tile), the tiles that carry one answer letter with a spare copy (no other answer
// letter has one), and, for a template with two hint orders, the slot the first hint shows.
using level::Form;

struct GivenLevel {
    int level;
    Form form;
    std::string templateName;
    std::vector<size_t> wordLengths;
    size_t lines;
    std::vector<std::set<int>> bySlot;
    std::vector<int> sharedDecoy, spareCarriers;
    int firstHint;  // 0: not fixed
};

void PrintTo(const GivenLevel& g, std::ostream* os) {
    *os << "level " << g.level;
}

const std::vector<GivenLevel> kGivenLevels = {
    {1, Form::InlineKey, "Tmpl6", {6}, 5, {{4}, {14}, {5}, {6}, {10}, {13}}, {}, {}, 0},
    {2, Form::InlineKey, "Tmpl6", {6}, 3, {{10}, {3}, {13}, {6}, {1}, {8}}, {}, {}, 0},
    {11, Form::InlineKey, "Tmpl6", {6}, 2, {{3}, {8}, {4}, {7}, {6}, {12}}, {}, {}, 0},
    {14, Form::InlineKey, "Tmpl6", {6}, 2, {{4}, {7, 9}, {5}, {3}, {7, 9}, {2}}, {}, {}, 0},
    {16, Form::InlineKey, "Tmpl6", {6}, 4, {{5}, {9}, {4, 10}, {4, 10}, {8}, {6}}, {}, {}, 0},
    {17, Form::InlineKey, "Tmpl6", {6}, 3, {{12}, {5}, {2}, {9}, {14}, {4}}, {}, {}, 0},
    {155,
     Form::KeyTable,
     "Tmpl6",
     {6},
     2,
     {{7}, {12}, {8, 11}, {8, 11}, {10}, {13}},
     {1, 5},
     {},
     0},
    {166, Form::KeyTable, "Tmpl6", {6}, 5, {{1}, {8}, {2, 11}, {2, 11}, {5}, {3}}, {}, {}, 0},
    {168, Form::KeyTable, "Tmpl6", {6}, 3, {{5}, {3, 14}, {4}, {3, 14}, {8}, {1}}, {}, {}, 0},
    {169, Form::KeyTable, "Tmpl6", {6}, 5, {{6}, {2, 11}, {13}, {2, 11}, {3}, {9}}, {}, {}, 0},
    {138, Form::InlineKey, "Tmpl3", {3}, 2, {{8}, {14}, {11}}, {}, {}, 0},
    {119, Form::InlineKey, "Tmpl4", {4}, 2, {{8}, {10}, {9}, {6}}, {}, {}, 0},
    {126, Form::InlineKey, "Tmpl4", {4}, 4, {{4}, {12}, {5}, {7}}, {}, {}, 0},
    {140, Form::InlineKey, "Tmpl4", {4}, 3, {{8}, {6, 11}, {9}, {6, 11}}, {}, {}, 0},
    {141, Form::InlineKey, "Tmpl4", {4}, 3, {{7}, {8, 14}, {8, 14}, {11}}, {4, 10}, {}, 0},
    {150, Form::InlineKey, "Tmpl4", {4}, 3, {{8}, {6}, {7}, {12}}, {}, {}, 0},
    {151, Form::InlineKey, "Tmpl4", {4}, 3, {{5}, {7}, {6}, {4}}, {}, {}, 0},
    {12, Form::InlineKey, "Tmpl5", {5}, 3, {{9}, {11}, {4}, {1}, {8}}, {}, {}, 0},
    {104, Form::InlineKey, "Tmpl5", {5}, 5, {{10}, {9}, {11}, {13}, {8}}, {}, {}, 0},
    {133, Form::InlineKey, "Tmpl5", {5}, 3, {{7}, {5}, {4}, {8, 13}, {8, 13}}, {}, {}, 0},
    {137, Form::InlineKey, "Tmpl5", {5}, 3, {{8}, {3, 12}, {5}, {3, 12}, {2}}, {}, {}, 0},
    {149, Form::InlineKey, "Tmpl5", {5}, 3, {{9, 13}, {11}, {8}, {10}, {9, 13}}, {}, {}, 0},
    {158, Form::KeyTable, "Tmpl5", {5}, 2, {{4, 8}, {6}, {4, 8}, {3}, {5}}, {}, {}, 0},
    {159, Form::KeyTable, "Tmpl5", {5}, 3, {{11}, {9, 12}, {13}, {8}, {9, 12}}, {}, {}, 0},
    {161, Form::KeyTable, "Tmpl5", {5}, 2, {{8}, {9}, {11}, {6}, {7}}, {}, {}, 0},
    {165, Form::KeyTable, "Tmpl5", {5}, 6, {{3}, {1, 6}, {7}, {5}, {4}}, {}, {1, 6}, 0},
    {10, Form::InlineKey, "Tmpl7", {7}, 3, {{2}, {8}, {3, 5}, {10}, {13}, {6}, {3, 5}}, {}, {}, 0},
    {13, Form::InlineKey, "Tmpl7", {7}, 3, {{11}, {4, 9}, {14}, {2}, {7}, {4, 9}, {12}}, {}, {}, 0},
    {15,
     Form::InlineKey,
     "Tmpl7",
     {7},
     3,
     {{5, 10}, {13}, {1}, {8}, {3}, {12}, {5, 10}},
     {},
     {},
     0},
    {124, Form::InlineKey, "Tmpl7", {7}, 3, {{7}, {12}, {2}, {9}, {4}, {14}, {10}}, {}, {}, 0},
    {139, Form::InlineKey, "Tmpl7", {3, 4}, 3, {{3}, {13}, {6}, {9}, {1}, {11}, {5}}, {}, {}, 0},
    {157, Form::KeyTable, "Tmpl7", {7}, 4, {{8}, {3}, {12}, {6}, {14}, {1}, {10}}, {5, 11}, {}, 0},
    {160,
     Form::KeyTable,
     "Tmpl7",
     {7},
     3,
     {{4}, {13}, {1, 10}, {1, 10}, {7}, {12}, {2}},
     {},
     {},
     0},
    {163, Form::KeyTable, "Tmpl7", {7}, 2, {{12}, {2}, {9}, {5}, {14}, {3, 8}, {3, 8}}, {}, {}, 0},
    {106,
     Form::InlineKey,
     "Tmpl8",
     {8},
     4,
     {{4, 11}, {7, 13}, {2}, {4, 11}, {9}, {7, 13}, {1, 14}, {1, 14}},
     {},
     {},
     0},
    {116,
     Form::InlineKey,
     "Tmpl8",
     {8},
     2,
     {{6}, {11}, {3}, {8, 13}, {1}, {10}, {5}, {8, 13}},
     {},
     {},
     0},
    {100, Form::InlineKey, "Tmpl6", {6}, 3, {{7}, {8}, {10}, {9}, {11}, {6}}, {}, {}, 0},
    {101, Form::InlineKey, "Tmpl6", {6}, 6, {{7}, {10}, {8}, {5}, {9}, {6}}, {}, {}, 0},
    {108, Form::InlineKey, "Tmpl6", {6}, 2, {{11}, {4}, {12}, {13}, {5}, {6}}, {}, {}, 0},
    {112,
     Form::InlineKey,
     "Tmpl6",
     {3, 3},
     3,
     {{9}, {8}, {4, 12}, {5}, {11}, {4, 12}},
     {1, 7},
     {},
     0},
    {114, Form::InlineKey, "Tmpl6", {6}, 2, {{11}, {12}, {10}, {9}, {13}, {14}}, {}, {}, 0},
    {125, Form::InlineKey, "Tmpl6", {6}, 2, {{7}, {8}, {3, 13}, {3, 13}, {9}, {11}}, {}, {}, 0},
    {129, Form::InlineKey, "Tmpl6", {6}, 5, {{9}, {12}, {10}, {13}, {8}, {11}}, {}, {}, 0},
    {148, Form::InlineKey, "Tmpl6", {3, 3}, 2, {{2}, {5}, {3, 13}, {3, 13}, {4}, {1}}, {}, {}, 0},
    {102,
     Form::InlineKey,
     "Tmpl9Gap",
     {5, 4},
     3,
     {{4}, {7}, {1}, {5, 14}, {6, 8}, {3}, {9}, {5, 14}, {6, 8}},
     {},
     {},
     0},
    {103,
     Form::InlineKey,
     "Tmpl9Gap",
     {3, 6},
     2,
     {{5, 14}, {4, 9}, {1}, {5, 14}, {4, 9}, {6, 8}, {6, 8}, {7}, {2}},
     {},
     {},
     0},
    {118,
     Form::InlineKey,
     "Tmpl9Gap",
     {5, 4},
     3,
     {{9, 12}, {8, 13}, {7}, {9, 12}, {8, 13}, {6}, {3}, {5}, {10}},
     {},
     {},
     0},
    {121,
     Form::InlineKey,
     "Tmpl9Gap",
     {4, 5},
     2,
     {{5}, {7}, {8, 14}, {4}, {6}, {8, 14}, {1}, {11}, {13}},
     {},
     {},
     0},
    {127,
     Form::InlineKey,
     "Tmpl9Gap",
     {4, 5},
     2,
     {{7}, {6}, {5, 9}, {8}, {3}, {5, 9}, {2}, {4}, {1}},
     {},
     {},
     0},
    {128,
     Form::InlineKey,
     "Tmpl9Gap",
     {5, 4},
     2,
     {{7}, {4}, {6, 14}, {5}, {3, 8}, {3, 8}, {11}, {6, 14}, {10}},
     {},
     {},
     0},
    {111,
     Form::InlineKey,
     "Tmpl9Flat",
     {9},
     3,
     {{6, 8, 14}, {4}, {5}, {6, 8, 14}, {10}, {3}, {7}, {2}, {6, 8, 14}},
     {},
     {},
     7},
    {152,
     Form::InlineKey,
     "Tmpl9Flat",
     {9},
     3,
     {{5, 9}, {4}, {7}, {6, 12}, {3}, {5, 9}, {6, 12}, {1}, {8}},
     {},
     {},
     6},
    {156,
     Form::KeyTable,
     "Tmpl9Flat",
     {9},
     4,
     {{4}, {2, 7}, {1, 10}, {6}, {5}, {3, 8}, {2, 7}, {3, 8}, {1, 10}},
     {},
     {},
     6},
    {164,
     Form::KeyTable,
     "Tmpl9Flat",
     {9},
     6,
     {{7}, {8}, {9, 14}, {12}, {10}, {6}, {9, 14}, {5}, {4}},
     {},
     {},
     6},
    {109,
     Form::InlineKey,
     "Tmpl10",
     {5, 5},
     2,
     {{3, 11}, {4, 8}, {1}, {2}, {4, 8}, {10}, {12}, {3, 11}, {9}, {7}},
     {},
     {},
     0},
    {143,
     Form::InlineKey,
     "Tmpl10",
     {5, 5},
     3,
     {{2, 10, 12},
      {4, 9, 14},
      {5},
      {2, 10, 12},
      {4, 9, 14},
      {6},
      {7},
      {8},
      {4, 9, 14},
      {2, 10, 12}},
     {},
     {},
     0},
    {144,
     Form::InlineKey,
     "Tmpl10",
     {4, 6},
     2,
     {{3, 6, 14}, {9}, {1}, {12}, {4}, {10}, {3, 6, 14}, {3, 6, 14}, {7}, {11}},
     {},
     {},
     0},
    {110,
     Form::InlineKey,
     "Tmpl10",
     {6, 4},
     2,
     {{3}, {5}, {2, 6}, {2, 6}, {4, 13}, {7}, {10}, {4, 13}, {9}, {8}},
     {1, 12},
     {},
     0},
    {117,
     Form::InlineKey,
     "Tmpl10",
     {6, 4},
     4,
     {{10}, {7}, {6, 8}, {6, 8}, {11}, {9, 12}, {3}, {9, 12}, {4}, {1}},
     {},
     {},
     0},
    {147,
     Form::InlineKey,
     "Tmpl10",
     {6, 4},
     3,
     {{5}, {8}, {6, 10}, {7}, {3}, {9, 12, 14}, {2}, {6, 10}, {9, 12, 14}, {9, 12, 14}},
     {4, 11},
     {},
     0},
    {130,
     Form::InlineKey,
     "Tmpl10",
     {10},
     3,
     {{6}, {4}, {5, 9, 13}, {5, 9, 13}, {11}, {10}, {5, 9, 13}, {14}, {12}, {7}},
     {},
     {},
     0},
    {132,
     Form::InlineKey,
     "Tmpl10",
     {10},
     5,
     {{4, 7, 8, 12}, {1}, {5}, {4, 7, 8, 12}, {11}, {9}, {4, 7, 8, 12}, {6}, {3}, {4, 7, 8, 12}},
     {},
     {},
     0},
    {135,
     Form::InlineKey,
     "Tmpl10",
     {10},
     3,
     {{4}, {9}, {3}, {11, 14}, {12}, {10}, {8}, {11, 14}, {6}, {7}},
     {},
     {},
     0},
    {136,
     Form::InlineKey,
     "Tmpl10",
     {10},
     2,
     {{8, 12}, {5, 14}, {2}, {3}, {4}, {9}, {10}, {5, 14}, {8, 12}, {1}},
     {},
     {},
     0},
    {162,
     Form::KeyTable,
     "Tmpl10",
     {7, 3},
     3,
     {{2, 6, 12}, {13}, {4}, {2, 6, 12}, {8}, {5, 11}, {14}, {2, 6, 12}, {5, 11}, {9}},
     {},
     {},
     0},
    {105,
     Form::InlineKey,
     "Tmpl11",
     {6, 5},
     2,
     {{3}, {4}, {8}, {5, 9}, {1, 7}, {6}, {10}, {5, 9}, {1, 7}, {11}, {2}},
     {},
     {},
     0},
    {107,
     Form::InlineKey,
     "Tmpl11",
     {6, 5},
     4,
     {{1}, {10}, {2, 12}, {2, 12}, {4}, {3}, {9}, {6, 8}, {6, 8}, {7}, {5}},
     {},
     {},
     0},
    {123,
     Form::InlineKey,
     "Tmpl11",
     {5, 6},
     2,
     {{5, 9}, {3, 13}, {2, 11}, {5, 9}, {4, 12}, {2, 11}, {4, 12}, {6}, {1}, {8}, {3, 13}},
     {},
     {},
     0},
    {131,
     Form::InlineKey,
     "Tmpl11",
     {6, 5},
     2,
     {{7}, {9}, {3, 8}, {3, 8}, {5, 11}, {10}, {1}, {6}, {5, 11}, {2}, {4}},
     {},
     {},
     0},
    {134,
     Form::InlineKey,
     "Tmpl11",
     {6, 5},
     3,
     {{9}, {3}, {10}, {6}, {8}, {4}, {5}, {11}, {2}, {7}, {13}},
     {},
     {},
     0},
    {154,
     Form::KeyTable,
     "Tmpl11",
     {5, 6},
     2,
     {{6}, {3}, {10, 14}, {8}, {2}, {9}, {4}, {10, 14}, {7}, {5}, {11}},
     {},
     {},
     0},
    {120,
     Form::InlineKey,
     "Tmpl12",
     {6, 6},
     3,
     {{5, 13}, {8, 11}, {4}, {10}, {5, 13}, {6}, {8, 11}, {3, 9}, {12}, {7}, {3, 9}, {2}},
     {},
     {},
     0},
    {122,
     Form::InlineKey,
     "Tmpl12",
     {8, 4},
     2,
     {{3},
      {4, 10},
      {4, 10},
      {2, 13},
      {6},
      {5, 11, 14},
      {5, 11, 14},
      {2, 13},
      {7},
      {5, 11, 14},
      {8},
      {9}},
     {},
     {},
     0},
    {142,
     Form::InlineKey,
     "Tmpl12",
     {6, 6},
     2,
     {{9}, {5}, {10, 13}, {3, 8}, {12}, {4}, {14}, {6}, {10, 13}, {11}, {7}, {3, 8}},
     {},
     {},
     0},
    {145,
     Form::InlineKey,
     "Tmpl12",
     {6, 6},
     3,
     {{4}, {5, 8, 14}, {5, 8, 14}, {10}, {2}, {11}, {6}, {9}, {3, 7}, {3, 7}, {5, 8, 14}, {12}},
     {},
     {},
     0},
    {146,
     Form::InlineKey,
     "Tmpl12",
     {6, 6},
     3,
     {{8}, {6}, {7}, {3}, {4, 9}, {1, 5, 12}, {11}, {1, 5, 12}, {13}, {10}, {4, 9}, {1, 5, 12}},
     {},
     {},
     0},
    {153,
     Form::InlineKey,
     "Tmpl12",
     {6, 6},
     3,
     {{2}, {3, 12}, {7, 11}, {4}, {6}, {5}, {1}, {3, 12}, {10}, {7, 11}, {8}, {9}},
     {},
     {},
     0},
    {167,
     Form::KeyTable,
     "Tmpl12",
     {7, 5},
     4,
     {{5}, {13}, {11}, {1}, {3}, {4, 8}, {2}, {9}, {10}, {6}, {4, 8}, {7}},
     {},
     {},
     0},
    {113,
     Form::InlineKey,
     "Tmpl13",
     {8, 5},
     3,
     {{5},
      {4},
      {6},
      {8},
      {1},
      {3, 11, 13},
      {10, 12},
      {2},
      {10, 12},
      {3, 11, 13},
      {3, 11, 13},
      {9},
      {7}},
     {},
     {},
     0},
    {115,
     Form::InlineKey,
     "Tmpl13",
     {8, 5},
     3,
     {{7},
      {8, 10, 12, 14},
      {8, 10, 12, 14},
      {4, 13},
      {5},
      {6, 9},
      {6, 9},
      {4, 13},
      {3, 11},
      {8, 10, 12, 14},
      {8, 10, 12, 14},
      {2},
      {3, 11}},
     {},
     {},
     0},
};

// The records that loaded; the faults of any that did not are told by ShippedRecords.
const level::Catalog& catalog() {
    return testing_support::shippedLevels().catalog;
}

// The words of an answer as the row shows them: a word gap is a step between two slots wider than
// the row's usual step, so a two-word answer splits where its template leaves the gap.
std::vector<std::string> answerWords(const level::LevelRecord& r) {
    double step = 1.0;
    for (size_t k = 1; k < r.SlotX.size(); ++k) step = std::min(step, r.SlotX[k] - r.SlotX[k - 1]);
    std::vector<std::string> words(1);
    for (int k = 0; k < r.N(); ++k) {
        if (k > 0 && r.SlotX[k] - r.SlotX[k - 1] > 1.5 * step) words.emplace_back();
        words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(r.Answers[k])));
    }
    return words;
}

std::vector<std::string> questionLines(const level::LevelRecord& r) {
    std::vector<std::string> lines;
    std::stringstream text(r.QuestWord);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

class GivenLevels : public ::testing::TestWithParam<GivenLevel> {};

TEST_P(GivenLevels, KeepTheirFormTemplateWordsLinesRightTilesAndPool) {
    const GivenLevel& g = GetParam();
    const level::LevelRecord* r = catalog().find(g.level);
    ASSERT_NE(r, nullptr) << testing_support::shippedLevels().whyMissing(g.level);
    EXPECT_EQ(r->form, g.form);
    EXPECT_EQ(r->templateName, g.templateName);
    std::vector<size_t> lengths;
    for (const auto& w : answerWords(*r)) lengths.push_back(w.size());
    EXPECT_EQ(lengths, g.wordLengths) << "the word gap";
    EXPECT_EQ(questionLines(*r).size(), g.lines) << r->QuestWord;
    ASSERT_EQ(static_cast<size_t>(r->N()), g.bySlot.size());
    for (int k = 1; k <= r->N(); ++k) {
        std::set<int> right, carrying;
        for (int t = 1; t <= 14; ++t) {
            if (r->right(t, k)) right.insert(t);
            if (r->Letters[t - 1] == r->Answers[k - 1]) carrying.insert(t);
        }
        EXPECT_EQ(right, g.bySlot[k - 1]) << "slot " << k;
        EXPECT_EQ(carrying, g.bySlot[k - 1]) << "the tiles carrying slot " << k << "'s letter";
    }
    // Decoys: the letters on no answer's slot, by the tiles that carry them.
    std::map<char, std::vector<int>> decoys;
    for (int t = 1; t <= 14; ++t) {
        if (r->Answers.find(r->Letters[t - 1]) == std::string::npos)
            decoys[r->Letters[t - 1]].push_back(t);
    }
    std::vector<int> shared;
    for (const auto& [letter, tiles] : decoys) {
        if (tiles.size() > 1) shared.insert(shared.end(), tiles.begin(), tiles.end());
    }
    std::sort(shared.begin(), shared.end());
    EXPECT_EQ(shared, g.sharedDecoy) << "the tiles that share a decoy letter";
    if (!g.sharedDecoy.empty()) {
        EXPECT_EQ(decoys[r->Letters[g.sharedDecoy.front() - 1]], g.sharedDecoy)
            << "one letter for the pair";
    }
    if (g.firstHint) {
        ASSERT_FALSE(r->HintOrder.empty());
        EXPECT_EQ(r->HintOrder.front(), g.firstHint) << "the slot the first hint shows";
    }
}

INSTANTIATE_TEST_SUITE_P(Fixed, GivenLevels, ::testing::ValuesIn(kGivenLevels),
                         [](const ::testing::TestParamInfo<GivenLevel>& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

// A tile carries a spare copy of an answer letter only where a given level's carriers say so,
// and no decoy letter stands on more than two tiles, on every level.
TEST(LevelContent, NoLevelHasASpareAnswerLetterOrADecoyOnThreeTilesUnlessGiven) {
    std::map<int, std::vector<int>> spareCarriers;
    for (const auto& g : kGivenLevels) spareCarriers[g.level] = g.spareCarriers;
    for (const auto& r : catalog().records()) {
        SCOPED_TRACE(r.sceneName());
        std::map<char, int> surplus, decoy;
        for (char c : r.Letters) {
            if (r.Answers.find(c) == std::string::npos) ++decoy[c];
        }
        for (char c : std::set<char>(r.Answers.begin(), r.Answers.end())) {
            const auto onTiles = std::count(r.Letters.begin(), r.Letters.end(), c);
            const auto inAnswer = std::count(r.Answers.begin(), r.Answers.end(), c);
            if (onTiles > inAnswer) surplus[c] = static_cast<int>(onTiles - inAnswer);
        }
        std::map<char, int> allowed;
        if (const auto& carriers = spareCarriers[r.LevelNum]; !carriers.empty())
            allowed[r.Letters[carriers.front() - 1]] = static_cast<int>(carriers.size()) - 1;
        EXPECT_EQ(surplus, allowed) << "spare copies of answer letters";
        for (const auto& [letter, tiles] : decoy) {
            EXPECT_LE(tiles, 2) << "the decoy " << letter << " on " << tiles << " tiles";
        }
    }
}

// Where a given level's question is fixed beyond its number of lines: each line's length, the
// whole text's (line breaks included), the shortest and longest line, the words on each line, and
// whether it is one sentence that starts with a capital (0 or empty: not fixed). That each ends
// in a question mark is every level's rule, above.
struct QuestionForm {
    std::vector<size_t> lengths;
    size_t total = 0, shortest = 0, longest = 0;
    std::vector<size_t> words;
    bool sentence = false;
};

// clang-format off
const std::map<int, QuestionForm> kQuestionForms = {
    {105, {{26, 30}, 0, 0, 0, {}, false}},
    {107, {{}, 0, 0, 25, {}, false}},
    {111, {{24, 19, 20}, 0, 0, 0, {}, false}},
    {112, {{}, 0, 0, 0, {5, 4, 2}, false}},
    {114, {{}, 0, 0, 0, {5, 3}, false}},
    {123, {{}, 0, 0, 21, {}, false}},
    {125, {{}, 0, 0, 0, {3, 1}, false}},
    {129, {{}, 0, 21, 27, {4, 4, 6, 3, 4}, false}},
    {148, {{}, 0, 0, 0, {5, 3}, false}},
    {152, {{21, 19, 18}, 0, 0, 0, {}, false}},
    {156, {{}, 94, 17, 27, {}, true}},
    {164, {{}, 135, 10, 27, {}, true}},
};
// clang-format on

TEST(LevelContent, TheGivenQuestionsKeepTheirForm) {
    for (const auto& [number, form] : kQuestionForms) {
        SCOPED_TRACE("level " + std::to_string(number));
        const level::LevelRecord* r = catalog().find(number);
        if (!r) {
            ADD_FAILURE() << testing_support::shippedLevels().whyMissing(number);
            continue;
        }
        std::vector<size_t> lengths, words;
        for (const auto& line : questionLines(*r)) {
            lengths.push_back(line.size());
            std::stringstream in(line);
            size_t n = 0;
            for (std::string w; in >> w;) ++n;
            words.push_back(n);
        }
        if (!form.lengths.empty()) {
            EXPECT_EQ(lengths, form.lengths);
        }
        if (form.total) {
            EXPECT_EQ(r->QuestWord.size(), form.total);
        }
        if (form.shortest) {
            EXPECT_GE(*std::min_element(lengths.begin(), lengths.end()), form.shortest);
        }
        if (form.longest) {
            EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()), form.longest);
        }
        if (!form.words.empty()) {
            EXPECT_EQ(words, form.words);
        }
        if (form.sentence) {
            const std::string inner = r->QuestWord.substr(0, r->QuestWord.size() - 1);
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(r->QuestWord.front())))
                << r->QuestWord;
            EXPECT_EQ(inner.find_first_of(".?!"), std::string::npos) << "one sentence";
        }
    }
}

TEST(LevelContent, EveryQuestionEndsInAQuestionMark) {
    for (const auto& r : catalog().records()) {
        EXPECT_TRUE(!r.QuestWord.empty() && r.QuestWord.back() == '?')
            << r.sceneName() << " asks nothing: \"" << r.QuestWord << "\"";
    }
}

TEST(LevelContent, NoTwoLevelsShareAnAnswer) {
    std::map<std::string, int> firstLevel;
    for (const auto& r : catalog().records()) {
        auto [at, fresh] = firstLevel.emplace(r.Answers, r.LevelNum);
        EXPECT_TRUE(fresh) << r.sceneName() << " repeats the answer " << r.Answers << " of level "
                           << at->second;
    }
}

// Once a player has solved one answer, a later answer that shares one of its words is half
// given away by the row's shape alone, so no word stands in two answers.
TEST(LevelContent, NoWordStandsInTwoAnswers) {
    std::map<std::string, int> firstLevel;
    for (const auto& r : catalog().records()) {
        for (const auto& w : answerWords(r)) {
            auto [at, fresh] = firstLevel.emplace(w, r.LevelNum);
            EXPECT_TRUE(fresh || at->second == r.LevelNum)
                << r.sceneName() << "'s answer " << r.Answers << " shares the word " << w
                << " with level " << at->second;
        }
    }
}

// Two answer words a player takes for one name misremembered: having solved the first, he has
// most of the second's row and tiles, or spells the one where the other is asked. Three ways:
// - two long words one letter apart (HARROW and BARROW, JESTER and HESTER, BRIDGE and BRIDGET):
//   one letter changed, or one letter more in the longer word. Shorter words one letter apart are
//   everyday speech (NIGHT and FIGHT, ARROW and BARROW), not a name;
// - two names ending alike in four letters or more (ITHEL and NETHEL, BARTHOLT and DUNHOLT): what
//   is remembered of a name beside its first letter is its sound at the end;
// - a name made of a stem of three letters or more and an ending of one or two, whose stem closes
//   the other name after three letters or more of that one's own (WENNA, WEN + NA, and ALDWEN): the
//   one name is heard inside the other.
// A name is a word the world text never writes in lower case. Everyday words that end alike
// (TALLOW and WILLOW), a name and an everyday word that end alike (STARFALL and WATERFALL), and
// names that share an everyday word (EMBERFOLK and TIDEFOLK, HURRAKROLD and OLDAR) are told apart
// by the rest of them.
constexpr size_t kLongWord = 6;
constexpr size_t kSharedEnding = 4;
constexpr size_t kStem = 3;

bool oneLetterApart(const std::string& a, const std::string& b) {
    const std::string& shorter = a.size() <= b.size() ? a : b;
    const std::string& longer = a.size() <= b.size() ? b : a;
    if (shorter.size() < kLongWord) return false;
    if (longer.size() == shorter.size()) {
        size_t differ = 0;
        for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
        return differ == 1;
    }
    if (longer.size() != shorter.size() + 1) return false;
    // Past the first letter they part at, the longer word must run on as the shorter does.
    size_t i = 0;
    while (i < shorter.size() && shorter[i] == longer[i]) ++i;
    return longer.compare(i + 1, std::string::npos, shorter, i, std::string::npos) == 0;
}

bool endsWith(const std::string& word, const std::string& end) {
    return word.size() >= end.size() &&
           word.compare(word.size() - end.size(), end.size(), end) == 0;
}

// Whether `name` is a stem and an ending of one or two letters, the stem closing `other` after
// three letters or more of its own.
bool stemCloses(const std::string& name, const std::string& other,
                const std::set<std::string>& everyday) {
    for (size_t ending = 1; ending <= 2 && name.size() >= kStem + ending; ++ending) {
        const std::string stem = name.substr(0, name.size() - ending);
        if (other.size() >= stem.size() + kStem && endsWith(other, stem) && !everyday.count(stem))
            return true;
    }
    return false;
}

// `everyday`: the words the world text writes in lower case.
bool nearNamesakes(const std::string& a, const std::string& b,
                   const std::set<std::string>& everyday) {
    if (a == b) return false;
    if (oneLetterApart(a, b)) return true;
    if (everyday.count(a) || everyday.count(b)) return false;
    size_t shared = 0;
    while (shared < std::min(a.size(), b.size()) &&
           a[a.size() - 1 - shared] == b[b.size() - 1 - shared])
        ++shared;
    if (shared >= kSharedEnding && !everyday.count(a.substr(a.size() - shared))) return true;
    return stemCloses(a, b, everyday) || stemCloses(b, a, everyday);
}

std::set<std::string> everydayWords() {
    std::ifstream in(kWorld);
    std::set<std::string> words;
    std::string word;
    bool lower = true;
    for (char c; in.get(c);) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            word += c;
            lower = lower && std::islower(u);
            continue;
        }
        if (!word.empty() && lower) words.insert(word);
        word.clear();
        lower = true;
    }
    if (!word.empty() && lower) words.insert(word);
    return words;
}

struct AnswerOf {
    int level;
    std::vector<std::string> words;
};

// Each pair of levels whose answers hold near namesakes, as "103 harrow / 145 barrow".
std::vector<std::string> nearNamesakesAmong(const std::vector<AnswerOf>& answers,
                                            const std::set<std::string>& everyday) {
    std::vector<std::string> found;
    for (size_t i = 0; i < answers.size(); ++i) {
        for (size_t j = i + 1; j < answers.size(); ++j) {
            for (const auto& a : answers[i].words) {
                for (const auto& b : answers[j].words) {
                    if (nearNamesakes(a, b, everyday))
                        found.push_back(std::to_string(answers[i].level) + " " + a + " / " +
                                        std::to_string(answers[j].level) + " " + b);
                }
            }
        }
    }
    return found;
}

TEST(LevelContent, NearNamesakesAreLongWordsOneLetterApartOrNamesAlikeAtTheEndOrInTheStem) {
    struct Case {
        std::string a, b;
        bool near;
    };
    const std::set<std::string> everyday = {"arrow", "fall",   "fight",     "folk",  "night",
                                            "old",   "tallow", "waterfall", "willow"};
    const Case cases[] = {
        {"harrow", "barrow", true},        // the drover and the shepherds' mound
        {"marrow", "barrow", true},        // the dogs' bone and the mound
        {"jester", "hester", true},        // the jester and the library keeper
        {"harrow", "hatton", false},       // two letters apart
        {"night", "fight", false},         // short words
        {"barrow", "barrow", false},       // one word, which NoWordStandsInTwoAnswers catches
        {"bridge", "bridget", true},       // the Tessel Span and the Blaze Night champion
        {"bridget", "bridge", true},       // either way round
        {"stolen", "stollen", true},       // a letter more in the middle
        {"arrow", "barrow", false},        // a letter more on a short word
        {"tallow", "tallock", false},      // a letter more and one changed
        {"walrus", "walruses", false},     // two letters more
        {"ithel", "nethel", true},         // the star-stone and the fen's first healer
        {"bartholt", "dunholt", true},     // the steward and the green of the Queen's yew
        {"tavenna", "wenna", true},        // the Queen and the hermit
        {"ithel", "hatton", false},        // names that end apart
        {"aldwen", "morwen", false},       // an ending of three letters only
        {"tallow", "willow", false},       // everyday words ending alike
        {"starfall", "waterfall", false},  // a name and an everyday word
        {"emberfolk", "tidefolk", false},  // names that end in one everyday word
        {"wenna", "aldwen", true},         // WEN + NA, and ALD + WEN
        {"morwen", "wenna", true},         // either way round
        {"kara", "skar", false},           // one letter before the stem
        {"hal", "penhal", false},          // no ending on the stem
        {"mereth", "cramer", false},       // three letters after the stem: a name of its own
        {"oldar", "hurrakrold", false},    // the stem an everyday word
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearNamesakes(c.a, c.b, everyday), c.near) << c.a << " " << c.b;

    // The answers of earlier rounds of the levels, which held such pairs.
    const std::vector<AnswerOf> earlier = {{25, {"jester"}},
                                           {70, {"marrow", "bone"}},
                                           {89, {"hester"}},
                                           {103, {"hal", "harrow"}},
                                           {145, {"tooley", "barrow"}},
                                           {23, {"wenna"}},
                                           {78, {"longest", "night"}},
                                           {86, {"snowball", "fight"}},
                                           {11, {"bridge"}},
                                           {167, {"bridget", "lowes"}},
                                           {113, {"spectral", "arrow"}},
                                           {46, {"tavenna"}},
                                           {114, {"aldwen"}},
                                           {116, {"bartholt"}},
                                           {120, {"andras", "nethel"}},
                                           {124, {"dunholt"}},
                                           {165, {"ithel"}}};
    EXPECT_EQ(
        nearNamesakesAmong(earlier, everydayWords()),
        (std::vector<std::string>{
            "25 jester / 89 hester", "70 marrow / 103 harrow", "70 marrow / 145 barrow",
            "103 harrow / 145 barrow", "23 wenna / 46 tavenna", "23 wenna / 114 aldwen",
            "11 bridge / 167 bridget", "116 bartholt / 124 dunholt", "120 nethel / 165 ithel"}));
}

TEST(LevelContent, NoTwoAnswersHoldNearNamesakes) {
    const auto everyday = everydayWords();
    ASSERT_GT(everyday.size(), 1000u) << "no world text at " << kWorld;
    std::vector<AnswerOf> answers;
    for (const auto& r : catalog().records()) answers.push_back({r.LevelNum, answerWords(r)});
    const auto found = nearNamesakesAmong(answers, everyday);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// A text as a run of lower-case words, each between spaces: punctuation, markup and line breaks
// only separate words, so a two-word name still reads as its two words side by side.
std::string asWords(const std::string& text) {
    std::string words = " ";
    for (unsigned char c : text) {
        if (std::isalpha(c)) {
            words += static_cast<char>(std::tolower(c));
        } else if (words.back() != ' ') {
            words += ' ';
        }
    }
    return words + " ";
}

std::string worldWords() {
    std::ifstream in(kWorld);
    std::stringstream text;
    text << in.rdbuf();
    return asWords(text.str());
}

// A newcomer answers from the world text, so it must name every answer in the answer's own words:
// the same word forms, and a two-word answer as those two words together.
TEST(LevelContent, TheWorldTextNamesEveryAnswer) {
    const std::string world = worldWords();
    ASSERT_GT(world.size(), 1000u) << "no world text at " << kWorld;
    for (const auto& r : catalog().records()) {
        std::string named;
        for (const auto& w : answerWords(r)) named += w + " ";
        EXPECT_NE(world.find(" " + named), std::string::npos)
            << r.sceneName() << ": docs/world.md never says \"" << named.substr(0, named.size() - 1)
            << "\"";
    }
}

// The forms a question could name an answer word by: the word itself and its plural or singular.
std::set<std::string> wordForms(const std::string& w) {
    std::set<std::string> forms{w, w + "s", w + "es"};
    if (w.size() > 1 && w.back() == 's') forms.insert(w.substr(0, w.size() - 1));
    if (w.size() > 2 && w.compare(w.size() - 2, 2, "es") == 0)
        forms.insert(w.substr(0, w.size() - 2));
    if (w.size() > 1 && w.back() == 'y') forms.insert(w.substr(0, w.size() - 1) + "ies");
    if (w.size() > 1 && w.back() == 'f') forms.insert(w.substr(0, w.size() - 1) + "ves");
    return forms;
}

// Whether the question says the answer: a one-word answer of four letters or more in any of its
// forms, or a longer answer as its whole phrase (its last word in any form). Short words and
// single words of a phrase are ordinary speech, not give-aways.
// Whether a text (as asWords gives it) says the phrase, its last word in any of its forms.
bool saysPhrase(const std::string& text, const std::vector<std::string>& answer) {
    std::string head = " ";
    for (size_t i = 0; i + 1 < answer.size(); ++i) head += answer[i] + " ";
    for (const auto& last : wordForms(answer.back())) {
        if (text.find(head + last + " ") != std::string::npos) return true;
    }
    return false;
}

bool namesAnswer(const std::string& questionText, const std::vector<std::string>& answer) {
    if (answer.size() == 1 && answer.front().size() < 4) return false;
    return saysPhrase(questionText, answer);
}

// Within its own question an answer word gives the answer away in any form, short words and the
// single words of a phrase too: no word of the question begins with one.
TEST(LevelContent, NoQuestionHasAWordBeginningWithAWordOfItsAnswer) {
    for (const auto& r : catalog().records()) {
        std::stringstream asked(asWords(r.QuestWord));
        for (std::string said; asked >> said;) {
            for (const auto& w : answerWords(r)) {
                EXPECT_NE(said.rfind(w, 0), 0u)
                    << r.sceneName() << ": the question's \"" << said << "\" gives away " << w;
            }
        }
    }
}

// A player meets the levels in the order their wins lead to; a question that names the answer of
// a level still to come hands that level over before it is reached.
std::vector<const level::LevelRecord*> inPlayOrder() {
    std::vector<const level::LevelRecord*> chain;
    std::set<int> seen;
    for (const level::LevelRecord* r = catalog().find(1); r && seen.insert(r->LevelNum).second;
         r = catalog().find(r->NextLevel)) {
        chain.push_back(r);
    }
    return chain;
}

TEST(LevelContent, NoQuestionNamesTheAnswerOfALevelStillToCome) {
    const auto chain = inPlayOrder();
    ASSERT_EQ(chain.size(), catalog().size()) << "the chain from level 1 misses some levels";
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::string asked = asWords(chain[i]->QuestWord);
        for (size_t j = i; j < chain.size(); ++j) {
            EXPECT_FALSE(namesAnswer(asked, answerWords(*chain[j])))
                << chain[i]->sceneName() << " names the answer " << chain[j]->Answers << " of "
                << chain[j]->sceneName();
        }
    }
}

// The world text as its sentences, each as asWords gives it. A sentence ends at '.', '!' or '?',
// a closing quote may follow, where the next word begins with a capital or a quote; a heading or a
// blank line ends one too.
std::vector<std::string> sentencesOf(const std::string& text) {
    std::vector<std::string> sentences;
    auto split = [&](const std::string& para) {
        size_t start = 0;
        for (size_t i = 0; i < para.size(); ++i) {
            if (para[i] != '.' && para[i] != '!' && para[i] != '?') continue;
            size_t end = i + 1;
            if (end < para.size() && para[end] == '"') ++end;
            if (end + 1 < para.size() && para[end] == ' ' &&
                (std::isupper(static_cast<unsigned char>(para[end + 1])) || para[end + 1] == '"')) {
                sentences.push_back(asWords(para.substr(start, end - start)));
                start = end + 1;
                i = end;
            }
        }
        if (start < para.size()) sentences.push_back(asWords(para.substr(start)));
    };
    std::stringstream in(text);
    std::string para;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.front() == '#') {
            if (!para.empty()) split(para);
            para.clear();
        } else {
            para += (para.empty() ? "" : " ") + line;
        }
    }
    if (!para.empty()) split(para);
    return sentences;
}

struct Asked {
    std::string level;
    std::string question;
    std::vector<std::string> answer;
};

// The words a question points with: four letters or more, the question words left out.
std::set<std::string> pointingWords(const std::string& question) {
    static const std::set<std::string> asking = {
        "what", "which", "whose", "where", "when", "with", "from", "their", "that", "this",
        "they", "them",  "does",  "have",  "into", "onto", "over", "than",  "then", "were"};
    std::set<std::string> words;
    std::stringstream in(asWords(question));
    for (std::string w; in >> w;) {
        if (w.size() >= 4 && !asking.count(w)) words.insert(w);
    }
    return words;
}

// A sentence that opens by pointing back ("There the headman...", "Its plums...") is read
// together with the sentence before it.
bool pointsBack(const std::string& sentence) {
    static const std::vector<std::string> openers = {" there ", " that ", " its ",
                                                     " so ",    " such ", " then "};
    return std::any_of(openers.begin(), openers.end(),
                       [&](const std::string& o) { return sentence.rfind(o, 0) == 0; });
}

// For levels in the order they are played, each later answer named in the sentence an earlier
// level is asked from, or in the sentence that one points back to, as "game6 gives goose: <the
// sentence>". The sentence asked from is the one naming the earlier answer that shares most of its
// question's words, two at least; a question asked across passages has no one such sentence and
// hands nothing over by itself.
std::vector<std::string> handedOver(const std::vector<std::string>& sentences,
                                    const std::vector<Asked>& levels) {
    std::vector<std::string> found;
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto pointing = pointingWords(levels[i].question);
        std::optional<size_t> from;
        size_t most = 1;
        for (size_t k = 0; k < sentences.size(); ++k) {
            const std::string& s = sentences[k];
            if (!saysPhrase(s, levels[i].answer)) continue;
            size_t shared = 0;
            for (const auto& w : pointing) shared += s.find(" " + w + " ") != std::string::npos;
            if (shared > most) most = shared, from = k;
        }
        if (!from) continue;
        std::vector<const std::string*> read = {&sentences[*from]};
        if (*from > 0 && pointsBack(sentences[*from])) read.push_back(&sentences[*from - 1]);
        for (size_t j = i + 1; j < levels.size(); ++j) {
            for (const std::string* s : read) {
                if (!namesAnswer(*s, levels[j].answer)) continue;
                std::string gives;
                for (const auto& w : levels[j].answer) gives += (gives.empty() ? "" : " ") + w;
                found.push_back(levels[i].level + " gives " + gives + ":" + *s);
            }
        }
    }
    return found;
}

TEST(LevelContent, HandedOverFindsALaterAnswerInTheSentenceAQuestionIsAskedFrom) {
    const std::vector<Asked> levels = {
        {"yew", "Longbows are cut from the wood of which dark tree?", {"yew"}},
        {"goose", "Arrows are fletched with grey feathers of which bird?", {"goose"}},
    };
    // The longbow sentence told the goose; told as two, it no longer does.
    const std::string together =
        "They cut their longbows from the dark yew, and keep flocks of geese, for every arrow "
        "is fletched with grey feathers of the goose.";
    EXPECT_EQ(handedOver(sentencesOf(together), levels),
              std::vector<std::string>{"yew gives goose:" + asWords(together)});
    const std::string apart =
        "They cut their longbows from the dark yew. For their arrows they keep flocks of geese, "
        "since every arrow is fletched with grey feathers of the goose.";
    EXPECT_EQ(sentencesOf(apart).size(), 2u);
    EXPECT_TRUE(handedOver(sentencesOf(apart), levels).empty());
    // A sentence that opens with "There" is read with the one it points back to.
    const std::vector<Asked> year = {
        {"plough",
         "With what does a headman open the Mossreach year, cutting its first furrow?",
         {"ivory", "plough"}},
        {"dunholt", "On which village green stands the oldest yew?", {"dunholt"}},
    };
    const std::string there =
        "A week later the year opens at Dunholt. There the headman cuts the first furrow of the "
        "Mossreach year with the Ivory Plough.";
    EXPECT_EQ(handedOver(sentencesOf(there), year),
              std::vector<std::string>{"plough gives dunholt:" +
                                       asWords("A week later the year opens at Dunholt.")});
    const std::string told =
        "A week later the headman cuts the first furrow of the Mossreach year with the Ivory "
        "Plough. The oldest yew stands on the green of Dunholt.";
    EXPECT_TRUE(handedOver(sentencesOf(told), year).empty());
    // A quoted sentence ends at its closing quote, and a heading is no sentence.
    EXPECT_EQ(
        sentencesOf("## The Hoarfells\nHe said, \"Salt.\" The court laughed."),
        (std::vector<std::string>{asWords("He said, \"Salt.\""), asWords("The court laughed.")}));
}

TEST(LevelContent, NoSentenceALevelIsAskedFromNamesALaterAnswer) {
    std::ifstream in(kWorld);
    std::stringstream text;
    text << in.rdbuf();
    const auto sentences = sentencesOf(text.str());
    ASSERT_GT(sentences.size(), 100u) << "no world text at " << kWorld;
    std::vector<Asked> levels;
    for (const auto* r : inPlayOrder())
        levels.push_back({r->sceneName(), r->QuestWord, answerWords(*r)});
    ASSERT_EQ(levels.size(), catalog().size());
    const auto found = handedOver(sentences, levels);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
