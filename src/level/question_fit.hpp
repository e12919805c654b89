#pragma once
// Whether a question, as the level screen draws it, stays clear of the side icons on every phone
// device class, at every shape a window can take, and on every platform the game lays out for.

#include <memory>
#include <string>
#include <vector>

#include "engine/text_metrics.hpp"

namespace level {

// One drawn line that runs into an icon, said in plain words: the line, the icon, the screens
// where it happens and both boxes. Empty when the question is clear everywhere.
std::vector<std::string> questionClashes(const std::string& question,
                                         const std::shared_ptr<const engine::TextMetrics>& metrics);

}  // namespace level
