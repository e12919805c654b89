// The shipped level records: every file loads without a fault, the facts fixed for the given
// levels (which tiles are right in which slot) hold in their data, and every level is a fair
// question that a player who has read the world text can answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level/level_catalog.hpp"

namespace {

const std::string kLevels = GALDREN_SOURCE_DIR "/levels";
const std::string kWorld = GALDREN_SOURCE_DIR "/docs/world.md";

std::string told(const std::vector<level::RecordError>& errors) {
    std::string s;
    for (const auto& e : errors) s += "\n  " + e.message();
    return s;
}

level::Catalog shippedLevels() {
    std::vector<level::RecordError> errors;
    level::Catalog catalog = level::Catalog::load(kLevels, errors);
    EXPECT_TRUE(errors.empty()) << told(errors);
    return catalog;
}

TEST(LevelContent, EveryShippedRecordLoadsWithoutAFault) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kLevels)) {
        files += entry.path().extension() == ".json";
    }
    level::Catalog catalog = shippedLevels();
    EXPECT_EQ(catalog.size(), files);
    for (const auto& r : catalog.records()) {
        EXPECT_EQ(r.VideoAlert, "Please check your connection to watch the video") << r.sceneName();
    }
}

// The tiles right in each slot, slot 1 first; every other tile is wrong in that slot. For the
// key-table levels these are the true cells of the table. Levels 13, 15, 124, 139, 157, 160, 163,
// 106 and 116 leave the tile numbers to our content; their rows pin the numbers chosen.
struct RightTiles {
    int level;
    std::vector<std::set<int>> bySlot;
};

const std::vector<RightTiles> kRightTiles = {
    {1, {{4}, {14}, {5}, {6}, {10}, {13}}},
    {11, {{3}, {8}, {4}, {7}, {6}, {12}}},
    {14, {{4}, {7, 9}, {5}, {3}, {7, 9}, {2}}},
    {16, {{5}, {9}, {4, 10}, {4, 10}, {8}, {6}}},
    {155, {{7}, {12}, {8, 11}, {8, 11}, {10}, {13}}},
    {166, {{1}, {8}, {2, 11}, {2, 11}, {5}, {3}}},
    {168, {{5}, {3, 14}, {4}, {3, 14}, {8}, {1}}},
    {138, {{8}, {14}, {11}}},
    {119, {{8}, {10}, {9}, {6}}},
    {126, {{4}, {12}, {5}, {7}}},
    {140, {{8}, {6, 11}, {9}, {6, 11}}},
    {141, {{7}, {8, 14}, {8, 14}, {11}}},
    {150, {{8}, {6}, {7}, {12}}},
    {151, {{5}, {7}, {6}, {4}}},
    {12, {{9}, {11}, {4}, {1}, {8}}},
    {104, {{10}, {9}, {11}, {13}, {8}}},
    {133, {{7}, {5}, {4}, {8, 13}, {8, 13}}},
    {137, {{8}, {3, 12}, {5}, {3, 12}, {2}}},
    {149, {{9, 13}, {11}, {8}, {10}, {9, 13}}},
    {158, {{4, 8}, {6}, {4, 8}, {3}, {5}}},
    {159, {{11}, {9, 12}, {13}, {8}, {9, 12}}},
    {161, {{8}, {9}, {11}, {6}, {7}}},
    {165, {{3}, {1, 6}, {7}, {5}, {4}}},
    {10, {{2}, {8}, {3, 5}, {10}, {13}, {6}, {3, 5}}},
    {13, {{11}, {4, 9}, {14}, {2}, {7}, {4, 9}, {12}}},
    {15, {{5, 10}, {13}, {1}, {8}, {3}, {12}, {5, 10}}},
    {124, {{7}, {12}, {2}, {9}, {4}, {14}, {10}}},
    {139, {{3}, {13}, {6}, {9}, {1}, {11}, {5}}},
    {157, {{8}, {3}, {12}, {6}, {14}, {1}, {10}}},
    {160, {{4}, {13}, {1, 10}, {1, 10}, {7}, {12}, {2}}},
    {163, {{12}, {2}, {9}, {5}, {14}, {3, 8}, {3, 8}}},
    {106, {{4, 11}, {7, 13}, {2}, {4, 11}, {9}, {7, 13}, {1, 14}, {1, 14}}},
    {116, {{6}, {11}, {3}, {8, 13}, {1}, {10}, {5}, {8, 13}}},
};

TEST(LevelContent, TheRightTilesOfEachGivenLevelHold) {
    level::Catalog catalog = shippedLevels();
    for (const auto& row : kRightTiles) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        const level::LevelRecord* r = catalog.find(row.level);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(static_cast<size_t>(r->N()), row.bySlot.size());
        for (int k = 1; k <= r->N(); ++k) {
            std::set<int> right;
            for (int t = 1; t <= 14; ++t) {
                if (r->right(t, k)) right.insert(t);
            }
            EXPECT_EQ(right, row.bySlot[k - 1]) << "slot " << k;
        }
    }
}

TEST(LevelContent, EveryQuestionEndsInAQuestionMark) {
    level::Catalog catalog = shippedLevels();
    for (const auto& r : catalog.records()) {
        EXPECT_TRUE(!r.QuestWord.empty() && r.QuestWord.back() == '?')
            << r.sceneName() << " asks nothing: \"" << r.QuestWord << "\"";
    }
}

TEST(LevelContent, NoTwoLevelsShareAnAnswer) {
    level::Catalog catalog = shippedLevels();
    std::map<std::string, int> firstLevel;
    for (const auto& r : catalog.records()) {
        auto [at, fresh] = firstLevel.emplace(r.Answers, r.LevelNum);
        EXPECT_TRUE(fresh) << r.sceneName() << " repeats the answer " << r.Answers << " of level "
                           << at->second;
    }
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
    level::Catalog catalog = shippedLevels();
    for (const auto& r : catalog.records()) {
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
bool namesAnswer(const std::string& questionText, const std::vector<std::string>& answer) {
    if (answer.size() == 1 && answer.front().size() < 4) return false;
    std::string head = " ";
    for (size_t i = 0; i + 1 < answer.size(); ++i) head += answer[i] + " ";
    for (const auto& last : wordForms(answer.back())) {
        if (questionText.find(head + last + " ") != std::string::npos) return true;
    }
    return false;
}

// A player meets the levels in the order their wins lead to; a question that names the answer of
// a level still to come hands that level over before it is reached.
TEST(LevelContent, NoQuestionNamesTheAnswerOfALevelStillToCome) {
    level::Catalog catalog = shippedLevels();
    std::vector<const level::LevelRecord*> chain;
    std::set<int> seen;
    for (const level::LevelRecord* r = catalog.find(1); r && seen.insert(r->LevelNum).second;
         r = catalog.find(r->NextLevel)) {
        chain.push_back(r);
    }
    ASSERT_EQ(chain.size(), catalog.size()) << "the chain from level 1 misses some levels";
    for (size_t i = 0; i < chain.size(); ++i) {
        const std::string asked = asWords(chain[i]->QuestWord);
        for (size_t j = i; j < chain.size(); ++j) {
            EXPECT_FALSE(namesAnswer(asked, answerWords(*chain[j])))
                << chain[i]->sceneName() << " names the answer " << chain[j]->Answers << " of "
                << chain[j]->sceneName();
        }
    }
}

}  // namespace
