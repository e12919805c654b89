// Reading and checking level records: each broken record is refused with its file, field and
// rule; good records load with what their template fixes filled in; the answer key follows the
// letter rule in both forms.

#include "level/level_record.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "level/level_catalog.hpp"
#include "level/level_templates.hpp"
#include "level/question_fit.hpp"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using level::Catalog;
using level::Form;
using level::LevelRecord;
using level::RecordError;

// A folder of record files of its own, removed afterwards.
class TempLevels {
  public:
    // The process id keeps test runs going on side by side apart, and the counter keeps folders of
    // one run apart, so no test sees another's records. The counter is a plain int, so these
    // objects are to be made from one thread at a time.
    TempLevels() {
        static int made = 0;
        path_ = fs::temp_directory_path() /
                ("galdren-records-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
        fs::create_directories(path_);
    }
    // The error_code form of remove_all reports a failure instead of throwing; an exception
    // leaving a destructor would end the whole test run.
    ~TempLevels() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Binary mode writes the bytes as given, with NUL bytes and line ends untouched. The stream is
    // a temporary that closes at the end of the statement, so the file is complete on disk before
    // load() reads the folder.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    // Most tests take the default thread count; the test that compares thread counts passes its
    // own.
    Catalog load(std::vector<RecordError>& errors,
                 unsigned threads = engine::usableThreads()) const {
        return Catalog::load(path_.string(), errors, threads);
    }

  private:
    // Set once in the constructor and removed with all it holds in the destructor, so a load must
    // happen while the object lives.
    fs::path path_;
};

// Splits by byte into texts of one letter: "OWL" becomes ["O", "W", "L"]. It suits plain ASCII
// only, since a letter of two bytes would be torn into two broken texts; a case that needs one
// sets it in the record directly.
Json letters(const std::string& s) {
    Json a = Json::array();
    for (char c : s) a.push_back(std::string(1, c));
    return a;
}

// The key table the letter rule gives, written out as a record file holds it.
Json keyTable(const std::string& pool, const std::string& answer, int columns) {
    // One row for each tile of the pool, one column for each slot. For the pool and answer below,
    // tile 7 carries E, so its row is true in columns 1 and 4 (slots 2 and 5) and false in the
    // rest.
    Json rows = Json::array();
    for (char tile : pool) {
        Json row = Json::array();
        for (int k = 0; k < columns; ++k) {
            // The length test comes first so that answer[k] is not read past the last letter;
            // columns beyond the answer come out false. With fewer columns than letters the last
            // letters simply get no column, which the twelve-letter case below relies on.
            row.push_back(k < static_cast<int>(answer.size()) && tile == answer[k]);
        }
        rows.push_back(row);
    }
    return rows;
}

// Four lines whose first, a full screen wide, stands beside the lowest two icons.
const std::string kBesideTheIcons =
    "Emberhold smiths forge this iron cap\nto guard a soldier's head in\nbattle. What do they\n"
    "call it?";
// As wide as the narrow screens allow without breaking.
constexpr const char* kLong = "guard a soldier's head in battle, they";

// Built on the first call and shared by later ones, so the font table is measured from one object
// however many questions are checked. Callers get it as const and cannot change it for each other.
std::shared_ptr<const engine::TextMetrics> gameFonts() {
    static auto metrics = std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    return metrics;
}

// A six-letter level: E on tiles 7 and 9 (slots 2 and 5), T on tiles 2 and 11 (a spare copy for
// slot 6), the rest on one tile each.
const std::string kPool = "YTMHLAEDEFTIRO";
// Tests edit this pair by position, counting from 0. Pool index 0 is Y, a decoy, so spoiling it
// takes no letter from the answer; index 3 is the one H, and index 8 is one of just two E tiles,
// both of which the answer needs. Reordering the pool means going through those cases and the
// table of right tiles again.
const std::string kAnswer = "HELMET";

// A fresh object is returned on each call, so a test may change its copy freely. SlotX is one of
// the two rows Tmpl6 is known to have, so it must be given, while BoxSize and HintOrder repeat
// what the template would fill in. NextLevel 15 has no record in a lone folder, which is accepted
// because the win goes to the menu and 15 lies past the last level.
Json goodInline() {
    return {{"LevelNum", 14},
            {"form", "InlineKey"},
            {"template", "Tmpl6"},
            {"Letters", letters(kPool)},
            {"Answers", letters(kAnswer)},
            {"QuestWord", "Emberhold smiths forge this iron\ncap to guard a soldier's head."},
            {"SlotX", {0.25, 0.35, 0.45, 0.55, 0.65, 0.75}},
            {"BoxSize", 25},
            {"HintOrder", {2, 5, 3, 4, 1, 6}},
            {"NextScene", "menu2"},  // alone in its folder, it is the last level
            {"NextLevel", 15}};
}

// Starts from the first form so that the two differ just in what the form asks for: the
// placed-letter size of 26 instead of 25, and a table. Tmpl6 takes 11 columns although the answer
// has six letters, so columns 6 to 10 are all false.
Json goodKeyTable() {
    Json j = goodInline();
    j["form"] = "KeyTable";
    j["ButtonSizeX"] = 26;
    j["ButtonSizeY"] = 26;
    j["ButtonFont"] = 16;
    j["AnswerKey"] = keyTable(kPool, kAnswer, 11);
    return j;
}

// Loads one record file alone in its folder.
Catalog loadOne(const std::string& file, const std::string& text,
                std::vector<RecordError>& errors) {
    // The folder is removed when this function returns, so callers read the catalog after its
    // files are gone: whatever they look at has to be held in the catalog itself.
    TempLevels dir;
    dir.write(file, text);
    return dir.load(errors);
}

// Joins the messages for a failed check's output, each on a line of its own; with no errors the
// text is empty.
std::string told(const std::vector<RecordError>& errors) {
    std::string s;
    for (const auto& e : errors) s += "\n  " + e.message();
    return s;
}

// One row of the broken-record table. A constructor with defaults lets a usual case give just its
// name, change, field and rule, and leave the form, raw text and file name out.
struct Broken {
    // Parameters share the members' names: inside the parentheses of the initialisers a name means
    // the parameter, so each text and function is moved from the argument into its member.
    Broken(const char* what, std::function<void(Json&)> change, std::string field,
           std::string ruleHas, Form start = Form::InlineKey, std::string raw = {},
           std::string file = {})
        : what(what),
          change(std::move(change)),
          field(std::move(field)),
          ruleHas(std::move(ruleHas)),
          start(start),
          raw(std::move(raw)),
          file(std::move(file)) {}
    // Kept as a bare pointer, so it has to be a string literal or something else that outlives the
    // table.
    const char* what;
    std::function<void(Json&)> change;  // applied to the good record of the form `start`
    // Compared for equality, with its index where there is one, as in "Letters[3]". A fault of the
    // file as a whole goes under "-".
    std::string field;
    // Looked for as a part of the rule's text, so a case can name the telling words without
    // repeating the full message.
    std::string ruleHas;
    // Chooses the good record to change; it has no effect when `raw` is set.
    Form start;
    // Empty counts as not set, so a file of no bytes at all cannot be described through this
    // field.
    std::string raw;   // when set, the whole file text instead of a changed record
    std::string file;  // when set, the file's name instead of game14.json
};

// Each case spoils a good record, loads it alone and asks for two things: nothing reaches the
// catalog, and the fault is told under the right file, field and rule.
TEST(LevelRecord, EachBrokenRecordIsRefusedWithItsFieldAndRule) {
    // Leaves the record as it is, for cases whose fault lies in the raw text or the file's name.
    auto none = [](Json&) {};
    // Nine slots on one row, a template with two hint orders.
    auto nineFlat = [](Json& j) {
        j["template"] = "Tmpl9Flat";
        j["Letters"] = letters("ABCDEFGHIJKLMN");
        j["Answers"] = letters("ABCDEFGHI");
        j.erase("SlotX");
        j.erase("HintOrder");
    };
    // Raw texts carry faults a Json value cannot hold. The NUL case gives its length of 8 because
    // a plain literal would end at the NUL. The oversized case pads a good record with spaces,
    // which JSON allows after the object, so its size is the fault. The repeated field is inserted
    // at index 1, just behind the opening brace, since a Json object keeps one value for each key.
    const std::vector<Broken> cases = {
        {"text that is not JSON", none, "-", "not valid JSON", Form::InlineKey,
         R"({"LevelNum": 14,)"},
        {"JSON that is not an object", none, "-", "one JSON object", Form::InlineKey, "[1, 2]"},
        {"a NUL and bytes after the object", none, "-", "NUL byte", Form::InlineKey,
         goodInline().dump() + std::string("\0{\"x\":1}", 8)},
        {"a file larger than a record may be", none, "-",
         "is larger than " + std::to_string(level::kLargestRecordFile) + " bytes", Form::InlineKey,
         goodInline().dump() + std::string(level::kLargestRecordFile, ' ')},
        {"a level number past a double's range", none, "LevelNum", "holds a number out of range",
         Form::InlineKey,
         [] {
             // A double cannot hold 1e400, so the number has to be put in as text. dump() without
             // an argument writes no spaces, which makes "LevelNum":14 exactly 13 characters: ten
             // for the quoted name, one for the colon and two for the number. The position is
             // searched for because the keys come out in sorted order, not in the order they were
             // given.
             std::string text = goodInline().dump();
             return text.replace(text.find("\"LevelNum\":14"), 13, "\"LevelNum\":1e400");
         }()},
        {"a slot position past a double's range", none, "SlotX", "holds a number out of range",
         Form::InlineKey, R"({"LevelNum": 14, "SlotX": [0.25, -1e400]})"},
        {"a record that is a number past a double's range", none, "-",
         "holds a number out of range", Form::InlineKey, "1e400"},
        {"a field given twice", none, "NextLevel", "given twice", Form::InlineKey,
         goodInline().dump().insert(1, R"("NextLevel": 99, )")},
        {"an unknown field", [](Json& j) { j["Colour"] = "red"; }, "Colour",
         "not a field of a level record"},
        {"a missing field", [](Json& j) { j.erase("QuestWord"); }, "QuestWord", "is missing"},
        {"a level number as text", [](Json& j) { j["LevelNum"] = "14"; }, "LevelNum",
         "whole number"},
        {"level number 0", [](Json& j) { j["LevelNum"] = 0; }, "LevelNum", "of 1 or more",
         Form::InlineKey, "", "game0.json"},
        {"a file named after another level", none, "LevelNum", "must be named game14.json",
         Form::InlineKey, "", "game15.json"},
        {"13 letters in the pool", [](Json& j) { j["Letters"] = letters("YTMHLAEDEFTIR"); },
         "Letters", "exactly 14"},
        {"a lower-case tile", [](Json& j) { j["Letters"][3] = "h"; }, "Letters[3]",
         "one upper-case letter"},
        {"two letters on one tile", [](Json& j) { j["Letters"][3] = "HH"; }, "Letters[3]",
         "one upper-case letter"},
        {"a tile that is not text", [](Json& j) { j["Letters"][0] = 7; }, "Letters[0]",
         "one upper-case letter"},
        {"a two-letter answer", [](Json& j) { j["Answers"] = letters("HE"); }, "Answers",
         "3 to 13 letters"},
        {"a fourteen-letter answer", [](Json& j) { j["Answers"] = letters("HELMETHELMETHE"); },
         "Answers", "3 to 13 letters"},
        {"a slot letter that is not A to Z", [](Json& j) { j["Answers"][1] = "\u00c9"; },
         "Answers[1]", "one upper-case letter"},
        {"an answer longer than its template's", [](Json& j) { j["template"] = "Tmpl5"; },
         "Answers", "the template Tmpl5 takes 5"},
        {"an answer letter on too few tiles", [](Json& j) { j["Letters"][8] = "Q"; }, "Letters",
         "uses 'E' 2 times but it stands on 1 tile"},
        {"an answer letter on no tile", [](Json& j) { j["Letters"][3] = "Q"; }, "Letters",
         "uses 'H' once but it stands on 0 tiles"},
        {"a question of one line", [](Json& j) { j["QuestWord"] = "What caps a head?"; },
         "QuestWord", "has 1 line; a question has 2 to 6"},
        {"a question of seven lines", [](Json& j) { j["QuestWord"] = "a\nb\nc\nd\ne\nf\ng"; },
         "QuestWord", "has 7 lines"},
        {"a question line of 37 characters",
         [](Json& j) { j["QuestWord"] = "Short line\n" + std::string(37, 'x'); }, "QuestWord",
         "line 2 has 37 characters; a line has at most 36"},
        {"a blank question line",
         [](Json& j) { j["QuestWord"] = "Emberhold smiths forge this\n \niron cap. What is it?"; },
         "QuestWord", "line 2 is blank"},
        {"a long first line of four beside the icons",
         [](Json& j) { j["QuestWord"] = kBesideTheIcons; }, "QuestWord",
         "line 1 as drawn (\"Emberhold smiths forge this iron cap\") runs into the social icon"},
        {"a hint order that repeats a slot", [](Json& j) { j["HintOrder"] = {2, 5, 3, 4, 1, 1}; },
         "HintOrder", "every slot from 1 to 6 once"},
        {"a hint order too short",
         [](Json& j) {
             // Slot 6 is left out. The case before has six entries but names slot 1 twice; both
             // fail the same rule, which asks for each slot once rather than for a count alone.
             j["HintOrder"] = {2, 5, 3, 4, 1};
         },
         "HintOrder", "every slot from 1 to 6 once"},
        {"a hint order that is not the template's",
         [](Json& j) { j["HintOrder"] = {1, 2, 3, 4, 5, 6}; }, "HintOrder",
         "not an order of the template Tmpl6"},
        {"a slot number that is not a number", [](Json& j) { j["HintOrder"][0] = "2"; },
         "HintOrder[0]", "slot number"},
        {"a slot row of five",
         [](Json& j) {
             // This is Tmpl5's own row, in order and on the screen, so its length is what clashes
             // with the six-letter answer.
             j["SlotX"] = {0.3, 0.4, 0.5, 0.6, 0.7};
         },
         "SlotX", "has 5 positions; the answer has 6 slots"},
        {"a slot row out of order", [](Json& j) { j["SlotX"][2] = 0.3; }, "SlotX[2]",
         "left to right"},
        {"a slot off the screen", [](Json& j) { j["SlotX"][5] = 1.2; }, "SlotX[5]",
         "above 0 and below 1"},
        {"a slot row that is not the template's", [](Json& j) { j["SlotX"][5] = 0.8; }, "SlotX",
         "not a row of the template Tmpl6"},
        {"no slot row where the template has two", [](Json& j) { j.erase("SlotX"); }, "SlotX",
         "several rows"},
        {"no hint order where the template has two", nineFlat, "HintOrder", "several hint orders"},
        {"a box size the template does not use", [](Json& j) { j["BoxSize"] = 20; }, "BoxSize",
         "must be 25"},
        {"a placed-letter size of the other form", [](Json& j) { j["ButtonSizeX"] = 26; },
         "ButtonSizeX", "must be 25, the size of the first form of Tmpl6"},
        {"a next scene that is no scene", [](Json& j) { j["NextScene"] = "level15"; }, "NextScene",
         "\"game\" followed by a level number"},
        {"a next scene with a leading zero", [](Json& j) { j["NextScene"] = "game015"; },
         "NextScene", "\"game\" followed by a level number"},
        {"a next level that is not whole", [](Json& j) { j["NextLevel"] = 15.5; }, "NextLevel",
         "whole number"},
        {"an unknown template", [](Json& j) { j["template"] = "Tmpl14"; }, "template",
         "\"Tmpl14\" is not a template"},
        {"an unknown form", [](Json& j) { j["form"] = "Inline"; }, "form",
         "\"InlineKey\" or \"KeyTable\""},
        {"a video alert that is not text", [](Json& j) { j["VideoAlert"] = 1; }, "VideoAlert",
         "text"},
        {"a purchase flag without a name", [](Json& j) { j["BuyitFlag"] = ""; }, "BuyitFlag",
         "must be a text that is not empty"},
        {"a key table on the first form", [](Json& j) { j["form"] = "InlineKey"; }, "AnswerKey",
         "key-table form only", Form::KeyTable},
        {"a key-table record without its table", [](Json& j) { j.erase("AnswerKey"); }, "AnswerKey",
         "is missing", Form::KeyTable},
        {"a key table on a template without one",
         [](Json& j) {
             // The other fields are refitted to eight letters, so the form is what stands out:
             // three E tiles for the three E's of the answer, the row Tmpl8 has, and no hint
             // order, since the fixture's covers six slots.
             j["template"] = "Tmpl8";
             j["Answers"] = letters("HELMETED");
             j["Letters"] = letters("HELMETEDABCFGI");
             j["SlotX"] = {0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85};
             j.erase("HintOrder");
             j["AnswerKey"] = keyTable("HELMETEDABCFGI", "HELMETED", 11);
         },
         "form", "the template Tmpl8 has no key-table form", Form::KeyTable},
        {"a key table of 13 rows", [](Json& j) { j["AnswerKey"].erase(13); }, "AnswerKey",
         "14 rows", Form::KeyTable},
        {"a key row of six columns",
         [](Json& j) { j["AnswerKey"][3] = {true, false, false, false, false, false}; },
         "AnswerKey[3]", "has 6 cells; a key table of Tmpl6 has 11", Form::KeyTable},
        {"a key cell that is not a boolean", [](Json& j) { j["AnswerKey"][2][5] = 0; },
         "AnswerKey[2][5]", "true or false", Form::KeyTable},
        {"a decoy marked right", [](Json& j) { j["AnswerKey"][0][0] = true; }, "AnswerKey[0][0]",
         "must be false: tile 1 carries 'Y' and slot 1 holds 'H'", Form::KeyTable},
        {"one of two like tiles marked wrong", [](Json& j) { j["AnswerKey"][8][1] = false; },
         "AnswerKey[8][1]", "must be true: tile 9 carries 'E' and slot 2 holds 'E'",
         Form::KeyTable},
        {"the twelve-letter key table with eleven columns",
         [](Json& j) {
             // Tmpl12 needs twelve columns where the other templates with a key table have eleven.
             // Built with 11, the table lacks the column of the last letter, L. The sizes and hint
             // order are erased because the fixture holds those of Tmpl6; left in, they would add
             // faults or warnings unrelated to the columns.
             j["template"] = "Tmpl12";
             j["Letters"] = letters("ABCDEFGHIJKLMN");
             j["Answers"] = letters("ABCDEFGHIJKL");
             j["SlotX"] = {0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.57, 0.64, 0.71, 0.78, 0.85, 0.92};
             j.erase("HintOrder");
             j.erase("BoxSize");
             for (const char* f : {"ButtonSizeX", "ButtonSizeY", "ButtonFont"}) j.erase(f);
             j["AnswerKey"] = keyTable("ABCDEFGHIJKLMN", "ABCDEFGHIJKL", 11);
         },
         "AnswerKey[0]", "has 11 cells; a key table of Tmpl12 has 12", Form::KeyTable},
    };
    // Each case gets a folder of its own through loadOne, so one broken file cannot affect the
    // outcome of another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.raw;
        // Raw text wins over a changed record; otherwise the case's change is applied to a new
        // copy of the good record for its form.
        if (text.empty()) {
            Json j = c.start == Form::KeyTable ? goodKeyTable() : goodInline();
            c.change(j);
            text = j.dump(2);
        }
        // Both fixtures carry level 14 and a file must be named after its level, so a case giving
        // another name is testing that rule or has changed the number to match.
        const std::string file = c.file.empty() ? "game14.json" : c.file;
        std::vector<RecordError> errors;
        Catalog catalog = loadOne(file, text, errors);
        // One wrong field is enough to keep the whole record out.
        EXPECT_EQ(catalog.size(), 0u);
        // One matching error is enough. A single change can break several rules, and the short raw
        // texts lack most fields, so further errors are allowed and are printed on failure.
        bool found = false;
        for (const auto& e : errors) {
            found |=
                e.file == file && e.field == c.field && e.rule.find(c.ruleHas) != std::string::npos;
        }
        EXPECT_TRUE(found) << "wanted " << file << ": " << c.field << ": ..." << c.ruleHas
                           << "...; got" << told(errors);
    }
}

