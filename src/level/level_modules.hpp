#pragma once
// What a level keeps beyond any one build of its screen, for the whole run: the share button of
// its latest build, and the purchase flag its coin stores share. One instance serves every level
// of a run; nothing here is cleared when a scene is left.

#include <map>
#include <memory>

#include "engine/display_object.hpp"

namespace level {

class LevelModules {
  public:
    // The share button the latest build of that level made (null before its first build). Each
    // build makes its own and leaves the earlier ones where they are.
    std::shared_ptr<engine::Button>& tweetB(int levelNum) { return tweetB_[levelNum]; }

    // The purchase flag of that level: true from a tap on a purchase image until the store
    // answers with an end to the exchange. It outlives the level's screens, so a purchase under
    // way keeps its flag after the player has moved on. A few levels share one flag.
    std::shared_ptr<bool> Buyit(int levelNum);

  private:
    std::map<int, std::shared_ptr<engine::Button>> tweetB_;
    std::map<int, std::shared_ptr<bool>> buyit_;
};

}  // namespace level
