/*
 * Reads the text of one record into fields, checks them against each other and against the
 * template the record names, and hands back the finished record or nothing. Parsing comes first
 * and adds to the same fault list; RecordCheck then looks up the template, since its later checks
 * compare with it and copy missing values from it. The question is measured last, on its own. The
 * given and inFile sets steer the checks: a field in the file but not given is not called missing.
 * One fault anywhere withholds the record, while warnings are passed on either way.
 */
#include "level/record_validation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "level/level_templates.hpp"
#include "level/question_fit.hpp"

namespace level {

namespace {

std::string listed(const std::vector<double>& xs) {
    std::string s;
    for (double x : xs) {
        if (!s.empty()) s += ", ";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", x);
        s += buf;
    }
    return s;
}

std::string listed(const std::vector<int>& ns) {
    std::string s;
    for (int n : ns) s += (s.empty() ? "" : ", ") + std::to_string(n);
    return s;
}

// Positions match within 1e-9 instead of bit for bit. The sizes are compared first, which keeps
// b[i] in range.
bool sameRow(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-9) return false;
    }
    return true;
}

std::string quoted(char c) {
    return std::string("'") + c + "'";
}

// Checks the fields that depend on one another or on the template, and fills in what the record
// leaves to the template.
class RecordCheck {
  public:
    // Keeps references only, so the arguments must outlive the check. r_ is the record inside
    // `in`, so a value filled in here lands in the caller's fields.
    RecordCheck(const std::string& file, RecordFields& in, std::vector<FieldFault>& faults,
                std::vector<FieldFault>& warnings)
        : file_(file), in_(in), r_(in.record), faults_(faults), warnings_(warnings) {}

    // Everything after the early return reads tmpl_ directly, so a new check that needs the
    // template belongs below it.
    void run() {
        checkFileName();
        findTemplateAndForm();
        if (given("Letters") && given("Answers")) checkPoolSpellsAnswer();
        if (!tmpl_) return;
        r_.tmpl = tmpl_;
        if (given("Answers") && r_.N() != tmpl_->N) {
            fault("Answers", "has " + std::to_string(r_.N()) + " letters; the template " +
                                 tmpl_->name + " takes " + std::to_string(tmpl_->N));
        }
        checkSlotX();
        checkHintOrder();
        checkBoxSize();
        checkPlacedSize();
        if (formKnown_) checkAnswerKey();
    }

  private:
    const std::string& file_;
    RecordFields& in_;
    LevelRecord& r_;
    std::vector<FieldFault>& faults_;
    std::vector<FieldFault>& warnings_;
    const Template* tmpl_ = nullptr;
    bool formKnown_ = false;

    void fault(std::string field, std::string rule) {
        faults_.push_back({std::move(field), std::move(rule)});
    }
    void warn(std::string field, std::string note) {
        warnings_.push_back({std::move(field), std::move(note)});
    }
    bool given(const char* name) const { return in_.given.count(name) > 0; }
    // Present but not given: the field has a fault of its own, already told.
    bool present(const char* name) const { return in_.inFile.count(name) > 0; }
    // The answer length the other fields are checked against: the answer's, or the template's
    // where the answer itself is faulty.
    int answerLength() const { return given("Answers") ? r_.N() : tmpl_->N; }

    void checkFileName() {
        if (!given("LevelNum")) return;
        const std::string expected = r_.sceneName() + ".json";
        if (file_ != expected) {
            fault("LevelNum",
                  "is " + std::to_string(r_.LevelNum) + ", so the file must be named " + expected);
        }
    }

    // The form rules still run when no template was found, apart from the one that asks the
    // template whether it has a key table.
    void findTemplateAndForm() {
        formKnown_ = given("form");
        if (given("template")) {
            tmpl_ = findTemplate(r_.templateName);
            if (!tmpl_) {
                std::string names;
                for (const auto& t : allTemplates()) names += (names.empty() ? "" : ", ") + t.name;
                fault("template",
                      "\"" + r_.templateName + "\" is not a template; the templates are " + names);
            }
        }
        if (!formKnown_) return;
        if (r_.form == Form::KeyTable && tmpl_ && !tmpl_->hasKeyTable()) {
            fault("form", "the template " + tmpl_->name + " has no key-table form");
        }
        // Tested with present, not given: even a malformed key table does not belong in an
        // InlineKey record, and by the next rule a malformed one is not called missing.
        if (r_.form == Form::InlineKey && present("AnswerKey")) {
            fault("AnswerKey", "belongs to the key-table form only; this record is InlineKey");
        }
        if (r_.form == Form::KeyTable && !present("AnswerKey")) {
            fault("AnswerKey", "is missing; a key-table record holds its key table");
        }
    }

