#pragma once
// The game network on the desktop: a local leaderboard file, "leaderboard.json" in the documents
// folder, holding the best score of each category. It is written only when a score is set (the
// game sets one only for a signed-in player), whole, through the saved tables' own atomic writer,
// into the folder the game holds, and only while the saved tables are written: a run that saves
// nothing writes and moves nothing for the board either. It is read the way they are read: only a
// regular file of a bounded size and depth; anything else (a pipe, a device, a damaged file) is
// set aside as "leaderboard.json.bad" and the board starts afresh.

#include <functional>
#include <string>

#include "app/json_store.hpp"
#include "engine/services.hpp"

namespace sdlfront {

class LocalLeaderboard : public engine::GameNetwork {
  public:
    // The run's saved tables, asked at every score for their folder and whether they are being
    // written; none before the run has them (no score is set before).
    using RunSaves = std::function<const app::StoreRegistry*()>;
    explicit LocalLeaderboard(RunSaves saves);
    // Keeps the higher of the stored and the new score. Never blocks; a failure is reported on
    // stderr (once, until a write has worked again) and stops nothing. The first score of a run
    // that writes removes the temporary file of a run killed while it wrote the board.
    void setHighScore(const std::string& category, double value) override;
    // The board's path, for messages; empty before the run has its saved tables.
    std::string file() const;

  private:
    RunSaves saves_;
    bool staleRemoved_ = false;
    bool failureTold_ = false;
};

}  // namespace sdlfront