// Puts one good file, one file with two faults and one unreadable file side by side, to show that
// a fault stops neither the checks on the rest of its record nor the loading of the other files.
TEST(LevelRecord, EveryFaultOfEveryFileIsToldAndOnlyGoodRecordsLoad) {
    TempLevels dir;
    dir.write("game14.json", goodInline().dump());
    Json twoFaults = goodInline();
    // The number is changed to agree with the file name, which leaves just the two faults planted
    // below. NextLevel stays 15, now the record's own level, yet the expected set holds no fault
    // for that: in this folder the record is judged on its own faults alone.
    twoFaults["LevelNum"] = 15;
    // Y is not in the answer, so spoiling this tile does not also leave the answer short of a
    // letter.
    twoFaults["Letters"][0] = "y";
    // Close to "menu2" but neither that scene nor "game" with a number.
    twoFaults["NextScene"] = "menu";
    dir.write("game15.json", twoFaults.dump());
    dir.write("game16.json", "{");
    dir.write("notes.txt", "not a record");  // only .json files are records

    std::vector<RecordError> errors;
    Catalog catalog = dir.load(errors);

    ASSERT_EQ(catalog.size(), 1u);
    EXPECT_NE(catalog.find(14), nullptr);
    std::set<std::string> got;
    // Comparing the whole set means that an extra fault fails the test as surely as a missing one;
    // the order in which they are told is left to the test after this.
    for (const auto& e : errors) got.insert(e.file + ": " + e.field);
    EXPECT_EQ(got, (std::set<std::string>{"game15.json: Letters[0]", "game15.json: NextScene",
                                          "game16.json: -"}))
        << told(errors);
}

