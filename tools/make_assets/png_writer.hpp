#pragma once

#include <filesystem>

#include "canvas.hpp"

namespace assets {

// Writes an 8-bit PNG, RGB when every pixel is opaque and RGBA otherwise; throws
// std::runtime_error naming the path when it cannot.
void writePng(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace assets
