#include "app/json_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "app/save_journal.hpp"
#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

nlohmann::json newTable() {
    return nlohmann::json{{"someDefaultValue", "Anything, can be tables too"}};
}

const std::set<std::string>& savedTableNames() {
    static const std::set<std::string> names = {"coinsample", "Vad", "hint", "over1"};
    return names;
}

namespace {

// Clears the way for a save's temporary file, telling the log of anything set aside.
void clearTemporary(const Folder& dir, const std::string& file) {
    if (std::string note = removeStaleTemporary(dir, file); !note.empty()) engine::logLine(note);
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

StoreRegistry::StoreRegistry(engine::Runtime& rt, Folder documents)
    : rt_(rt), folder_(std::move(documents)) {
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
    return folder_.pathOf(name + ".txt");
}

std::vector<std::string> StoreRegistry::everyTable() const {
    std::vector<std::string> out = order_;
    for (const auto& entry : stores_)
        if (std::find(out.begin(), out.end(), entry.first) == out.end()) out.push_back(entry.first);
    return out;
}

void StoreRegistry::prepareFolder() {
    prepared_ = true;
    using Kind = Standing::Kind;
    auto stop = [this](std::string why, const std::string& line) {
        state_ = {State::Kind::Stopped, std::move(why)};
        engine::logLine(line);
    };
    std::map<std::string, FileText> files;  // by table; none when the folder cannot be read
    std::map<std::string, std::string> copies, unwritten;  // the standing journal's, by file
    // Inside a folder this process may not search every file fails alike: one line says why.
    if (::faccessat(folder_.fd, ".", X_OK, AT_EACCESS) != 0) {
        const std::string reason = std::strerror(errno);
        stop("the folder cannot be read: " + reason,
             "the documents folder " + folder_.path + " cannot be read (" + reason +
                 "); the game plays from the defaults and keeps its progress in memory only");
    } else {
        std::set<std::string> names;
        for (const auto& name : savedTableNames()) names.insert(name + ".txt");
        JournalRecovery recovery = finishJournal(folder_, names);
        if (!recovery.stop.empty())
            state_ = {State::Kind::Stopped, std::move(recovery.stop)};  // the journal told it
        else if (recovery.stands)
            state_.kind = State::Kind::JournalStands;
        copies.insert(recovery.standing.begin(), recovery.standing.end());
        unwritten = std::move(recovery.unwritten);
        for (const auto& name : savedTableNames())
            files[name] = readRegularFile(folder_, name + ".txt", kLargestReadFile);
    }
    // The four files are one state: beside a file the game cannot read, which may hold anything,
    // whatever it saved of the others would make a mix. A journal's copy of that table is its
    // newest, though: it plays, and the file is never written.
    if (state_.kind != State::Kind::Stopped) {
        std::vector<std::string> said, logged;
        for (const auto& [name, file] : files) {
            if (file.outcome != FileText::Outcome::Unreadable || unwritten.count(name + ".txt"))
                continue;
            said.push_back(name + ".txt " + file.why);
            logged.push_back(pathOf(name) + " " + file.why);
        }
        if (!said.empty()) {
            stop(listed(said),
                 listed(logged) +
                     (said.size() == 1 ? "; it is left as it is" : "; they are left as they are") +
                     ", and the game saves nothing this run, so the files keep the state they "
                     "hold rather than a mix with what it could not read: every table plays from "
                     "its file or its defaults, in memory only");
        }
    }
    for (const auto& name : savedTableNames()) {
        const std::string file = name + ".txt", path = pathOf(name);
        const FileText& read = files[name];
        // While the writing is stopped, nothing in the folder is moved either.
        if (state_.kind != State::Kind::Stopped) clearTemporary(folder_, file);
        nlohmann::json table = newTable();
        bool unreadable = read.outcome == FileText::Outcome::Unreadable;
        std::string damage = read.outcome == FileText::Outcome::Unusable ? read.why : "";
        if (read.outcome == FileText::Outcome::Read) {
            nlohmann::json parsed = parseTable(read.text, damage);
            if (!parsed.is_discarded()) table = std::move(parsed);
        }
        if (!damage.empty() && state_.kind != State::Kind::Stopped) {
            std::string why;
            if (std::string aside = setAside(folder_, file, why); !aside.empty()) {
                engine::logLine(path + " " + damage + "; set aside as " + aside +
                                ", starting afresh");
            } else {
                // Left in place, it is read by the next start as it is now: like a file that
                // cannot be read, it is never written over, and nothing is saved beside it.
                unreadable = true;
                const std::string line =
                    damage + ", and cannot be set aside (" + why + "); it is left as it is";
                if (unwritten.count(file))
                    unwritten[file] = "it " + damage + " and cannot be set aside";
                else
                    stop(file + " " + damage + " and cannot be set aside",
                         path + " " + line +
                             ", and the game saves nothing this run: every table "
                             "plays from its file or its defaults, in memory only");
            }
        }
        Store& s = stores_[name];
        s.table = std::make_shared<nlohmann::json>(std::move(table));
        s.standing.next = s.table->dump();  // an unreadable file's: what the run started from
        if (auto held = unwritten.find(file); held != unwritten.end()) {
            // The journal's copy is the newest table (the start said why its file could not take
            // it): it plays, and the next start reads it.
            *s.table = nlohmann::json::parse(copies[file]);
            s.standing = {unreadable ? Kind::Carried : Kind::InJournal, held->second,
                          s.table->dump()};
            if (s.standing.kind == Kind::InJournal) retryDue_ = true;  // the first turn's end
        }
        s.tried = *s.table;
        s.triedText = s.tried.dump();
    }
}

SaveTable StoreRegistry::load(const std::string& name) {
    if (!savedTableNames().count(name))
        throw std::invalid_argument("\"" + name + "\" is no saved table of the game");
    if (!prepared_) prepareFolder();
    if (std::find(order_.begin(), order_.end(), name) == order_.end()) order_.push_back(name);
    return stores_[name].table;
}

void StoreRegistry::systemEvent(engine::SystemEventType type) {
    if (type == engine::SystemEventType::ApplicationStart) {
        if (started_) return;
        // What start-up fills in (the defaults) is what the next run fills in too: no change.
        started_ = true;
        for (auto& [n, s] : stores_) {
            if (s.standing.kind != Standing::Kind::Settled) continue;
            s.tried = *s.table;
            s.standing.next = s.triedText = s.tried.dump();
        }
        return;
    }
    // Written at the end of this turn, after every other listener has had its say.
    writeAll_ = true;
    exiting_ = exiting_ || type == engine::SystemEventType::ApplicationExit;
}

void StoreRegistry::endTurn() {
    const bool all = writeAll_, exiting = exiting_;
    bool due = all || retryDue_;
    writeAll_ = exiting_ = retryDue_ = false;
    if (state_.kind != State::Kind::Stopped) {
        std::vector<std::string> names;
        // A system event writes the tables handed out; one never handed out goes out only while
        // it owes its file something (a journal's copy), and then with every change.
        const std::vector<std::string> tables = everyTable();
        for (size_t i = 0; i < tables.size(); ++i) {
            const Store& s = stores_[tables[i]];
            const bool changed = differs(*s.table, s.tried, s.triedText);
            const bool handedOut = i < order_.size();
            due = due || changed;
            if (changed || (all && handedOut) || s.standing.kind != Standing::Kind::Settled)
                names.push_back(tables[i]);
        }
        if (due && !names.empty()) commit(names, exiting);
    } else if (!exiting && onNotSaving && !notSavingTold_) {
        tellNotSaving("the game is not saving its progress in " + folder_.path + " (" + state_.why +
                      "); what is played now is lost when the game closes");
    }
    if (exiting) tellAtExit();
}

void StoreRegistry::commit(const std::vector<std::string>& names, bool quitting) {
    using Kind = Standing::Kind;
    std::vector<std::string> texts;
    std::string tooLarge;
    for (const auto& n : names) {
        Store& s = stores_[n];
        s.tried = *s.table;
        texts.push_back(s.triedText = s.tried.dump());
        if (texts.back().size() > kLargestReadFile && tooLarge.empty()) tooLarge = n;
    }
    // What the next start would set aside is not written, nor the rest of its change.
    if (!tooLarge.empty()) {
        return failed(names,
                      pathOf(tooLarge) + " would be larger than " +
                          std::to_string(kLargestReadFile) +
                          " bytes, more than the next start reads",
                      quitting);
    }
    // A standing journal would be played over a file written alone: it is replaced first.
    if (names.size() == 1 && state_.kind == State::Kind::Writing) {
        if (std::string why = put(names[0], stores_[names[0]], texts[0]); !why.empty())
            failed(names, why, quitting);
    } else {
        JournalEntries entries;
        for (size_t i = 0; i < names.size(); ++i) entries.emplace_back(names[i] + ".txt", texts[i]);
        std::string why = writeJournal(folder_, entries);
        if (!why.empty()) return failed(names, why, quitting);
        // The journal is on the disk: from here the next start reads this change, whatever
        // becomes of the files.
        state_.kind = State::Kind::JournalStands;
        for (size_t i = 0; i < names.size(); ++i) stores_[names[i]].standing.next = texts[i];
        bool carried = false;
        std::vector<std::string> unput;
        std::string unputWhy;
        for (size_t i = 0; i < names.size(); ++i) {
            Store& s = stores_[names[i]];
            if (s.standing.kind == Kind::Carried) {
                carried = true;
                continue;
            }
            if (std::string err = put(names[i], s, texts[i]); !err.empty()) {
                s.standing.kind = Kind::InJournal;
                unput.push_back(names[i]);
                if (unputWhy.find(err) == std::string::npos)
                    unputWhy += (unputWhy.empty() ? "" : "; ") + err;
            }
        }
        if (!unput.empty()) {
            failed(unput, unputWhy, quitting);
        } else if (!carried) {
            if (std::string gone = removeJournal(folder_); gone.empty())
                state_.kind = State::Kind::Writing;
            else
                engine::logLine(gone);
        }
    }
    if (std::none_of(stores_.begin(), stores_.end(), [](const auto& e) {
            return e.second.standing.kind == Kind::Failed ||
                   e.second.standing.kind == Kind::InJournal;
        })) {
        // A later failure starts from the first wait again.
        if (retryPending_) rt_.cancelTimer(retryTimer_);
        retryPending_ = false;
        retryDelayMs_ = kFirstRetryMs;
    }
}

std::string StoreRegistry::put(const std::string& name, Store& store, const std::string& text) {
    const std::string file = name + ".txt";
    clearTemporary(folder_, file);
    if (std::string why = writeAtomically(folder_, file, text); !why.empty()) return why;
    store.standing = {Standing::Kind::Settled, "", text};
    failureTold_ = false;
    if (onSaved) onSaved(name + ".txt");
    return "";
}

void StoreRegistry::failed(const std::vector<std::string>& names, const std::string& why,
                           bool quitting) {
    using Kind = Standing::Kind;
    if (stopIfFolderDeleted()) return;
    std::vector<std::string> owed;  // what the files do not hold as the game does
    for (const auto& n : names) {
        Standing& standing = stores_[n].standing;
        const std::string& tried = stores_[n].triedText;
        const std::string file = n + ".txt";
        if (standing.kind == Kind::Carried) {
            if (tried != standing.next) owed.push_back(file);
            continue;
        }
        // A table its file holds already owes nothing, whatever became of this write.
        if ((standing.kind == Kind::Settled || standing.kind == Kind::Failed) &&
            tried == standing.next) {
            standing = {Kind::Settled, "", standing.next};
            continue;
        }
        if (standing.kind == Kind::Settled) standing.kind = Kind::Failed;
        standing.why = why;
        owed.push_back(file);
    }
    // At the exit there is no next try: its line names what is lost.
    if (owed.empty() || quitting) return;
    if (!failureTold_) {
        failureTold_ = true;
        const bool one = owed.size() == 1;
        engine::logLine("cannot save " + listed(owed) + " in " + folder_.path + " (" + why +
                        "); the game goes on with " + (one ? "it" : "them") +
                        " in memory and keeps trying to save " + (one ? "it" : "them"));
    } else if (onNotSaving && !notSavingTold_ && !unsavedLine().empty()) {
        // Failed again with no save between: not a passing fault. What a journal holds is safe,
        // so only a table the next start would not read as it is now counts.
        tellNotSaving("the game cannot save its progress in " + folder_.path + " (" + why +
                      "); what is played now is lost when the game closes, unless a later try "
                      "to save it works");
    }
    retryLater();
}

bool StoreRegistry::stopIfFolderDeleted() {
    if (!folderDeleted(folder_)) return false;
    const std::string why =
        "the documents folder " + folder_.path + " was deleted while the game played";
    state_ = {State::Kind::Stopped, why};
    // Nothing of the folder is left to read: every table's state is owed, and never written.
    for (auto& entry : stores_) entry.second.standing = {Standing::Kind::Failed, why, ""};
    if (retryPending_) rt_.cancelTimer(retryTimer_);
    retryPending_ = false;
    engine::logLine(why +
                    "; the game saves nothing more this run, not even in a folder made "
                    "again at that path, and keeps its progress in memory only");
    return true;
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

bool StoreRegistry::nextStartReads(const Store& s) {
    if (s.triedText == s.standing.next && !differs(*s.table, s.tried, s.triedText)) return true;
    return s.table->dump() == s.standing.next;
}

std::string StoreRegistry::unsavedLine() const {
    struct Unsaved {
        std::string file, why;
    };
    std::vector<Unsaved> lost;
    for (const auto& n : everyTable()) {
        const Store& s = stores_.at(n);
        // What the next start reads is what the run ended with, from the file or the journal.
        if (nextStartReads(s)) continue;
        lost.push_back(
            {n + ".txt", s.standing.kind == Standing::Kind::Settled ? state_.why : s.standing.why});
    }
    if (lost.empty()) return "";
    bool oneReason = true;
    for (const auto& u : lost) oneReason = oneReason && u.why == lost[0].why;
    auto reason = [](const std::string& why) { return why.empty() ? "" : " (" + why + ")"; };
    std::vector<std::string> files;
    for (const auto& u : lost) files.push_back(oneReason ? u.file : u.file + reason(u.why));
    const bool one = lost.size() == 1;
    return "cannot save " + listed(files) + " in " + folder_.path + " as the game quits" +
           (oneReason ? reason(lost[0].why) : "") + "; what changed since " +
           (one ? "its" : "their") + " last save is lost";
}

void StoreRegistry::tellNotSaving(const std::string& line) {
    // Kept for a listener that comes later: the window sets it once the game is made.
    if (notSavingTold_ || !onNotSaving) return;
    notSavingTold_ = true;
    onNotSaving(line);
}

void StoreRegistry::tellAtExit() {
    for (const auto& n : everyTable()) {
        const Store& s = stores_[n];
        const Standing::Kind kind = s.standing.kind;
        if (kind != Standing::Kind::InJournal && kind != Standing::Kind::Carried) continue;
        if (!nextStartReads(s)) continue;
        engine::logLine(n + ".txt waits in " + folder_.pathOf(kJournalFile) +
                        ", as its file cannot take it yet (" + s.standing.why +
                        "); the next start that can puts it in place");
    }
    const std::string lost = unsavedLine();
    if (lost.empty()) return;
    lostChanges_ = true;
    engine::logLine(lost);
}

}  // namespace app
