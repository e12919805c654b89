#pragma once
// Makes PNG files from 32-bit pixels in memory (the screenshots).

#include <string>

namespace sdlfront {

// Encodes width x height pixels of SDL's ARGB8888 (B, G, R, A bytes; pitch bytes a row) as an
// 8-bit RGBA PNG into png. Returns false with the reason in why.
bool encodePng(const void* pixels, int pitch, int width, int height, std::string& png,
               std::string& why);

}  // namespace sdlfront
