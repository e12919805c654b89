#include "app/json_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/save_journal.hpp"
#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

namespace fs = std::filesystem;

nlohmann::json newTable() {
    return nlohmann::json{{"someDefaultValue", "Anything, can be tables too"}};
}

const std::set<std::string>& savedTableNames() {
    static const std::set<std::string> names = {"coinsample", "Vad", "hint", "over1"};
    return names;
}

namespace {

struct ReadTable {
    nlohmann::json table;
    std::string kept;        // not empty: why the file is left as it is and never written
    std::string unreadable;  // the log's line for a file that is there but cannot be read
};

// Reads a store file: its table, or a new one when there is no file or what stands there is not
// a usable table, which is set aside first (when it may be moved) so nothing is lost. A file that
// cannot be read, or set aside, gives `kept` its reason.
ReadTable readTable(const std::string& path, bool mayMove) {
    ReadTable out{newTable(), "", ""};
    FileText file = readRegularFile(path, kLargestReadFile);
    if (file.outcome == FileText::Outcome::Absent) return out;
    if (file.outcome == FileText::Outcome::Unreadable) {
        out.kept = "it " + file.why;
        out.unreadable = path + " " + file.why +
                         "; it is left as it is, and the game plays on from this table's defaults "
                         "without saving it";
        return out;
    }
    std::string damage = file.why;
    if (file.outcome == FileText::Outcome::Read) {
        nlohmann::json parsed = parseTable(file.text, damage);
        if (!parsed.is_discarded()) {
            out.table = std::move(parsed);
            return out;
        }
    }
    if (!mayMove) {
        out.kept = "it " + damage;
        return out;
    }
    std::string why;
    std::string aside = setAside(path, why);
    if (aside.empty()) {
        out.kept = "it " + damage + " and cannot be set aside";
        engine::logLine(path + " " + damage + ", and cannot be set aside (" + why +
                        "); it is left as it is and this table will not be saved");
    } else {
        engine::logLine(path + " " + damage + "; set aside as " + aside + ", starting afresh");
    }
    return out;
}

// Clears the way for a save's temporary file, telling the log of anything set aside.
void clearTemporary(const std::string& path) {
    if (std::string note = removeStaleTemporary(path); !note.empty()) engine::logLine(note);
}

// The table differs from the one last tried. A value that never equals itself (a NaN) is no
// change: the text decides.
bool differs(const nlohmann::json& table, const nlohmann::json& tried,
             const std::string& triedText) {
    return table != tried && table.dump() != triedText;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

}  // namespace

StoreRegistry::StoreRegistry(engine::Runtime& rt, std::string documentsDir)
    : rt_(rt), dir_(std::move(documentsDir)) {
    turnListener_ = rt_.addTurnEndListener([this] { endTurn(); });
    systemListener_ =
        rt_.addSystemListener([this](engine::SystemEventType type) { systemEvent(type); });
}

StoreRegistry::~StoreRegistry() {
    rt_.removeTurnEndListener(turnListener_);
    rt_.removeSystemListener(systemListener_);
    if (retryPending_) rt_.cancelTimer(retryTimer_);
}

std::string StoreRegistry::pathOf(const std::string& name) const {
    return (fs::path(dir_) / (name + ".txt")).string();
}

void StoreRegistry::prepareFolder() {
    prepared_ = true;
    // Inside a folder this process may not search every file fails alike: one line says why.
    struct stat st;
    if (::stat(dir_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::faccessat(AT_FDCWD, dir_.c_str(), X_OK, AT_EACCESS) != 0) {
        const std::string reason = std::strerror(errno);
        stop_ = "the folder cannot be read: " + reason;
        engine::logLine("the documents folder " + dir_ + " cannot be read (" + reason +
                        "); the game plays from the defaults and keeps its progress in memory "
                        "only");
        return;
    }
    std::set<std::string> files;
    for (const auto& name : savedTableNames()) files.insert(name + ".txt");
    JournalRecovery recovery = finishJournal(dir_, files);
    stop_ = std::move(recovery.stop);
    journalStands_ = recovery.stands;
    journal_.insert(recovery.standing.begin(), recovery.standing.end());
    unwrittenAtStart_ = std::move(recovery.unwritten);
}

SaveTable StoreRegistry::load(const std::string& name) {
    if (!savedTableNames().count(name))
        throw std::invalid_argument("\"" + name + "\" is no saved table of the game");
    auto it = stores_.find(name);
    if (it != stores_.end()) return it->second.table;
    if (!prepared_) prepareFolder();
    const std::string file = name + ".txt";
    const std::string path = pathOf(name);
    Store& s = stores_[name];
    order_.push_back(name);
    // While the writing is stopped, nothing in the folder is moved either.
    if (stop_.empty()) clearTemporary(path);
    ReadTable read = readTable(path, stop_.empty());
    s.table = std::make_shared<nlohmann::json>(std::move(read.table));
    s.why = std::move(read.kept);
    if (!s.why.empty()) s.standing = Standing::Kept;
    auto unwritten = unwrittenAtStart_.find(file);
    if (unwritten == unwrittenAtStart_.end()) {
        if (stop_.empty() && !read.unreadable.empty()) engine::logLine(read.unreadable);
    } else {
        // The journal's copy is the newest table (its file could not take it at the start, which
        // said so): it plays, as a change still to be saved.
        s.fileText = s.table->dump();
        *s.table = nlohmann::json::parse(journal_[file]);
        if (s.standing == Standing::Kept) {
            s.standing = Standing::FromJournal;
            s.fileText.clear();
        } else {
            s.standing = Standing::Failed;
            s.why = unwritten->second;
            retryDue_ = true;  // the first turn's end tries it
        }
    }
    if (!stop_.empty()) {
        s.standing = Standing::Kept;
        s.why = stop_;
    }
    s.tried = *s.table;
    s.triedText = s.tried.dump();
    if (s.standing != Standing::Failed && s.standing != Standing::FromJournal)
        s.fileText = s.triedText;
    return s.table;
}

void StoreRegistry::systemEvent(engine::SystemEventType type) {
    if (type == engine::SystemEventType::ApplicationStart) {
        if (started_) return;
        // What start-up fills in (the defaults) is what the next run fills in too: no change.
        started_ = true;
        for (auto& [n, s] : stores_) {
            if (s.standing != Standing::Settled && s.standing != Standing::Kept) continue;
            s.tried = *s.table;
            s.triedText = s.tried.dump();
            s.fileText = s.triedText;
        }
        return;
    }
    // Written at the end of this turn, after every other listener has had its say.
    writeAll_ = true;
    exiting_ = exiting_ || type == engine::SystemEventType::ApplicationExit;
}

void StoreRegistry::endTurn() {
    // A table whose file cannot be read stands beside a file the game never saw: once the game
    // changes it, a save of the others would leave the folder a mix of this run and that file.
    for (const auto& n : order_) {
        const Store& s = stores_[n];
        if (!stop_.empty()) break;
        if (s.standing == Standing::Kept && differs(*s.table, s.tried, s.triedText))
            stopWriting(n, s.why);
    }
    const bool all = writeAll_, exiting = exiting_;
    bool due = all || retryDue_;
    writeAll_ = exiting_ = retryDue_ = false;
    std::vector<std::string> names;
    for (const auto& n : order_) {
        const Store& s = stores_[n];
        if (s.standing == Standing::Kept) continue;
        const bool changed = differs(*s.table, s.tried, s.triedText);
        due = due || changed;
        if (changed || all || s.standing != Standing::Settled) names.push_back(n);
    }
    if (due && !names.empty()) commit(names, exiting);
    if (exiting) tellAtExit();
}

void StoreRegistry::commit(const std::vector<std::string>& names, bool quitting) {
    std::vector<std::string> texts;
    std::string tooLarge;
    bool carried = false;  // a table whose file cannot take it: it waits in the journal
    for (const auto& n : names) {
        Store& s = stores_[n];
        s.tried = *s.table;
        texts.push_back(s.triedText = s.tried.dump());
        if (texts.back().size() > kLargestReadFile && tooLarge.empty()) tooLarge = n;
        carried = carried || s.standing == Standing::FromJournal;
    }
    // What the next start would set aside is not written, nor the rest of its change.
    if (!tooLarge.empty()) {
        return failed(names,
                      pathOf(tooLarge) + " would be larger than " +
                          std::to_string(kLargestReadFile) +
                          " bytes, more than the next start reads",
                      quitting);
    }
    std::string why = makeFolder();
    // A standing journal would be played over a file written alone: it is replaced first.
    if (names.size() == 1 && !journalStands_ && !carried) {
        if (why.empty()) why = put(names[0], stores_[names[0]], texts[0]);
        if (!why.empty()) failed(names, why, quitting);
    } else {
        JournalEntries entries;
        for (size_t i = 0; i < names.size(); ++i) entries.emplace_back(names[i] + ".txt", texts[i]);
        if (why.empty()) why = writeJournal(dir_, entries);
        if (!why.empty()) return failed(names, why, quitting);
        // The journal is on the disk: from here a crash is finished at the next start.
        journalStands_ = true;
        journal_.clear();
        journal_.insert(entries.begin(), entries.end());
        bool all = !carried;
        for (size_t i = 0; i < names.size(); ++i) {
            Store& s = stores_[names[i]];
            if (s.standing == Standing::FromJournal) continue;
            if (std::string err = put(names[i], s, texts[i]); !err.empty()) {
                failed({names[i]}, err, quitting);
                all = false;
            }
        }
        if (all) {
            if (std::string gone = removeJournal(dir_); gone.empty()) {
                journalStands_ = false;
                journal_.clear();
            } else {
                engine::logLine(gone);
            }
        }
    }
    if (std::none_of(stores_.begin(), stores_.end(),
                     [](const auto& e) { return e.second.standing == Standing::Failed; })) {
        // A later failure starts from the first wait again.
        if (retryPending_) rt_.cancelTimer(retryTimer_);
        retryPending_ = false;
        retryDelayMs_ = kFirstRetryMs;
    }
}

void StoreRegistry::stopWriting(const std::string& name, std::string why) {
    // `why` speaks of the file as "it ...".
    const std::string said = why.rfind("it ", 0) == 0 ? why.substr(3) : why;
    stop_ = name + ".txt, which " + said + ", changed in this run";
    for (auto& [n, s] : stores_) {
        s.standing = Standing::Kept;
        s.why = stop_;
    }
    engine::logLine(pathOf(name) + " " + said +
                    ", and the game has changed its table: from here no table is saved, so the "
                    "files keep the state before this change rather than a mix; the game goes on "
                    "in memory");
}

std::string StoreRegistry::makeFolder() const {
    std::error_code made, ec;
    fs::create_directories(dir_, made);
    if (fs::is_directory(dir_, ec)) return "";
    return "cannot make the folder " + dir_ + (made ? ": " + made.message() : "");
}

std::string StoreRegistry::put(const std::string& name, Store& store, const std::string& text) {
    const std::string path = pathOf(name);
    clearTemporary(path);
    if (std::string why = writeAtomically(path, text); !why.empty()) return why;
    store.standing = Standing::Settled;
    store.why.clear();
    store.fileText = text;
    failureTold_ = false;
    if (onSaved) onSaved(name + ".txt");
    return "";
}

void StoreRegistry::failed(const std::vector<std::string>& names, const std::string& why,
                           bool quitting) {
    std::vector<std::string> owed;  // what the disk does not hold as the game does
    for (const auto& n : names) {
        Store& s = stores_[n];
        const std::string file = n + ".txt";
        if (s.standing == Standing::FromJournal) {
            auto copy = journal_.find(file);
            if (copy == journal_.end() || copy->second != s.triedText) owed.push_back(file);
            continue;
        }
        // A table its file holds already owes nothing, whatever became of this write.
        if (s.triedText == s.fileText) continue;
        s.standing = Standing::Failed;
        s.why = why;
        owed.push_back(file);
    }
    // At the exit there is no next try: its line names what is lost.
    if (owed.empty() || quitting) return;
    if (!failureTold_) {
        failureTold_ = true;
        const bool one = owed.size() == 1;
        engine::logLine("cannot save " + listed(owed) + " in " + dir_ + " (" + why +
                        "); the game goes on with " + (one ? "it" : "them") +
                        " in memory and keeps trying to save " + (one ? "it" : "them"));
    }
    retryLater();
}

void StoreRegistry::retryLater() {
    if (retryPending_) return;
    retryPending_ = true;
    retryTimer_ = rt_.after(retryDelayMs_, [this] {
        retryPending_ = false;
        retryDelayMs_ = std::min(2 * retryDelayMs_, kLongestRetryMs);
        retryDue_ = true;  // the end of this turn commits
    });
}

void StoreRegistry::tellAtExit() {
    struct Unsaved {
        std::string file, why;
    };
    std::vector<Unsaved> lost, waiting;
    for (const auto& n : order_) {
        const Store& s = stores_[n];
        const std::string text = s.table->dump();
        if (text == s.fileText) continue;
        auto copy = journal_.find(n + ".txt");
        if (copy != journal_.end() && copy->second == text)
            waiting.push_back({n + ".txt", s.why});
        else
            lost.push_back({n + ".txt", s.why});
    }
    for (const auto& w : waiting) {
        engine::logLine(w.file + " waits in " + (fs::path(dir_) / kJournalFile).string() +
                        ", as its file cannot take it yet (" + w.why +
                        "); the next start that can puts it in place");
    }
    if (lost.empty()) return;
    bool oneReason = true;
    for (const auto& u : lost) oneReason = oneReason && u.why == lost[0].why;
    std::vector<std::string> files;
    for (const auto& u : lost) files.push_back(oneReason ? u.file : u.file + " (" + u.why + ")");
    lostChanges_ = true;
    const bool one = lost.size() == 1;
    engine::logLine("cannot save " + listed(files) + " in " + dir_ + " as the game quits" +
                    (oneReason ? " (" + lost[0].why + ")" : "") + "; what changed since " +
                    (one ? "its" : "their") + " last save is lost");
}

}  // namespace app
