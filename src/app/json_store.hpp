#pragma once
// Saved-state stores: each keeps one JSON table in a file of the documents folder across runs.
// The four tables are read together at the first load, each shared by reference; callers change
// them in place and never save. At the end of every turn of the runtime the registry writes what it
// owes the disk as one change: one file alone by its rename, several through the journal
// (save_journal.hpp). No other path writes a table. docs/saves.md is the reference for what reaches
// the disk when, and for what the game does with a file it cannot read or write.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/saved_file.hpp"
#include "engine/runtime.hpp"

namespace app {

using SaveTable = std::shared_ptr<nlohmann::json>;

// The names of the game's tables (each kept in NAME.txt): the only ones a registry loads, and the
// only files a journal may name.
const std::set<std::string>& savedTableNames();

class StoreRegistry {
  public:
    // Keeps the tables in `documents`, the folder the game holds (FolderLock::folder()), and only
    // there: never at its path again, which a folder renamed or deleted under the game no longer
    // names. Listens to the runtime's turns and system events from now on; the runtime and the
    // folder's descriptor must outlive the registry.
    StoreRegistry(engine::Runtime& rt, Folder documents);
    ~StoreRegistry();
    StoreRegistry(const StoreRegistry&) = delete;
    StoreRegistry& operator=(const StoreRegistry&) = delete;

    // The table of the store named `name` (one of savedTableNames(), else std::invalid_argument).
    // The first call in a run finishes a journal an earlier run left and reads every table's
    // file; every call yields the table read, the same one each time.
    SaveTable load(const std::string& name);
    const std::string& documentsDir() const { return folder_.path; }
    const Folder& folder() const { return folder_; }
    // False once this run has stopped writing (a file it cannot read, its folder deleted): then
    // nothing more is written or moved in the folder, for the tables or anything kept beside
    // them, and whyStopped() says why, worded to follow "the game saves nothing this run: ".
    bool writing() const { return state_.kind != State::Kind::Stopped; }
    const std::string& whyStopped() const { return state_.why; }
    // Told of every file written, with its file name.
    std::function<void(const std::string&)> onSaved;
    // True once the exit has named a table whose change it could not save: the run lost something.
    bool lostChanges() const { return lostChanges_; }
    // Told once a run, at the end of a turn, with one line for the player, when progress stops
    // being saved: at the first turn's end when the run cannot write at all, or when a failed
    // save fails again on its retry with something still owed. The registry's own lines on stderr
    // are printed as well; this one is for whoever shows it to a player who sees no terminal.
    std::function<void(const std::string& line)> onNotSaving;
    // The line the exit would print now for the tables whose last state is not on the disk (the
    // file, or the journal, the next start reads), naming them and why; empty when nothing is
    // owed. Changes nothing.
    std::string unsavedLine() const;

  private:
    // Where a table stands with the disk. With the registry's state, this alone decides what a
    // commit, a retry and the exit do with it.
    struct Standing {
        enum class Kind {
            // Its file holds `next`: a difference from the table tried last is a change.
            Settled,
            // Its file holds `next`, an older table: this run's write failed (`why`). In every
            // commit until one works; retried after a wait.
            Failed,
            // The standing journal holds `next`, which its file does not: its write from the
            // journal failed (`why`), this run or at the start. The next start puts it in place;
            // in every commit until its file takes it.
            InJournal,
            // Its file cannot be read (`why`), so it is never written; the standing journal holds
            // its newest table, `next`, and so does every later journal, until a start can read
            // the file and put it in place.
            Carried,
        } kind = Kind::Settled;
        std::string why;
        // The table's text as the next start would read it: its file's, or the journal's copy.
        std::string next;
    };
    struct Store {
        SaveTable table;
        Standing standing;
        // The table as last written or tried, or as loaded: a change is a difference from it.
        nlohmann::json tried;
        std::string triedText;
    };
    // What the registry may do with the folder.
    struct State {
        enum class Kind {
            Writing,        // every change goes out at the end of its turn
            JournalStands,  // likewise, and through a new journal that replaces the standing one
            // Nothing is written this run (`why`): the folder, the journal or a table's file
            // cannot be read, so whatever this run wrote could be a mix with what it never saw.
            Stopped,
        } kind = Kind::Writing;
        std::string why;
    };

    // Reads every table at the first load, so whether the run may write is known before anything
    // is written, whatever order the tables are loaded in.
    void prepareFolder();
    void systemEvent(engine::SystemEventType type);
    void endTurn();
    // Writes the tables of `names` as they stand now, as one change.
    void commit(const std::vector<std::string>& names, bool quitting);
    // Puts one table's text in its file: an empty text, else why not.
    std::string put(const std::string& name, Store& store, const std::string& text);
    // The change of the tables of `names` did not reach its files, for `why`: each whose file
    // does not hold its table stays owed and is retried.
    void failed(const std::vector<std::string>& names, const std::string& why, bool quitting);
    // True, with the writing stopped for the run, once the folder has been deleted under the
    // game: a save made now would be found by no one, and a folder made again at its path is
    // not the game's.
    bool stopIfFolderDeleted();
    // Every table read at the start, those handed out first and in that order: a table never
    // handed out may still owe its file a journal's copy.
    std::vector<std::string> everyTable() const;
    // The next start would read the table as it is now, from its file or the journal. Asked at
    // every turn's end: a table unchanged since its last write is known without its text.
    static bool nextStartReads(const Store& store);
    void retryLater();
    void tellAtExit();
    void tellNotSaving(const std::string& line);
    std::string pathOf(const std::string& name) const;

    engine::Runtime& rt_;
    Folder folder_;
    std::map<std::string, Store> stores_;  // every table, from the first load on
    std::vector<std::string> order_;       // the tables handed out, in the order they were loaded
    engine::ListenerId turnListener_ = 0, systemListener_ = 0;
    bool prepared_ = false;
    bool started_ = false;
    State state_;
    bool writeAll_ = false;  // a system event asks for every table at this turn's end
    bool exiting_ = false;
    bool retryDue_ = false;
    bool failureTold_ = false;    // a failed save was logged and none has worked since
    bool notSavingTold_ = false;  // onNotSaving has been told, which it is once a run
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