// A folder large enough to be shared out tells its faults in the files' order and loads every
// good record once, in the same order, however many threads check it.
TEST(LevelRecord, AManyRecordFolderLoadsTheSameOnOneThreadOrMany) {
    // Builds a chain of 120 levels with three broken files and loads it with 1, 2 and 7 threads;
    // the results are flattened to texts and compared with those of the single thread.
    TempLevels dir;
    constexpr int kLevels = 120;  // enough files for seven threads
    for (int n = 1; n <= kLevels; ++n) {
        Json r = goodInline();
        r["LevelNum"] = n;
        // Levels 1 to 119 each open the next one; level 120 returns to the menu and stores 121,
        // which lies past the last level and is therefore accepted.
        r["NextScene"] = n == kLevels ? "menu2" : "game" + std::to_string(n + 1);
        r["NextLevel"] = n + 1;
        // Files 7, 41 and 66 are broken in three ways: a bad tile, a size of the wrong type and
        // text that does not parse. They lie far apart, so that they are likely to fall to
        // different threads. Level 90 is sound but has its own question, so a record given
        // another's text would show.
        if (n == 7) r["Letters"][0] = "y";
        if (n == 41) r["BoxSize"] = "big";
        if (n == 90) r["QuestWord"] = "Which bird\nsings at dusk?";
        dir.write("game" + std::to_string(n) + ".json", n == 66 ? "{" : r.dump());
    }
    // Filled in the first round, with one thread, and the measure for the rounds after it.
    std::vector<std::string> first;
    for (unsigned threads : {1u, 2u, 7u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<RecordError> errors;
        Catalog catalog = dir.load(errors, threads);
        // 120 files less the three broken ones leave 117 records.
        EXPECT_EQ(catalog.size(), static_cast<size_t>(kLevels - 3));
        std::vector<std::string> files;
        for (const auto& e : errors) {
            // Neighbouring errors of one file are folded into one name, so a file with several
            // faults still counts once in the order.
            if (files.empty() || files.back() != e.file) files.push_back(e.file);
        }
        // The records before the broken ones lead to them, which is told after the file faults.
        ASSERT_GE(files.size(), 3u) << told(errors);
        // The order is by level number. Sorted as text, game7.json would come after game41.json
        // and game66.json. The size check above is an ASSERT because begin() + 3 must not run past
        // the end.
        EXPECT_EQ(std::vector<std::string>(files.begin(), files.begin() + 3),
                  (std::vector<std::string>{"game7.json", "game41.json", "game66.json"}))
            << told(errors);
        // Errors, warnings and records go into one list in the order they are given, so a change
        // of order shows as clearly as a change of content.
        std::vector<std::string> outcome;
        for (const auto& e : errors) outcome.push_back("error " + e.message());
        for (const auto& w : catalog.warnings()) outcome.push_back("warning " + w.message());
        for (const auto& r : catalog.records()) {
            outcome.push_back(std::to_string(r.LevelNum) + " " + r.QuestWord + " " + r.Answers +
                              " " + r.NextScene + " " + std::to_string(r.NextLevel));
        }
        // Holds just in the first round, where the comparison below is met by itself; the list
        // cannot be empty by then, as at least three errors have been asserted.
        if (first.empty()) first = outcome;
        EXPECT_EQ(outcome, first);
    }
}

// One record of a folder: where its win leads.
struct Link {
    // Gives both the record's LevelNum and its file name, so the levels within one folder must
    // differ or a later file would overwrite an earlier one.
    int level;
    // Goes into NextScene: the scene a win opens.
    std::string next;
    // Goes into NextLevel: the level a win stores, from which Play starts. It is kept apart from
    // the scene because the two can lead to different places.
    int nextLevel;
    bool broken = false;  // the file has a fault of its own
};
// A small folder described by its links alone, with the exact messages expected from loading it.
struct ChainCase {
    const char* what;
    std::vector<Link> folder;
    // Full messages are compared here, not parts of them, so a change of wording in the chain
    // checks has to be carried over to these tables.
    std::set<std::string> faults;  // "file: field: rule"
};

// Loads each folder and compares every fault told; a record at fault is left out with the others.
void expectChainFaults(const std::vector<ChainCase>& cases) {
    // The records share all other content with the good first-form record, so a fault told comes
    // from the links or from the tile spoiled on purpose.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempLevels dir;
        for (const auto& link : c.folder) {
            Json j = goodInline();
            j["LevelNum"] = link.level;
            j["NextScene"] = link.next;
            j["NextLevel"] = link.nextLevel;
            // Gives a broken link the same one-tile fault as other tests here, which shows in the
            // results as Letters[0].
            if (link.broken) j["Letters"][0] = "y";
            dir.write("game" + std::to_string(link.level) + ".json", j.dump());
        }
        std::vector<RecordError> errors;
        Catalog catalog = dir.load(errors);
        std::set<std::string> got;
        for (const auto& e : errors) got.insert(e.message());
        EXPECT_EQ(got, c.faults);
        // Two faults in one file cost one record, so files are counted and not errors. In the loop
        // of three below, both faults belong to game15.json and three of the four records still
        // load.
        std::set<std::string> faultyFiles;
        for (const auto& e : errors) faultyFiles.insert(e.file);
        EXPECT_EQ(catalog.size(), c.folder.size() - faultyFiles.size());
    }
}