    // Every answer can be spelled from its pool. Decoys may repeat and an answer letter may have
    // a spare copy; only a shortfall is a fault.
    void checkPoolSpellsAnswer() {
        // The answer BOOK with a single O in the pool gives need 2 and have 1, hence "uses 'O' 2
        // times but it stands on 1 tile".
        std::map<char, int> need, have;
        for (char c : r_.Answers) ++need[c];
        for (char c : r_.Letters) ++have[c];
        for (const auto& [c, n] : need) {
            // For a letter missing from the pool, have[c] creates the entry with 0, so the message
            // reads "0 tiles". Walking need gives one fault per distinct letter, not one per slot.
            if (have[c] < n) {
                const std::string uses = n == 1 ? "once" : std::to_string(n) + " times";
                fault("Letters", "the answer uses " + quoted(c) + " " + uses +
                                     " but it stands on " + std::to_string(have[c]) +
                                     (have[c] == 1 ? " tile" : " tiles"));
            }
        }
    }

    // A row left out is filled in when the template offers just one; a row in the file but faulty
    // is left alone; a given row must have the answer's length and then equal one of the
    // template's rows.
    void checkSlotX() {
        const auto& rows = tmpl_->slotRows;
        if (!given("SlotX")) {
            if (present("SlotX")) return;
            if (rows.size() == 1) {
                r_.SlotX = rows.front();
            } else {
                fault("SlotX", "is missing; the template " + tmpl_->name +
                                   " has several rows, so the record names its own");
            }
            return;
        }
        const int n = answerLength();
        if (static_cast<int>(r_.SlotX.size()) != n) {
            fault("SlotX", "has " + std::to_string(r_.SlotX.size()) +
                               " positions; the answer has " + std::to_string(n) + " slots");
            return;
        }
        if (std::none_of(rows.begin(), rows.end(),
                         [&](const std::vector<double>& row) { return sameRow(row, r_.SlotX); })) {
            std::string allowed;
            for (const auto& row : rows)
                allowed += (allowed.empty() ? "[" : "; [") + listed(row) + "]";
            fault("SlotX", "[" + listed(r_.SlotX) + "] is not a row of the template " +
                               tmpl_->name + ": " + allowed);
        }
    }

    void checkHintOrder() {
        const auto& orders = tmpl_->hintOrders;
        if (!given("HintOrder")) {
            if (present("HintOrder")) return;
            if (orders.size() == 1) {
                r_.HintOrder = orders.front();
            } else {
                fault("HintOrder", "is missing; the template " + tmpl_->name +
                                       " has several hint orders, so the record names its own");
            }
            return;
        }
        const int n = answerLength();
        std::vector<int> sorted = r_.HintOrder;
        std::sort(sorted.begin(), sorted.end());
        // The size test also guards the loop: with a wrong size, sorted[i] is not read at all. For
        // n = 3, the order 3, 1, 2 sorts to 1, 2, 3 and passes; 1, 1, 3 fails at i = 1, where 2 is
        // expected.
        bool permutation = static_cast<int>(sorted.size()) == n;
        for (int i = 0; permutation && i < n; ++i) permutation = sorted[i] == i + 1;
        if (!permutation) {
            fault("HintOrder", "must name every slot from 1 to " + std::to_string(n) + " once");
            return;
        }
        if (std::find(orders.begin(), orders.end(), r_.HintOrder) == orders.end()) {
            std::string allowed;
            for (const auto& o : orders)
                allowed += (allowed.empty() ? "[" : "; [") + listed(o) + "]";
            fault("HintOrder", "[" + listed(r_.HintOrder) + "] is not an order of the template " +
                                   tmpl_->name + ": " + allowed);
        }
    }

    void checkBoxSize() {
        if (given("BoxSize") && r_.BoxSize != tmpl_->BoxSize) {
            fault("BoxSize", "must be " + listed(std::vector<double>{tmpl_->BoxSize}) +
                                 ", the box of the template " + tmpl_->name);
        }
        r_.BoxSize = tmpl_->BoxSize;
    }

    // The placed-letter size goes with the form and the answer length. A first-form record may
    // only repeat it; a key-table record holds the size its placed letters take, so another
    // value there is the level's own (told, as it is seldom meant).
    void checkPlacedSize() {
        // The expected size depends on the form, so nothing is filled in without one. A KeyTable
        // record on a template with no key table already has its fault on form.
        if (!formKnown_) return;
        const bool table = r_.form == Form::KeyTable;
        if (table && !tmpl_->hasKeyTable()) return;
        const PlacedSize& size = table ? tmpl_->keyTableSize : tmpl_->inlineKeySize;
        const std::string whose =
            std::string(table ? "the key-table" : "the first") + " form of " + tmpl_->name;
        // A missing value becomes the expected one and passes the next test silently. With 32
        // expected and 40 given, a key-table record keeps 40 and gets a warning; a first-form
        // record gets a fault and is set back to 32.
        auto check = [&](const char* name, double& value, double expected) {
            const std::string usual =
                listed(std::vector<double>{expected}) + ", the size of " + whose;
            if (!given(name)) value = expected;
            if (value == expected) return;
            if (table) {
                warn(name, "is " + listed(std::vector<double>{value}) + ", not " + usual +
                               "; every placed letter of this level takes it");
                return;
            }
            fault(name, "must be " + usual);
            value = expected;
        };
        check("ButtonSizeX", r_.ButtonSizeX, size.x);
        check("ButtonSizeY", r_.ButtonSizeY, size.y);
        check("ButtonFont", r_.ButtonFont, size.font);
    }

