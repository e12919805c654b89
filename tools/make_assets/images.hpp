#pragma once
// Every image the game loads, with the size in content units it is drawn at.

#include <span>
#include <string_view>

#include "canvas.hpp"

namespace assets {

struct ImageEntry {
    std::string_view name;  // file stem
    int width, height;      // content units, which is also the base file's pixel size
    void (*draw)(Canvas&);
};

std::span<const ImageEntry> allImages();
const ImageEntry& findImage(std::string_view name);  // throws std::out_of_range if unknown
Canvas render(const ImageEntry& image, int scale);

}  // namespace assets
