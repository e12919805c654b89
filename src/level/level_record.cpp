/*
 * Turns the text of one level record into a LevelRecord and tells which tile is right for which
 * slot. parseRecordFields turns away text that is not one JSON object, then a FieldReader goes
 * over the object's fields one by one. The readers share the parsed document, the fields being
 * filled and the list of faults, so one pass can report several faults. A field's name enters
 * given only once its whole value has passed. Rules that tie one field to another, such as SlotX
 * against the number of slots, are not checked here.
 */
#include "level/level_record.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace level {

using nlohmann::json;

// Tiles and slots count from 1, the rows and cells of AnswerKey from 0: right(3, 2) reads
// AnswerKey[2][1]. A tile or slot out of range is simply not right.
bool LevelRecord::right(int t, int k) const {
    if (t < 1 || t > 14 || k < 1 || k > N()) return false;
    // AnswerKey may be empty and its rows may be short, as the field is optional and readAnswerKey
    // does not check row lengths. A missing cell then counts as false instead of being read past
    // the end.
    if (static_cast<size_t>(t) > AnswerKey.size()) return false;
    const auto& row = AnswerKey[t - 1];
    return static_cast<size_t>(k) <= row.size() && row[k - 1];
}

// Builds a key by comparing letters, so tiles with the same letter fit the same slots. If the
// first two tiles are A and B, the answers "BAB" and columns 4, row 0 is false, true, false, false
// and row 1 is true, false, true, false.
std::vector<std::vector<bool>> LevelRecord::letterKey(const std::array<char, 14>& letters,
                                                      const std::string& answers, int columns) {
    // columns must not be negative: the cast would make a huge row length of it.
    std::vector<std::vector<bool>> key(14, std::vector<bool>(static_cast<size_t>(columns), false));
    for (size_t t = 0; t < letters.size(); ++t) {
        // Both bounds are needed: answers past the last column are dropped, and columns past the
        // last answer stay false.
        for (size_t k = 0; k < answers.size() && k < key[t].size(); ++k) {
            key[t][k] = letters[t] == answers[k];
        }
    }
    return key;
}

namespace {

// A new field must be named in one of these two sets and read in readAll. Without the first it is
// reported as unknown, without the second its value is ignored.
const std::set<std::string> kRequired = {"LevelNum", "form",      "template",  "Letters",
                                         "Answers",  "QuestWord", "NextScene", "NextLevel"};
// Leaving one of these out is no fault: the record keeps the value it started with, and the name
// is missing from given.
const std::set<std::string> kOptional = {"SlotX",       "BoxSize",     "HintOrder",
                                         "ButtonSizeX", "ButtonSizeY", "ButtonFont",
                                         "AnswerKey",   "VideoAlert",  "BuyitFlag"};

constexpr int kMaxQuestionLines = 6;
constexpr int kMinQuestionLines = 2;
// Counted in characters, not bytes, with spaces included.
constexpr size_t kMaxLineLength = 36;

// Reads the fields of one file into a record, one field at a time.
class FieldReader {
  public:
    // Only references are kept, so all three arguments must outlive the reader.
    FieldReader(const json& doc, RecordFields& out, std::vector<FieldFault>& faults)
        : doc_(doc), out_(out), faults_(faults) {}

    // The order here is the order in which faults are listed, after those about names. A fault in
    // one field does not stop the next from being read.
    void readAll() {
        checkFieldNames();
        readWhole("LevelNum", 1, out_.record.LevelNum);
        readForm();
        readText("template", out_.record.templateName);
        readLetters();
        readAnswers();
        readQuestion();
        readSlotX();
        readNumber("BoxSize", out_.record.BoxSize);
        readHintOrder();
        readNextScene();
        readWhole("NextLevel", 1, out_.record.NextLevel);
        readNumber("ButtonSizeX", out_.record.ButtonSizeX);
        readNumber("ButtonSizeY", out_.record.ButtonSizeY);
        readNumber("ButtonFont", out_.record.ButtonFont);
        readAnswerKey();
        readText("VideoAlert", out_.record.VideoAlert);
        readText("BuyitFlag", out_.record.BuyitFlag);
    }

  private:
    const json& doc_;
    RecordFields& out_;
    std::vector<FieldFault>& faults_;

