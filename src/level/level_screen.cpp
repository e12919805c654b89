#include "level/level_catalog.hpp"

namespace level {

// Placeholder until the level screen lands.
void registerLevelScenes(engine::Runtime&, app::AppGlobals&, const Catalog&) {}

}  // namespace level
