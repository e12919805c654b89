#pragma once
// A request to the display that waits for its answer, for a loop with nothing to draw: a display
// that stops answering holds it, which the display's watch counts as a wait on the display
// (display_watch.hpp), where waiting for input, which needs no answer, would go on unnoticed.

struct SDL_Window;

namespace sdlfront {

// On X11 a round trip to the server (XSync); the events it reads on the way stay queued for SDL.
// Returns false, having asked nothing, for a display that has no such request through SDL
// (Wayland, SDL's dummy and offscreen drivers).
bool askTheDisplay(SDL_Window* window);

}  // namespace sdlfront