    void fault(std::string field, std::string rule) {
        faults_.push_back({std::move(field), std::move(rule)});
    }
    // The readers ask this first and return quietly when the field is absent, since
    // checkFieldNames has already reported a missing required one. It must come before doc_[name],
    // because that lookup on a const json needs the name to exist.
    bool has(const char* name) const { return doc_.contains(name); }
    // Call it only after the value has been checked and stored. A name that is in inFile but not
    // in given was faulty or unknown.
    void accept(const char* name) { out_.given.insert(name); }

    void checkFieldNames() {
        for (const auto& [name, value] : doc_.items()) {
            (void)value;
            if (!kRequired.count(name) && !kOptional.count(name)) {
                fault(name, "is not a field of a level record");
            }
        }
        for (const auto& name : kRequired) {
            if (!doc_.contains(name)) fault(name, "is missing");
        }
    }

    // A whole number that fits an int: 3 or 3.0, not 3.5 or "3".
    static std::optional<int> wholeNumber(const json& v) {
        if (!v.is_number()) return std::nullopt;
        double d = v.get<double>();
        // The range is tested before the cast below, as casting a double that does not fit an int
        // is undefined. 3.5 fails because its floor is 3, and 2147483648 fails because it is one
        // past the largest 32-bit int.
        if (std::floor(d) != d || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        return static_cast<int>(d);
    }

    // One upper-case letter from A to Z, as a text of its own.
    static std::optional<char> letter(const json& v) {
        if (!v.is_string()) return std::nullopt;
        const auto& s = v.get_ref<const std::string&>();
        // The size is in bytes, so an accented capital, which takes two or more in UTF-8, is
        // refused along with "AB" and "a".
        if (s.size() != 1 || s[0] < 'A' || s[0] > 'Z') return std::nullopt;
        return s[0];
    }

    // least itself is allowed. On a fault the target keeps its earlier value.
    void readWhole(const char* name, int least, int& to) {
        if (!has(name)) return;
        auto n = wholeNumber(doc_[name]);
        if (!n || *n < least) {
            fault(name, "must be a whole number of " + std::to_string(least) + " or more");
            return;
        }
        to = *n;
        accept(name);
    }

    void readNumber(const char* name, double& to) {
        if (!has(name)) return;
        if (!doc_[name].is_number() || doc_[name].get<double>() <= 0) {
            fault(name, "must be a number above 0");
            return;
        }
        to = doc_[name].get<double>();
        accept(name);
    }

    void readText(const char* name, std::string& to) {
        if (!has(name)) return;
        // Only the empty text is refused; one made of spaces passes.
        if (!doc_[name].is_string() || doc_[name].get_ref<const std::string&>().empty()) {
            fault(name, "must be a text that is not empty");
            return;
        }
        to = doc_[name].get<std::string>();
        accept(name);
    }

    void readForm() {
        if (!has("form")) return;
        const auto& v = doc_["form"];
        // A value that is not a text compares unequal to both names and so ends in the fault
        // below.
        if (v == "InlineKey") {
            out_.record.form = Form::InlineKey;
        } else if (v == "KeyTable") {
            out_.record.form = Form::KeyTable;
        } else {
            fault("form", "must be \"InlineKey\" or \"KeyTable\"");
            return;
        }
        accept("form");
    }

    void readLetters() {
        if (!has("Letters")) return;
        const auto& v = doc_["Letters"];
        // Exactly 14 also keeps the index i below within the record's array of letters.
        if (!v.is_array() || v.size() != 14) {
            fault("Letters", "must be a list of exactly 14 letters, one per tile");
            return;
        }
        bool ok = true;
        for (size_t i = 0; i < v.size(); ++i) {
            auto c = letter(v[i]);
            if (!c) {
                // Places in fault names count from 0, so Letters[0] is the first tile, the one
                // that right() calls tile 1.
                fault("Letters[" + std::to_string(i) + "]",
                      "must be one upper-case letter, A to Z");
                ok = false;
                continue;
            }
            // Good letters are stored at once, even if another one fails. Only given tells whether
            // the whole list can be used.
            out_.record.Letters[i] = *c;
        }
        if (ok) accept("Letters");
    }

    void readAnswers() {
        if (!has("Answers")) return;
        const auto& v = doc_["Answers"];
        if (!v.is_array() || v.size() < 3 || v.size() > 13) {
            fault("Answers", "must be a list of 3 to 13 letters, one per slot");
            return;
        }
        bool ok = true;
        // Gathered aside, because a refused letter is skipped and would shift the later ones to
        // the wrong slots. The record gets the answers only when none was refused.
        std::string answers;
        for (size_t i = 0; i < v.size(); ++i) {
            auto c = letter(v[i]);
            if (!c) {
                fault("Answers[" + std::to_string(i) + "]",
                      "must be one upper-case letter, A to Z");
                ok = false;
                continue;
            }
            answers += *c;
        }
        if (!ok) return;
        out_.record.Answers = answers;
        accept("Answers");
    }

    // Characters as the player sees them: a letter written in several UTF-8 bytes counts once.
    static size_t characters(const std::string& line) {
        size_t n = 0;
        for (unsigned char c : line) {
            // Bytes of the form 10xxxxxx continue a character and are not counted. An É stored as
            // C3 A9 adds one, for the C3.
            if ((c & 0xC0) != 0x80) ++n;
        }
        return n;
    }

    void readQuestion() {
        if (!has("QuestWord")) return;
        const auto& v = doc_["QuestWord"];
        if (!v.is_string()) {
            fault("QuestWord", "must be a text");
            return;
        }
        const auto& text = v.get_ref<const std::string&>();
        std::vector<std::string> lines;
        size_t start = 0;
        // In "AB\nCD" the first break is at 2, which gives "AB" and moves start to 3; the rest,
        // "CD", is added after the loop.
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
            lines.push_back(text.substr(start, nl - start));
        }
        // A text that ends in a line break gets an empty last line here, which is then refused as
        // blank. An empty text gives one empty line and two faults, for the count and for the
        // blank.
        lines.push_back(text.substr(start));
        bool ok = true;
        const int count = static_cast<int>(lines.size());
        if (count < kMinQuestionLines || count > kMaxQuestionLines) {
            fault("QuestWord", "has " + std::to_string(count) + (count == 1 ? " line" : " lines") +
                                   "; a question has " + std::to_string(kMinQuestionLines) +
                                   " to " + std::to_string(kMaxQuestionLines));
            ok = false;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t len = characters(lines[i]);
            if (len > kMaxLineLength) {
                fault("QuestWord", "line " + std::to_string(i + 1) + " has " + std::to_string(len) +
                                       " characters; a line has at most " +
                                       std::to_string(kMaxLineLength));
                ok = false;
            }
            // Only spaces count as blank, so a line holding just a tab passes.
            if (lines[i].find_first_not_of(' ') == std::string::npos) {
                fault("QuestWord", "line " + std::to_string(i + 1) +
                                       " is blank; every line of a question holds words");
                ok = false;
            }
        }
        if (!ok) return;
        out_.record.QuestWord = text;
        accept("QuestWord");
    }

