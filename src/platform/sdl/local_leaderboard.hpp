#pragma once
// The game network on the desktop: a local leaderboard file, "leaderboard.json" in the documents
// folder, holding the best score of each category. It is written only when a score is set (the
// game sets one only for a signed-in player), whole, through a temporary file and a rename.

#include <string>

#include "engine/services.hpp"

namespace sdlfront {

class LocalLeaderboard : public engine::GameNetwork {
  public:
    explicit LocalLeaderboard(std::string documentsDir);
    // Keeps the higher of the stored and the new score. A failure is reported on stderr and
    // stops nothing.
    void setHighScore(const std::string& category, double value) override;
    const std::string& file() const { return file_; }

  private:
    std::string dir_, file_;
};

}  // namespace sdlfront