// Each record of a folder leads on to a scene and stores a level; both must be records there.
TEST(LevelRecord, WhereARecordLeadsMustBeARecordOfTheFolder) {
    using Case = ChainCase;
    const std::string noRecord = "names no level record: there is no ";
    // A stored level without a record passes in one case: the win goes to the menu and the number
    // lies past the last level, as 16 does after 15. Level 3 fails there because it is not past
    // 15, and 99 fails in the case before because that win opens a game scene. The jump from 14 to
    // 100 passes, as numbers need not follow one another.
    const std::vector<Case> cases = {
        {"a chain that ends at the menu", {{14, "game15", 15}, {15, "menu2", 16}}, {}},
        {"a jump over numbers that have no record",
         {{14, "game100", 100}, {100, "menu2", 101}},
         {}},
        {"a scene and a level with no record",
         {{14, "game16", 16}, {15, "menu2", 16}},
         {"game14.json: NextScene: \"game16\" " + noRecord + "game16.json",
          "game14.json: NextLevel: 16 " + noRecord + "game16.json"}},
        {"a stored level with no record",
         {{14, "game15", 99}, {15, "menu2", 16}},
         {"game14.json: NextLevel: 99 " + noRecord + "game99.json"}},
        {"back to the menu, storing a level inside the chain that has no record",
         {{14, "game15", 15}, {15, "menu2", 3}},
         {"game15.json: NextLevel: 3 " + noRecord +
          "game3.json; past the last level (15) it would say every level is solved"}},
        {"a next record with a fault of its own is not told twice",
         {{14, "game15", 15}, {15, "menu2", 16, true}},
         {"game15.json: Letters[0]: must be one upper-case letter, A to Z"}},
    };
    expectChainFaults(cases);
}

