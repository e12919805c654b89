#pragma once
// One level's record: what varies between levels. Read from levels/game<N>.json, checked when it
// loads, and only read afterwards. Slots and tiles are numbered from 1 in the game's terms; the
// arrays here are indexed from 0 (slot k is SlotX[k - 1], tile t is Letters[t - 1]).

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace level {

struct Template;

// The largest record file read: the longest shipped record is under 2 KB, and even a key table
// with every cell on a line of its own stays far below. A larger file is refused unread, so a
// stray file in the folder cannot take the memory its size would.
constexpr std::size_t kLargestRecordFile = 64 * 1024;  // bytes

enum class Form { InlineKey, KeyTable };

struct LevelRecord {
    int LevelNum = 0;
    Form form = Form::InlineKey;
    std::string templateName;        // "Tmpl6", ...
    const Template* tmpl = nullptr;  // the template of that name, set when the record loads
    std::array<char, 14> Letters{};  // tile t carries Letters[t - 1]
    std::string Answers;             // N letters, slot 1 first, no gap
    // The question: 2 to 6 lines separated by '\n', none longer than 36 characters and none
    // blank; and as the screen draws it (wrapped at the content width), no line meets one of the
    // four side icons on any device class (question_fit.hpp).
    std::string QuestWord;
    std::vector<double> SlotX;  // N fractions of W
    double BoxSize = 25;
    std::vector<int> HintOrder;  // a permutation of 1..N
    // Where a win leads: the scene of a level that has a record ("game7"), or the menu "menu2";
    // and the level then stored as reached, one with a record, or past the last level for a
    // record that leads to the menu (the catalogue checks both against the folder, and that
    // neither comes back round to a level before passing every other).
    std::string NextScene;
    int NextLevel = 0;
    // Size of a placed letter: from the template in the first form; in the key-table form from
    // the record where it gives one (every placed letter of the level alike), else from the
    // template.
    double ButtonSizeX = 25, ButtonSizeY = 25, ButtonFont = 16;
    // AnswerKey[t - 1][k - 1] says whether tile t is right in slot k, in both forms: the first
    // form's is made from the letter rule (N columns), the key-table form's is the record's table
    // (the template's keyColumns). Columns past N are never read, whatever they hold.
    std::vector<std::vector<bool>> AnswerKey;
    // The message of the alert shown when a video fails.
    std::string VideoAlert = "Please check your connection to watch the video";
    // The purchase flag the level's coin store raises while a purchase is under way, by name:
    // levels that name the same flag share it, so a purchase started on one is seen by all of
    // them. Empty (the field left out): a flag of the level's own.
    std::string BuyitFlag;

    int N() const { return static_cast<int>(Answers.size()); }
    std::string sceneName() const { return "game" + std::to_string(LevelNum); }
    // Whether tile t placed into slot k counts as right (both from 1). False for any t outside
    // 1..14 or k outside 1..N.
    bool right(int t, int k) const;

    // The letter rule: tile t is right in slot k exactly when it carries the answer letter of
    // slot k. A table of 14 rows and `columns` columns, false past the answer's length.
    static std::vector<std::vector<bool>> letterKey(const std::array<char, 14>& letters,
                                                    const std::string& answers, int columns);
};

// A fault of one field: the field as the file names it ("Letters[3]", "AnswerKey[2][5]", indexed
// from 0 as in the file) and the rule it breaks, in plain words. A warning names a value the
// game accepts that is probably not what the author meant.
struct FieldFault {
    std::string field, rule;
};

// A record file as read, before it is checked against the other fields and its template.
struct RecordFields {
    LevelRecord record;
    bool isObject = false;         // false: the text is no JSON object, and nothing else was read
    std::set<std::string> inFile;  // every field name the file holds
    std::set<std::string> given;   // the fields that are well-formed on their own, in `record`
};

// Reads one record file's text: the JSON syntax, which fields are there, and each field on its
// own (its type, and the rules that need no other field). Appends every fault found; a field
// with a fault is left out of `given`. The checks that join fields or need the template are
// record_validation's.
RecordFields parseRecordFields(const std::string& text, std::vector<FieldFault>& faults);

}  // namespace level
