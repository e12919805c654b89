#pragma once
// Placing letters: a press on a tile puts a copy of its letter into the next slot of the row,
// strictly left to right, and records whether it is right there. The press that fills the last
// slot hands over to the win check and the wrong check.

#include "level/level_scene.hpp"

namespace level {

// The press handler of tile t (1..14). Acts on the finger going down.
void pick(LevelScene& s, int t);

}  // namespace level
