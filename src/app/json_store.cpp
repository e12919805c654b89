#include "app/json_store.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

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
// that cannot be read, or that cannot be set aside, turns `keep` false: the store never writes
// over it.
nlohmann::json readTable(const std::string& path, bool& keep) {
    keep = true;
    FileText file = readRegularFile(path);
    if (file.outcome == FileText::Outcome::Absent) return newTable();
    if (file.outcome == FileText::Outcome::Unreadable) {
        keep = false;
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
        keep = false;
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
}  // namespace

StoreRegistry::StoreRegistry(engine::Runtime& rt, std::string documentsDir)
    : rt_(rt), dir_(std::move(documentsDir)) {
    frameListener_ = rt_.addFrameListener([this] { saveChanged(); });
}

StoreRegistry::~StoreRegistry() {
    rt_.removeFrameListener(frameListener_);
    if (retryPending_) rt_.cancelTimer(retryTimer_);
}

SaveTable StoreRegistry::load(const std::string& name) {
    auto it = stores_.find(name);
    if (it != stores_.end()) return it->second.table;
    const std::string path = (fs::path(dir_) / (name + ".txt")).string();
    clearTemporary(path);
    Store& store = stores_[name];
    store.table = std::make_shared<nlohmann::json>(readTable(path, store.writable));
    store.settled = *store.table;
    store.settledText = store.settled.dump();
    order_.push_back(name);
    rt_.addSystemListener([this, name](engine::SystemEventType type) {
        if (type == engine::SystemEventType::ApplicationExit) {
            quitting_ = true;
            save(name);
            quitting_ = false;
            // The listeners run in load order: the last store's closes the exit.
            if (name == order_.back()) tellUnsavedAtExit();
        } else if (type != engine::SystemEventType::ApplicationStart) {
            save(name);
        } else if (!started_) {
            // What start-up fills in (the defaults) is what the next run fills in too: no change.
            started_ = true;
            for (auto& [n, s] : stores_) {
                s.settled = *s.table;
                s.settledText = s.settled.dump();
            }
        }
    });
    return store.table;
}

bool StoreRegistry::save(const std::string& name) {
    auto it = stores_.find(name);
    if (it == stores_.end() || !it->second.writable) return false;
    return write(name, it->second);
}

void StoreRegistry::saveChanged() {
    for (const auto& name : order_) {
        Store& s = stores_[name];
        if (!s.writable || *s.table == s.settled) continue;
        // A value that never equals itself (a NaN) must not write every frame: compare the text.
        if (s.table->dump() == s.settledText) {
            s.settled = *s.table;
            continue;
        }
        write(name, s);
    }
}

bool StoreRegistry::write(const std::string& name, Store& store) {
    store.settled = *store.table;
    store.settledText = store.settled.dump();
    const std::string file = name + ".txt";
    const std::string path = (fs::path(dir_) / file).string();
    std::error_code made, ec;
    fs::create_directories(dir_, made);
    std::string why;
    if (fs::is_directory(dir_, ec)) {
        clearTemporary(path);
        why = writeAtomically(path, store.settledText);
    } else {
        why = "cannot make the folder " + dir_ + (made ? ": " + made.message() : "");
    }
    store.failed = !why.empty();
    if (!store.failed) {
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
    if (quitting_) {
        // There is no next change to try at: one line for every table the exit could not write.
        unsavedAtExit_.push_back({file, why});
        return false;
    }
    if (!failureTold_) {
        failureTold_ = true;
        engine::logLine("cannot save " + path + " (" + why +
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
        for (const auto& name : order_) {
            Store& s = stores_[name];
            if (s.writable && s.failed) write(name, s);
        }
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
    const bool one = unsavedAtExit_.size() == 1;
    engine::logLine("cannot save " + files + " in " + dir_ + " as the game quits" +
                    (oneReason ? " (" + unsavedAtExit_[0].why + ")" : "") +
                    "; what changed since " + (one ? "its" : "their") + " last save is lost");
    unsavedAtExit_.clear();
}

}  // namespace app
