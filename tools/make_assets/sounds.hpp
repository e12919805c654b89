#pragma once
// Every sound the game plays, synthesised at kSampleRate.

#include <span>
#include <string_view>
#include <vector>

namespace assets {

struct SoundEntry {
    std::string_view name;  // file stem
    std::vector<float> (*make)();
};

std::span<const SoundEntry> allSounds();

}  // namespace assets
