#pragma once
// Hint letters: bought for 99 coins each in the level's hint order, shown under their slots and
// never placed or counted. The saved count of bought letters outlives the screen, so a screen
// built again shows them again; a win clears it.

#include "level/level_scene.hpp"

namespace level {

// Shows the hint letters of the saved count, when it is a whole number from 1 to N.
void UpClue(LevelScene& s);

// The press handler of the "?" button: opens the hint offer.
void AskHint(LevelScene& s);

}  // namespace level
