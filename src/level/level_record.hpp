#pragma once
// One level's record: what varies between levels. Read from levels/game<N>.json, checked when it
// loads, and only read afterwards. Slots and tiles are numbered from 1 in the game's terms; the
// arrays here are indexed from 0 (slot k is SlotX[k - 1], tile t is Letters[t - 1]).

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace level {

struct Template;

enum class Form { InlineKey, KeyTable };

struct LevelRecord {
    int LevelNum = 0;
    Form form = Form::InlineKey;
    std::string templateName;        // "Tmpl6", ...
    const Template* tmpl = nullptr;  // the template of that name, set when the record loads
    std::array<char, 14> Letters{};  // tile t carries Letters[t - 1]
    std::string Answers;             // N letters, slot 1 first, no gap
    std::string QuestWord;           // lines separated by '\n'
    std::vector<double> SlotX;       // N fractions of W
    double BoxSize = 25;
    std::vector<int> HintOrder;      // a permutation of 1..N
    std::string NextScene;
    int NextLevel = 0;
    // Size of a placed letter: from the template in the first form, from the record in the
    // key-table form.
    double ButtonSizeX = 25, ButtonSizeY = 25, ButtonFont = 16;
    // Key-table form: AnswerKey[t - 1][k - 1] says whether tile t is right in slot k. Columns
    // past N are never read.
    std::vector<std::vector<bool>> AnswerKey;
    // The message of the alert shown when a video fails.
    std::string VideoAlert = "Please check your connection to watch the video 1";

    int N() const { return static_cast<int>(Answers.size()); }
    std::string sceneName() const { return "game" + std::to_string(LevelNum); }
    // Whether tile t placed into slot k counts as right (both from 1).
    bool right(int t, int k) const;
};

}  // namespace level
