#pragma once
// Emptying the answer row. After a full row with a wrong letter the reset spins the letters out
// and keeps input closed until they are gone; the erase button empties a partly filled row at
// once and destroys its letters half a second later, with input open throughout. Both bring all
// 14 tiles back and highlight slot 1; neither touches the hint letters.

#include "level/level_scene.hpp"

namespace level {

// Called by every press that fills the last slot, after the win check; acts on a row that holds
// a wrong letter.
void CheckWrong(LevelScene& s);

// The press handler of the erase button.
void Eraseit(LevelScene& s);

}  // namespace level