    void readSlotX() {
        if (!has("SlotX")) return;
        const auto& v = doc_["SlotX"];
        if (!v.is_array() || v.empty()) {
            fault("SlotX", "must be a list of fractions of the width, one per slot");
            return;
        }
        std::vector<double> xs;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number() || v[i].get<double>() <= 0 || v[i].get<double>() >= 1) {
                fault("SlotX[" + std::to_string(i) + "]",
                      "must be a fraction of the width, above 0 and below 1");
                return;
            }
            xs.push_back(v[i].get<double>());
            // Any fault returns at once, so xs holds one entry for each i so far and xs[i - 1] is
            // the slot before. Equal places are refused too: 0.2, 0.2 fails at SlotX[1].
            if (i > 0 && xs[i] <= xs[i - 1]) {
                fault("SlotX[" + std::to_string(i) + "]",
                      "must lie right of the slot before it: slots run left to right");
                return;
            }
        }
        out_.record.SlotX = xs;
        accept("SlotX");
    }

    void readHintOrder() {
        if (!has("HintOrder")) return;
        const auto& v = doc_["HintOrder"];
        // Unlike SlotX, an empty list is accepted. Whether the numbers name real slots, or repeat,
        // is not checked here.
        if (!v.is_array()) {
            fault("HintOrder", "must be a list of slot numbers");
            return;
        }
        std::vector<int> order;
        for (size_t i = 0; i < v.size(); ++i) {
            auto n = wholeNumber(v[i]);
            if (!n) {
                fault("HintOrder[" + std::to_string(i) + "]", "must be a slot number");
                return;
            }
            order.push_back(*n);
        }
        out_.record.HintOrder = order;
        accept("HintOrder");
    }

    // "game" and a level number as the scenes are named ("game7", not "game07"), or the menu.
    void readNextScene() {
        if (!has("NextScene")) return;
        const auto& v = doc_["NextScene"];
        bool ok = false;
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "menu2") {
                ok = true;
            } else if (s.size() > 4 && s.compare(0, 4, "game") == 0 && s[4] != '0' &&
                       s.size() <= 4 + 9) {
                // The catalog's chain checks pass everything after "game" to std::stoll, so it
                // must be digits alone: "game7b" fails at the b. With at most nine digits, the
                // largest number, 999999999, also fits a 32-bit int.
                ok = s.find_first_not_of("0123456789", 4) == std::string::npos;
            }
        }
        if (!ok) {
            fault("NextScene", "must be \"game\" followed by a level number, or \"menu2\"");
            return;
        }
        out_.record.NextScene = v.get<std::string>();
        accept("NextScene");
    }

    // The shape of the key table: 14 rows of booleans. How many columns, and what each cell must
    // hold, depend on the template and the letters.
    void readAnswerKey() {
        if (!has("AnswerKey")) return;
        const auto& v = doc_["AnswerKey"];
        if (!v.is_array() || v.size() != 14) {
            fault("AnswerKey", "must be a list of 14 rows, one per tile");
            return;
        }
        bool ok = true;
        std::vector<std::vector<bool>> key;
        for (size_t t = 0; t < v.size(); ++t) {
            const std::string row = "AnswerKey[" + std::to_string(t) + "]";
            if (!v[t].is_array()) {
                fault(row, "must be a row of true or false, one per slot column");
                ok = false;
                continue;
            }
            std::vector<bool> cells;
            for (size_t k = 0; k < v[t].size(); ++k) {
                // 0 and 1 are numbers in JSON and are refused. A skipped cell leaves its row
                // short, but ok is then false and the whole table is dropped.
                if (!v[t][k].is_boolean()) {
                    fault(row + "[" + std::to_string(k) + "]", "must be true or false");
                    ok = false;
                    continue;
                }
                cells.push_back(v[t][k].get<bool>());
            }
            key.push_back(cells);
        }
        if (!ok) return;
        out_.record.AnswerKey = key;
        accept("AnswerKey");
    }
};