// A chain that comes round again must pass every level on the way, by the scene a win opens and
// by the level it stores alike; a loop through fewer keeps the player in it for ever.
TEST(LevelRecord, AChainComesRoundAgainOnlyThroughEveryLevel) {
    const std::string everyLevel = "; a chain may come round again only through every level";
    // Scene links and stored levels are followed separately, and the fault goes to the record
    // whose link closes the loop. In 13, 14, 15 and back to 13 with 16 left out, that is
    // game15.json, told once for each field. In the last case the scene returns to the menu, so
    // just the stored level is at fault: Play starts 14, then 15, then 14 again, and 16 is never
    // reached.
    const std::vector<ChainCase> cases = {
        {"the last level opening the first", {{14, "game15", 15}, {15, "game14", 14}}, {}},
        {"the last level back to the menu, storing the first",
         {{14, "game15", 15}, {15, "menu2", 14}},
         {}},
        {"a level opening itself",
         {{14, "game14", 15}, {15, "menu2", 16}},
         {"game14.json: NextScene: \"game14\" is this record's own scene: its win would open "
          "the same level again, for ever"}},
        {"a level storing itself",
         {{14, "menu2", 14}, {15, "menu2", 16}},
         {"game14.json: NextLevel: 14 is this record's own level: its win would store the same "
          "level again, and Play would start it again, for ever"}},
        {"a loop of three that the fourth level never joins",
         {{13, "game14", 14}, {14, "game15", 15}, {15, "game13", 13}, {16, "menu2", 17}},
         {"game15.json: NextScene: \"game13\" leads back into a loop of 3 levels (game13, "
          "game14, game15) that never reaches the menu or the other 1 level" +
              everyLevel,
          "game15.json: NextLevel: 13 leads back into a loop of 3 levels (game13, game14, "
          "game15) that never reaches the menu or the other 1 level" +
              everyLevel}},
        {"the first level leading into a loop of the two after it",
         {{13, "game14", 14}, {14, "game15", 15}, {15, "game14", 14}},
         {"game15.json: NextScene: \"game14\" leads back into a loop of 2 levels (game14, "
          "game15) that never reaches the menu or the other 1 level" +
              everyLevel,
          "game15.json: NextLevel: 14 leads back into a loop of 2 levels (game14, game15) that "
          "never reaches the menu or the other 1 level" +
              everyLevel}},
        {"back to the menu, with Play starting a loop that skips a level",
         {{14, "game15", 15}, {15, "menu2", 14}, {16, "menu2", 17}},
         {"game15.json: NextLevel: 14 leads back into a loop of 2 levels (game14, game15) that "
          "never reaches the menu or the other 1 level" +
          everyLevel}},
    };
    expectChainFaults(cases);
}

// A folder that does not exist and one that holds nothing are told apart by their rules, and each
// gives exactly one error.
TEST(LevelRecord, AMissingOrEmptyFolderIsAFault) {
    std::vector<RecordError> errors;
    Catalog::load("/nonexistent/levels", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rule, "the levels folder is missing");

    TempLevels empty;
    // The same list serves both loads, so it is emptied to make the count below speak for the
    // second load alone.
    errors.clear();
    empty.load(errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rule, "holds no level records");
}

// Erases what Tmpl6 can supply and expects the loaded record to hold it anyway. SlotX has to stay,
// because this template has two rows and the loader could not tell which was meant.
TEST(LevelRecord, AFirstFormRecordTakesWhatItLeavesOutFromItsTemplate) {
    Json j = goodInline();
    j.erase("BoxSize");
    j.erase("HintOrder");
    std::vector<RecordError> errors;
    Catalog catalog = loadOne("game14.json", j.dump(), errors);
    ASSERT_TRUE(errors.empty()) << told(errors);
    // The reference points into the catalog, so the catalog must outlive it. The ASSERT before it
    // ends the test with the errors listed, where at(0) on an empty list would throw.
    const LevelRecord& r = catalog.records().at(0);

    EXPECT_EQ(r.LevelNum, 14);
    EXPECT_EQ(r.form, Form::InlineKey);
    ASSERT_NE(r.tmpl, nullptr);
    EXPECT_EQ(r.tmpl->name, "Tmpl6");
    EXPECT_EQ(std::string(r.Letters.begin(), r.Letters.end()), kPool);
    EXPECT_EQ(r.Answers, kAnswer);
    EXPECT_EQ(r.N(), 6);
    EXPECT_EQ(r.BoxSize, 25);
    // Taken from the template, whose one order this is; the record no longer names any.
    EXPECT_EQ(r.HintOrder, (std::vector<int>{2, 5, 3, 4, 1, 6}));
    EXPECT_EQ(r.SlotX, (std::vector<double>{0.25, 0.35, 0.45, 0.55, 0.65, 0.75}));
    // A first-form record gives no placed-letter size at all, so 25, 25 and 16 show the template's
    // first-form size being filled in, and not the 26 of its key-table form.
    EXPECT_EQ(r.ButtonSizeX, 25);
    EXPECT_EQ(r.ButtonSizeY, 25);
    EXPECT_EQ(r.ButtonFont, 16);
    EXPECT_EQ(r.NextScene, "menu2");
    EXPECT_EQ(r.NextLevel, 15);
    EXPECT_EQ(r.VideoAlert, "Please check your connection to watch the video");
    // The file has no table in this form, yet the loaded record holds one row for each of the 14
    // tiles, so both forms can be read in the same way.
    EXPECT_EQ(r.AnswerKey.size(), 14u);
}

TEST(LevelRecord, AKeyTableRecordTakesTheKeyTableSizeOfItsTemplate) {
    Json j = goodKeyTable();
    // Without these fields the record shows which of the template's two sizes is chosen: 26 is the
    // key-table size, where the first form would give 25.
    for (const char* f : {"ButtonSizeX", "ButtonSizeY", "ButtonFont", "BoxSize", "HintOrder"}) {
        j.erase(f);
    }
    // Replaces the standard text that the test before sees when this field is left out.
    j["VideoAlert"] = "No video for now";
    std::vector<RecordError> errors;
    Catalog catalog = loadOne("game14.json", j.dump(), errors);
    ASSERT_TRUE(errors.empty()) << told(errors);
    const LevelRecord& r = catalog.records().at(0);

    EXPECT_EQ(r.form, Form::KeyTable);
    EXPECT_EQ(r.BoxSize, 25);
    EXPECT_EQ(r.ButtonSizeX, 26);
    EXPECT_EQ(r.ButtonSizeY, 26);
    EXPECT_EQ(r.ButtonFont, 16);
    EXPECT_EQ(r.HintOrder, (std::vector<int>{2, 5, 3, 4, 1, 6}));
    EXPECT_EQ(r.VideoAlert, "No video for now");
    ASSERT_EQ(r.AnswerKey.size(), 14u);
    // The width is the template's 11 columns, not the six letters of the answer.
    EXPECT_EQ(r.AnswerKey[0].size(), 11u);
}

// Tmpl3 has one row and one order, so leaving both out is not ambiguous, in contrast to the
// refused cases where the template has two.
TEST(LevelRecord, ARowOrOrderTheTemplateHasOnlyOneOfMayBeLeftOut) {
    Json j = goodInline();
    // The level, the file name game138.json and the next level move together, since a file must
    // carry its level's number and a record may not store its own level.
    j["LevelNum"] = 138;
    j["NextLevel"] = 139;
    j["template"] = "Tmpl3";
    j["Answers"] = letters("OWL");
    j["Letters"] = letters("KVYRCHMOTNLDEW");
    j.erase("SlotX");
    j.erase("HintOrder");
    std::vector<RecordError> errors;
    Catalog catalog = loadOne("game138.json", j.dump(), errors);
    ASSERT_TRUE(errors.empty()) << told(errors);
    const LevelRecord& r = catalog.records().at(0);
    // Exact comparison of doubles works here because the same decimal literals give the same
    // values and nothing is computed from them.
    EXPECT_EQ(r.SlotX, (std::vector<double>{0.4, 0.5, 0.6}));
    EXPECT_EQ(r.HintOrder, (std::vector<int>{3, 2, 1}));
}

