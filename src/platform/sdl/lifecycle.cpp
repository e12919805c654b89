/*
 * Window events are folded into two flags, focus and minimised, and a system event comes out only
 * when the two together change the answer of suspended().
 */
#include "platform/sdl/lifecycle.hpp"

#include <SDL_video.h>

namespace sdlfront {

std::optional<engine::SystemEventType> Lifecycle::onWindowEvent(int windowEvent) {
    bool before = suspended();
    switch (windowEvent) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            break;
        default:
            return std::nullopt;
    }
    // Minimising may bring MINIMIZED, then FOCUS_LOST: the first returns ApplicationSuspend, the
    // second finds it already suspended and returns nothing.
    if (suspended() == before) return std::nullopt;
    return suspended() ? engine::SystemEventType::ApplicationSuspend
                       : engine::SystemEventType::ApplicationResume;
}

}  // namespace sdlfront
