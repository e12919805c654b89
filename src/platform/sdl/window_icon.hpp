#pragma once
// The window's icon: the game's own picture, drawn at build time with the others.

#include <string>

struct SDL_Window;

namespace sdlfront {

// Gives the window the icon from the asset folder. A missing or unreadable file leaves the window
// without one, said in a line on stderr: the game plays on.
void setWindowIcon(SDL_Window* window, const std::string& assetDir);

}  // namespace sdlfront