TEST(LevelRecord, AQuestionLineCountsCharactersNotBytes) {
    // The first line sits exactly at the limit of 36 characters. Counted in bytes it would be 38
    // and refused, so loading without errors shows which count is used.
    Json j = goodInline();
    // 36 characters, 38 bytes: two of them are written in two bytes each.
    j["QuestWord"] = "Which \u00e9lan of the Ossen sm\u00edths makes\nthis cap?";
    std::vector<RecordError> errors;
    loadOne("game14.json", j.dump(), errors);
    EXPECT_TRUE(errors.empty()) << told(errors);
}

// The question is measured as the screen lays it out: centred at 200 units below the top of the
// visible area, lines 16.3 units apart, between icons whose row runs from 80 to 170 units down at
// both edges. In four lines the first stands beside the lowest icons; in six, the first two do.
TEST(QuestionFit, ALineBesideTheIconsMustBeShortWhereverItIsDrawn) {
    struct Case {
        const char* what;
        std::string question;
        // Each clash as "line N: icon", in the order told.
        std::vector<std::string> clashes;
        // Searched for as a part of the first message, so a case may give the full list of screens
        // or just its beginning. It stays empty when no clash is expected.
        std::string screensHave;  // the screens named in the first clash
        // In a wider window the icon's x shows the shift: at 2 : 3 a height of 512 gives a width
        // of 341.3, and half of the extra 21.3 is 10.7, which moves the right-hand icon from 280
        // to 320 to 269.3 to 309.3.
        std::string iconAt;       // the icon's box in the first clash
    };
    const std::string kSocialIcon = "the icon x 0.0 to 40.0, y 130.0 to 170.0";
    const std::string kLongFirst = "Emberhold smiths forge this iron cap";
    // Four lines of 16.3 make a block 65.2 high which, centred at 200, starts at 167.4, just above
    // the icons' lower edge at 170. Three lines start at 175.55 and two at 183.7, both clear. Six
    // lines start at 151.1, and their second line again at 167.4. So the number of lines as drawn,
    // breaks included, decides which of them must be short.
    const std::vector<Case> cases = {
        {"a long first line of four",
         kBesideTheIcons,
         {"line 1: the social icon", "line 1: the coin-store icon"},
         "on PadDevice (360.0 x 480.0), TallPhoneDevice (320.0 x 568.0), PhoneDevice (320.0 x "
         "480.0), TallDevice (320.0 x 570.0), OtherDevice (320.0 x 512.0), the widest window of "
         "OtherDevice (320.0 x 512.0), the widest window of TallDevice (320.0 x 570.0): ",
         kSocialIcon},
        {"the same words with a short first line",
         "Emberhold smiths\nforge this iron cap to guard a\nsoldier's head in battle. What "
         "do\nthey call it?",
         {},
         "",
         ""},
        {"two lines, however long, stand below the icons",
         "Emberhold smiths forge this iron cap to\nguard a soldier's head. What is it?",
         {},
         "",
         ""},
        {"the second of six lines, long",
         "Emberhold\n" + std::string(kLong) + "\nc\nd\ne\nf?",
         {"line 2: the social icon", "line 2: the coin-store icon"},
         "on PadDevice",
         kSocialIcon},
        {"a first line that the wider pad screen leaves room for",
         "Emberhold smiths forge this cap\nto guard a soldier's head in\nbattle. What do "
         "they\ncall it?",
         {"line 1: the social icon", "line 1: the coin-store icon"},
         "on TallPhoneDevice (320.0 x 568.0), PhoneDevice",
         kSocialIcon},
        // Too wide for 320 units, the last line breaks there, and the fourth line it makes pushes
        // the first up beside the icons; the pad screen draws it whole and all three in the clear.
        {"a last line too wide for the narrow screens",
         "Emberhold smiths forge this cap\nto guard\nthe head of a soldier who marches to war?",
         {"line 1: the social icon", "line 1: the coin-store icon"},
         "on TallPhoneDevice (320.0 x 568.0), PhoneDevice",
         kSocialIcon},
        // A window wider than a phone's content area brings the right-hand icons in: the default
        // window (2 : 3) by 10.7 units, a window of the tall class by up to 5.7, a window of the
        // tall phone by 29.3.
        {"a first line clear on every phone but not in the default window",
         "What do the Emberfolk make\nof powder and iron\ndust on Starfall Eve?\nWhat?",
         {"line 1: the coin-store icon"},
         "on the widest window of OtherDevice (320.0 x 512.0), the widest window of TallDevice "
         "(320.0 x 570.0), the widest window of TallPhoneDevice (320.0 x 568.0): ",
         "the icon x 269.3 to 309.3, y 130.0 to 170.0"},
        {"a first line only the tall phone's window meets",
         "Emberhold smiths forge\nthis iron cap to guard a soldier's\nhead in battle. What do "
         "they\ncall it?",
         {"line 1: the coin-store icon"},
         "on the widest window of TallPhoneDevice (320.0 x 568.0): ",
         "the icon x 250.7 to 290.7, y 130.0 to 170.0"},
        // On Android the social icon rises twice as fast as the question as the screen grows
        // taller: sooner or later it meets a wide line however high that stands.
        {"a wide line high above the icons, on Android",
         kLongFirst +
             [] {
                 // Seventeen short lines under the long one make eighteen, 293.4 high in all, so
                 // the long line starts 53.3 below the top and ends above the icons' row at 80. A
                 // record could not hold so many lines; questionClashes is called directly and
                 // looks at the layout alone.
                 std::string rest;
                 for (int i = 0; i < 17; ++i) rest += "\nand";
                 return rest;
             }(),
         {"line 1: the social icon"},
         "on PadDevice (360.0 x 480.0) on Android, TallPhoneDevice (320.0 x 568.0) on Android",
         "the icon x 0.0 to 40.0, y 53.3 to 125.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each text returned describes one line meeting one icon, followed by the screens where
        // that happens and the icon's box.
        const auto told = level::questionClashes(c.question, gameFonts());
        std::vector<std::string> got;
        for (const auto& clash : told) {
            auto as = clash.find(" as drawn"), into = clash.find("runs into "),
                 on = clash.find(" on ", into);
            ASSERT_NE(into, std::string::npos) << clash;
            // The 10 is the length of "runs into ". The ASSERT above comes first because without
            // that phrase these positions would mean nothing.
            got.push_back(clash.substr(0, as) + ": " + clash.substr(into + 10, on - into - 10));
        }
        EXPECT_EQ(got, c.clashes);
        // With no clash there is no first message to look into, and the comparison above has
        // already settled the case.
        if (!told.empty()) {
            EXPECT_NE(told[0].find(c.screensHave), std::string::npos) << told[0];
            EXPECT_NE(told[0].find(c.iconAt), std::string::npos) << told[0];
        }
    }
}

// Tiles right at each slot of the fixture: E on tiles 7 and 9 stands at slots 2 and 5; T on tiles
// 2 and 11 (one a spare copy) at slot 6.
const std::vector<std::set<int>> kRightBySlot = {{4}, {7, 9}, {5}, {3}, {7, 9}, {2, 11}};

// The same expected table serves both forms: a record that leaves the key to the letter rule and
// one that spells it out have to give the same answers.
TEST(LevelRecord, RightFollowsTheLetterRuleInBothForms) {
    for (Form form : {Form::InlineKey, Form::KeyTable}) {
        SCOPED_TRACE(form == Form::InlineKey ? "InlineKey" : "KeyTable");
        Json j = form == Form::InlineKey ? goodInline() : goodKeyTable();
        std::vector<RecordError> errors;
        Catalog catalog = loadOne("game14.json", j.dump(), errors);
        ASSERT_TRUE(errors.empty()) << told(errors);
        const LevelRecord& r = catalog.records().at(0);
        // Tiles and slots are counted from 1, the table of right tiles from 0, hence k - 1. All 84
        // pairs are tried, so a tile wrongly accepted is found as well as one wrongly refused.
        for (int k = 1; k <= 6; ++k) {
            for (int t = 1; t <= 14; ++t) {
                EXPECT_EQ(r.right(t, k), kRightBySlot[k - 1].count(t) == 1)
                    << "tile " << t << ", slot " << k;
            }
        }
        // One step outside on each side: tile 0 and tile 15 of 14, slot 0 and slot 7 of 6, and
        // both below zero. Slot 7 matters most, because the key table of the second form has a
        // column there although the answer has no letter.
        const std::initializer_list<std::pair<int, int>> outside = {
            {0, 1}, {15, 1}, {4, 0}, {2, 7}, {-1, -1}};
        for (auto [t, k] : outside) {
            EXPECT_FALSE(r.right(t, k)) << "tile " << t << ", slot " << k;
        }
    }
}

// The record is filled by hand and not loaded, so right() has to keep its bounds without any check
// having been made on the table.
TEST(LevelRecord, RightNeverReadsAKeyCellPastTheAnswer) {
    LevelRecord r;
    r.Answers = "ABC";
    // All cells are true, so a false answer can come from the length of the answer alone: slot 3
    // is the last of "ABC", and slots 4 and 11 have cells that must not count.
    r.AnswerKey.assign(14, std::vector<bool>(11, true));
    EXPECT_TRUE(r.right(1, 3));
    EXPECT_FALSE(r.right(1, 4));
    EXPECT_FALSE(r.right(14, 11));

    // Slot 2 is within the answer but its column is missing, and tile 3 has no row at all.
    r.AnswerKey.assign(2, std::vector<bool>(1, true));  // a short table reads as wrong, not past it
    EXPECT_FALSE(r.right(1, 2));
    EXPECT_FALSE(r.right(3, 1));
}

// What the game reads of a key-table record decides: cells past the answer are never read, and
// the record's placed-letter size is the one its letters take. Both load, with a warning, since
// neither is what the template's levels hold.
TEST(LevelRecord, AKeyTableRecordMayHoldCellsPastTheAnswerAndALetterSizeOfItsOwn) {
    Json j = goodKeyTable();
    // Row 6, column 8 is tile 7 at slot 9, and the cell below is tile 1 at slot 11; both lie past
    // the six slots of the answer but inside the 11 columns.
    j["AnswerKey"][6][8] = true;
    j["AnswerKey"][0][10] = true;
    // A differing size is refused in the first form but is the record's to choose in this one.
    // ButtonSizeY stays at 26, which shows the three values being taken one by one.
    j["ButtonSizeX"] = 30;
    j["ButtonFont"] = 12;
    std::vector<RecordError> errors;
    // Has to exist before the load, since the warnings are logged while the record is read.
    engine::LogCapture log;
    Catalog catalog = loadOne("game14.json", j.dump(), errors);
    ASSERT_TRUE(errors.empty()) << told(errors);
    ASSERT_EQ(catalog.size(), 1u);
    // One line each for the size and the font, and one for both stray cells together.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("warning: game14.json: ButtonSizeX: is 30"));
    const LevelRecord& r = catalog.records().at(0);
    EXPECT_EQ(r.ButtonSizeX, 30);
    EXPECT_EQ(r.ButtonSizeY, 26);
    EXPECT_EQ(r.ButtonFont, 12);
    for (int k = 1; k <= 6; ++k) {
        // The stray cells must leave the answers as they are for the unchanged record.
        for (int t = 1; t <= 14; ++t) EXPECT_EQ(r.right(t, k), kRightBySlot[k - 1].count(t) == 1);
    }
    std::vector<std::string> warned;
    for (const auto& w : catalog.warnings()) warned.push_back(w.message());
    // Warnings come in a fixed order of fields, and the cells in order of rows, although the test
    // set row 6 before row 0.
    EXPECT_EQ(warned,
              (std::vector<std::string>{
                  "game14.json: ButtonSizeX: is 30, not 26, the size of the key-table form of "
                  "Tmpl6; every placed letter of this level takes it",
                  "game14.json: ButtonFont: is 12, not 16, the size of the key-table form of "
                  "Tmpl6; every placed letter of this level takes it",
                  "game14.json: AnswerKey: 2 cells (AnswerKey[0][10], AnswerKey[6][8]) past the "
                  "answer's 6 letters are true; no slot stands there, so they change nothing"}));
}

// Checks the template table itself, whose rows and orders the loader compares records with; a slip
// there would refuse good records or let bad ones in.
TEST(LevelTemplates, EveryRowAndOrderFitsItsTemplate) {
    std::set<std::string> names;
    for (const auto& t : level::allTemplates()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(names.insert(t.name).second) << "two templates of one name";
        // Compares addresses, not contents: the lookup has to return the entry of the table
        // itself, not a copy.
        EXPECT_EQ(level::findTemplate(t.name), &t);
        EXPECT_GE(t.N, 3);
        EXPECT_LE(t.N, 13);
        // Zero columns means the template has no key-table form; any other number has to give each
        // slot a column.
        EXPECT_TRUE(t.keyColumns == 0 || t.keyColumns >= t.N);
        ASSERT_FALSE(t.slotRows.empty());
        for (const auto& row : t.slotRows) {
            // An ASSERT, since a row of the wrong length makes its positions meaningless to check
            // one by one.
            ASSERT_EQ(static_cast<int>(row.size()), t.N);
            for (size_t i = 0; i < row.size(); ++i) {
                // Positions are fractions of the screen's width, strictly between its edges and
                // strictly rising from left to right, the same rules a record's SlotX must meet.
                EXPECT_GT(row[i], 0);
                EXPECT_LT(row[i], 1);
                if (i > 0) {
                    EXPECT_GT(row[i], row[i - 1]);
                }
            }
        }
        ASSERT_FALSE(t.hintOrders.empty());
        // Taken by value on purpose, as sorting has to leave the template's own order alone.
        for (auto order : t.hintOrders) {
            // Once sorted, an order naming each slot once reads 1, 2, 3 and so on: {2, 5, 3, 4, 1,
            // 6} becomes 1 to 6, while a repeated slot leaves a number out of place.
            std::sort(order.begin(), order.end());
            for (int i = 0; i < t.N; ++i) EXPECT_EQ(order.at(i), i + 1);
        }
    }
    EXPECT_EQ(level::findTemplate("Tmpl14"), nullptr);
}

// An unknown template counts as lacking the row, so a misspelt name fails the test instead of
// crashing it.
bool hasRow(const std::string& name, const std::vector<double>& row) {
    const auto* t = level::findTemplate(name);
    if (!t) return false;
    for (const auto& r : t->slotRows) {
        bool same = r.size() == row.size();
        // Lengths are compared first, so row[i] stays in range, and the loop stops at the first
        // difference. The tolerance of 1e-9 forgives rounding but is far below the smallest step
        // between slots, 0.07.
        for (size_t i = 0; same && i < r.size(); ++i) same = std::abs(r[i] - row[i]) < 1e-9;
        if (same) return true;
    }
    return false;
}

// The slot rows the given levels stand on, whether or not their records are written yet.
TEST(LevelTemplates, TheRowsOfTheGivenLevelsBelongToTheirTemplates) {
    // Several templates have more than one row, told apart by where a wider gap falls: Tmpl6
    // stands evenly at steps of 0.1, or with 0.2 between its third and fourth slots. The list asks
    // that these rows exist; a template may have others.
    const std::vector<std::pair<const char*, std::vector<double>>> rows = {
        {"Tmpl3", {0.4, 0.5, 0.6}},
        {"Tmpl4", {0.35, 0.45, 0.55, 0.65}},
        {"Tmpl5", {0.3, 0.4, 0.5, 0.6, 0.7}},
        {"Tmpl6", {0.25, 0.35, 0.45, 0.55, 0.65, 0.75}},
        {"Tmpl6", {0.2, 0.3, 0.4, 0.6, 0.7, 0.8}},
        {"Tmpl7", {0.18, 0.28, 0.38, 0.48, 0.58, 0.68, 0.78}},
        {"Tmpl7", {0.15, 0.25, 0.35, 0.55, 0.65, 0.75, 0.85}},
        {"Tmpl8", {0.15, 0.25, 0.35, 0.45, 0.55, 0.65, 0.75, 0.85}},
        {"Tmpl9Gap", {0.14, 0.22, 0.3, 0.38, 0.46, 0.62, 0.7, 0.78, 0.86}},
        {"Tmpl9Gap", {0.14, 0.22, 0.3, 0.46, 0.54, 0.62, 0.7, 0.78, 0.86}},
        {"Tmpl9Gap", {0.14, 0.22, 0.3, 0.38, 0.54, 0.62, 0.7, 0.78, 0.86}},
        {"Tmpl9Flat", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
        {"Tmpl10", {0.1, 0.18, 0.26, 0.34, 0.42, 0.58, 0.66, 0.74, 0.82, 0.9}},
        {"Tmpl10", {0.1, 0.18, 0.26, 0.34, 0.5, 0.58, 0.66, 0.74, 0.82, 0.9}},
        {"Tmpl10", {0.1, 0.18, 0.26, 0.34, 0.42, 0.5, 0.66, 0.74, 0.82, 0.9}},
        {"Tmpl10", {0.1, 0.18, 0.26, 0.34, 0.42, 0.5, 0.58, 0.74, 0.82, 0.9}},
        {"Tmpl10", {0.13, 0.21, 0.29, 0.37, 0.45, 0.53, 0.61, 0.69, 0.77, 0.85}},
        {"Tmpl11", {0.06, 0.14, 0.22, 0.3, 0.38, 0.46, 0.62, 0.7, 0.78, 0.86, 0.94}},
        {"Tmpl11", {0.06, 0.14, 0.22, 0.3, 0.38, 0.54, 0.62, 0.7, 0.78, 0.86, 0.94}},
        {"Tmpl12", {0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.57, 0.64, 0.71, 0.78, 0.85, 0.92}},
        {"Tmpl12", {0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.5, 0.57, 0.71, 0.78, 0.85, 0.92}},
        {"Tmpl12", {0.08, 0.15, 0.22, 0.29, 0.36, 0.43, 0.5, 0.64, 0.71, 0.78, 0.85, 0.92}},
        {"Tmpl13", {0.06, 0.13, 0.2, 0.27, 0.34, 0.41, 0.48, 0.55, 0.66, 0.73, 0.8, 0.87, 0.94}},
    };
    for (const auto& [name, row] : rows) {
        EXPECT_TRUE(hasRow(name, row)) << name << " lacks a row starting " << row[0];
    }
    // A row with its gap one place off is no row of the template.
    EXPECT_FALSE(hasRow("Tmpl6", {0.2, 0.3, 0.5, 0.6, 0.7, 0.8}));
    // The eighth slot stands at 0.59 instead of 0.55, which puts the wide gap before it and not
    // after it.
    EXPECT_FALSE(hasRow(
        "Tmpl13", {0.06, 0.13, 0.2, 0.27, 0.34, 0.41, 0.48, 0.59, 0.66, 0.73, 0.8, 0.87, 0.94}));
}

// What differs between templates beyond rows and orders, as the game shows it.
TEST(LevelTemplates, SizesKeyColumnsAndNoticeRuleByTemplate) {
    // The expected values for one template; a single number stands for both width and height,
    // since the letters are square.
    struct Row {
        const char* name;
        double box, inlineSize, inlineFont, tableSize, tableFont;
        // Zero goes with a template that has no key-table form, and its table size and font are
        // then zero in the rows as well.
        int keyColumns;
        bool noticeBelow99;
        int noticeMaxCount;
    };
    // Two values stand alone: Tmpl6 is the one with noticeBelow99 set, and Tmpl13 the one whose
    // noticeMaxCount is 13 and not 12.
    const std::vector<Row> rows = {
        {"Tmpl3", 25, 25, 16, 0, 0, 0, false, 12},
        {"Tmpl4", 25, 25, 16, 0, 0, 0, false, 12},
        {"Tmpl5", 25, 25, 16, 26, 16, 11, false, 12},
        {"Tmpl6", 25, 25, 16, 26, 16, 11, true, 12},
        {"Tmpl7", 25, 25, 16, 26, 16, 11, false, 12},
        {"Tmpl8", 25, 25, 16, 0, 0, 0, false, 12},
        {"Tmpl9Gap", 20, 20, 12, 0, 0, 0, false, 12},
        {"Tmpl9Flat", 25, 25, 16, 26, 16, 11, false, 12},
        {"Tmpl10", 20, 20, 12, 20, 12, 11, false, 12},
        {"Tmpl11", 20, 20, 12, 20, 12, 11, false, 12},
        {"Tmpl12", 18, 18, 10, 18, 10, 12, false, 12},
        {"Tmpl13", 18, 18, 10, 0, 0, 0, false, 13},
    };
    // Together with the lookup of each name below, this makes the list complete: a template added
    // without a row here fails the test.
    EXPECT_EQ(level::allTemplates().size(), rows.size());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto* t = level::findTemplate(row.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->BoxSize, row.box);
        EXPECT_EQ(t->inlineKeySize.x, row.inlineSize);
        EXPECT_EQ(t->inlineKeySize.y, row.inlineSize);
        EXPECT_EQ(t->inlineKeySize.font, row.inlineFont);
        EXPECT_EQ(t->keyColumns, row.keyColumns);
        // The zeros given for templates without a key table are placeholders and are not compared
        // with anything.
        if (t->hasKeyTable()) {
            EXPECT_EQ(t->keyTableSize.x, row.tableSize);
            EXPECT_EQ(t->keyTableSize.y, row.tableSize);
            EXPECT_EQ(t->keyTableSize.font, row.tableFont);
        }
        EXPECT_EQ(t->noticeBelow99, row.noticeBelow99);
        EXPECT_EQ(t->noticeMaxCount, row.noticeMaxCount);
    }
}

}  // namespace
