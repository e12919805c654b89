#pragma once
// The end of a level: once every slot holds a right letter, input closes for good, the reward
// the saved flag over1 allows is paid and shown, a praise text fades in, and two seconds after
// the winning letter the next level's scene opens. The reward, the level reached and the cleared
// hint count are stored together at the winning letter, so they reach the disk together.

#include "level/level_scene.hpp"

namespace level {

// Called by the press that fills the last slot with a right letter; acts only when every
// letter of the row is right.
void CheckWin(LevelScene& s);

// Sets the four gates that keep the store, the video, the social link and the share button
// from acting.
void Blockit(LevelScene& s);

}  // namespace level
