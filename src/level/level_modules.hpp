#pragma once
// What a level keeps beyond any one build of its screen, for the whole run: the share button of
// its latest build, and the purchase flag its coin stores share. One instance serves every level
// of a run; nothing here is cleared when a scene is left.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/display_object.hpp"
#include "level/level_record.hpp"

namespace level {

class LevelModules {
  public:
    // The share button the latest build of that level made (null before its first build). Each
    // build makes its own and leaves the earlier ones where they are.
    std::shared_ptr<engine::Button>& tweetB(int levelNum) { return tweetB_[levelNum]; }

    // The purchase flag of that level: true from a tap on a purchase image until the store
    // answers with an end to the exchange. It outlives the level's screens, so a purchase under
    // way keeps its flag after the player has moved on. Levels whose records name one BuyitFlag
    // share it; any other level has its own.
    std::shared_ptr<bool> Buyit(const LevelRecord& record);

  private:
    std::map<int, std::shared_ptr<engine::Button>> tweetB_;
    std::map<std::pair<bool, std::string>, std::shared_ptr<bool>> buyit_;  // (named?, name)
};

}  // namespace level
