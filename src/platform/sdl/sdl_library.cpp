/*
 * Starts the SDL subsystems asked for, then SDL_ttf, and shuts them down in reverse order.
 */
#include "platform/sdl/sdl_library.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <stdexcept>
#include <string>

namespace sdlfront {

SdlLibrary::SdlLibrary(std::uint32_t subsystems) : subsystems_(subsystems) {
    if (SDL_InitSubSystem(subsystems_) != 0) {
        throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
    }
    if (TTF_Init() != 0) {
        // The destructor does not run when the constructor throws, so SDL is released here.
        SDL_QuitSubSystem(subsystems_);
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
}

SdlLibrary::~SdlLibrary() {
    TTF_Quit();
    SDL_QuitSubSystem(subsystems_);
}

}  // namespace sdlfront
