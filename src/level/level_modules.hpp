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

// Where a level's purchase of the coin pack stands. Only the latest step may move it on: each
// armed wait and each request carries the ticket it was given, and a timer or an answer whose
// ticket is not the current one (left over, repeated, or never asked for) changes nothing. So a
// tap starts at most one request, and a request pays at most once.
struct PackPurchase {
    enum class Phase {
        Idle,     // nothing under way: a tap starts the wait
        Waiting,  // one wait armed, ending in the request
        Asked,    // one request out, waiting for its answer
    };
    Phase phase = Phase::Idle;
    unsigned ticket = 0;
};

class LevelModules {
  public:
    // Keeps the share button a build has just made. The button outlives its screen (the menu
    // shows the one left over), but only one does: the one left over by the build before goes.
    void keepShareButton(std::shared_ptr<engine::Button> made);

    // The purchase of that level, under way from a tap on a purchase image until the store
    // answers with an end to the exchange. It outlives the level's screens, so a purchase under
    // way goes on after the player has moved on. Levels whose records name one BuyitFlag share
    // it; any other level has its own.
    std::shared_ptr<PackPurchase> Buyit(const LevelRecord& record);

  private:
    std::shared_ptr<engine::Button> tweetB_;  // the latest build's
    std::map<std::pair<bool, std::string>, std::shared_ptr<PackPurchase>> buyit_;  // (named?, name)
};

}  // namespace level
