#pragma once
// The journal that makes a change of several saved files one transaction. Each file alone is
// replaced atomically (saved_file.hpp), but a change that spans files would reach the disk one
// rename at a time, so a run killed between two renames would leave a mix that never existed.
// Before the first rename, the new text of every file of the change goes into one journal in the
// same folder, synced to the disk; it is removed once every file is in place. The next start
// finishes what a journal left standing describes, and discards one that is incomplete: the
// renames only begin once the journal is whole on the disk, so the files then still hold the state
// before the change.

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace app {

constexpr const char* kJournalFile = "progress.journal";

// File name (no folder) and the text it is to hold, in the order they are to be put in place.
using JournalEntries = std::vector<std::pair<std::string, std::string>>;

// The journal's bytes: a header that names its length and a checksum of the rest, then every
// entry with its length, so a journal cut short or damaged anywhere is recognised.
std::string encodeJournal(const JournalEntries& entries);
// The entries of a whole, undamaged journal; false otherwise (out is then empty).
bool decodeJournal(const std::string& bytes, JournalEntries& out);

// Writes the journal of a change into the folder, synced. Returns an empty text, else why not.
std::string writeJournal(const std::string& dir, const JournalEntries& entries);
// Removes the journal once the change it holds is in place, and syncs the folder, so a power cut
// never brings back a journal that would undo later saves. Returns an empty text, else why not.
std::string removeJournal(const std::string& dir);

// What the start found of an earlier run's journal.
struct JournalRecovery {
    // The files of a whole journal that could not be put in place, with the text they are to
    // hold: their tables start from it, as a change still to be saved.
    std::map<std::string, std::string> unwritten;
    bool left = false;  // the journal still stands: the next save must replace it
};
// Finishes the change a journal in the folder holds, or discards an incomplete one; every step
// that finds something amiss tells the log.
JournalRecovery finishJournal(const std::string& dir);

}  // namespace app
