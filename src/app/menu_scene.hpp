#pragma once
// The menu "menu2": the game's title, where the player stands, and Play, which opens the level
// saved in lvlc (level 1 when lvlc is below 1). Once every level is solved it says so and Play
// starts again at level 1.

#include "app/companion.hpp"
#include "engine/runtime.hpp"

namespace app {

void registerMenuScene(engine::Runtime& rt, AppGlobals& globals);

// The scene Play opens for a saved level number: the lowest level at or after it that exists,
// or "" when no level is left.
std::string levelSceneFor(const engine::SceneManager& scenes, double savedLevel);

}  // namespace app
