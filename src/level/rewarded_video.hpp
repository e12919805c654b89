#pragma once
// The rewarded video: every video the advertising service reports as ended without error pays
// 10 coins, whichever screen is showing; an error shows an alert. The video offer opens from the
// video icon and shows a video at each tap on its watch image.

#include <functional>

#include "level/level_scene.hpp"

namespace level {

// The advertising listener of a build. It needs nothing of the screen, so it may be called
// after the screen has been left.
std::function<void(const engine::AdEvent&)> AdReply(LevelScene& s);

// The touch handler of the video icon: opens the video offer.
void WatchVid(LevelScene& s);

}  // namespace level
