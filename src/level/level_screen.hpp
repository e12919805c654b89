#pragma once
// The level screen: one engine that builds the scene of any level, of any answer length and
// either form, from its record and template. Each scene is named after its level ("game16");
// every request of it builds a fresh screen. What a level keeps beyond its screens (its share
// buttons, its purchase flag) lives in the LevelModules shared by the scenes of one run.
//
// Besides registerLevelScenes (declared with the catalog), tests and tools can register single
// records.

#include <memory>

#include "app/companion.hpp"
#include "engine/runtime.hpp"
#include "level/level_modules.hpp"
#include "level/level_record.hpp"

namespace level {

// Registers the scene of one record. Scenes registered with the same modules share what
// outlives a screen (without, the scene gets modules of its own); a record whose answer is
// shorter than 3 letters, or whose slot row or hint order is shorter than its answer, is not
// registered.
void registerLevelScene(engine::Runtime& rt, app::AppGlobals& globals, const LevelRecord& record,
                        const std::shared_ptr<LevelModules>& modules = nullptr);

// Builds one screen of a record, as its scene does when it is requested; returns the group for
// the scene manager.
std::shared_ptr<engine::Group> buildLevelScreen(engine::Runtime& rt, app::AppGlobals& globals,
                                                std::shared_ptr<const LevelRecord> record,
                                                std::shared_ptr<LevelModules> modules);

}  // namespace level