    void checkAnswerKey() {
        // This form's key is worked out from the pool and the answer, so it is set only when both
        // are usable.
        if (r_.form == Form::InlineKey) {
            if (given("Letters") && given("Answers")) {
                r_.AnswerKey = LevelRecord::letterKey(r_.Letters, r_.Answers, r_.N());
            }
            return;
        }
        if (!given("AnswerKey") || !tmpl_->hasKeyTable()) return;
        // Cells past the answer need only its length; the letter rule needs the pool as well.
        if (!given("Answers")) return;
        const size_t columns = static_cast<size_t>(tmpl_->keyColumns);
        const bool letterRuleCheckable = given("Letters");
        std::vector<std::string> pastTheAnswer;
        for (size_t t = 0; t < r_.AnswerKey.size(); ++t) {
            const auto& row = r_.AnswerKey[t];
            const std::string rowName = "AnswerKey[" + std::to_string(t) + "]";
            // A row of the wrong width gets one fault and is skipped, as the cell loop below reads
            // exactly `columns` cells from it.
            if (row.size() != columns) {
                fault(rowName, "has " + std::to_string(row.size()) + " cells; a key table of " +
                                   tmpl_->name + " has " + std::to_string(columns) +
                                   ", one per slot column");
                continue;
            }
            for (size_t k = 0; k < columns; ++k) {
                // Cell names count from 0, tiles and slots from 1: AnswerKey[0][2] is tile 1 and
                // slot 3.
                const std::string cell = rowName + "[" + std::to_string(k) + "]";
                const std::string tile = "tile " + std::to_string(t + 1);
                const std::string slot = "slot " + std::to_string(k + 1);
                // With five columns and a four-letter answer, k = 4 has no letter to compare; a
                // true there is only collected for the warning, and a false passes. This comes
                // before the Letters test because it needs no pool.
                if (k >= r_.Answers.size()) {
                    if (row[k]) pastTheAnswer.push_back(cell);
                    continue;
                }
                if (!letterRuleCheckable) continue;
                // Every tile that carries the slot's letter must be true, spare copies included.
                // For the answer BANANA, a tile with A needs false, true, false, true, false,
                // true.
                const bool expected = r_.Letters[t] == r_.Answers[k];
                if (row[k] != expected) {
                    fault(cell, std::string("must be ") + (expected ? "true" : "false") + ": " +
                                    tile + " carries " + quoted(r_.Letters[t]) + " and " + slot +
                                    " holds " + quoted(r_.Answers[k]));
                }
            }
        }
        if (pastTheAnswer.empty()) return;
        std::string cells;
        // One warning covers all such cells but names at most three; with five it lists three and
        // adds "...", while the count still says 5.
        for (size_t i = 0; i < pastTheAnswer.size() && i < 3; ++i)
            cells += (i ? ", " : "") + pastTheAnswer[i];
        if (pastTheAnswer.size() > 3) cells += ", ...";
        warn("AnswerKey", std::to_string(pastTheAnswer.size()) +
                              (pastTheAnswer.size() == 1 ? " cell" : " cells") + " (" + cells +
                              ") past the answer's " + std::to_string(r_.N()) + " letters " +
                              (pastTheAnswer.size() == 1 ? "is" : "are") +
                              " true; no slot stands there, so they change nothing");
    }
};

}  // namespace

std::optional<LevelRecord> readRecord(const std::string& file, const std::string& text,
                                      const std::shared_ptr<const engine::TextMetrics>& metrics,
                                      std::vector<RecordError>& errors,
                                      std::vector<RecordError>& warnings) {
    std::vector<FieldFault> faults, notes;
    RecordFields fields = parseRecordFields(text, faults);
    if (fields.isObject) RecordCheck(file, fields, faults, notes).run();
    for (auto& n : notes) warnings.push_back({file, std::move(n.field), std::move(n.rule)});
    // Runs even when other faults were found, so a single pass reports the clashes along with
    // them. It needs no template, only a readable question.
    if (fields.given.count("QuestWord")) {
        for (auto& clash : questionClashes(fields.record.QuestWord, metrics))
            faults.push_back({"QuestWord", std::move(clash)});
    }
    // Moving the strings out leaves the entries in place, so faults.empty() below still tells
    // whether there were any.
    for (auto& f : faults) errors.push_back({file, std::move(f.field), std::move(f.rule)});
    if (!faults.empty()) return std::nullopt;
    return fields.record;
}

}  // namespace level
