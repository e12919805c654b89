/*
 * Looks up the X11 connection behind an SDL window and blocks on it until the server replies, or
 * returns false when there is none.
 */
#include "platform/sdl/display_round_trip.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace sdlfront {

bool askTheDisplay(SDL_Window* window) {
#if defined(GALDREN_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XSync(info.info.x11.display, False);
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace sdlfront
