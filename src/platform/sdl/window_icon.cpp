#include "platform/sdl/window_icon.hpp"

#include <SDL.h>

#include "engine/log.hpp"
#include "platform/sdl/png_source.hpp"

namespace sdlfront {

void setWindowIcon(SDL_Window* window, const std::string& assetDir) {
    // Twice the base size: sharp where a window manager shows it large, and small enough to
    // read in well under a millisecond.
    constexpr int kSide = 128;
    const std::string file = assetDir + "/icon@2x.png";
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        engine::logLine(std::string("no window icon: ") + SDL_GetError());
        return;
    }
    bool opaque = false;
    std::string why;
    if (readPngScaled(file, kSide, kSide, icon->pixels, icon->pitch, opaque, why, 1))
        SDL_SetWindowIcon(window, icon);
    else
        engine::logLine("no window icon, " + file + ": " + why);
    SDL_FreeSurface(icon);
}

}  // namespace sdlfront