// The text before the first "]" of a library message names the library, not the fault.
std::string plainParseMessage(const std::string& what) {
    auto close = what.find("] ");
    // The 2 skips the bracket and the space after it: "[x] bad" becomes "bad".
    return close == std::string::npos ? what : what.substr(close + 2);
}

}  // namespace

// Faults are added to those already in the list. When the text is turned away before its fields
// are read, isObject is not set and inFile and given stay empty.
RecordFields parseRecordFields(const std::string& text, std::vector<FieldFault>& faults) {
    RecordFields out;
    // The library keeps the last of two equal names without a word; a field given twice is a
    // slip in the file that would otherwise pass unseen.
    std::set<std::string> seen;
    std::string field = "-";  // the field being read, for a fault the parser stops at
    json::parser_callback_t noteTwice = [&](int depth, json::parse_event_t event, json& parsed) {
        // Depth 1 means the names of the outermost object; equal names inside nested values are
        // not looked at.
        if (depth == 1 && event == json::parse_event_t::key) {
            field = parsed.get<std::string>();
            if (!seen.insert(field).second) faults.push_back({field, "is given twice"});
        }
        // Returning false would drop the value from the parsed document.
        return true;
    };
    // The parser takes a NUL for the end of the text and passes whatever follows it unread; the
    // saved files are refused for the same tail.
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        // find counts from 0 and the message from 1, so a NUL at the very start is told as byte 1.
        faults.push_back({"-", "holds a NUL byte at byte " + std::to_string(nul + 1) +
                                   "; a record is one JSON object and nothing after it"});
        return out;
    }
    json doc;
    try {
        doc = json::parse(text, noteTwice);
    } catch (const json::parse_error& e) {
        // Names found twice before the parser stopped stay in the list, ahead of this fault.
        faults.push_back({"-", "is not valid JSON: " + plainParseMessage(e.what())});
        return out;
    } catch (const json::out_of_range&) {
        // The one range fault of parsing, worded as the saved tables' reader words it: a number
        // past a double's range (1e400), in the field being read.
        faults.push_back({field, "holds a number out of range"});
        return out;
    }
    // A list or a bare number is valid JSON too, so it gets past the parser and has to be caught
    // here.
    if (!doc.is_object()) {
        faults.push_back({"-", "must be one JSON object of named fields"});
        return out;
    }
    // Says only that the text was an object; its fields may still be faulty.
    out.isObject = true;
    for (const auto& item : doc.items()) out.inFile.insert(item.key());
    FieldReader(doc, out, faults).readAll();
    return out;
}

}  // namespace level
