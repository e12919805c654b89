#pragma once
// The labels baked into button images, set in the game's own text font through FreeType. The
// outlines are unhinted and placed by their font units, so a label has the same shape and place
// at every scale, and its pixels depend only on the font file.

#include <string_view>

#include "canvas.hpp"

namespace assets {

// Draws the label centred on `centre`: across by its advance width, down by the middle of the
// font's capital height (the labels are capitals). size is in content units per em. Throws
// std::runtime_error naming the font file when it cannot be read or lacks a letter, so a new
// label cannot silently lose one.
void drawLabel(Canvas& canvas, std::string_view text, Vec2 centre, float size, Color color);

}  // namespace assets
