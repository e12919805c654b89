#pragma once
// What a level keeps beyond any one build of its screen, for the whole run: the share button of
// the latest build, and the purchase flags the coin stores share. One instance serves every level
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
    // Keeps the share button a build has just made. The button outlives its screen (the menu
    // shows the one left over), but only one does: the one left over by the build before goes.
    void keepShareButton(std::shared_ptr<engine::Button> made);

    // The purchase flag of that level: true from a tap on a purchase image until the store
    // answers with an end to the exchange. It outlives the level's screens, so a purchase under
    // way keeps its flag after the player has moved on. Levels whose records name one BuyitFlag
    // share it; any other level has its own.
    std::shared_ptr<bool> Buyit(const LevelRecord& record);

  private:
    std::shared_ptr<engine::Button> tweetB_;                               // the latest build's
    std::map<std::pair<bool, std::string>, std::shared_ptr<bool>> buyit_;  // (named?, name)
};

}  // namespace level
