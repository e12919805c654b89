// The shipped questions read as a set: no two of them ask through the same sentence or scene.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "level/level_catalog.hpp"
#include "support/shipped_levels.hpp"

namespace {

// The words a question asks through: three letters or more, lower-cased, the little words every
// question shares (what, the, with, their...) left out, since two questions that share only those
// share nothing a player would notice.
std::set<std::string> telling(const std::string& question) {
    static const std::set<std::string> common = {
        "the",   "and",  "what", "which", "who",  "whom", "whose", "where", "when", "how",
        "why",   "for",  "from", "into",  "onto", "over", "with",  "its",   "his",  "her",
        "their", "they", "them", "does",  "did",  "out",  "are",   "was",   "were", "has",
        "have",  "had",  "that", "this",  "than", "then", "but",   "not"};
    std::set<std::string> words;
    std::string word;
    for (size_t i = 0; i <= question.size(); ++i) {
        const unsigned char c = i < question.size() ? question[i] : ' ';
        if (std::isalpha(c)) {
            word += static_cast<char>(std::tolower(c));
            continue;
        }
        if (word.size() >= 3 && !common.count(word)) words.insert(word);
        word.clear();
    }
    return words;
}

// The words two questions share, over all the words either uses.
double overlap(const std::set<std::string>& a, const std::set<std::string>& b) {
    size_t shared = 0;
    for (const auto& w : a) shared += b.count(w);
    const size_t either = a.size() + b.size() - shared;
    return either == 0 ? 0.0 : static_cast<double>(shared) / static_cast<double>(either);
}

// Two questions sharing a quarter of their words retell one passage of the world: the second
// is then answered by remembering the first, not by knowing the world.
TEST(LevelQuestions, NoTwoQuestionsShareAQuarterOfTheirWords) {
    const auto& records = testing_support::shippedLevels().catalog.records();
    ASSERT_GT(records.size(), 1u);

    std::vector<std::set<std::string>> words;
    for (const auto& r : records) words.push_back(telling(r.QuestWord));
    double worst = 0.0;
    size_t first = 0, second = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        for (size_t j = i + 1; j < records.size(); ++j) {
            const double o = overlap(words[i], words[j]);
            if (o > worst) worst = o, first = i, second = j;
        }
    }
    EXPECT_LT(worst, 0.25) << records[first].sceneName() << " and " << records[second].sceneName()
                           << " share " << worst << " of their words:\n  \""
                           << records[first].QuestWord << "\"\n  \"" << records[second].QuestWord
                           << "\"";
}

}  // namespace
