#pragma once
// The building blocks shared by several images: a raised key face over a darker lip, and a
// round badge with a soft drop shadow. Each returns where its glyph or label should be centred,
// which moves down when the control is shown pressed.

#include "canvas.hpp"

namespace assets {

// Fills the whole canvas with a key of the given corner radius. Pressed, the face sinks onto
// its lip and darkens.
Vec2 raisedFace(Canvas& canvas, float radius, Color face, Color lip, bool pressed);

// Fills the canvas with a round badge, leaving a margin for its shadow.
Vec2 badge(Canvas& canvas, Color base, bool pressed);

// The glyph colour on badges and pills.
Color glyphColor();

}  // namespace assets
