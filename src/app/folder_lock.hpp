#pragma once
// One game per documents folder. Two games on one folder would each write their own progress
// over the other's at every turn, and whichever quit last would decide what is kept. A game holds
// an advisory lock on the folder itself for as long as it runs; the system lets go of it however
// the process ends, a kill included, so a crashed game never leaves the folder held. The folder
// it holds is the one it writes: every save goes through the descriptor the lock holds.

#include <string>

#include "app/saved_file.hpp"

namespace app {

class FolderLock {
  public:
    // Makes the folder if need be (the only place the game makes it), opens it and takes it. A
    // folder whose file system has no locks is told once, and the game plays on it unguarded; any
    // other failure to open or lock it is a refusal.
    explicit FolderLock(const std::string& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Empty while this game may play on the folder; else the one line that says why it may not
    // (another game holds it, or it cannot be made, opened or locked), for the caller to show
    // before it exits without writing anything.
    const std::string& refusal() const { return refusal_; }
    // The folder held, for every file the game keeps in it; its descriptor is the lock's, open
    // for as long as the lock lives (none after a refusal).
    const Folder& folder() const { return folder_; }

  private:
    Folder folder_;
    std::string refusal_;
};

}  // namespace app
