#pragma once
// Saved-state stores: each keeps one JSON table in a file of the documents folder across runs.
// The table is loaded on first use and shared by reference; callers change it in place and never
// save. At the end of every turn of the runtime the registry writes what it owes the disk as one
// change: one file alone by its rename, several through the journal (save_journal.hpp). No other
// path writes a table. docs/saves.md is the reference for what reaches the disk when, and for
// what the game does with a file it cannot read or write.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/runtime.hpp"

namespace app {

using SaveTable = std::shared_ptr<nlohmann::json>;

// The names of the game's tables (each kept in NAME.txt): the only ones a registry loads, and the
// only files a journal may name.
const std::set<std::string>& savedTableNames();

class StoreRegistry {
  public:
    // Listens to the runtime's turns and system events from now on; the runtime must outlive the
    // registry.
    StoreRegistry(engine::Runtime& rt, std::string documentsDir);
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    // The table of the store named `name` (one of savedTableNames(), else std::invalid_argument);
    // the first call in a run reads the file (the first of all finishes a journal an earlier run
    // left), later calls yield the same table.
    SaveTable load(const std::string& name);
    const std::string& documentsDir() const { return dir_; }
    // Told of every file written, with its file name.
    std::function<void(const std::string&)> onSaved;
    // True once the exit has named a table whose change it could not save: the run lost something.
    bool lostChanges() const { return lostChanges_; }

  private:
    // Where a table stands with its file: this alone decides what a commit does with it.
    enum class Standing {
        // The file holds `tried`, or reads back as it: a difference from it is a change.
        Settled,
        // The file holds an older table: this run's write failed, or the start could not put a
        // journal's copy in place (`why`). In every commit until one works; retried after a wait.
        Failed,
        // The file cannot be read or set aside, or no file may be written this run (`why`): it
        // is never written, and what the table gains stays in memory. Once such a table changes,
        // every table is Kept: the others' files would not match the one left as it was.
        Kept,
        // The file cannot be read (`why`), but a standing journal held the newest table, which
        // plays: the file is never written over, and the table goes into every commit's journal,
        // which a later start puts in place once the file can be read.
        FromJournal,
    };
    struct Store {
        SaveTable table;
        Standing standing = Standing::Settled;
        std::string why;
        // The table as last written or tried, or as loaded: a change is a difference from it.
        nlohmann::json tried;
        std::string triedText;
        // What the file holds as far as the store knows; empty when that is not known.
        std::string fileText;
    };

    void prepareFolder();
    void systemEvent(engine::SystemEventType type);
    void endTurn();
    // A table that is Kept for its file has changed: nothing more is written this run.
    void stopWriting(const std::string& name, std::string why);
    // Writes the tables of `names` as they stand now, as one change.
    void commit(const std::vector<std::string>& names, bool quitting);
    // Puts one table's text in its file: an empty text, else why not.
    std::string put(const std::string& name, Store& store, const std::string& text);
    // The tables of `names` could not be written, for `why`: those owed stay so and are retried.
    void failed(const std::vector<std::string>& names, const std::string& why, bool quitting);
    // Makes the documents folder if need be: an empty text, else why it cannot be made.
    std::string makeFolder() const;
    void retryLater();
    void tellAtExit();
    std::string pathOf(const std::string& name) const;

    engine::Runtime& rt_;
    std::string dir_;
    std::map<std::string, Store> stores_;
    std::vector<std::string> order_;  // the stores in the order they were loaded
    engine::ListenerId turnListener_ = 0, systemListener_ = 0;
    bool prepared_ = false;
    bool started_ = false;
    // Not empty: why no file may be written this run (the folder or a journal cannot be read).
    std::string stop_;
    // The copies of the journal standing on the disk, file by file, and the files that could not
    // take theirs at the start with why.
    std::map<std::string, std::string> journal_;
    std::map<std::string, std::string> unwrittenAtStart_;
    bool journalStands_ = false;  // a journal stands: every change goes through a new one
    bool writeAll_ = false;       // a system event asks for every table at this turn's end
    bool exiting_ = false;
    bool retryDue_ = false;
    bool failureTold_ = false;  // a failed save was logged and none has worked since
    // The wait before a failed save is tried again on its own doubles at each failure up to the
    // longest: soon enough that little is lost once space comes back, rare enough to cost
    // nothing while it does not. It starts again from the first once every save has worked.
    static constexpr double kFirstRetryMs = 1000;
    static constexpr double kLongestRetryMs = 16000;
    double retryDelayMs_ = kFirstRetryMs;
    bool retryPending_ = false;
    engine::TimerId retryTimer_ = 0;
    bool lostChanges_ = false;
};

// What a table holds before its first save.
nlohmann::json newTable();

}  // namespace app
