#pragma once
// A see-through fill written straight into a 32-bit surface: the dimming behind every overlay
// covers the whole screen, and the software renderer's own blended fill of that area costs more
// than the rest of the frame together.

#include <SDL_rect.h>
#include <SDL_surface.h>

#include "engine/display_object.hpp"

namespace sdlfront {

// Blends colour at alpha (0 to 255) over the part of `area` that lies in `clip` and the surface.
// Returns false, drawing nothing, for a surface that is not 32 bits a pixel.
bool fillTranslucent(SDL_Surface* target, const SDL_Rect& area, const SDL_Rect& clip,
                     engine::Rgb colour, Uint8 alpha);

}  // namespace sdlfront
