#pragma once

#include <filesystem>
#include <vector>

namespace assets {

// Writes 16-bit PCM mono; samples in -1..1 are clipped. Throws std::runtime_error naming the
// path when the file cannot be written.
void writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate);

}  // namespace assets
