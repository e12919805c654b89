#pragma once
// A 5x7 block font for the few labels baked into button images. Only the letters those labels
// use are defined; asking for any other throws, so a new label cannot silently lose a letter.

#include <string_view>

#include "canvas.hpp"

namespace assets {

// Width in content units of a label whose font pixels are `cell` units square.
float labelWidth(std::string_view text, float cell);

// Draws the label centred on `centre`, snapped to whole content units so that with whole-unit
// cells every edge lands on a pixel boundary at every scale.
void drawLabel(Canvas& canvas, std::string_view text, Vec2 centre, float cell, Color color);

}  // namespace assets
