#pragma once
// The game network on the desktop: a local leaderboard file, "leaderboard.json" in the documents
// folder, holding the best score of each category. It is written only when a score is set (the
// game sets one only for a signed-in player), whole, through the saved tables' own atomic writer.
// It is read the way they are read: only a regular file of a bounded size and depth; anything
// else (a pipe, a device, a damaged file) is set aside as "leaderboard.json.bad" and the board
// starts afresh.

#include <string>

#include "engine/services.hpp"

namespace sdlfront {

class LocalLeaderboard : public engine::GameNetwork {
  public:
    // Removes the temporary file of a run that was killed while writing the board.
    explicit LocalLeaderboard(std::string documentsDir);
    // Keeps the higher of the stored and the new score. Never blocks; a failure is reported on
    // stderr (once, until a write has worked again) and stops nothing.
    void setHighScore(const std::string& category, double value) override;
    const std::string& file() const { return file_; }

  private:
    std::string dir_, file_;
    bool failureTold_ = false;
};

}  // namespace sdlfront
