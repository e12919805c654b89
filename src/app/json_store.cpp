#include "app/json_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/save_journal.hpp"
#include "app/saved_file.hpp"
#include "engine/log.hpp"

namespace app {

namespace fs = std::filesystem;

nlohmann::json newTable() {
    return nlohmann::json{{"someDefaultValue", "Anything, can be tables too"}};
}

namespace {
// Reads a store file. Returns the table, or a new one when there is no file or what stands there
// is not a usable table; in the second case it is set aside first so nothing is lost. A file
// that cannot be read, or that cannot be set aside, gives `kept` its reason: the store never
// writes over it.
nlohmann::json readTable(const std::string& path, std::string& kept) {
    kept.clear();
    FileText file = readRegularFile(path, kLargestReadFile);
    if (file.outcome == FileText::Outcome::Absent) return newTable();
    if (file.outcome == FileText::Outcome::Unreadable) {
        kept = "it " + file.why;
        engine::logLine(path + " " + file.why +
                        "; it is left as it is, and the game plays on from this table's "
                        "defaults without saving it");
        return newTable();
    }
    std::string damage = file.why;
    if (file.outcome == FileText::Outcome::Read) {
        bool tooDeep = false;
        nlohmann::json parsed = parseBounded(file.text, kDeepestSavedValue, &tooDeep);
        if (!parsed.is_discarded() && parsed.is_object()) return parsed;
        damage = tooDeep ? "nests deeper than " + std::to_string(kDeepestSavedValue)
                         : "is not a JSON object";
    }
    std::string why;
    std::string aside = setAside(path, why);
    if (aside.empty()) {
        kept = "it " + damage + " and cannot be set aside";
        engine::logLine(path + " " + damage + ", and cannot be set aside (" + why +
                        "); it is left as it is and this table will not be saved");
    } else {
        engine::logLine(path + " " + damage + "; set aside as " + aside + ", starting afresh");
    }
    return newTable();
}

// Clears the way for a save's temporary file, telling the log of anything set aside.
void clearTemporary(const std::string& path) {
    if (std::string note = removeStaleTemporary(path); !note.empty()) engine::logLine(note);
}

// The table differs from what the file holds as far as the store knows. A value that never
// equals itself (a NaN) is no change: the text decides.
bool differs(const nlohmann::json& table, const nlohmann::json& settled,
             const std::string& settledText) {
    return table != settled && table.dump() != settledText;
}
}  // namespace

StoreRegistry::StoreRegistry(engine::Runtime& rt, std::string documentsDir)
    : rt_(rt), dir_(std::move(documentsDir)) {
    frameListener_ = rt_.addFrameListener([this] { saveChanged(); });
}

StoreRegistry::~StoreRegistry() {
    rt_.removeFrameListener(frameListener_);
    if (retryPending_) rt_.cancelTimer(retryTimer_);
}

void StoreRegistry::prepareFolder() {
    prepared_ = true;
    // Inside a folder this process may not search every file fails alike: one line says why.
    struct stat st;
    if (::stat(dir_.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::faccessat(AT_FDCWD, dir_.c_str(), X_OK, AT_EACCESS) != 0) {
        const std::string reason = std::strerror(errno);
        folderUnreadable_ = "the folder cannot be read: " + reason;
        engine::logLine("the documents folder " + dir_ + " cannot be read (" + reason +
                        "); the game plays from the defaults and keeps its progress in memory "
                        "only");
        return;
    }
    JournalRecovery recovery = finishJournal(dir_);
    journalCopies_ = std::move(recovery.unwritten);
    journalLeft_ = recovery.left;
}

SaveTable StoreRegistry::load(const std::string& name) {
    auto it = stores_.find(name);
    if (it != stores_.end()) return it->second.table;
    if (!prepared_) prepareFolder();
    const std::string file = name + ".txt";
    const std::string path = (fs::path(dir_) / file).string();
    Store& store = stores_[name];
    if (folderUnreadable_.empty()) {
        clearTemporary(path);
        store.table = std::make_shared<nlohmann::json>(readTable(path, store.kept));
    } else {
        store.table = std::make_shared<nlohmann::json>(newTable());
        store.kept = folderUnreadable_;
    }
    store.settled = *store.table;
    store.settledText = store.settled.dump();
    if (auto copy = journalCopies_.find(file); copy != journalCopies_.end()) {
        // The change an earlier run began: still to be saved, as a failed write is.
        nlohmann::json journaled = parseBounded(copy->second);
        if (journaled.is_object()) {
            *store.table = std::move(journaled);
            store.failed = true;
        }
        journalCopies_.erase(copy);
    }
    order_.push_back(name);
    rt_.addSystemListener([this, name](engine::SystemEventType type) {
        if (type == engine::SystemEventType::ApplicationStart) {
            if (started_) return;
            // What start-up fills in (the defaults) is what the next run fills in too: no change.
            started_ = true;
            for (auto& [n, s] : stores_) {
                if (s.failed) continue;
                s.settled = *s.table;
                s.settledText = s.settled.dump();
            }
            return;
        }
        // The first store's listener writes every table, as one change; the listeners run in
        // load order.
        if (name != order_.front()) return;
        const bool exiting = type == engine::SystemEventType::ApplicationExit;
        quitting_ = exiting;
        std::vector<std::string> all;
        for (const auto& n : order_) {
            const Store& s = stores_[n];
            if (s.kept.empty())
                all.push_back(n);
            else if (exiting && differs(*s.table, s.settled, s.settledText))
                unsavedAtExit_.push_back({n + ".txt", s.kept});
        }
        commit(all);
        quitting_ = false;
        if (exiting) tellUnsavedAtExit();
    });
    return store.table;
}

bool StoreRegistry::save(const std::string& name) {
    auto it = stores_.find(name);
    if (it == stores_.end() || !it->second.kept.empty()) return false;
    return commit({name});
}

void StoreRegistry::saveChanged() {
    std::vector<std::string> changed;
    for (const auto& name : order_) {
        Store& s = stores_[name];
        if (!s.kept.empty() || *s.table == s.settled) continue;
        if (s.table->dump() == s.settledText) {
            s.settled = *s.table;
            continue;
        }
        changed.push_back(name);
    }
    if (!changed.empty()) commit(changed);
}

bool StoreRegistry::commit(std::vector<std::string> names) {
    // A journal left standing may hold files this run could not write yet: the one replacing it
    // holds them too, or the next start would finish an older change over them.
    if (journalLeft_) {
        for (const auto& n : order_) {
            const Store& s = stores_[n];
            if (s.failed && s.kept.empty() &&
                std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(n);
        }
    }
    bool ok = true;
    std::vector<std::string> fit;
    for (const auto& n : names) {
        Store& s = stores_[n];
        s.settled = *s.table;
        s.settledText = s.settled.dump();
        // What the next start would set aside is not written: the change stays in memory.
        if (s.settledText.size() > kLargestReadFile) {
            ok = failedWrite(n, s,
                             "the table is larger than " + std::to_string(kLargestReadFile) +
                                 " bytes, more than the next start reads");
        } else {
            fit.push_back(n);
        }
    }
    if (fit.empty()) return ok;
    if (fit.size() == 1 && !journalLeft_) return write(fit[0], stores_[fit[0]]) && ok;

    std::string why = makeFolder();
    if (why.empty()) {
        JournalEntries entries;
        for (const auto& n : fit) entries.emplace_back(n + ".txt", stores_[n].settledText);
        why = writeJournal(dir_, entries);
    }
    if (!why.empty()) {
        for (const auto& n : fit) failedWrite(n, stores_[n], why);
        return false;
    }
    // The journal is on the disk: from here a crash is finished at the next start.
    journalLeft_ = true;
    bool all = true;
    for (const auto& n : fit) all = write(n, stores_[n]) && all;
    if (all) {
        if (std::string gone = removeJournal(dir_); gone.empty())
            journalLeft_ = false;
        else
            engine::logLine(gone);
    }
    return all && ok;
}

std::string StoreRegistry::makeFolder() const {
    std::error_code made, ec;
    fs::create_directories(dir_, made);
    if (fs::is_directory(dir_, ec)) return "";
    return "cannot make the folder " + dir_ + (made ? ": " + made.message() : "");
}

bool StoreRegistry::write(const std::string& name, Store& store) {
    const std::string file = name + ".txt";
    const std::string path = (fs::path(dir_) / file).string();
    std::string why = makeFolder();
    if (why.empty()) {
        clearTemporary(path);
        why = writeAtomically(path, store.settledText);
    }
    if (!why.empty()) return failedWrite(name, store, why);
    store.failed = false;
    failureTold_ = false;
    if (std::none_of(stores_.begin(), stores_.end(),
                     [](const auto& entry) { return entry.second.failed; })) {
        // A later failure starts from the first wait again.
        if (retryPending_) rt_.cancelTimer(retryTimer_);
        retryPending_ = false;
        retryDelayMs_ = kFirstRetryMs;
    }
    if (onSaved) onSaved(file);
    return true;
}

bool StoreRegistry::failedWrite(const std::string& name, Store& store, const std::string& why) {
    store.failed = true;
    const std::string file = name + ".txt";
    if (quitting_) {
        // There is no next change to try at: one line for every table the exit could not write.
        unsavedAtExit_.push_back({file, why});
        return false;
    }
    if (!failureTold_) {
        failureTold_ = true;
        engine::logLine("cannot save " + (fs::path(dir_) / file).string() + " (" + why +
                        "); the game goes on with it in memory and keeps trying to save it");
    }
    retryLater();
    return false;
}

void StoreRegistry::retryLater() {
    if (retryPending_) return;
    retryPending_ = true;
    retryTimer_ = rt_.after(retryDelayMs_, [this] {
        retryPending_ = false;
        retryDelayMs_ = std::min(2 * retryDelayMs_, kLongestRetryMs);
        std::vector<std::string> failed;
        for (const auto& name : order_) {
            const Store& s = stores_[name];
            if (s.kept.empty() && s.failed) failed.push_back(name);
        }
        commit(failed);
    });
}

void StoreRegistry::tellUnsavedAtExit() {
    if (unsavedAtExit_.empty()) return;
    bool oneReason = true;
    for (const auto& u : unsavedAtExit_) oneReason = oneReason && u.why == unsavedAtExit_[0].why;
    std::string files;
    for (size_t i = 0; i < unsavedAtExit_.size(); ++i) {
        if (i > 0) files += i + 1 == unsavedAtExit_.size() ? " and " : ", ";
        files += unsavedAtExit_[i].file;
        if (!oneReason) files += " (" + unsavedAtExit_[i].why + ")";
    }
    lostChanges_ = true;
    const bool one = unsavedAtExit_.size() == 1;
    engine::logLine("cannot save " + files + " in " + dir_ + " as the game quits" +
                    (oneReason ? " (" + unsavedAtExit_[0].why + ")" : "") +
                    "; what changed since " + (one ? "its" : "their") + " last save is lost");
    unsavedAtExit_.clear();
}

}  // namespace app
