#pragma once

#include <filesystem>
#include <string_view>

namespace assets {

// The scales every image is written at: NAME.png, NAME@2x.png and NAME@4x.png.
inline constexpr int kScales[] = {1, 2, 4};

std::filesystem::path imageFileName(std::string_view name, int scale);

// Writes every image at every scale and every sound into `folder`, creating it if needed.
// Throws std::runtime_error naming the path that failed.
void writeAllAssets(const std::filesystem::path& folder);

}  // namespace assets
