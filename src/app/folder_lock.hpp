#pragma once
// One game per documents folder. Two games on one folder would each write their own progress
// over the other's at every turn, and whichever quit last would decide what is kept. A game holds
// an advisory lock on the folder itself for as long as it runs; the system lets go of it however
// the process ends, a kill included, so a crashed game never leaves the folder held.

#include <string>

namespace app {

class FolderLock {
  public:
    // Makes the folder if need be and takes it. A folder that cannot be made or opened is left
    // to the saved-state stores, which tell why they cannot save there; one whose file system
    // has no locks is told once, and the game plays on it unguarded.
    explicit FolderLock(const std::string& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Empty while this game may play on the folder; else the one line that says another game
    // holds it, for the caller to show before it exits without writing anything.
    const std::string& refusal() const { return refusal_; }

  private:
    int fd_ = -1;
    std::string refusal_;
};

}  // namespace app
