#pragma once
// The three ways out of a level that are not a win: the share button (guarded only by tweetIt),
// the social icon (guarded by IGPage) and "< Back" (guarded by inputOn).

#include <memory>

#include "level/level_scene.hpp"

namespace level {

// Makes the share button on the stage, outside the screen's group: it stays when the screen is
// left and keeps acting for the build that made it, through the flag it shares with it.
std::shared_ptr<engine::Button> makeShareButton(LevelScene& s);

// The tap handler of the social icon.
void IGLink(LevelScene& s);

// The tap handler of "< Back". The counter stops following the balance only when the switch to
// the menu is taken.
void GoBack(LevelScene& s);

}  // namespace level
