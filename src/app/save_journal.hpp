#pragma once
// The journal that makes a change of several saved files one transaction. Each file alone is
// replaced atomically (saved_file.hpp), but a change that spans files would reach the disk one
// rename at a time, so a run killed between two renames would leave a mix that never existed.
// Before the first rename, the new text of every file of the change goes into one journal in the
// same folder, synced to the disk; it is removed once every file is in place. The next start
// finishes what a journal left standing describes. docs/saves.md tells what a player sees.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/saved_file.hpp"

namespace app {

constexpr const char* kJournalFile = "progress.journal";

// File name (no folder) and the text it is to hold, in the order they are to be put in place.
using JournalEntries = std::vector<std::pair<std::string, std::string>>;

// The journal's bytes: a header that names its length and a checksum of the rest, then every
// entry with its length, so a journal cut short or damaged anywhere is recognised.
std::string encodeJournal(const JournalEntries& entries);
// The entries of a whole, undamaged journal; false otherwise (out is then empty).
bool decodeJournal(const std::string& bytes, JournalEntries& out);

// Writes the journal of a change into the folder, flushed and renamed into place as
// writeAtomically writes. Returns an empty text, else why not.
std::string writeJournal(const Folder& dir, const JournalEntries& entries);
// Removes the journal once the change it holds is in place, and syncs the folder where its file
// system allows (as writeAtomically does), so a power cut never brings back a journal that would
// undo later saves. Returns an empty text, else why not.
std::string removeJournal(const Folder& dir);

// What the start found of an earlier run's journal.
struct JournalRecovery {
    // The journal that still stands after the start, entry by entry: the next change must replace
    // it before any file is written, or a later start would play it over that file.
    JournalEntries standing;
    bool stands = false;  // a journal stands, even one whose entries are not known (see stop)
    // Files of the standing journal that could not take their table, and why: their tables play
    // from the journal's copy.
    std::map<std::string, std::string> unwritten;
    // Not empty: why no file may be written this run. A journal stands that cannot be read, or
    // moved out of the way: whatever this run wrote, a later start could play it over.
    std::string stop;
};
// Finishes the change a journal in the folder holds. One that is damaged, or whose entries are
// not all usable tables of the files named in `files`, is set aside (progress.journal.bad, ...)
// without touching any file. Every step that finds something amiss tells the log, once.
JournalRecovery finishJournal(const Folder& dir, const std::set<std::string>& files);

}  // namespace app
