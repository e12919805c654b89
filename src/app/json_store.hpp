#pragma once
// Saved-state stores: each keeps one JSON table in a file of the documents folder across runs.
// The table is loaded on first use and shared by reference; callers change it in place and never
// save. The store writes a table back at the end of the frame in which it changed (one write for
// any number of changes) and every table on every system event other than the start, so a process
// that ends without a word (killed, crashed, its display gone) keeps all but the last frame.
//
// A save goes to a temporary file in the same folder, which then replaces the old file, so a crash
// never leaves half a file. What one frame changed in several tables is one transaction: the new
// tables go into a journal first (save_journal.hpp), which the next start finishes, so a crash
// between two files never leaves a mix; a change of one table needs none, its rename is whole. What
// stands at a store's path and is not a usable table (not a regular file, larger than 2 MiB, nested
// deeper than 64, not a JSON object) is set aside under the first free name of NAME.txt.bad,
// NAME.txt.bad.1, ... and the store starts from a new table; a temporary file left by a run killed
// mid-write is removed, and anything else in its place set aside. A table that cannot be written
// stays in memory, the game goes on, and the log says so once (again only after a save has worked
// in between); the save is tried again on its own, after a second and then at longer waits, as well
// as at the next change or system event; at the exit, one line names every table that could not be
// written. A file that exists but cannot be read (no permission, say), or that cannot be set aside,
// is left as it is and never written over: its table plays on from the defaults, in memory only,
// and the exit names it if it changed. A documents folder that cannot be read is told as that,
// once, and every table then plays in memory only.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/runtime.hpp"

namespace app {

using SaveTable = std::shared_ptr<nlohmann::json>;

class StoreRegistry {
  public:
    // Listens to the runtime's frames from now on; the runtime must outlive the registry.
    StoreRegistry(engine::Runtime& rt, std::string documentsDir);
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    // The table of the store named `name` (file name + ".txt"); the first call in a run reads the
    // file and registers the save listener, later calls yield the same table.
    SaveTable load(const std::string& name);
    const std::string& documentsDir() const { return dir_; }
    // Told of every file written, with its file name.
    std::function<void(const std::string&)> onSaved;
    // Writes one store's table now, as a system event would. Returns false if it could not.
    bool save(const std::string& name);
    // Writes every table that differs from what was last written (or tried); run after every
    // frame.
    void saveChanged();
    // True once the exit has named a table it could not save: the run lost something.
    bool lostChanges() const { return lostChanges_; }

  private:
    struct Store {
        SaveTable table;
        // What the file holds as far as the store knows: the table as last written or tried, or
        // as loaded and filled in before the start. A change is a difference from it.
        nlohmann::json settled;
        std::string settledText;
        std::string kept;     // not empty: why the file is left as it is and never written
        bool failed = false;  // its last write failed; a retry is on its way
    };
    // Writes the tables of `names` as they stand now, as one change. Returns false if any failed.
    bool commit(std::vector<std::string> names);
    // Makes the documents folder if need be: an empty text, else why it cannot be made.
    std::string makeFolder() const;
    bool write(const std::string& name, Store& store);
    // Tells of a write that failed; false.
    bool failedWrite(const std::string& name, Store& store, const std::string& why);
    // Before the first table is read: the folder's state, and a change an earlier run left half
    // made.
    void prepareFolder();
    // Tries every failed store again after the current wait, unless a try is on its way already.
    void retryLater();
    void tellUnsavedAtExit();

    engine::Runtime& rt_;
    std::string dir_;
    std::map<std::string, Store> stores_;
    std::vector<std::string> order_;  // the stores in the order they were loaded
    engine::ListenerId frameListener_ = 0;
    bool started_ = false;
    bool failureTold_ = false;  // a failed save was logged and none has worked since
    // The wait before a failed save is tried again on its own doubles at each failure up to the
    // longest: soon enough that little is lost once space comes back, rare enough to cost
    // nothing while it does not. It starts again from the first once every save has worked.
    static constexpr double kFirstRetryMs = 1000;
    static constexpr double kLongestRetryMs = 16000;
    double retryDelayMs_ = kFirstRetryMs;
    bool retryPending_ = false;
    engine::TimerId retryTimer_ = 0;
    // While the exit writes every table, what could not be written, told once all have been tried.
    bool quitting_ = false;
    struct Unsaved {
        std::string file, why;
    };
    std::vector<Unsaved> unsavedAtExit_;
    bool lostChanges_ = false;
    bool prepared_ = false;
    std::string folderUnreadable_;  // not empty: why no file in the folder can be read
    // Tables an earlier run's journal holds and that could not be put in place at the start.
    std::map<std::string, std::string> journalCopies_;
    // A journal stands on the disk: every save goes through a new one until one is finished.
    bool journalLeft_ = false;
};

// What a table holds before its first save.
nlohmann::json newTable();

}  // namespace app
