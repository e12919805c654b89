#pragma once
// A fresh folder of the process's own, removed with everything in it when the object goes: the
// driver's documents when no --documents is given, so a script neither starts from nor writes
// over a player's saves, and each run starts from the same defaults.

#include <string>

namespace app {

class ScratchFolder {
  public:
    // Made under $TMPDIR, or /tmp. Throws std::runtime_error, saying why, if it cannot be made.
    explicit ScratchFolder(const std::string& tag);
    // Removes the folder; a removal that fails is told on stderr.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace app
